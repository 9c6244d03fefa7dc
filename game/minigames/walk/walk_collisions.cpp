/*
 * Holds the walls of a scene and works out where a round person ends up when it tries to walk from
 * one point to another. Each wall is grown by the person's radius into sides and end circles, so
 * the person can be moved as a single point. position_dst() prepares these pieces and calls
 * move(), which goes to the first contact, slides along what it hit and then heads for the target
 * again. The pieces are kept for one radius and rebuilt after the walls change. Sight tests use
 * the bare walls instead.
 */
#include "game/minigames/walk/walk_collisions.h"

#include "data_access/config.h"
#include "data_access/pak_stream.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/minigames/walk/walk_markers.h"
#include "imaging/images/image.h"
#include "k/io/stream.h"
#include "k/log.h"
#include "k/profiler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvo::walk {

using math::Point2F;
using math::Vector2F;

namespace {

// A slide that ends this near the end of its way has reached it.
constexpr float slide_reached_sq = 9.999999e-9f;
// Deeper nesting than this stops the movement where it stands; from the warning depth on
// each call is logged, since the slides then run from piece to piece without end.
constexpr int nesting_limit = 20;
constexpr int nesting_warning = 10;

constexpr std::uint8_t file_version_bare_segments = 0;
constexpr std::uint8_t file_version = 1;

// Shared by every WalkCollisions object and not guarded, so all movement must run on one thread.
// NestingLevel brings them back to 0 when the outermost call returns.
int move_depth = 0;
int slide_depth = 0;

// Holds one level of a nesting counter for the length of a call.
class NestingLevel {
public:
    explicit NestingLevel(int& depth) : m_depth(depth)
    {
        ++m_depth;
        // Tested after the increment, so the tenth nested call is the first one logged. The limit
        // is tested by the callers before it: 21 nested calls run and the next one gives up.
        if (m_depth >= nesting_warning)
            soft_check_failed("stack_n < 10");
    }
    ~NestingLevel() { --m_depth; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

private:
    int& m_depth;
};

bool cheating()
{
    static engine::ConfigValueReadOnly<bool> value("debug/@cheating", false);
    return value.get();
}

bool boxes_overlap(const math::RectF& piece, const math::RectF& path)
{
    // All four tests are strict, so boxes that only share an edge do not overlap. A flat path box
    // at y = 5 still overlaps a piece from 0 to 10, because opposite edges are compared.
    return piece.left < path.right && piece.right > path.left && piece.top < path.bottom && piece.bottom > path.top;
}

// The four pieces of a wall grown by the radius: the two sides, then the two end circles.
// A wall of zero length has no sides, only its end circles.
std::vector<std::shared_ptr<Obstacle>> grown_wall(const math::SegmentF& wall, float radius)
{
    std::vector<std::shared_ptr<Obstacle>> pieces;
    const Vector2F d = wall.direction();
    const float length = math::length(d);
    if (length > 0.f) {
        const Vector2F u = d / length;
        const Vector2F n(u.y, -u.x);
        // For a wall from (0, 0) to (10, 0) and a radius of 5 the sides lie at y = 5 and y = -5,
        // each with its normal pointing away from the wall.
        const Vector2F off = n * radius;
        pieces.push_back(std::make_shared<ObstacleSegment>(math::SegmentF{wall.start - off, wall.end - off}, -n));
        pieces.push_back(std::make_shared<ObstacleSegment>(math::SegmentF{wall.start + off, wall.end + off}, n));
    }
    pieces.push_back(std::make_shared<ObstacleCircle>(math::CircleF(wall.start, radius)));
    pieces.push_back(std::make_shared<ObstacleCircle>(math::CircleF(wall.end, radius)));
    return pieces;
}

} // namespace

float person_radius(int width, int height)
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // Half the image's diagonal, the circle around its corners: 30 by 40 gives sqrt(2500 * 0.25) =
    // 25.
    return std::sqrt((w * w + h * h) * 0.25f);
}

std::int32_t ObstacleIndex::row_of(float top, float row_height)
{
    const float row = top / row_height;
    // NaN would pass through the clamp unchanged, and casting it to an integer is undefined, so it
    // is given row 0 first. Infinities are handled by the clamp.
    if (std::isnan(row))
        return 0;
    // One row is kept free at the top, so the row after any row still exists.
    constexpr float lowest = static_cast<float>(std::numeric_limits<std::int32_t>::min());
    constexpr float highest = 2147483520.f; // the largest float below the int32 maximum
    return static_cast<std::int32_t>(std::clamp(row, lowest, highest));
}

