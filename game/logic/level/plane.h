#pragma once
// Depth planes and level windows. A screen point minus the window position gives the
// level point; a level point minus the plane position gives the plane point.
#include <cstdint>
#include <memory>
#include <vector>

#include "k/io/object.h"
#include "k/math/vector2.h"

namespace korvo::game::logic {

using math::Point2F;

class Plane : public io::Object {
public:
    static constexpr std::uint8_t record_version = 0;

    Plane() = default;
    Plane(const Point2F& position, const Point2F& dimensions) : m_position(position), m_dimensions(dimensions) {}

    Point2F to_level(const Point2F& p) const { return p + m_position; }
    Point2F to_plane(const Point2F& p) const { return p - m_position; }

    const Point2F& position() const { return m_position; }
    void set_position(const Point2F& p) { m_position = p; }
    const Point2F& dimensions() const { return m_dimensions; }
    void set_dimensions(const Point2F& d) { m_dimensions = d; }
    float width() const { return m_dimensions.x; }
    float height() const { return m_dimensions.y; }

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;

    friend bool operator==(const Plane& a, const Plane& b)
    {
        return a.m_position == b.m_position && a.m_dimensions == b.m_dimensions;
    }

private:
    Point2F m_position{};
    Point2F m_dimensions{};
};

using PlanePtr = std::shared_ptr<Plane>;
using Planes = std::vector<PlanePtr>;

// A plane centred on the logical screen of size (screen_w, screen_h).
PlanePtr make_centred_plane(const Point2F& dimensions, float screen_w, float screen_h);

// The plane at the index, or null when the index is past the end.
PlanePtr plane_at(const Planes& planes, std::size_t index);

// Scrolls the planes horizontally; positive x moves the content to the left. The first
// plane governs: it never leaves a gap on the screen of width screen_w, the others move
// in proportion to how much wider than the screen they are (parallax).
void scroll_planes(const Planes& planes, float x, float screen_w);
// The same with the configured logical screen width ("screen/@lx").
void scroll_planes(const Planes& planes, float x);

// The configured logical screen size ("screen/@lx", "screen/@ly").
float logical_screen_width();
float logical_screen_height();

class WindowBox {
public:
    static constexpr std::uint8_t record_version = 0;

    WindowBox() = default;
    WindowBox(const Point2F& position, const Point2F& dimensions) : m_position(position), m_dimensions(dimensions) {}

    // All four bounds inclusive.
    bool contains(const Point2F& p) const
    {
        return m_position.x <= p.x && p.x <= m_position.x + m_dimensions.x && m_position.y <= p.y &&
               p.y <= m_position.y + m_dimensions.y;
    }
    Point2F to_window(const Point2F& screen_point) const { return screen_point - m_position; }
    Point2F to_screen(const Point2F& window_point) const { return m_position + window_point; }

    const Point2F& position() const { return m_position; }
    const Point2F& dimensions() const { return m_dimensions; }

    void save(io::OStream& out) const;
    void load(io::IStream& in);

    friend bool operator==(const WindowBox& a, const WindowBox& b)
    {
        return a.m_position == b.m_position && a.m_dimensions == b.m_dimensions;
    }

private:
    Point2F m_position{};
    Point2F m_dimensions{};
};

using WindowBoxes = std::vector<WindowBox>;

// Index of the first box (in list order) holding the point; -1 when none does.
int find_box_containing(const WindowBoxes& boxes, const Point2F& p);

// The lists as the saved game holds them. Planes are shared objects of the stream, so a
// plane in two lists is written once and read back as one.
void save_planes(io::OStream& out, const Planes& planes);
void load_planes(io::IStream& in, Planes& planes);
void save_window_boxes(io::OStream& out, const WindowBoxes& boxes);
void load_window_boxes(io::IStream& in, WindowBoxes& boxes);

} // namespace korvo::game::logic
