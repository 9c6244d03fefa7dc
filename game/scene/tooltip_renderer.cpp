/*
 * Draws a requested tooltip once into a memory image and then shows that image through a fade in,
 * a hold and a fade out. render_tooltip chooses the text, places the tooltip in a box and returns
 * the image with its position; TooltipRenderer takes that picture over. update advances one phase
 * at a time, and draw tests the phases in the same order, so the two must be changed together. The
 * request is also an output: the constructor puts an interface into it through which the game
 * logic can close the tooltip.
 */
#include "game/scene/tooltip_renderer.h"
#include <string>
#include "data_access/config.h"
#include "game/gui/drawing_utils.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <ostream>
#include <limits>

#include "engine/gui/skin.h"
#include "engine/gui/tooltip.h"
#include "framework/graphics.h"
#include "game/gui/tooltips.h"
#include "game/logic/game/game.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/tooltips.h"
#include "game/scene/game_interface.h"
#include "game/scene/obj_titles.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

namespace korvo::game::scene {

namespace {

korvo::LogChannel log_tooltip_renderer("Game.TooltipRenderer", korvo::log_kind_error);

// Counts constructed renderers that are not yet destroyed, so an expired one is included until its
// owner lets it go.
int g_living = 0;
// As a speed this means that the fade reaches its target in a single update.
constexpr float instant = std::numeric_limits<float>::infinity();

AlphaFade fade_of(const std::string& node, float from, float to_default)
{
    const engine::Skin* skin = engine::common_skin();
    // Both values must be present; a node with just one of them is ignored and the fade jumps to
    // the default target.
    if (skin && skin->value_exist(node, "alpha_dst") && skin->value_exist(node, "alpha_speed"))
        return AlphaFade(from, skin->float_value(node, "alpha_dst"), skin->float_value(node, "alpha_speed"));
    return AlphaFade(from, to_default, instant);
}

float life_time(const std::string& skin_path)
{
    const engine::Skin* skin = engine::skin();
    return skin ? skin->float_value(skin_path, "life_time", 10.f) : 10.f;
}

} // namespace

void AlphaFade::update(float dt)
{
    if (finished())
        return;
    // An infinite speed takes the whole remaining distance directly, because infinity times a dt
    // of zero would be NaN. Otherwise, at speed 510 and a dt of 0.1, the step is 51.
    const float step = std::isinf(m_speed) ? std::fabs(m_to - m_alpha) : m_speed * dt;
    // Works in both directions, and min or max stops the value exactly on the target however large
    // the step is.
    m_alpha = m_to > m_alpha ? std::min(m_to, m_alpha + step) : std::max(m_to, m_alpha - step);
}

void AlphaFade::draw(fw::Graphics& g, const fw::MemoryImage& image, const math::Point2I& at) const
{
    // The colour settings are confined to this push and pop, so what is drawn next is not tinted.
    g.PushState();
    g.SetColorizeImages(true);
    // The target comes from the skin and may lie outside the byte range, so alpha is clamped here.
    g.SetColor(fw::Color(255, 255, 255, std::clamp(int(m_alpha), 0, 255)));
    g.DrawImage(const_cast<fw::MemoryImage*>(&image), float(at.x), float(at.y));
    g.PopState();
}

std::wstring tooltip_text(const logic::GameActionCreateTooltip& request)
{
    // Ready text wins over both lookups, and the check below does not apply to it.
    if (!request.text.empty())
        return request.text;
    // True when exactly one source is given, and a failure does not stop the lookup. With both,
    // the skin path wins; with neither, the text is empty and render_tooltip makes no picture.
    soft_check(!request.text_skin_path.empty() ^ !request.obj_title_key.empty(),
               "!data.text_skin_path.empty() ^ !data.obj_title_key.empty()");
    const engine::Skin* skin = engine::skin();
    if (!request.text_skin_path.empty())
        return skin ? skin->text(request.text_skin_path) : std::wstring();
    if (!request.obj_title_key.empty() && obj_title_exists(request.obj_title_key))
        return obj_title_text(request.obj_title_key);
    return {};
}

math::RectI tooltip_fit_box(const logic::GameActionCreateTooltip& request, const math::RectI& whole,
                            const math::RectI& free)
{
    // The free area counts only if the request asks for it and it is not empty; otherwise the
    // tooltip is fitted into the whole.
    return request.box && !free.empty() ? free : whole;
}

// Every failure returns a picture without an image, which TooltipRenderer::expired() treats as
// already over. Callers can therefore pass the result on without testing it.
TooltipPicture render_tooltip(const logic::GameActionCreateTooltip& request, const math::RectI& box)
{
    TooltipPicture picture;
    const std::wstring text = tooltip_text(request);
    if (text.empty())
        return picture;
    // A skin that cannot make the tooltip (none loaded, a broken node) raises: the
    // tooltip is then left out, never thrown through the level's action handler.
    std::shared_ptr<engine::TextTooltip> tooltip;
    try {
        tooltip = engine::make_text_tooltip(request.skin_path, text);
    } catch (const std::exception& e) {
        log_tooltip_renderer.entry() << "tooltip " << request.skin_path << ": " << e.what() << std::endl;
    }
    if (!tooltip)
        return picture;
    // One non-zero coordinate is enough to choose the shifted placement; exactly (0, 0) leaves it
    // to place_in_box.
    if (request.shift != math::Vector2F(0, 0))
        gui::fit_tooltip(*tooltip, math::Point2F(float(request.position.x), float(request.position.y)),
                         request.shift.x, request.shift.y, box);
    else
        gui::place_in_box(*tooltip, request.position.x, request.position.y, 20, box);
    // The placement is kept apart from the image: the tooltip is drawn at (0, 0) below, and draw
    // adds this position when it shows the picture.
    picture.position = tooltip->position();
    const auto size = tooltip->dimensions();
    if (size.x <= 0 || size.y <= 0)
        return picture;
    picture.image = std::make_shared<fw::MemoryImage>(size.x, size.y);
    picture.image->Clear();
    fw::Graphics g(picture.image.get());
    tooltip->draw_to(g, 0, 0);
    picture.image->CommitBits();
    return picture;
}

TooltipRenderer::TooltipRenderer(GameInterface& desktop, logic::GameActionCreateTooltip& request,
                                 TooltipPicture picture)
    : BasicGameRenderer(desktop, foreground_plane, levels_drawing::tooltip),
      m_creation_time(desktop.game_time()),
      m_picture(std::move(picture)),
      m_life(life_time(request.skin_path)),
      m_appearance(fade_of(request.skin_path + "/AppearanceByAlphaParams", 0.f, 255.f)),
      m_disappearance(0.f, 0.f, instant),
      m_expiry(request.owner)
{
    m_disappearance = fade_of(request.skin_path + "/DisappearanceByAlphaParams", m_appearance.target(), 0.f);
    m_tooltip_interface = std::make_shared<logic::TooltipInterface>([this] { close(); });
    // The interface is shared and can outlive this renderer, while its handler captures this; the
    // destructor therefore replaces the handler.
    request.tooltip_interface = m_tooltip_interface;
    ++g_living;
    if (logic::GamePacketSender* sender = desktop.packet_sender()) {
        m_packet_client.set_sender(sender);
        m_packet_client.subscribe(logic::game_action_select_press, [this](const logic::GameAction&) {
            // The click that asked for the tooltip must not close it in the same frame.
            if (this->desktop().game_time() != m_creation_time)
                close();
        });
    }
}

TooltipRenderer::~TooltipRenderer()
{
    --g_living;
    // The logic's hide must not reach a renderer that is gone.
    if (m_tooltip_interface)
        m_tooltip_interface->hide_tooltip_handler = [] {};
}

int TooltipRenderer::living() { return g_living; }

bool TooltipRenderer::expired() const
{
    // A tooltip that never had a picture ends here, without telling the owner.
    if (!m_picture.image)
        return true;
    // Both the hold and the fade out must be over.
    if (m_life > 0.f || !m_disappearance.finished())
        return false;
    if (!m_expiry_told) {
        // Set before the handler runs, so that the owner is told once even if the handler leads
        // back into expired() or the desktop asks again. The owner is held weakly and may be gone.
        m_expiry_told = true;
        if (const auto owner = m_expiry.lock())
            if (owner->on_tooltip_expired_handler)
                owner->on_tooltip_expired_handler();
    }
    return true;
}

// Each call advances one phase and time left over is not carried on: a life of 0.1 with a dt of
// 0.25 drops to -0.15, and the fade out starts with the next call. A life of zero or less skips
// the hold.
void TooltipRenderer::update(float dt)
{
    if (!m_appearance.finished())
        m_appearance.update(dt);
    else if (m_life > 0.f)
        m_life -= dt;
    else if (!m_disappearance.finished())
        m_disappearance.update(dt);
}

void TooltipRenderer::draw(fw::Graphics& g)
{
    // Switching tooltips off only hides the picture; update goes on counting its time.
    if (!m_picture.image || !desktop().tooltips_enabled())
        return;
    if (!m_appearance.finished()) {
        m_appearance.draw(g, *m_picture.image, m_picture.position);
    } else if (m_life > 0.f) {
        // The hold draws the image without any alpha, so a fade in that stopped below 255 would be
        // followed by a visible jump. The check logs that and the image is drawn anyway.
        soft_check(m_appearance.target() == 255.f, "m_appearance->params().alpha_dst == 255");
        g.DrawImage(m_picture.image.get(), float(m_picture.position.x), float(m_picture.position.y));
    } else if (!m_disappearance.finished()) {
        m_disappearance.draw(g, *m_picture.image, m_picture.position);
    }
}

} // namespace korvo::game::scene
