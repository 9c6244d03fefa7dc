#pragma once
// pixman's projective transform of an image into a quadrilateral: the exact mapping the
// perspective mesh approximates, sampled with the nearest texel as ours is.
#include <pixman.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include "imaging/images/memory_image.h"
#include "k/math/vector2.h"

namespace korvo::test {

using Quad = std::array<math::Point2F, 4>;

// The homography of the unit square onto the quad (corner 0 at (0, 0), then clockwise).
inline std::array<double, 9> square_to_quad(const Quad& q)
{
    const double x0 = q[0].x, y0 = q[0].y, x1 = q[1].x, y1 = q[1].y, x2 = q[2].x, y2 = q[2].y, x3 = q[3].x,
                 y3 = q[3].y;
    const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    double g = 0, h = 0;
    if (std::fabs(sx) > 1e-9 || std::fabs(sy) > 1e-9) {
        const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
        const double det = dx1 * dy2 - dx2 * dy1;
        g = (sx * dy2 - dx2 * sy) / det;
        h = (dx1 * sy - sx * dy1) / det;
    }
    return {x1 - x0 + g * x1, x3 - x0 + h * x3, x0, y1 - y0 + g * y1, y3 - y0 + h * y3, y0, g, h, 1};
}

inline std::array<double, 9> inverse(const std::array<double, 9>& m)
{
    const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
    const double A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const double det = a * A + b * B + c * C;
    return {A / det, -(b * i - c * h) / det, (b * f - c * e) / det, B / det, (a * i - c * g) / det,
            -(a * f - c * d) / det, C / det, -(a * h - b * g) / det, (a * e - b * d) / det};
}

inline std::array<double, 9> multiply(const std::array<double, 9>& l, const std::array<double, 9>& r)
{
    std::array<double, 9> out{};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            for (int k = 0; k < 3; ++k)
                out[std::size_t(row * 3 + col)] += l[std::size_t(row * 3 + k)] * r[std::size_t(k * 3 + col)];
    return out;
}

// The source drawn into a transparent width x height destination, the quad shifted by
// `shift` (the destination's origin in quad coordinates).
inline std::shared_ptr<fw::MemoryImage> pixman_warp(fw::MemoryImage& source, const Quad& quad, int width, int height,
                                                    math::Point2F shift)
{
    auto out = std::make_shared<fw::MemoryImage>(width, height);
    out->Clear();
    // Destination pixel (x + 1/2) is where we sample pixel x: pixman samples pixel
    // centres, the software triangle drawer the pixels' corners.
    const std::array<double, 9> to_dest_corner{1, 0, shift.x - 0.499, 0, 1, shift.y - 0.499, 0, 0, 1};
    const std::array<double, 9> to_texels{double(source.GetWidth()), 0, 0, 0, double(source.GetHeight()), 0, 0, 0, 1};
    std::array<double, 9> m = multiply(to_texels, multiply(inverse(square_to_quad(quad)), to_dest_corner));
    // A projective matrix may be scaled freely: with w = 1 at the origin pixman takes the
    // plain division path.
    const double w = m[8];
    for (double& v : m)
        v /= w;
    pixman_transform_t t;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            t.matrix[row][col] = pixman_double_to_fixed(m[std::size_t(row * 3 + col)]);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, source.GetWidth(), source.GetHeight(),
                                                   source.GetBits(), source.GetWidth() * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, out->GetBits(), width * 4);
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, width, height);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    out->BitsChanged();
    return out;
}

} // namespace korvo::test
