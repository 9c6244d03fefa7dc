/*
 * Lets the user edit walls and enemy paths with the mouse, in two modes that share one current
 * point and one drag handle. A press picks the nearest point within the pick radius and creates
 * the handle, update feeds it the cursor, and a release drops it and sets the current point. That
 * point is then where the context button adds from and where deletion looks. Walls live in the
 * collisions, which keep their own changed flag, while the paths and their modified flag are held
 * here and refer to the selected point only weakly.
 */
#include "game/minigames/walk/walk_editor.h"

#include "data_access/config.h"
#include "engine/gui/events.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/minigames/walk/walk.h"
#include "game/minigames/walk/walk_markers.h"
#include "k/log.h"

#include <algorithm>
#include <cstdlib>
#include <iomanip>
#include <sstream>
#include <limits>

namespace korvo::walk {

namespace {

engine::ConfigValueReadOnly<float> cfg_editor_place_radius("editor/@place_radius", 3.0f);

constexpr int key_delete = 46;
constexpr float pick_radius_min = 6;
const fw::Color current_point_colour{0, 0, 255};

// Left squared because callers compare it with pick_radius_squared, which needs no root and gives
// the same order.
float squared_distance(const math::Point2F& a, const math::Point2F& b)
{
    const math::Vector2F d = a - b;
    return dot(d, d);
}

} // namespace

std::string rotations_to_text(const std::vector<WalkEnemyPath::Rotation>& rotations)
{
    std::ostringstream text;
    // Enough digits that the text reads back as the same floats.
    text << std::setprecision(9);
    for (const WalkEnemyPath::Rotation& rotation : rotations)
        text << '(' << rotation.dangle << "; " << rotation.dtime << "),";
    return text.str();
}

// An angle of 90 held for 1.5 seconds is read from "(90; 1.5),": atof stops by itself at the ";"
// and at the ")". Text that isn't a number reads as 0.
std::vector<WalkEnemyPath::Rotation> rotations_from_text(const std::string& text)
{
    std::vector<WalkEnemyPath::Rotation> rotations;
    std::size_t open = text.find('(');
    while (open != std::string::npos) {
        const std::size_t separator = text.find(';', open + 1);
        if (separator == std::string::npos)
            break;
        // The pair is stored before the ")" is looked for, so a last pair that lacks it still
        // counts.
        rotations.push_back({float(std::atof(text.c_str() + open + 1)), float(std::atof(text.c_str() + separator + 1))});
        const std::size_t close = text.find(')', open + 1);
        if (close == std::string::npos)
            break;
        open = text.find('(', close + 1);
    }
    return rotations;
}

WalkEditor::WalkEditor(Walk& game) : m_game(&game) {}

// The floor wins over a smaller configured radius: 3 gives 6 * 6 = 36, while 10 gives 100.
float WalkEditor::pick_radius_squared() const
{
    const float radius = std::max(pick_radius_min, float(cfg_editor_place_radius));
    return radius * radius;
}

// Setting the mode already in use returns early, so it keeps the selection and a drag in progress.
void WalkEditor::set_mode(int mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    clear_selection();
}

void WalkEditor::clear_selection()
{
    m_path_point_id.path.reset();
    m_handle.reset();
    // A negative x is what has_current_point reads as "no point".
    m_current_point = {-1, -1};
}

// Two passes: the first finds the least distance, the second collects the ends that have exactly
// it. Walls that meet in a corner are thus picked together and can be dragged as one. The float
// equality holds because both passes do the same computation on the same values.
std::vector<SegmentPointID> WalkEditor::find_obstacle_ends(const math::Point2F& point) const
{
    const auto& walls = m_game->collisions().segments();
    float nearest = std::numeric_limits<float>::infinity();
    for (const WalkSegment& wall : walls)
        nearest = std::min({nearest, squared_distance(point, wall.segment.start), squared_distance(point, wall.segment.end)});
    std::vector<SegmentPointID> ends;
    // Without walls nearest stays infinite and the result is empty. An end exactly at the pick
    // radius doesn't count.
    if (!(nearest < pick_radius_squared()))
        return ends;
    for (unsigned i = 0; i < walls.size(); ++i) {
        if (squared_distance(point, walls[i].segment.start) == nearest)
            ends.push_back({i, 0});
        if (squared_distance(point, walls[i].segment.end) == nearest)
            ends.push_back({i, 1});
    }
    return ends;
}

math::Point2F WalkEditor::snap_to_obstacle_end(const math::Point2F& point) const
{
    math::Point2F snapped = point;
    float nearest = pick_radius_squared();
    for (const WalkSegment& wall : m_game->collisions().segments())
        for (const math::Point2F& end : {wall.segment.start, wall.segment.end})
            if (const float d = squared_distance(point, end); d < nearest) {
                nearest = d;
                snapped = end;
            }
    return snapped;
}

// When nothing is near enough the returned id has an expired path, which callers must test before
// using the index. The strict comparison lets the earlier of two equally near points win.
PathPointID WalkEditor::find_path_point(const math::Point2F& point) const
{
    PathPointID found;
    float nearest = pick_radius_squared();
    for (const auto& path : m_paths)
        for (unsigned i = 0; i < path->points.size(); ++i)
            if (const float d = squared_distance(point, path->points[i].pos); d < nearest) {
                nearest = d;
                found = {path, i};
            }
    return found;
}

// Only the given path's points attract the cursor; those of other paths are ignored.
math::Point2F WalkEditor::snap_to_path_point(const std::shared_ptr<WalkEnemyPath>& path,
                                             const math::Point2F& point) const
{
    math::Point2F snapped = point;
    if (!path)
        return snapped;
    float nearest = pick_radius_squared();
    for (const auto& p : path->points)
        if (const float d = squared_distance(point, p.pos); d < nearest) {
            nearest = d;
            snapped = p.pos;
        }
    return snapped;
}

void WalkEditor::set_ends_blocking(const std::vector<SegmentPointID>& ends)
{
    WalkCollisions& collisions = m_game->collisions();
    for (const SegmentPointID& end : ends) {
        if (end.segment_index >= collisions.segments().size())
            continue;
        // The collisions hand out their walls as const, so a copy is changed and written back
        // through set_segment.
        WalkSegment wall = collisions.segments()[end.segment_index];
        wall.blocks_sight = m_new_segment_blocks_sight ? 1 : 0;
        collisions.set_segment(end.segment_index, wall);
    }
}

// The flag applies to walls added later and at once to those whose ends are picked at the current
// point.
void WalkEditor::set_new_segment_flag(bool blocks_sight)
{
    m_new_segment_blocks_sight = blocks_sight;
    set_ends_blocking(find_obstacle_ends(m_current_point));
}

void WalkEditor::set_path_circular(bool circular)
{
    const auto path = m_path_point_id.path.lock();
    if (!path || path->circular == circular)
        return;
    path->circular = circular;
    m_modified = true;
}

void WalkEditor::set_point_rotations(const std::vector<WalkEnemyPath::Rotation>& rotations)
{
    const auto path = m_path_point_id.path.lock();
    // The selection stores a plain index, which can outlast the point it was taken for, hence the
    // bounds check.
    if (!path || m_path_point_id.point_index >= path->points.size())
        return;
    auto& point = path->points[m_path_point_id.point_index];
    if (point.rotations == rotations)
        return;
    point.rotations = rotations;
    m_modified = true;
}

// The path handle calls this while dragging; a point that stays where it was doesn't mark the
// paths as modified.
void WalkEditor::move_path_point(const PathPointID& id, const math::Point2F& point)
{
    const auto path = id.path.lock();
    if (!path)
        return;
    // A point the path no longer holds is left alone.
    if (!soft_check(id.point_index < path->points.size(), "id.point_index < id.path.lock()->points.size()"))
        return;
    auto& moved = path->points[id.point_index].pos;
    if (moved == point)
        return;
    moved = point;
    m_modified = true;
}

void WalkEditor::delete_obstacles_at_point()
{
    if (!has_current_point())
        return;
    WalkCollisions& collisions = m_game->collisions();
    // Runs from the last index down, so a removal never disturbs the indices still to be visited.
    // With three walls it visits 2, 1, 0, and with none it doesn't start.
    for (std::size_t i = collisions.segments().size(); i-- > 0;) {
        const math::SegmentF& s = collisions.segments()[i].segment;
        // Exact comparison works because the current point was copied from a wall end when it was
        // snapped.
        if (s.start == m_current_point || s.end == m_current_point)
            collisions.remove_segment(i);
    }
}

void WalkEditor::delete_path_point()
{
    if (!has_current_point())
        return;
    const PathPointID id = find_path_point(m_current_point);
    const auto path = id.path.lock();
    if (!path)
        return;
    path->erase_point(id.point_index);
    // A path that has lost its last point is dropped; the local pointer keeps it alive until this
    // function ends.
    if (path->points.empty())
        remove_path(path);
    m_modified = true;
}

// The last path takes the place of the removed one, so the order of the paths isn't kept.
void WalkEditor::remove_path(const std::shared_ptr<WalkEnemyPath>& path)
{
    const auto it = std::find(m_paths.begin(), m_paths.end(), path);
    if (it == m_paths.end())
        return;
    *it = m_paths.back();
    m_paths.pop_back();
}

void WalkEditor::on_select_press(const math::Point2F& cursor)
{
    if (m_mode == obstacles) {
        const std::vector<SegmentPointID> ends = find_obstacle_ends(cursor);
        if (ends.empty())
            return;
        m_handle = std::make_shared<MoveablePoint_ObstacleSegment>(m_game->collisions(), ends, cursor);
        // Picking a corner also gives its walls the current sight flag, even if they are never
        // dragged.
        set_ends_blocking(ends);
        return;
    }
    m_path_point_id = find_path_point(cursor);
    // The callback captures this, so the handle must not outlive the editor.
    if (!m_path_point_id.path.expired())
        m_handle = std::make_shared<MoveablePoint_Path>(
            m_path_point_id, cursor,
            [this](const PathPointID& id, const math::Point2F& point) { move_path_point(id, point); });
}

void WalkEditor::on_select_release(const math::Point2F& cursor)
{
    if (m_mode == obstacles) {
        m_current_point = snap_to_obstacle_end(cursor);
    } else {
        m_path_point_id = find_path_point(cursor);
        const auto path = m_path_point_id.path.lock();
        // A release away from every path point still sets the current point, from which the
        // context button can then start a new path.
        m_current_point = path ? path->points[m_path_point_id.point_index].pos : cursor;
    }
    m_handle.reset();
}

void WalkEditor::on_context_release(const math::Point2F& cursor)
{
    if (m_mode == obstacles) {
        // The first click only sets the current point and each later one adds a wall from the
        // previous point: clicks at A, B and C give the walls AB and BC. A click that snaps back
        // to the current point adds none, which avoids walls of zero length.
        if (has_current_point()) {
            const math::Point2F end = snap_to_obstacle_end(cursor);
            if (end != m_current_point)
                m_game->collisions().add_segment({{m_current_point, end}, std::uint8_t(m_new_segment_blocks_sight)});
        }
        m_current_point = snap_to_obstacle_end(cursor);
        return;
    }
    if (!has_current_point())
        return;
    // With no path selected a new one starts at the current point, so the first click yields a
    // path of two points.
    if (m_path_point_id.path.expired()) {
        auto path = std::make_shared<WalkEnemyPath>();
        path->add_point(m_current_point);
        m_paths.push_back(path);
        m_path_point_id = {path, 0};
    }
    const auto path = m_path_point_id.path.lock();
    if (!soft_check(bool(path), "!m_path_point_id.path.expired()"))
        return;
    const math::Point2F p = snap_to_path_point(path, cursor);
    path->add_point(p);
    m_modified = true;
    // The selection follows the added point, so the next click goes on from there.
    m_path_point_id.point_index = unsigned(path->points.size() - 1);
    m_current_point = p;
}

void WalkEditor::update()
{
    const engine::Input* input = m_game->input();
    if (input && input->is_key_down(key_delete)) {
        if (m_mode == obstacles)
            delete_obstacles_at_point();
        else
            delete_path_point();
    }
    if (m_handle) {
        const math::Point2I cursor = m_game->cursor();
        m_handle->move({float(cursor.x), float(cursor.y)});
    }
}

void WalkEditor::draw(fw::Graphics& graphics) const
{
    // set_mode takes any int, so the mode is checked before it is used to choose the text.
    if (!soft_check(0 <= m_mode && m_mode < 2, "0 <= mode() && mode() < 2"))
        return;
    const bool changed = m_mode == obstacles ? m_game->collisions().changed() : m_modified;
    std::wstring text = m_mode == obstacles ? L"obstacles" : L"enemies";
    if (changed)
        text += L" *";
    game::gui::draw_debug_text(graphics, text, 50, 80);
    if (has_current_point())
        draw_point(graphics, m_current_point, current_point_colour);
}

bool WalkEditor::save_enemy_paths()
{
    if (!m_game->has_settings())
        return false;
    if (!save_enemy_paths_file(m_game->settings().file_path(walk_enemies_file), m_paths))
        return false;
    // Reached only after a successful write, so a failed save leaves the paths marked as modified.
    m_modified = false;
    return true;
}

void WalkEditor::load_enemy_paths()
{
    if (!m_game->has_settings())
        return;
    m_paths = load_enemy_paths_file(m_game->settings().file_path(walk_enemies_file));
    m_modified = false;
    // The old selection pointed into the paths just replaced.
    m_path_point_id = {};
}

} // namespace korvo::walk
