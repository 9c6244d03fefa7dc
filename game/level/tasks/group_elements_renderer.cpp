/*
 * Shows the elements of a task group as pictures around a base object in the scene, and lets the
 * player open and close them by clicking that object. Game packets add pictures, mark them
 * completed and ask whether something may finish yet, while update() does the per-frame work: it
 * follows the base object, starts completed items leaving and handles the tooltip and the cursor.
 * The drawer owns placement and movement, and this class keeps per-item lists that run parallel to
 * the drawer's items. An item index is therefore not an element index, and the two are converted
 * explicitly. The group's manager is held weakly and may go first; the renderer then stays until
 * its items have finished and closed.
 */
#include "game/level/tasks/group_elements_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>

#include "engine/gui/skin.h"
#include "imaging/images/image.h"
#include "game/logic/game/game.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/objects/shape.h"
#include "game/logic/objects/tooltips.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/level/tasks/group_text_variants.h"
#include "game/level/tasks/task_drawing_content.h"
#include "game/level/tasks/task_renderer_host.h"
#include "game/logic/tasks/task_analysis.h"
#include "game/logic/tasks/group_elements_manager.h"
#include "game/logic/tasks/task_element.h"
#include "game/scene/effects/gui_payloads.h"
#include "game/scene/game_interface.h"
#include "game/lib/cursor_type.h"
#include "k/log.h"

