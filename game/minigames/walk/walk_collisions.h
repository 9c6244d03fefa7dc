#pragma once
// The walls of the walk scene and the movement solver: a person is a disc, the walls are
// grown by its radius into obstacle pieces, and its centre moves as a point straight to
// the first contact, then slides along the grown walls toward its target.
#include "game/minigames/walk/walk_obstacle.h"
#include "game/minigames/walk/walk_path.h"
#include "k/math/line.h"
#include "k/math/rect.h"
#include "k/math/vector2.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fw {
class Graphics;
class Image;
} // namespace fw

namespace korvo::walk {

class Walk;

// One wall. Every wall blocks walking; blocks_sight says whether it also hides what lies
// behind it from the enemies.
struct WalkSegment {
    math::SegmentF segment;
    std::uint8_t blocks_sight = 1;

    friend bool operator==(const WalkSegment& a, const WalkSegment& b)
    {
        return a.segment == b.segment && a.blocks_sight == b.blocks_sight;
    }
};

struct Collision {
    bool found = false;
    math::Point2F point;
    std::shared_ptr<Obstacle> obstacle;
};

struct SlideResult {
    // The slide was blocked: the caller must not go on toward the target.
    bool stop = false;
    math::Point2F point;
};

// The collision radius of a person drawn with an image of this size: half its diagonal.
float person_radius(int width, int height);

// Obstacle pieces sorted by the size class of their boxes and, inside a class, by row
// and left edge, so that a box query visits only the pieces near it.
class ObstacleIndex {
public:
    struct Key {
        std::int32_t row = 0;
        float left = 0.f;
        friend bool operator<(const Key& a, const Key& b)
        {
            return a.row != b.row ? a.row < b.row : a.left < b.left;
        }
    };
    struct Entry {
        std::shared_ptr<Obstacle> obstacle;
        math::RectF box;
    };
    struct Level {
        std::multimap<Key, Entry> entries;
        float row_height = 1.f;
        float max_width = 0.f;
        float max_height = 0.f;
    };

    void clear() { m_levels.clear(); }
    void insert(const std::shared_ptr<Obstacle>& obstacle, const math::RectF& box);
    // Calls visit with every piece whose box overlaps the query box.
    template <class Visitor>
    void enum_intersected(const math::RectF& query, Visitor&& visit) const;
    std::size_t size() const;
    // The row of a box top: truncated toward zero, held inside the int32 range.
    static std::int32_t row_of(float top, float row_height);
    const std::map<float, Level>& levels() const { return m_levels; }

private:
    float m_base_height = 1.f;
    std::map<float, Level> m_levels;
};

class WalkCollisions {
public:
    WalkCollisions();

    // Remembers the game and reads the walls from the obstacles file when it exists
    // (on disk or in the pak archive); a missing file leaves the walls as they are.
    void load(Walk& game, const std::string& obstacles_file);
    // Writes the walls to the file they were loaded from.
    void save();
    // The readers and writer beneath load and save; read answers whether the file opened.
    bool read(const std::string& file);
    void write(const std::string& file);

    const std::vector<WalkSegment>& segments() const { return m_segments; }
    bool changed() const { return m_changed; }
    void add_segment(const WalkSegment& segment);
    void remove_segment(std::size_t index);
    void set_segment(std::size_t index, const WalkSegment& segment);

    // Whether a wall that blocks sight crosses the segment.
    bool collision_exists(const math::SegmentF& segment) const;

    void create_obstacles(float radius);
    const std::vector<std::shared_ptr<Obstacle>>& obstacles() const { return m_obstacles; }
    float obstacles_radius() const { return m_obj_radius_hack; }
    const ObstacleIndex& index() const { return m_index; }

    Collision find_first_collision(const Path& path, float radius) const;
    // Where a point moving along the path ends, sliding along the walls included.
    math::Point2F move(const Path& path, float radius);
    SlideResult move_along_obstacle(const Obstacle& previous, const Path& slide, const math::Point2F& target,
                                    float radius);
    // Where a person drawn with the image ends when it steps from one point toward another.
    math::Point2F position_dst(const fw::Image& image, const math::Point2F& from, const math::Point2F& to);
    // The same for a person of the given collision radius.
    math::Point2F position_dst(float radius, const math::Point2F& from, const math::Point2F& to);

    void draw_debug(fw::Graphics& graphics) const;

    Walk* game() const;

private:
    void drop_obstacles();

    Walk* m_game = nullptr;
    std::vector<WalkSegment> m_segments;
    bool m_changed = false;
    std::vector<std::shared_ptr<Obstacle>> m_obstacles;
    ObstacleIndex m_index;
    float m_obj_radius_hack = -1.f;
    std::string m_file;
};

template <class Visitor>
void ObstacleIndex::enum_intersected(const math::RectF& query, Visitor&& visit) const
{
    for (const auto& [height_class, level] : m_levels) {
        const float sx = query.left - level.max_width;
        const float sy = query.top - level.max_height;
        const std::int32_t first_row = row_of(sy, level.row_height);
        const std::int32_t last_row = row_of(query.bottom, level.row_height);
        auto it = level.entries.lower_bound(Key{first_row, sx});
        while (it != level.entries.end()) {
            const Key& key = it->first;
            if (key.row > last_row)
                break;
            if (key.left < sx) {
                it = level.entries.lower_bound(Key{key.row, sx});
                continue;
            }
            if (key.left >= query.right) {
                if (key.row == last_row)
                    break;
                it = level.entries.lower_bound(Key{key.row + 1, sx});
                continue;
            }
            const Entry& entry = it->second;
            ++it;
            if (query.left < entry.box.right && query.top < entry.box.bottom && query.bottom > entry.box.top)
                visit(entry.obstacle);
        }
    }
}

} // namespace korvo::walk
