#pragma once
// The common base of the walk's persons (the hero and the enemies): a place and a
// heading that step toward a destination point at the walking speed, through the walls,
// and turn toward a destination angle along the shorter way at a rotation speed.
#include "data_access/xml_attributes_reader.h"
#include "engine/gui/animation_spot.h"
#include "k/math/vector2.h"

#include <memory>
#include <string>

namespace fw {
class Graphics;
class Image;
} // namespace fw

namespace korvo::walk {

class Walk;
class WalkCollisions;

struct WalkSpeeds {
    float speed_max_abs = 0.f;          // pixels per second
    float acceleration_abs = 0.f;       // kept with the record; no movement uses it
    float back_acceleration_abs = 0.f;  // the same
    float rotation_speed_abs = 0.f;     // radians per second

    // Reads the four values under the key path; an absent key reads as 0.
    void load(const engine::XmlReader& reader, const std::string& path);
};

class WalkPerson {
public:
    WalkPerson();
    virtual ~WalkPerson();
    WalkPerson(const WalkPerson&) = delete;
    WalkPerson& operator=(const WalkPerson&) = delete;

    virtual void update(float dt);
    virtual void draw(fw::Graphics& graphics);
    virtual void on_select_press() {}
    virtual void on_select_release() {}
    virtual void on_context_press() {}
    virtual void on_context_release() {}
    // The person's image, loaded through the game's image cache.
    virtual std::shared_ptr<fw::Image> image() = 0;
    // Applies the person's settings (speeds, start place); nothing in the base.
    virtual void reset() {}

    // Binds the person to the game and to the walls it walks among (the game's
    // collisions), then loads its images (on_game_set, then image) and resets it.
    void set_game(Walk* game, WalkCollisions* collisions);
    Walk* game() const;
    WalkCollisions* collisions() const { return m_collisions; }

    // Puts the person on the point, standing, facing the angle.
    void init(const math::Point2F& point, float angle);
    void set_destination(const math::Point2F& point) { m_destination = point; }
    void set_destination_angle(float angle, float rotation_speed);
    void set_angle(float angle);
    void set_scale(float scale) { m_scale = scale; }
    void set_speeds(const WalkSpeeds& speeds) { m_speeds = speeds; }

    const WalkSpeeds& speeds() const { return m_speeds; }
    const math::Point2F& position() const { return m_position; }
    const math::Point2F& destination() const { return m_destination; }
    float angle() const { return m_angle; }
    float destination_angle() const { return m_destination_angle; }
    float rotation_speed() const { return m_rotation_speed; }
    float scale() const { return m_scale; }
    const std::shared_ptr<fw::Image>& person_image() const { return m_walk_person_img; }

protected:
    // Called by set_game before the person's image is loaded: the subclasses' own parts
    // (the vision) load their images here.
    virtual void on_game_set() {}

private:
    void step_position(float dt);
    void step_angle(float dt);

    Walk* m_game = nullptr;
    WalkCollisions* m_collisions = nullptr;
    engine::AnimationSpot m_spot;
    WalkSpeeds m_speeds;
    math::Point2F m_position;
    math::Point2F m_destination;
    float m_angle = 0.f;
    float m_destination_angle = 0.f;
    float m_rotation_speed = 0.f;
    float m_scale = 1.f;
    std::shared_ptr<fw::Image> m_walk_person_img;
};

// One step of turning from angle toward destination at the speed over dt: the shorter
// way round, landing on the destination when the step reaches it; the result is in [0, 2pi).
float turn_toward(float angle, float destination, float rotation_speed, float dt);

} // namespace korvo::walk
