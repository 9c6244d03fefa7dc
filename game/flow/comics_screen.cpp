/*
 * Builds a picture story from skin, language and image data in the constructor, then plays it as a
 * small state machine. The button and the per-step calculation both move the phase: showing and
 * moving alternate for each fragment, and the last flight leads to finished. Drawing only reads
 * that state. The last press, Esc and a story that is skipped or empty all end in finish(), which
 * closes the screen and runs the close notify once. Code that indexes the current fragment needs a
 * non-empty list.
 */
#include "game/flow/comics_screen.h"

#include "data_access/config.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/skin.h"
#include "engine/gui/static_text.h"
#include "engine/gui/text_button.h"
#include "engine/gui/text_spot.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/images_cache.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/session_controller.h"
#include "k/log.h"

#include <algorithm>
#include <exception>
#include <ostream>

namespace korvo::game::flow {
using shell::BasicScreen;
using shell::ScreenSystem;
using shell::with_player_name;

namespace {

// Read in start_show, so a skipped story is still built and loaded first.
engine::ConfigValueReadOnly<bool> cfg_skip_comics("debug/@skip_comics", false);

korvo::LogChannel log_comics("Game.Comics", korvo::log_kind_error);

const std::string text_node = std::string(ComicsScreen::node) + "/text";

constexpr int opaque = 255;
// The fade-in's gain a step, whatever the step's length.
constexpr int alpha_step = 2;
constexpr int page_dim_alpha = 128;
// The flight: each step adds half the step's seconds and then speeds up by this much.
constexpr float flight_time_scale = 0.5f;
// Applied once a step, not once a second, so the flight's length depends on the step: about 38
// steps (0.38 s) at 10 ms, but 29 steps (0.58 s) at 20 ms.
constexpr float flight_growth = 1.075f;

// A required value of the common skin; a missing or malformed one reads as 0, logged.
float required_float(const std::string& node, const char* attribute)
{
    const engine::Skin* skin = engine::common_skin();
    if (!skin) {
        soft_check_failed("common_skin()");
        return 0;
    }
    // The constructor calls this, so an exception let through would keep the whole screen from
    // being built.
    try {
        return skin->float_value(node, attribute);
    } catch (const std::exception& e) {
        log_comics.entry() << node << "/@" << attribute << ": " << e.what() << std::endl;
        return 0;
    }
}

// Rounds toward zero: from 10 to 20 at t = 0.55 gives 15, and from 0 to -5 at t = 0.5 gives -2.
int lerp_truncated(int from, int to, float t) { return int(float(from) + float(to - from) * t); }

} // namespace

ComicsScreen::ComicsScreen(const std::string& images_folder, const std::string& fragments_path,
                           std::function<void()> close_notify)
    : BasicScreen(node), m_close_notify(std::move(close_notify))
{
    m_next_button = std::make_unique<engine::ImageTextPushButton>(&control(), std::string(node) + "/next");
    m_next_button->set_on_click([this] { on_next(); });
    // The text's words are the fragments', not the node's own language text.
    m_text = std::make_unique<engine::StaticText>(&control(), text_node, std::wstring());
    m_text->set_typewriter(1, required_float(text_node, "char_appear_speed"));
    m_text->spot().set_line_alignment(engine::TextSpot::align_center);
    m_shown_y = int(required_float(node, "position_y"));
    load_fragments(images_folder, fragments_path);
    if (m_fragments.empty()) {
        log_comics.entry() << "the comics " << fragments_path << " has no pictures in " << images_folder
                           << ": it closes at once" << std::endl;
        // The phase stays showing with nothing to index; start_show then calls finish(), and the
        // drawing code checks for the empty list itself.
        return;
    }
    // Needs both the loaded fragments and m_text, since it puts the first text into that control.
    go_to_fragment(0);
}

// Defined here because the header only forward-declares the button and text types, and unique_ptr
// needs them complete to delete them.
ComicsScreen::~ComicsScreen() = default;

// True does not promise a story: if the first picture fails to load, the screen still closes at
// once.
bool ComicsScreen::has_comics(const std::string&, const std::string& fragments_path)
{
    const engine::Skin* skin = engine::common_skin();
    return skin && skin->value_exist(fragments_path + "/fragment0", "position");
}

void ComicsScreen::load_fragments(const std::string& images_folder, const std::string& fragments_path)
{
    const engine::Skin* common = engine::common_skin();
    const engine::Skin* texts = engine::skin();
    gui::ImagesCache images;
    // Numbered without gaps: the first missing picture ends the story.
    for (unsigned i = 0;; ++i) {
        const std::string number = std::to_string(i);
        Fragment fragment;
        fragment.image = images.load_image(images_folder + "/image" + number, lib::no_check);
        // With image0, image1 and image3 present, the story has two fragments and image3 is never
        // tried.
        if (!fragment.image)
            break;
        const std::string place = fragments_path + "/fragment" + number;
        if (common && common->value_exist(place, "position")) {
            const math::Point2<int> at = common->position(place);
            const math::Dimensions2<int> size = common->dimensions(place);
            // Position and size become edges: (40, 30) with 200 x 150 is stored as {40, 30, 240,
            // 180}.
            fragment.rect = {at.x, at.y, at.x + size.x, at.y + size.y};
        } else {
            // The picture still shows; it ends in the page's corner at its own size.
            log_comics.entry() << "the comics' picture " << i << " has no place: " << place << std::endl;
            fragment.rect = {0, 0, fragment.image->GetWidth(), fragment.image->GetHeight()};
        }
        const std::string key = fragments_path + "/@text" + number;
        if (texts && texts->text_exist(key))
            fragment.texts.push_back(with_player_name(texts->text(key)));
        // The plain key's text, if there is one, comes before the numbered ones. These stop at the
        // first gap, so a text after it is not loaded.
        for (unsigned j = 0; texts && texts->text_exist(key + "_" + std::to_string(j)); ++j)
            fragment.texts.push_back(with_player_name(texts->text(key + "_" + std::to_string(j))));
        EXPECT(!fragment.texts.empty());
        m_fragments.push_back(std::move(fragment));
    }
}

void ComicsScreen::show_text(unsigned index)
{
    // A failed check leaves the text index and the words as they were. The fragment is indexed
    // before the check, so callers must have at least one.
    if (!soft_check(index < m_fragments[m_fragment_index].texts.size(),
                    "fragment_text_index < m_fragments[m_fragment_index].texts.size()"))
        return;
    m_text_index = index;
    if (const engine::Skin* skin = engine::skin())
        m_text->set_dimensions(skin->dimensions(text_node));
    m_text->set_text(m_fragments[m_fragment_index].texts[index]);
}

void ComicsScreen::go_to_fragment(unsigned index)
{
    if (index >= m_fragments.size())
        return;
    m_fragment_index = index;
    m_phase = showing;
    // Restarts the fade for the new picture. The flight's progress is reset in on_next instead,
    // when the flight begins.
    m_alpha = 0;
    show_text(0);
}

void ComicsScreen::after_flight()
{
    // The index stays on the last fragment once finished, so it remains valid for
    // current_fragment_rect.
    if (m_fragment_index + 1 < m_fragments.size())
        go_to_fragment(m_fragment_index + 1);
    else
        m_phase = finished;
}

void ComicsScreen::on_next()
{
    // Neither the fade nor the typewriter is waited for. With two texts, the first press shows the
    // second text, the next starts the flight and a third cuts it short.
    switch (m_phase) {
    case showing:
        if (m_text_index + 1 < m_fragments[m_fragment_index].texts.size()) {
            show_text(m_text_index + 1);
        } else {
            m_phase = moving;
            m_move_t = 0;
        }
        break;
    case moving:
        after_flight();
        break;
    case finished:
        finish();
        break;
    }
}

void ComicsScreen::finish()
{
    // Set before the guard, so after Esc the page is drawn complete, including pictures not
    // reached yet.
    m_phase = finished;
    // Pressed twice before the close is applied, the story still ends once.
    if (m_closed)
        return;
    // Set before close() and the notify, so a call back into finish() from either returns early.
    m_closed = true;
    close();
    if (m_close_notify)
        m_close_notify();
}

void ComicsScreen::start_show()
{
    BasicScreen::start_show();
    // Going through finish() means the close notify runs here too, so whatever waits for the
    // story's end still goes on.
    if (m_fragments.empty() || cfg_skip_comics.get())
        finish();
}

void ComicsScreen::on_calculate()
{
    BasicScreen::on_calculate();
    const ScreenSystem* screens = shell::screen_system();
    // Without a screen system the time is 0: the flight stays at its start until "next" ends it,
    // while the fade, counted in steps, still advances.
    const float dt = screens ? float(double(screens->step_ms()) / 1000.0) : 0.0f;
    switch (m_phase) {
    case showing:
        m_text->set_visible(true);
        m_text->update_typewriter(dt);
        // From 0, 127 steps reach 254 and the 128th is capped at 255.
        m_alpha = std::min(opaque, m_alpha + alpha_step);
        break;
    case moving:
        m_text->set_visible(false);
        // At 10 ms a step, the first gives (0.005 + 0) * 1.075 = 0.005375 and the second about
        // 0.01115.
        m_move_t = (dt * flight_time_scale + m_move_t) * flight_growth;
        // Leaving the phase at 1 keeps the drawn picture from overshooting its place.
        if (m_move_t >= 1.0f)
            after_flight();
        break;
    case finished:
        m_text->set_visible(false);
        break;
    }
}

int ComicsScreen::shown_y() const { return m_shown_y; }

math::RectI ComicsScreen::shown_rect(const Fragment& fragment) const
{
    const int width = fragment.image->GetWidth();
    // A 600-wide picture on an 800-wide page starts at 100; a 1000-wide one starts at -100 and
    // overhangs both sides equally.
    const int left = (control().dimensions().x - width) / 2;
    return {left, shown_y(), left + width, shown_y() + fragment.image->GetHeight()};
}

math::RectI ComicsScreen::current_fragment_rect() const
{
    if (m_fragments.empty())
        return {};
    const Fragment& fragment = m_fragments[m_fragment_index];
    switch (m_phase) {
    case showing:
        return shown_rect(fragment);
    case moving: {
        const math::RectI from = shown_rect(fragment);
        const math::RectI& to = fragment.rect;
        const int left = lerp_truncated(from.left, to.left, m_move_t);
        const int top = lerp_truncated(from.top, to.top, m_move_t);
        // The size changes along with the corner, so the picture is scaled in flight: from 400 to
        // 100 wide, it is 250 at t = 0.5.
        const int width = lerp_truncated(from.width(), to.width(), m_move_t);
        const int height = lerp_truncated(from.height(), to.height(), m_move_t);
        return {left, top, left + width, top + height};
    }
    case finished:
        break;
    }
    return fragment.rect;
}

void ComicsScreen::on_screen_control_draw(fw::Graphics& graphics)
{
    BasicScreen::on_screen_control_draw(graphics);
    const math::Dimensions2<int> page = control().dimensions();
    gui::ColorKept kept(graphics);
    graphics.SetColorizeImages(false);
    graphics.SetColor(fw::Color(0, 0, 0, opaque));
    graphics.FillRect(0, 0, page.x, page.y);
    const auto draw_into = [&](const Fragment& fragment, const math::RectI& rect) {
        const fw::Rect source{0, 0, fragment.image->GetWidth(), fragment.image->GetHeight()};
        // fw::Rect takes width and height where RectI holds right and bottom, hence the
        // conversion. The whole picture is stretched to the target.
        graphics.DrawImage(fragment.image.get(), fw::Rect{rect.left, rect.top, rect.width(), rect.height()}, source);
    };
    // With the third fragment current, only the first two are on the page; once finished, all of
    // them are.
    const std::size_t placed = m_phase == finished ? m_fragments.size() : m_fragment_index;
    for (std::size_t i = 0; i < placed && i < m_fragments.size(); ++i)
        draw_into(m_fragments[i], m_fragments[i].rect);
    if (m_phase == finished || m_fragments.empty())
        return;
    // Drawn after the placed pictures and before the current one, so only the page behind is
    // dimmed.
    graphics.SetColor(fw::Color(0, 0, 0, page_dim_alpha));
    graphics.FillRect(0, 0, page.x, page.y);
    const Fragment& current = m_fragments[m_fragment_index];
    if (m_phase == showing) {
        const math::RectI at = shown_rect(current);
        // Drawn with the fade's opacity; the flight below ignores m_alpha, so a press during the
        // fade makes the picture fully opaque at once.
        gui::draw_image_at(graphics, current.image.get(), math::Point2I{at.left, at.top}, m_alpha);
    } else {
        graphics.SetColor(fw::Color(255, 255, 255, opaque));
        draw_into(current, current_fragment_rect());
    }
}

std::shared_ptr<ComicsScreen> create_comics_screen(const std::string& images_folder, const std::string& fragments_path,
                                                   std::function<void()> close_notify)
{
    return std::make_shared<ComicsScreen>(images_folder, fragments_path, std::move(close_notify));
}

} // namespace korvo::game::flow
