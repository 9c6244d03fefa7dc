#pragma once
// Game actions: what the level's objects tell the in-level screen (sent through
// Game::send_action), and game packets: the same values delivered to subscribers.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "game/logic/level/dyn_obj_info.h"
#include "game/logic/level/position.h"
#include "k/math/vector2.h"
#include "k/str_dup.h"

namespace korvo::game::logic {

class MaterialObj;
class DynamicObj;
class CompoundObj;
class TooltipManagerInterface;
class TooltipInterface;
class TaskElementManagerBase;
class GamePacketSender;
class ObjActionDataCompoundSetPart;
class TaskElementGroupElementsManager;
class GameMessage;

// Ids of the game actions and packets: one numbering shared by the level logic, the
// in-level screen, the HUD, the tutorial, the campaign and the mini-game host. The
// comment of each payload type below names the ids that carry it; an id alone fixes
// the payload type.
enum GameActionId : int {
    game_action_play_animation = 0,
    game_action_light_source_changed = 1,
    game_action_level_objs_created = 2,
    game_action_level_started = 3,
    game_action_foul = 4,
    game_action_load_mini_game = 5,
    game_action_run_mini_game = 6,
    game_action_is_obj_takeable = 7,
    game_action_before_take_obj = 8,
    game_action_take_obj = 9,
    game_action_take_obj_score_prize = 10,
    game_action_dyn_obj_unlock = 11,
    game_action_dyn_obj_change_state = 12,
    game_action_ghost_appeared = 13,
    game_action_dyn_obj_enabled = 14,
    game_action_compound_obj_changed = 15,
    game_action_tip_used = 16,
    game_action_mission_complete = 17,
    game_action_mini_game_complete = 18,
    game_action_mini_game_help = 19,
    game_action_mini_game_tutor_start = 20,
    game_action_mini_game_tutor_done = 21,
    game_action_bad_click = 22,
    game_action_editor_select_press = 23,
    game_action_editor_context_press = 24,
    game_action_select_press = 25,
    game_action_context_press = 26,
    game_action_click_allowed_query = 27,
    game_action_obj_click = 28,
    game_action_scene_click = 29,
    game_action_select_release = 30,
    game_action_fairy_appear = 31,
    game_action_level_action_complete = 32,
    game_action_may_complete_mission = 33,
    game_action_scene_idle_query = 34,
    game_action_obj_task_manager_query = 35,
    game_action_group_element_complete = 36,
    game_action_group_element_available = 37,
    game_action_may_complete_task_element = 38,
    game_action_task_element_complete = 39,
    game_action_bonus_task_success = 40,
    game_action_bonus_task_fail = 41,
    game_action_confirm_take_request = 42,
    game_action_confirm_take_answer = 43,
    game_action_get_packet_sender = 44,
    game_action_before_erase_from_task = 45,
    game_action_after_erase_from_task = 46,
    game_action_task_element_appeared = 47,
    game_action_bonus_good_clicks_result = 48,
    game_action_bonus_without_tips_result = 49,
    game_action_campaign_score_changed = 50,
    game_action_trophy_appear = 51,
    game_action_trophy_screen_show = 52,
    game_action_profile_changed = 53,
    game_action_profile_logged_in = 54,
    game_action_app_exit = 55,
    game_action_no_use_56 = 56,
    game_action_sender_destroyed = 57,
    game_action_editor_marking_changed = 58,
    game_action_pipe_tutor_event = 59,
    game_action_pick_lock_stage_0 = 60,
    game_action_pick_lock_stage_1 = 61,
    game_action_pick_lock_warning_angle = 62,
    game_action_pick_lock_warning_depth = 63,
    game_action_pick_lock_iteration_success = 64,
    game_action_pick_lock_foul = 65,
    game_action_task_list_set = 66,
    game_action_task_element_clicked = 67,
    game_action_task_element_content_changed = 68,
    game_action_task_element_shown = 69,
    game_action_obj_animation_played = 70,
    game_action_create_tooltip = 71,
    game_action_set_desktop_tooltip = 72,
    game_action_app_initialized = 73,
    game_action_level_action_loading = 74,
    game_action_dyn_obj_window_shown = 75,
    game_action_set_compound_part = 76,
    game_action_obj_placed = 77,
    game_action_marking_dyn_objs_changed = 78,
    game_action_start_dialog = 79,
    game_action_load_dialog = 80,
    game_action_show_message = 81,
    game_action_level_action_started = 82,
    game_action_level_restart = 83,
    game_action_may_change_obj_state = 84,
    game_action_obj_state_changed = 85,
    game_action_get_task_element_group_renderer_item = 86,
    game_action_get_compound_obj_items_renderer = 87,
    game_action_get_task_place_obj_renderer = 88,
    game_action_compound_obj_part_query = 89,
    game_action_get_task_element_interface = 90,
    game_action_task_element_interface_query = 91,
    game_action_scene_point_free_query = 92,
    game_action_tutoring_enabled = 93,
    game_action_tooltips_enabled = 94,
    game_action_click_on_objs_enabled = 95,
    game_actions_num = 96,

