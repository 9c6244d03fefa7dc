#pragma once
// The tilted lock plane of the pick-lock game. The key is drawn flat on the screen, but
// its shadow falls on a plane through the keyhole, lit along a fixed axis and seen in
// perspective from an eye above the middle of the screen. Coordinates are 3D: x and y
// as on the screen (y down, game pixels), z toward the viewer; the screen is z = 0.
#include "k/math/vector2.h"
#include "k/math/vector3.h"

#include <string>

namespace fw {
class Graphics;
}
namespace korvo::engine {
class XmlAttributesReader;
using XmlReader = XmlAttributesReader;
} // namespace korvo::engine

namespace korvo::pick_lock {

class PickLockPlane {
public:
    // path + "/plane/@normal" and "/light_source/@axis" ("a;b;c", each normalised) and
    // "/eye/@dist_to_screen"; each required, a missing one logged and read as 0.
    void load(const engine::XmlReader& reader, const std::string& path);
    void set_origin(const math::Vector2F& point) { m_origin = {point.x, point.y, 0.0f}; }
    void set_normal(const math::Vector3F& normal) { m_normal = normal; }
    void set_light_axis(const math::Vector3F& axis) { m_light_axis = axis; }
    void set_eye_dist_to_screen(float dist) { m_eye_dist_to_screen = dist; }

    const math::Vector3F& normal() const { return m_normal; }
    const math::Vector3F& origin() const { return m_origin; }
    const math::Vector3F& light_axis() const { return m_light_axis; }
    float eye_dist_to_screen() const { return m_eye_dist_to_screen; }

    // The unit direction in the plane that looks like "up" on the screen.
    math::Vector3F up_axis() const;
    math::Vector3F right_axis() const;
    math::Vector3F plane_point(float s, float t) const;
    // Where the eye sees a point of space on the screen.
    math::Vector2F eye_project(const math::Vector3F& point) const;
    // Where the shadow of a screen point falls on the plane, as the eye sees it.
    math::Vector2F shadow_project(const math::Vector2F& point) const;
    // The developer's outline of the plane and its three axes.
    void debug_draw(fw::Graphics& graphics) const;

private:
    math::Vector3F eye() const;

    math::Vector3F m_normal{0, 0, 1};
    math::Vector3F m_origin{0, 0, 0};
    math::Vector3F m_light_axis{0, 0, 1};
    float m_eye_dist_to_screen = 0;
};

} // namespace korvo::pick_lock
