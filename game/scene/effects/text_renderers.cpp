/*
 * Draws short texts that rise and fade, and makes the two pop-ups for score won and lost. A
 * factory picks the font and colour from the common skin and returns the text for the caller to
 * add; after that update() moves it and draw() paints it until its life runs out. A text without a
 * font expires at once, so a missing font costs the pop-up and nothing else.
 */
#include "game/scene/effects/text_renderers.h"

#include <cmath>
#include <utility>

#include "engine/gui/skin.h"
#include "framework/font.h"
#include "framework/graphics.h"
#include "game/logic/objects/game_action.h"
#include "game/scene/game_interface.h"
#include "k/log.h"
#include "k/substitute.h"

namespace korvo::game::scene {

TextRenderer::TextRenderer(GameInterface& desktop, std::int32_t plane, std::vector<std::wstring> lines,
                           const math::Point2F& position, std::shared_ptr<fw::Font> font, const fw::Color& color)
    : BasicGameRenderer(desktop, plane, levels_drawing::text), m_packets(desktop.packet_sender()),
      m_lines(std::move(lines)), m_position(position), m_color(color), m_font(std::move(font))
{
    soft_check(m_font != nullptr, "m_font");
    if (m_packets.linked())
        m_packets.subscribe(logic::game_action_scene_idle_query, [this](const logic::GameAction& action) {
            // Only false is ever written, so an objection already made by another subscriber is
            // kept.
            auto* data = action.data<logic::GameActionData_Bool>();
            if (!soft_check(data != nullptr, "data"))
                return;
            if (!m_lets_level_complete)
                data->value = false;
        });
}

void TextRenderer::update(float dt)
{
    m_life -= dt;
    // The rate is -255 / 3 = -85 a second, so after 1 s the alpha is 170 and the text has risen 15
    // pixels. The clamp keeps a long last step from giving a negative alpha.
    m_alpha = std::max(0.f, m_alpha + m_alpha_rate * dt);
    m_position.y -= rise_speed * dt;
}

void TextRenderer::draw(fw::Graphics& g)
{
    if (!m_font)
        return;
    g.SetDrawMode(fw::DRAWMODE_NORMAL);
    g.SetFont(m_font);
    // The fading alpha replaces the one in m_color, which has no effect on the drawing.
    g.SetColor(fw::Color(m_color.m_red, m_color.m_green, m_color.m_blue, int(m_alpha)));
    // The block grows upwards from the last line, each line centred on x.
    float y = m_position.y;
    // Walks from the last line to the first: with two lines of height 20 and y = 100, the second
    // is drawn at 100 and the first at 80.
    for (auto it = m_lines.rbegin(); it != m_lines.rend(); ++it) {
        const float width = float(m_font->string_width(*it));
        g.DrawString(*it, int(std::trunc(m_position.x - width / 2.f)), int(std::trunc(y)));
        y -= float(m_font->height());
    }
}

// The fallback serves both a missing skin and a missing text: 12 becomes "+12!".
std::wstring pop_up_score_text(int score)
{
    const engine::Skin* skin = engine::skin();
    if (skin && skin->text_exist("menu/game/pop_up_score")) {
        korvo::TextSubstitutions subs;
        subs.set(std::wstring(L"%score%"), std::to_wstring(score));
        return skin->text_format("menu/game/pop_up_score", subs);
    }
    return L"+" + std::to_wstring(score) + L"!";
}

std::shared_ptr<TextRenderer> create_pop_up_score(GameInterface& desktop, int score, const math::Point2I& point)
{
    std::shared_ptr<fw::Font> font;
    fw::Color color(255, 255, 255, 255);
    if (const engine::Skin* common = engine::common_skin()) {
        font = common->font_no_throw("pop_up_score");
        const std::string node = "menu/game/text_colors/pop_up_score";
        // A missing colour is reported and white stays; create_pop_up_loss() accepts a missing one
        // silently.
        if (soft_check(common->value_exist(node, "color"),
                       "common_skin().value_exist(\"menu/game/text_colors/pop_up_score\", \"color\")"))
            color = common->color(node);
    }
    return std::make_shared<TextRenderer>(desktop, foreground_plane,
                                          std::vector<std::wstring>{pop_up_score_text(score)},
                                          math::Point2F{float(point.x), float(point.y)}, font, color);
}

// The loss is given as a positive amount, since the minus sign is put in front of it: 5 shows
// "-5".
std::shared_ptr<TextRenderer> create_pop_up_loss(GameInterface& desktop, int loss, const math::Point2I& point)
{
    std::shared_ptr<fw::Font> font;
    fw::Color color(255, 90, 70, 255);
    if (const engine::Skin* common = engine::common_skin()) {
        font = common->font_no_throw("pop_up_score");
        if (common->value_exist("menu/game/text_colors/pop_up_loss", "color"))
            color = common->color("menu/game/text_colors/pop_up_loss");
    }
    return std::make_shared<TextRenderer>(desktop, foreground_plane, std::vector<std::wstring>{L"-" + std::to_wstring(loss)},
                                          math::Point2F{float(point.x), float(point.y)}, font, color);
}

} // namespace korvo::game::scene
