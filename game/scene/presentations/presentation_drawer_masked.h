#pragma once
// The drawer of still image presentations masked by the torch: the object shows only
// where the torch's light falls on it. The prepared image is drawn through a grid of
// triangles whose vertex alphas are the torch image's brightness at each vertex, so the
// object fades in under the light and vanishes outside it; hit tests are masked alike.
// The light follows the object's previous draw, one frame behind.
#include "game/scene/presentation_drawer_image.h"
#include "game/lib/image_regular_triangles.h"

namespace korvo::game::scene {

class PresentationDrawerImageByMask : public PresentationDrawerImage {
public:
    void on_deactivated() override {}
    void draw(fw::Graphics& g, const math::Point2F& position) override;
    void draw_contour(fw::Graphics& g, const math::Point2F& position) override;
    math::RectF rect(const math::Point2F& position) override { return m_lit_rect; }
    int pixel_alpha(const math::Point2F& relative) override;
    void on_update(GameInterface& game, float dt, gui::ImagesCache* cache) override;

    const lib::ImageRegularTriangles& mesh() const { return m_mesh; }
    // Lights the mesh from a torch image at a scene position (what each update does).
    void light_from(const fw::Image& torch, const math::Point2F& torch_position, const fw::Image& image);

private:
    std::shared_ptr<fw::Image> mask_image() const;

    lib::ImageRegularTriangles m_mesh;
    math::Vector2I m_mesh_size{-1, -1};
    math::RectF m_lit_rect{0, 0, 0, 0};
    math::Point2F m_last_position{0, 0};
    bool m_drawn = false;
};

// (10, 10) unless the common skin's "menu/game/PresentationDrawerImageByMask" gives "mesh_step".
math::Point2I masked_mesh_step();

// Joins the object drawing's factory for masked image presentations.
void register_masked_presentation_drawer();

} // namespace korvo::game::scene