namespace korvo::game::level {

namespace {
LogChannel log_group("Game::TaskElementGroupElementsRenderer", log_kind_info);
constexpr const char* skin_node = "menu/game/task/TaskElementGroupElements";
constexpr const char* tooltip_node = "menu/game/task/TaskElementGroupElements/item_tooltip";

// Seconds the cursor rests before a tooltip, and how far it may stray from where the
// tooltip came before it goes.
float tooltip_start_time()
{
    const engine::Skin* common = engine::common_skin();
    return common ? common->float_value(tooltip_node, "start_time", 3.0f) : 3.0f;
}
float tooltip_hide_distance()
{
    const engine::Skin* common = engine::common_skin();
    return common ? common->float_value(tooltip_node, "hide_distance", 20.0f) : 20.0f;
}
} // namespace

int best_text_variant(const std::vector<std::pair<math::Dimensions2<int>, math::Dimensions2<int>>>& pictures_and_fits)
{
    // Returns -1 for an empty list. Otherwise a variant that fits beats one that does not, and
    // among equals the smaller misfit wins, with the earlier one kept on a tie.
    int best = -1;
    bool best_fits = false;
    long long best_misfit = 0;
    for (std::size_t i = 0; i < pictures_and_fits.size(); ++i) {
        const auto& [picture, fit] = pictures_and_fits[i];
        // Widened to 64 bits before the products below, so large sizes do not overflow an int.
        const long long w = picture.x, h = picture.y, W = fit.x, H = fit.y;
        const bool fits = W >= w && H >= h;
        // Measures the area by which the two rectangles differ. A picture of 100 by 20 in a room
        // of 120 by 30 gives 10 * 120 + 20 * 20 = 1600, which is 3600 - 2000. The absolute values
        // make it work as well when the picture is the larger one.
        const long long misfit = std::llabs(h - H) * std::max(w, W) + std::llabs(w - W) * std::min(h, H);
        if (best < 0 || (fits && !best_fits) || (fits == best_fits && misfit < best_misfit)) {
            best = int(i);
            best_fits = fits;
            best_misfit = misfit;
        }
    }
    return best;
}

TaskElementGroupElementsRenderer::TaskElementGroupElementsRenderer(
    scene::GameInterface& desktop, std::weak_ptr<logic::TaskElementGroupElementsManager> manager)
    : TaskElementGroupElementsRenderer(desktop, std::move(manager), group_item_contents(desktop))
{
}

// The last move time starts at infinity, so no tooltip can be due until update_tooltip() has seen
// the cursor change position. The tooltip's time and distance are read from the skin once, here.
// Items are not built yet; that is left to update().
TaskElementGroupElementsRenderer::TaskElementGroupElementsRenderer(
    scene::GameInterface& desktop, std::weak_ptr<logic::TaskElementGroupElementsManager> manager, ContentMaker content)
    : scene::BasicGameRenderer(desktop, 0, drawing_level), m_packets(desktop.packet_sender()),
      m_manager(std::move(manager)), m_content(std::move(content)), m_drawer(*desktop.images_cache()),
      m_last_cursor_move_time(std::numeric_limits<float>::infinity()), m_tooltip_start_time(tooltip_start_time()),
      m_tooltip_hide_distance(tooltip_hide_distance())
{
    subscribe();
    auto group = live_manager();
    if (!soft_check(group != nullptr, "!manager_.expired()"))
        return;
    auto data = group->task_element_data();
    if (data && desktop.game())
        m_base_obj = desktop.game()->obj_by_name(data->base_obj_data_id);
    soft_check(!m_base_obj.expired(), "!m.base_obj.expired()");
}

// The tooltip belongs to another part of the game and is only referred to weakly, so it is closed
// explicitly to keep it from staying over items that are gone.
TaskElementGroupElementsRenderer::~TaskElementGroupElementsRenderer() { hide_tooltip(); }

void TaskElementGroupElementsRenderer::subscribe()
{
    if (!m_packets.linked())
        return;
    // Packets about group elements reach each group's renderer, so each handler first asks whether
    // the manager is its own. A manager that has died is expected only after the group was
    // completed, and is reported otherwise.
    auto is_ours = [this](const logic::TaskElementGroupElementsManager* m) {
        auto group = live_manager();
        if (!soft_check(group != nullptr || m_group_completed, "!manager.expired() || task_element_group_completed"))
            return false;
        return group && group.get() == m;
    };
    m_packets.subscribe(logic::game_action_group_element_complete, [this, is_ours](const logic::GameAction& action) {
        const auto* data = action.data<logic::GameActionData_GroupElement>();
        if (!soft_check(data != nullptr, "data") || !is_ours(data->value.first))
            return;
        // The packet names an element, which may have no item here; then there is nothing to mark.
        // Setting the flag starts no movement by itself: refresh_items() acts on it in the next
        // update.
        const int item = item_of_element(int(data->value.second));
        if (item >= 0)
            m_items_completed[std::size_t(item)] = true;
    });
    m_packets.subscribe(logic::game_action_task_element_complete, [this](const logic::GameAction& action) {
        const auto* data = action.data<logic::GameActionData_TaskElementManager>();
        auto group = live_manager();
        if (data && group && &data->value == group.get())
            m_group_completed = true;
    });
    m_packets.subscribe(logic::game_action_click_allowed_query, [this](const logic::GameAction& action) {
        auto* data = action.data<logic::GameActionData_ClickAllowed>();
        // A click on a visible item must not pass to what lies under it. Both tests are needed:
        // the point has to belong to an item and the picture there must not be fully transparent.
        if (data && m_drawer.max_alpha_at(desktop().cursor_scene_pos()) >= 1 &&
            m_drawer.item_at(desktop().cursor_scene_pos()) >= 0)
            data->value = false;
    });
    m_packets.subscribe(logic::game_action_select_press, [this](const logic::GameAction&) { hint(); });
    m_packets.subscribe(logic::game_action_obj_click, [this](const logic::GameAction& action) {
        auto* data = action.data<logic::GameActionData_ObjClick>();
        auto base = m_base_obj.lock();
        // After the group is completed the base object no longer opens or closes the items, so a
        // click cannot disturb their final closing.
        if (!data || !base || &data->obj != base.get() || m_group_completed || !live_manager())
            return;
        if (m_drawer.all_items_shown())
            m_drawer.play_second_movement();
        else
            m_drawer.play_movements();
        // Set only when the click was used, which tells the sender that it has been handled.
        data->answer = true;
    });
    m_packets.subscribe(logic::game_action_after_erase_from_task, [this](const logic::GameAction&) { activate_items(); });
    m_packets.subscribe(logic::game_action_group_element_available, [this, is_ours](const logic::GameAction& action) {
        const auto* data = action.data<logic::GameActionData_GroupElement>();
        if (!soft_check(data != nullptr, "data") || !is_ours(data->value.first))
            return;
        // A newly available element is appended whatever its place in the group, so items may
        // stand in another order than the elements. It comes in inactive, hence the activation
        // right after.
        soft_check(add_element_item(int(data->value.second)), "added");
        activate_items();
    });
    m_packets.subscribe(
        logic::game_action_get_task_element_group_renderer_item, [this](const logic::GameAction& action) {
            auto* data = action.data<scene::GameAction_GetTaskElementGroupRendererItem>();
            if (!data || !live_manager())
                return;
            const int element = element_of_manager(data->task_element);
            // The query goes to whoever listens, so a manager that is not in this group is passed
            // over silently. An element of this group without an item is reported instead.
            if (element < 0)
                return;
            const int item = item_of_element(element);
            if (!soft_check(data->renderer.expired() && item >= 0, "data->renderer.expired() && item_index_ >= 0"))
                return;
            data->answer(weak_from_this(), item);
        });
    m_packets.subscribe(logic::game_action_may_complete_task_element, [this](const logic::GameAction& action) {
        auto* data = action.data<logic::GameActionData_MayCompleteTaskElement>();
        auto group = live_manager();
        if (!data || !group)
            return;
        const bool in_play = desktop().game() && !desktop().editor_mode();
        // The question doubles as news: being asked about the group means it is complete, so the
        // flag is set even when the answer is a refusal. In play the group has to wait while its
        // items are shown, which gives refresh_items() time to close them; the editor does not
        // wait.
        if (data->value.first == group.get()) {
            m_group_completed = true;
            if (in_play && m_drawer.all_items_shown())
                data->value.second = false;
        }
        const int element = element_of_manager(data->value.first);
        const int item = element < 0 ? -1 : item_of_element(element);
        if (item >= 0) {
            // The same pattern for one element: asking marks its item completed, and the answer
            // stays false until the drawer reports the item done, so the element is not completed
            // ahead of its picture's leaving.
            m_items_completed[std::size_t(item)] = true;
            if (!m_drawer.item_is_done(item))
                data->value.second = false;
        }
    });
    m_packets.subscribe(logic::game_action_scene_point_free_query, [this](const logic::GameAction& action) {
        auto* data = action.data<logic::GameActionData_ScenePointFree>();
        // The answer is only ever turned from true to false, so a refusal given by another
        // listener is kept.
        if (data && data->value.second && m_drawer.max_alpha_at(data->value.first) > 0)
            data->value.second = false;
    });
}

int TaskElementGroupElementsRenderer::element_of_manager(const void* manager) const
{
    auto group = live_manager();
    if (!group || !manager)
        return -1;
    const auto& managers = group->elements_managers();
    // The cast to the base class comes before the cast to void because a base part can lie at
    // another address than the whole object, and void pointers compare by bare address.
    for (std::size_t i = 0; i < managers.size(); ++i)
        if (auto m = managers[i].manager.lock(); m && static_cast<const void*>(static_cast<const logic::TaskElementManagerBase*>(m.get())) == manager)
            return int(i);
    return -1;
}

int TaskElementGroupElementsRenderer::item_of_element(int element_index) const
{
    // A linear search, because elements can be skipped or added late: if element 0 could not be
    // added, element 1 is item 0.
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].element_index == element_index)
            return int(i);
    return -1;
}

