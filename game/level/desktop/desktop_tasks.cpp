/*
 * Turns task events of the level into renderers added to the scene: taken objects flying to their
 * task, the elements of a group, parts being set into a compound and the pictures of a compound's
 * items. The scene, the game, the HUD and the subscribers are reached through the host. A question
 * to the subscribers is an action with a shared payload, which they fill in during ask_subscribers
 * and which is read right after it. Element notices arrive by another path, through the packet
 * client that listen_to creates, so none come before that call.
 */
#include "game/level/desktop/desktop_tasks.h"

#include "engine/gui/skin.h"
#include "game/level/hud/interface.h"
#include "game/level/hud/task_cell_query.h"
#include "game/level/hud/task_list_interface.h"
#include "game/level/tasks/compound_items_renderer.h"
#include "game/level/tasks/compound_part_flight.h"
#include "game/level/tasks/group_elements_renderer.h"
#include "game/level/tasks/group_take_flight.h"
#include "game/level/tasks/take_flights.h"
#include "game/level/tasks/task_contents.h"
#include "game/lib/value_parse.h"
#include "game/logic/data/obj_data.h"
#include "game/logic/game/game.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/tasklist/task_list.h"
#include "game/logic/tasks/group_elements_manager.h"
#include "game/logic/tasks/task_element.h"
#include "game/scene/effects/gui_payloads.h"
#include "game/scene/game_interface.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/obj_shape.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

