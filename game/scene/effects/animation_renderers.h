#pragma once
// Two small scene renderers: a catalogue presentation played at a place of the level when
// the logic announces an animation, and the brush picture that follows a brush wipe.
#include <cstdint>
#include <memory>
#include <string>

#include "game/logic/level/position.h"
#include "game/logic/objects/game_packets.h"
#include "game/scene/renderers.h"
#include "k/math/vector2.h"

namespace fw {
class Image;
}
namespace korvo::game::logic {
class PresentationData;
}

namespace korvo::game::scene {

class DisappearanceByBrushRenderer;
class ObjDrawer;

class AnimationRenderer : public BasicGameRenderer {
public:
    AnimationRenderer(GameInterface& desktop, const std::string& presentation_id, const logic::Position& position,
                      float play_time);
    ~AnimationRenderer() override;

    // Once the presentation has played for its play time; at once without a presentation.
    bool expired() const override;
    void draw(fw::Graphics& g) override;
    void draw_shadow(fw::Graphics&) override {}
    void update(float dt) override;
    bool visible_while_paused() const override { return true; }

    // Young: it has not yet played for its play time; the level may not end meanwhile.
    bool young() const { return m_drawer_made && m_age < m_play_time; }

private:
    logic::GamePacketClient m_packets;
    std::unique_ptr<ObjDrawer> m_drawer;
    logic::Position m_position;
    std::shared_ptr<logic::PresentationData> m_presentation;
    float m_play_time = 0.f;
    float m_age = 0.f;
    bool m_drawer_made = false;
};

class BrushRenderer : public BasicGameRenderer {
public:
    BrushRenderer(GameInterface& desktop, std::int32_t plane, std::weak_ptr<DisappearanceByBrushRenderer> wipe,
                  std::shared_ptr<fw::Image> image, const math::Vector2I& shift);

    bool expired() const override;
    void draw(fw::Graphics& g) override;
    void draw_shadow(fw::Graphics&) override {}
    void update(float) override {}
    bool visible_while_paused() const override { return true; }

    // Where the brush picture's top-left corner is drawn; false when the wipe has gone.
    bool image_pos(math::Point2F& out) const;

private:
    std::weak_ptr<DisappearanceByBrushRenderer> m_wipe;
    std::shared_ptr<fw::Image> m_image;
    math::Vector2I m_shift;
};

} // namespace korvo::game::scene