void ObstacleIndex::insert(const std::shared_ptr<Obstacle>& obstacle, const math::RectF& box)
{
    const float height = box.bottom - box.top;
    float height_class = m_base_height;
    // The class doubles until it is at least the box's height: from a base of 16, a height of 50
    // goes through 32 to 64. Tall and short pieces thus land on different levels.
    while (height_class < height && std::isfinite(height_class))
        height_class *= 2.f;
    Level& level = m_levels[height_class];
    // Entries are keyed by their top and left edges alone, so these maxima tell how far any entry
    // of the level can reach from its key.
    level.max_width = std::max(level.max_width, box.right - box.left);
    level.max_height = std::max(level.max_height, height);
    level.entries.emplace(Key{row_of(box.top, level.row_height), box.left}, Entry{obstacle, box});
}

std::size_t ObstacleIndex::size() const
{
    std::size_t n = 0;
    for (const auto& [height_class, level] : m_levels)
        n += level.entries.size();
    return n;
}

WalkCollisions::WalkCollisions() = default;

void WalkCollisions::load(Walk& game, const std::string& obstacles_file)
{
    m_game = &game;
    m_file = obstacles_file;
    read(obstacles_file);
}

void WalkCollisions::save() { write(m_file); }

// Returns false only when the file cannot be opened, and then changes nothing. The walls are
// collected in a local list and taken over only when every record was read.
bool WalkCollisions::read(const std::string& file)
{
    engine::PakIFStream in;
    if (!in.open(file))
        return false;
    std::uint8_t version = 0;
    std::int32_t count = 0;
    std::vector<WalkSegment> walls;
    bool whole = in.read_byte(version);
    if (whole && version == file_version_bare_segments) {
        // Sixteen bytes are the four floats of a bare segment. These walls keep the default sight
        // flag of WalkSegment.
        whole = io::read_count(in, count, 16);
        for (std::int32_t i = 0; whole && i < count; ++i) {
            WalkSegment wall;
            whole = in.read_pod(wall.segment.start.x) && in.read_pod(wall.segment.start.y) &&
                    in.read_pod(wall.segment.end.x) && in.read_pod(wall.segment.end.y);
            walls.push_back(wall);
        }
    } else if (whole) {
        // Eighteen bytes: a version byte, four floats and the sight flag. Every file version other
        // than 0 is read this way.
        whole = io::read_count(in, count, 18);
        for (std::int32_t i = 0; whole && i < count; ++i) {
            WalkSegment wall;
            std::uint8_t record_version = 0;
            whole = in.read_byte(record_version) && in.read_pod(wall.segment.start.x) &&
                    in.read_pod(wall.segment.start.y) && in.read_pod(wall.segment.end.x) &&
                    in.read_pod(wall.segment.end.y) && in.read_byte(wall.blocks_sight);
            walls.push_back(wall);
        }
    }
    m_changed = false;
    if (!whole) {
        // A damaged file keeps the walls there were: a half list would open the scene.
        default_error_channel.entry() << "walk: the obstacles file " << file << " is damaged; its walls are not taken"
                                      << std::endl;
        return true;
    }
    // Does the work of drop_obstacles() without marking the walls as changed, since they now match
    // the file.
    m_segments = std::move(walls);
    m_obstacles.clear();
    m_obj_radius_hack = -1.f;
    return true;
}

void WalkCollisions::write(const std::string& file)
{
    // Written beside the old file and put in its place when whole: a failed write or a
    // kill leaves the old walls.
    io::OFStream out;
    if (!out.open_replacing(file)) {
        default_error_channel.entry() << "walk: cannot write the obstacles file " << file << std::endl;
        return;
    }
    // The order and widths written here must match the newer branch of read(): file version,
    // count, then 18 bytes for each wall.
    out.write_byte(file_version);
    io::write_count(out, m_segments.size());
    for (const WalkSegment& wall : m_segments) {
        out.write_byte(0);
        out.write_pod(wall.segment.start.x);
        out.write_pod(wall.segment.start.y);
        out.write_pod(wall.segment.end.x);
        out.write_pod(wall.segment.end.y);
        out.write_byte(wall.blocks_sight);
    }
    if (!out.commit()) {
        default_error_channel.entry() << "walk: the obstacles file " << file << " was not written" << std::endl;
        return;
    }
    // Reached only after the commit, so a failed write leaves the walls marked as changed.
    m_changed = false;
}

