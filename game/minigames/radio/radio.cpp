/*
 * Runs a game in two halves as a state machine over m_state: tuning, wave_matched, transmitting,
 * complete_state. create copies both waves out of the settings, and on_update then works on the
 * current state before it turns both phases. The button handlers change m_wave_user; update_tuning
 * compares it with the target and enters wave_matched, where update_matched plays the effect and
 * calls submit_wave_user itself to open the transmitting half. From there the switch's press and
 * release go to m_transmitter, and a release that leaves it complete ends the game. Before create,
 * settings() answers with empty settings, so update and draw need no null test for them.
 */
#include "game/minigames/radio/radio.h"

#include "data_access/config.h"
#include "engine/gui/skin.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/images_cache.h"
#include "k/log.h"
#include "k/random.h"

#include <algorithm>
#include <cmath>

namespace korvo::radio {

namespace {

constexpr float pi = 3.1415927f;
constexpr float two_pi = 2 * pi;
constexpr float opaque = 255;
constexpr float rand_max = 32767.f;
constexpr const char* wave_matched_sound = "data/sound/game/MiniGames/Radio/wave_matched";
constexpr const char* transmitting_lesson_path = "menu/tutor/TutorLesson_RadioTransmitting";

const engine::ConfigValueReadOnly<bool>& debug_match_wave()
{
    static engine::ConfigValueReadOnly<bool> value("debug/@radio_match_wave", false);
    return value;
}

// The raw number is scaled to a share of the range: 0 gives from and 32767 gives to, so between 40
// and 80 a raw 16384 gives about 60.
float random_between(float from, float to) { return from + float(korvo::rand()) / rand_max * (to - from); }

float random_in(const ChangingParams& changing) { return random_between(changing.value_min, changing.value_max); }

float random_interval(const math::Vector2F& interval) { return random_between(interval.x, interval.y); }

// The value moved towards the target by at most the step.
float moved_towards(float value, float target, float step)
{
    const float distance = target - value;
    // Landing exactly on the target keeps the value from swinging around it. From 10 towards 12
    // with a step of 1.5 the results are 11.5 and then 12, not 13.
    if (std::abs(distance) <= step)
        return target;
    return value + (distance > 0 ? step : -step);
}

bool lies_within(float value, const ChangingParams& changing)
{
    return changing.value_min <= value && value <= changing.value_max;
}

// Truncated to whole pixels; a point at no number lies nowhere.
bool inside(const math::RectI& box, float x, float y)
{
    // The comparison stays in float because converting a NaN or a huge value to int is undefined.
    // Truncation goes towards zero, so -0.4 counts as pixel 0, and the right and bottom edges are
    // outside.
    const float px = std::trunc(x), py = std::trunc(y);
    return float(box.left) <= px && px < float(box.right) && float(box.top) <= py && py < float(box.bottom);
}

} // namespace

void Wave::advance(float dt)
{
    // Guards the division below; the phase simply keeps its value. With length 100, speed 50 and
    // dt 0.1 the wave turns by a twentieth of a period, about 0.314 radians.
    if (params.length <= 0)
        return;
    phase += two_pi * params.speed * dt / params.length;
    // fmod first: a long frame or a fast wave may turn by many periods.
    phase = std::fmod(phase, two_pi);
    // fmod keeps the sign of its first argument, so a negative speed leaves a phase below 0 that
    // needs one period added. For a tiny negative phase that sum can round to two_pi itself, which
    // the second loop brings back to 0.
    while (phase < 0)
        phase += two_pi;
    while (phase >= two_pi)
        phase -= two_pi;
}

void Wave::draw(fw::Graphics& graphics) const
{
    const math::RectI& box = params.out_box;
    // Comes before the colour is changed, so the outline takes the caller's colour, and before the
    // length test, so a wave without length still shows its box.
    graphics.DrawRect(box.left, box.top, box.right - box.left, box.bottom - box.top);
    if (params.length <= 0)
        return;
    game::gui::ColorKept kept(graphics);
    graphics.SetColor(params.color);
    const int mid = box.top + (box.bottom - box.top) / 2;
    float previous_x = 0, previous_y = 0;
    for (int x = box.left; x < box.right; ++x) {
        // One length of pixels is one full turn: with length 100, the column 25 pixels from the
        // left is a quarter turn ahead of the phase.
        const float angle = two_pi * float(x - box.left) / params.length + phase;
        // The amplitude spans trough to crest, hence the half: around a mid of 150 an amplitude of
        // 40 reaches from 130 to 170.
        const float y = float(mid) + 0.5f * params.amplitude * std::sin(angle);
        // A segment needs both its ends inside the box, so a wave taller than the box shows gaps
        // instead of running over the edge. The first column has no previous point to join.
        if (x > box.left && inside(box, previous_x, previous_y) && inside(box, float(x), y))
            graphics.DrawLine(previous_x, previous_y, float(x), y);
        previous_x = float(x);
        previous_y = y;
    }
}

// The transmitter receives this radio while the members declared after it, such as the waves and
// images, are not yet constructed; its constructor must not read them through the reference.
Radio::Radio() : m_transmitter(*this) {}

Radio::~Radio() = default;

// The reference should not be kept across reset or create, since both replace m_settings.
const RadioSettings& Radio::settings() const
{
    static const RadioSettings none;
    return m_settings ? *m_settings : none;
}

// Clears only the settings, the panel's fade and the transmitter. The state, waves, images and
// change time keep their values until create sets them.
void Radio::reset()
{
    m_settings.reset();
    m_background_1_alpha = 0;
    m_transmitter.reset();
}

void Radio::create(const SettingsPtr& settings, const PrecomputePtr& precompute)
{
    check_settings(settings, precompute);
    reset();
    m_settings = std::dynamic_pointer_cast<RadioSettings>(settings);
    // Settings of another type are reported and replaced by default ones, so m_settings is never
    // null in the rest of create.
    if (!soft_check(m_settings != nullptr, "dynamic_pointer_cast<RadioSettings>(settings)"))
        m_settings = std::make_shared<RadioSettings>();
    const RadioSettings& s = *m_settings;
    m_background = images_cache().load_image(s.graphics_dir + "/background", game::lib::no_check);
    m_indicator_panel = images_cache().load_image(s.graphics_dir + "/display", game::lib::no_check);
    m_background_1 = images_cache().load_image(s.graphics_dir + "/background_1", game::lib::no_check);
    check_wave_ranges();
    m_state = tuning;
    m_matched_progress = 0;
    // The waves get copies because tuning and the match effect overwrite length, amplitude, speed
    // and colour, while the settings must keep the starting values that the effect blends from.
    m_wave_dst.params = s.wave_dst_params;
    m_wave_user.params = s.wave_user_params;
    // The target starts at the wave's own values, so the wave keeps its shape until the first
    // change time.
    m_target_length = m_wave_dst.params.length;
    m_target_amplitude = m_wave_dst.params.amplitude;
    m_next_change_time = total_time() + random_interval(s.wave_dst_change_time_interval);
    // Has to follow the reset above, which also resets the transmitter.
    m_transmitter.set_settings(m_settings);
}

// Only reports: no value is corrected here, and create carries on with the settings as they were
// read.
void Radio::check_wave_ranges() const
{
    const RadioSettings& s = settings();
    soft_check(lies_within(s.wave_dst_params.amplitude, s.changing_amplitude),
               "m->settings->changing_amplitude.value_min <= m->settings->wave_dst_params.amplitude && "
               "m->settings->wave_dst_params.amplitude <= m->settings->changing_amplitude.value_max");
    soft_check(lies_within(s.wave_user_params.amplitude, s.changing_amplitude),
               "m->settings->changing_amplitude.value_min <= m->settings->wave_user_params.amplitude && "
               "m->settings->wave_user_params.amplitude <= m->settings->changing_amplitude.value_max");
    soft_check(lies_within(s.wave_dst_params.length, s.changing_length),
               "m->settings->changing_length.value_min <= m->settings->wave_dst_params.length && "
               "m->settings->wave_dst_params.length <= m->settings->changing_length.value_max");
    soft_check(lies_within(s.wave_user_params.length, s.changing_length),
               "m->settings->changing_length.value_min <= m->settings->wave_user_params.length && "
               "m->settings->wave_user_params.length <= m->settings->changing_length.value_max");
    // The phase divides by the length: such a wave stands still and is not drawn.
    soft_check(s.wave_dst_params.length > 0 && s.wave_user_params.length > 0, "wave lengths above 0");
}

std::string Radio::tutor_text_path(const std::string& lesson) const
{
    switch (m_state) {
    case tuning:
        return MiniGameBase::tutor_text_path(lesson);
    case transmitting:
        return transmitting_lesson_path;
    default:
        return {};
    }
}

void Radio::change_user_value(float& value, const ChangingParams& changing, float sign)
{
    // A step past the limit is refused, not cut short: with a maximum of 80 and a step of 15, a
    // press at 70 would give 85 and leaves 70. Only the limit in the direction of travel is
    // tested, so a value that starts above the maximum can still be stepped down.
    const float changed = value + sign * changing.step_abs;
    if (sign > 0 ? changed <= changing.value_max : changed >= changing.value_min)
        value = changed;
    settings().send_packet_20();
}

void Radio::inc_wave_user_length() { change_user_value(m_wave_user.params.length, settings().changing_length, 1); }

void Radio::dec_wave_user_length() { change_user_value(m_wave_user.params.length, settings().changing_length, -1); }

void Radio::inc_wave_user_amplitude()
{
    change_user_value(m_wave_user.params.amplitude, settings().changing_amplitude, 1);
}

void Radio::dec_wave_user_amplitude()
{
    change_user_value(m_wave_user.params.amplitude, settings().changing_amplitude, -1);
}

void Radio::submit_wave_user()
{
    // Called by the panel and also by update_matched on each update. Both measures are capped at
    // exactly 1 and 255, so the comparisons do come true.
    if (m_state == wave_matched && m_matched_progress >= 1 && m_background_1_alpha >= opaque)
        m_state = transmitting;
}

void Radio::transmitter_switch_press()
{
    if (m_state == transmitting)
        m_transmitter.press();
}

void Radio::transmitter_switch_release()
{
    if (m_state != transmitting)
        return;
    m_transmitter.release();
    // The win is looked for only here, after a release; on_update does not test for it.
    if (m_transmitter.complete())
        m_state = complete_state;
}

void Radio::on_update(float dt)
{
    switch (m_state) {
    case tuning:
        update_tuning(dt);
        break;
    case wave_matched:
        update_matched(dt);
        break;
    // Covers transmitting and complete_state alike, so the transmitter goes on being updated after
    // the win.
    default:
        m_transmitter.update(dt);
        break;
    }
    // The phases turn after the state's work, so a length or speed changed in this update already
    // counts.
    m_wave_dst.advance(dt);
    m_wave_user.advance(dt);
}

void Radio::update_tuning(float dt)
{
    const RadioSettings& s = settings();
    if (total_time() >= m_next_change_time) {
        draw_new_target();
        // The next change is counted from now, not from the time that was due, so a long frame
        // draws one target and not several.
        m_next_change_time = total_time() + random_interval(s.wave_dst_change_time_interval);
    }
    WaveParams& dst = m_wave_dst.params;
    dst.length = moved_towards(dst.length, m_target_length, s.changing_length.wave_dst_changing_speed * dt);
    dst.amplitude = moved_towards(dst.amplitude, m_target_amplitude, s.changing_amplitude.wave_dst_changing_speed * dt);
    if (!waves_match())
        return;
    m_state = wave_matched;
    m_matched_progress = 0;
    s.send_packet_21();
    play_sound(wave_matched_sound, false);
}

void Radio::draw_new_target()
{
    const RadioSettings& s = settings();
    const WaveParams& user = m_wave_user.params;
    for (int draws = 0;; ++draws) {
        m_target_length = random_in(s.changing_length);
        m_target_amplitude = random_in(s.changing_amplitude);
        // Both values must differ from the player's by more than a step; otherwise a new target
        // could match without any press. With a step of 5 and a player's length of 60, a drawn
        // length of 57 is rejected and 53 passes.
        if (std::abs(m_target_length - user.length) > s.changing_length.step_abs &&
            std::abs(m_target_amplitude - user.amplitude) > s.changing_amplitude.step_abs)
            return;
        if (draws + 1 >= target_draws_max) {
            soft_check_failed("radio: no target more than a step away from the player's wave");
            return;
        }
    }
}

bool Radio::waves_match() const
{
    if (debug_match_wave().get())
        return true;
    const RadioSettings& s = settings();
    // With a step of 10 the tolerance is 5.1, while values a step apart leave any target between
    // them at most 5 away. A step of 0 gives a tolerance of 0, which the strict comparison below
    // never passes.
    const float length_tolerance = match_tolerance_steps * s.changing_length.step_abs;
    const float amplitude_tolerance = match_tolerance_steps * s.changing_amplitude.step_abs;
    // Measured against the values the target wave is heading for, not those it shows at the
    // moment.
    return std::abs(m_target_length - m_wave_user.params.length) < length_tolerance &&
           std::abs(m_target_amplitude - m_wave_user.params.amplitude) < amplitude_tolerance;
}

RadioVibration& radio_vibration()
{
    static RadioVibration vibration;
    return vibration;
}

float Radio::vibration_offset() const { return radio_vibration().offset; }
float Radio::vibration_velocity() const { return radio_vibration().velocity; }

void Radio::update_matched(float dt)
{
    const RadioSettings& s = settings();
    WaveParams& user = m_wave_user.params;
    // Differing speeds mark the first update after a match. Copying the speed makes them equal, so
    // the swing gets its initial push once.
    if (user.speed != m_wave_dst.params.speed) {
        user.speed = m_wave_dst.params.speed;
        radio_vibration() = {0, s.wave_vibration_speed_initial};
    }
    // An effect time of 0 finishes at once instead of dividing by it. With a time of 2 and dt 0.5,
    // each update adds 0.25.
    m_matched_progress =
        s.wave_matched_effect_time > 0 ? std::min(1.0f, m_matched_progress + dt / s.wave_matched_effect_time) : 1.0f;
    if (m_matched_progress < 1) {
        // Blends from the settings' colour, not the wave's current one, so updates do not
        // compound: a red going from 0 to 200 is 50 at progress 0.25.
        const fw::Color& from = s.wave_user_params.color;
        const fw::Color& to = s.wave_matched_color;
        auto part = [this](std::int32_t a, std::int32_t b) {
            return a + static_cast<std::int32_t>(float(b - a) * m_matched_progress);
        }; // the colours' parts lie within 0 to 255
        user.color.m_red = part(from.m_red, to.m_red);
        user.color.m_green = part(from.m_green, to.m_green);
        user.color.m_blue = part(from.m_blue, to.m_blue);
        m_wave_dst.params.color.m_alpha = static_cast<std::int32_t>((1 - m_matched_progress) * opaque);
        RadioVibration& vibration = radio_vibration();
        // A damped spring: the offset pulls the velocity back and friction shrinks it. The offset
        // then uses the new velocity, an order that keeps the swing steadier than using the old
        // one. From offset 0 and velocity 100, friction 2 and dt 0.01 give velocity 98 and offset
        // 0.98.
        vibration.velocity =
            (vibration.velocity - s.wave_vibration_k * vibration.offset * dt) * (1 - s.wave_vibration_friction_k * dt);
        vibration.offset += vibration.velocity * dt;
        user.amplitude = m_wave_dst.params.amplitude + vibration.offset;
    } else {
        user.color = s.wave_matched_color;
        // Drops whatever swing is left, so the player's wave ends exactly on the target wave's
        // amplitude. The panel's fade starts only now.
        user.amplitude = m_wave_dst.params.amplitude;
        m_wave_dst.params.color.m_alpha = 0;
        m_background_1_alpha =
            s.background_1_appearing_time > 0
                ? std::min(opaque, m_background_1_alpha + opaque * dt / s.background_1_appearing_time)
                : opaque;
    }
    submit_wave_user();
}

void Radio::draw(fw::Graphics& graphics)
{
    const RadioSettings& s = settings();
    if (m_background)
        graphics.DrawImage(m_background.get(), 0, 0);
    m_wave_dst.draw(graphics);
    m_wave_user.draw(graphics);
    const math::RectI& user_box = s.wave_user_params.out_box;
    const math::RectI& dst_box = s.wave_dst_params.out_box;
    soft_check(user_box.left == dst_box.left && user_box.top == dst_box.top,
               "settings().wave_user_params.out_box.position() == settings().wave_dst_params.out_box.position()");
    // Drawn after the waves and so over them, at the corner the check above expects both boxes to
    // share.
    if (soft_check(m_indicator_panel != nullptr, "m->indicator_panel"))
        graphics.DrawImage(m_indicator_panel.get(), float(user_box.left), float(user_box.top));
    if (m_state == tuning)
        return;
    draw_label(graphics, s.transmitting_indicator);
    if (m_state == wave_matched) {
        draw_background_1(graphics);
        return;
    }
    if (m_background_1)
        graphics.DrawImage(m_background_1.get(), float(s.background_1_pos.x), float(s.background_1_pos.y));
    m_transmitter.draw(graphics);
}

void Radio::draw_label(fw::Graphics& graphics, const LabelParams& label) const
{
    const engine::Skin* skin = engine::skin();
    // Without a skin, a font id or a font the label is left out rather than drawn in whatever font
    // is set.
    const auto font = skin && !label.font_id.empty() ? skin->font_no_throw(label.font_id) : nullptr;
    if (!font || label.text.empty())
        return;
    game::gui::ColorKept kept(graphics);
    const auto font_before = graphics.GetFont();
    graphics.SetFont(font);
    graphics.SetColor(label.color);
    graphics.DrawString(label.text, label.position.x, label.position.y);
    // The guard looks after the colour only; the font is put back by hand, so no return may be
    // added between the two SetFont calls.
    graphics.SetFont(font_before);
}

void Radio::draw_background_1(fw::Graphics& graphics) const
{
    if (!m_background_1)
        return;
    const math::Vector2I& at = settings().background_1_pos;
    game::gui::draw_image_at(graphics, m_background_1.get(), math::Point2I{at.x, at.y},
                             std::clamp(static_cast<int>(m_background_1_alpha), 0, 255));
}

} // namespace korvo::radio
