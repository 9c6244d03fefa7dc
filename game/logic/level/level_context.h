#pragma once
// The level in play as its objects, task managers, task lists, persons and reactions see
// it: the services they ask of the Game that holds them. The Game implements it; the
// folders below the Game know the level only through this interface, so they never
// include the Game.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/logic/level/plane.h"
#include "k/math/vector2.h"
#include "k/str_dup.h"

namespace korvo::game::logic {

class Obj;
class MaterialObj;
class DynamicObj;
class GameAction;
class GamePacketSender;
class Mission;
class TaskList;
class TaskElementBase;
class TaskElementStatsBase;
class TaskElementManagerBase;
class BonusTaskManager;
class LevelMarkingData;
class ObjsDataManager;
class PlayParams;
class Shape;
class SoundPlayer;
class CampaignProgressData;

// Values of the common skin that the objects read; the level logic fills them.
struct GameSkinSettings {
    bool allow_compound_set_part_only_for_task_elements = false;
    bool tooltips_manager_enabled = false;
    float time_for_tooltip = 3.0f;
    float tooltip_hide_distance = 20.0f;
    // The flight back of a missed drop ("obj_return/moving_params").
    float return_accel_abs = 100.0f;
    float return_speed_max_abs = 100.0f;
    float return_back_accel_abs = 100.0f;
    // The item name of the candle record: compound objects that need it show "candle".
    StrDup candle_item_name;
    // "menu/game/@remove_taken_objs_from_location".
    bool remove_taken_objs_from_location = false;
};

// The task element progress pairs of the level: (element data, element statistics).
using TaskElementProgressPair = std::pair<std::shared_ptr<TaskElementBase>, std::shared_ptr<TaskElementStatsBase>>;

class LevelContext {
public:
    using ObjPtr = std::shared_ptr<Obj>;

    virtual ~LevelContext() = default;

    // ---- objects ----
    // Appends, tells the screen (object added), then attaches.
    virtual void add_obj(ObjPtr obj) = 0;
    virtual ObjPtr shared_obj(const Obj& obj) const = 0;
    // Marks the object expired; it leaves the list at the next removal pass.
    virtual void remove_obj(const Obj& obj) = 0;
    void remove_obj(const Obj* obj)
    {
        if (obj)
            remove_obj(*obj);
    }
    virtual bool is_removed(const Obj& obj) const = 0;
    virtual const std::vector<ObjPtr>& objs() const = 0;
    // The last material object of the kind; every match after the first is logged.
    virtual std::shared_ptr<MaterialObj> obj_by_name(StrDup obj_data_id) const = 0;
    virtual std::shared_ptr<DynamicObj> dyn_obj(std::string_view id) const = 0;
    virtual std::vector<std::weak_ptr<MaterialObj>> child_objs(std::string_view dyn_obj_id) const = 0;
    virtual void raise_levels_above(int level) = 0;
    virtual std::shared_ptr<MaterialObj> obj_at_cursor() const = 0;

    // ---- taking ----
    virtual bool try_take_obj(const std::shared_ptr<MaterialObj>& obj) = 0;
    // game_action_before_take_obj (which a subscriber may veto), then the take; true
    // when taken.
    virtual bool before_take_obj(const std::shared_ptr<MaterialObj>& obj, TaskElementManagerBase* manager) = 0;

    // ---- separate windows of dynamic objects ----
    virtual bool is_obj_of_dyn_obj_in_separate_window(const MaterialObj& obj) const = 0;
    virtual void set_dyn_obj_in_separate_window(DynamicObj& obj) = 0;
    virtual void reset_dyn_obj_in_separate_window(DynamicObj& obj) = 0;

    // ---- actions and packets ----
    virtual void send_action(const GameAction& action) const = 0;
    // Null when the screen gives no sender.
    virtual GamePacketSender* packet_sender() = 0;

    // ---- the task ----
    // Playing (0) or editing (1) the level.
    virtual int mode() const = 0;
    virtual const std::shared_ptr<Mission>& mission() const = 0;
    // Replacing a list is logged. Attaches it and sends game_action_task_list_set.
    virtual void set_task_list(std::shared_ptr<TaskList> list, bool check_elements_complete_ability) = 0;
    virtual const std::shared_ptr<TaskList>& task_list() const = 0;
    // Whether a compound-complete element of the task list waits for the object; false
    // without a task list.
    virtual bool task_list_wants_compound(const MaterialObj& obj) const = 0;
    // A dynamic object changed its state (nothing without a task list).
    virtual void on_dyn_obj_state_changed(const DynamicObj& obj) = 0;
    // The elements of a group of the task list (none, logged, without a list).
    virtual std::vector<std::shared_ptr<TaskElementBase>> task_group_elements(StrDup group) const = 0;
    virtual std::shared_ptr<BonusTaskManager> bonus_task_manager() const = 0;
    // The kept pairs of managers that are gone, then those of the live managers. The
    // answer stays valid until the next call.
    virtual const std::vector<TaskElementProgressPair>& task_elements_progress() const = 0;
    virtual TaskElementProgressPair task_element_progress(const TaskElementBase* element) const = 0;
    virtual void keep_task_element_progress(TaskElementProgressPair progress) = 0;

    // ---- cursor and shapes ----
    virtual void set_cursor(int id) = 0;
    virtual void set_cursor_name(std::string name) = 0;
    // The cursor in draw coordinates.
    virtual math::Point2F cursor_position() const = 0;
    virtual std::shared_ptr<Shape> create_shape(MaterialObj& obj) const = 0;

    // ---- level data ----
    virtual float play_time() const = 0;
    virtual const WindowBoxes& windows() const = 0;
    virtual math::Point2F window_origin(int window) const = 0;
    virtual const Planes& planes() const = 0;
    virtual const LevelMarkingData& level_marking() const = 0;
    virtual const ObjsDataManager& objs_data_manager() const = 0;
    // The play parameters in force; null before the level chose any.
    virtual const PlayParams* play_params() const = 0;
    virtual PlayParams* play_params_mut() = 0;
    virtual const GameSkinSettings& settings() const = 0;
    virtual SoundPlayer& sound() const = 0;

    // ---- campaign progress and inventory ----
    // Logs "m_campaign_data" when there is none.
    virtual CampaignProgressData* campaign_data() const = 0;
    virtual std::int32_t num_fouls() const = 0;
    virtual bool inventory_take(StrDup name) = 0;
    virtual bool names_contain(StrDup name) const = 0;
    virtual bool inventory_take_by_keys(std::string_view key) = 0;
    virtual bool inventory_has_by_keys(std::string_view key) const = 0;
};

} // namespace korvo::game::logic