bool TaskElementGroupElementsRenderer::add_element_item(int element_index)
{
    auto group = live_manager();
    // An element gets at most one item, so calling this again for the same one changes nothing and
    // returns false.
    if (!group || item_of_element(element_index) >= 0)
        return false;
    auto data = group->task_element_data();
    const auto& managers = group->elements_managers();
    if (!data || element_index < 0 || std::size_t(element_index) >= data->elements.size() ||
        std::size_t(element_index) >= managers.size() || managers[std::size_t(element_index)].manager.expired())
        return false;
    // Without a content maker the item stays empty and is refused by the check below, before any
    // list has grown.
    GroupItemContent item = m_content ? m_content(managers[std::size_t(element_index)].manager) : GroupItemContent{};
    if (!soft_check(item.content && !item.item_graphics_dir.empty(), "element_content && !item_graphics_dir.empty()"))
        return false;
    std::shared_ptr<TaskElementDrawingContent> content = item.content;
    // The drawer gets a function rather than a picture, so the image is asked from the content
    // each time it is called. The captured pointer keeps the content alive as long as the drawer
    // holds that function.
    m_drawer.add_item({[content] { return content->image(); }, item.item_graphics_dir}, false);
    // The drawer and these three lists must grow together, since one index serves them all and
    // refresh_items() refuses to work when the sizes differ.
    m_items.push_back({content, element_index});
    m_items_completing_avail.push_back(true);
    m_items_completed.push_back(false);
    return true;
}

