#pragma once
// Questions about a running level's task: which objects, in which state, complete a
// task element and what the player does with them; whether an object may be taken
// now; random picks for the tips; progress records of group elements.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/logic/tasks/task_element.h"
#include "k/random.h"

namespace korvo::game::logic {

class LevelContext;
class MaterialObj;

enum TaskElementActionType : std::int32_t { take_obj_action = 0, click_obj_action = 1, move_obj_action = 2 };
using TaskElementAction = std::pair<std::shared_ptr<MaterialObj>, std::int32_t>;
// The actions that together complete an element.
using ActionsVariant = std::vector<TaskElementAction>;
// Alternative ways, each enough on its own; empty when the level offers none.
using ActionsVariants = std::vector<ActionsVariant>;

// How a random pick is taken: the first action of a variant, all of it, or nothing.
enum TaskChoiceMode : int { choice_one_action = 0, choice_all_actions = 1, choice_nothing = 2 };

// An unfinished compound presentation is never takeable; otherwise the subscribers
// of game_action_is_obj_takeable decide (an object without a Game is takeable).
bool is_obj_in_takeable_state(const MaterialObj& obj);

// The ways of completing the element among the Game's objects, in list order.
// current_state_only false also offers objects whose kind shows the wanted look in
// another state. A compound element offers one click on each object that supplies one
// of its missing parts, in part order.
ActionsVariants task_element_actions(LevelContext& game, const TaskElementBase& element, bool current_state_only);

// The first object whose current presentation is the element's compound presentation.
std::shared_ptr<MaterialObj> compound_obj_for_presentation(LevelContext& game, const TaskElementCompoundComplete& element);

// What a compound-complete element still lacks.
struct CompoundObjParts {
    // The object whose current presentation is the element's compound presentation.
    std::shared_ptr<MaterialObj> compound_obj;
    // One entry per part, by part index: for a missing part the object that supplies it
    // and the index of that object's state whose reactions install it; an installed
    // part has no object and state 0.
    std::vector<std::pair<std::shared_ptr<MaterialObj>, unsigned>> parts;
};
// Empty when the level lacks the compound object or any supplier of a missing part: a
// partial answer would send the player after parts that can never all be found.
CompoundObjParts compound_parts_for_obj(LevelContext& game, const TaskElementCompoundComplete& element);

struct PlaceItemObjs {
    std::shared_ptr<MaterialObj> obj_appear;
    std::shared_ptr<MaterialObj> obj_moving;
};
PlaceItemObjs place_item_objs(LevelContext& game, const TaskElementPlaceObjects::Item& item);
std::vector<std::shared_ptr<MaterialObj>> place_objects_moving_objs(LevelContext& game, const TaskElementPlaceObjects& element);

int task_element_choice_mode(const TaskElementBase& element);
// One variant at random (one draw; none for an empty list), cut to the mode.
ActionsVariant choose_actions(const ActionsVariants& variants, int mode, Random& random = Random::global());
// Up to n different actions drawn at random, in draw order.
ActionsVariant choose_random_subset(const ActionsVariant& actions, std::size_t n, Random& random = Random::global());
// The tips' pick for an element.
ActionsVariant random_actions_for_task_element(LevelContext& game, const TaskElementBase& element,
                                               Random& random = Random::global());

// Appends (element, a new record) and, for a group, its sub-elements depth first;
// completed marks every record done.
void group_element_stats(std::vector<TaskElementProgress>& out, const TaskElementPtr& element, bool completed);

std::shared_ptr<TaskElementObjByTitle> make_title_task_element(const std::string& title_key);
std::vector<TaskElementPtr> title_task_elements(const std::vector<std::string>& title_keys);

} // namespace korvo::game::logic
