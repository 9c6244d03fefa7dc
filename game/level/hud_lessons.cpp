/*
 * Builds the tutor's tooltips for the HUD and the level's objects and decides when they are due. A
 * lesson's activate() subscribes to game actions, whose handlers move its due time, remember what
 * it is about or finish it. content() then weighs that state against the play time and the HUD,
 * and answers either empty content, meaning nothing to show now, or finished tooltips with a
 * bright region around their subject. The close callback attached to a tooltip completes the cycle
 * by finishing the lesson, postponing it or marking it as seen. Texts, waits and masks come from
 * the skin, mostly with defaults in the code.
 */
#include "game/level/hud_lessons.h"

#include "engine/gui/skin.h"
#include "engine/gui/text_button.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/session.h"
#include "game/level/desktop/lessons_desktop.h"
#include "game/level/hud/interface.h"
#include "game/level/hud/task_list_interface.h"
#include "game/level/lesson_looks.h"
#include "game/level/level_tutor.h"
#include "game/level/tasks/place_obj_renderer.h"
#include "game/logic/data/light_source_data.h"
#include "game/logic/data/obj_data.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/kinds.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/objects/shape.h"
#include "game/logic/objects/tooltips.h"
#include "game/logic/tasklist/task_list.h"
#include "game/logic/tasks/task_element.h"
#include "game/scene/effects/gui_payloads.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

#include <exception>