void TaskElementGroupElementsRenderer::build_items()
{
    auto group = live_manager();
    if (!soft_check(group != nullptr, "!manager.expired()"))
        return;
    auto data = group->task_element_data();
    if (!data)
        return;
    const auto& by_angle = data->items_placement_by_angle;
    const auto& by_y = data->items_placement_by_y;
    // The data should set exactly one placement. If both are set, the angle is used; if neither
    // is, the drawer keeps its own.
    soft_check(by_angle.inited != by_y.inited,
               "task_element_data.items_placement_by_angle.inited ^ task_element_data.items_placement_by_y.inited");
    if (by_angle.inited)
        m_drawer.place_by_angle(by_angle.item_0_angle, by_angle.items_dangle);
    else if (by_y.inited)
        m_drawer.place_by_y(by_y.item_0_y, by_y.items_dy, by_y.items_positions_scale.x, by_y.items_positions_scale.y);
    if (const engine::Skin* common = engine::common_skin())
        m_drawer.set_movement_animation(common->string(skin_node, "items_invisible_effect_file_path", ""));
    // Elements that cannot be added yet are skipped here, and the availability packet can bring
    // them in later.
    for (std::size_t i = 0; i < data->elements.size(); ++i)
        add_element_item(int(i));
    activate_items();
}

void TaskElementGroupElementsRenderer::activate_items()
{
    auto group = live_manager();
    logic::Game* game = desktop().game();
    if (!group || !game)
        return;
    auto data = group->task_element_data();
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        // Only items still inactive are looked at, so this can be called after any change without
        // restarting the ones already in.
        if (m_drawer.item_group(int(i)) != scene::obj_items::group_inactive)
            continue;
        const auto element = std::size_t(m_items[i].element_index);
        if (!soft_check(data && element < data->elements.size() && data->elements[element],
                        "item_data.group_element_index < task_element_group_data.elements.size() && "
                        "task_element_group_data.elements[item_data.group_element_index]")) {
            // With no element data to judge by, the item is let in rather than left hidden.
            m_drawer.item_enter_state(int(i));
            continue;
        }
        const logic::ActionsVariants variants = logic::task_element_actions(*game, *data->elements[element], true);
        soft_check(variants.size() <= 1, "actions_variants.size() <= 1");
        // An item comes in unless one of its element's take actions needs an object that cannot be
        // taken now. An element with no actions therefore comes in at once. A refused item stays
        // inactive and is tried again on the next call, for instance after something is erased
        // from the task.
        bool takeable = true;
        if (!variants.empty())
            for (const logic::TaskElementAction& action : variants.front()) {
                if (action.second != logic::take_obj_action)
                    continue;
                if (!soft_check(action.first != nullptr, "action_it->first"))
                    continue;
                if (!logic::is_obj_in_takeable_state(*action.first)) {
                    takeable = false;
                    break;
                }
            }
        if (takeable)
            m_drawer.item_enter_state(int(i));
    }
}

void TaskElementGroupElementsRenderer::refresh_items()
{
    if (!soft_check(m_items_completed.size() == m_items_completing_avail.size() &&
                        m_items_completed.size() == std::size_t(m_drawer.items_num()),
                    "items_completed.size() == items_completing_avail.size() && items_completed.size() == drawer.items_num()"))
        return;
    // An item leaves only when it is completed and nothing holds it back through
    // set_item_completing_avail(). The flags stay set, so a held item leaves on the first update
    // after it is released.
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items_completed[i] && m_items_completing_avail[i])
            m_drawer.item_leave_state(int(i));
    // While the group is alive and unfinished, completed items leave one by one and the rest stay.
    // Past this point the whole set is closing, either because the group is completed or because
    // its manager is gone.
    if (!m_group_completed && live_manager())
        return;
    // One item still on its way out delays the closing of all. With no items the loop has nothing
    // to wait for.
    for (int i = 0; i < m_drawer.items_num(); ++i)
        if (!m_drawer.item_is_done(i))
            return;
    m_drawer.play_second_movement();
    m_items_finished = true;
}

