/*
 * Answers containment, size and random-point queries for boxes and for groups of zones, and
 * streams both. A group keeps its centre, area and radius as cached values: adding a zone
 * recomputes them from the members, clearing zeroes them, and loading takes them from the stream.
 * A random point in a group first picks a member by area, then asks that member for the point, so
 * groups can nest.
 */
#include "game/minigames/frame/creation_zones.h"

#include "k/factory.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "k/random.h"

#include <algorithm>
#include <cmath>

namespace korvo::game::minigames {

namespace {
constexpr float rand_max = 32767.f;

float draw_unit() { return float(korvo::rand()) / rand_max; }
float distance(const math::Point2F& a, const math::Point2F& b) { return std::hypot(a.x - b.x, a.y - b.y); }
} // namespace

Zone::~Zone() = default;

void Zone::save(io::OStream& out) const { io::write_version(out, 0); }

void Zone::load(io::IStream& in) { io::skip_version(in); }

void ZoneBox::save(io::OStream& out) const
{
    Zone::save(out);
    io::write_version(out, 0);
    out << left << top << right << bottom;
}

void ZoneBox::load(io::IStream& in)
{
    Zone::load(in);
    io::skip_version(in);
    in >> left >> top >> right >> bottom;
}

void ZoneCompound::save(io::OStream& out) const
{
    Zone::save(out);
    io::write_version(out, 0);
    io::write_count(out, m_zones.size());
    // The order here is the format: load reads the count, the members and then the four cached
    // numbers in this sequence.
    for (const auto& zone : m_zones)
        io::write_ptr(out, zone);
    out << m_center.x << m_center.y << m_radius << m_area;
}

void ZoneCompound::load(io::IStream& in)
{
    Zone::load(in);
    io::skip_version(in);
    // Loading replaces the members, so a compound that is already filled must not keep its old
    // ones.
    m_zones.clear();
    std::int32_t count = 0;
    // A shared record takes at least its tag, id and reserved word.
    if (!io::read_count(in, count, 12))
        return;
    for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
        std::shared_ptr<Zone> zone;
        io::read_ptr(in, zone);
        // A null member is dropped, because the other methods call through each pointer unchecked.
        if (zone)
            m_zones.push_back(std::move(zone));
    }
    in >> m_center.x >> m_center.y >> m_radius >> m_area;
}

// With the right and bottom edges left out, two boxes that share an edge never both hold a point
// on it.
bool ZoneBox::contains(float x, float y) const { return left <= x && x < right && top <= y && y < bottom; }

float ZoneBox::radius() const { return distance({left, top}, {right, bottom}) / 2; }

float ZoneBox::area() const { return (bottom - top) * (right - left); }

math::Point2F ZoneBox::random_point() const
{
    // y takes the first draw and x the second; swapping them would give other points for the same
    // random sequence.
    const float y = top + draw_unit() * (bottom - top);
    const float x = left + draw_unit() * (right - left);
    return {x, y};
}

math::Point2F ZoneBox::center() const { return {(left + right) / 2, (top + bottom) / 2}; }

void ZoneCompound::add_zone(std::shared_ptr<Zone> zone)
{
    if (!zone)
        return;
    m_zones.push_back(std::move(zone));
    // Boxes (0,0)-(2,2) and (4,0)-(6,2) give the centre (3,1), the area 8 and the radius 2 + 1.41
    // = 3.41. The centre ignores the members' sizes, and overlapping areas count twice.
    math::Point2F sum{0, 0};
    m_area = 0;
    for (const auto& member : m_zones) {
        sum += member->center();
        m_area += member->area();
    }
    m_center = sum / float(m_zones.size());
    m_radius = 0;
    for (const auto& member : m_zones)
        m_radius = std::max(m_radius, distance(m_center, member->center()) + member->radius());
}

std::shared_ptr<Zone> ZoneCompound::random_zone() const
{
    if (m_zones.empty())
        return nullptr;
    // With areas 1 and 3, a draw of 0.5 starts at 2; the first member leaves 1 and the second -2,
    // so the second is chosen.
    float left = m_area * draw_unit();
    for (const auto& member : m_zones) {
        left -= member->area();
        if (left <= 0)
            return member;
    }
    return m_zones.back();
}

void ZoneCompound::clear()
{
    m_zones.clear();
    m_area = 0;
    m_center = {0, 0};
    m_radius = 0;
}

bool ZoneCompound::contains(float x, float y) const
{
    return std::any_of(m_zones.begin(), m_zones.end(), [x, y](const auto& member) { return member->contains(x, y); });
}

math::Point2F ZoneCompound::random_point() const
{
    const std::shared_ptr<Zone> zone = random_zone();
    return zone ? zone->random_point() : m_center;
}

} // namespace korvo::game::minigames

KORVO_REGISTER_FACTORY(korvo::game::minigames::ZoneBox);
KORVO_REGISTER_FACTORY(korvo::game::minigames::ZoneCompound);
