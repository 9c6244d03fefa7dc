/*
 * Decides whether a person sees a point and draws the area it sees. Both take position, heading
 * and walls from the person at the moment of the call, and the reach from the sector image, so
 * replacing the image changes sight as well as looks. The test works by distance, opening and
 * sight lines, while the drawing cuts a textured fan by the same kind of walls.
 */
#include "game/minigames/walk/walk_vision.h"

#include "framework/graphics.h"
#include "game/gui/images_cache.h"
#include "game/minigames/walk/walk.h"
#include "game/minigames/walk/walk_vision_triangles.h"
#include "imaging/images/image.h"
#include "k/log.h"

#include <cmath>
#include <limits>
#include <vector>

namespace korvo::walk {

namespace {

// The two sight lines run this far beside the line to the point, so that a line through
// the very end of a wall still counts as blocked.
constexpr float sight_line_offset = 0.001f;

// The sight-blocking walls, gathered into one list kept between drawings.
std::span<const math::SegmentF> sight_blocking_walls(const WalkCollisions& collisions)
{
    // clear keeps the capacity, so later calls seldom allocate. The returned span views this
    // vector and holds only until the next call.
    static std::vector<math::SegmentF> walls;
    walls.clear();
    for (const WalkSegment& wall : collisions.segments())
        if (wall.blocks_sight != 0)
            walls.push_back(wall.segment);
    return walls;
}

} // namespace

void WalkVision::load_image(Walk& game)
{
    m_image = game.images_cache().load_image(game.settings().file_path(walk_vision_sector_file),
                                             game::lib::check_existance);
}

float WalkVision::radius() const
{
    if (!soft_check(bool(m_image), "m_walk_vision_img"))
        return 0;
    return float(m_image->GetHeight());
}

// The width is the chord at distance r, so half of it is the side opposite the half angle. An
// image 120 wide and 100 high gives sqrt(10000 - 3600) / 100 = 0.8. Infinity works as a refusal
// because no cosine reaches it.
float WalkVision::cos_half_angle() const
{
    if (!soft_check(bool(m_image), "m_walk_vision_img"))
        return std::numeric_limits<float>::infinity();
    const float r = float(m_image->GetHeight());
    const float w_half = float(m_image->GetWidth()) / 2;
    if (!soft_check(r >= w_half, "r >= w_half"))
        return std::numeric_limits<float>::infinity();
    return std::sqrt(r * r - w_half * w_half) / r;
}

bool WalkVision::sees(const math::Point2F& point) const
{
    const math::Point2F s = m_person->position();
    const math::Vector2F to_point = point - s;
    const float distance_squared = dot(to_point, to_point);
    const float r = radius();
    // Comparing squares spares the root for far points. The person's own position has no direction
    // and would divide by zero below, so it counts as not seen.
    if (distance_squared > r * r || distance_squared == 0)
        return false;
    const float distance = std::sqrt(distance_squared);
    const math::Vector2F u{to_point.x / distance, to_point.y / distance};
    const float a = m_person->angle();
    if (std::cos(a) * u.x + std::sin(a) * u.y < cos_half_angle())
        return false;
    const WalkCollisions* collisions = m_person->collisions();
    if (!collisions)
        return true;
    // Perpendicular to the sight line: for u = (1, 0) the two lines run 0.001 above and below it.
    // Both must be free.
    const math::Vector2F o{sight_line_offset * u.y, -sight_line_offset * u.x};
    return !collisions->collision_exists({s - o, point - o}) && !collisions->collision_exists({s + o, point + o});
}

void WalkVision::draw(fw::Graphics& graphics) const
{
    if (!soft_check(bool(m_image), "m_walk_vision_img"))
        return;
    VisionSector sector;
    sector.apex = m_person->position();
    sector.angle = m_person->angle();
    sector.width = float(m_image->GetWidth());
    sector.height = float(m_image->GetHeight());
    sector.colour = m_color.ToInt();
    const WalkCollisions* collisions = m_person->collisions();
    const auto triangles = build_vision_triangles(
        sector, collisions ? sight_blocking_walls(*collisions) : std::span<const math::SegmentF>());
    // The span points into the store shared by all visions, so it has to be drawn before another
    // sector is built.
    graphics.DrawTrianglesTex(m_image.get(), triangles.data(), int(triangles.size()));
}

void WalkSeeingPerson::on_game_set()
{
    // Relies on set_game having stored the game before calling this hook. An override in a
    // subclass has to call this one to get the sector image loaded.
    if (Walk* walk = game())
        m_vision.load_image(*walk);
}

} // namespace korvo::walk
