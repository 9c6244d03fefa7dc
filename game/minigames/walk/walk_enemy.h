#pragma once
// The walk's enemy: it walks its own copy of a patrol path, turning on the spot at its
// points, and turns toward the hero whenever the hero comes within the settings' radius;
// once the hero is away again it takes up its path where it left it.
#include "game/minigames/walk/walk_enemy_path.h"
#include "game/minigames/walk/walk_vision.h"

#include <memory>

namespace korvo::walk {

class PersonAction {
public:
    virtual ~PersonAction();
    // Gives the person its new destination or destination angle.
    virtual void start() = 0;
    // Whether the person has reached what start gave it.
    virtual bool finished() const = 0;
};

class PersonActionMove : public PersonAction {
public:
    PersonActionMove(WalkPerson& person, const math::Point2F& target) : m_person(&person), m_target(target) {}
    // Walks to the target, turning toward it while walking.
    void start() override;
    bool finished() const override;
    const math::Point2F& target() const { return m_target; }

private:
    WalkPerson* m_person;
    math::Point2F m_target;
};

class PersonActionRotation : public PersonAction {
public:
    PersonActionRotation(WalkPerson& person, const WalkEnemyPath::Rotation& rotation)
        : m_person(&person), m_rotation(rotation)
    {
    }
    // Turns by the angle change from the present facing, taking the rotation's time (a
    // time of 0, logged, turns at once).
    void start() override;
    bool finished() const override;
    const WalkEnemyPath::Rotation& rotation() const { return m_rotation; }

private:
    WalkPerson* m_person;
    WalkEnemyPath::Rotation m_rotation;
};

class WalkEnemy : public WalkSeeingPerson {
public:
    // On the path's first point, facing its second; a path without points is logged and
    // gives an enemy that never acts.
    explicit WalkEnemy(const WalkEnemyPath& path);

    void update(float dt) override;
    std::shared_ptr<fw::Image> image() override;
    // The enemy speeds of the settings; the place and facing stay.
    void reset() override;

    const WalkEnemyPath& path() const { return m_path; }
    int point_index() const { return m_point_index; }
    const std::shared_ptr<PersonAction>& action() const { return m_action; }
    const std::shared_ptr<PersonAction>& action_put_aside() const { return m_action_prev; }

private:
    std::shared_ptr<PersonAction> next_path_action();
    int next_point_index(int index);
    void turn_toward_hero();

    WalkEnemyPath m_path;
    std::shared_ptr<PersonAction> m_action;
    std::shared_ptr<PersonAction> m_action_prev;
    bool m_action_from_path = false;
    int m_direction = 1;
    int m_point_index = -1;
    int m_rotation_index = -1;
};

} // namespace korvo::walk
