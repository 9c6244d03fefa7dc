#pragma once
// A tooltip the level logic asks for, in the scene: the tooltip control is rendered once
// into an image, faded in, held for its life, faded out; a left click closes it (not the
// click that made it), and the logic can close it through the interface it gets back.
#include <cstdint>
#include <memory>
#include <string>

#include "game/logic/objects/game_packets.h"
#include "game/scene/renderers.h"
#include "k/math/vector2.h"

namespace fw {
class MemoryImage;
}
namespace korvo::game::logic {
class GameActionCreateTooltip;
class TooltipInterface;
class TooltipManagerInterface;
} // namespace korvo::game::logic

namespace korvo::game::gui {

class TooltipRenderer : public BasicGameRenderer {
public:
    TooltipRenderer(GameInterface& desktop, logic::GameActionCreateTooltip& request);
    ~TooltipRenderer() override;

    // Without a text at once; otherwise once faded out, and then the logic is told.
    bool expired() const override;
    void draw(fw::Graphics& g) override;
    void draw_shadow(fw::Graphics&) override {}
    void update(float dt) override;
    bool visible_while_paused() const override { return false; }

    void close() { m_life = 0.f; }
    float life() const { return m_life; }
    float alpha() const;
    const math::Point2I& position() const { return m_position; }
    const std::shared_ptr<fw::MemoryImage>& image() const { return m_image; }
    static int living();

private:
    void render(const logic::GameActionCreateTooltip& request, const std::wstring& text);
    void subscribe();

    struct Fade {
        float alpha = 0.f;
        float target = 255.f;
        float speed = -1.f; // alpha per second; below 0: at once
        bool finished() const { return alpha == target; }
        void update(float dt);
    };

    logic::GamePacketClient m_packets;
    float m_creation_time = 0.f;
    std::shared_ptr<fw::MemoryImage> m_image;
    math::Point2I m_position{0, 0};
    float m_life = 0.f;
    Fade m_appearance;
    Fade m_disappearance;
    std::shared_ptr<logic::TooltipInterface> m_tooltip_interface;
    std::weak_ptr<logic::TooltipManagerInterface> m_expiry_notification;
    mutable bool m_notified = false;
};

} // namespace korvo::game::gui
