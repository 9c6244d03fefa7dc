/*
 * Runs a lock game in which a key is turned to an angle and then pushed to a depth, once for each
 * iteration of the entry. A press catches the key; each update then takes its angle and depth from
 * the cursor and tests them against the current step, which ends with a click of the door handle
 * or fouls and sends the key back to its start. Key and handle read the settings through the game,
 * so these are set before both are made and dropped after them. The game is won when the
 * iterations are used up and the handle is at rest.
 */
#include "game/minigames/pick_lock/pick_lock.h"

#include "data_access/config.h"
#include "data_access/xml_attributes_reader.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_spot.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/images_cache.h"
#include "game/logic/data/xml_values.h"
#include "game/lib/value_readers.h"
#include "game/minigames/pick_lock/pick_lock_angles.h"
#include "game/minigames/pick_lock/pick_lock_arrow.h"
#include "game/minigames/pick_lock/pick_lock_door_handle.h"
#include "game/lib/cursor_type.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"
#include "k/profiler.h"

#include <algorithm>
#include <cmath>

namespace korvo::pick_lock {

namespace {

using math::Vector2F;

constexpr const char* success_sound = "data/sound/game/PickLock/success_lock_click";
// The shadow is as dark as the key where the key enters the lock and fades outward.
constexpr int shadow_alpha_at_keyhole = 255;
constexpr int shadow_alpha_at_tip = 100;

// Made on the first call and shared by the later ones. It switches on the key's overlay and the
// debug drawing of the shadow's plane.
const engine::ConfigValueReadOnly<bool>& cheating()
{
    static engine::ConfigValueReadOnly<bool> value("debug/@cheating", false);
    return value;
}

// While this is set a held key still follows the cursor, but its steps are not tested, so it can
// neither foul nor get on to the next step.
const engine::ConfigValueReadOnly<bool>& iterations_disabled()
{
    static engine::ConfigValueReadOnly<bool> value("debug/@pick_lock_disable_iterations", false);
    return value;
}

// A missing key and an empty value come out alike, as an empty string.
std::string text_of(const engine::XmlReader& reader, const std::string& key)
{
    const std::string* text = reader.find(key);
    return text ? *text : std::string();
}

Vector2F float_pair(const engine::XmlReader& reader, const std::string& key)
{
    return game::lib::to_vector2f(game::lib::vector2f_from_string(text_of(reader, key), false));
}

float optional_float(const engine::XmlReader& reader, const std::string& key)
{
    return game::lib::xml_float(reader, key, 0.0f, false);
}

// A count of frames; a negative one is no count.
std::uint32_t optional_count(const engine::XmlReader& reader, const std::string& key)
{
    // Without the lower bound a count of -1 would turn into 4294967295 frames in the unsigned
    // type.
    return std::uint32_t(std::max(0, reader.get_int(key, 0)));
}

// Reads pairs numbered from 0 and stops at the first number that lacks its angle or its depth.
// With angles 0, 1 and 2 but depths 0 and 2 only, one iteration is read and pair 2 is ignored.
std::vector<PickIteration> read_iterations(const engine::XmlReader& reader, const std::string& node)
{
    std::vector<PickIteration> iterations;
    for (std::size_t i = 0;; ++i) {
        const std::string angle_key = node + "/@angle_xoy_" + std::to_string(i);
        const std::string depth_key = node + "/@depth_" + std::to_string(i);
        if (!reader.exists(angle_key) || !reader.exists(depth_key))
            return iterations;
        iterations.push_back({reader.get_float(angle_key, 0.0f), reader.get_float(depth_key, 0.0f)});
    }
}

// The name serves twice in update_hint(): as the stem of the hint picture's file name and as the
// last part of the text's key. A change here moves both lookups.
const char* step_name(PickLockKey::Action step)
{
    return step == PickLockKey::pushing ? "action_pushing" : "action_rotation";
}

// Without a skin, or without the text in it, the result is empty, so the hint is blank and nothing
// fails.
std::wstring language_text(const std::string& key)
{
    const engine::Skin* skin = engine::skin();
    return skin && skin->text_exist(key) ? skin->text(key) : std::wstring();
}

// The distance from the point to the segment's nearest point.
float distance_to_segment(const Vector2F& point, const Vector2F& start, const Vector2F& end)
{
    const Vector2F along = end - start;
    const float length_sq = math::length_sq(along);
    // The share of the way along the segment, held between its ends; a segment of no length would
    // divide by zero and counts as its start. For (0,0) to (10,0) and the point (13,4) the share
    // is 130 / 100, cut to 1, so the distance is taken from (10,0) and is 5.
    const float share = length_sq > 0 ? std::clamp(math::dot(point - start, along) / length_sq, 0.0f, 1.0f) : 0.0f;
    return math::length(point - (start + along * share));
}

Vector2F to_float(const math::Vector2I& v) { return {float(v.x), float(v.y)}; }

} // namespace

// ---- the settings ----

void PickLockSettings::set_screen_hooks(ActionHook action_started, ActionHook warning, Hook success, Hook foul)
{
    // Each hook may be left empty: the four methods below test theirs before the call.
    action_started_hook = std::move(action_started);
    warning_hook = std::move(warning);
    success_hook = std::move(success);
    foul_hook = std::move(foul);
}

void PickLockSettings::action_started(PickLockKey::Action step) const
{
    if (action_started_hook)
        action_started_hook(step);
}

void PickLockSettings::warning(PickLockKey::Action step) const
{
    if (warning_hook)
        warning_hook(step);
}

void PickLockSettings::success() const
{
    if (success_hook)
        success_hook();
}

void PickLockSettings::fouled() const
{
    if (foul_hook)
        foul_hook();
}

void PickLockSettings::load(const engine::XmlReader& reader, const std::string& entry)
{
    graphics_dir = reader.value(entry + "/@graphics_dir", "");
    lang_xml_path = reader.value(entry + "/@lang_xml_path", "");
    keyhole_pos = float_pair(reader, entry + "/@keyhole_pos");
    key_angle_initial = optional_float(reader, entry + "/@key_angle_initial");
    key_depth_initial = optional_float(reader, entry + "/@key_depth_initial");
    key_angle_interval = float_pair(reader, entry + "/@key_angle_interval");
    // When left out this is 0, and then the key cannot be caught, since cursor_over() asks for a
    // distance strictly below it.
    key_catch_dist = optional_float(reader, entry + "/@key_catch_dist");
    background_1_pos = game::logic::xml_read_vector2i(reader, entry + "/@background_1_pos", "0;0", false);
    key_foul_angle_return_params.read(reader, entry + "/key/foul_angle_return_params");
    key_foul_depth_return_params.read(reader, entry + "/key/foul_depth_return_params");

    const std::string handle = entry + "/door_handle";
    door_handle_params.position = game::logic::xml_read_vector2i(reader, handle + "/@position", "0;0", false);
    door_handle_params.success_click_frames = optional_count(reader, handle + "/@success_click_frames");
    door_handle_params.warning_click_frames = optional_count(reader, handle + "/@warning_click_frames");
    door_handle_params.warning_click_movement_0.read(reader, handle + "/warning_click_movement_0");
    door_handle_params.warning_click_movement_1.read(reader, handle + "/warning_click_movement_1");
    door_handle_params.success_click_movement.read(reader, handle + "/success_click_movement");
    door_handle_params.foul_movement_params.read(reader, handle + "/foul_movement_params");

    action_hint_image_pos =
        game::logic::xml_read_vector2i(reader, entry + "/action_hint/image/@position", "0;0", false);
    action_hint_text.read(reader, entry + "/action_hint/text");
    pick_lock_plane.load(reader, entry + "/pick_lock_plane");
    // Uses keyhole_pos, so it has to come after that value is read.
    pick_lock_plane.set_origin(keyhole_pos);

    const std::string iterations = entry + "/PickIterations";
    angle_valid_threshold = optional_float(reader, iterations + "/@angle_valid_threshold");
    angle_warning_threshold = optional_float(reader, iterations + "/@angle_warning_threshold");
    angle_foul_threshold = optional_float(reader, iterations + "/@angle_foul_threshold");
    depth_valid_threshold = optional_float(reader, iterations + "/@depth_valid_threshold");
    depth_warning_threshold = optional_float(reader, iterations + "/@depth_warning_threshold");
    depth_foul_threshold = optional_float(reader, iterations + "/@depth_foul_threshold");
    pick_iterations = read_iterations(reader, iterations);
    // A key that starts less deep than the depth band allows could foul by being pulled
    // out of the keyhole.
    soft_check(!(depth_foul_threshold > key_depth_initial), "key_depth_initial >= depth_foul_threshold");
}

// ---- the key ----

PickLockKey::PickLockKey(PickLock& game) : m_game(game), m_hint_text(std::make_unique<engine::TextSpot>())
{
    const PickLockSettings& s = game.settings();
    game::gui::apply_text_params(*m_hint_text, s.action_hint_text);
    // Needs the game's settings and the text spot, which exist by now. The door handle does not on
    // creation, because PickLock::create() makes it after the key, so reset() must not reach for
    // it.
    reset();
    m_image = game.images_cache().load_image(s.graphics_dir + "/key", game::lib::no_check);
    if (soft_check(m_image != nullptr, "m_image"))
        m_shadow = game::gui::make_shadow_image(*m_image, 256);
}

PickLockKey::~PickLockKey() = default;

float PickLockKey::image_height() const { return m_image ? float(m_image->GetHeight()) : 0.0f; }
float PickLockKey::image_width() const { return m_image ? float(m_image->GetWidth()) : 0.0f; }

Vector2F PickLockKey::direction() const { return {float(std::cos(m_angle)), float(std::sin(m_angle))}; }

Vector2F PickLockKey::segment_start() const { return m_game.settings().keyhole_pos; }

// The catchable part of the key, from the keyhole to the outer end. A picture 200 high at depth 50
// leaves 150 outside the lock.
Vector2F PickLockKey::segment_end() const { return segment_start() + direction() * (image_height() - m_depth); }

// The angle that the rotation step looks for and the pushing step has to keep. Past the last
// iteration it is 0, which keeps the index inside the list.
float PickLockKey::target_angle() const
{
    const auto& iterations = m_game.settings().pick_iterations;
    return m_iteration < iterations.size() ? iterations[m_iteration].angle_xoy : 0.0f;
}

// Depths in the list are increments on top of the initial depth. With an initial 10 and the depths
// 20 and 30, iteration 1 keeps 30 while rotating and looks for 60 while pushing. The depth reached
// by one push is thus the one the next rotation has to hold.
float PickLockKey::target_depth() const
{
    const PickLockSettings& s = m_game.settings();
    if (m_iteration >= s.pick_iterations.size())
        return 0.0f;
    float depth = s.key_depth_initial;
    for (std::uint32_t i = 0; i < m_iteration; ++i)
        depth += s.pick_iterations[i].depth;
    if (m_step == pushing)
        depth += s.pick_iterations[m_iteration].depth;
    return depth;
}

bool PickLockKey::cursor_over() const
{
    const Vector2F cursor = to_float(m_game.settings().cursor_in_game());
    return distance_to_segment(cursor, segment_start(), segment_end()) < m_game.settings().key_catch_dist;
}

// How far the key has strayed in the value that the step must leave alone: the depth while
// rotating, the angle while pushing. The two have different units, so a caller must pick the
// thresholds by the same step.
float PickLockKey::held_deviation() const
{
    return m_step == rotation ? std::fabs(m_depth - target_depth()) : float(std::fabs(m_angle - target_angle()));
}

bool PickLockKey::in_warning() const
{
    // Only a key in the player's hand warns; while it rests or returns after a foul the deviation
    // does not count.
    if (m_state != held)
        return false;
    const PickLockSettings& s = m_game.settings();
    const float deviation = held_deviation();
    const float warning = m_step == rotation ? s.depth_warning_threshold : s.angle_warning_threshold;
    const float foul = m_step == rotation ? s.depth_foul_threshold : s.angle_foul_threshold;
    return warning < deviation && deviation < foul;
}

float PickLockKey::warning_intensity() const
{
    if (!in_warning())
        return 0.0f;
    const PickLockSettings& s = m_game.settings();
    const float band = m_step == rotation ? s.depth_foul_threshold - s.depth_warning_threshold
                                          : s.angle_foul_threshold - s.angle_warning_threshold;
    return held_deviation() / band;
}

void PickLockKey::grab()
{
    // Only an idle key can be caught, so a press during the return after a foul does nothing.
    if (m_state != idle || !cursor_over())
        return;
    m_state = held;
    const Vector2F from_keyhole = to_float(m_game.settings().cursor_in_game()) - segment_start();
    const Vector2F u = direction();
    // The part of the cursor's place that lies across the key. follow_cursor() takes it off again,
    // so a key caught beside its middle line does not jump to the cursor. With the key along x and
    // the cursor at (120,50) from the keyhole, the offset is (0,50).
    m_grab_offset = from_keyhole - u * math::dot(from_keyhole, u);
    // The cursor's distance plus the depth, kept for the whole hold. At distance 130 and depth 10
    // it is 140; when the cursor comes to distance 100, follow_cursor() makes the depth 40.
    m_grab_reach = math::length(from_keyhole) + m_depth;
}

void PickLockKey::release()
{
    // The test for the held state matters: a release during the return must not make the key idle,
    // or it would stop halfway.
    if (m_state == held)
        m_state = idle;
}

// Gives up all progress, not only the current step: the key is back at iteration 0 and looks for
// an angle. The hook and the hint are told too, since after a foul they may still stand at
// pushing.
void PickLockKey::reset()
{
    const PickLockSettings& s = m_game.settings();
    m_angle = s.key_angle_initial;
    m_depth = s.key_depth_initial;
    m_state = idle;
    m_iteration = 0;
    m_step = rotation;
    s.action_started(rotation);
    update_hint();
}

void PickLockKey::update_hint()
{
    const PickLockSettings& s = m_game.settings();
    const std::string name = step_name(m_step);
    m_hint_image = m_game.images_cache().load_image(s.graphics_dir + "/" + name + "_hint", game::lib::no_check);
    soft_check(m_hint_image != nullptr, "m_action_hint_image");
    m_hint_text->set_text(language_text(s.lang_xml_path + "/" + name));
    // The full box from the settings is set again for each text before the fitting, so one text's
    // fitted size is not the starting point for the next.
    m_hint_text->set_dimensions({s.action_hint_text.dimensions.x, s.action_hint_text.dimensions.y});
    m_hint_text->fit_size();
    s.send_packet_20();
}

// Derives both values from the cursor anew in each update, with no sum of small moves that could
// drift. Right after grab(), with the cursor unmoved, the formulas give back the depth the key
// had.
void PickLockKey::follow_cursor()
{
    const PickLockSettings& s = m_game.settings();
    const Vector2F from_keyhole = to_float(s.cursor_in_game()) - segment_start();
    const Vector2F axis = from_keyhole - m_grab_offset;
    m_angle = clamp_angle(s.key_angle_interval.x, s.key_angle_interval.y,
                          wrap_angle(std::atan2(double(axis.y), double(axis.x))));
    // A cursor farther away than the reach would give a negative depth; the key stays at 0, just
    // at the keyhole.
    m_depth = std::max(0.0f, m_grab_reach - math::length(from_keyhole));
}

// In each step one value is sought and the other must be kept. The foul is tested first, so a key
// that reaches its target while the kept value is out of bounds fouls. At most one step ends per
// call, even if the next target is already met.
void PickLockKey::apply_step_rules()
{
    const PickLockSettings& s = m_game.settings();
    const float depth_deviation = std::fabs(m_depth - target_depth());
    const float angle_deviation = float(std::fabs(m_angle - target_angle()));
    if (m_step == rotation) {
        if (depth_deviation > s.depth_foul_threshold)
            foul();
        else if (angle_deviation <= s.angle_valid_threshold)
            complete_step();
    } else {
        if (angle_deviation > s.angle_foul_threshold)
            foul();
        else if (depth_deviation <= s.depth_valid_threshold)
            complete_step();
    }
}

// Rotation leads to pushing within the same iteration; only the end of a push moves on to the next
// one. The step is changed before the hook and the hint, because update_hint() reads m_step.
void PickLockKey::complete_step()
{
    const PickLockSettings& s = m_game.settings();
    if (m_step == rotation) {
        m_step = pushing;
        m_game.success_click();
        s.action_started(pushing);
        update_hint();
        return;
    }
    ++m_iteration;
    m_step = rotation;
    m_game.success_click();
    s.action_started(rotation);
    // After the last push no hint is loaded, as update() takes the hint away from then on.
    if (m_iteration < s.pick_iterations.size())
        update_hint();
}

// Takes the key out of the player's hand at once. Until the return is over neither a press nor a
// release has an effect, and the angle and depth come from the two movements.
void PickLockKey::foul()
{
    const PickLockSettings& s = m_game.settings();
    m_state = returning;
    const float from = float(m_angle);
    // The end is given as the start plus a difference, so it need not be the same number as
    // key_angle_initial; reset() writes that one when the return is over.
    m_angle_return.start(from, from + float(angle_difference(m_angle, s.key_angle_initial)),
                         s.key_foul_angle_return_params);
    m_depth_return.start(m_depth, s.key_depth_initial, s.key_foul_depth_return_params);
    m_game.door_handle().foul_return();
}

void PickLockKey::update_return(float dt)
{
    m_angle_return.update(dt);
    m_depth_return.update(dt);
    m_angle = m_angle_return.value();
    m_depth = m_depth_return.value();
    // The handle makes its own return, begun in foul(), and a new try waits for all three. The
    // reset comes before the hook, so that whoever is told of the foul finds the key idle at its
    // start.
    if (m_angle_return.complete() && m_depth_return.complete() && !m_game.door_handle().busy()) {
        reset();
        m_game.settings().fouled();
    }
}

// Sets a cursor only over an idle key or during a hold; in other cases it leaves the cursor as it
// is.
void PickLockKey::update_cursor()
{
    if (m_state == idle && cursor_over())
        m_game.set_cursor(game::lib::cursor_type_hand);
    else if (m_state == held)
        m_game.set_cursor(game::lib::cursor_type_dragging);
}

void PickLockKey::update(float dt)
{
    // With the iterations used up the key stays where it is and takes no more steps. An entry
    // without iterations comes here on its first update.
    if (m_iteration >= m_game.settings().pick_iterations.size()) {
        m_hint_text->hide();
        m_hint_image.reset();
        return;
    }
    if (m_state == held) {
        follow_cursor();
        if (!iterations_disabled().get())
            apply_step_rules();
    }
    // Not an alternative to the branch above: a foul found there sets this state, and the return
    // then begins within the same update.
    if (m_state == returning)
        update_return(dt);
    update_cursor();
}

// Draws the part of the shadow picture outside the lock as two triangles, with each corner
// projected through the plane. It relies on m_shadow, which is made only together with m_image, so
// draw() calls it only when there is a picture.
void PickLockKey::draw_shadow(fw::Graphics& graphics)
{
    const float height = image_height();
    const float length = std::fabs(height - m_depth);
    soft_check(length <= height, "s.length() <= image_length");
    const PickLockPlane& plane = m_game.settings().pick_lock_plane;
    const Vector2F u = direction();
    const Vector2F half_width = Vector2F{u.y, -u.x} * (image_width() / 2);
    const Vector2F start = segment_start(), end = segment_end();
    // The row of the picture that lies at the keyhole, as a share of its height from the top. At
    // height 200 and depth 50 it is 0.75, so the lowest quarter, which is in the lock, casts no
    // shadow.
    const float inside = height > 0 ? 1.0f - m_depth / height : 1.0f;
    auto vertex = [&](const Vector2F& at, float tu, float tv, int alpha) {
        const Vector2F on_screen = plane.shadow_project(at);
        fw::TriVertex v;
        v.x = on_screen.x;
        v.y = on_screen.y;
        v.u = tu;
        v.v = tv;
        v.color = fw::Color(0, 0, 0, alpha).ToInt();
        return v;
    };
    // The corners go round the key from the keyhole to the tip and back. The tip has the texture's
    // row 0, since the top of the picture is the outer end, and the two triangles share the
    // diagonal from c1 to c3.
    const fw::TriVertex c0 = vertex(start - half_width, 1, inside, shadow_alpha_at_keyhole);
    const fw::TriVertex c1 = vertex(end - half_width, 1, 0, shadow_alpha_at_tip);
    const fw::TriVertex c2 = vertex(end + half_width, 0, 0, shadow_alpha_at_tip);
    const fw::TriVertex c3 = vertex(start + half_width, 0, inside, shadow_alpha_at_keyhole);
    const fw::TriVertex triangles[2][3] = {{c0, c1, c3}, {c1, c2, c3}};
    graphics.DrawTrianglesTex(m_shadow.get(), triangles, 2);
}

// Shows the limits of the current step: green for the value that is sought, blue and red for the
// warning and foul limits of the value to be kept.
void PickLockKey::draw_overlay(fw::Graphics& graphics)
{
    const PickLockSettings& s = m_game.settings();
    const Vector2F start = segment_start();
    {
        game::gui::ColorKept kept(graphics);
        graphics.SetColor(fw::Color(255, 255, 255, 255));
        const Vector2F end = segment_end();
        graphics.DrawLine(start.x, start.y, end.x, end.y);
    }
    if (m_iteration >= s.pick_iterations.size())
        return;
    const fw::Color green(0, 255, 0, 255), blue(0, 0, 255, 255), red(255, 0, 0, 255);
    const float height = image_height();
    const float ray_length = height - m_depth;
    auto ray = [&](double angle, const fw::Color& colour) {
        draw_arrow(graphics, start,
                   start + Vector2F{float(std::cos(angle)), float(std::sin(angle))} * ray_length, colour);
    };
    // Two arrows pointing apart between the two distances along the key.
    auto stretch = [&](float from, float to, const fw::Color& colour) {
        const Vector2F u = direction();
        const Vector2F middle = start + u * ((from + to) / 2);
        draw_arrow(graphics, middle, start + u * from, colour);
        draw_arrow(graphics, middle, start + u * to, colour);
    };
    const float target = target_angle();
    // Where the tip lies when the key is at its target depth. With height 200, target 60 and a
    // foul threshold of 15, the red arrows reach from 125 to 155 along the key.
    const float along = height - target_depth();
    if (m_step == rotation) {
        ray(target - s.angle_valid_threshold, green);
        ray(target + s.angle_valid_threshold, green);
        stretch(along - s.depth_warning_threshold, along + s.depth_warning_threshold, blue);
        stretch(along - s.depth_foul_threshold, along + s.depth_foul_threshold, red);
    } else {
        ray(target - s.angle_warning_threshold, blue);
        ray(target + s.angle_warning_threshold, blue);
        ray(target - s.angle_foul_threshold, red);
        ray(target + s.angle_foul_threshold, red);
        stretch(along - s.depth_valid_threshold, along + s.depth_valid_threshold, green);
    }
}

void PickLockKey::draw(fw::Graphics& graphics)
{
    // Drawing changes the state here: a pause ends the hold, and afterwards the player has to
    // press again. A key on its way back is left alone.
    if (m_game.paused() && m_state == held)
        m_state = idle;
    const PickLockSettings& s = m_game.settings();
    if (m_image) {
        draw_shadow(graphics);
        // The point of the picture that sits in the keyhole: the middle of its width, and as many
        // rows above its lower edge as the key is deep.
        const float pivot_x = image_width() / 2, pivot_y = image_height() - m_depth;
        // The image's upward axis turned onto the key's direction, about the point that
        // sits in the keyhole.
        game::gui::ColorKept kept(graphics);
        graphics.SetColor(fw::Color(255, 255, 255, 255));
        graphics.DrawImageRotated(m_image.get(), s.keyhole_pos.x - pivot_x, s.keyhole_pos.y - pivot_y,
                                  m_angle + half_turn / 2, pivot_x, pivot_y);
    }
    if (cheating().get())
        draw_overlay(graphics);
    if (m_hint_image)
        graphics.DrawImage(m_hint_image.get(), float(s.action_hint_image_pos.x), float(s.action_hint_image_pos.y));
    m_hint_text->draw(graphics);
}

// ---- the game ----

PickLock::PickLock() = default;

PickLock::~PickLock() = default;

void PickLock::reset()
{
    // The key and the handle read the settings: they go with them.
    m_key.reset();
    m_door_handle.reset();
    m_settings.reset();
    m_background.reset();
    m_foreground.reset();
}

void PickLock::create(const SettingsPtr& settings, const PrecomputePtr& precompute)
{
    check_settings(settings, precompute);
    reset();
    m_settings = std::dynamic_pointer_cast<PickLockSettings>(settings);
    // Settings of another type are replaced by default ones, so that the key and the handle made
    // below have an object to read.
    if (!soft_check(m_settings != nullptr, "dynamic_pointer_cast<PickLockSettings>(settings)"))
        m_settings = std::make_shared<PickLockSettings>();
    m_key = std::make_shared<PickLockKey>(*this);
    m_door_handle = std::make_shared<PickLockDoorHandle>(*this);
    m_background = image("background");
    m_foreground = image("background_1");
}

// Waiting for the handle lets the last click play out before the win is reported. With no
// iterations the first test holds from the start.
bool PickLock::complete()
{
    return created() && m_key->iteration() >= m_settings->pick_iterations.size() && !m_door_handle->busy();
}

void PickLock::success_click()
{
    play_sound(success_sound, false);
    m_door_handle->success_click();
}

// Before create() there is no plane to ask, so a fixed axis is returned, and set_plane_normal()
// does nothing.
math::Vector3F PickLock::plane_normal() const
{
    return m_settings ? m_settings->pick_lock_plane.normal() : math::Vector3F{0, 0, 1};
}

void PickLock::set_plane_normal(const math::Vector3F& normal)
{
    if (m_settings)
        m_settings->pick_lock_plane.set_normal(normal);
}

math::Vector3F PickLock::plane_first_axis() const
{
    return m_settings ? m_settings->pick_lock_plane.up_axis() : math::Vector3F{0, -1, 0};
}

void PickLock::on_update(float dt)
{
    ProfileScope scope("PickLock::on_update()");
    if (!created())
        return;
    // The key goes first, so a click or a return that it starts on the handle already advances in
    // the same update.
    m_key->update(dt);
    m_door_handle->update(dt);
}

void PickLock::on_select_press()
{
    if (created())
        m_key->grab();
}

void PickLock::on_select_release()
{
    if (created())
        m_key->release();
}

// Reads the folder from m_settings, so create() calls it only after they are set.
std::shared_ptr<fw::Image> PickLock::image(const std::string& name)
{
    return images_cache().load_image(m_settings->graphics_dir + "/" + name, game::lib::no_check);
}

// The order makes the layers: the key lies over the handle, and the foreground picture covers both
// where it overlaps them. Either picture may be absent and is then skipped.
void PickLock::draw(fw::Graphics& graphics)
{
    if (!created())
        return;
    if (m_background)
        graphics.DrawImage(m_background.get(), 0.0f, 0.0f);
    m_door_handle->draw(graphics);
    m_key->draw(graphics);
    if (m_foreground)
        graphics.DrawImage(m_foreground.get(), float(m_settings->background_1_pos.x),
                           float(m_settings->background_1_pos.y));
    if (cheating().get())
        m_settings->pick_lock_plane.debug_draw(graphics);
}

} // namespace korvo::pick_lock
