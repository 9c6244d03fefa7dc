#include "game/level/desktop/desktop_tips.h"

#include "engine/gui/skin.h"
#include "engine/gui/tooltip.h"
#include "game/gui/cursor_manager.h"
#include "game/gui/tooltips.h"
#include "game/level/tasks/place_obj_renderer.h"
#include "game/logic/data/light_source_data.h"
#include "game/logic/game/game.h"
#include "game/logic/level/plane.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/objects/shape.h"
#include "game/logic/objects/tooltips.h"
#include "game/logic/tasks/task_analysis.h"
#include "game/scene/effects/gui_payloads.h"
#include "game/scene/game_interface.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/stars/tip_loupe.h"
#include "game/scene/stars/tip_stars.h"
#include "game/shell/game_screen_system.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace korvo::game::level {

namespace {

std::wstring language_text(const std::string& key)
{
    const engine::Skin* skin = engine::skin();
    return skin ? skin->text(key) : std::wstring(key.begin(), key.end());
}

// The loupe's view of the desktop.
class DesktopLoupeHost : public scene::TipLoupeHost {
public:
    explicit DesktopLoupeHost(DesktopTipsHost& host) : m_host(host) {}

    // The renderers only: the fragment is a piece of the scene in scene coordinates,
    // whatever the view's pan and zoom.
    void draw_scene(fw::Graphics& g) override { m_host.draw_renderers(g); }
    bool enable_click_on_objs() const override { return m_host.enable_click_on_objs(); }
    void set_enable_click_on_objs(bool enable) override { m_host.set_enable_click_on_objs(enable); }
    gui::CursorManager* cursor_manager() const override
    {
        shell::ScreenSystem* system = shell::screen_system();
        return system ? &system->cursor_manager() : nullptr;
    }

private:
    DesktopTipsHost& m_host;
};

} // namespace

DesktopTips::DesktopTips(DesktopTipsHost& host) : m_host(host) {}

DesktopTips::~DesktopTips() = default;

engine::Control* DesktopTips::hover_hint() const { return m_hover_hint.get(); }

void DesktopTips::reset()
{
    if (m_hover_hint) {
        m_hover_hint->detach();
        m_hover_hint.reset();
    }
    m_candle.reset();
}

void DesktopTips::update_hover_tip()
{
    std::shared_ptr<logic::MaterialObj> obj = m_host.obj_under_cursor();
    // Over empty scene a hint stays where it is.
    if (!obj)
        return;
    logic::Game& game = *m_host.tips_scene().game();
    // The catalogue does not change during a level: its candle record is looked up once
    // (a catalogue without candles would otherwise be searched, and logged, every frame).
    if (!m_candle)
        m_candle = std::make_unique<logic::ObjsDataCache>(logic::objs_data_cache(game.objs_data_manager()));
    const logic::ObjsDataCache& candle = *m_candle;
    const std::string presentation = obj->presentation_curr_name().str();
    std::string key;
    if (!candle.first_presentation.empty() && presentation == candle.first_presentation &&
        !game.names_contain(StrDup(candle.item_name.c_str())))
        key = "menu/tips/need_candle";
    else if (!candle.lit_presentation.empty() && presentation == candle.lit_presentation && !obj->light_on() &&
             !game.names_contain(StrDup(candle.lighter_name.c_str())))
        key = "menu/tips/need_match";
    if (key.empty()) {
        if (m_hover_hint) {
            m_hover_hint->detach();
            m_hover_hint.reset();
        }
        return;
    }
    const std::wstring text = language_text(key);
    if (!m_hover_hint || m_hover_hint->text() != text) {
        if (m_hover_hint)
            m_hover_hint->detach();
        m_hover_hint.reset();
        try {
            m_hover_hint = engine::make_text_tooltip("menu/tutor/tooltip", text);
        } catch (const std::exception& error) {
            // A skin without the tooltip's look shows no hint rather than stop the level.
            soft_check_failed("hover_hint: ", error.what());
            return;
        }
        m_host.hint_parent().add_child(m_hover_hint.get());
    }
    const math::Point2<int> at = m_host.cursor_pos();
    const math::RectI screen{0, 0, int(logic::logical_screen_width()), int(logic::logical_screen_height())};
    gui::place_in_box(*m_hover_hint, at.x, at.y, m_hover_hint->dimensions().x, screen);
}

