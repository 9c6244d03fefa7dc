#include "game/minigames/puzzle/puzzle_zones.h"

#include "k/random.h"

#include <algorithm>
#include <cmath>

namespace korvo::puzzle {

namespace {
constexpr float rand_max = 32767.f;

float distance(const math::Point2F& a, const math::Point2F& b) { return std::hypot(a.x - b.x, a.y - b.y); }
} // namespace

Zone::~Zone() = default;

bool ZoneBox::contains(float x, float y) const { return left <= x && x < right && top <= y && y < bottom; }

float ZoneBox::radius() const { return distance({left, top}, {right, bottom}) / 2; }

float ZoneBox::area() const { return (bottom - top) * (right - left); }

math::Point2F ZoneBox::random_point() const
{
    // The vertical draw comes first.
    const float r1 = float(korvo::rand());
    const float r2 = float(korvo::rand());
    return {left + r2 / rand_max * (right - left), top + r1 / rand_max * (bottom - top)};
}

math::Point2F ZoneBox::centre() const { return {(left + right) / 2, (top + bottom) / 2}; }

void ZoneCompound::add(std::shared_ptr<Zone> zone)
{
    if (!zone)
        return;
    m_members.push_back(std::move(zone));
    math::Point2F sum{0, 0};
    m_area = 0;
    for (const auto& member : m_members) {
        const math::Point2F c = member->centre();
        sum.x += c.x;
        sum.y += c.y;
        m_area += member->area();
    }
    const float count = float(m_members.size());
    m_centre = {sum.x / count, sum.y / count};
    m_radius = 0;
    for (const auto& member : m_members)
        m_radius = std::max(m_radius, distance(m_centre, member->centre()) + member->radius());
}

std::shared_ptr<Zone> ZoneCompound::random_zone() const
{
    if (m_members.empty())
        return nullptr;
    float left = m_area * (float(korvo::rand()) / rand_max);
    for (const auto& member : m_members) {
        left -= member->area();
        if (left <= 0)
            return member;
    }
    // Rounding may leave a crumb after the last member.
    return m_members.back();
}

bool ZoneCompound::contains(float x, float y) const
{
    return std::any_of(m_members.begin(), m_members.end(),
                       [x, y](const std::shared_ptr<Zone>& member) { return member->contains(x, y); });
}

math::Point2F ZoneCompound::random_point() const
{
    const std::shared_ptr<Zone> zone = random_zone();
    return zone ? zone->random_point() : m_centre;
}

} // namespace korvo::puzzle
