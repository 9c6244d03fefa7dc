/*
 * Dims the screen under a lesson and takes the overlay away when its tooltips are done. The
 * constructor picks one of two dimming styles and builds that style's images, so it has to run
 * while the screen to be dimmed is still on top of the stack. Each tooltip added then edits those
 * images for good, and drawing only puts them on the screen. Closing takes two stages: a click
 * raises m_need_pop, and a later on_calculate queues the removal and tells the owner.
 */
#include "game/flow/empty_screen.h"

#include "data_access/config.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/screen_snapshot.h"
#include "engine/gui/skin.h"
#include "framework/app_base.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/tooltips.h"
#include "game/shell/game_screen_system.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvo::game::flow {

using shell::BasicModalScreen;
using shell::ScreenSystem;

namespace {

// Seconds of the application loop's own clock, the one its steps advance (and that a
// test drives), so the guard counts the time the player saw the overlay.
float app_time()
{
    const fw::AppBase* app = fw::AppBase::instance();
    return app ? float(double(app->now_ms()) / 1000.0) : 0.0f;
}

std::uint32_t alpha_of(std::uint32_t argb) { return argb >> 24; }

// The image's pixels: its own when it keeps them on the CPU, else drawn into a
// transparent picture of its size (a texture, a view into an atlas).
std::shared_ptr<const fw::MemoryImage> pixels_of(fw::Image& image, std::shared_ptr<fw::MemoryImage>& drawn)
{
    // This pointer owns nothing, so the result must not outlive image; a drawn copy is kept alive
    // by its own count.
    if (const fw::MemoryImage* memory = image.as_memory_image())
        return std::shared_ptr<const fw::MemoryImage>(std::shared_ptr<void>(), memory);
    drawn = std::make_shared<fw::MemoryImage>(image.GetWidth(), image.GetHeight());
    drawn->Fill(0);
    fw::Graphics g(drawn.get());
    g.DrawImage(&image, 0.0f, 0.0f);
    return drawn;
}

} // namespace

void cut_region_from_darkening(fw::MemoryImage& darkening, const math::Point2<int>& position, fw::Image& mask)
{
    std::shared_ptr<fw::MemoryImage> drawn;
    const std::shared_ptr<const fw::MemoryImage> pixels = pixels_of(mask, drawn);
    const int width = darkening.GetWidth(), height = darkening.GetHeight();
    for (int my = 0; my < pixels->GetHeight(); ++my)
        for (int mx = 0; mx < pixels->GetWidth(); ++mx) {
            const int x = position.x + mx, y = position.y + my;
            if (x < 0 || y < 0 || x >= width || y >= height)
                continue;
            const std::uint32_t mask_alpha = alpha_of(pixels->GetPixel(mx, my));
            const std::uint32_t pixel = darkening.GetPixel(x, y);
            // Adding 0.5 rounds to the nearest value: sheet alpha 150 under mask alpha 128 gives
            // 150 × 127 / 255 = 74.7, stored as 75. Overlapping masks multiply, since a second cut
            // starts from what the first one left.
            const auto alpha = std::uint32_t(0.5 + double(alpha_of(pixel)) * double(255 - mask_alpha) / 255.0);
            darkening.SetPixel(x, y, (alpha << 24) | (pixel & 0x00FFFFFFu));
        }
    darkening.BitsChanged();
}

void copy_region_colours(fw::MemoryImage& grey, const fw::MemoryImage& below, const math::Point2<int>& position,
                         fw::Image& mask)
{
    // One x, y pair addresses both pictures in the loop, so their sizes have to agree.
    if (grey.GetWidth() != below.GetWidth() || grey.GetHeight() != below.GetHeight()) {
        soft_check_failed("image_size(image_dst) == image_size(image_src)");
        return;
    }
    std::shared_ptr<fw::MemoryImage> drawn;
    const std::shared_ptr<const fw::MemoryImage> pixels = pixels_of(mask, drawn);
    // The ranges are clipped to the grey picture beforehand: a mask 50 wide at x = -10 covers
    // columns 0 to 39 and is read from its own column 10 on. A mask wholly outside gives an empty
    // range.
    const int left = std::max(position.x, 0), top = std::max(position.y, 0);
    const int right = std::min(position.x + pixels->GetWidth(), grey.GetWidth());
    const int bottom = std::min(position.y + pixels->GetHeight(), grey.GetHeight());
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const std::uint32_t a = alpha_of(pixels->GetPixel(x - position.x, y - position.y));
            if (a == 0)
                continue;
            const std::uint32_t src = below.GetPixel(x, y);
            // Full alpha is copied outright, since the mix below divides by 256 and would turn a
            // channel of 255 into 254.
            if (a == 255) {
                grey.SetPixel(x, y, src);
                continue;
            }
            const std::uint32_t dst = grey.GetPixel(x, y);
            std::uint32_t mixed = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const std::uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
                // With s = 200, d = 100 and a = 128 the channel becomes (25600 + 12700) >> 8 =
                // 149. The alpha byte is mixed in the same way as the colours.
                mixed |= (((s * a + d * (255 - a)) >> 8) & 0xFF) << shift;
            }
            grey.SetPixel(x, y, mixed);
        }
    grey.BitsChanged();
}

