#pragma once
// The place where an object of a place-objects task element is to be put: the outline of
// the object to move, drawn where it belongs for as long as the pair waits. A tip on the
// object to move bursts stars along the outline a few times; the outline (or the object's
// picture inside it) shows the tip cursor and spends a tip when clicked. Once the object
// is put in place the outline fades, and the object's picture glides from where it was
// dropped onto its place while it fades too; the level does not end before both fades
// are over.
//
//   auto place = std::make_shared<TaskPlaceObjectRenderer>(desktop, manager);
//   desktop.add_renderer(place);
//   ... a tip on the moving object: place->start_tip();
#include <cstdint>
#include <memory>

#include "game/level/tasks/element_effects.h"
#include "game/logic/objects/game_packets.h"
#include "game/scene/renderers.h"
#include "k/math/vector2.h"

namespace fw {
class Image;
class MemoryImage;
} // namespace fw
namespace korvo::game::logic {
class TaskPlaceObjManager;
}

namespace korvo::game::scene {
class ObjRenderer;
} // namespace korvo::game::scene

namespace korvo::game::level {

class GameDesktop;

class TaskPlaceObjectRenderer : public scene::BasicGameRenderer,
                                public std::enable_shared_from_this<TaskPlaceObjectRenderer> {
public:
    static constexpr std::int32_t drawing_level = 502500000;
    static constexpr const char* skin_node = "menu/game/task/TaskElementPlaceObjects";
    static constexpr const char* disappearance_sound = "data/sound/game/TaskElementPlaceObjects/disappearance_start";

    TaskPlaceObjectRenderer(GameDesktop& desktop, std::weak_ptr<logic::TaskPlaceObjManager> manager);
    ~TaskPlaceObjectRenderer() override;

    bool expired() const override;
    void draw(fw::Graphics& g) override;
    void draw_shadow(fw::Graphics&) override {}
    void update(float dt) override;
    bool visible_while_paused() const override { return true; }

    // The outline and where its top-left corner stands in the scene (the place lesson
    // points there).
    const std::shared_ptr<fw::MemoryImage>& contour_image() const { return m_contour_image; }
    math::Point2F target_position() const { return m_contour_pos; }
    // A tip points at the object to move: star bursts along the outline, the skin's
    // number of them a few seconds apart.
    void start_tip();

    bool initialized() const { return m_initialized; }
    bool disappearing() const { return m_disappearing; }
    int tip_bursts_left() const { return m_times_left; }
    // Where the object's fading picture is drawn now (its top-left corner).
    math::Point2F moving_image_position() const;
    // Whether the point is on the outline, or (with_moving) on the object's picture inside it.
    bool hit(const math::Point2F& point, bool with_moving) const;

private:
    std::shared_ptr<logic::TaskPlaceObjManager> live_manager() const { return m_manager.lock(); }
    GameDesktop& game_desktop() const { return m_desktop; }
    void subscribe();
    void initialize();
    void update_tip();
    void on_click();
    void on_get_renderer(const logic::GameAction& action);

    GameDesktop& m_desktop;
    logic::GamePacketClient m_packets;
    std::weak_ptr<logic::TaskPlaceObjManager> m_manager;
    std::weak_ptr<scene::ObjRenderer> m_appear_renderer, m_moving_renderer;
    bool m_initialized = false;
    std::shared_ptr<fw::MemoryImage> m_contour_image;
    math::Point2F m_contour_pos{0.f, 0.f};
    std::shared_ptr<fw::MemoryImage> m_moving_image;
    math::Point2<int> m_contour_border{0, 0};
    std::shared_ptr<DisappearanceByAlpha> m_contour_fade;
    // The object's drawing point when the place was set up and now, its picture's
    // top-left corner then: the fading picture starts where the object was last seen.
    math::Point2F m_moving_pos_start{0.f, 0.f};
    math::Point2F m_moving_pos{0.f, 0.f};
    math::Point2F m_moving_scene_pos{0.f, 0.f};
    std::shared_ptr<DisappearanceByAlpha> m_moving_fade;
    AlphaParams m_fade_params;
    bool m_disappearing = false;
    // Tip bursts still to come and the game time of the next.
    int m_times_left = 0;
    float m_next_time;
};

} // namespace korvo::game::level
