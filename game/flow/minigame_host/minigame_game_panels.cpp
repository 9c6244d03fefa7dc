/*
 * Puts a game's extra skin buttons on the host screen and turns them into calls on that game's
 * control interface. The wave buttons act through click callbacks, while the transmitter switch
 * and the tilt buttons are polled by update, which has to run each frame. Both panels keep a plain
 * reference to the game, so they must go before it does.
 */
#include "game/flow/minigame_host/minigame_game_panels.h"

#include "data_access/config.h"
#include "engine/gui/button.h"
#include "engine/gui/control.h"
#include "engine/gui/text_button.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/minigames/frame/mini_game_controls.h"
#include "k/log.h"

namespace korvo::game::flow {

namespace {

engine::ConfigValueReadOnly<bool> cfg_cheating("debug/@cheating", false);

using Radio = minigames::MiniGameRadioControls;

// Button i is made from nodes[i], so a node table must keep the order of the Button enum that
// later indexes the result. The path is plain concatenation, hence the leading slash in the nodes.
template <std::size_t N>
std::array<std::unique_ptr<engine::ImageTextPushButton>, N> make_buttons(engine::Control* root,
                                                                         const std::array<const char*, N>& nodes,
                                                                         const std::string& game_skin_node)
{
    std::array<std::unique_ptr<engine::ImageTextPushButton>, N> buttons;
    for (std::size_t i = 0; i < N; ++i)
        buttons[i] = std::make_unique<engine::ImageTextPushButton>(root, game_skin_node + nodes[i]);
    return buttons;
}

bool held_down(const engine::ImageTextPushButton& button)
{
    return button.state() == engine::BasicButton::state_selected;
}

// Paints the normal-state picture whatever the button's own state or visibility, so a hidden
// button can still be shown fading. A missing picture is reported and skipped.
void draw_normal_image(fw::Graphics& graphics, const engine::ImageTextPushButton& button, int alpha)
{
    const auto image = button.state_image(engine::BasicButton::state_normal);
    if (!soft_check(image != nullptr, "image"))
        return;
    gui::draw_image_at(graphics, image.get(), button.position(), alpha);
}

} // namespace

// ---- the radio ----

const std::array<const char*, RadioScreen::button_count> RadioScreen::button_nodes = {
    "/inc_wave_user_length",    "/dec_wave_user_length", "/inc_wave_user_amplitude",
    "/dec_wave_user_amplitude", "/submit_wave_user",     "/transmitter_switch"};

RadioScreen::RadioScreen(engine::Control* root, minigames::MiniGameRadioControls& radio,
                         const std::string& game_skin_node)
    : m_radio(radio), m_buttons(make_buttons(root, button_nodes, game_skin_node))
{
    button(inc_wave_length).set_on_click([this] { m_radio.increase_wave_length(); });
    button(dec_wave_length).set_on_click([this] { m_radio.decrease_wave_length(); });
    button(inc_amplitude).set_on_click([this] { m_radio.increase_amplitude(); });
    button(dec_amplitude).set_on_click([this] { m_radio.decrease_amplitude(); });
    button(submit_wave).set_on_click([this] { m_radio.submit_wave(); });
    // The switch transmits while held down (see update), not on a click.
    button(transmitter_switch).hide();
    // Read after hide(), so the first update compares with the state the button has now, not with
    // the field's initial 0.
    m_switch_state = button(transmitter_switch).state();
    // Submitting is left to the game: its button stays hidden for good.
    button(submit_wave).hide();
}

RadioScreen::~RadioScreen() = default;

engine::ImageTextPushButton& RadioScreen::button(Button which) const { return *m_buttons[which]; }

void RadioScreen::update()
{
    const int state = m_radio.radio_state();
    constexpr Button wave_buttons[] = {inc_wave_length, dec_wave_length, inc_amplitude, dec_amplitude};
    // Any fade above 0 takes the real wave buttons away; from then on draw paints their images in
    // their place.
    if (state == Radio::state_tuning && m_radio.radio_fade() > 0.0f)
        for (Button wave : wave_buttons)
            button(wave).hide();
    engine::ImageTextPushButton& switch_button = button(transmitter_switch);
    if (state == Radio::state_transmitting)
        switch_button.set_visible(true);
    const int switch_state = switch_button.state();
    // Only entering or leaving the selected state reaches the game: a held switch gives one
    // transmitter_on and, at release, one transmitter_off. Other changes are just remembered.
    if (switch_state != m_switch_state) {
        if (switch_state == engine::BasicButton::state_selected)
            m_radio.transmitter_on();
        else if (m_switch_state == engine::BasicButton::state_selected)
            m_radio.transmitter_off();
        m_switch_state = switch_state;
    }
    // Comes after the switch check, so a release seen in this same frame still turns the
    // transmitter off.
    if (state == Radio::state_finished)
        for (const auto& each : m_buttons)
            each->disable();
}

void RadioScreen::draw(fw::Graphics& graphics) const
{
    if (m_radio.radio_state() != Radio::state_tuning)
        return;
    // The two alphas add up to 255: a fade of 100.7 is cut to 100, giving the switch 100 and the
    // wave images 155.
    const int fade = int(m_radio.radio_fade());
    draw_normal_image(graphics, button(transmitter_switch), fade);
    for (Button wave : {inc_wave_length, dec_wave_length, inc_amplitude, dec_amplitude})
        draw_normal_image(graphics, button(wave), 255 - fade);
}

// ---- the pick-lock ----

const std::array<const char*, PickLockScreen::button_count> PickLockScreen::button_nodes = {
    "/plane_normal_inc_along_x", "/plane_normal_dec_along_x", "/plane_normal_inc_along_y",
    "/plane_normal_dec_along_y"};

PickLockScreen::PickLockScreen(engine::Control* root, minigames::MiniGamePickLockControls& pick_lock,
                               const std::string& game_skin_node)
    : m_pick_lock(pick_lock), m_buttons(make_buttons(root, button_nodes, game_skin_node))
{
    if (!cfg_cheating.get())
        for (const auto& each : m_buttons)
            each->hide();
}

PickLockScreen::~PickLockScreen() = default;

engine::ImageTextPushButton& PickLockScreen::button(Button which) const { return *m_buttons[which]; }

// Gives back the normal itself when no button is held, which update takes as nothing to do. The
// loop runs on after a hit, so with buttons 0 and 3 held the result is targets[3], -first_axis.
math::Vector3F PickLockScreen::target_normal() const
{
    const math::Vector3F normal = m_pick_lock.plane_normal();
    const math::Vector3F first_axis = m_pick_lock.plane_first_axis();
    const math::Vector3F second_axis = math::cross(normal, first_axis);
    // Along x tilts towards the second axis, along y towards the first.
    const math::Vector3F targets[button_count] = {second_axis, -second_axis, first_axis, -first_axis};
    math::Vector3F target = normal;
    for (int i = 0; i < button_count; ++i)
        if (held_down(*m_buttons[i]))
            target = targets[i];
    return target;
}

void PickLockScreen::update(float dt)
{
    if (!cfg_cheating.get())
        return;
    const math::Vector3F normal = m_pick_lock.plane_normal();
    const math::Vector3F target = target_normal();
    if (target == normal)
        return;
    // A straight step shortens the vector, so it is normalized below: from (0, 0, 1) towards (1,
    // 0, 0) with dt 0.1 it gives (0.1, 0, 0.9), about 0.906 long, stored as roughly (0.11, 0,
    // 0.994).
    const math::Vector3F turned = normal + (target - normal) * dt;
    // A target straight behind the normal would cancel it out: a plane needs a normal.
    if (math::length(turned) <= 0.0f)
        return;
    m_pick_lock.set_plane_normal(math::normalized(turned));
}

} // namespace korvo::game::flow
