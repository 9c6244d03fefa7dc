#pragma once
// The hit-testing view of one object without a renderer: the object's image box,
// sized by its current image when the level marking left the box unsized, placed at
// the object's point on its plane and window, and the image's visible pixels for the
// pixel test.
#include <string>

#include "game/logic/objects/shape.h"
#include "headless_images.h"

namespace korvo::game::logic {
class MaterialObj;
}

namespace korvo::game::headless {

class HeadlessShape : public logic::Shape {
public:
    HeadlessShape(logic::MaterialObj& obj, ImageCatalogue& images) : m_obj(obj), m_images(images) {}

    math::RectF bounding_rect() const override;
    // The pixel under the point is visible; for a box that is no upright rectangle
    // (rotated or in perspective) the bounding rectangle answers.
    bool hit_test(const math::Point2F& draw_pos) const override;

private:
    struct Placed {
        logic::ObjBox::Corners corners;
        const ImageInfo* image = nullptr;
    };
    Placed placed() const;

    logic::MaterialObj& m_obj;
    ImageCatalogue& m_images;
};

} // namespace korvo::game::headless
