/*
 * Builds a path from the current position through random points of the area and walks along it by
 * distance. The waypoints are first timed by the straight lines between them, then the curve
 * through them is measured and its keys are retimed by arc length, so speed times dt can be used
 * directly as a step along the path. update() builds a path when there is none or the current one
 * is about to run out; move_to() replaces it with a single leg and ends the renewal.
 */
#include "game/lib/point_path_mover.h"

#include <algorithm>

namespace korvo::game::lib {

void add_arc_length_keys(g::CubicInterpolator<math::Vector2F>& waypoints, float step,
                         g::CubicInterpolator<math::Vector2F>& path)
{
    const auto keys = waypoints.keys();
    float key_time = 0;
    for (std::size_t k = 1; k < keys.size(); ++k) {
        math::Point2F last = keys[k - 1].value;
        float length = 0;
        // Without a positive step the loop could not advance; the segment then counts as its
        // straight chord.
        if (step > 0)
            for (float t = keys[k - 1].time + step; t < keys[k].time; t += step) {
                // Every sample lies in segment k: no search for it.
                const math::Point2F sample = waypoints.value_in_segment(k, t);
                length += math::length(sample - last);
                last = sample;
            }
        length += math::length(keys[k].value - last);
        key_time += length;
        path.add_key(keys[k].value, key_time);
    }
}

PointPathMover::PointPathMover(float sampling_step, Random* random)
    : m_random(random ? *random : Random::global()), m_sampling_step(sampling_step)
{
}

void PointPathMover::set_area(const math::Point2F& a, const math::Point2F& b, const math::Point2F& c,
                              const math::Point2F& d)
{
    m_a = a;
    m_b = b;
    m_c = c;
    m_d = d;
    m_no_area = false;
    // With the old path dropped, the next update() builds one inside the new area.
    m_path.clear_keys();
}

void PointPathMover::set_area(float x0, float y0, float x1, float y1)
{
    set_area({x0, y0}, {x1, y0}, {x1, y1}, {x0, y1});
}

math::Point2F PointPathMover::random_point(float sprite_width, float sprite_height)
{
    if (m_no_area)
        return {0, 0};
    const math::Vector2F edge1 = m_b - m_a, edge2 = m_d - m_a;
    const float g = math::length(edge1), m = math::length(edge2);
    const math::Vector2F u1 = math::normalized(edge1), u2 = math::normalized(edge2);
    // How far the sprite reaches back along an axis from its centre.
    auto margin = [&](const math::Vector2F& axis) {
        float reach = 0;
        // The corner reaching furthest back decides: a 40 by 20 sprite on a horizontal axis needs
        // a margin of 20.
        for (float sx : {-0.5f, 0.5f})
            for (float sy : {-0.5f, 0.5f})
                reach = std::max(reach, -math::dot(math::Vector2F(sx * sprite_width, sy * sprite_height), axis));
        return reach;
    };
    const float margin1 = margin(u1), margin2 = margin(u2);
    const float r1 = float(m_random.next()) / float(Random::max);
    const float r2 = float(m_random.next()) / float(Random::max);
    // An edge too short for the sprite puts the point at its middle. Otherwise an edge of 100 with
    // margin 20 gives 20 at r2 = 0 and 80 at r2 = 1.
    const float along1 = g < 2 * margin1 ? g / 2 : margin1 + r2 * (g - 2 * margin1);
    const float along2 = m < 2 * margin2 ? m / 2 : margin2 + r1 * (m - 2 * margin2);
    return m_a + u1 * along1 + u2 * along2;
}

void PointPathMover::build_path()
{
    m_travelled = 0;
    m_path.clear_keys();
    g::CubicInterpolator<math::Vector2F> waypoints;
    waypoints.add_key(m_position, 0);
    math::Point2F previous = m_position;
    float time = 0;
    for (int k = 1; k < m_points_per_path; ++k) {
        const math::Point2F next = m_has_target && k == m_points_per_path - 1 ? m_target : random_point(0, 0);
        time += math::length(next - previous);
        waypoints.add_key(next, time);
        previous = next;
    }
    // Waypoint time is in pixels here, so the sample spacing is a quarter of the distance covered
    // in one sampling step: speed 200 and 0.01 s give 0.5. The lower bound limits a long path to
    // about 100000 samples.
    const float step = std::max(time / 100000.0f, m_sampling_step * m_speed * 0.25f);
    // The keys' times become the lengths of the curved segments between them.
    m_path.add_key(m_position, 0);
    add_arc_length_keys(waypoints, step, m_path);
}

void PointPathMover::update(float dt)
{
    const float distance = m_speed * dt;
    if (m_path.empty())
        build_path();
    // The new path starts at the current position with m_travelled back at 0, so the step below is
    // taken wholly on it.
    if (path_end() <= m_travelled + distance && !m_last_leg)
        build_path();
    m_travelled += distance;
    if (path_end() > m_travelled)
        m_position = m_path.value(m_travelled);
}

void PointPathMover::move_to(const math::Point2F& target)
{
    m_target = target;
    m_has_target = true;
    // Two points make the target the only waypoint after the start. This and the target must be
    // set before build_path(), which reads them.
    m_points_per_path = 2;
    build_path();
    m_last_leg = true;
}

bool PointPathMover::finished() const { return m_last_leg && (m_path.empty() || path_end() <= m_travelled); }

} // namespace korvo::game::lib
