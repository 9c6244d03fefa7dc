/*
 * Plays a scene animation with timed text over it and closes through finish(), which takes effect
 * once. The constructor reads the fragments from the skin; on_resources_ready() makes the controls
 * and the animation. on_calculate() drives the scene by the step time and changes fragments as
 * m_remaining runs out, while on_select() jumps ahead and moves the animation to match. Two clocks
 * are in play: life times and m_play_time count scene seconds, the animation counts its own, and
 * animation_rate() converts from the first to the second.
 */
#include "game/flow/story/animation_a3d_screen.h"

#include "data_access/config.h"
#include "engine/a3d/animation_render.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/skin.h"
#include "engine/gui/static_text.h"
#include "engine/gui/text_button.h"
#include "engine/gui/text_spot.h"
#include "framework/graphics.h"
#include "game/flow/minigame_host/minigame_registry.h"
#include "game/gui/images_cache.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/screen_data.h"
#include "k/log.h"

#include <exception>
#include <ostream>

namespace korvo::game::flow {

using shell::AnimationScreenData;
using shell::BasicScreen;
using shell::ScreenDataPtr;
using shell::ScreenMaker;
using shell::ScreenPtr;
using shell::ScreenSystem;
using shell::draw_screens_loader_info;

namespace {

engine::ConfigValueReadOnly<bool> cfg_skip_animations("debug/@skip_actions_animation_a3d", false);
engine::ConfigValueReadOnly<bool> cfg_debug_out("debug/@debug_out", false);

LogChannel log_animation_screen("game.animation_a3d_screen", log_kind_error);

const std::string root = AnimationA3D_Screen::node;
// Lives as long as the program, so that animation_name() can return a reference even without data.
const std::string no_name;

// The application skin's float, or the default when the value is missing or malformed
// (a malformed one is logged).
float skin_float(const engine::Skin& skin, const std::string& node, const char* attribute, float default_value)
{
    try {
        return skin.float_value(node, attribute, default_value);
    } catch (const std::exception& e) {
        log_animation_screen.entry() << node << "/@" << attribute << ": " << e.what() << std::endl;
        return default_value;
    }
}

} // namespace

std::string animation_a3d_screen_skin_path() { return root; }

AnimationA3D_Screen::AnimationA3D_Screen(std::shared_ptr<AnimationScreenData> data)
    : BasicScreen(root), m_data(std::move(data))
{
    // The name comes from the campaign file and becomes part of a path and of a group's
    // name: one that could reach outside the animations' folder loads nothing.
    m_name_safe = is_safe_mini_game_id(animation_name());
    if (m_name_safe)
        set_resource_group(resource_group_prefix + animation_name());
    else
        soft_check_failed("animation name refused as a folder name: ", animation_name());
    read_fragments();
}

AnimationA3D_Screen::~AnimationA3D_Screen()
{
    // finish() has already silenced an ended scene; this covers a screen destroyed before any
    // ending.
    if (m_animation)
        m_animation->stop_sounds(0);
    default_info_channel.entry() << "~AnimationA3D_Screen()" << std::endl;
}

const std::string& AnimationA3D_Screen::animation_name() const { return m_data ? m_data->animation_name() : no_name; }

void AnimationA3D_Screen::read_fragments()
{
    const engine::Skin* skin = engine::skin();
    if (!skin)
        return;
    const std::string scene = std::string(animations_node) + "/" + animation_name();
    // Numbered without gaps: the first node without a life time ends the list.
    for (std::size_t i = 0;; ++i) {
        const std::string fragment_node = scene + "/text_fragment_" + std::to_string(i);
        if (!skin->value_exist(fragment_node, "life_time"))
            break;
        TextFragment fragment;
        if (skin->text_exist(fragment_node))
            fragment.text = skin->text(fragment_node);
        const math::Point2<int> at =
            skin->value_exist(fragment_node, "position") ? skin->position(fragment_node) : math::Point2<int>{};
        const math::Dimensions2<int> size =
            skin->value_exist(fragment_node, "dimensions") ? skin->dimensions(fragment_node) : math::Dimensions2<int>{};
        // A position of 100, 50 with dimensions 300, 80 gives the box 100, 50, 400, 130; with
        // neither attribute the box is empty at 0, 0.
        fragment.box = {at.x, at.y, at.x + size.x, at.y + size.y};
        fragment.life_time = skin_float(*skin, fragment_node, "life_time", 0.0f);
        m_text_fragments.push_back(std::move(fragment));
    }
}

void AnimationA3D_Screen::on_resources_ready()
{
    BasicScreen::on_resources_ready();
    // The data loads before load_animation() uses its images cache, and m_text is made before
    // set_up_typing(), which uses it without a test.
    if (m_data)
        m_data->load();
    m_close_button = std::make_shared<engine::ImageTextPushButton>(&control(), root + "/close");
    m_close_button->set_on_click([this] { on_close(); });
    // The text's words are the fragments', not the node's own language text.
    m_text = std::make_shared<engine::StaticText>(&control(), root + "/text", std::wstring());
    load_animation();
    set_up_typing();
    if (!m_text_fragments.empty())
        show_text_fragment(0);
}

void AnimationA3D_Screen::load_animation()
{
    const std::string& name = animation_name();
    // A refused name never reaches the file path. m_animation then stays null, as it does when the
    // file gives nothing, and the scene runs on its text alone.
    if (!m_name_safe || !m_data)
        return;
    auto animation = m_data->images_cache().load_a3d(animations_folder + name + "/animation.a3d", lib::no_check);
    if (!animation)
        return;
    m_animation = std::make_shared<engine::a3d::AnimationRender>();
    m_animation->set_animation(std::move(animation));
    m_play_time = m_animation->play_time();
    if (const engine::Skin* skin = engine::skin()) {
        const std::string stretch = std::string(animations_node) + "/" + name + "/animation";
        if (skin->value_exist(stretch, "play_time"))
            m_play_time = skin_float(*skin, stretch, "play_time", m_play_time);
    }
}

void AnimationA3D_Screen::set_up_typing()
{
    float speed = default_char_seconds;
    if (const engine::Skin* skin = engine::skin()) {
        const std::string typing = std::string(animations_node) + "/" + animation_name() + "/text";
        speed = skin_float(*skin, typing, "char_appear_speed", speed);
        // The first value read is the default of the second: char_appear_speed = 0.05 alone gives
        // 0.05, and char_appear_time = 0.2 beside it gives 0.2.
        speed = skin_float(*skin, typing, "char_appear_time", speed);
    }
    m_char_seconds = speed;
    m_text->set_typewriter(1, m_char_seconds);
    m_text->spot().set_line_alignment(engine::TextSpot::align_center);
}

// Restarts the countdown with the fragment's whole life time but leaves the animation where it is;
// on_select() moves that itself. While m_text is null nothing changes, not even m_current.
void AnimationA3D_Screen::show_text_fragment(std::size_t index)
{
    if (index >= m_text_fragments.size() || !m_text)
        return;
    m_current = index;
    const TextFragment& fragment = m_text_fragments[index];
    m_text->set_position({fragment.box.left, fragment.box.top});
    m_text->set_dimensions({fragment.box.width(), fragment.box.height()});
    m_text->set_text(fragment.text);
    m_text->set_visible(true);
    m_remaining = fragment.life_time;
}

// Life times of 3, 4 and 5 seconds give 0 for index 0, 7 for index 2 and 12 for index 3, the whole
// length. A larger index fails the check and also gives 12.
float AnimationA3D_Screen::fragments_time(std::size_t fragment_index) const
{
    if (fragment_index > m_text_fragments.size())
        soft_check_failed("fragment_index <= m_text_fragments.size()");
    float sum = 0;
    for (std::size_t i = 0; i < fragment_index && i < m_text_fragments.size(); ++i)
        sum += m_text_fragments[i].life_time;
    return sum;
}

void AnimationA3D_Screen::start_show()
{
    BasicScreen::start_show();
    if (m_text_fragments.empty())
        soft_check_failed("!m_text_fragments.empty()");
    // Without fragments on_calculate() returns at its guard on each step and would never close the
    // screen, so it ends here.
    if (m_text_fragments.empty() || cfg_skip_animations.get())
        finish(false);
}

bool AnimationA3D_Screen::animation_finished() const { return !m_animation || m_animation->is_finished(); }

// An animation of 10 seconds stretched to 20 runs at 0.5. Without an animation, or with a play
// time of 0 or less, the rate is 1 and nothing is divided.
float AnimationA3D_Screen::animation_rate() const
{
    return m_animation && m_play_time > 0 ? m_animation->play_time() / m_play_time : 1.0f;
}

void AnimationA3D_Screen::on_calculate()
{
    BasicScreen::on_calculate();
    if (m_ended || !m_text || m_current >= m_text_fragments.size())
        return;
    const ScreenSystem* screens = shell::screen_system();
    const float dt = screens ? float(double(screens->step_ms()) / 1000.0) : 0.0f;
    if (m_animation)
        m_animation->update(dt * animation_rate());
    m_text->update_typewriter(dt);
    m_remaining -= dt;
    // A hidden text means that the last fragment has run out; the scene then waits for the
    // animation if that is longer.
    if (m_remaining <= 0 && m_text->is_visible()) {
        if (m_current + 1 < m_text_fragments.size())
            show_text_fragment(m_current + 1);
        else
            m_text->set_visible(false);
    }
    if (!m_text->is_visible() && animation_finished())
        finish(false);
}

void AnimationA3D_Screen::on_select()
{
    BasicScreen::on_select();
    if (m_ended)
        return;
    if (!m_animation) {
        finish(false);
        return;
    }
    const float length = m_animation->play_time();
    if (!(length > 0))
        soft_check_failed("m_animation->play_time() > 0");
    const float start = fragments_time(m_current);
    // The animation's position in scene seconds, to compare with the life times. At 4 of 10
    // animation seconds in a scene of 20, elapsed is 8; a fragment that began at 7.5 has stood for
    // 0.5, so the click leaves the scene.
    const float elapsed = length > 0 ? m_animation->time() / length * m_play_time : 0.0f;
    if (elapsed - start < skip_window_seconds) {
        finish(!animation_finished());
        return;
    }
    if (m_current + 1 < m_text_fragments.size()) {
        show_text_fragment(m_current + 1);
        // Puts the animation where it would be had the earlier fragments run out by themselves: at
        // rate 0.5, a fragment that starts at scene second 8 sets it to 4. Without this the text
        // would run ahead, and the next click would measure its window wrongly.
        m_animation->set_time(animation_rate() * fragments_time(m_current));
        return;
    }
    // On the last fragment, a click after the window counts as not skipped even while the
    // animation still runs.
    finish(false);
}

void AnimationA3D_Screen::on_close()
{
    if (!m_ended)
        finish(!animation_finished());
}

void AnimationA3D_Screen::finish(bool skipped)
{
    // A click and the scene's own end in one step still end it once.
    if (m_ended)
        return;
    // Set before the notify runs, so that a notify leading back here finds the scene ended.
    m_ended = true;
    if (m_animation)
        m_animation->stop_sounds(0);
    start_hide(true);
    if (m_complete_notify)
        m_complete_notify(skipped);
}

void AnimationA3D_Screen::on_screen_control_draw(fw::Graphics& graphics)
{
    BasicScreen::on_screen_control_draw(graphics);
    if (m_animation)
        m_animation->render(graphics);
    if (cfg_debug_out.get())
        draw_screens_loader_info(graphics);
}

ScreenMaker animation_a3d_screen_maker()
{
    return [](const ScreenDataPtr& data) -> ScreenPtr {
        auto animation = std::dynamic_pointer_cast<AnimationScreenData>(data);
        if (!soft_check(animation != nullptr, "animation_data"))
            return nullptr;
        return std::make_shared<AnimationA3D_Screen>(animation);
    };
}

} // namespace korvo::game::flow
