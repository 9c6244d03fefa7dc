#pragma once
// Areas of the screen from which the puzzle draws the pieces' starting places: a box,
// and a compound of zones in which each member is chosen in proportion to its area.
#include "k/math/vector2.h"

#include <memory>
#include <vector>

namespace korvo::puzzle {

class Zone {
public:
    virtual ~Zone();
    virtual bool contains(float x, float y) const = 0;
    virtual float radius() const = 0;
    virtual float area() const = 0;
    // Draws from the process's random generator.
    virtual math::Point2F random_point() const = 0;
    virtual math::Point2F centre() const = 0;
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
    math::Point2F centre() const override;

    float left = 0, top = 0, right = 0, bottom = 0;
};

class ZoneCompound : public Zone {
public:
    // The centre becomes the mean of the members' centres, the area their sum and the
    // radius the smallest that reaches round every member from that centre.
    void add(std::shared_ptr<Zone> zone);
    // A member chosen with a probability proportional to its area; none without members.
    std::shared_ptr<Zone> random_zone() const;

    bool contains(float x, float y) const override;
    float radius() const override { return m_radius; }
    float area() const override { return m_area; }
    // A point of a member chosen by random_zone; the centre without members.
    math::Point2F random_point() const override;
    math::Point2F centre() const override { return m_centre; }
    const std::vector<std::shared_ptr<Zone>>& members() const { return m_members; }

private:
    std::vector<std::shared_ptr<Zone>> m_members;
    float m_area = 0;
    math::Point2F m_centre{0, 0};
    float m_radius = 0;
};

} // namespace korvo::puzzle
