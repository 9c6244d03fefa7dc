#pragma once
// The radio: played in two halves. First the player tunes a wave: a target wave whose
// length and amplitude change at random intervals runs in a box, and the player changes
// the length and amplitude of a second wave in the same box with four buttons until both
// match the target's values. The player's wave then takes the target's colour and
// vibrates, the panel of the transmitter fades in, and the player sends the message with
// the transmitter's switch (transmitter.h). The game is won once its last character is
// sent. The host's radio panel calls the buttons' operations; the radio does not use the
// frame's press and release slots.
#include "game/minigames/frame/mini_game.h"
#include "game/minigames/frame/mini_game_controls.h"
#include "game/minigames/radio/radio_settings.h"
#include "game/minigames/radio/transmitter.h"

#include <memory>
#include <string>

namespace fw {
class Image;
}

namespace korvo::radio {

// A running wave: its look and its phase, radians in [0, 2π).
struct Wave {
    WaveParams params;
    float phase = 0;

    // phase += 2π × speed × dt / length, back into [0, 2π); a wave without length stands.
    void advance(float dt);
    // The box's outline in the graphics' colour, and the wave's points joined inside it.
    void draw(fw::Graphics& graphics) const;
};

// The vibration of the player's wave after a match: one for the whole program, so that it
// carries over from one radio game to the next (a game whose waves already share their
// speed goes on with what the last one left).
struct RadioVibration {
    float offset = 0;
    float velocity = 0;
};
RadioVibration& radio_vibration();
// Gives the shared vibration back as it was when the guard goes.
class RadioVibrationGuard {
public:
    RadioVibrationGuard() : m_saved(radio_vibration()) {}
    ~RadioVibrationGuard() { radio_vibration() = m_saved; }
    RadioVibrationGuard(const RadioVibrationGuard&) = delete;
    RadioVibrationGuard& operator=(const RadioVibrationGuard&) = delete;

private:
    RadioVibration m_saved;
};

class Radio : public game::minigames::MiniGameBase, public game::minigames::MiniGameRadioControls {
public:
    enum State : int { tuning = 0, wave_matched = 1, transmitting = 2, complete_state = 3 };
    // The match tolerance, in steps of the player's buttons: a little more than half a
    // step, so that the buttons can always reach it.
    static constexpr float match_tolerance_steps = 0.51f;
    // A new target is drawn again until it lies more than a step from the player's wave;
    // ranges too narrow for that keep the last draw after this many.
    static constexpr int target_draws_max = 1000;

    Radio();
    ~Radio() override;

    void create(const SettingsPtr& settings, const PrecomputePtr& precompute) override;
    void draw(fw::Graphics& graphics) override;
    bool complete() override { return m_state == complete_state; }
    // While tuning, the lesson's own text; while transmitting, the transmitting lesson's;
    // none in between and after the win.
    std::string tutor_text_path(const std::string& lesson) const override;
    virtual void reset();

    // The settings given to create; empty ones before.
    const RadioSettings& settings() const;
    int state() const { return m_state; }
    float background_1_alpha() const { return m_background_1_alpha; }
    float matched_progress() const { return m_matched_progress; }
    float target_length() const { return m_target_length; }
    float target_amplitude() const { return m_target_amplitude; }
    float next_change_time() const { return m_next_change_time; }
    const Wave& wave_dst() const { return m_wave_dst; }
    const Wave& wave_user() const { return m_wave_user; }
    const Transmitter& transmitter() const { return m_transmitter; }
    float vibration_offset() const;
    float vibration_velocity() const;

    // The panel's operations. A wave button that would leave its range changes nothing
    // but still counts as progress for the lesson.
    void inc_wave_user_length();
    void dec_wave_user_length();
    void inc_wave_user_amplitude();
    void dec_wave_user_amplitude();
    // Into transmitting once the match has been shown and the transmitter is in.
    void submit_wave_user();
    void transmitter_switch_press();
    void transmitter_switch_release();

    // The host's radio panel.
    int radio_state() const override { return m_state; }
    float radio_fade() const override { return m_background_1_alpha; }
    void increase_wave_length() override { inc_wave_user_length(); }
    void decrease_wave_length() override { dec_wave_user_length(); }
    void increase_amplitude() override { inc_wave_user_amplitude(); }
    void decrease_amplitude() override { dec_wave_user_amplitude(); }
    void submit_wave() override { submit_wave_user(); }
    void transmitter_on() override { transmitter_switch_press(); }
    void transmitter_off() override { transmitter_switch_release(); }

protected:
    void on_update(float dt) override;
    void on_select_press() override {}
    void on_select_release() override {}
    void on_context_press() override {}
    void on_context_release() override {}

private:
    void check_wave_ranges() const;
    void change_user_value(float& value, const ChangingParams& changing, float sign);
    void update_tuning(float dt);
    void draw_new_target();
    bool waves_match() const;
    void update_matched(float dt);
    void draw_label(fw::Graphics& graphics, const LabelParams& label) const;
    void draw_background_1(fw::Graphics& graphics) const;

    std::shared_ptr<RadioSettings> m_settings;
    int m_state = tuning;
    Transmitter m_transmitter;
    Wave m_wave_dst;
    Wave m_wave_user;
    std::shared_ptr<fw::Image> m_background;
    std::shared_ptr<fw::Image> m_indicator_panel;
    std::shared_ptr<fw::Image> m_background_1;
    float m_target_length = 0;
    float m_target_amplitude = 0;
    float m_next_change_time = 0;
    float m_matched_progress = 0;
    float m_background_1_alpha = 0;
    // The player's wave's swing after the match, around the target's amplitude.
};

} // namespace korvo::radio