void WalkCollisions::add_segment(const WalkSegment& segment)
{
    m_segments.push_back(segment);
    drop_obstacles();
}

void WalkCollisions::remove_segment(std::size_t index)
{
    if (!soft_check(index < m_segments.size(), "index < m_segments.size()"))
        return;
    // The last wall takes the freed index: removing wall 1 of five makes wall 4 the new wall 1.
    // Indices held elsewhere must be looked up again after this.
    m_segments[index] = m_segments.back();
    m_segments.pop_back();
    drop_obstacles();
}

void WalkCollisions::set_segment(std::size_t index, const WalkSegment& segment)
{
    if (!soft_check(index < m_segments.size(), "index < m_segments.size()"))
        return;
    // An unchanged wall returns early, which keeps the built pieces and does not mark the walls as
    // changed.
    if (m_segments[index] == segment)
        return;
    m_segments[index] = segment;
    drop_obstacles();
}

// m_index keeps its old pieces until create_obstacles() clears it, so a search must follow that
// call, as it does in position_dst().
void WalkCollisions::drop_obstacles()
{
    m_changed = true;
    m_obstacles.clear();
    m_obj_radius_hack = -1.f;
}

bool WalkCollisions::collision_exists(const math::SegmentF& segment) const
{
    ProfileScope scope("WalkCollisions::collision_exists()");
    // Tests the walls as drawn, not the grown pieces, because sight has no width. Walls with a
    // sight flag of 0 stop movement only.
    return std::any_of(m_segments.begin(), m_segments.end(), [&](const WalkSegment& wall) {
        return wall.blocks_sight != 0 && math::segments_intersect(segment, wall.segment);
    });
}

void WalkCollisions::create_obstacles(float radius)
{
    ProfileScope scope("WalkCollisions::create_obstacles()");
    if (!m_obstacles.empty()) {
        // Walls that have not changed are grown once and reused for as long as the radius is
        // exactly the same. Another radius is logged and everything is rebuilt, so persons of
        // different sizes taking turns would pay for that on every move.
        if (radius == m_obj_radius_hack)
            return;
        soft_check_failed("m_obstacles.empty() || m_obj_radius_hack == obj_radius");
    }
    m_obj_radius_hack = radius;
    m_obstacles.clear();
    m_obstacles.reserve(4 * m_segments.size());
    m_index.clear();
    for (const WalkSegment& wall : m_segments) {
        // The index and the list get separate but equal pieces, from two calls.
        // find_first_collision() uses those of the index; the list shows that the pieces are
        // built.
        for (const auto& piece : grown_wall(wall.segment, radius))
            m_index.insert(piece, piece->box(radius));
        for (auto& piece : grown_wall(wall.segment, radius))
            m_obstacles.push_back(std::move(piece));
    }
}

Collision WalkCollisions::find_first_collision(const Path& path, float radius) const
{
    ProfileScope scope("WalkCollisions::find_first_collision()");
    Collision result;
    // Works on a copy, because intersect() shortens the path it is called on and the caller still
    // needs the whole one.
    std::shared_ptr<Path> probe = clone_path(path);
    if (!probe)
        return result;
    const math::RectF query = probe->box();
    ProfileScope enum_scope("WalkCollisions::find_first_collision: enum_intersected");
    // Every hit shortens the probe, so a later piece counts only when it cuts the shorter
    // path: the last hit is the first contact, whatever the order of the pieces.
    m_index.enum_intersected(query, [&](const std::shared_ptr<Obstacle>& piece) {
        ProfileScope handler_scope("EnumHandler::operator()");
        // The contact already lies at the start, so no other piece can be nearer.
        if (probe->empty())
            return;
        // On a path of 100, a hit at 60 leaves 60; a piece at 80 is then missed, while one at 40
        // cuts it again and gives the final contact. The cheap box test comes first.
        if (boxes_overlap(piece->box(radius), probe->box()) && probe->intersect(*piece, radius)) {
            result.found = true;
            result.point = probe->end();
            result.obstacle = piece;
        }
    });
    return result;
}

