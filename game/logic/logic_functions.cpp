/*
 * Holds small level helpers, some of which only forward to Game, and the parallelogram area. The
 * area starts empty and becomes usable through set_from_corners or load; random_point then picks
 * points from its stored corners.
 */
#include "game/logic/logic_functions.h"

#include <sstream>

#include "game/logic/game/game.h"
#include "game/logic/objects/material_obj.h"
#include "k/io/file.h"
#include "k/io/stream.h"
#include "k/log.h"
#include "k/random.h"

namespace korvo::game::logic {

XmlNodePtr find_named(const XmlNode& node, std::string_view name)
{
    // Null children are skipped; only direct children are searched, not deeper ones.
    for (const XmlNodePtr& child : node.children())
        if (child && child->name() == name)
            return child;
    return {};
}

std::shared_ptr<MaterialObj> obj_by_name(const Game& game, StrDup name) { return game.obj_by_name(name); }

void raise_levels_above(Game& game, std::int32_t level) { game.raise_levels_above(level); }

StrDup xml_attribute_strdup(const XmlNode& node, std::string_view key, StrDup default_value, bool required)
{
    // An attribute that is present but empty still wins over the default.
    if (const engine::XmlAttribute* attribute = node.attribute(key))
        return StrDup(narrow(attribute->value()));
    if (required) {
        std::ostringstream text;
        text << "У xml_node (name = \"" << node.name() << "\") нет атрибута с attr_name = \"" << key << "\"";
        soft_check_failed(text.str());
    }
    return default_value;
}

void ParallelogramArea::set_from_corners(const math::Point2F& p0, const math::Point2F& p1, const math::Point2F& p2)
{
    m_corners[0] = p0;
    m_corners[1] = p1;
    m_corners[2] = p2;
    // Corners (0,0), (10,0), (10,5) give a fourth of (0,5).
    m_corners[3] = math::Point2F(p0.x + (p2.x - p1.x), p0.y + (p2.y - p1.y));
    m_empty = false;
}

math::Point2F ParallelogramArea::random_point(Random& random) const
{
    // Returns before drawing, so an empty area does not advance the random sequence.
    if (m_empty)
        return {};
    // Along the two sides that meet at corner 1.
    const float a = static_cast<float>(random.next()) / 32767.0f;
    const float b = static_cast<float>(random.next()) / 32767.0f;
    const math::Point2F& c1 = m_corners[1];
    // Corner 3 is not needed here: a = b = 1 lands on it.
    return c1 + (m_corners[0] - c1) * a + (m_corners[2] - c1) * b;
}

void ParallelogramArea::save(io::OStream& out) const
{
    // The corners follow even when the area is empty, so the record's size is fixed and load needs
    // no branch.
    out.write_byte(m_empty ? 1 : 0);
    for (const math::Point2F& c : m_corners) {
        out << c.x;
        out << c.y;
    }
}

void ParallelogramArea::load(io::IStream& in)
{
    // Reads into locals first, so the members change only after every value has arrived.
    std::uint8_t empty = 1;
    math::Point2F corners[4]{};
    bool ok = in.read_byte(empty);
    for (math::Point2F& c : corners) {
        ok = ok && in.read_pod(c.x);
        ok = ok && in.read_pod(c.y);
    }
    // A short record leaves the area as it was.
    if (!ok)
        return;
    m_empty = empty != 0;
    for (int i = 0; i < 4; ++i)
        m_corners[i] = corners[i];
}

} // namespace korvo::game::logic
