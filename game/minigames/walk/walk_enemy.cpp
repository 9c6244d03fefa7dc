/*
 * Runs an enemy as a sequence of actions: an update moves the person, takes the next action once
 * the running one has ended, then lets a nearby hero override it. Path actions come from a point
 * index and a rotation index: first the remaining turns of the current point, then the walk to the
 * next one. A turn toward the hero puts the path action aside in m_action_prev, and that action is
 * started again when the last such turn has finished.
 */
#include "game/minigames/walk/walk_enemy.h"

#include "game/gui/images_cache.h"
#include "game/minigames/walk/walk.h"
#include "game/minigames/walk/walk_hero.h"
#include "k/log.h"
#include "k/profiler.h"

#include <cmath>
#include <limits>

namespace korvo::walk {

namespace {

constexpr float pi_f = 3.1415927f;
constexpr float two_pi_f = 6.2831855f;

} // namespace

PersonAction::~PersonAction() = default;

void PersonActionMove::start()
{
    m_person->set_destination(m_target);
    const math::Point2F& p = m_person->position();
    m_person->set_destination_angle(std::atan2(m_target.y - p.y, m_target.x - p.x),
                                    m_person->speeds().rotation_speed_abs);
}

// Compares exactly: the walk lasts until the position equals the target in both coordinates, and
// being close to it is not enough.
bool PersonActionMove::finished() const { return m_person->position() == m_target; }

void PersonActionRotation::start()
{
    soft_check(m_rotation.dtime > 0, "m_rotation.dtime > 0");
    // The speed carries no sign, as the destination angle already gives the direction: a dangle of
    // -1.5 over 0.5 seconds gives a speed of 3.
    const float speed =
        m_rotation.dtime > 0 ? std::fabs(m_rotation.dangle) / m_rotation.dtime : std::numeric_limits<float>::infinity();
    m_person->set_destination_angle(m_person->angle() + m_rotation.dangle, speed);
}

bool PersonActionRotation::finished() const { return m_person->destination_angle() == m_person->angle(); }

WalkEnemy::WalkEnemy(const WalkEnemyPath& path) : m_path(path)
{
    // Returning here leaves m_point_index at -1, which next_path_action takes as no current point.
    if (!soft_check(!m_path.points.empty(), "!m_path.points.empty()"))
        return;
    const math::Point2F p0 = m_path.points[0].pos;
    float angle = 0;
    if (m_path.points.size() >= 2) {
        const math::Point2F p1 = m_path.points[1].pos;
        angle = std::atan2(p1.y - p0.y, p1.x - p0.x);
    }
    init(p0, angle);
    m_point_index = 0;
}

std::shared_ptr<fw::Image> WalkEnemy::image()
{
    Walk* walk = game();
    if (!walk || !walk->has_settings())
        return nullptr;
    return walk->images_cache().load_image(walk->settings().file_path(walk_enemy_file), game::lib::check_existance);
}

void WalkEnemy::reset()
{
    if (Walk* walk = game(); walk && walk->has_settings())
        set_speeds(walk->settings().enemy_speeds);
}

void WalkEnemy::update(float dt)
{
    const ProfileScope scope("WalkEnemy::update()");
    WalkPerson::update(dt);
    // At most one action is taken up per update, and the one put aside goes before a new one.
    // Moving it out empties m_action_prev, which turn_toward_hero checks before it stores another.
    if (!m_action || m_action->finished()) {
        if (m_action_prev)
            m_action = std::move(m_action_prev);
        else
            m_action = next_path_action();
        if (m_action) {
            m_action->start();
            m_action_from_path = true;
        }
    }
    turn_toward_hero();
}

void WalkEnemy::turn_toward_hero()
{
    Walk* walk = game();
    if (!walk || !walk->has_settings())
        return;
    const WalkHero* hero = walk->hero();
    if (!hero)
        return;
    const float radius = walk->settings().enemy_turn_to_hero_radius;
    const math::Vector2F to_hero = hero->position() - position();
    if (!(dot(to_hero, to_hero) < radius * radius))
        return;
    // While the hero stays near, m_action is already a turn toward him; saving that one would
    // overwrite the path action.
    if (m_action_from_path) {
        soft_check(!m_action_prev, "!m_action_prev");
        m_action_prev = m_action;
    }
    m_action_from_path = false;
    const float raw = std::atan2(to_hero.y, to_hero.x) - angle();
    float turn = std::fabs(raw);
    // A difference above half a turn is measured the other way round: 5 radians count as about
    // 1.28 for the time.
    if (turn > pi_f)
        turn = std::fabs(two_pi_f - turn);
    const float dtime = turn / walk->settings().enemy_turn_to_hero_speed;
    if (dtime != 0) {
        m_action = std::make_shared<PersonActionRotation>(*this, WalkEnemyPath::Rotation{raw, dtime});
        m_action->start();
    }
}

std::shared_ptr<PersonAction> WalkEnemy::next_path_action()
{
    const int n = int(m_path.points.size());
    // As unsigned, an index of -1 becomes a huge number, so one comparison rejects both ends of
    // the range.
    if (unsigned(m_point_index) < unsigned(n) &&
        m_rotation_index + 1 < int(m_path.points[std::size_t(m_point_index)].rotations.size())) {
        ++m_rotation_index;
        return std::make_shared<PersonActionRotation>(
            *this, m_path.points[std::size_t(m_point_index)].rotations[std::size_t(m_rotation_index)]);
    }
    // A path of a single point ends here: its turns are made once, then there are no more actions.
    if (n > 1) {
        m_point_index = next_point_index(m_point_index);
        m_rotation_index = -1;
        return std::make_shared<PersonActionMove>(*this, m_path.points[std::size_t(m_point_index)].pos);
    }
    return nullptr;
}

// Steps the index by m_direction. With three points a circular path gives 0, 1, 2, 0; another
// gives 0, 1, 2, 1, 0, 1, as stepping past an end reverses m_direction and returns the end's
// neighbour.
int WalkEnemy::next_point_index(int index)
{
    const int n = int(m_path.points.size());
    if (n <= 1)
        return index;
    index += m_direction;
    if (m_path.circular)
        return index == n ? 0 : index;
    if (index == n) {
        m_direction = -1;
        return n - 2;
    }
    if (index == -1) {
        m_direction = 1;
        return 1;
    }
    return index;
}

} // namespace korvo::walk