// Until the first activation the start time is infinite, which makes the elapsed time minus
// infinity and keeps the click guard shut.
EmptyScreen::EmptyScreen(std::function<void()> closed, int fader_alpha)
    : BasicModalScreen(node), m_closed_notify(std::move(closed)),
      m_activation_time(std::numeric_limits<float>::infinity())
{
    if (const engine::Skin* common = engine::common_skin()) {
        if (common->string(node, "fading_screen_below_type", "") == "fading_to_black_and_white")
            m_fading_type = fading_to_black_and_white;
        m_fading_time = common->float_value(std::string(node) + "/fading_to_black_and_white", "time", 1.0f);
    }
    korvo::math::Point2<int> size = control_size();
    if (size.x <= 0 || size.y <= 0) {
        // The root takes its size when it is placed; the sheet covers the logical screen.
        static engine::ConfigValueReadOnly<int> screen_width("screen/@lx", 1024);
        static engine::ConfigValueReadOnly<int> screen_height("screen/@ly", 768);
        size = {screen_width.get(), screen_height.get()};
        // A modal screen's root is centred by its size: the overlay's covers the screen,
        // so that its tooltips, their OK buttons and a click anywhere reach it.
        control().set_dimensions({size.x, size.y});
    }
    if (m_fading_type == black_sheet) {
        m_darkening = std::make_shared<fw::MemoryImage>(std::max(size.x, 1), std::max(size.y, 1));
        // The clamp keeps the value within the alpha byte: 150 gives 0x96000000, while an
        // unclamped 256 would be shifted out to 0.
        m_darkening->Fill(std::uint32_t(std::clamp(fader_alpha, 0, 255)) << 24);
    } else {
        make_below_pictures();
    }
}

// Tooltips are shared with whoever added them and may live on, so they are detached before the
// overlay's members go.
EmptyScreen::~EmptyScreen()
{
    for (const auto& tooltip : m_tooltips)
        if (tooltip)
            tooltip->detach();
}

