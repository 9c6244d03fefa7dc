#pragma once
// A person's vision: the image of its sector, laid in front of it along its heading with
// the bottom edge centred on it, and a colour. The image's height is how far the person
// sees and its width the sector's chord there. The sector is drawn cut by the walls that
// block sight, and a point is seen inside it along a free line of sight.
#include "game/minigames/walk/walk_person.h"
#include "imaging/images/color.h"

#include <memory>

namespace fw {
class Graphics;
class Image;
} // namespace fw

namespace korvo::walk {

class WalkVision {
public:
    explicit WalkVision(const WalkPerson& person) : m_person(&person) {}

    // "/vision_sector" of the game's folder through the game's image cache.
    void load_image(Walk& game);
    void set_image(std::shared_ptr<fw::Image> image) { m_image = std::move(image); }
    const std::shared_ptr<fw::Image>& image() const { return m_image; }
    void set_color(const fw::Color& colour) { m_color = colour; }
    const fw::Color& color() const { return m_color; }

    // The image's height; 0 without an image (logged).
    float radius() const;
    // The cosine of half the sector's opening; +infinity (nothing seen) for an image wider
    // than twice its height or without one.
    float cos_half_angle() const;
    // Within the radius (its edge included), inside the opening, and neither of two sight
    // lines beside the one to the point crosses a sight-blocking wall.
    bool sees(const math::Point2F& point) const;

    void draw(fw::Graphics& graphics) const;

private:
    const WalkPerson* m_person;
    fw::Color m_color{255, 255, 255, 255};
    std::shared_ptr<fw::Image> m_image;
};

// A walk person with a vision: the hero and the enemies.
class WalkSeeingPerson : public WalkPerson {
public:
    WalkSeeingPerson() : m_vision(*this) {}
    WalkVision& vision() { return m_vision; }
    const WalkVision& vision() const { return m_vision; }

protected:
    void on_game_set() override;

private:
    WalkVision m_vision;
};

} // namespace korvo::walk
