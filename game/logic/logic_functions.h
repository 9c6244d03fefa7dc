#pragma once
// Small functions of the level logic that several parts share: named children of a
// description node, objects by name, room in the drawing levels, pooled attribute
// values, and the parallelogram area the HUD's flying coins aim at.
//
// The (time, value) key curves are read and written by read_value_time_keys and
// write_value_time_keys of game/logic/data/xml_values.h.
#include <cstdint>
#include <memory>
#include <string_view>

#include "game/logic/data/xml_values.h"
#include "k/math/vector2.h"
#include "k/str_dup.h"

namespace korvo {
class Random;
namespace io {
class OStream;
class IStream;
} // namespace io
} // namespace korvo

namespace korvo::game::logic {

class Game;
class MaterialObj;

// The first child of the node with that name, or none.
XmlNodePtr find_named(const XmlNode& node, std::string_view name);

// The level object whose object name is the given one. Every match after the first is
// logged; the last one in list order is the answer.
std::shared_ptr<MaterialObj> obj_by_name(const Game& game, StrDup name);

// Raises by one the drawing level of every position, of every material object, that
// lies above the level, so that level + 1 becomes free.
void raise_levels_above(Game& game, std::int32_t level);

// The attribute as a pooled string; the default when it is missing, logged when the
// attribute is required.
StrDup xml_attribute_strdup(const XmlNode& node, std::string_view key, StrDup default_value, bool required);

// A parallelogram given by three corners; the fourth lies opposite the second.
class ParallelogramArea {
public:
    ParallelogramArea() = default;

    // Corner 3 = p0 + (p2 - p1), in float per coordinate.
    void set_from_corners(const math::Point2F& p0, const math::Point2F& p1, const math::Point2F& p2);
    bool empty() const { return m_empty; }
    const math::Point2F& corner(int i) const { return m_corners[i & 3]; }
    // A uniformly spread point inside; (0, 0) while the area is empty.
    math::Point2F random_point(Random& random) const;

    // One byte, the empty flag, then the four corners as float pairs.
    void save(io::OStream& out) const;
    void load(io::IStream& in);

private:
    bool m_empty = true;
    math::Point2F m_corners[4]{};
};

} // namespace korvo::game::logic
