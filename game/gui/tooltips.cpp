/*
 * Builds the game's tooltips and places them beside a point or inside a rectangle. A tooltip with
 * a button measures its text and button in relayout, and the placing functions rely on the
 * dimensions that this leaves. The tutor tooltip adds a one-way closing: the OK button leads
 * through on_ok to close, which releases what was held, tells the owner and takes the control
 * down. The make_ functions set the text first and the position last, because the position depends
 * on the final size.
 */
#include "game/gui/tooltips.h"

#include "engine/gui/skin.h"
#include "engine/gui/static_text.h"
#include "engine/gui/text_button.h"
#include "engine/properties/property_registry.h"
#include "framework/sys_font.h"
#include "data_access/config.h"
#include "game/lib/tooltip_fit.h"
#include "k/log.h"

#include <algorithm>
#include <exception>

namespace korvo::game::gui {

using lib::AxisFit;
using lib::fit_axis;

TooltipController::TooltipController(engine::Control* parent, const std::string& skin_path, const std::wstring& text)
    : engine::Control(parent, "", engine::lang_property_manager_id),
      m_tooltip(engine::make_text_tooltip(skin_path, text))
{
    set_tooltip(m_tooltip);
}

// Takes the tooltip off the control while m_tooltip still holds it, as members are destroyed only
// after this body.
TooltipController::~TooltipController() { set_tooltip(nullptr); }

// Members are destroyed in reverse order, so body, the parent of the text and the button, must
// stay declared before them.
struct Tooltip_Text_Button::Impl {
    // The frame's content: the text with the button below it, so that the frame wraps
    // both and a click on the button lies inside the tooltip.
    std::shared_ptr<engine::Control> body = std::make_shared<engine::Control>();
    std::shared_ptr<engine::StaticText> text;
    std::shared_ptr<fw::Font> fallback_font;
    std::unique_ptr<engine::ImageTextPushButton> button;
    int text_width = 0;
    std::function<void()> notify;
};

Tooltip_Text_Button::Tooltip_Text_Button(const std::string& skin_path)
    : engine::Tooltip(skin_path, engine::common_property_manager_id), m(std::make_unique<Impl>())
{
    m->button = std::make_unique<engine::ImageTextPushButton>(m->body.get(), skin_path + "/button");
    // Looks notify up at the moment of the click, so it may be set or replaced after construction;
    // without one a click does nothing.
    m->button->set_on_click([this] {
        if (m->notify)
            m->notify();
    });
    m->text = std::make_shared<engine::StaticText>();
    m->body->add_child(m->text.get());
    const engine::Skin* skin = engine::skin();
    if (skin)
        m->text->set_text(skin->text(skin_path + "/text"));
    std::shared_ptr<fw::Font> font;
    // A throw and a null font end the same way, in the system font below.
    try {
        if (skin)
            font = skin->font(skin_path + "/font");
    } catch (const std::exception&) {
        font = nullptr;
    }
    if (!font) {
        m->fallback_font = std::make_shared<fw::SysFont>("SansSerif", 14, fw::ANSI_CHARSET, false, false, false);
        font = m->fallback_font;
    }
    m->text->set_font(font);
    if (skin)
        m->text->set_color(skin->color(skin_path + "/text"));
    relayout();
}

Tooltip_Text_Button::~Tooltip_Text_Button() = default;

void Tooltip_Text_Button::set_text(const std::wstring& text)
{
    m->text->set_text(text);
    relayout();
}

void Tooltip_Text_Button::set_text_width(int width)
{
    m->text_width = width;
    relayout();
}

void Tooltip_Text_Button::set_notify(std::function<void()> notify) { m->notify = std::move(notify); }

const engine::StaticText& Tooltip_Text_Button::text_control() const { return *m->text; }
engine::Control& Tooltip_Text_Button::button() const { return *m->button; }

void Tooltip_Text_Button::relayout()
{
    // An application width of 1024 gives 1024 / 3 = 341 pixels when no width was set.
    const int width = m->text_width != 0 ? m->text_width : engine::application_width() / 3;
    // The wrapping width has to be in place before the text is fitted, and the dimensions are read
    // only after that.
    m->text->set_dimensions({width, 0});
    m->text->fit_to_text();
    const int left = int(border_left()), top = int(border_top()), right = int(border_right());
    const int bottom = int(border_bottom());
    const math::Dimensions2<int> text = m->text->dimensions();
    const math::Dimensions2<int> button = m->button->dimensions();
    const int body_width = std::max(text.x, button.x);
    m->text->set_position({0, 0});
    // The bottom border's thickness also serves as the gap between text and button, which is why
    // the total height counts it twice. With top 10, bottom 8, text 40 and button 20, the body is
    // 68 high and the tooltip 10 + 40 + 16 + 20 = 86.
    m->button->set_position({(body_width - button.x) / 2, text.y + bottom});
    m->body->set_dimensions({body_width, text.y + bottom + button.y});
    set_content(m->body);
    set_dimensions({left + body_width + right, top + text.y + 2 * bottom + button.y});
}

// ---- TutorTooltip ----------------------------------------------------------------------

TutorTooltip::TutorTooltip(const std::string& skin_path, OkMode ok_mode)
    : Tooltip_Text_Button(skin_path), m_ok_mode(ok_mode)
{
    // The base constructor has already laid the tooltip out around a full-sized button, so the
    // button is shrunk to nothing and the layout is run again.
    if (ok_mode == no_button) {
        button().disable();
        button().hide();
        button().set_dimensions({0, 0});
        relayout();
    } else {
        // This takes the base class's single notify slot: a later set_notify would replace it, and
        // the button would no longer reach on_ok.
        set_notify([this] { on_ok(); });
    }
}

TutorTooltip::~TutorTooltip() = default;

void TutorTooltip::hold_until_closed(std::function<void()> take, std::function<void()> release)
{
    // A closed tooltip takes nothing more, because close() will not run the releases a second
    // time.
    if (m_closed)
        return;
    if (take)
        take();
    if (release)
        m_releases.push_back(std::move(release));
}

void TutorTooltip::on_ok()
{
    switch (m_ok_mode) {
    case close_tooltip: close(); break;
    case close_all:
        // Only a tooltip on an overlay knows the others; elsewhere it closes alone.
        if (soft_check(bool(m_close_all), "screen"))
            m_close_all();
        // If m_close_all has already closed this tooltip, the call returns at once on m_closed.
        close();
        break;
    case no_button: soft_check_failed("false"); break;
    }
}

void TutorTooltip::close()
{
    if (m_closed)
        return;
    // Set before any callback runs, so a release or on_close that calls close() again returns at
    // once instead of repeating the work.
    m_closed = true;
    // Released in the reverse order of taking: a lit point goes before the pause ends.
    std::vector<std::function<void()>> releases = std::move(m_releases);
    m_releases.clear();
    for (auto it = releases.rbegin(); it != releases.rend(); ++it)
        (*it)();
    // Runs after the releases but before the control is detached. The handler is moved to a local,
    // so it may call set_on_close without destroying itself while it runs.
    if (std::function<void()> on_close = std::move(m_on_close))
        on_close();
    disable();
    // The control's own hiding: the tooltip's hide takes down only a pop-up.
    set_visible(false);
    detach();
}

std::shared_ptr<TutorTooltip> make_tutor_tooltip(const std::string& skin_path, const std::wstring& text,
                                                 TutorTooltip::OkMode ok_mode)
{
    auto tooltip = std::make_shared<TutorTooltip>(skin_path, ok_mode);
    // Replaces the skin's text and lays the tooltip out again, so callers can measure it straight
    // away.
    tooltip->set_text(text);
    return tooltip;
}

std::shared_ptr<TutorTooltip> make_tooltip_in_rect(const std::wstring& text, const math::RectI& rect,
                                                   TutorTooltip::OkMode ok_mode)
{
    auto tooltip = make_tutor_tooltip(TutorTooltip::plain_path, text, ok_mode);
    const math::Dimensions2<int> size = tooltip->dimensions();
    // In a rectangle from 100 with width 400, a tooltip 300 wide goes to 100 + (400 - 300) / 2 =
    // 150.
    tooltip->set_position({rect.left + (rect.width() - size.x) / 2, rect.top + (rect.height() - size.y) / 2});
    return tooltip;
}

std::shared_ptr<TutorTooltip> make_tooltip_with_pointer(const std::wstring& text, const math::Point2<int>& point,
                                                        RegionWithoutDark region, TutorTooltip::OkMode ok_mode)
{
    static engine::ConfigValueReadOnly<int> screen_width("screen/@lx", 1024);
    static engine::ConfigValueReadOnly<int> screen_height("screen/@ly", 768);
    auto tooltip = make_tutor_tooltip(TutorTooltip::with_pointer_path, text, ok_mode);
    tooltip->set_region(std::move(region));
    place_in_box(*tooltip, point.x, point.y, 20, math::RectI{0, 0, screen_width.get(), screen_height.get()});
    const math::Point2<int> p = tooltip->position();
    const math::Dimensions2<int> size = tooltip->dimensions();
    if (p.x < 0 || p.x + size.x >= screen_width.get() || p.y < 0 || p.y + size.y >= screen_height.get())
        tooltip->set_position({0, 0});
    return tooltip;
}

namespace {
// Text tooltips become wider and lower at a new text width.
void set_text_width(engine::Tooltip& tooltip, int width)
{
    // Tooltips of other types keep their width.
    if (auto* text = dynamic_cast<engine::TextTooltip*>(&tooltip))
        text->set_text_width(width);
    else if (auto* with_button = dynamic_cast<Tooltip_Text_Button*>(&tooltip))
        with_button->set_text_width(width);
}
} // namespace

void place_in_box(engine::Tooltip& tooltip, int x, int y, int offset, const math::RectI& box)
{
    // For a box 768 high, a tooltip higher than 384 gets a text width of 2 * 768 / 3 = 512. This
    // comes before the loop, which measures the new size.
    if (2 * tooltip.dimensions().y > box.height())
        set_text_width(tooltip, (2 * box.height()) / 3);
    // At most one round of flips: a flipped frame is placed as it is.
    for (;;) {
        const math::Dimensions2<int> size = tooltip.dimensions();
        const bool flipped_h = tooltip.is_flipped_horizontal(), flipped_v = tooltip.is_flipped_vertical();
        // With x = 500, offset 20 and a width of 300, the unflipped frame starts at 220 and ends
        // at 520; the flipped one starts at 480. Vertically the frame ends at y, or begins there
        // when flipped.
        int left = flipped_h ? x - offset : x + offset - size.x;
        int top = flipped_v ? y : y - size.y;
        // Also ends the call for a tooltip that came in already flipped: it is placed without a
        // look at the box.
        if (flipped_h || flipped_v) {
            tooltip.set_position({left, top});
            return;
        }
        bool moved_left = false;
        if (left + size.x > box.right) {
            left = box.right - size.x;
            moved_left = true;
        }
        // Pushing up from the bottom edge settles the placement, and no flip follows.
        if (top + size.y > box.bottom) {
            tooltip.set_position({left, box.bottom - size.y});
            return;
        }
        tooltip.set_position({left, top});
        if (moved_left)
            return;
        // Both axes may flip in one pass; the next pass computes the position anew for the flipped
        // frame and returns.
        bool flipped = false;
        if (left < box.left) {
            tooltip.flip_horizontal();
            flipped = true;
        }
        if (top < box.top) {
            tooltip.flip_vertical();
            flipped = true;
        }
        if (!flipped)
            return;
    }
}

void fit_tooltip(engine::Tooltip& tooltip, const math::Point2F& p, float kx, float ky, const math::RectI& box)
{
    const math::Dimensions2<int> size = tooltip.dimensions();
    // This check and the next only report: the tooltip is still placed afterwards.
    if (!(size.x <= box.width() && size.y <= box.height()))
        soft_check_failed("tooltip_size.lx() <= fit_box.lx() && tooltip_size.ly() <= fit_box.ly()");
    const math::RectF area{float(box.left), float(box.top), float(box.right), float(box.bottom)};
    if (!area.contains(p))
        soft_check_failed("fit_box.contains(p)");
    const AxisFit fx = fit_axis(p.x, kx, size.x, box.left, box.right);
    const AxisFit fy = fit_axis(p.y, ky, size.y, box.top, box.bottom);
    tooltip.set_position({fx.position, fy.position});
    // The same call serves to mirror and to mirror back, so the comparison keeps a frame that
    // already faces the right way from being turned over.
    if (fx.flipped != tooltip.is_flipped_horizontal())
        tooltip.flip_horizontal();
    if (fy.flipped != tooltip.is_flipped_vertical())
        tooltip.flip_vertical();
}

void set_control_size(engine::Control& control, const math::Dimensions2<int>& size) { control.set_dimensions(size); }

void set_control_rect(engine::Control& control, const math::RectI& rect)
{
    control.set_position({rect.left, rect.top});
    // A rectangle from (10, 20) to (110, 70) gives position (10, 20) and size 100 by 50.
    control.set_dimensions({rect.width(), rect.height()});
}

} // namespace korvo::game::gui