namespace korvo::game::level {

namespace {

constexpr const char* compound_draw_params = "menu/game/task/TaskElementCompoundComplete/item_draw_params";

// A part's picture: the supplying object's presentation in the state that installs the
// part, as the element represents it, turned and mirrored as the object stands, on a
// canvas of the item size.
CompoundObjItemsRenderer::ContentMaker compound_part_pictures(scene::GameInterface& scene,
                                                              const logic::TaskElementCompoundComplete& element)
{
    // The size used when there is no common skin or it gives no size_fit: pictures are then fitted
    // into 64 by 64.
    math::Dimensions2<int> size_fit{64, 64};
    logic::ContourParams contour;
    if (const engine::Skin* common = engine::common_skin()) {
        const std::string fit = common->string(compound_draw_params, "size_fit", "");
        if (!fit.empty()) {
            const auto [w, h] = lib::vector2i_from_string(fit, false);
            size_fit = {w, h};
        }
        contour = read_contour_params(*common, compound_draw_params + std::string("/contour_params"), contour);
    }
    const int representation = element.item_representation_type;
    // The settings are captured by value and the element not at all, but the scene by reference,
    // so the scene must outlive the returned maker.
    return [&scene, representation, size_fit, contour](const logic::MaterialObj& supplier,
                                                       unsigned state) -> std::shared_ptr<fw::Image> {
        const logic::ObjData* data = supplier.obj_data();
        // States count from zero: with three of them, 0 to 2 give a picture and 3 gives none.
        if (!data || state >= data->states.size())
            return nullptr;
        // Read at each call, so the picture follows the way the object stands when it is asked
        // for, not when the maker was built.
        const logic::ObjBox& box = supplier.position().image_box;
        const TaskElementImages images =
            make_task_element_images(scene, data->states[state].presentation_name, representation, box.angle(),
                                     box.mirror_x, box.mirror_y, size_fit, contour);
        return images.image ? fit_into_canvas(images.image, size_fit.x, size_fit.y) : nullptr;
    };
}

} // namespace

DesktopTasks::DesktopTasks(DesktopTasksHost& host) : m_host(host) {}
// Defined here, where GamePacketClient is a complete type, as the owning pointer needs to delete
// it.
DesktopTasks::~DesktopTasks() = default;

// True means that the take has been dealt with here, false that no flight was started. With a
// manager, a group renderer is asked first and the element's cell second; without one, the HUD's
// task list is searched for a cell that matches the object.
bool DesktopTasks::start_take_flight(const logic::GameAction& action)
{
    auto* data = action.data<logic::GameActionTakeObj>();
    if (!data || !data->obj)
        return false;
    scene::GameInterface& scene = m_host.tasks_scene();
    // The flight takes its picture and starting point from this drawer, so an object without an
    // ObjRenderer, or whose drawer has no current presentation, cannot fly.
    auto renderer = std::dynamic_pointer_cast<scene::ObjRenderer>(scene.find_renderer(*data->obj));
    if (!renderer || !renderer->drawer().presentation_drawer_curr())
        return false;
    std::shared_ptr<TaskElementInterface> cell;
    if (data->manager) {
        // A group renderer showing the element would take the object first; when none
        // answers, the element's cell in the task list does.
        auto group_item = std::make_shared<scene::GameAction_GetTaskElementGroupRendererItem>(data->manager);
        // The action shares group_item with this method, so what a subscriber writes into it can
        // be read below. With no answer the renderer stays empty and the search goes on to the
        // cell.
        m_host.ask_subscribers(logic::GameAction(logic::game_action_get_task_element_group_renderer_item, group_item));
        // The group that shows the element takes the object: it flies to the element's item.
        if (auto answered = group_item->renderer.lock()) {
            if (auto items = std::dynamic_pointer_cast<TaskElementGroupElementsRenderer>(answered))
                scene.add_renderer(std::make_shared<TaskElementGroup_TakeObjRenderer>(
                    scene, snapshot_image(renderer->drawer()), scene_pos(renderer->drawer()), items, group_item->item_index));
            return true;
        }
        // Asked after the group, so a flight to a group's item does not depend on this setting,
        // while a flight to a cell does on both paths.
        if (!take_obj_to_task_enabled())
            return false;
        auto query = std::make_shared<GameAction_GetTaskElementInterface>(data->manager);
        m_host.ask_subscribers(logic::GameAction(logic::game_action_get_task_element_interface, query));
        cell = query->element_interface.lock();
    } else if (Interface* hud = m_host.tasks_hud(); hud && take_obj_to_task_enabled()) {
        // Lists of pictures, pairs and differences have no managers: the cell the object matches.
        if (auto material = std::dynamic_pointer_cast<logic::MaterialObj>(m_host.tasks_game().shared_obj(*data->obj)))
            cell = hud->task_list_interface().cell_for_taken_obj(*material);
    }
    if (!cell)
        return false;
    // Picture and position are taken at this moment and given to the flight, which is not handed
    // the object's renderer.
    std::shared_ptr<fw::MemoryImage> image = snapshot_image(renderer->drawer());
    scene.add_renderer(
        std::make_shared<TaskElementInterface_TakeObjRenderer>(scene, image, scene_pos(renderer->drawer()), cell));
    return true;
}

// False tells the caller that the object is not a group manager and that nothing was added.
bool DesktopTasks::add_task_group_renderer(const std::shared_ptr<logic::Obj>& obj)
{
    auto manager = std::dynamic_pointer_cast<logic::TaskElementGroupElementsManager>(obj);
    if (!manager)
        return false;
    scene::GameInterface& scene = m_host.tasks_scene();
    auto renderer = std::make_shared<TaskElementGroupElementsRenderer>(scene, manager);
    scene.add_renderer(renderer);
    return true;
}

void DesktopTasks::start_compound_part_flight(const logic::GameAction& action)
{
    const auto* data = action.data<logic::GameActionData_SetCompoundPart>();
    if (!soft_check(data != nullptr, "data"))
        return;
    scene::GameInterface& scene = m_host.tasks_scene();
    scene.add_renderer(std::make_shared<SetCompoundPartRenderer>(scene, *data));
}

// The payload is both question and answer: it comes in as true and may go out as false. A value
// already false is left alone, and the scene is then not asked.
void DesktopTasks::answer_may_complete_mission(const logic::GameAction& action)
{
    auto* may = action.data<logic::GameActionData_Bool>();
    if (!soft_check(may != nullptr, "data") || !may->value)
        return;
    // Starts as true, so silence counts as idle; a subscriber that is still busy sets it to false,
    // and that turns the mission's answer to false too.
    auto idle = std::make_shared<logic::GameActionData_Bool>(true);
    m_host.ask_subscribers(logic::GameAction(logic::game_action_scene_idle_query, idle));
    if (!idle->value)
        may->value = false;
}

void DesktopTasks::listen_to(logic::GamePacketSender& sender)
{
    // The callback below captures this object, which also owns the client. Another call to
    // listen_to replaces the client, and the subscription is then made anew on the given sender.
    m_task_list_packets = std::make_unique<logic::GamePacketClient>(&sender);
    m_task_list_packets->subscribe(logic::game_action_task_element_shown,
                                   [this](const logic::GameAction& action) { on_task_list_element(action); });
}

void DesktopTasks::on_task_list_element(const logic::GameAction& action)
{
    const auto* data = action.data<logic::GameActionData_Value<int>>();
    Interface* hud = m_host.tasks_hud();
    if (!soft_check(data && hud, "data && game_interface"))
        return;
    // The panel's list; before its first update adopts one, the level's.
    std::shared_ptr<logic::TaskList> list = hud->task_list_interface().shown_task_list();
    if (!list)
        list = m_host.tasks_game().task_list();
    if (!soft_check(list != nullptr, "elements_task_list"))
        return;
    // Negative values must go before the cast below, which would turn -1 into 4294967295.
    if (data->value < 0)
        return;
    const std::shared_ptr<logic::TaskElementBase> element = list->element_data(std::uint32_t(data->value));
    // Elements of other types are normal here and pass silently. Once the type says compound, a
    // failing cast is a contradiction and is reported.
    if (!element || element->type != logic::task_element_compound_complete)
        return;
    auto compound = std::dynamic_pointer_cast<logic::TaskElementCompoundComplete>(element);
    if (!soft_check(compound != nullptr, "dynamic_cast<TaskElementCompoundComplete*>(task_element_data.get())"))
        return;
    if (!compound->draw_items)
        return;
    const engine::Skin* common = engine::common_skin();
    const std::string graphics_dir = common ? common->string(compound_draw_params, "item_graphics_dir", "") : "";
    if (graphics_dir.empty())
        soft_check_failed("Not loaded: ", compound_draw_params);
    scene::GameInterface& scene = m_host.tasks_scene();
    scene.add_renderer(std::make_shared<CompoundObjItemsRenderer>(scene, compound, compound_part_pictures(scene, *compound),
                                                                  graphics_dir));
}

} // namespace korvo::game::level
