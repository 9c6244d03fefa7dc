/*
 * Shows a tooltip as a picture made once and then faded in, held and faded out. The constructor
 * finds the text, has render() lay out a real tooltip control and paint it into m_image, and
 * subscribes to the scene's actions; the control is not needed after that. update(), draw() and
 * alpha() test the phases in the same order, appearance, life, disappearance, and must stay in
 * step. Having no image is the one sign of failure: with no text or a failed render, expired() is
 * true from the start.
 */
#include "game/scene/effects/tooltip_renderer.h"

#include <algorithm>
#include <exception>
#include <ostream>
#include <string>

#include "data_access/config.h"
#include "engine/gui/skin.h"
#include "engine/gui/tooltip.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/tooltips.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/tooltips.h"
#include "game/scene/game_interface.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

namespace korvo::game::gui {
namespace {

engine::ConfigValueReadOnly<bool> cfg_debug_out("debug/@debug_out", false);
// Raised in the constructor and lowered in the destructor; it is a plain integer without locking.
// The debug output in draw() prints it.
int living_tooltips = 0;
korvo::LogChannel log_tooltips("Game.TooltipRenderer", korvo::log_kind_error);

// "alpha_dst" and "alpha_speed" of the node; without the node the fade is immediate.
void read_fade(const std::string& node, float from, float default_target, float& alpha, float& target, float& speed)
{
    alpha = from;
    target = default_target;
    // A negative speed marks an immediate fade, which Fade::update() ends in one step. Both
    // attributes must exist; one alone is ignored.
    speed = -1.f;
    const engine::Skin* skin = engine::common_skin();
    if (skin && skin->value_exist(node, "alpha_dst") && skin->value_exist(node, "alpha_speed")) {
        target = skin->float_value(node, "alpha_dst", default_target);
        speed = skin->float_value(node, "alpha_speed", 255.f);
    }
}

// The first source present wins: the ready text, then the skin path, then the object's title.
// Without a ready text exactly one of the other two is expected; if both are given this is
// reported and the skin path is used. An empty result leaves the tooltip without an image.
std::wstring tooltip_text(const logic::GameActionCreateTooltip& request)
{
    if (!request.text.empty())
        return request.text;
    soft_check(!request.text_skin_path.empty() ^ !request.obj_title_key.empty(),
               "!data.text_skin_path.empty() ^ !data.obj_title_key.empty()");
    const engine::Skin* skin = engine::skin();
    if (!skin)
        return {};
    if (!request.text_skin_path.empty())
        return skin->text(request.text_skin_path);
    if (!request.obj_title_key.empty() && skin->text_exist(request.obj_title_key))
        return skin->text(request.obj_title_key);
    return {};
}

} // namespace

int TooltipRenderer::living() { return living_tooltips; }

void TooltipRenderer::Fade::update(float dt)
{
    // Lands exactly on the target instead of stepping past it. From 0 to 255 at speed 510 with dt
    // 0.1 each step is 51, and the fifth, with 51 left, sets 255.
    if (speed < 0.f || speed * dt >= std::abs(target - alpha)) {
        alpha = target;
        return;
    }
    alpha += (target > alpha ? 1.f : -1.f) * speed * dt;
}

TooltipRenderer::TooltipRenderer(GameInterface& desktop, logic::GameActionCreateTooltip& request)
    : BasicGameRenderer(desktop, foreground_plane, levels_drawing::tooltip), m_packets(desktop.packet_sender()),
      m_creation_time(desktop.game_time()), m_expiry_notification(request.owner)
{
    ++living_tooltips;
    m_tooltip_interface = std::make_shared<logic::TooltipInterface>([this] { close(); });
    // Handed back through the request before any text is looked for, so the caller gets it even
    // when no image is made.
    request.tooltip_interface = m_tooltip_interface;
    const engine::Skin* app_skin = engine::skin();
    // The life comes from the application skin, while the fades are read from the common skin.
    m_life = app_skin ? app_skin->float_value(request.skin_path, "life_time", 10.f) : 10.f;

    const std::wstring text = tooltip_text(request);
    if (!text.empty())
        try {
            render(request, text);
        } catch (const std::exception& e) {
            // A skin that cannot make the tooltip leaves it without an image: it goes at
            // its first check instead of taking the level down.
            log_tooltips.entry() << "tooltip " << request.skin_path << ": " << e.what() << std::endl;
            m_image.reset();
        }
    subscribe();
}

void TooltipRenderer::render(const logic::GameActionCreateTooltip& request, const std::wstring& text)
{
    GameInterface& desktop = this->desktop();
    auto tooltip = engine::make_text_tooltip(request.skin_path, text);
    const math::RectI box = request.box != 0 ? desktop.free_rect() : desktop.desktop_rect();
    // A shift in either direction selects placement by the shift; only when both are zero is the
    // tooltip placed by the position alone.
    if (request.shift.x != 0.f || request.shift.y != 0.f)
        lib::fit_tooltip(*tooltip, {float(request.position.x), float(request.position.y)}, request.shift.x,
                         request.shift.y, box);
    else
        lib::place_in_box(*tooltip, request.position.x, request.position.y, 20, box);
    engine::Control* parent = desktop.tooltip_parent();
    // A child of the parent only for measuring and drawing; it is detached below, before the local
    // pointer lets it go.
    if (parent)
        parent->add_child(tooltip.get());
    m_position = {tooltip->position().x, tooltip->position().y};
    const auto size = tooltip->dimensions();
    // At least one pixel each way, so an empty control still gives a valid image size.
    m_image = std::make_shared<fw::MemoryImage>(std::max(size.x, 1), std::max(size.y, 1));
    m_image->Fill(0);
    {
        fw::Graphics g(m_image.get());
        tooltip->draw_to(g, 0, 0);
    }
    if (parent)
        tooltip->detach();
    read_fade(request.skin_path + "/AppearanceByAlphaParams", 0.f, 255.f, m_appearance.alpha, m_appearance.target,
              m_appearance.speed);
    // Starts from the alpha at which the appearance ends, so this must be read second. An
    // appearance target of 200 makes the fade-out begin at 200.
    read_fade(request.skin_path + "/DisappearanceByAlphaParams", m_appearance.target, 0.f, m_disappearance.alpha,
              m_disappearance.target, m_disappearance.speed);
}

void TooltipRenderer::subscribe()
{
    if (m_packets.linked()) {
        m_packets.subscribe(logic::game_action_scene_idle_query, [](const logic::GameAction& action) {
            // A tooltip always lets the level end; it only checks its question.
            soft_check(action.data<logic::GameActionData_Bool>() != nullptr, "data");
        });
        m_packets.subscribe(logic::game_action_select_press, [this](const logic::GameAction&) {
            // The click that made the tooltip in this frame does not close it.
            if (this->desktop().game_time() != m_creation_time)
                close();
        });
    }
}

TooltipRenderer::~TooltipRenderer() { --living_tooltips; }

float TooltipRenderer::alpha() const
{
    if (!m_appearance.finished())
        return m_appearance.alpha;
    if (m_life > 0.f)
        return 255.f;
    return m_disappearance.alpha;
}

// Not a plain query despite const: the first call after the fade-out has finished also tells the
// owner, if it still exists. A tooltip without an image returns earlier and tells nobody.
bool TooltipRenderer::expired() const
{
    if (!m_image)
        return true;
    if (!m_disappearance.finished())
        return false;
    if (!m_notified) {
        // Set before the handler runs, so a handler that leads back here does not get called
        // twice.
        m_notified = true;
        if (const auto owner = m_expiry_notification.lock(); owner && owner->on_tooltip_expired_handler)
            owner->on_tooltip_expired_handler();
    }
    return true;
}

// One phase advances per update, and time left over from it is not passed to the next. The life
// starts to count after the appearance has ended.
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
    // Switched-off tooltips are just not painted; update() still ages them, so they expire as
    // usual.
    if (!m_image || !desktop().tooltips_enabled())
        return;
    if (!m_appearance.finished())
        lib::draw_image_at(g, m_image.get(), m_position, int(m_appearance.alpha));
    else if (m_life > 0.f) {
        // The held picture is drawn without an alpha, so an appearance ending at 200 would jump to
        // full strength here; such a skin is reported.
        soft_check(m_appearance.target == 255.f, "m_appearance->params().alpha_dst == 255");
        g.DrawImage(m_image.get(), float(m_position.x), float(m_position.y));
    } else if (!m_disappearance.finished())
        lib::draw_image_at(g, m_image.get(), m_position, int(m_disappearance.alpha));
    if (cfg_debug_out.get()) {
        if (const engine::Skin* skin = engine::skin())
            g.SetFont(skin->font_no_throw("DebugFont"));
        g.SetColor(fw::Color(255, 255, 255));
        if (g.GetFont())
            g.DrawString(L"n = " + std::to_wstring(living_tooltips), m_position.x, m_position.y);
    }
}

} // namespace korvo::game::gui
