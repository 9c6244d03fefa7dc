#include "game/level/tasks/compound_items_renderer.h"

#include "game/logic/data/presentation_data.h"
#include "game/logic/game/game.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/objects/shape.h"
#include "game/logic/tasks/task_analysis.h"
#include "game/logic/tasks/task_element.h"
#include "game/logic/tasks/task_element_manager.h"
#include "game/scene/effects/gui_payloads.h"
#include "game/scene/game_interface.h"
#include "k/log.h"

namespace korvo::game::gui {

CompoundObjItemsRenderer::CompoundObjItemsRenderer(GameInterface& desktop,
                                                   std::shared_ptr<logic::TaskElementCompoundComplete> element,
                                                   ContentMaker content, std::string item_graphics_dir)
    : BasicGameRenderer(desktop, 0, drawing_level), m_packets(desktop.packet_sender()), m_element(std::move(element)),
      m_content(std::move(content)), m_item_graphics_dir(std::move(item_graphics_dir)),
      m_drawer(*desktop.images_cache())
{
    subscribe();
    if (!soft_check(m_element != nullptr, "task_element"))
        return;
    if (desktop.game())
        m_base_obj = logic::compound_obj_for_presentation(*desktop.game(), *m_element);
    soft_check(!m_base_obj.expired(), "!m.base_obj.expired()");
}

CompoundObjItemsRenderer::~CompoundObjItemsRenderer() = default;

void CompoundObjItemsRenderer::subscribe()
{
    if (!m_packets.linked())
        return;
    m_packets.subscribe(logic::game_action_click_allowed_query, [this](const logic::GameAction& action) {
        auto* data = action.data<logic::GameActionData_ClickAllowed>();
        if (data && m_drawer.item_at(desktop().cursor_scene_pos()) >= 0)
            data->value = false;
    });
    m_packets.subscribe(logic::game_action_obj_click, [this](const logic::GameAction& action) {
        auto* data = action.data<logic::GameActionData_ObjClick>();
        auto base = m_base_obj.lock();
        if (!data || !base || &data->obj != base.get() || m_element_completed)
            return;
        if (items_shown())
            m_drawer.play_second_movement();
        else
            m_drawer.play_movements();
        data->answer = true;
    });
    // The compound object stays as it is while its parts are shown around it.
    auto keep_base = [this](const logic::GameAction& action) {
        auto* data = action.data<logic::GameActionData_IsObjTakeable>();
        auto base = m_base_obj.lock();
        if (data && base && data->value.first == base.get())
            data->value.second = false;
    };
    m_packets.subscribe(logic::game_action_may_change_obj_state, keep_base);
    m_packets.subscribe(logic::game_action_may_complete_task_element, [this](const logic::GameAction& action) {
        auto* data = action.data<logic::GameActionData_MayCompleteTaskElement>();
        if (!soft_check(data && data->value.first && m_element, "data && data->value.first && task_element"))
            return;
        const auto* manager = dynamic_cast<const logic::TaskElementManager*>(data->value.first);
        if (!manager || manager->task_element_data_base() != m_element)
            return;
        m_element_completed = true;
        if (desktop().game() && !desktop().editor_mode() && items_shown())
            data->value.second = false;
    });
    m_packets.subscribe(logic::game_action_get_compound_obj_items_renderer, [this](const logic::GameAction& action) {
        auto* data = action.data<GameAction_GetCompoundObjItemsRenderer>();
        auto base = m_base_obj.lock();
        if (!data || !base || data->compound_obj != base.get())
            return;
        int item = -1;
        for (std::size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i].part_index == data->part_index)
                item = int(i);
        if (!soft_check(item >= 0, "false"))
            return;
        data->answer(weak_from_this(), item);
    });
    m_packets.subscribe(logic::game_action_is_obj_takeable, keep_base);
    m_packets.subscribe(logic::game_action_scene_point_free_query, [this](const logic::GameAction& action) {
        auto* data = action.data<logic::GameActionData_ScenePointFree>();
        if (data && data->value.second && m_drawer.max_alpha_at(data->value.first) > 0)
            data->value.second = false;
    });
}

void CompoundObjItemsRenderer::build_items()
{
    auto base = m_base_obj.lock();
    if (!soft_check(m_element && base && base->presentation_data_curr(),
                    "task_element && !base_obj.expired() && base_obj.lock()->presentation_data_curr()"))
        return;
    logic::Game* game = desktop().game();
    if (!game)
        return;
    m_drawer.place_by_angle(m_element->item_0_angle, m_element->items_dangle);
    const bool in_order = base->presentation_data_curr()->compound_out_data.install_parts_in_order;
    const logic::CompoundObjParts parts = logic::compound_parts_for_obj(*game, *m_element);
    for (std::size_t p = 0; p < parts.parts.size(); ++p) {
        const auto& [supplier, state] = parts.parts[p];
        if (!supplier)
            continue;
        if (!soft_check(state < supplier->states_num(),
                        "part_completion_data.state_index < part_completion_data.obj->obj_data().states.size()"))
            continue;
        std::shared_ptr<fw::Image> picture = m_content ? m_content(*supplier, state) : nullptr;
        if (!soft_check(picture && !m_item_graphics_dir.empty(),
                        "content_image && !item_draw_params.item_graphics_dir.empty()"))
            continue;
        m_drawer.add_item({[picture] { return picture; }, m_item_graphics_dir}, !in_order);
        m_items.push_back({int(p)});
    }
}

void CompoundObjItemsRenderer::refresh_items()
{
    auto base = m_base_obj.lock();
    if (!base)
        return;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const unsigned part = unsigned(m_items[i].part_index);
        if (base->is_compound_part_set(part)) {
            if (m_drawer.item_is_done(int(i)))
                continue;
            // A part still flying in answers false: its item completes once it has landed.
            auto query = std::make_shared<GameAction_CompoundObjPart_Bool>(base.get(), int(part), true);
            m_packets.send_packet(logic::GameAction(logic::game_action_compound_obj_part_query, query));
            if (query->flag)
                m_drawer.item_leave_state(int(i));
        } else if (base->can_set_compound_part(part)) {
            m_drawer.item_enter_state(int(i));
        }
    }
    if (!m_element_completed)
        return;
    for (int i = 0; i < m_drawer.items_num(); ++i)
        if (!m_drawer.item_is_done(i))
            return;
    m_drawer.play_second_movement();
}

void CompoundObjItemsRenderer::update(float dt)
{
    auto base = m_base_obj.lock();
    if (base && base->shape()) {
        plane = base->position().plane;
        const math::RectF box = base->shape()->bounding_rect();
        m_drawer.set_position({(box.left + box.right) / 2, (box.top + box.bottom) / 2});
    }
    if (m_items.empty())
        build_items();
    refresh_items();
    m_drawer.update(desktop().cursor_scene_pos(), dt);
}

bool CompoundObjItemsRenderer::expired() const
{
    if (m_base_obj.expired() || desktop().editor_mode())
        return true;
    return m_element_completed && !items_shown();
}

} // namespace korvo::game::gui
