#pragma once
// The drawer of cyclic presentations: a still image scrolling endlessly to the right
// inside a fixed window (flowing water, a moving belt), its right end continuing at its
// left; one pass takes the presentation's cycle time.
#include "game/scene/presentation_drawer.h"

#include <memory>

namespace korvo::game::scene {

class PresentationDrawerCyclic : public PresentationDrawer {
public:
    void draw(fw::Graphics& g, const math::Point2F& position) override;
    void draw_contour(fw::Graphics& g, const math::Point2F& position) override;
    math::RectF rect(const math::Point2F& position) override;
    int pixel_alpha(const math::Point2F& relative) override;
    math::Point2F texel_pos_out(const math::Point2F& texel) override;
    void on_update(GameInterface& game, float dt, gui::ImagesCache* cache) override;

    float phase() const { return m_phase; }
    // How far the image has moved right from its start, in pixels.
    float shift() const;
    // The image to scroll, for a drawer made without the level's images.
    void set_image(std::shared_ptr<fw::Image> image) { m_image_prepared = std::move(image); }

private:
    math::Point2I output_size() const;

    std::shared_ptr<fw::Image> m_image_prepared;
    float m_phase = 0;
};

// Joins the object drawing's factory for out type "cyclic".
void register_cyclic_presentation_drawer();

} // namespace korvo::game::scene
