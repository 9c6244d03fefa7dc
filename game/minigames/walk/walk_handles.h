#pragma once
// The walk editor's drag handles, and the number form of the hero's start file. A handle is made when the select button goes down over a
// point: it remembers where the cursor grabbed it and moves the point (or every wall end
// lying on that place) as the cursor moves.
#include "k/math/vector2.h"

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace korvo::walk {

class WalkCollisions;
class WalkEnemyPath;

struct PathPointID {
    std::weak_ptr<WalkEnemyPath> path;
    unsigned point_index = 0;
};

// One end of one wall: end 0 is the start point, any other value the end point.
struct SegmentPointID {
    unsigned segment_index = 0;
    int end = 0;
};

class MoveablePoint {
public:
    virtual ~MoveablePoint();
    // The handled point goes to the cursor less the grab offset.
    void move(const math::Point2F& cursor);

protected:
    MoveablePoint(const math::Point2F& cursor, const math::Point2F& grabbed_point);
    virtual void move_to(const math::Point2F& position, const math::Vector2F& cursor_movement) = 0;

private:
    math::Vector2F m_offset;
    math::Point2F m_last_cursor;
};

class MoveablePoint_Path : public MoveablePoint {
public:
    using Callback = std::function<void(const PathPointID&, const math::Point2F&)>;
    // The id's path must be alive and hold the point.
    MoveablePoint_Path(const PathPointID& id, const math::Point2F& cursor, Callback callback);

protected:
    // Nothing once the path has gone.
    void move_to(const math::Point2F& position, const math::Vector2F& cursor_movement) override;

private:
    PathPointID m_id;
    Callback m_callback;
};

class MoveablePoint_ObstacleSegment : public MoveablePoint {
public:
    // ids: every wall end on the grabbed place, not empty.
    MoveablePoint_ObstacleSegment(WalkCollisions& collisions, std::vector<SegmentPointID> ids,
                                  const math::Point2F& cursor);

protected:
    void move_to(const math::Point2F& position, const math::Vector2F& cursor_movement) override;

private:
    WalkCollisions* m_collisions;
    std::vector<SegmentPointID> m_ids;
};

// "-" for a negative number, its integer part, "." and eight digits of its fraction.
void write_fixed8(std::ostream& out, float number);

} // namespace korvo::walk
