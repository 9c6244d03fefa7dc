#pragma once
// How a taken object leaves the scene. The logic object is gone at once; these renderers
// work on a picture of it taken just before: the shadow fades, and either the picture
// fades while stars sparkle along its outline, or an outline fades in around it and a
// brush then erases picture and outline together along a recorded path.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/gui/animation_spot.h"
#include "game/logic/level/position.h"
#include "game/logic/objects/game_packets.h"
#include "game/scene/brush/brush_effect.h"
#include "game/scene/stars/star_effects.h"
#include "k/math/vector2.h"

namespace fw {
class MemoryImage;
}

namespace korvo::game::scene {

class AppearanceByAlpha;
class ObjDrawer;

// The shadow's fade: the base of the object disappearances, never made on its own.
class ObjDisappearanceBasicRenderer : public EffectRendererBasic {
public:
    ObjDisappearanceBasicRenderer(GameInterface& desktop, std::int32_t plane, std::int32_t level,
                                  const ObjDrawer& drawer);

    bool expired() const override { return shadow_alpha() <= 0.f; }
    void draw(fw::Graphics&) override {}
    void draw_shadow(fw::Graphics& g) override;
    void update(float dt) override { fade_shadow(dt); }
    bool visible_while_paused() const override { return true; }

    // 0 to 1.
    float shadow_alpha() const { return m_shadow_alpha; }

protected:
    void fade_shadow(float dt);

private:
    std::shared_ptr<fw::MemoryImage> m_shadow_image;
    engine::AnimationSpot m_shadow_spot;
    float m_shadow_alpha = 0.f;
};

// The picture fades out while stars sparkle along its outline; the level may not end
// while it plays.
class ObjDisappearanceByContourAndAlphaRenderer : public ObjDisappearanceBasicRenderer {
public:
    ObjDisappearanceByContourAndAlphaRenderer(GameInterface& desktop, std::int32_t plane, const ObjDrawer& drawer,
                                              const StarEntries& stars, const logic::Position& position,
                                              std::int32_t level);

    bool expired() const override { return m_picture_alpha <= 0.f && shadow_alpha() <= 0.f; }
    void draw(fw::Graphics& g) override;
    void update(float dt) override;

    float picture_alpha() const { return m_picture_alpha; }
    const math::Point2F& picture_pos() const { return m_last_pos; }
    // Alpha units lost per second ("effect_take_obj/@alpha_speed").
    static float alpha_speed();

private:
    std::shared_ptr<fw::MemoryImage> m_picture;
    logic::Position m_position;
    logic::GamePacketClient m_packets;
    math::Vector2F m_offset{0.f, 0.f};
    math::Point2F m_last_pos{0.f, 0.f};
    float m_picture_alpha = 255.f;
};

// The picture erased under a brush that follows a recorded path.
class DisappearanceByBrushRenderer : public BasicGameRenderer {
public:
    DisappearanceByBrushRenderer(GameInterface& desktop, std::int32_t plane, std::int32_t level,
                                 std::shared_ptr<fw::MemoryImage> image, const math::Point2F& position,
                                 const std::string& brush_data_path, float duration);

    bool expired() const override { return m_brush.finished(); }
    void draw(fw::Graphics& g) override;
    void draw_shadow(fw::Graphics&) override {}
    void update(float dt) override { m_brush.update(dt); }
    bool visible_while_paused() const override { return true; }

    // Where the brush is in the scene.
    math::Point2F brush_pos() const;
    const math::Point2F& position() const { return m_position; }

private:
    math::Point2F m_position;
    BrushEffect m_brush;
};

// An outline fades in around the picture while the shadow fades; then picture and outline
// become one image that a brush wipe erases (a DisappearanceByBrushRenderer and the brush
// drawn on top of it).
class ObjDisappearanceByBrushWithContourRenderer : public ObjDisappearanceBasicRenderer {
public:
    // An empty picture takes the drawer's current presentation at its scene position.
    ObjDisappearanceByBrushWithContourRenderer(GameInterface& desktop, std::int32_t plane, std::int32_t level,
                                               const ObjDrawer& drawer, const std::string& skin_path,
                                               std::shared_ptr<fw::MemoryImage> picture,
                                               const math::Point2F& picture_pos);
    ~ObjDisappearanceByBrushWithContourRenderer() override;

    bool expired() const override { return m_contour_appearance == nullptr; }
    void draw(fw::Graphics& g) override;
    void update(float dt) override;

    bool launched() const { return m_launched; }

private:
    void launch_wipe();

    std::string m_skin_path;
    std::shared_ptr<fw::MemoryImage> m_picture;
    math::Point2F m_picture_pos;
    math::Point2F m_contour_pos{0.f, 0.f};
    std::shared_ptr<fw::MemoryImage> m_contour;
    std::unique_ptr<AppearanceByAlpha> m_contour_appearance;
    bool m_launched = false;
};

// A whole-number position is drawn pixel for pixel, any other with the sub-pixel draw.
void draw_picture_at(fw::Graphics& g, fw::Image* image, const math::Point2F& at, int alpha);

} // namespace korvo::game::scene
