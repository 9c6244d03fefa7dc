// The desktop's part in the task list: a taken object that completes an element flies to
// the element's cell, and the level ends only once nothing asks it to wait.
#include "game/level/game_desktop.h"
#include "game/logic/game/game.h"

#include "game/level/hud/interface.h"
#include "game/level/hud/task_list_panel.h"
#include "game/level/tasks/compound_part_flight.h"
#include "game/level/tasks/group_elements_renderer.h"
#include "game/level/tasks/group_take_flight.h"
#include "game/level/tasks/group_text_variants.h"
#include "game/level/tasks/take_flights.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/tasks/group_elements_manager.h"
#include "game/logic/tasks/task_element.h"
#include "game/level/tasks/task_contents.h"
#include "engine/gui/skin.h"
#include "game/scene/effects/gui_payloads.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/obj_shape.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

namespace korvo::game::gui {

bool GameDesktop::start_take_flight(const logic::GameAction& action)
{
    auto* data = action.data<logic::GameActionTakeObj>();
    if (!data || !data->obj)
        return false;
    auto renderer = std::dynamic_pointer_cast<ObjRenderer>(find_renderer(*data->obj));
    if (!renderer || !renderer->drawer().presentation_drawer_curr())
        return false;
    std::shared_ptr<TaskElementInterface> cell;
    if (data->manager) {
        // A group renderer showing the element would take the object first (game action
        // 86); when none answers, the element's cell in the task list does.
        auto group_item = std::make_shared<GameAction_GetTaskElementGroupRendererItem>(data->manager);
        send_to_subscribers(logic::GameAction(logic::game_action_get_task_element_group_renderer_item, group_item));
        // The group that shows the element takes the object: it flies to the element's item.
        if (auto answered = group_item->renderer.lock()) {
            if (auto items = std::dynamic_pointer_cast<TaskElementGroupElementsRenderer>(answered))
                add_renderer(std::make_shared<TaskElementGroup_TakeObjRenderer>(
                    *this, snapshot_image(renderer->drawer()), scene_pos(renderer->drawer()), items, group_item->item_index));
            return true;
        }
        if (!take_obj_to_task_enabled())
            return false;
        auto query = std::make_shared<GameAction_GetTaskElementInterface>(data->manager);
        send_to_subscribers(logic::GameAction(logic::game_action_get_task_element_interface, query));
        cell = query->element_interface.lock();
    } else if (m_interface && take_obj_to_task_enabled()) {
        // Lists of pictures, pairs and differences have no managers: the cell the object matches.
        if (auto material = std::dynamic_pointer_cast<logic::MaterialObj>(m_game->shared_obj(*data->obj)))
            cell = m_interface->task_list_interface().cell_for_taken_obj(*material);
    }
    if (!cell)
        return false;
    std::shared_ptr<fw::MemoryImage> image = snapshot_image(renderer->drawer());
    add_renderer(std::make_shared<TaskElementInterface_TakeObjRenderer>(*this, image, scene_pos(renderer->drawer()),
                                                                        cell));
    return true;
}

bool GameDesktop::add_task_group_renderer(const std::shared_ptr<logic::Obj>& obj)
{
    auto manager = std::dynamic_pointer_cast<logic::TaskElementGroupElementsManager>(obj);
    if (!manager)
        return false;
    static constexpr const char* draw_params = "menu/game/task/TaskElementGroupElements/content_image_draw_params";
    const engine::Skin* common = engine::common_skin();
    const std::string graphics_dir = common ? common->string(draw_params, "item_graphics_dir", "") : std::string();
    soft_check(!graphics_dir.empty(), "content_image_draw_params_loaded");
    // Picture elements show their object's look; other kinds have no picture yet.
    auto content = [this](const logic::TaskElementBase& element) -> std::shared_ptr<fw::Image> {
        const auto* by_image = dynamic_cast<const logic::TaskElementObjByImage*>(&element);
        if (!by_image)
            return nullptr;
        return fitted_presentation_image(*this, by_image->presentation_data_id, by_image->representation_angle,
                                         by_image->representation_reflected_hor, by_image->representation_reflected_ver,
                                         {64, 64});
    };
    auto renderer = std::make_shared<TaskElementGroupElementsRenderer>(*this, manager, content, graphics_dir);
    renderer->set_text_variants(load_group_text_variants(*m_game));
    add_renderer(renderer);
    return true;
}

void GameDesktop::start_compound_part_flight(const logic::GameAction& action)
{
    const auto* data = action.data<logic::GameActionData_SetCompoundPart>();
    if (!soft_check(data != nullptr, "data"))
        return;
    add_renderer(std::make_shared<SetCompoundPartRenderer>(*this, *data));
}

void GameDesktop::answer_may_complete_mission(const logic::GameAction& action)
{
    auto* may = action.data<logic::GameActionData_Bool>();
    if (!soft_check(may != nullptr, "data") || !may->value)
        return;
    auto idle = std::make_shared<logic::GameActionData_Bool>(true);
    send_to_subscribers(logic::GameAction(logic::game_action_scene_idle_query, idle));
    if (!idle->value)
        may->value = false;
}

} // namespace korvo::game::gui
