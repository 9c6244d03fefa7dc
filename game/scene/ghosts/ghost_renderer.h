#pragma once
// The big ghost: a foul that takes one small ghost out of the HUD and lets it fly over
// the scene, growing into the big picture. While it lives clicks do not reach the
// level's objects; the player clicks the ghost until its life bar is empty, every hit
// makes it fly faster for a while, the player's play time runs faster meanwhile, and
// the killed ghost fades out.
#include <memory>

#include "game/gui/images_cache.h"
#include "game/scene/ghosts/ghost.h"
#include "game/scene/scene_desktop.h"
#include "game/scene/renderers.h"
#include "k/math/rect.h"

namespace korvo::game::scene {

class GhostRenderer : public BasicGameRenderer {
public:
    static constexpr const char* picture_path = "data/gui/images/ghost_big";
    static constexpr const char* bar_path = "data/Gui/Images/ghost_life";
    static constexpr const char* bar_background_path = "data/Gui/Images/ghost_life_background";
    static constexpr const char* skin_node = "menu/game/interface/fouls/ghost_big";

    GhostRenderer(SceneDesktop& desktop, std::shared_ptr<Ghost> ghost);
    ~GhostRenderer() override;

    bool expired() const override { return m_ghost->finished(); }
    void draw(fw::Graphics& g) override;
    void draw_shadow(fw::Graphics&) override {}
    void update(float dt) override;
    bool visible_while_paused() const override { return true; }

    // Called on every left click, in the desktop's coordinates.
    void on_click(const math::Point2F& point);
    bool is_clickable() const;
    bool hit_test(const math::Point2F& point) const;

    float life() const { return m_life; }
    float speed_factor() const { return m_speed_factor; }
    const Ghost& ghost() const { return *m_ghost; }
    // The bar's slide, shared by every big ghost, back to its start (tests).
    static void reset_bar_slide();

private:
    SceneDesktop& m_host;
    std::shared_ptr<Ghost> m_ghost;
    float m_life = 1.f;
    float m_speed_factor = 1.f;
    float m_damage_time = 0.f;
    gui::ImagesCache m_images;
};

} // namespace korvo::game::scene
