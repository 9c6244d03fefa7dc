#pragma once
// One place on the screen for an object: window, depth plane, point, drawing level,
// whether it is active, and the boxes of its image, shadow and a third image.
#include <cstdint>
#include <string>

#include "game/logic/level/obj_box.h"

namespace korvo::game::logic {

class Position {
public:
    static constexpr std::uint8_t record_version = 2;

    // Provided rather than defaulted: every member has its own initializer, and a position
    // made by value (a list's emplace_back()) is then not zero-filled before them, which
    // on a level restore cost more than reading the position's record.
    Position() noexcept {}
    Position(std::int32_t window, std::int32_t plane, const Point2F& point, std::int32_t level, bool active)
        : window(window), plane(plane), point(point), initial_point(point), m_level(level), active(active)
    {
    }

    // Equality leaves out the initial point.
    friend bool operator==(const Position& a, const Position& b)
    {
        return a.window == b.window && a.plane == b.plane && a.point == b.point && a.m_level == b.m_level &&
               a.active == b.active && a.image_box == b.image_box && a.shadow_box == b.shadow_box &&
               a.third_box == b.third_box && a.m_name == b.m_name;
    }
    friend bool operator!=(const Position& a, const Position& b) { return !(a == b); }

    std::int32_t level() const { return m_level; }
    void set_level(std::int32_t level) { m_level = level; }
    const std::string& name() const { return m_name; }
    std::string& name() { return m_name; }
    void set_name(const std::string& name) { m_name = name; }
    void set_window(std::int32_t w) { window = w; }

    void save(io::OStream& out) const;
    // Any version; both points take the stored point.
    void load(io::IStream& in);

    std::int32_t window = 0;
    std::int32_t plane = -1;
    Point2F point{};
    Point2F initial_point{};

private:
    std::int32_t m_level = 0;

public:
    bool active = false;
    ObjBox image_box;
    ObjBox shadow_box;
    ObjBox third_box;

private:
    std::string m_name;
};

// The smallest number of bytes a position record can take (version 0, version 0 boxes).
inline constexpr std::size_t position_record_min_bytes = 1 + 4 + 4 + 8 + 4 + 1 + 2 * 74;

} // namespace korvo::game::logic
