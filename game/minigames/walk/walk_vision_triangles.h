#pragma once
// The fan of textured triangles a vision sector is drawn with: the sector's quad laid in
// front of the person along its heading, cut by every sight-blocking wall that reaches
// into it, so that what is drawn is exactly what the person can see. The triangles live
// in one fixed store shared by every drawing (the drawings run one after another on the
// main thread), so drawing allocates nothing per frame.
#include "imaging/images/image.h"
#include "k/math/line.h"
#include "k/math/vector2.h"

#include <cstdint>
#include <span>

namespace korvo::walk {

using VisionTriangle = fw::TriVertex[3];

inline constexpr int vision_triangles_max = 128;

struct VisionSector {
    math::Point2F apex{0, 0};  // the person's position
    float angle = 0;           // its heading, radians
    float width = 0;           // the sector image's width and height
    float height = 0;
    std::uint32_t colour = 0xFFFFFFFFu;
};

// Rebuilds the store for the sector: the quad's three triangles, each wall of the list
// clipped in (walls whose box misses the quad's are skipped), texture coordinates from
// the positions, neighbours stitched. The span holds the store's triangles until the next
// build. Triangles beyond the store's room are dropped, logged.
std::span<const VisionTriangle> build_vision_triangles(const VisionSector& sector,
                                                       std::span<const math::SegmentF> sight_blocking_walls);

} // namespace korvo::walk
