#pragma once
// The controls the mini-game screen adds for two games. The radio gets six buttons: four
// tune the wave (shown while tuning, faded out as the switch fades in), a submit button
// that stays hidden, and the transmitter switch, shown once the wave is accepted and
// transmitting while held down. The pick-lock gets four developer buttons (cheating on
// only) that tilt its lock plane while held.
//
//   RadioScreen radio(&screen.control(), *radio_game, screen.screen_skin_path());
//   radio.update();          // each frame
//   radio.draw(graphics);    // with the screen, under its buttons
#include "k/math/vector3.h"

#include <array>
#include <memory>
#include <string>

namespace fw {
class Graphics;
}
namespace korvo::engine {
class Control;
class ImageTextPushButton;
} // namespace korvo::engine
namespace korvo::game::minigames {
class MiniGameRadioControls;
class MiniGamePickLockControls;
} // namespace korvo::game::minigames

namespace korvo::game::flow {

class RadioScreen {
public:
    enum Button { inc_wave_length, dec_wave_length, inc_amplitude, dec_amplitude, submit_wave, transmitter_switch };
    static constexpr int button_count = 6;
    // The skin children of the game's node, in the order of Button.
    static const std::array<const char*, button_count> button_nodes;

    RadioScreen(engine::Control* root, minigames::MiniGameRadioControls& radio, const std::string& game_skin_node);
    ~RadioScreen();

    void update();
    // While tuning, the fading images of the switch (in) and the wave buttons (out).
    void draw(fw::Graphics& graphics) const;

    engine::ImageTextPushButton& button(Button which) const;

private:
    minigames::MiniGameRadioControls& m_radio;
    std::array<std::unique_ptr<engine::ImageTextPushButton>, button_count> m_buttons;
    int m_switch_state = 0;
};

class PickLockScreen {
public:
    enum Button { normal_inc_along_x, normal_dec_along_x, normal_inc_along_y, normal_dec_along_y };
    static constexpr int button_count = 4;
    static const std::array<const char*, button_count> button_nodes;

    PickLockScreen(engine::Control* root, minigames::MiniGamePickLockControls& pick_lock,
                   const std::string& game_skin_node);
    ~PickLockScreen();

    // Turns the plane's normal towards the axis of the button held (a later one wins) by
    // the share dt of the way, while cheating.
    void update(float dt);

    engine::ImageTextPushButton& button(Button which) const;

private:
    math::Vector3F target_normal() const;

    minigames::MiniGamePickLockControls& m_pick_lock;
    std::array<std::unique_ptr<engine::ImageTextPushButton>, button_count> m_buttons;
};

} // namespace korvo::game::flow