void TaskElementGroupElementsRenderer::update(float dt)
{
    // Read every frame, so the items follow a base object that moves. If the object or its shape
    // is gone, the last plane and position stay in force.
    if (auto base = m_base_obj.lock(); base && base->shape()) {
        plane = base->position().plane;
        const math::RectF box = base->shape()->bounding_rect();
        math::Point2F centre{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
        if (auto group = live_manager())
            if (auto data = group->task_element_data())
                centre = {centre.x + data->items_drawer_shift.x, centre.y + data->items_drawer_shift.y};
        m_drawer.set_position(centre);
    }
    // Building is put off to here because it needs a live manager. It is tried again each frame
    // for as long as there are no items.
    if (m_items.empty() && live_manager())
        build_items();
    // Completed items are told to leave before the drawer advances, so their movement starts in
    // this frame. The tooltip and the cursor come last because they ask the drawer what lies under
    // the cursor now.
    refresh_items();
    m_drawer.update(desktop().cursor_scene_pos(), dt);
    update_tooltip();
    update_cursor();
}

int TaskElementGroupElementsRenderer::hintable_item(const math::Point2F& point) const
{
    if (!soft_check(m_items_completed.size() == m_items.size(), "items_completed.size() == items_contents_data.size()"))
        return -1;
    const int item = m_drawer.item_at(point);
    // Completed items give -1 like empty space, so they draw neither a hint nor a hint cursor
    // while they leave.
    return item >= 0 && std::size_t(item) < m_items.size() && !m_items_completed[std::size_t(item)] ? item : -1;
}

void TaskElementGroupElementsRenderer::hint()
{
    const int item = hintable_item(desktop().cursor_scene_pos());
    // The item may be -1 here, and the code below indexes with it only once a host has come back.
    TaskRendererHost* host = host_for_charged_hint(desktop(), item);
    if (!host)
        return;
    logic::Game* game = desktop().game();
    logic::TaskElementPtr element;
    if (auto group = live_manager())
        if (auto data = group->task_element_data()) {
            const auto index = std::size_t(m_items[std::size_t(item)].element_index);
            if (index < data->elements.size())
                element = data->elements[index];
        }
    if (!soft_check(element != nullptr, "element_data"))
        return;
    host->show_tip_on_objs(game->use_tip_for_element(*element));
}

void TaskElementGroupElementsRenderer::update_cursor()
{
    logic::Game* game = desktop().game();
    if (!game)
        return;
    auto base = m_base_obj.lock();
    // The open or close cursor appears under the same conditions in which a click on the base
    // object is accepted.
    if (base && !m_group_completed && live_manager() && game->obj_at_cursor() == base)
        game->set_cursor(m_drawer.all_items_shown() ? lib::cursor_type_obj_items_hide : lib::cursor_type_obj_items_show);
    // Comes second so that an item lying over the base object wins: its hint cursor replaces the
    // one set above.
    if (hintable_item(desktop().cursor_scene_pos()) >= 0)
        game->set_cursor(game->tip_charged() ? lib::cursor_type_hint : lib::cursor_type_hint_not_avail);
}

std::string TaskElementGroupElementsRenderer::tooltip_title_key(int item) const
{
    // Only a picture of an object has a title to show.
    auto group = live_manager();
    auto data = group ? group->task_element_data() : nullptr;
    if (!data || item < 0 || std::size_t(item) >= m_items.size())
        return {};
    const auto index = std::size_t(m_items[std::size_t(item)].element_index);
    if (index >= data->elements.size())
        return {};
    const auto* by_image = dynamic_cast<const logic::TaskElementObjByImage*>(data->elements[index].get());
    const auto& objs_data = desktop().objs_data_manager();
    if (!by_image || !objs_data)
        return {};
    return logic::presentation_title_key(*objs_data, by_image->presentation_data_id);
}

void TaskElementGroupElementsRenderer::hide_tooltip()
{
    // The handler is called only if the tooltip still exists; one that was closed elsewhere needs
    // nothing more than the reset.
    if (auto shown = m_tooltip.lock())
        if (shown->hide_tooltip_handler)
            shown->hide_tooltip_handler();
    m_tooltip.reset();
}

void TaskElementGroupElementsRenderer::update_tooltip()
{
    const math::Point2F cursor = desktop().cursor_scene_pos();
    const float now = desktop().game_time();
    // Any change of position restarts the waiting time, however small it is.
    if (cursor.x != m_last_cursor_pos.x || cursor.y != m_last_cursor_pos.y) {
        m_last_cursor_pos = cursor;
        m_last_cursor_move_time = now;
    }
    int item = m_drawer.item_at(cursor);
    const bool wanted = item >= 0 && std::size_t(item) < m_items_completed.size() &&
                        !m_items_completed[std::size_t(item)] && now >= m_last_cursor_move_time + m_tooltip_start_time;
    // A tooltip already up is not dropped at the first twitch. It stays while the cursor is on the
    // same item and within the hide distance of its anchor: with 20, a move of 12 and 16 gives 144
    // + 256 = 400 and keeps it, while 13 and 16 gives 425 and hides it.
    if (!wanted) {
        if (m_tooltip_item < 0)
            return;
        const float dx = cursor.x - m_tooltip_anchor.x, dy = cursor.y - m_tooltip_anchor.y;
        const float hide = m_tooltip_hide_distance;
        if (item == m_tooltip_item && dx * dx + dy * dy <= hide * hide)
            return;
        item = -1;
    }
    // Covers both steady cases, the same item still shown and no item before or now, so a request
    // is not sent every frame.
    if (item == m_tooltip_item)
        return;
    hide_tooltip();
    if (item >= 0) {
        const std::string key = tooltip_title_key(item);
        TaskRendererHost* host = task_renderer_host(desktop());
        if (!key.empty() && host) {
            // The callback forgets the item, so after it has run the same item can get a tooltip
            // again.
            m_tooltip_owner = std::make_shared<logic::TooltipManagerInterface>([this] { m_tooltip_item = -1; });
            auto request = std::make_shared<logic::GameActionCreateTooltip>();
            request->skin_path = tooltip_node;
            request->position = {int(std::lround(cursor.x)), int(std::lround(cursor.y))};
            request->owner = m_tooltip_owner;
            request->obj_title_key = key;
            host->send_packet(logic::GameAction(logic::game_action_create_tooltip, request));
            // Read after the packet has been sent, because the interface is filled in by whoever
            // handles the request. It is kept weakly, so this class does not hold the tooltip
            // open.
            m_tooltip = request->tooltip_interface;
            m_tooltip_anchor = cursor;
        }
    }
    // Set after hide_tooltip(), whose handler may reset it. It is stored even when the item has no
    // title, which stops the lookup from being repeated every frame.
    m_tooltip_item = item;
}

void TaskElementGroupElementsRenderer::draw(fw::Graphics& graphics) { m_drawer.draw(graphics); }

bool TaskElementGroupElementsRenderer::expired() const
{
    // A live manager keeps the renderer. Once it is gone, the editor drops the renderer at once,
    // while in play it stays until refresh_items() has started the final closing and the drawer no
    // longer shows all items.
    if (!m_manager.expired())
        return false;
    if (desktop().editor_mode())
        return true;
    return !m_drawer.all_items_shown() && m_items_finished;
}

math::Point2F TaskElementGroupElementsRenderer::item_position(int item_index) const
{
    return m_drawer.item_position(item_index);
}

std::array<float, 4> TaskElementGroupElementsRenderer::item_rect(int item_index) const
{
    return m_drawer.item_rect(item_index);
}

void TaskElementGroupElementsRenderer::set_item_completing_avail(int item_index, bool avail)
{
    if (!soft_check(item_index >= 0 && std::size_t(item_index) < m_items_completing_avail.size(),
                    "item_index < m.items_completing_avail.size()"))
        return;
    // False holds a completed item in place: refresh_items() does not send it off, and the closing
    // of the whole group waits for it too.
    m_items_completing_avail[std::size_t(item_index)] = avail;
}

void TaskElementGroupElementsRenderer::show_items()
{
    // Does nothing when the items are already open, so unlike a click on the base object it never
    // closes them.
    if (!m_drawer.all_items_shown())
        m_drawer.play_movements();
}

} // namespace korvo::game::level
