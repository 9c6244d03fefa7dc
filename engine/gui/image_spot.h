#pragma once
// A spot that draws one image: at the spot's corner or centred in it, tinted, scaled
// about the image's centre, or mirrored. Unscaled, it shows no more of the image than
// the spot's size.
//
//   korvo::engine::ImageSpot logo;
//   logo.set_image(skin()->image("logo"));
//   logo.set_rect({0, 0}, {200, 100});
//   logo.set_centered(true);
//   logo.draw(g);
#include "imaging/images/color.h"
#include "imaging/images/image.h"
#include "engine/gui/basic_spot.h"

#include <memory>

namespace korvo::engine {

class ImageSpot : public BasicSpot {
public:
    // Sets the image and the base image together.
    void set_image(const std::shared_ptr<fw::Image>& image);
    const std::shared_ptr<fw::Image>& image() const { return m_image; }
    const std::shared_ptr<fw::Image>& base_image() const { return m_base_image; }
    // (0, 0) without an image.
    Size image_dimensions() const;

    // A rectangle that is reported back but not drawn: the drawing always starts at
    // the image's corner.
    void set_source_rect(const fw::Rect& rect);
    void use_full_image() { m_has_source_rect = false; }
    fw::Rect source_rect() const;

    void set_centered(bool on) { m_centered = on; }
    bool is_centered() const { return m_centered; }
    void set_color(const fw::Color& color) { m_color = color; }
    const fw::Color& color() const { return m_color; }
    void set_scale(float scale) { m_scale = scale; }
    float scale() const { return m_scale; }
    void set_mirror(bool on) { m_mirror = on; }
    bool is_mirrored() const { return m_mirror; }

    void on_draw(fw::Graphics& g) override;
    void on_dimensions_changed() override {}

private:
    std::shared_ptr<fw::Image> m_image, m_base_image;
    fw::Rect m_source_rect;
    bool m_has_source_rect = false;
    bool m_centered = false;
    fw::Color m_color = fw::Color::White;
    float m_scale = 1.0f;
    bool m_mirror = false;
};

} // namespace korvo::engine
