#pragma once
// The logic's view of a drawn object: its on-screen box and whether a scene point hits
// one of its visible pixels, answered from the object's drawing state. Beside it, the
// small reads other renderers make of a drawing state, and the path and frame
// rectangle of an object's image.
#include <memory>
#include <string>

#include "game/logic/objects/shape.h"
#include "k/math/rect.h"
#include "k/math/vector2.h"

namespace fw {
class MemoryImage;
}
namespace korvo::game::gui {
class ImagesCache;
}
namespace korvo::game::logic {
class PresentationData;
class ObjsDataManager;
struct ImageParams;
}

namespace korvo::game::scene {

class ObjDrawer;
class PresentationDrawer;

class ObjShape : public logic::Shape {
public:
    explicit ObjShape(ObjDrawer& drawer) : m_drawer(&drawer) {}

    math::RectF bounding_rect() const override;
    std::uint64_t bounds_revision() const override;
    bool hit_test(const math::Point2F& draw_pos) const override { return contains(draw_pos); }
    bool ready() const override { return shape_is_inited(); }
    void reset() override { reset_presentation_last(); }

    bool shape_is_inited() const;
    math::RectF visible_box() const { return bounding_rect(); }
    bool contains(const math::Point2F& scene_point) const;
    math::Point2F texel_pos(const math::Point2F& texel) const;
    void reset_presentation_last();

private:
    ObjDrawer* m_drawer;
};

// A shape of no extent that nothing hits: what an object without a renderer gets.
class EmptyShape : public logic::Shape {
public:
    math::RectF bounding_rect() const override { return {}; }
    bool hit_test(const math::Point2F&) const override { return false; }
    bool ready() const override { return false; }
};

// The scene point of the current presentation's top-left corner; (0, 0) when none (logged).
math::Point2F scene_pos(const ObjDrawer& drawer);
// A picture of the current presentation as drawn now; empty when none (logged).
std::shared_ptr<fw::MemoryImage> snapshot_image(const ObjDrawer& drawer);
float presentation_animation_length(const PresentationDrawer& drawer);
float presentation_animation_time(const PresentationDrawer& drawer);
bool presentation_animation_has_played(const PresentationDrawer& drawer);

// "data/@objects_images_folder" + "/" + the file name.
std::string obj_file_path(const std::string& file_name);
// The path of the presentation's picture: obj_file_path of its file name.
std::string obj_image_path(const logic::PresentationData& presentation);
// Frame width, frame height and the junction point as fractions of them.
struct ObjImageRect {
    float width = 128.f, height = 128.f, pivot_x = 0.5f, pivot_y = 0.5f;
};
// Only usual and compound presentations have an image to measure; false otherwise or
// when the image does not load (the rectangle untouched).
bool obj_image_rect(const logic::PresentationData& presentation, gui::ImagesCache& cache, ObjImageRect& out);
// The size of a presentation's picture in pixels and its junction point as fractions of
// it, which the logic gives the box of a state that shows a picture of its own. A look
// the catalogue lacks (logged), a look of a kind with no picture to measure and a
// picture that does not load answer 128 by 128 about the middle.
logic::ImageParams obj_image_params(const logic::ObjsDataManager* catalogue, const std::string& presentation,
                                    gui::ImagesCache& cache);

} // namespace korvo::game::scene
