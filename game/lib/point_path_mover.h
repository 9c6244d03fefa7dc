#pragma once
// One point moved at a constant speed along a smooth random path inside an area: random
// waypoints joined by a cubic key-frame curve whose key times are the distances along
// the curve, renewed whenever the path runs out, until the mover is sent to a final
// target. The cursor that a foul carries off, the big ghost and the fairy wander so.
#include "k/g/cubic_interpolator.h"
#include "k/math/vector2.h"
#include "k/random.h"

namespace korvo::game::lib {

// Adds to `path` the waypoints after the first, timed by the length of the curve through
// them (sampled every `step` of the waypoints' own time), so that a speed along `path`
// is in pixels per second along the curve. `path` already holds the first point at 0.
void add_arc_length_keys(g::CubicInterpolator<math::Vector2F>& waypoints, float step,
                         g::CubicInterpolator<math::Vector2F>& path);

class PointPathMover {
public:
    // The sampling step is a time in seconds (the logic step's length): it sets how
    // finely the curve is measured. Random waypoints come from the process's
    // generator unless one is given.
    explicit PointPathMover(float sampling_step, Random* random = nullptr);

    // A parallelogram: corner a and the edges a to b and a to d (c is kept, unused).
    void set_area(const math::Point2F& a, const math::Point2F& b, const math::Point2F& c, const math::Point2F& d);
    void set_area(float x0, float y0, float x1, float y1);
    void set_position(const math::Point2F& position) { m_position = position; }
    void set_speed(float speed, int points_per_path)
    {
        m_speed = speed;
        m_points_per_path = points_per_path;
    }

    // Uniform inside the area, far enough from its edges for a sprite of that size
    // centred on the point to stay inside; (0, 0) without an area.
    math::Point2F random_point(float sprite_width, float sprite_height);
    void build_path();
    void update(float dt);
    // Straight to the target on a last path, which is not renewed.
    void move_to(const math::Point2F& target);
    bool finished() const;

    const math::Point2F& position() const { return m_position; }
    float speed() const { return m_speed; }
    float travelled() const { return m_travelled; }
    bool last_leg() const { return m_last_leg; }
    const g::CubicInterpolator<math::Vector2F>& path() const { return m_path; }

private:
    float path_end() const { return m_path.empty() ? 0.0f : m_path.keys().back().time; }

    Random& m_random;
    bool m_no_area = true;
    math::Point2F m_a, m_b, m_c, m_d;
    float m_speed = 1;
    int m_points_per_path = 0;
    float m_sampling_step = 0;
    bool m_last_leg = false;
    g::CubicInterpolator<math::Vector2F> m_path;
    float m_travelled = 0;
    math::Point2F m_position;
    bool m_has_target = false;
    math::Point2F m_target;
};

} // namespace korvo::game::lib
