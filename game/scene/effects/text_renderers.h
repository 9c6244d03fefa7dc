#pragma once
// Texts in the level scene: lines that rise slowly and fade out within three seconds (the
// pop-up score of taken objects, purses and coins).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/images/color.h"
#include "game/logic/objects/game_packets.h"
#include "game/scene/renderers.h"
#include "k/math/vector2.h"

namespace fw {
class Font;
}

namespace korvo::game::scene {

class TextRenderer : public BasicGameRenderer {
public:
    static constexpr float life_time = 3.f;   // seconds
    static constexpr float rise_speed = 15.f; // pixels per second, upwards

    TextRenderer(GameInterface& desktop, std::int32_t plane, std::vector<std::wstring> lines,
                 const math::Point2F& position, std::shared_ptr<fw::Font> font, const fw::Color& color);

    bool expired() const override { return !m_font || m_life <= 0.f; }
    void draw(fw::Graphics& g) override;
    void draw_shadow(fw::Graphics&) override {}
    void update(float dt) override;
    bool visible_while_paused() const override { return false; }

    // False holds the level-complete sequence back while the text lives.
    void set_lets_level_complete(bool lets) { m_lets_level_complete = lets; }
    bool lets_level_complete() const { return m_lets_level_complete; }

    float alpha() const { return m_alpha; }
    float life() const { return m_life; }
    const math::Point2F& position() const { return m_position; }
    const std::vector<std::wstring>& lines() const { return m_lines; }

private:
    logic::GamePacketClient m_packets;
    bool m_lets_level_complete = true;
    std::vector<std::wstring> m_lines;
    math::Point2F m_position;
    float m_life = life_time;
    fw::Color m_color;
    std::shared_ptr<fw::Font> m_font;
    float m_alpha = 255.f;
    float m_alpha_rate = -255.f / life_time;
};

// The text that shows a won score at a scene point, in the foreground: the application
// skin's "menu/game/pop_up_score" with "%score%" replaced, else "+<score>!"; the common
// skin's font "pop_up_score" and colour "menu/game/text_colors/pop_up_score".
std::shared_ptr<TextRenderer> create_pop_up_score(GameInterface& desktop, int score, const math::Point2I& point);
// The same text; it is also the one the purse makes.
std::wstring pop_up_score_text(int score);
// The text that shows a score lost at a scene point (a foul that costs score): "-<loss>"
// in the pop-up font, in the common skin's colour "menu/game/text_colors/pop_up_loss"
// (a warm red without it).
std::shared_ptr<TextRenderer> create_pop_up_loss(GameInterface& desktop, int loss, const math::Point2I& point);

} // namespace korvo::game::scene
