/*
 * Runs the ring of part items around a compound object from two sides: packets toggle it, veto
 * actions and ask for hints, while update places it, builds it on first need, advances each item
 * and sets the cursor. The drawer's items and m_items are parallel lists, so one item index serves
 * both, whereas part_index counts the compound object's parts. m_element_completed is set by the
 * completion query and never cleared; from then on the items close, and the renderer expires once
 * they are hidden.
 */
#include "game/level/tasks/compound_items_renderer.h"

#include "game/logic/data/presentation_data.h"
#include "game/logic/game/game.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/objects/object_queries.h"
#include "game/logic/objects/shape.h"
#include "engine/gui/skin.h"
#include "game/level/tasks/task_renderer_host.h"
#include "game/logic/tasks/task_analysis.h"
#include "game/logic/tasks/task_element.h"
#include "game/logic/tasks/task_element_manager.h"
#include "game/scene/effects/gui_payloads.h"
#include "game/scene/game_interface.h"
#include "game/lib/cursor_type.h"
#include "k/log.h"

namespace korvo::game::level {

namespace {
constexpr const char* skin_node = "menu/game/task/TaskElementCompoundComplete";
} // namespace

// Without an element, or when no compound object is found for it, m_base_obj stays empty. The
// handlers and update check for that, and expired answers true at once.
CompoundObjItemsRenderer::CompoundObjItemsRenderer(scene::GameInterface& desktop,
                                                   std::shared_ptr<logic::TaskElementCompoundComplete> element,
                                                   ContentMaker content, std::string item_graphics_dir)
    : scene::BasicGameRenderer(desktop, 0, drawing_level), m_packets(desktop.packet_sender()),
      m_element(std::move(element)), m_content(std::move(content)), m_item_graphics_dir(std::move(item_graphics_dir)),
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
        // An item under the cursor takes the click for itself, so that the scene behind it does
        // not react too.
        if (data && m_drawer.item_at(desktop().cursor_scene_pos()) >= 0)
            data->value = false;
    });
    m_packets.subscribe(logic::game_action_select_press, [this](const logic::GameAction&) { hint(); });
    m_packets.subscribe(logic::game_action_obj_click, [this](const logic::GameAction& action) {
        auto* data = action.data<logic::GameActionData_ObjClick>();
        auto base = m_base_obj.lock();
        // A click on another object, or after completion, is left unanswered for others to handle.
        // Otherwise the click toggles the items and is marked as answered.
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
        // Vetoes only ever write false, so that one listener cannot undo another's refusal.
        if (data && base && data->value.first == base.get())
            data->value.second = false;
    };
    m_packets.subscribe(logic::game_action_may_change_obj_state, keep_base);
    m_packets.subscribe(logic::game_action_may_complete_task_element, [this](const logic::GameAction& action) {
        auto* data = action.data<logic::GameActionData_MayCompleteTaskElement>();
        if (!soft_check(data && data->value.first && m_element, "data && data->value.first && task_element"))
            return;
        // The query concerns every task element, so the manager's element is compared with this
        // one before anything is changed.
        const auto* manager = dynamic_cast<const logic::TaskElementManager*>(data->value.first);
        if (!manager || manager->task_element_data_base() != m_element)
            return;
        // The flag is set even when the completion is refused just below. The refusal lasts while
        // the items are shown: refresh_items sees the flag, closes them once all are done, and a
        // later query then passes. The editor is never held up.
        m_element_completed = true;
        if (desktop().game() && !desktop().editor_mode() && items_shown())
            data->value.second = false;
    });
    m_packets.subscribe(logic::game_action_get_compound_obj_items_renderer, [this](const logic::GameAction& action) {
        auto* data = action.data<scene::GameAction_GetCompoundObjItemsRenderer>();
        auto base = m_base_obj.lock();
        if (!data || !base || data->compound_obj != base.get())
            return;
        int item = -1;
        // Items are found by part because the indexes can differ. If part 1 of parts 0, 1 and 2
        // has no supplier, m_items holds parts 0 and 2, and part 2 is answered with item 1.
        for (std::size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i].part_index == data->part_index)
                item = int(i);
        if (!soft_check(item >= 0, "false"))
            return;
        // The weak pointer is filled only if a shared_ptr owns this renderer; otherwise the asker
        // would get an expired one.
        data->answer(weak_from_this(), item);
    });
    m_packets.subscribe(logic::game_action_is_obj_takeable, keep_base);
    m_packets.subscribe(logic::game_action_scene_point_free_query, [this](const logic::GameAction& action) {
        auto* data = action.data<logic::GameActionData_ScenePointFree>();
        // Only a point still counted as free is tested, and any visible pixel of the items there
        // takes it.
        if (data && data->value.second && m_drawer.max_alpha_at(data->value.first) > 0)
            data->value.second = false;
    });
}

// Called from update for as long as m_items is empty, so a build that yields nothing is tried
// again on the next update. Once a single item exists, the list is final.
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
    if (const engine::Skin* common = engine::common_skin())
        m_drawer.set_movement_animation(common->string(skin_node, "items_invisible_effect_file_path", ""));
    const bool in_order = base->presentation_data_curr()->compound_out_data.install_parts_in_order;
    const logic::CompoundObjParts parts = logic::compound_parts_for_obj(*game, *m_element);
    for (std::size_t p = 0; p < parts.parts.size(); ++p) {
        const auto& [supplier, state] = parts.parts[p];
        // A part is skipped before either list grows, while p still counts it; the stored index
        // therefore stays the part's own.
        if (!supplier)
            continue;
        if (!soft_check(state < supplier->states_num(),
                        "part_completion_data.state_index < part_completion_data.obj->obj_data().states.size()"))
            continue;
        std::shared_ptr<fw::Image> picture = m_content ? m_content(*supplier, state) : nullptr;
        if (!soft_check(picture && !m_item_graphics_dir.empty(),
                        "content_image && !item_draw_params.item_graphics_dir.empty()"))
            continue;
        // The closure shares ownership of the picture, which keeps it alive as long as the drawer
        // holds the item. Both additions must stay together, or item indexes would no longer match
        // between the lists.
        m_drawer.add_item({[picture] { return picture; }, m_item_graphics_dir}, !in_order);
        m_items.push_back({int(p)});
    }
}

