#pragma once
// The image box of a position: where and how an object's image is drawn relative to the
// position's point. While the quad is a rectangle it is the bounding box of the rotated,
// scaled image; the level editor may turn it into a free quad drawn in perspective.
#include <array>
#include <cstddef>
#include <cstdint>

#include "k/math/line.h"
#include "k/math/vector2.h"

namespace korvo::io {
class OStream;
class IStream;
} // namespace korvo::io

namespace korvo::game::logic {

using math::Point2F;
using math::Vector2F;

// The real size of an image in pixels and its pivot as fractions of the size.
struct ImageParams {
    Point2F size{128.f, 128.f};
    Point2F pivot{0.5f, 0.5f};
    friend bool operator==(const ImageParams&, const ImageParams&) = default;
};

class ObjBox {
public:
    static constexpr std::uint8_t record_version = 7;
    // The bytes of the newest record, its version byte included.
    static constexpr std::size_t record_bytes = 105;
    using Corners = std::array<Point2F, 4>;

    // Margins of a quad around its pivot, in units where the quad is 1 wide and 1 high.
    struct Margins {
        float left, right, top, bottom;
    };

    ObjBox() = default;
    void reset();

    friend bool operator==(const ObjBox& a, const ObjBox& b);
    friend bool operator!=(const ObjBox& a, const ObjBox& b) { return !(a == b); }

    // Corner i (0..3), changeable in place.
    Point2F& corner(int i) { return m_corners[static_cast<unsigned>(i) & 3u]; }
    const Point2F& corner(int i) const { return m_corners[static_cast<unsigned>(i) & 3u]; }
    const Corners& corners() const { return m_corners; }
    void set_corners(const Corners& c) { m_corners = c; }

    bool is_rectangle() const;
    static bool is_rectangle(const Corners& c);
    // Every edge at least 0.5 long.
    static bool corners_valid(const Corners& c);

    void set_params(const ImageParams& params) { set_size_pivot(params.size, params.pivot); }
    void set_size_pivot(const Point2F& size, const Point2F& pivot);
    bool set_angle(float angle);
    bool set_scale(float scale);
    // Back to the plain rectangle of size and pivot, scale 1 (the angle stays).
    void update_corners();

    // The point of the quad at a relative position of the image ((0,0) corner 0 .. (1,1) corner 2).
    Point2F relative_pos(const Point2F& rel) const;
    static Point2F relative_pos(const Corners& c, const Point2F& rel);
    // Where the point r of an image of size s (before rotation) lands in the quad.
    Point2F transform_point(const Point2F& r, const Point2F& s) const;

    // The line of edge i: from the second corner of the edge table pair toward the first.
    math::Line2F edge_line(int i) const;
    // Level-editor moves of the two corners of an edge along it.
    void stretch_edge(int i, float d) { move_edge_corners(i, d, -d); }
    void slide_edge(int i, float d) { move_edge_corners(i, d, d); }
    void move_edge_corners(int i, float d_first, float d_second);

    // The pivot's place inside the axis-parallel bounding box of the rotated image.
    static Point2F pivot_in_rotated(const Point2F& size, float angle, const Point2F& pivot);
    bool change_margins(Margins from, const Margins& to);
    bool scale_about_pivot(float kx, float ky, const Point2F& new_pivot);
    // Makes the quad three times as wide and high in its own perspective.
    static bool extend_perspective(Corners& c);

    void save(io::OStream& out) const;
    // Lays the newest record (record_bytes) out at `at`; answers the byte after it.
    unsigned char* pack(unsigned char* at) const;
    void load(io::IStream& in);
    // The bytes after the version byte in a record of that version (a higher version
    // reads like the newest).
    static constexpr std::size_t body_bytes(std::uint8_t version)
    {
        // 73 bytes up to the corners, then size and pivot (4), mirrors (5), extra values
        // (6) and the inited flag (7).
        return version >= 7 ? record_bytes - 1 : version == 6 ? 103 : version == 5 ? 91 : version == 4 ? 89 : 73;
    }
    // The fields of a record's body: body_bytes(version) bytes at `from`.
    void unpack(const unsigned char* from, std::uint8_t version);

    // Image adjustments (used by the drawing).
    float brightness = 0.f;
    float contrast = 0.f;
    float saturation = 0.f;
    float hue_shift = 0.f;
    float alpha_factor = 0.f;
    std::array<float, 3> extra{0.f, 0.f, 0.f};
    bool colourise = false;
    std::array<std::int32_t, 3> tint{0, 0, 0};
    bool mirror_x = false;
    bool mirror_y = false;

    float angle() const { return m_angle; }
    float scale() const { return m_scale; }
    const Point2F& size() const { return m_size; }
    const Point2F& pivot() const { return m_pivot; }
    bool image_params_inited() const { return m_image_params_inited; }
    // Direct setters for records and the editor; they do not move the corners.
    void set_raw(float angle, float scale, const Point2F& size, const Point2F& pivot, bool inited)
    {
        m_angle = angle;
        m_scale = scale;
        m_size = size;
        m_pivot = pivot;
        m_image_params_inited = inited;
    }

private:
    static constexpr Corners plain_corners(const Point2F& size, const Point2F& pivot)
    {
        const float w = size.x, h = size.y;
        return {Point2F(-pivot.x * w, -pivot.y * h), Point2F((1 - pivot.x) * w, -pivot.y * h),
                Point2F((1 - pivot.x) * w, (1 - pivot.y) * h), Point2F(-pivot.x * w, (1 - pivot.y) * h)};
    }

    float m_angle = 0.f;
    float m_scale = 1.f;
    // The plain rectangle of the default size and pivot, worked out when compiling: a
    // level restore makes three boxes for each of its thousands of positions.
    Corners m_corners = plain_corners(ImageParams{}.size, ImageParams{}.pivot);
    Point2F m_size{128.f, 128.f};
    Point2F m_pivot{0.5f, 0.5f};
    bool m_image_params_inited = false;
};

} // namespace korvo::game::logic