void DesktopTips::show_tip_not_available()
{
    auto request = std::make_shared<logic::GameActionCreateTooltip>();
    request->skin_path = "menu/game/tip/tooltip";
    const math::Point2<int> at = m_host.cursor_pos();
    request->position = {at.x, at.y};
    request->text = language_text("menu/game/tip/tooltip/not_avail");
    m_host.send_tip_packet(logic::GameAction(logic::game_action_create_tooltip, request));
}

void DesktopTips::show_tip_on_objs(const Targets& targets)
{
    if (targets.empty())
        return;
    float left = std::numeric_limits<float>::infinity();
    float right = -std::numeric_limits<float>::infinity();
    for (const auto& [obj, kind] : targets) {
        if (!obj)
            continue;
        if (auto renderer = std::dynamic_pointer_cast<scene::ObjRenderer>(m_host.tips_scene().find_renderer(*obj)))
            show_tip_on_obj(renderer);
        else
            soft_check_failed("renderer");
        if (kind == logic::move_obj_action)
            show_tip_on_place_of(*obj);
        if (const std::shared_ptr<logic::Shape>& shape = obj->shape()) {
            const math::RectF box = shape->bounding_rect();
            left = std::min(left, box.left);
            right = std::max(right, box.right);
        }
    }
    m_host.play_tip_sound();
    if (left <= right)
        m_host.scroll_by((left + right) * 0.5f - logic::logical_screen_width() * 0.5f);
}

void DesktopTips::show_tip_on_obj(const std::shared_ptr<scene::ObjRenderer>& renderer)
{
    if (!renderer)
        return;
    // The renderer chooses the tip by the skin; a loupe it asks for is the desktop's to show.
    const std::shared_ptr<scene::ObjRenderer> magnified = renderer->start_tip();
    if (!magnified)
        return;
    if (!m_loupe_host)
        m_loupe_host = std::make_shared<DesktopLoupeHost>(m_host);
    scene::GameInterface& scene = m_host.tips_scene();
    scene.add_renderer(scene::TipLoupeRenderer::create(scene, m_loupe_host, magnified));
}

void DesktopTips::show_tip_on_place_of(const logic::MaterialObj& moving)
{
    // The place is shown by the task list's renderer of the element that moves this
    // object; whoever shows it answers the question during the send.
    auto query = std::make_shared<scene::GameAction_GetTaskPlaceObjRenderer>(StrDup(), moving.name());
    m_host.ask_subscribers(logic::GameAction(logic::game_action_get_task_place_obj_renderer, query));
    const std::shared_ptr<scene::BasicGameRenderer> answer = query->renderer.lock();
    if (auto* place = dynamic_cast<TaskPlaceObjectRenderer*>(answer.get()))
        place->start_tip();
}

namespace {

// One burst of a tip's stars round the object that renderer draws, by the contour
// parameter of its current position.
std::shared_ptr<scene::BasicGameRenderer> tip_stars_burst(scene::GameInterface& desktop, scene::ObjRenderer& target,
                                                          std::int32_t)
{
    const std::shared_ptr<logic::MaterialObj> obj = target.material_obj().lock();
    if (!obj)
        return nullptr;
    auto shared = std::dynamic_pointer_cast<scene::ObjRenderer>(desktop.find_renderer(*obj));
    if (shared.get() != &target)
        return nullptr; // not (or no longer) in the desktop's list: nothing to follow
    return create_tip_stars_for_obj(desktop, shared, obj->position().image_box.alpha_factor);
}

} // namespace

void install_tip_effects() { scene::ObjRenderer::set_tip_stars_factory(tip_stars_burst); }

} // namespace korvo::game::level