// Moves each item on according to its part: a part that is set and has landed lets its item leave,
// and a part that can be set lets it enter. Items that are done are passed over.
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
            auto query = std::make_shared<scene::GameAction_CompoundObjPart_Bool>(base.get(), int(part), true);
            // The flag starts as true and a flight of this very part turns it to false. With no
            // flight under way nobody objects, and the item leaves at once.
            m_packets.send_packet(logic::GameAction(logic::game_action_compound_obj_part_query, query));
            if (query->flag)
                m_drawer.item_leave_state(int(i));
        } else if (base->can_set_compound_part(part)) {
            m_drawer.item_enter_state(int(i));
        }
    }
    if (!m_element_completed)
        return;
    // One unfinished item keeps the whole ring open, so that the last one can play out its leaving
    // before the items are hidden.
    for (int i = 0; i < m_drawer.items_num(); ++i)
        if (!m_drawer.item_is_done(i))
            return;
    m_drawer.play_second_movement();
}

// The place is set before the items are built and drawn on, and the cursor comes after the
// drawer's update so that it is judged by the items' newest places. A base object without a shape
// leaves the former place in use.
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
    // When the level stops allowing parts, the items hide by themselves, which also lets expired
    // become true.
    if (!parts_allowed() && items_shown())
        m_drawer.play_second_movement();
    m_drawer.update(desktop().cursor_scene_pos(), dt);
    update_cursor();
}

bool CompoundObjItemsRenderer::parts_allowed() const
{
    auto base = m_base_obj.lock();
    // A compound object that is gone allows nothing.
    return base && logic::may_set_compound_part(base.get());
}

// Returns an item index, not a part index. The bound against m_items guards the lookup that
// follows, and a part already set gives -1 even while its item is still visible.
int CompoundObjItemsRenderer::hintable_item(const math::Point2F& point) const
{
    auto base = m_base_obj.lock();
    if (!soft_check(m_element && base && base->presentation_data_curr(),
                    "task_element && !base_obj.expired() && base_obj.lock()->presentation_data_curr()"))
        return -1;
    const int item = m_drawer.item_at(point);
    if (item < 0 || std::size_t(item) >= m_items.size())
        return -1;
    return base->is_compound_part_set(unsigned(m_items[std::size_t(item)].part_index)) ? -1 : item;
}

void CompoundObjItemsRenderer::update_cursor()
{
    logic::Game* game = desktop().game();
    auto base = m_base_obj.lock();
    if (!game || !base)
        return;
    if (!m_element_completed && game->obj_at_cursor() == base)
        game->set_cursor(items_shown() ? lib::cursor_type_obj_items_hide : lib::cursor_type_obj_items_show);
    // Tested after the object's own cursor, so that over an item the hint cursor is the last one
    // set.
    if (hintable_item(desktop().cursor_scene_pos()) >= 0)
        game->set_cursor(game->tip_charged() ? lib::cursor_type_hint : lib::cursor_type_hint_not_avail);
}

void CompoundObjItemsRenderer::hint()
{
    if (m_base_obj.expired())
        return;
    const int item = hintable_item(desktop().cursor_scene_pos());
    // From here on item is used as an index, which relies on a host being given only for an item
    // of 0 or more.
    TaskRendererHost* host = host_for_charged_hint(desktop(), item);
    if (!host)
        return;
    logic::Game* game = desktop().game();
    auto base = m_base_obj.lock();
    const logic::CompoundObjParts objs = logic::compound_parts_for_obj(*game, *m_element);
    const auto part = std::size_t(m_items[std::size_t(item)].part_index);
    const auto* presentation = base->presentation_data_curr().get();
    // The same index is used for the supplier list and the object's part data, so both must have
    // the same length before it can be trusted to name one part.
    if (!soft_check(objs.compound_obj && presentation && objs.parts.size() == presentation->compound_out_data.parts.size() &&
                        part < objs.parts.size() && objs.parts[part].first,
                    "objs.compound_obj && objs.parts.size() == compound_out_data.parts.size() && (UInt)part_index < "
                    "objs.parts.size() && objs.parts[part_index].obj"))
        return;
    // The tip is used only after the checks, so that a failed one returns without this call.
    soft_check(!game->use_tip_for_element(*m_element).empty(), "!random_tip_actions.empty()");
    // The part's object alone, whatever the tip proposed.
    host->show_tip_on_objs({{objs.parts[part].first, logic::click_obj_action}});
}

// A lost compound object ends the renderer at once, even with items on show. In the other cases
// the items must be hidden first, so that their closing is seen. Hiding them by a click does not
// end it while parts are allowed and the element is open.
bool CompoundObjItemsRenderer::expired() const
{
    if (m_base_obj.expired() || desktop().editor_mode())
        return true;
    return (m_element_completed || !parts_allowed()) && !items_shown();
}

} // namespace korvo::game::level
