/*
 * Pairs an integer id with an optional polymorphic payload, so a single handler signature can
 * carry every kind of event. The receiver looks at the id and recovers the concrete payload
 * through data<T>(). Copies of an action share the payload by pointer, which also makes it a
 * return channel: the receiver writes fields such as foul_allowed or sender, and the sender reads
 * them once the call returns. Payloads that hold a weak pointer can be kept and locked later,
 * while those holding a reference or raw pointer are usable only while the object lives.
 */
#pragma once
// Game actions: what the level's objects tell the in-level screen (sent through
// Game::send_action), and game packets: the same values delivered to subscribers.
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

// Ids of the game actions and packets the objects send or receive.
enum GameActionId : int {
    game_action_animation = 0,
    game_action_light_source_change = 1,
    game_action_foul = 4,
    game_action_load_mini_game = 5,
    game_action_run_mini_game = 6,
    game_action_take_obj = 9,
    game_action_dyn_obj_unlock = 11,
    game_action_dyn_obj_change_state = 12,
    game_action_dyn_obj_enabled = 14,
    game_action_compound_obj_changed = 15,
    game_action_bad_click = 22,
    game_action_left_press = 25,
    game_action_left_press_allowed = 27,
    game_action_obj_click = 28,
    game_action_scene_click = 29,
    game_action_left_release = 30,
    game_action_task_element_complete = 39,
    game_action_bonus_task_complete = 40,
    game_action_bonus_task_fail = 41,
    game_action_get_packet_sender = 44,
    game_action_task_element_appeared = 69,
    game_action_obj_animation_played = 70,
    game_action_create_tooltip = 71,
    game_action_set_compound_part = 76,
    game_action_obj_placed = 77,
    game_action_obj_state_change_query = 84,
    game_action_obj_state_set = 85,
    game_action_tutoring_enable = 93,
    game_action_tooltips_enable = 94,
    game_action_obj_clicks_enable = 95,
    // One past the highest id above (95 + 1), so it has to grow when an id is added at the end.
    game_actions_num = 96
};

class GameActionData {
public:
    // The virtual destructor also makes the class polymorphic, which the dynamic_cast in
    // GameAction::data needs.
    virtual ~GameActionData() = default;
};

// A type id and a payload (none allowed). Object events are GameAction values that
// are matched against reactions and never sent.
class GameAction {
public:
    // Leaves the id at -1, which equals none of the enum's values, and the payload empty.
    GameAction() = default;
    explicit GameAction(int id) : m_id(id) {}
    GameAction(int id, std::shared_ptr<GameActionData> data) : m_id(id), m_data(std::move(data)) {}

    int id() const { return m_id; }
    const std::shared_ptr<GameActionData>& data_ptr() const { return m_data; }
    template <class T>
    T* data() const
    {
        // Gives null both for an action without a payload and for a payload of another type, so
        // the result needs a check wherever the id does not settle the type. The pointer is not
        // owning: it lives only as long as some action or shared_ptr holds the payload.
        return dynamic_cast<T*>(m_data.get());
    }

private:
    int m_id = -1;
    std::shared_ptr<GameActionData> m_data;
};

// Wraps a single value for actions that need no class of their own. Two actions with the same T
// share one payload type, so only the id tells them apart.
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
    // Does not extend the life of the referenced object; a receiver that keeps the payload must
    // not outlive it.
    T& value;
};

// A separate type from GameActionData_Value<bool>: asking data() for one when the other was sent
// gives null.
class GameActionData_Bool : public GameActionData {
public:
    explicit GameActionData_Bool(bool v) : value(v) {}
    bool value;
};

class GameActionData_ObjClick : public GameActionData {
public:
    explicit GameActionData_ObjClick(MaterialObj& o) : obj(o) {}
    // Valid during delivery because the sender keeps the object alive; the payload itself does
    // not.
    MaterialObj& obj;
    bool answer = false; // subscribers set it when they handled the click
};

class GameActionData_ObjPlaced : public GameActionData {
public:
    GameActionData_ObjPlaced(std::weak_ptr<MaterialObj> moving, std::weak_ptr<MaterialObj> appear)
        : obj_moving(std::move(moving)), obj_appear(std::move(appear))
    {
    }
    // Both ends are weak, so either object may be gone when the payload is read, and each has to
    // be locked and checked.
    std::weak_ptr<MaterialObj> obj_moving;
    std::weak_ptr<MaterialObj> obj_appear;
};

