#pragma once
// The game-action payloads the scene's interface parts define themselves, because they
// name GUI objects: announcements (a fairy has come, a trophy appears or is pointed at)
// and questions one part asks and another fills in during the synchronous send. A
// subscriber answers only about its own object, and a weak-pointer answer only while it
// is still empty; raw pointers in a question are valid during the send only.
#include <memory>

#include "game/lib/value_readers.h"
#include "game/logic/objects/game_action.h"
#include "game/scene/renderers.h"
#include "k/math/vector2.h"
#include "k/str_dup.h"

namespace korvo::game::logic {
class MaterialObj;
class TaskElementManagerBase;
} // namespace korvo::game::logic

// The renderers the answers point at live in layers above this one; the answers hold
// them as scene renderers, and the asker casts to what it expects.
namespace korvo::game::scene {

// game_action_fairy_appear: a new fairy is in the scene.
class GameActionData_Fairy : public logic::GameActionData {
public:
    explicit GameActionData_Fairy(std::weak_ptr<BasicGameRenderer> fairy_renderer) : fairy(std::move(fairy_renderer)) {}
    std::weak_ptr<BasicGameRenderer> fairy;
};

class Ghost;

// game_action_ghost_appeared: a ghost has grown to its own size on the scene.
class GameActionData_Ghost : public logic::GameActionData {
public:
    explicit GameActionData_Ghost(std::weak_ptr<const Ghost> grown) : ghost(std::move(grown)) {}
    std::weak_ptr<const Ghost> ghost;
};

// game_action_trophy_appear, game_action_trophy_screen_show: a copy of a trophy-shop item.
class GameActionData_Trophy : public logic::GameActionData {
public:
    explicit GameActionData_Trophy(const lib::ShopItem& item) : trophy(item) {}
    lib::ShopItem trophy;
};

// game_action_get_task_element_group_renderer_item: which group renderer shows the element.
class GameAction_GetTaskElementGroupRendererItem : public logic::GameActionData {
public:
    explicit GameAction_GetTaskElementGroupRendererItem(logic::TaskElementManagerBase* element) : task_element(element)
    {
    }
    // Written together: a renderer is answered with its item.
    void answer(std::weak_ptr<BasicGameRenderer> by, int item)
    {
        renderer = std::move(by);
        item_index = item;
    }
    logic::TaskElementManagerBase* task_element;
    std::weak_ptr<BasicGameRenderer> renderer;
    int item_index = -1;
};

// game_action_get_compound_obj_items_renderer: which items renderer shows the part.
class GameAction_GetCompoundObjItemsRenderer : public logic::GameActionData {
public:
    GameAction_GetCompoundObjItemsRenderer(logic::MaterialObj* compound, int part)
        : compound_obj(compound), part_index(part)
    {
    }
    void answer(std::weak_ptr<BasicGameRenderer> by, int item)
    {
        renderer = std::move(by);
        item_index = item;
    }
    logic::MaterialObj* compound_obj;
    int part_index;
    std::weak_ptr<BasicGameRenderer> renderer;
    int item_index = -1;
};

// game_action_get_task_place_obj_renderer: the place-object renderer of a pair, or of a point.
class GameAction_GetTaskPlaceObjRenderer : public logic::GameActionData {
public:
    GameAction_GetTaskPlaceObjRenderer(StrDup first, StrDup second)
        : first_obj_name(std::move(first)), second_obj_name(std::move(second))
    {
    }
    StrDup first_obj_name; // may be empty
    StrDup second_obj_name;
    math::Point2F point{0.f, 0.f}; // scene coordinates
    std::weak_ptr<BasicGameRenderer> renderer;
};

// game_action_compound_obj_part_query: a veto, cleared while the part is still flying.
class GameAction_CompoundObjPart_Bool : public logic::GameActionData {
public:
    GameAction_CompoundObjPart_Bool(logic::MaterialObj* compound, int part, bool value)
        : compound_obj(compound), part_index(part), flag(value)
    {
    }
    logic::MaterialObj* compound_obj;
    int part_index;
    bool flag;
};

} // namespace korvo::game::scene
