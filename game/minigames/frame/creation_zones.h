#pragma once
// Regions of a mini-game's board that random points are drawn from: a box, and a compound
// of zones that draws a member with a chance that follows its area. The puzzle scatters
// its pieces round the board with them, the pipe move its loose pieces in its zones. Draws
// come from the process's random generator, two per point (the vertical one first) and one
// per choice of a member, each over 0..32767.
//
// Zones write themselves to object streams: each block opens with its version byte after
// its base's (Zone's, empty but for that byte); a compound writes its members as shared
// records through the zone factory, so a member of any zone class comes back as itself.
#include "k/io/object.h"
#include "k/math/vector2.h"

#include <memory>
#include <vector>

namespace korvo::game::minigames {

class Zone : public io::Object {
public:
    ~Zone() override;
    virtual bool contains(float x, float y) const = 0;
    // How far the zone reaches from its centre.
    virtual float radius() const = 0;
    virtual float area() const = 0;
    virtual math::Point2F random_point() const = 0;
    virtual math::Point2F center() const = 0;
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
};

class ZoneBox : public Zone {
public:
    ZoneBox() = default;
    ZoneBox(float left, float top, float right, float bottom) : left(left), top(top), right(right), bottom(bottom) {}

    // Left and top edges inside, right and bottom outside.
    bool contains(float x, float y) const override;
    // Half the diagonal.
    float radius() const override;
    float area() const override;
    math::Point2F random_point() const override;
    math::Point2F center() const override;
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;

    float left = 0, top = 0, right = 0, bottom = 0;
};

class ZoneCompound : public Zone {
public:
    // Appends the zone (none is left out); the centre becomes the mean of the members'
    // centres, the area their sum and the radius the farthest reach of a member from that
    // centre.
    void add_zone(std::shared_ptr<Zone> zone);
    // A member chosen with a chance that follows its area; none without members. The last
    // member when rounding leaves a crumb of the draw after all of them.
    std::shared_ptr<Zone> random_zone() const;
    const std::vector<std::shared_ptr<Zone>>& zones() const { return m_zones; }
    void clear();

    bool contains(float x, float y) const override;
    float radius() const override { return m_radius; }
    float area() const override { return m_area; }
    // A point of the member random_zone picks; the centre without members.
    math::Point2F random_point() const override;
    math::Point2F center() const override { return m_center; }
    // The members, then the centre, radius and area as they were (not worked out again).
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;

private:
    std::vector<std::shared_ptr<Zone>> m_zones;
    float m_area = 0;
    math::Point2F m_center{0, 0};
    float m_radius = 0;
};

} // namespace korvo::game::minigames
