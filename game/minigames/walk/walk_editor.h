#pragma once
// The walk's built-in editor of its two kinds of scene data: the walls (kept by the
// collisions, stored in "obstacles.dat") and the enemy paths (kept here, stored in
// "enemies.dat"). In the game's edit mode the left button picks and drags, the right
// button adds and the Delete key removes; the host switches between walls and paths.
#include "game/minigames/walk/walk_enemy_path.h"
#include "game/minigames/walk/walk_handles.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fw {
class Graphics;
}

namespace korvo::walk {

class Walk;

// A point's rotations as the editor window shows them: "(angle; seconds)," for each.
std::string rotations_to_text(const std::vector<WalkEnemyPath::Rotation>& rotations);
// Pairs read from each "(" on: the number after it, then the number after the next ";";
// reading stops where either is missing, or where no ")" and further "(" follow.
std::vector<WalkEnemyPath::Rotation> rotations_from_text(const std::string& text);

class WalkEditor {
public:
    enum Mode : int { obstacles = 0, enemies = 1 };

    explicit WalkEditor(Walk& game);

    int mode() const { return m_mode; }
    // A new mode clears the selection.
    void set_mode(int mode);
    void clear_selection();

    // Every wall end at the least distance from the point when that lies within the pick
    // radius.
    std::vector<SegmentPointID> find_obstacle_ends(const math::Point2F& point) const;
    math::Point2F snap_to_obstacle_end(const math::Point2F& point) const;
    PathPointID find_path_point(const math::Point2F& point) const;
    math::Point2F snap_to_path_point(const std::shared_ptr<WalkEnemyPath>& path, const math::Point2F& point) const;

    void set_ends_blocking(const std::vector<SegmentPointID>& ends);
    bool new_segment_flag() const { return m_new_segment_blocks_sight; }
    void set_new_segment_flag(bool blocks_sight);
    void set_path_circular(bool circular);
    void set_point_rotations(const std::vector<WalkEnemyPath::Rotation>& rotations);
    void move_path_point(const PathPointID& id, const math::Point2F& point);
    void delete_obstacles_at_point();
    void delete_path_point();
    void remove_path(const std::shared_ptr<WalkEnemyPath>& path);

    void on_select_press(const math::Point2F& cursor);
    void on_select_release(const math::Point2F& cursor);
    void on_context_release(const math::Point2F& cursor);
    void update();
    void draw(fw::Graphics& graphics) const;

    // "enemies.dat" of the game's folder; both clear the modified flag (saving only when
    // the file is in place).
    bool save_enemy_paths();
    void load_enemy_paths();

    const WalkEnemyPaths& paths() const { return m_paths; }
    const PathPointID& selected_point() const { return m_path_point_id; }
    bool modified() const { return m_modified; }
    bool has_current_point() const { return m_current_point.x >= 0; }
    const math::Point2F& current_point() const { return m_current_point; }
    bool dragging() const { return bool(m_handle); }

private:
    float pick_radius_squared() const;

    Walk* m_game;
    int m_mode = obstacles;
    WalkEnemyPaths m_paths;
    PathPointID m_path_point_id;
    bool m_modified = false;
    math::Point2F m_current_point{-1, -1};
    std::shared_ptr<MoveablePoint> m_handle;
    bool m_new_segment_blocks_sight = true;
};

} // namespace korvo::walk
