#pragma once
// The drawer of compound presentations: an object assembled from parts (a machine whose
// missing pieces the player finds and installs). It draws a base picture and over it
// every part the object's statistics mark as installed, each through its part drawer,
// which also plays the part's coming in. Compound objects are drawn unrotated, at
// their box's scale (the base and its parts scaled about the junction point).
#include "game/scene/presentation_drawer.h"
#include "game/scene/presentations/compound_out_part_drawer.h"

#include <memory>
#include <vector>

namespace fw {
class Image;
}

namespace korvo::game::scene {

class PresentationDrawerCompound : public PresentationDrawer {
public:
    PresentationDrawerCompound();
    ~PresentationDrawerCompound() override;

    void draw(fw::Graphics& g, const math::Point2F& position) override;
    void draw_contour(fw::Graphics& g, const math::Point2F& position) override;
    math::RectF rect(const math::Point2F& position) override;
    int pixel_alpha(const math::Point2F& relative) override;
    math::Point2F texel_pos_out(const math::Point2F& texel) override;
    void on_update(GameInterface& game, float dt, gui::ImagesCache* cache) override;

    // The cycle of the parts' animations: the one part that has one (the last, logged,
    // when several have), else 0.
    float play_time() const;
    float current_time() const;

    // Part i is installed when bit i of the statistics is set.
    bool part_installed(std::size_t i) const;
    // The statistics, the part drawers and the presentation's parts are as many.
    bool part_tables_agree() const;
    // The base picture's top-left corner with the object at `position`.
    math::Point2F base_image_pos(const math::Point2F& position) const;
    const std::shared_ptr<fw::Image>& base_image() const { return m_base_image; }
    // One drawer per part of the presentation, in its order; made anew with every
    // change of the drawing parameters.
    std::vector<CompoundOutPartDrawer>& parts() { return m_parts; }
    const std::vector<CompoundOutPartDrawer>& parts() const { return m_parts; }

private:
    // The rectangle and the hit test answer nothing (logged) without the base picture or
    // when the part tables disagree.
    bool measurable() const;
    void load_base_image(gui::ImagesCache* cache);

    std::shared_ptr<fw::Image> m_base_image;
    // The one frame of the base picture.
    math::Point2F m_frame{0.f, 0.f};
    std::vector<CompoundOutPartDrawer> m_parts;
};

// Joins the object drawing's factory for out type "compound".
void register_compound_presentation_drawer();

} // namespace korvo::game::scene
