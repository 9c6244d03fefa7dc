#pragma once
// The drawer of rain presentations: a thin wrapper that makes the object's rain on its
// first update (the presentation's own image as the landing mask), moves it with the
// position the object was last drawn at, and adds and removes its darkening as the
// presentation becomes current or stops being so. A rain object covers the whole
// logical screen and is never hit.
#include "game/scene/presentation_drawer.h"

#include <memory>

namespace korvo::game::scene {

class RainDrawer;

class PresentationDrawerRain : public PresentationDrawer {
public:
    PresentationDrawerRain();
    ~PresentationDrawerRain() override;

    void on_activated() override;
    void on_deactivated() override;
    void draw(fw::Graphics& g, const math::Point2F& position) override;
    void draw_contour(fw::Graphics& g, const math::Point2F& position) override;
    math::RectF rect(const math::Point2F& position) override;
    int pixel_alpha(const math::Point2F& relative) override { return 0; }
    math::Point2F texel_pos_out(const math::Point2F& texel) override { return {0, 0}; }
    void on_update(GameInterface& game, float dt, gui::ImagesCache* cache) override;

    const std::shared_ptr<RainDrawer>& rain_drawer() const { return m_rain_drawer; }

private:
    std::shared_ptr<RainDrawer> m_rain_drawer;
    std::shared_ptr<fw::Image> m_landing_mask;
    math::Point2F m_last_position{};
    bool m_drawn = false;
};

// Joins the object drawing's factory for out type "rain".
void register_rain_presentation_drawer();

} // namespace korvo::game::scene