namespace korvo::game::level {

namespace {

using gui::TutorTooltip;

LogChannel log_hud_lessons("game.tutor", log_kind_warning);

// Shared by the two task-element lessons through mask_centred_on; a cell's size varies with the
// layout, so this mask is centred on the cell and not fitted to it.
const char* const task_element_mask = "data/Gui/Game/Tutor/RegionsWithoutDark/task_element";

// A rectangle turned inside out counts as empty too: left 50 and right 40 give -10. Callers use
// this to tell that a HUD element has no place on the screen.
bool rect_empty(const HudRect& rect) { return rect.right - rect.left <= 0 || rect.bottom - rect.top <= 0; }

// Integer division drops the half pixel: left 10 and right 25 give 17.
math::Point2<int> centre_of(const HudRect& rect)
{
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// The region of a mask centred on the point; without the mask image the given box
// stays bright instead.
gui::RegionWithoutDark mask_centred_on(const math::Point2F& centre, const math::Point2F& box_corner,
                                       const math::Dimensions2<int>& box)
{
    gui::RegionWithoutDark region;
    region.mask = skin_mask(task_element_mask);
    if (region.mask) {
        // A region's position is its top left corner, so half the mask is taken off the centre: a
        // mask 64 wide around x 200 starts at 168.
        region.position = {int(centre.x - float(region.mask->GetWidth()) / 2.0f),
                           int(centre.y - float(region.mask->GetHeight()) / 2.0f)};
    } else {
        // The fallback box starts at the cell's own corner, since a solid mask of the cell's size
        // needs no centring.
        region.position = {int(box_corner.x), int(box_corner.y)};
        region.mask = solid_mask(box.x, box.y);
    }
    return region;
}

// The cell of the element in the HUD's task list, and its centre.
struct CellPlace {
    // Null when the panel has no cell for the element; the other fields then keep their zeros and
    // must not be used as a place.
    std::shared_ptr<TaskElementInterface> cell;
    math::Point2F corner{0.0f, 0.0f};
    math::Point2F centre{0.0f, 0.0f};
    math::Dimensions2<int> size{0, 0};
};

// Looks the cell up by the element's index in the task list, which is not the cell's position
// among the panel's cells. The result is a snapshot: cells slide when others are removed, so take
// it afresh for each tooltip.
CellPlace cell_place(Interface& hud, int element_index)
{
    CellPlace place;
    TaskListInterface& panel = hud.task_list_interface();
    place.cell = panel.find_element(element_index);
    if (!place.cell)
        return place;
    place.size = panel.element_size(*place.cell);
    place.corner = place.cell->position();
    place.centre = {place.corner.x + float(place.size.x) / 2.0f, place.corner.y + float(place.size.y) / 2.0f};
    return place;
}

// The element of a task-list action's index, when it is of this kind.
std::shared_ptr<logic::TaskElementBase> shown_element_of_type(logic::Game& game, const logic::GameAction& action,
                                                              int type, int& index)
{
    // The output index is written only on success, so a caller keeps its earlier value when the
    // action is about another kind of element. A missing payload or task list is reported as a
    // failed check, while a negative index or another type is an ordinary no.
    const auto* data = action.data<logic::GameActionData_Value<int>>();
    if (!data || !game.task_list()) {
        soft_check_failed("data && game().task_list()");
        return nullptr;
    }
    // Has to come before the cast below, which would turn -1 into 4294967295.
    if (data->value < 0)
        return nullptr;
    std::shared_ptr<logic::TaskElementBase> element = game.task_list()->element_data(std::uint32_t(data->value));
    if (!element || element->type != type)
        return nullptr;
    index = data->value;
    return element;
}

// The renderer of the place where the element's first object goes, with its outline.
TaskPlaceObjectRenderer* place_renderer_of(logic::GamePacketClient& packets,
                                                const logic::TaskElementPlaceObjects& element,
                                                std::shared_ptr<scene::BasicGameRenderer>& keep)
{
    // front() needs at least one item; both callers test items.empty() before they come here.
    const logic::TaskElementPlaceObjects::Item& item = element.items.front();
    auto query =
        std::make_shared<scene::GameAction_GetTaskPlaceObjRenderer>(item.obj_appear_data_id, item.obj_moving_data_id);
    // The packet and this function share the query object, and the answer is read from it right
    // after sending. A renderer therefore has to answer during send_packet; a later answer would
    // go unnoticed.
    packets.send_packet(logic::GameAction(logic::game_action_get_task_place_obj_renderer, query));
    // The query holds the renderer only weakly. The caller's keep owns it from here on, so the raw
    // pointer returned below is valid just as long as keep is.
    keep = query->renderer.lock();
    if (!keep) {
        soft_check_failed("!action_data->renderer.expired()");
        return nullptr;
    }
    // Null for a renderer of another class, so callers test the result even when keep is set.
    return dynamic_cast<TaskPlaceObjectRenderer*>(keep.get());
}

// The centre of a place's outline and the outline's corner, in scene coordinates.
struct PlacePoint {
    math::Point2<int> centre;
    math::Point2<int> corner;
};

// An outline of 40 by 20 at (100.7, 50.2) gives the corner (100, 50) and the centre (120, 60).
// Without an outline image both points coincide.
PlacePoint place_point(const TaskPlaceObjectRenderer& place)
{
    const std::shared_ptr<fw::MemoryImage>& contour = place.contour_image();
    const int w = contour ? contour->GetWidth() : 0, h = contour ? contour->GetHeight() : 0;
    const math::Point2F p = place.target_position();
    return {{w / 2 + int(p.x), h / 2 + int(p.y)}, {int(p.x), int(p.y)}};
}

// Gives the last part of the lesson's text key: mode 1 leads to "menu/tutor/search_pairs". The
// range test also covers -1, which TutorLesson_TasksList stores for an id outside 1 to 5.
const char* tasks_list_mode_name(int play_mode)
{
    static const char* const names[] = {"search_by_title", "search_pairs", "search_differences", "search_by_image",
                                        "search_by_keys"};
    return play_mode >= 0 && play_mode < 5 ? names[play_mode] : "";
}

} // namespace

// ---- a HUD element --------------------------------------------------------------------

TutorContent TutorLessonHudElement::hud_element_content(const HudRect& rect, const std::string& text_key,
                                                        const Region& region_of, std::function<void()> on_close)
{
    // Without a HUD, a visible rectangle or a text the answer is empty and on_close is dropped
    // uncalled. The lesson's state stays as it was, so a later call can still succeed.
    if (!game_desktop().interface() || rect_empty(rect))
        return {};
    const std::optional<std::wstring> text = lesson_text(text_key);
    if (!text)
        return {};
    gui::RegionWithoutDark region;
    region.mask = skin_mask(region_of.mask_path);
    const engine::Skin* common = engine::common_skin();
    if (region.mask) {
        // The skin may place the mask apart from the element, for instance when a glow reaches
        // beyond it; otherwise the mask starts at the element's top left corner.
        region.position = common && common->value_exist(region_of.node, "position") ? common->position(region_of.node)
                                                                                     : math::Point2<int>{rect.left, rect.top};
    } else {
        // Optional, because a missing mask is no obstacle: the solid one below takes its place. Of
        // the lessons here the score lesson asks for this entry.
        if (region_of.log_missing_mask)
            log_hud_lessons.entry() << "region_without_dark.mask: no image \"" << region_of.mask_path
                                    << "\"; the whole element stays bright." << std::endl;
        region.position = {rect.left, rect.top};
        region.mask = solid_mask(rect.right - rect.left, rect.bottom - rect.top);
    }
    auto tooltip = gui::make_tooltip_with_pointer(*text, centre_of(rect), std::move(region), TutorTooltip::close_tooltip);
    tooltip->set_on_close(std::move(on_close));
    return {tooltip};
}

// ---- the task list --------------------------------------------------------------------

TutorLesson_TasksList::TutorLesson_TasksList(int id)
    : TutorLessonHudElement(id), m_play_mode(id >= 1 && id <= 5 ? id - 1 : -1)
{
}

// The id was mapped to a play mode in the constructor, ids 1 to 5 to modes 0 to 4, so there is one
// such lesson per mode. Each of them listens in every mode and compares the mode when something
// happens.
void TutorLesson_TasksList::activate()
{
    TutorLessonGameBasic::activate();
    // A false answer means that there is nothing left to listen for; no handler may be added then.
    if (!listen_while_to_teach(m_packets))
        return;
    m_packets.subscribe(logic::game_action_level_action_loading, [this](const logic::GameAction&) {
        // The wait is counted in play time from the loading of the level. With the default of 10
        // and a play time of 0 the lesson is due at 10.
        m_due = game().play_time() + lesson_skin_float(node, "time_to_teach", 10.0f);
    });
    // The first object taken in this play mode: the player knows what the list is for.
    m_packets.subscribe(logic::game_action_take_obj, [this](const logic::GameAction&) {
        // An object taken in another mode says nothing about this list, so that lesson stays open.
        if (game().play_mode() == m_play_mode)
            close_and_finish();
    });
}

TutorContent TutorLesson_TasksList::content()
{
    if (game().play_mode() != m_play_mode || m_due > game().play_time())
        return {};
    Interface* hud = game_desktop().interface();
    // The first cell has fully appeared.
    if (!hud || hud->task_list_size() == 0 || hud->task_list_element_alpha(0) != 255)
        return {};
    // Closing the tooltip only postpones this lesson by the remind interval; it is finished by the
    // handler for a taken object in activate().
    return hud_element_content(
        hud->task_list_interface().rect(), std::string("menu/tutor/") + tasks_list_mode_name(m_play_mode),
        {"menu/game/interface/tasks_list/region_without_dark", "data\\Gui\\Images\\tasks_list_region_without_dark"},
        [this] { m_due = game().play_time() + lesson_skin_float(node, "remind_interval", 30.0f); });
}

// ---- the tip button -------------------------------------------------------------------

TutorLesson_Tip::TutorLesson_Tip() : TutorLessonGameBasic(lesson_tip) {}

// Replaces the due time and does not add to it, so repeated calls do not pile up: calls at 100 and
// 150 leave it at 330 with the default interval.
void TutorLesson_Tip::remind_later() { m_due = game().play_time() + lesson_skin_float(node, "remind_interval", 180.0f); }

void TutorLesson_Tip::activate()
{
    TutorLessonGameBasic::activate();
    if (!listen_while_to_teach(m_packets))
        return;
    // The long first wait holds until something replaces it. With the defaults, objects created at
    // 0 make the lesson due at 2000, but an object taken at 50 moves that to 230. From then on the
    // lesson comes when the player has taken nothing for a whole interval.
    m_packets.subscribe(logic::game_action_level_objs_created, [this](const logic::GameAction&) {
        m_due = game().play_time() + lesson_skin_float(node, "time_to_teach", 2000.0f);
    });
    m_packets.subscribe(logic::game_action_take_obj, [this](const logic::GameAction&) { remind_later(); });
    m_packets.subscribe(logic::game_action_tip_used, [this](const logic::GameAction&) {
        // The player has just done what the tooltip explains. The separate remind_later() also
        // postpones the lesson when no tooltip was open to be closed.
        close_tooltips();
        remind_later();
    });
}

TutorContent TutorLesson_Tip::content()
{
    const engine::Skin* common = engine::common_skin();
    const int teach_times = common ? common->int_value(node, "teach_times", 3) : 3;
    const auto player = tutor()->campaign_player();
    // Tested before the due time, so a lesson shown often enough ends without waiting once more.
    // Without a campaign player there is no count and the limit does not apply.
    if (player && player->tutor_lesson_count(std::size_t(id())) >= teach_times) {
        finish();
        return {};
    }
    if (m_due > game().play_time())
        return {};
    Interface* hud = game_desktop().interface();
    if (!hud)
        return {};
    const HudRect rect = hud->tip_button_rect();
    std::shared_ptr<TutorTooltip> tooltip;
    if (!rect_empty(rect)) {
        const std::optional<std::wstring> text = lesson_text("menu/tutor/tip");
        if (!text)
            return {};
        gui::RegionWithoutDark region;
        engine::ImageTextPushButton* button = hud->tip_button();
        // The button's own picture serves as the mask, so the bright region follows the button's
        // shape. With no button object or no picture for state 0 the region stays without a mask,
        // and the tooltip is made all the same.
        if (const std::shared_ptr<fw::Image> normal = button ? button->state_image(0) : nullptr) {
            region.mask = memory_copy_of(*normal);
            region.position = {rect.left, rect.top};
        }
        tooltip = gui::make_tooltip_with_pointer(*text, centre_of(rect), std::move(region), TutorTooltip::close_tooltip);
    } else if (tip_if_click_on_task_element()) {
        // No button: a click on a task-list element spends the tip, which the tooltip
        // tells from the middle of the screen.
        const std::optional<std::wstring> text = lesson_text("menu/tutor/tip");
        if (!text)
            return {};
        tooltip = gui::make_tooltip_in_rect(*text, rect_on_screen(*tutor()->owner_control()), TutorTooltip::close_tooltip);
    } else {
        // With neither a button nor clickable task elements there is no way to spend a tip that
        // could be explained.
        return {};
    }
    // Closing never finishes this lesson; the count of teachings at the top of content() does.
    tooltip->set_on_close([this] { remind_later(); });
    return {tooltip};
}

// ---- the candle set -------------------------------------------------------------------

TutorLesson_Obj::TutorLesson_Obj(int id) : TutorLessonDueObj(id, node, {})
{
    // Due as soon as its object is there.
    m_due = 0.0f;
}

// Taking the object or changing its light counts as using it and ends the lesson. A change of the
// compound object only replaces the tooltip, since the player still has a step to learn.
void TutorLesson_Obj::activate()
{
    TutorLessonGameBasic::activate();
    if (!listen_while_to_teach(m_packets))
        return;
    m_packets.subscribe(logic::game_action_level_objs_created, [this](const logic::GameAction& action) { on_objs_created(action); });
    m_packets.subscribe(logic::game_action_take_obj, [this](const logic::GameAction& action) {
        if (const auto* data = action.data<logic::GameActionTakeObj>(); data && data->obj)
            on_obj_used(data->obj->obj_data_id().str());
    });
    m_packets.subscribe(logic::game_action_light_source_changed, [this](const logic::GameAction& action) {
        // The action holds the object weakly, so it may be gone by now; then there is no kind to
        // compare.
        if (const auto* data = action.data<logic::GameActionLightSourceChange>())
            if (const auto obj = data->obj.lock())
                on_obj_used(obj->obj_data_id().str());
    });
    m_packets.subscribe(logic::game_action_compound_obj_changed, [this](const logic::GameAction& action) { on_compound_changed(action); });
}

void TutorLesson_Obj::on_objs_created(const logic::GameAction&)
{
    // A catalogue without compound kinds has no candle set to look for.
    if (game().objs_data_manager().objs_data_of_kind(logic::obj_kind_compound).empty())
        return;
    // The kinds are looked up in the catalogue's cache and not written here, so the three lessons
    // follow whatever names the game's data gives the set.
    const logic::ObjsDataCache& candle = logic::objs_data_cache(game().objs_data_manager());
    switch (id()) {
    case lesson_candlestick:
        m_obj_kind = candle.compound_name;
        m_text_key = "menu/tutor/candlestick";
        break;
    case lesson_candle:
        m_obj_kind = candle.item_name;
        m_text_key = "menu/tutor/candle";
        break;
    case lesson_match:
        m_obj_kind = candle.lighter_name;
        m_text_key = "menu/tutor/match";
        break;
    // An empty kind switches the lesson off: on_obj_used and on_compound_changed both test for it,
    // and no target is searched for.
    default: m_obj_kind.clear();
    }
    if (m_obj_kind.empty())
        return;
    // The last one on the scene in the game's order.
    for (const auto& obj : game().objs()) {
        const auto material = std::dynamic_pointer_cast<logic::MaterialObj>(obj);
        if (material && material->obj_data_id().str() == m_obj_kind && material->position().active)
            m_target = material;
    }
}

// Compares kinds and not objects, so using another object of the same kind than the target also
// ends the lesson.
void TutorLesson_Obj::on_obj_used(const std::string& kind)
{
    if (!m_obj_kind.empty() && kind == m_obj_kind)
        close_and_finish();
}

void TutorLesson_Obj::on_compound_changed(const logic::GameAction& action)
{
    const auto* data = action.data<logic::GameActionCompoundObjChanged>();
    if (!data || m_obj_kind.empty() || data->obj.obj_data_id().str() != m_obj_kind)
        return;
    // Its tooltip no longer says what is to be done; the next one comes without a wait.
    m_closing_for_change = true;
    close_tooltips();
    m_closing_for_change = false;
}

// Does nothing while on_compound_changed closes the tooltips, so m_due stays in the past and
// content() can answer at once with the text for the object's new state.
void TutorLesson_Obj::remind_later()
{
    if (!m_closing_for_change)
        TutorLessonDueObj::remind_later();
}

TutorContent TutorLesson_Obj::content()
{
    const std::shared_ptr<logic::MaterialObj> obj = m_target.lock();
    // The target is held weakly and may have left the level. Its shape has to be ready as well,
    // since the tooltip is placed at the object.
    if (!obj || !obj->shape() || !obj->shape()->ready() || game().play_time() < m_due)
        return {};
    if (id() == lesson_candlestick) {
        // The holder teaches what it waits for, and only once the player carries it.
        const logic::ObjsDataCache& candle = logic::objs_data_cache(game().objs_data_manager());
        // The presentation tells how far the set has been put together: the first one still needs
        // the item, the next one the lighter. The text key is chosen anew on each call because the
        // state can change between two tooltips.
        const std::string presentation = obj->presentation_curr_name().str();
        if (presentation == candle.first_presentation) {
            m_text_key = "menu/tutor/candlestick";
            if (!game().names_contain(StrDup(candle.item_name.c_str())))
                return {};
        } else if (presentation == candle.lit_presentation) {
            m_text_key = "menu/tutor/candlestick_with_candle";
            if (!game().names_contain(StrDup(candle.lighter_name.c_str())))
                return {};
        } else {
            // In any other presentation the holder waits for nothing that this lesson explains.
            return {};
        }
    }
    return tooltip_at_target(*obj, m_text_key);
}

// ---- the clock and the score ----------------------------------------------------------

TutorLesson_Time::TutorLesson_Time() : TutorLessonHudElement(lesson_time) {}

// Measured against the level's play time directly, with no due time kept; closing the tooltip
// finishes the lesson, so it needs no reminder.
TutorContent TutorLesson_Time::content()
{
    if (lesson_skin_float(node, "time_to_teach", 30.0f) > game().play_time())
        return {};
    Interface* hud = game_desktop().interface();
    if (!hud)
        return {};
    return hud_element_content(hud->time_rect(), "menu/tutor/time",
                               {"menu/game/interface/time/region_without_dark", "data\\Gui\\Images\\game_time_region_without_dark"},
                               [this] { finish(); });
}

TutorLesson_Score::TutorLesson_Score() : TutorLessonHudElement(lesson_score)
{
    const engine::Skin* common = engine::common_skin();
    if (common && common->value_exist(node, "time_to_teach")) {
        // The key exists but its value may not read as a number. The error is logged and
        // m_time_to_teach keeps its initial value, so a bad skin does not stop the lesson from
        // being made.
        try {
            m_time_to_teach = common->float_value(node, "time_to_teach");
        } catch (const std::exception& e) {
            log_hud_lessons.entry() << e.what() << std::endl;
        }
    } else {
        log_hud_lessons.entry() << "The score lesson has no \"" << node << "/@time_to_teach\"; it is due at once."
                                << std::endl;
    }
}

TutorContent TutorLesson_Score::content()
{
    if (m_time_to_teach > game().play_time())
        return {};
    Interface* hud = game_desktop().interface();
    if (!hud)
        return {};
    return hud_element_content(hud->score_rect(), "menu/tutor/score",
                               {"menu/game/interface/score/region_without_dark", "data\\Gui\\Images\\score_region_without_dark", true},
                               [this] { finish(); });
}

// ---- the hint picture -----------------------------------------------------------------

TutorLesson_TaskElementHintImage::TutorLesson_TaskElementHintImage()
    : TutorLessonHudElement(lesson_task_element_hint_image), m_due(lesson_skin_float(node, "time_to_teach", 30.0f))
{
}

// The constructor sets the first due time; each object taken starts the wait again, so the lesson
// comes to a player who has found nothing for a while.
void TutorLesson_TaskElementHintImage::activate()
{
    TutorLessonGameBasic::activate();
    if (!listen_while_to_teach(m_packets))
        return;
    m_packets.subscribe(logic::game_action_take_obj, [this](const logic::GameAction&) {
        m_due = game().play_time() + lesson_skin_float(node, "time_to_teach", 30.0f);
    });
}

TutorContent TutorLesson_TaskElementHintImage::content()
{
    Interface* hud = game_desktop().interface();
    if (!hud)
        return {};
    // The cursor over a task cell overrides the wait, since the player is then looking at the list
    // already.
    const bool on_cell = hud->task_list_interface().element_at(game_desktop().cursor_pos_f()) != nullptr;
    if (!on_cell && m_due > game().play_time())
        return {};
    // While the hint picture's box is empty, hud_element_content answers with nothing and the
    // lesson stays unfinished, even if it is due.
    return hud_element_content(hud->task_list_interface().hint_image().box(), "menu/tutor/TutorLesson_TaskElementHintImage",
                               {std::string(node) + "/region_without_dark",
                                "data\\Gui\\Images\\task_element_hint_image_region_without_dark"},
                               [this] { finish(); });
}

// ---- a compound object's element ------------------------------------------------------

TutorLesson_TaskElementCompoundComplete::TutorLesson_TaskElementCompoundComplete()
    : TutorLessonGameBasic(lesson_task_element_compound_complete)
{
}

void TutorLesson_TaskElementCompoundComplete::activate()
{
    TutorLessonGameBasic::activate();
    if (!listen_while_to_teach(m_packets))
        return;
    // The latest compound element shown replaces an earlier one that has not been taught yet, and
    // the lesson is due at once.
    m_packets.subscribe(logic::game_action_task_element_shown, [this](const logic::GameAction& action) {
        int index = -1;
        if (shown_element_of_type(game(), action, logic::task_element_compound_complete, index)) {
            m_element_index = index;
            m_due = game().play_time();
        }
    });
}

TutorContent TutorLesson_TaskElementCompoundComplete::content()
{
    Interface* hud = game_desktop().interface();
    if (m_due > game().play_time() || !hud)
        return {};
    // The cell may have gone already (its object was found at once): the next such
    // element brings the lesson back.
    const CellPlace place = cell_place(*hud, m_element_index);
    if (!place.cell)
        return {};
    const std::optional<std::wstring> text = lesson_text(node);
    if (!text)
        return {};
    const math::Point2<int> point{int(place.centre.x), int(place.centre.y)};
    auto tooltip = gui::make_tooltip_with_pointer(*text, point, mask_centred_on(place.centre, place.corner, place.size),
                                                  TutorTooltip::close_tooltip);
    light_while_open(*tooltip, game_desktop(), point);
    tooltip->set_on_close([this] { finish(); });
    return {tooltip};
}

// ---- objects to put in place ----------------------------------------------------------

TutorLesson_TaskElementPlaceObjects::TutorLesson_TaskElementPlaceObjects()
    : TutorLessonGameBasic(lesson_task_element_place_objects),
      m_expired_handler(std::make_shared<logic::TooltipManagerInterface>([this] { m_seen = true; }))
{
}

// The handler set in the constructor captures this, while the object holding it is shared with
// each tooltip request as its owner. Replacing the function cuts that link; releasing the lesson's
// own pointer would not.
TutorLesson_TaskElementPlaceObjects::~TutorLesson_TaskElementPlaceObjects()
{
    // A scene tooltip that outlives the lesson finds no handler to call.
    m_expired_handler->on_tooltip_expired_handler = [] {};
}

void TutorLesson_TaskElementPlaceObjects::activate()
{
    TutorLessonGameBasic::activate();
    if (!listen_while_to_teach(m_packets))
        return;
    m_packets.subscribe(logic::game_action_task_element_shown, [this](const logic::GameAction& action) { on_element_shown(action); });
    // Placing an object is what ends the lesson. Closing or outlasting its tooltips only sets
    // m_seen.
    m_packets.subscribe(logic::game_action_obj_placed, [this](const logic::GameAction&) { finish(); });
}

// Once the overlay has been closed or a hover tooltip has expired, new elements no longer make the
// overlay due. The hover tooltips do not depend on m_seen and still come.
void TutorLesson_TaskElementPlaceObjects::on_element_shown(const logic::GameAction& action)
{
    if (m_seen)
        return;
    int index = -1;
    if (shown_element_of_type(game(), action, logic::task_element_place_objects, index)) {
        m_element_index = index;
        m_due = game().play_time() + lesson_skin_float(node, "time_to_teach", 0.0f);
    }
}

// Either tooltip is enough: a new pair is not asked for until both are gone, which keeps a second
// one from being stacked on the survivor.
bool TutorLesson_TaskElementPlaceObjects::hover_tooltips_alive() const
{
    return !m_hover_cell.expired() || !m_hover_place.expired();
}

// Each call also manages the hover tooltips, so it has effects even when it answers with nothing.
// Hiding comes first, so that a tooltip gone at once makes room for a new one in the same call.
// The overlay is considered last, because it must not appear together with hover tooltips.
TutorContent TutorLesson_TaskElementPlaceObjects::content()
{
    hide_hover_tooltips_away_from_cursor();
    if (!hover_tooltips_alive())
        show_hover_tooltips_over_cell();
    if (hover_tooltips_alive() || m_seen || m_due > game().play_time())
        return {};
    return overlay_content();
}

void TutorLesson_TaskElementPlaceObjects::hide_hover_tooltips_away_from_cursor()
{
    if (!hover_tooltips_alive())
        return;
    const float distance = lesson_skin_float(node, "tooltip_hide_distance", 20.0f);
    const math::Point2F cursor = game_desktop().cursor_pos_f();
    const float dx = cursor.x - m_hover_position.x, dy = cursor.y - m_hover_position.y;
    // Squares are compared, which saves the root. With a distance of 20, a cursor 12 and 16 away
    // gives 400 and the tooltips stay; 13 and 16 give 425 and they go. The distance is measured
    // from where the cursor was when they were requested.
    if (dx * dx + dy * dy <= distance * distance)
        return;
    for (auto* hover : {&m_hover_cell, &m_hover_place})
        if (const std::shared_ptr<logic::TooltipInterface> tooltip = hover->lock())
            if (tooltip->hide_tooltip_handler)
                tooltip->hide_tooltip_handler();
}

void TutorLesson_TaskElementPlaceObjects::show_hover_tooltips_over_cell()
{
    Interface* hud = game_desktop().interface();
    if (!hud || !hud->task_list_interface().shown_task_list())
        return;
    const std::shared_ptr<TaskElementInterface> cell =
        hud->task_list_interface().element_at(game_desktop().cursor_pos_f());
    if (!cell)
        return;
    // A cell's index belongs to the list the panel shows. The panel keeps its old list until the
    // last old cell is gone, so the game's current list could give another element for the same
    // index.
    const std::shared_ptr<logic::TaskElementBase> element =
        hud->task_list_interface().shown_task_list()->element_data(std::uint32_t(cell->task_index()));
    if (element && element->type == logic::task_element_place_objects)
        show_hover_tooltips(cell->task_index());
}

// Expects the HUD to be there, which show_hover_tooltips_over_cell has checked. The two tooltips
// are independent: when the place cannot be found, the one at the cursor stays alone.
void TutorLesson_TaskElementPlaceObjects::show_hover_tooltips(int element_index)
{
    LessonsDesktop& desktop = game_desktop();
    const engine::Skin* skin = engine::skin();
    const auto request_at = [&](const math::Point2<int>& at, const std::string& key,
                                bool keep_off_hud) -> std::weak_ptr<logic::TooltipInterface> {
        // Without its text the desktop makes no tooltip, and none is asked for.
        if (!skin || !skin->text_exist(key))
            return {};
        auto request = std::make_shared<logic::GameActionCreateTooltip>();
        request->skin_path = "menu/game/ObjsTooltipsManager/tooltip";
        request->position = {at.x, at.y};
        // The owner's handler sets m_seen when the tooltip expires, so a player who has read it to
        // the end is not shown the overlay afterwards.
        request->owner = m_expired_handler;
        request->text = skin->text(key);
        request->box = keep_off_hud ? 1 : 0;
        desktop.send_packet(logic::GameAction(logic::game_action_create_tooltip, request));
        // The receiver has to fill this in during send_packet; otherwise the result is empty and
        // the tooltip counts as not alive.
        return request->tooltip_interface;
    };
    const math::Point2<int> cursor = desktop.cursor_pos();
    m_hover_cell = request_at(cursor, node, false);
    m_hover_position = desktop.cursor_pos_f();

    const std::shared_ptr<logic::TaskList> list = desktop.interface()->task_list_interface().shown_task_list();
    const auto element = std::dynamic_pointer_cast<logic::TaskElementPlaceObjects>(
        list ? list->element_data(std::uint32_t(element_index)) : nullptr);
    if (!element || element->items.empty()) {
        soft_check_failed("!task_element_data.items.empty()");
        return;
    }
    std::shared_ptr<scene::BasicGameRenderer> keep;
    if (const TaskPlaceObjectRenderer* place = place_renderer_of(m_packets, *element, keep))
        m_hover_place = request_at(place_point(*place).centre, std::string(node) + "/contour", true);
}

TutorContent TutorLesson_TaskElementPlaceObjects::overlay_content()
{
    Interface* hud = game_desktop().interface();
    if (!hud)
        return {};
    const std::string contour_key = std::string(node) + "/contour";
    const std::optional<std::wstring> cell_text = lesson_text(node);
    // Both texts are fetched before anything is built, so the overlay never explains the cell
    // without having words for the place.
    const std::optional<std::wstring> contour_text = cell_text ? lesson_text(contour_key) : std::nullopt;
    if (!cell_text || !contour_text)
        return {};
    TutorContent content;
    const CellPlace cell = cell_place(*hud, m_element_index);
    // The cell may have gone since the element was shown; the place is then explained alone.
    if (cell.cell) {
        const math::Point2<int> point{int(cell.centre.x), int(cell.centre.y)};
        auto tooltip = gui::make_tooltip_with_pointer(*cell_text, point, mask_centred_on(cell.centre, cell.corner, cell.size),
                                                      TutorTooltip::close_all);
        light_while_open(*tooltip, game_desktop(), point);
        tooltip->set_on_close([this] { m_seen = true; });
        content.push_back(tooltip);
    }
    // The index is still negative when no element has been remembered, and it must not reach the
    // unsigned cast.
    const auto element = std::dynamic_pointer_cast<logic::TaskElementPlaceObjects>(
        game().task_list() && m_element_index >= 0 ? game().task_list()->element_data(std::uint32_t(m_element_index))
                                                   : nullptr);
    if (!element || element->items.empty()) {
        soft_check_failed("task_element_data && !task_element_data->items.empty()");
        return content;
    }
    std::shared_ptr<scene::BasicGameRenderer> keep;
    // From here on keep has to live until the outline has been read from the place.
    const TaskPlaceObjectRenderer* place = place_renderer_of(m_packets, *element, keep);
    if (!place)
        return content;
    // The place lies in the scene; the overlay covers the screen.
    const PlacePoint at = place_point(*place);
    const math::Point2F centre = on_screen(game_desktop(), {float(at.centre.x), float(at.centre.y)});
    const math::Point2F corner = on_screen(game_desktop(), {float(at.corner.x), float(at.corner.y)});
    const math::Point2<int> point{int(centre.x), int(centre.y)};
    gui::RegionWithoutDark region;
    region.position = {int(corner.x), int(corner.y)};
    region.mask = place->contour_image();
    // This tooltip gets no button of its own, as the cell's tooltip carries the one that closes
    // all of them.
    auto tooltip = gui::make_tooltip_with_pointer(*contour_text, point, std::move(region), TutorTooltip::no_button);
    light_while_open(*tooltip, game_desktop(), point);
    // Closing either tooltip marks the overlay as seen but does not finish the lesson, which goes
    // on until an object is placed.
    tooltip->set_on_close([this] { m_seen = true; });
    content.push_back(tooltip);
    return content;
}

} // namespace korvo::game::level
