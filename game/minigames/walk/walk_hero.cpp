/*
 * Turns input into a destination and an angle for the walking person underneath. Press and release
 * only keep a held flag, and release also stops the hero; the steering itself is done once per
 * update, by the mouse in play mode and by the developer keys when cheating is on. Without a game
 * or its settings there is nothing to steer by, so the work is skipped and the image is null.
 */
#include "game/minigames/walk/walk_hero.h"

#include "data_access/config.h"
#include "engine/gui/events.h"
#include "game/gui/images_cache.h"
#include "game/minigames/walk/walk.h"
#include "k/log.h"
#include "k/profiler.h"

#include <cmath>

namespace korvo::walk {

namespace {

engine::ConfigValueReadOnly<bool> cfg_cheating("debug/@cheating", false);
engine::ConfigValueReadOnly<bool> cfg_disable_moving_by_mouse("debug/@walk_hero_disable_moving_by_mouse", false);

constexpr int key_left = 37;
constexpr int key_up = 38;
constexpr int key_right = 39;
constexpr int key_down = 40;
// The developer keys turn the hero at 0.66 pi radians per second.
constexpr float key_turn_speed = 2.073451291459847f;

} // namespace

std::shared_ptr<fw::Image> WalkHero::image()
{
    Walk* walk = game();
    if (!walk || !walk->has_settings())
        return nullptr;
    return walk->images_cache().load_image(walk->settings().file_path(walk_hero_file), game::lib::check_existance);
}

void WalkHero::reset()
{
    Walk* walk = game();
    if (!walk || !walk->has_settings())
        return;
    const WalkSettings& settings = walk->settings();
    init(settings.hero_start_position, settings.hero_start_angle);
    set_speeds(settings.hero_speeds);
}

// Steering comes after WalkPerson::update, so what it sets is first seen by that call on the next
// update. In edit mode the hero is put back on its start on every update, and so follows changes
// to the start settings.
void WalkHero::update(float dt)
{
    const ProfileScope scope("WalkHero::update()");
    WalkPerson::update(dt);
    Walk* walk = game();
    if (!walk || !walk->has_settings())
        return;
    if (walk->mode() != Walk::play) {
        soft_check(walk->mode() == Walk::edit, "game().mode() == Walk::edit");
        init(walk->settings().hero_start_position, walk->settings().hero_start_angle);
    } else if (!cfg_disable_moving_by_mouse && m_select_held) {
        steer_by_mouse(*walk);
    }
    if (cfg_cheating)
        steer_by_keys(*walk, dt);
}

void WalkHero::steer_by_mouse(Walk& walk)
{
    const math::Point2I cursor = walk.cursor();
    const math::Point2F target{float(cursor.x), float(cursor.y)};
    set_destination(target);
    walk.settings().send_packet_20();
    // On the cursor itself both differences are 0 and atan2 would give 0, turning the hero to
    // angle 0 for no reason. A target 10 right and 10 further along y gives pi/4.
    if (target != position())
        set_destination_angle(std::atan2(target.y - position().y, target.x - position().x),
                              speeds().rotation_speed_abs);
}

void WalkHero::steer_by_keys(const Walk& walk, float dt)
{
    const engine::Input* input = walk.input();
    if (!input)
        return;
    const math::Vector2F heading{std::cos(angle()), std::sin(angle())};
    // The destination lies one update's travel ahead: 2 units for a dt of 0.02 and a speed of 100.
    const float step = dt * speeds().speed_max_abs;
    if (input->is_key_down(key_up))
        set_destination(position() + heading * step);
    if (input->is_key_down(key_down)) {
        set_destination(position() - heading * step);
        set_angle(angle());
    }
    if (input->is_key_down(key_left))
        set_angle(angle() - dt * key_turn_speed);
    if (input->is_key_down(key_right))
        set_angle(angle() + dt * key_turn_speed);
}

// Stopping means making the present place and angle the targets, with a turn speed of 0.
void WalkHero::on_select_release()
{
    m_select_held = false;
    set_destination(position());
    set_destination_angle(angle(), 0);
}

void WalkHero::on_context_press()
{
    Walk* walk = game();
    // In edit mode the next update would undo the jump.
    if (!cfg_cheating || !walk || walk->mode() != Walk::play)
        return;
    const math::Point2I cursor = walk->cursor();
    init({float(cursor.x), float(cursor.y)}, angle());
}

} // namespace korvo::walk
