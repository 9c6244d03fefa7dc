#pragma once
// A tooltip the level logic asks for (a GameActionCreateTooltip): the tooltip control is
// rendered once into a picture beside the point, fades in, stays for the skin's life
// time and fades out; a click closes it, and so does the logic through the tooltip
// interface it gets back. When it has gone the logic's expiry notice is called.
#include <memory>
#include <string>

#include "game/logic/objects/game_packets.h"
#include "game/scene/renderers.h"
#include "k/math/rect.h"
#include "k/math/vector2.h"

namespace fw {
class MemoryImage;
}
namespace korvo::game::logic {
class GameActionCreateTooltip;
class TooltipInterface;
class TooltipManagerInterface;
} // namespace korvo::game::logic

namespace korvo::game::scene {

// A fade of a picture's alpha from one value to another at a speed per second; an
// infinite speed reaches the target at once.
class AlphaFade {
public:
    AlphaFade(float alpha_from, float alpha_to, float speed) : m_alpha(alpha_from), m_to(alpha_to), m_speed(speed) {}
    void update(float dt);
    bool finished() const { return m_alpha == m_to; }
    float alpha() const { return m_alpha; }
    float target() const { return m_to; }
    void draw(fw::Graphics& g, const fw::MemoryImage& image, const math::Point2I& at) const;

private:
    float m_alpha, m_to, m_speed;
};

// The text a tooltip request shows: its own text, else the language text of its key,
// else the object title it names (empty when none resolves; logged when it names both
// a key and a title or neither).
std::wstring tooltip_text(const logic::GameActionCreateTooltip& request);
// Where a requested tooltip must fit: the free part of the desktop (what the HUD's panel
// leaves) when the request asks for it, as it does unless told otherwise; else the whole.
math::RectI tooltip_fit_box(const logic::GameActionCreateTooltip& request, const math::RectI& whole,
                            const math::RectI& free);

struct TooltipPicture {
    std::shared_ptr<fw::MemoryImage> image;
    math::Point2I position{0, 0};
};
// The tooltip control of the request, placed beside its point inside the box and drawn
// into a picture; no picture without text.
TooltipPicture render_tooltip(const logic::GameActionCreateTooltip& request, const math::RectI& box);

class TooltipRenderer : public BasicGameRenderer {
public:
    // Hands the logic its tooltip interface through the request.
    TooltipRenderer(GameInterface& desktop, logic::GameActionCreateTooltip& request, TooltipPicture picture);
    ~TooltipRenderer() override;

    bool expired() const override;
    void draw(fw::Graphics& g) override;
    void draw_shadow(fw::Graphics&) override {}
    void update(float dt) override;
    bool visible_while_paused() const override { return false; }

    float life() const { return m_life; }
    void close() { m_life = 0.f; }
    static int living();
    const TooltipPicture& picture() const { return m_picture; }

private:
    logic::GamePacketClient m_packet_client;
    float m_creation_time;
    TooltipPicture m_picture;
    float m_life;
    AlphaFade m_appearance;
    AlphaFade m_disappearance;
    std::shared_ptr<logic::TooltipInterface> m_tooltip_interface;
    std::weak_ptr<logic::TooltipManagerInterface> m_expiry;
    mutable bool m_expiry_told = false;
};

} // namespace korvo::game::scene