// Returns the target when nothing is in the way, the contact point when the piece offers no slide,
// and otherwise the point where sliding and further walking end.
Point2F WalkCollisions::move(const Path& path, float radius)
{
    ProfileScope scope("WalkCollisions::move()");
    if (move_depth > nesting_limit)
        return path.start();
    NestingLevel level(move_depth);
    if (path.empty())
        return path.end();
    const Collision contact = find_first_collision(path, radius);
    if (!contact.found)
        return path.end();
    const PathAlong slide = contact.obstacle->path_along(contact.point, path.end(), radius);
    if (!slide.path || slide.path->empty())
        return contact.point;
    const SlideResult slid = move_along_obstacle(*contact.obstacle, *slide.path, path.end(), radius);
    // Compares squared lengths, so the limit stands for a distance of about 0.0001.
    const bool reached = math::length_sq(slid.point - slide.path->end()) < slide_reached_sq;
    // Ending at the piece's nearest point to the target means that walking on would only press
    // into the same piece again.
    if (slid.stop || (slide.ends_at_nearest && reached))
        return slid.point;
    // The slide left the piece: free movement resumes toward the same target.
    const math::SegmentF rest{slid.point, path.end()};
    return move(PathSegment(rest, rest), radius);
}

// Follows one slide and, when it meets another piece, turns onto that one by calling itself. The
// result's stop flag tells move() to stay at the point instead of heading for the target again.
SlideResult WalkCollisions::move_along_obstacle(const Obstacle& previous, const Path& slide, const Point2F& target,
                                                float radius)
{
    ProfileScope scope("WalkCollisions::move_along_obstacle()");
    if (slide_depth > nesting_limit)
        return {true, slide.start()};
    NestingLevel level(slide_depth);
    const Collision contact = find_first_collision(slide, radius);
    // The slide ran its full length freely. Whether the person then walks on is left to the
    // caller, which knows if this end was the nearest point.
    if (!contact.found)
        return {false, slide.end()};
    const PathAlong next = contact.obstacle->path_along(contact.point, target, radius);
    if (!next.path || next.path->empty())
        return {true, contact.point};
    // The new slide runs straight back into the piece just left: a corner.
    if (!previous.allows_path(*next.path, radius))
        return {true, contact.point};
    SlideResult result = move_along_obstacle(*contact.obstacle, *next.path, target, radius);
    // Checked while the calls unwind, since only this level knows that its slide was to end
    // nearest the target.
    if (next.ends_at_nearest && math::length_sq(result.point - next.path->end()) < slide_reached_sq)
        result.stop = true;
    return result;
}

Point2F WalkCollisions::position_dst(const fw::Image& image, const Point2F& from, const Point2F& to)
{
    return position_dst(person_radius(image.GetWidth(), image.GetHeight()), from, to);
}

Point2F WalkCollisions::position_dst(float radius, const Point2F& from, const Point2F& to)
{
    ProfileScope scope("WalkCollisions::position_dst()");
    // Must come before move(), which searches the index built here; when the walls and the radius
    // are unchanged it returns at once.
    create_obstacles(radius);
    const math::SegmentF step{from, to};
    return move(PathSegment(step, step), radius);
}

void WalkCollisions::draw_debug(fw::Graphics& graphics) const
{
    if (!cheating())
        return;
    for (const WalkSegment& wall : m_segments) {
        // White walls block sight as well as movement, green ones movement only.
        const fw::Color colour = wall.blocks_sight != 0 ? fw::Color(255, 255, 255) : fw::Color(0, 255, 0);
        draw_point(graphics, wall.segment.start, colour);
        draw_point(graphics, wall.segment.end, colour);
        draw_segment(graphics, wall.segment, colour);
    }
    game::gui::draw_debug_text(graphics, L"segments.size = " + std::to_wstring(m_segments.size()), 200, 150);
    // A wall with length counts as four pieces, one without as two. After an edit this shows 0
    // until the next move rebuilds them.
    game::gui::draw_debug_text(graphics, L"obstacles.size = " + std::to_wstring(m_obstacles.size()), 200, 180);
}

Walk* WalkCollisions::game() const
{
    soft_check(m_game != nullptr, "m_game");
    return m_game;
}

} // namespace korvo::walk