// The defaults let a bad click count towards a foul. Game::bad_click reads both flags back after
// sending, so a receiver changes the outcome by clearing them during the call.
class GameActionData_BadClick : public GameActionData {
public:
    bool foul_allowed = true;
    bool reset_on_foul = true;
};

class GameActionTakeObj : public GameActionData {
public:
    explicit GameActionTakeObj(const MaterialObj* o) : obj(o) {}
    // Not owned. A receiver that needs the object after the call has to obtain its own shared
    // pointer.
    const MaterialObj* obj;
};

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

class GameActionLightSourceChange : public GameActionData {
public:
    explicit GameActionLightSourceChange(std::weak_ptr<MaterialObj> o) : obj(std::move(o)) {}
    std::weak_ptr<MaterialObj> obj;
};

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

class GameActionRunMiniGame : public GameActionData {
public:
    GameActionRunMiniGame(std::string type, std::string id, std::function<void(bool)> done)
        : mini_game_type(std::move(type)), mini_game_id(std::move(id)), on_complete(std::move(done))
    {
    }
    std::string mini_game_type;
    std::string mini_game_id;
    // Stored by value, so whatever it captures must stay valid for as long as the payload or a
    // copy of the function can still be called.
    std::function<void(bool)> on_complete; // true when the mini-game was won
};

class GameActionDynObjUnlock : public GameActionData {
public:
    // Inside the initializer list, done is the callback parameter, which hides the bool member of
    // the same name; the member keeps its false default.
    GameActionDynObjUnlock(DynamicObj& o, std::function<void()> done) : obj(o), on_complete(std::move(done)) {}
    DynamicObj& obj;
    std::function<void()> on_complete;
    bool done = false;
};

class GameActionData_DynObjChangeState : public GameActionData {
public:
    GameActionData_DynObjChangeState(std::weak_ptr<DynamicObj> o, const DynObjStateData& from,
                                     const DynObjStateData& to)
        : obj(std::move(o)), state_from(from), state_to(to)
    {
    }
    std::weak_ptr<DynamicObj> obj;
    // Both states are copies, so they still describe the transition after the object has moved on
    // to another state.
    DynObjStateData state_from;
    DynObjStateData state_to;
};

class GameActionData_DynObj : public GameActionData {
public:
    explicit GameActionData_DynObj(std::weak_ptr<DynamicObj> o) : obj(std::move(o)) {}
    std::weak_ptr<DynamicObj> obj;
};

class GameActionCompoundObjChanged : public GameActionData {
public:
    explicit GameActionCompoundObjChanged(CompoundObj& o) : obj(o) {}
    CompoundObj& obj;
};

// Has no constructor: the sender fills the fields one by one, sends the action, then reads
// tooltip_interface from the same payload. It stays empty if nobody created a tooltip, so lock it
// and check.
class GameActionCreateTooltip : public GameActionData {
public:
    std::string skin_path;
    math::Vector2I position;
    std::weak_ptr<TooltipManagerInterface> owner;
    std::string lang_xml_path;
    std::string title_key;
    std::weak_ptr<TooltipInterface> tooltip_interface; // filled in by the in-level screen
};

class GameActionData_SetCompoundPart : public GameActionData {
public:
    GameActionData_SetCompoundPart(std::weak_ptr<MaterialObj> compound, std::weak_ptr<MaterialObj> part,
                                   std::shared_ptr<const ObjActionDataCompoundSetPart> d)
        : compound_obj(std::move(compound)), part_obj(std::move(part)), data(std::move(d))
    {
    }
    std::weak_ptr<MaterialObj> compound_obj;
    std::weak_ptr<MaterialObj> part_obj;
    // Shared and const: the payload keeps the data alive by itself, but receivers cannot modify
    // it.
    std::shared_ptr<const ObjActionDataCompoundSetPart> data;
};

class GameActionData_GamePacketSender : public GameActionData {
public:
    std::shared_ptr<GamePacketSender> sender; // filled in by the in-level screen
};

using GameActionData_ObjStateChangeQuery = GameActionData_Value<std::pair<const MaterialObj*, bool>>;
using GameActionData_ObjStateSet = GameActionData_Value<const MaterialObj&>;
using GameActionData_ObjWeak = GameActionData_Value<std::weak_ptr<MaterialObj>>;
using GameActionData_TaskElementManager = GameActionData_Value<TaskElementManagerBase&>;

} // namespace korvo::game::logic