// When the screen or the window image cannot be had, both pictures stay null; add_tooltip and the
// drawing test for that, and the overlay then runs without dimming.
void EmptyScreen::make_below_pictures()
{
    ScreenSystem* system = shell::screen_system();
    auto* below = system ? dynamic_cast<engine::BasicScreen*>(system->top().get()) : nullptr;
    if (!below) {
        soft_check_failed("screen");
        return;
    }
    m_below_position = below->control().position();
    const std::shared_ptr<fw::Image> window = engine::create_window_image();
    if (!window)
        return;
    std::shared_ptr<fw::MemoryImage> drawn;
    const std::shared_ptr<const fw::MemoryImage> pixels = pixels_of(*window, drawn);
    // The overlay keeps its own copy, because later add_tooltip calls take the regions' colours
    // from it.
    m_below = std::make_shared<fw::MemoryImage>(pixels->GetWidth(), pixels->GetHeight());
    std::copy_n(pixels->GetBits(), std::size_t(pixels->GetWidth()) * std::size_t(pixels->GetHeight()),
                m_below->GetBits());
    m_below->BitsChanged();
    m_grey = std::make_shared<fw::MemoryImage>(pixels->GetWidth(), pixels->GetHeight());
    std::uint32_t* grey = m_grey->GetBits();
    const std::uint32_t* colours = m_below->GetBits();
    for (std::size_t i = 0, n = std::size_t(pixels->GetWidth()) * std::size_t(pixels->GetHeight()); i < n; ++i) {
        const std::uint32_t c = colours[i];
        // The grey is the plain mean of the three channels: (200, 100, 30) gives 110, written as
        // 0xFF6E6E6E with the alpha forced to opaque.
        const std::uint32_t v = (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3;
        grey[i] = 0xFF000000u | (v << 16) | (v << 8) | v;
    }
    m_grey->BitsChanged();
}

void EmptyScreen::add_tooltip(const std::shared_ptr<gui::TutorTooltip>& tooltip)
{
    if (!tooltip)
        return;
    control().add_child(tooltip.get());
    m_tooltips.push_back(tooltip);
    if (tooltip->ok_mode() == gui::TutorTooltip::close_all)
        tooltip->set_close_all([this] { close_tooltips(); });
    const gui::RegionWithoutDark& region = tooltip->region();
    if (!region.mask)
        return;
    // The constructor builds the images of one style only, so at most one of these two edits runs.
    if (m_darkening)
        cut_region_from_darkening(*m_darkening, region.position, *region.mask);
    if (m_grey && m_below)
        copy_region_colours(*m_grey, *m_below, region.position, *region.mask);
}

// The request is raised even when no tooltip is held; the overlay itself stays until on_calculate
// finds it on top.
void EmptyScreen::close_tooltips()
{
    // A copy: closing a tooltip may run a lesson's own reaction.
    const std::vector<std::shared_ptr<gui::TutorTooltip>> tooltips = m_tooltips;
    for (const auto& tooltip : tooltips)
        if (tooltip)
            tooltip->close();
    m_need_pop = true;
}

void EmptyScreen::on_activated()
{
    BasicModalScreen::on_activated();
    // Every activation restarts the guard, not just the first.
    m_activation_time = app_time();
}

void EmptyScreen::on_select()
{
    // The comparison is strict: after activation at 10.0 a click at 12.0 is ignored and one at
    // 12.5 closes.
    if (is_top() && app_time() - m_activation_time > click_guard_seconds)
        close_tooltips();
}

// While another screen is last in this stack, on_calculate puts the removal off to a later step.
bool EmptyScreen::on_top_of_future_stack() const
{
    const korvo::screens::ScreenSystem* system = BasicModalScreen::screen_system();
    if (!system)
        return false;
    const std::vector<korvo::screens::ScreenPtr> screens = system->future_stack();
    if (screens.empty()) {
        soft_check_failed("!screens.empty()");
        return false;
    }
    return screens.back().get() == this;
}

void EmptyScreen::on_calculate()
{
    BasicModalScreen::on_calculate();
    const ScreenSystem* game_screens = shell::screen_system();
    const float dt = game_screens ? float(game_screens->step_ms()) / 1000.0f : 0.0f;
    if (!m_closed && on_top_of_future_stack()) {
        const bool any_open = std::any_of(m_tooltips.begin(), m_tooltips.end(),
                                          [](const auto& tooltip) { return tooltip && tooltip->is_enabled(); });
        // The mismatch is only logged; the request still closes the overlay.
        if (m_need_pop && any_open)
            soft_check_failed("!m->need_pop || it == it_end");
        // Without tooltips any_open is false, so an overlay pushed empty closes at its first step
        // on top.
        if (!any_open || m_need_pop) {
            // Set before the close and the notify, so that neither runs a second time even if the
            // notify leads back here.
            m_closed = true;
            close();
            if (m_closed_notify)
                m_closed_notify();
        }
    }
    // With a time of 1 s, a step of 20 ms adds 5.1, so the grey is full after 50 steps. The test
    // on the time keeps the division off zero.
    if (m_fading_type == fading_to_black_and_white && m_fading_time > 0.0f)
        m_grey_alpha = std::min(255.0f, m_grey_alpha + dt * 255.0f / m_fading_time);
}

void EmptyScreen::on_screen_control_draw(fw::Graphics& graphics)
{
    BasicModalScreen::on_screen_control_draw(graphics);
    if (m_fading_type == black_sheet) {
        if (m_darkening)
            graphics.DrawImage(m_darkening.get(), 0.0f, 0.0f);
        return;
    }
    if (!m_below || !m_grey)
        return;
    // The pictures belong at the lower screen's position but are drawn relative to this root: with
    // that screen at (0, 0) and the root at (100, 50) they go to (-100, -50).
    const math::Point2<int> own = control().position();
    const math::Point2I at{m_below_position.x - own.x, m_below_position.y - own.y};
    gui::draw_image_at(graphics, m_below.get(), at, 255);
    // The grey covers the coloured picture more with each step; where a mask was opaque both hold
    // the same pixels, so the fade does not show there.
    gui::draw_image_at(graphics, m_grey.get(), at, int(m_grey_alpha));
}

} // namespace korvo::game::flow