    // Older spellings kept for the code that already uses them.
    game_action_animation = game_action_play_animation,
    game_action_light_source_change = game_action_light_source_changed,
    game_action_left_press = game_action_select_press,
    game_action_left_press_allowed = game_action_click_allowed_query,
    game_action_left_release = game_action_select_release,
    game_action_bonus_task_complete = game_action_bonus_task_success,
    game_action_obj_state_change_query = game_action_may_change_obj_state,
    game_action_obj_state_set = game_action_obj_state_changed,
    game_action_tutoring_enable = game_action_tutoring_enabled,
    game_action_tooltips_enable = game_action_tooltips_enabled,
    game_action_obj_clicks_enable = game_action_click_on_objs_enabled,
};

// The catalogue name of an id ("take_obj" for 9); "" outside 0..95.
const char* game_action_name(int id);

class GameActionData {
public:
    virtual ~GameActionData() = default;
};

// A type id and a payload (none allowed). Object events are GameAction values that
// are matched against reactions and never sent.
class GameAction {
public:
    GameAction() = default;
    explicit GameAction(int id) : m_id(id) {}
    GameAction(int id, std::shared_ptr<GameActionData> data) : m_id(id), m_data(std::move(data)) {}

    int id() const { return m_id; }
    const std::shared_ptr<GameActionData>& data_ptr() const { return m_data; }
    // The payload as the id says it is; null when it is empty or of another type, so
    // that a wrong sender is caught by the reader's check instead of a bad cast.
    template <class T>
    T* data() const
    {
        return dynamic_cast<T*>(m_data.get());
    }

private:
    int m_id = -1;
    std::shared_ptr<GameActionData> m_data;
};

// The one-field payload of most queries and notices.
template <class T>
class GameActionData_Value : public GameActionData {
public:
    explicit GameActionData_Value(T v) : value(std::move(v)) {}
    T value;
};

// A reference payload keeps the reference.
template <class T>
class GameActionData_Value<T&> : public GameActionData {
public:
    explicit GameActionData_Value(T& v) : value(v) {}
    T& value;
};

// 33 (may complete mission, starts true), 34 (scene idle, starts true), 43 (the
// take-confirmation answer), 93 to 95 (false stops, true resumes).
class GameActionData_Bool : public GameActionData {
public:
    explicit GameActionData_Bool(bool v) : value(v) {}
    bool value;
};

// 0: the a3d animation of a clicked animated object, at its position.
class GameActionAnimation : public GameActionData {
public:
    GameActionAnimation(std::string file, const Position& pos, float time)
        : file_name(std::move(file)), position(pos), animation_time(time)
    {
    }
    std::string file_name;
    Position position;
    float animation_time;
};

// 1: the object switched its light.
class GameActionLightSourceChange : public GameActionData {
public:
    explicit GameActionLightSourceChange(std::weak_ptr<MaterialObj> o) : obj(std::move(o)) {}
    std::weak_ptr<MaterialObj> obj;
};

// 5: prepare a mini-game screen in the background; a non-zero flag also keeps the
// prepared screen data.
class GameActionLoadMiniGame : public GameActionData {
public:
    GameActionLoadMiniGame(std::string type, std::string id, int f)
        : mini_game_type(std::move(type)), mini_game_id(std::move(id)), flag(f)
    {
    }
    std::string mini_game_type;
    std::string mini_game_id;
    int flag;
};

// 6: run a mini-game over the level.
class GameActionRunMiniGame : public GameActionData {
public:
    GameActionRunMiniGame(std::string type, std::string id, std::function<void(bool)> done)
        : mini_game_type(std::move(type)), mini_game_id(std::move(id)), on_complete(std::move(done))
    {
    }
    std::string mini_game_type;
    std::string mini_game_id;
    std::function<void(bool)> on_complete; // true when the mini-game was won
};

// 7 (may the object be taken now) and 84 (may the object change its state): the
// object and the answer, true until a subscriber refuses.
using GameActionData_IsObjTakeable = GameActionData_Value<std::pair<const MaterialObj*, bool>>;
using GameActionData_ObjStateChangeQuery = GameActionData_Value<std::pair<const MaterialObj*, bool>>;

// 8: an object is about to be taken; any subscriber may clear `allowed`.
class GameActionBeforeTakeObj : public GameActionData {
public:
    GameActionBeforeTakeObj(const MaterialObj* o, TaskElementManagerBase* m) : obj(o), manager(m) {}
    const MaterialObj* obj;
    TaskElementManagerBase* manager; // the manager that wants the object; null for a plain item
    bool allowed = true;
};

// 9: an object was taken. The first task element manager that counts the take sets
// `consumed`; the others skip a consumed take.
class GameActionTakeObj : public GameActionData {
public:
    explicit GameActionTakeObj(const MaterialObj* o, TaskElementManagerBase* m = nullptr, bool is_item = false)
        : obj(o), manager(m), item(is_item)
    {
    }
    const MaterialObj* obj;
    TaskElementManagerBase* manager; // the claimer that game_action_obj_task_manager_query found, or null
    bool item;             // the object's kind is an item of the player's inventory
    bool consumed = false; // answer
    bool counted = false;  // answer: an element has counted the take
};

// 10: the score prize the screen rolled for a taken object; a subscriber that shows
// it itself clears `show`.
class GameActionData_TakeObjScorePrize : public GameActionData {
public:
    explicit GameActionData_TakeObjScorePrize(std::int32_t p) : prize(p) {}
    bool show = true;
    std::int32_t prize;
};

// 11: a locked dynamic object was opened; the screen's unlock effect calls back.
class GameActionDynObjUnlock : public GameActionData {
public:
    GameActionDynObjUnlock(DynamicObj& o, std::function<void()> done) : obj(o), on_complete(std::move(done)) {}
    DynamicObj& obj;
    std::function<void()> on_complete;
    bool done = false; // the effect finished during the delivery
};

// 14: the dynamic object's disable counter reached 0.
class GameActionData_DynObj : public GameActionData {
public:
    explicit GameActionData_DynObj(std::weak_ptr<DynamicObj> o) : obj(std::move(o)) {}
    std::weak_ptr<DynamicObj> obj;
};

// 12: a dynamic object went to its next state.
class GameActionData_DynObjChangeState : public GameActionData {
public:
    GameActionData_DynObjChangeState(std::weak_ptr<DynamicObj> o, const DynObjStateData& from,
                                     const DynObjStateData& to)
        : obj(std::move(o)), state_from(from), state_to(to)
    {
    }
    std::weak_ptr<DynamicObj> obj;
    DynObjStateData state_from;
    DynObjStateData state_to;
};

// 15: a part of a compound object was set.
class GameActionCompoundObjChanged : public GameActionData {
public:
    explicit GameActionCompoundObjChanged(CompoundObj& o) : obj(o) {}
    CompoundObj& obj;
};

// 22: a click found nothing. The screen overwrites both flags: whether the click
// counts (the tutorial may forgive it) and whether a foul resets the bad-click level.
class GameActionData_BadClick : public GameActionData {
public:
    bool foul_allowed = true;
    bool reset_on_foul = true;
};

// 27 (click allowed, starts true; a subscriber clears it to swallow the click) and 75
// (the separate dynamic-object window opened or closed).
using GameActionData_ClickAllowed = GameActionData_Value<bool>;
using GameActionData_DynObjWindowShown = GameActionData_Value<bool>;

// 28: an object was clicked, after its own click reactions.
class GameActionData_ObjClick : public GameActionData {
public:
    explicit GameActionData_ObjClick(MaterialObj& o) : obj(o) {}
    MaterialObj& obj;
    bool answer = false; // subscribers set it when they handled the click
};

// 35: which task element manager wants the object; that manager writes itself.
using GameActionData_ObjTaskManagerQuery = GameActionData_Value<std::pair<MaterialObj*, TaskElementManagerBase*>>;
// 36 and 37: an element of a group task element completed or became available.
using GameActionData_GroupElement = GameActionData_Value<std::pair<TaskElementGroupElementsManager*, std::uint32_t>>;
// 38: before a task element completes; any subscriber may clear the flag.
using GameActionData_MayCompleteTaskElement = GameActionData_Value<std::pair<const TaskElementManagerBase*, bool>>;
// 39: a task element completed.
using GameActionData_TaskElementManager = GameActionData_Value<TaskElementManagerBase&>;

// 40: the bonus task succeeded with this amount.
class GameActionData_BonusTaskComplete : public GameActionData {
public:
    explicit GameActionData_BonusTaskComplete(std::int32_t a) : amount(a) {}
    std::int32_t amount;
};

// 44: the screen writes the application's packet sender.
class GameActionData_GamePacketSender : public GameActionData {
public:
    std::shared_ptr<GamePacketSender> sender;
};

// 45 and 46: a task list element is about to be, or was, erased.
class GameActionData_EraseFromTask : public GameActionData {
public:
    GameActionData_EraseFromTask(std::int32_t group, std::int32_t element)
        : output_group_index(group), element_index(element)
    {
    }
    std::int32_t output_group_index;
    std::int32_t element_index;
};

// 47: a task list element appeared (its index).
using GameActionData_TaskElementIndex = GameActionData_Value<std::uint32_t>;

// 48 and 49: the bonus writes what it earned.
class GameActionData_BonusGoodClicks : public GameActionData {
public:
    std::int32_t result = 0;
};
class GameActionData_BonusWithoutTips : public GameActionData {
public:
    std::int32_t result = 0;
};

// 67, 68 and 69: an element index of the task panel (69: -1 for the necessary action).
using GameActionData_Int = GameActionData_Value<int>;

// 70: the object's renderer played its animation.
using GameActionData_ObjWeak = GameActionData_Value<std::weak_ptr<MaterialObj>>;

// 71: a tooltip in the scene. Its text is `text`, else the language text at
// `text_skin_path`, else the title of the object kind `obj_title_key`. With a zero
// shift the tooltip stands 20 pixels beside the position. `box` picks which of the
// screen's two rectangles the tooltip must stay in.
class GameActionCreateTooltip : public GameActionData {
public:
    std::string skin_path;
    std::wstring text;
    std::string text_skin_path;
    std::string obj_title_key;
    math::Vector2I position;
    math::Vector2F shift{0.0f, 0.0f};
    std::int32_t box = 1;
    std::weak_ptr<TooltipInterface> tooltip_interface; // answer: the tooltip the screen made
    std::weak_ptr<TooltipManagerInterface> owner;
};

// 76: a part is being set into a compound object.
class GameActionData_SetCompoundPart : public GameActionData {
public:
    GameActionData_SetCompoundPart(std::weak_ptr<MaterialObj> compound, std::weak_ptr<MaterialObj> part,
                                   std::shared_ptr<const ObjActionDataCompoundSetPart> d)
        : compound_obj(std::move(compound)), part_obj(std::move(part)), data(std::move(d))
    {
    }
    std::weak_ptr<MaterialObj> compound_obj;
    std::weak_ptr<MaterialObj> part_obj;
    std::shared_ptr<const ObjActionDataCompoundSetPart> data;
};

// 77: an object was put on its place.
class GameActionData_ObjPlaced : public GameActionData {
public:
    GameActionData_ObjPlaced(std::weak_ptr<MaterialObj> moving, std::weak_ptr<MaterialObj> appear)
        : obj_moving(std::move(moving)), obj_appear(std::move(appear))
    {
    }
    std::weak_ptr<MaterialObj> obj_moving;
    std::weak_ptr<MaterialObj> obj_appear;
};

// 79: start a dialog; what runs when it ends may be empty.
class GameActionData_StartDialog : public GameActionData {
public:
    GameActionData_StartDialog(std::string id, std::function<void()> done)
        : dialog_id(std::move(id)), on_complete(std::move(done))
    {
    }
    std::string dialog_id;
    std::function<void()> on_complete;
};

// 80: prepare a dialog screen in the background (keep: also keep the prepared data).
class GameActionData_LoadDialog : public GameActionData_StartDialog {
public:
    GameActionData_LoadDialog(std::string id, bool k) : GameActionData_StartDialog(std::move(id), {}), keep(k) {}
    bool keep;
};

// 81: show a message.
using GameActionData_ShowMessage = GameActionData_Value<std::shared_ptr<GameMessage>>;

// 85: the object changed its state.
using GameActionData_ObjStateSet = GameActionData_Value<const MaterialObj&>;

// 92: may objects be looked up at this draw position? A renderer covering it clears
// the flag.
using GameActionData_ScenePointFree = GameActionData_Value<std::pair<math::Point2F, bool>>;

// The payloads of 31 (fairy), 51 and 52 (trophy), 72 (desktop tooltip) and the
// queries 86 to 91 belong to the screens that send them; 74 and 82 carry the
// campaign's LevelActionID (GameActionData_Value of it, declared by the campaign).

} // namespace korvo::game::logic
