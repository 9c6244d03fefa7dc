// The desktop's part in the scene's task renderers: the place of every object to be put
// in place, and the items of the parts a compound object lacks once its element shows
// in the task list.
#include "game/level/game_desktop.h"
#include "game/logic/game/game.h"

#include "engine/gui/skin.h"
#include "game/Core/campaign/session.h"
#include "game/level/hud/interface.h"
#include "game/level/hud/task_list_panel.h"
#include "game/level/tasks/compound_items_renderer.h"
#include "game/level/tasks/place_obj_renderer.h"
#include "game/level/tasks/task_contents.h"
#include "game/lib/value_parse.h"
#include "game/logic/data/obj_data.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/tasklist/task_list.h"
#include "game/logic/tasks/obj_moving.h"
#include "game/logic/tasks/task_element.h"
#include "game/scene/effects/gui_payloads.h"
#include "k/log.h"

namespace korvo::game::gui {

namespace {

constexpr const char* compound_draw_params = "menu/game/task/TaskElementCompoundComplete/item_draw_params";

// A part's picture: the supplying object's presentation in the state that installs the
// part, as the element represents it, turned and mirrored as the object stands, on a
// canvas of the item size.
CompoundObjItemsRenderer::ContentMaker compound_part_pictures(GameDesktop& desktop,
                                                             const logic::TaskElementCompoundComplete& element)
{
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
    return [&desktop, representation, size_fit, contour](const logic::MaterialObj& supplier,
                                                         unsigned state) -> std::shared_ptr<fw::Image> {
        const logic::ObjData* data = supplier.obj_data();
        if (!data || state >= data->states.size())
            return nullptr;
        const logic::ObjBox& box = supplier.position().image_box;
        const TaskElementImages images =
            make_task_element_images(desktop, data->states[state].presentation_name, representation, box.angle(),
                                     box.mirror_x, box.mirror_y, size_fit, contour);
        return images.image ? fit_into_canvas(images.image, size_fit.x, size_fit.y) : nullptr;
    };
}

} // namespace

void GameDesktop::play_scene_sound(const std::string& name, bool random_variant) const
{
    play_sound(name, random_variant);
}

bool GameDesktop::add_task_place_renderer(const std::shared_ptr<logic::Obj>& obj)
{
    auto manager = std::dynamic_pointer_cast<logic::TaskPlaceObjManager>(obj);
    if (!manager)
        return false;
    add_renderer(std::make_shared<TaskPlaceObjectRenderer>(*this, manager));
    return true;
}

void GameDesktop::listen_to_task_list()
{
    if (!m_session)
        return;
    m_task_list_packets = std::make_unique<logic::GamePacketClient>(&m_session->packet_sender());
    m_task_list_packets->subscribe(logic::game_action_task_element_shown,
                                   [this](const logic::GameAction& action) { on_task_list_element(action); });
}

void GameDesktop::on_task_list_element(const logic::GameAction& action)
{
    const auto* data = action.data<logic::GameActionData_Value<int>>();
    if (!soft_check(data && m_interface, "data && game_interface"))
        return;
    // The panel's list; before its first update adopts one, the level's.
    std::shared_ptr<logic::TaskList> list = m_interface->task_list_interface().shown_task_list();
    if (!list)
        list = m_game->task_list();
    if (!soft_check(list != nullptr, "elements_task_list"))
        return;
    if (data->value < 0)
        return;
    const std::shared_ptr<logic::TaskElementBase> element = list->element_data(std::uint32_t(data->value));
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
    add_renderer(std::make_shared<CompoundObjItemsRenderer>(*this, compound, compound_part_pictures(*this, *compound),
                                                            graphics_dir));
}

} // namespace korvo::game::gui
