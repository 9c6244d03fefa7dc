/*
 * Steps a person toward its targets at every update and draws its image centred on its position.
 * The setters only record targets; update then walks toward the destination, with the collisions
 * deciding where each step ends, and turns toward the destination angle, so moving and turning run
 * independently. Headings are wrapped into one turn before they are stored. set_game has to come
 * before the updates, since it supplies the walls.
 */
#include "game/minigames/walk/walk_person.h"

#include "data_access/config.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/lib/value_readers.h"
#include "game/minigames/walk/walk_collisions.h"
#include "game/minigames/walk/walk_geometry.h"
#include "imaging/images/image.h"
#include "k/log.h"
#include "k/math/range.h"
#include "k/profiler.h"

#include <cmath>

namespace korvo::walk {

using math::Point2F;
using math::Vector2F;

namespace {

bool draw_person_circle()
{
    static engine::ConfigValueReadOnly<bool> value("debug/@walk_draw_person_circle", false);
    return value.get();
}

float wrap_angle(float angle) { return math::wrap_to_range(angle, 0.f, two_pi); }

} // namespace

void WalkSpeeds::load(const engine::XmlReader& reader, const std::string& path)
{
    // The keys are optional; without speed_max_abs a step has zero length and the person stays
    // where it is.
    speed_max_abs = game::lib::xml_float(reader, path + "/@speed_max_abs", 0.f, false);
    acceleration_abs = game::lib::xml_float(reader, path + "/@acceleration_abs", 0.f, false);
    back_acceleration_abs = game::lib::xml_float(reader, path + "/@back_acceleration_abs", 0.f, false);
    rotation_speed_abs = game::lib::xml_float(reader, path + "/@rotation_speed_abs", 0.f, false);
}

float turn_toward(float angle, float destination, float rotation_speed, float dt)
{
    const float a = wrap_angle(angle);
    const float b = wrap_angle(destination);
    const float diff = b - a;
    // The shorter way: forward when the difference is positive and at most half a turn,
    // or negative and more than half a turn.
    const float direction = (diff >= 0.f) != (std::fabs(diff) > pi) ? 1.f : -1.f;
    float remaining = std::fabs(angle - destination);
    if (remaining > pi)
        remaining = two_pi - remaining;
    const float step = rotation_speed * dt;
    if (step < remaining)
        return wrap_angle(angle + direction * step);
    return wrap_angle(destination);
}

WalkPerson::WalkPerson() = default;
WalkPerson::~WalkPerson() = default;

void WalkPerson::set_game(Walk* game, WalkCollisions* collisions)
{
    // Stored first because on_game_set may ask for it through game(). These hooks are virtual, so
    // the calls cannot move into the constructor, where a subclass's overrides are not reached.
    m_game = game;
    m_collisions = collisions;
    on_game_set();
    m_walk_person_img = image();
    reset();
}

Walk* WalkPerson::game() const
{
    soft_check(m_game != nullptr, "m_game");
    return m_game;
}

void WalkPerson::init(const Point2F& point, float angle)
{
    m_position = point;
    m_destination = point;
    m_angle = wrap_angle(angle);
    m_destination_angle = m_angle;
    m_rotation_speed = 0.f;
}

void WalkPerson::set_destination_angle(float angle, float rotation_speed)
{
    m_destination_angle = wrap_angle(angle);
    m_rotation_speed = rotation_speed;
}

// The destination angle is kept, so with a rotation speed above zero later updates turn the person
// back toward it.
void WalkPerson::set_angle(float angle) { m_angle = wrap_angle(angle); }

void WalkPerson::update(float dt)
{
    ProfileScope scope("WalkPerson::update()");
    step_position(dt);
    step_angle(dt);
}

void WalkPerson::step_position(float dt)
{
    if (m_position.x == m_destination.x && m_position.y == m_destination.y)
        return;
    const Vector2F d = m_destination - m_position;
    const float dist = math::length(d);
    const float step = m_speeds.speed_max_abs * dt;
    // At speed 100 and dt 0.05 the step is 5: a destination 3 away is taken exactly, so the
    // equality test above can end the walk, while one 20 away is approached by a quarter of the
    // distance.
    const Point2F wanted = dist <= step ? m_destination : m_position + (d / dist) * step;
    // A person that is blocked keeps its destination and tries again at the next step.
    const std::shared_ptr<fw::Image> img = image();
    if (!m_collisions || !img) {
        soft_check(m_collisions != nullptr, "m_collisions");
        soft_check(img != nullptr, "image()");
        return;
    }
    m_position = m_collisions->position_dst(*img, m_position, wanted);
}

void WalkPerson::step_angle(float dt)
{
    if (m_angle == m_destination_angle)
        return;
    m_angle = turn_toward(m_angle, m_destination_angle, m_rotation_speed, dt);
}

void WalkPerson::draw(fw::Graphics& graphics)
{
    if (!soft_check(m_walk_person_img != nullptr, "m_walk_person_img"))
        return;
    const int w = m_walk_person_img->GetWidth();
    const int h = m_walk_person_img->GetHeight();
    m_spot.set_animation(m_walk_person_img);
    // m_position is the image's centre: a 40 by 60 image at (100, 100) is placed at (80, 70).
    m_spot.set_position_f(m_position - Vector2F(static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f));
    m_spot.set_scale(m_scale);
    m_spot.play();
    m_spot.draw(graphics);
    if (draw_person_circle())
        game::gui::draw_ellipse(graphics, m_position.x, m_position.y, person_radius(w, h), fw::Color(255, 255, 0),
                                20);
}

} // namespace korvo::walk
