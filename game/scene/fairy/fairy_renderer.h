#pragma once
// The fairy: a bonus that flies in from off the screen while the tip is charging,
// wanders over the scene and leaves after 20 to 30 seconds. A click near it catches it:
// the click does not reach the level, the fairy flies to the HUD's tip button and fades
// out there, and once it is gone the tip's charge grows by a quarter.
#include <memory>

#include "engine/gui/animation_spot.h"
#include "game/gui/images_cache.h"
#include "game/lib/point_path_mover.h"
#include "game/logic/objects/game_packets.h"
#include "game/scene/renderers.h"

namespace korvo::game::scene {

class SceneDesktop;

class FairyRenderer : public BasicGameRenderer {
public:
    static constexpr const char* picture_path = "data/gui/images/fairy_hint";
    static constexpr const char* light_path = "data/gui/images/fairy_hint_light";
    static constexpr const char* skin_node = "menu/game/fairy";
    // A click closer than this catches the fairy.
    static constexpr int catch_distance = 70;

    explicit FairyRenderer(SceneDesktop& desktop);
    ~FairyRenderer() override;

    bool expired() const override;
    void draw(fw::Graphics& g) override;
    void draw_shadow(fw::Graphics&) override {}
    void update(float dt) override;
    bool visible_while_paused() const override { return true; }

    // The fairy's centre, and its picture's cel size (for the tutorial's pointer).
    math::Point2F position() const { return m_mover.position(); }
    math::Dimensions2<int> size() const;
    // The glow drawn around the fairy (none when its picture is missing).
    const std::shared_ptr<fw::Image>& light_image() const { return m_light; }
    bool caught() const { return m_caught; }
    float leave_time() const { return m_leave_time; }

private:
    // Whole pixels between the cursor and the fairy, as the click sees them.
    int cursor_distance() const;
    void on_select_press();
    void on_click_query(const logic::GameAction& action);
    math::Point2F tip_button_centre() const;

    SceneDesktop& m_host;
    logic::GamePacketClient m_packets;
    gui::ImagesCache m_images;
    lib::PointPathMover m_mover;
    engine::AnimationSpot m_spot;
    float m_leave_time = 0.f;
    std::shared_ptr<fw::Image> m_light;
    bool m_caught = false;
    float m_speed_after_click = 0.f;
};

} // namespace korvo::game::scene
