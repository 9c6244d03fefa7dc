#pragma once
// The magnifying loupe a tip shows over a small object: a scene animation whose lens (its
// texture map "PRINTSCREEN") shows a picture of the scene around the object, taken once
// when the loupe appears. It follows the object, plays once, can be dismissed by a click
// after a short time, and then fades out. With the skin's "hide_cursor" it hides the
// cursor and keeps clicks off the level's objects while it lives.
//
//   if (tip_target_box_usable(*renderer))
//       desktop.add_renderer(TipLoupeRenderer::create(desktop, host, renderer_weak));
#include <cstdint>
#include <memory>

#include "engine/a3d/animation_render.h"
#include "game/logic/objects/game_packets.h"
#include "game/scene/renderers.h"
#include "k/math/rect.h"
#include "k/math/vector2.h"

namespace fw {
class Graphics;
class Image;
} // namespace fw
namespace korvo::engine::a3d {
class Animation;
}
namespace korvo::game::gui {
class CursorManager;
class ImagesCache;
}


namespace korvo::game::scene {

class ObjRenderer;

// What the loupe needs of the level's desktop beyond the drawing services.
class TipLoupeHost {
public:
    virtual ~TipLoupeHost() = default;
    // Draws the level's scene, without the HUD, into the context in scene coordinates.
    virtual void draw_scene(fw::Graphics& g) = 0;
    virtual bool enable_click_on_objs() const = 0;
    virtual void set_enable_click_on_objs(bool enable) = 0;
    // The screen system's cursors, or null.
    virtual gui::CursorManager* cursor_manager() const = 0;
};

// The common skin's node "menu/game/tip/loupe".
struct TipLoupeSettings {
    float hiding_time = 1.f;
    float cancel_by_click_time_min = 0.25f;
    math::Vector2I fragment_size{128, 128};
    bool hide_cursor = false;
};
TipLoupeSettings tip_loupe_settings();

inline constexpr const char* tip_loupe_animation_path = "data/Gui/Game/Tip/Loupe/animation.a3d";
inline constexpr const char* tip_loupe_texture_name = "PRINTSCREEN";

// Whether a box fits the captured fragment (both sides at most the fragment's). An empty
// box is logged and then measured as it is, so it fits.
bool tip_target_box_usable(const math::RectF& box, const math::Vector2I& fragment_size);
// The object's current bounding rectangle against the skin's fragment size.
bool tip_target_box_usable(const ObjRenderer& renderer);

// The scene drawn into a new picture of that size whose middle is the scene point centre:
// a render target on the device when there is one, a memory image otherwise.
std::shared_ptr<fw::Image> capture_scene_fragment(TipLoupeHost& host, const math::Point2I& centre,
                                                  const math::Vector2I& size);

class TipLoupeRenderer : public BasicGameRenderer {
public:
    // Loads the loupe's animation and starts it over the object.
    static std::shared_ptr<TipLoupeRenderer> create(GameInterface& desktop, const std::weak_ptr<TipLoupeHost>& host,
                                                    const std::weak_ptr<ObjRenderer>& target);

    // With the animation already loaded (null: none); the settings as read from the skin.
    TipLoupeRenderer(GameInterface& desktop, std::weak_ptr<TipLoupeHost> host, std::weak_ptr<ObjRenderer> target,
                     std::shared_ptr<engine::a3d::Animation> animation, const TipLoupeSettings& settings);
    ~TipLoupeRenderer() override;

    bool expired() const override;
    void draw(fw::Graphics& g) override;
    void draw_shadow(fw::Graphics&) override {}
    void update(float dt) override;
    bool visible_while_paused() const override { return true; }

    // A press on the scene: once the animation has played the minimum, the fade (re)starts.
    void on_click();

    const engine::a3d::AnimationRender& render() const { return m_render; }
    bool hiding() const { return m_hiding; }
    float hide_progress() const { return m_hide_progress; }
    // The captured scene fragment the lens shows (null when none was taken).
    const std::shared_ptr<fw::Image>& fragment() const { return m_fragment; }

private:
    void place_on_target();

    logic::GamePacketClient m_packets;
    std::weak_ptr<TipLoupeHost> m_host;
    std::weak_ptr<ObjRenderer> m_obj_renderer;
    engine::a3d::AnimationRender m_render;
    std::shared_ptr<fw::Image> m_fragment;
    TipLoupeSettings m_settings;
    bool m_hiding = false;
    float m_hide_progress = 0.f;
    bool m_cursor_hidden = false;
    bool m_clicks_switched_off = false;
};

// The loupe's start sound, loaded (not played) while the level loads.
void preload_tip_loupe_sounds(gui::ImagesCache& cache);

} // namespace korvo::game::scene
