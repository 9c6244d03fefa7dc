#pragma once
// The outlines of the visible regions of an image, traced into open polylines, along
// which the sparkle effects place their stars: one polyline per 8-connected visible
// region (its outer outline, clockwise from its left-most, top-most pixel), so that the
// holes and the inside of a region never start another one.
#include <cstdint>
#include <vector>

#include "k/math/vector2.h"

namespace fw {
class MemoryImage;
}

namespace korvo::game::scene {

// The part of an image to scan, in image pixels; right and bottom exclusive. The origin
// is where the rectangle's top-left corner lands in the caller's coordinates.
struct ContourScanRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    math::Point2F origin{0.f, 0.f};
};

class ContourPaths {
public:
    using Polyline = std::vector<math::Point2I>;

    const std::vector<Polyline>& polylines() const { return m_polylines; }
    std::size_t count() const { return m_polylines.size(); }
    // Added to every point that point_at returns.
    math::Point2F offset() const { return m_offset; }

    // The length of polyline i: 0 for fewer than two points.
    float length(std::size_t i) const;
    // The point of polyline i at that distance from its first point; the last point for
    // a distance beyond the length.
    math::Point2F point_at(std::size_t i, float distance) const;
    // The sum of the lengths of all polylines.
    float total_length() const;

private:
    friend ContourPaths build_contour_paths(const fw::MemoryImage&, float, const ContourScanRect&);
    std::vector<Polyline> m_polylines;
    math::Point2F m_offset{0.f, 0.f};
};

// Traces the regions of the rectangle whose pixels are visible: alpha at least
// min(255, visible_pixel_alpha x (k + 1)). The rectangle is clipped to the image.
ContourPaths build_contour_paths(const fw::MemoryImage& image, float k, const ContourScanRect& rect);
// The whole image, origin at (0, 0).
ContourPaths build_contour_paths(const fw::MemoryImage& image, float k);

// The distances along each polyline at which stars go, for at most about star_limit
// stars over all polylines (one more per polyline), never closer than min_interval: a
// star at each polyline's first point and then every interval, none at or beyond its
// end; polylines of length 0 get none. The callback gets (polyline index, distance along
// it); point_at gives the point.
template <class MakeStar>
void place_along_contours(const ContourPaths& paths, int star_limit, float min_interval, MakeStar&& make_star)
{
    float interval = star_limit > 0 ? paths.total_length() / static_cast<float>(star_limit) : min_interval;
    if (!(interval >= min_interval))
        interval = min_interval;
    if (!(interval > 0.f))
        return; // a zero interval would never move along the polyline
    for (std::size_t i = 0; i < paths.count(); ++i) {
        const float length = paths.length(i);
        if (!(length > 0.f))
            continue;
        // Each distance is a multiple of the interval, not a running sum: the sum drifts
        // with the rounding of every step and can put one star too many on the end.
        float distance = 0.f;
        for (int n = 1; distance < length; ++n) {
            make_star(i, distance);
            distance = interval * static_cast<float>(n);
        }
    }
}

} // namespace korvo::game::scene
