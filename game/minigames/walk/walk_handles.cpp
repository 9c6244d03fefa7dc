/*
 * Lets the editor drag path points and wall ends with the cursor. The base class turns cursor
 * positions into point positions and hands them to move_to, where one subclass calls back and the
 * other changes the walls itself. A separate function prints floats with eight decimals.
 */
#include "game/minigames/walk/walk_handles.h"

#include "game/minigames/walk/walk_collisions.h"
#include "game/minigames/walk/walk_enemy_path.h"
#include "k/log.h"

#include <cmath>
#include <utility>
#include <cstdint>
#include <iomanip>

namespace korvo::walk {

namespace {

constexpr double fraction_scale = 100000000.0;

} // namespace

// The offset keeps the grabbed point from jumping to the cursor: grabbed at (10, 10) with the
// cursor at (12, 11), it goes to (18, 14) when the cursor reaches (20, 15).
MoveablePoint::MoveablePoint(const math::Point2F& cursor, const math::Point2F& grabbed_point)
    : m_offset{cursor.x - grabbed_point.x, cursor.y - grabbed_point.y}, m_last_cursor(cursor)
{
}

MoveablePoint::~MoveablePoint() = default;

void MoveablePoint::move(const math::Point2F& cursor)
{
    const math::Point2F position{cursor.x - m_offset.x, cursor.y - m_offset.y};
    const math::Vector2F movement{cursor.x - m_last_cursor.x, cursor.y - m_last_cursor.y};
    move_to(position, movement);
    m_last_cursor = cursor;
}

namespace {

math::Point2F path_point_position(const PathPointID& id)
{
    const auto path = id.path.lock();
    if (!path || id.point_index >= path->points.size()) {
        soft_check_failed("id.point_index < id.path.lock()->points.size()");
        return {0, 0};
    }
    return path->points[id.point_index].pos;
}

} // namespace

MoveablePoint_Path::MoveablePoint_Path(const PathPointID& id, const math::Point2F& cursor, Callback callback)
    : MoveablePoint(cursor, path_point_position(id)), m_id(id), m_callback(std::move(callback))
{
}

// Changes nothing itself: the callback gets the id and the new position, unless the path is gone.
void MoveablePoint_Path::move_to(const math::Point2F& position, const math::Vector2F&)
{
    if (!m_id.path.expired() && m_callback)
        m_callback(m_id, position);
}

namespace {

math::Point2F segment_end(const WalkCollisions& collisions, const SegmentPointID& id)
{
    if (!soft_check(id.segment_index < collisions.segments().size(), "id.segment_index < collisions.segments().size()"))
        return {0, 0};
    const math::SegmentF& s = collisions.segments()[id.segment_index].segment;
    return id.end == 0 ? s.start : s.end;
}

} // namespace

// The first id alone sets the offset. It is read before ids is moved from, since the base is
// initialised before the members. The collisions are held by pointer and must outlive the handle.
MoveablePoint_ObstacleSegment::MoveablePoint_ObstacleSegment(WalkCollisions& collisions,
                                                             std::vector<SegmentPointID> ids,
                                                             const math::Point2F& cursor)
    : MoveablePoint(cursor, ids.empty() ? cursor : segment_end(collisions, ids.front())), m_collisions(&collisions),
      m_ids(std::move(ids))
{
}

void MoveablePoint_ObstacleSegment::move_to(const math::Point2F& position, const math::Vector2F&)
{
    for (const SegmentPointID& id : m_ids) {
        // An index the walls no longer hold is skipped.
        if (!soft_check(id.segment_index < m_collisions->segments().size(),
                        "id.segment_index < collisions.segments().size()"))
            continue;
        // Read afresh for each id, so a wall listed with both ends keeps the first change when the
        // second is made.
        WalkSegment wall = m_collisions->segments()[id.segment_index];
        (id.end == 0 ? wall.segment.start : wall.segment.end) = position;
        m_collisions->set_segment(id.segment_index, wall);
    }
}

// Cuts off further decimals instead of rounding and expects a finite number whose whole part fits
// 64 bits. The sign goes out first, as a whole part of 0 would lose it; padding turns 0.05 into
// 0.05000000.
void write_fixed8(std::ostream& out, float number)
{
    double x = number;
    if (x < 0) {
        out << '-';
        x = -x;
    }
    const double integer_part = std::trunc(x);
    const auto fraction = static_cast<std::int64_t>((x - integer_part) * fraction_scale);
    out << static_cast<std::int64_t>(integer_part) << '.' << std::setw(8) << std::setfill('0') << fraction
        << std::setfill(' ');
}

} // namespace korvo::walk
