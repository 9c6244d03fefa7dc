#pragma once
// Catalogue queries about a run-time object: they look its current presentation up
// in the catalogue of the Game it is attached to.
#include <memory>
#include <string>
#include <vector>

#include "k/str_dup.h"

namespace korvo::game::logic {

class MaterialObj;
class Obj;
class Position;

// How two objects are compared: by title key, or by title key and key set.
enum PairCompareMode : int { pair_compare_title = 0, pair_compare_title_and_keys = 1 };

// Whether the two objects form a pair: both takeable in their current presentation,
// neither dynamic, and alike under the mode. The same object never pairs with itself.
bool are_pair_objs(const MaterialObj* obj0, const MaterialObj* obj1, int mode);

// Whether an object of the kind `name` among the objects stands in the window at exactly
// the plane and point of the position.
bool exists_obj_at(const std::vector<std::shared_ptr<Obj>>& objs, int window, const Position& position, StrDup name);

// The title key of the object's current presentation; empty when the object is not
// attached (soft check "obj.game()") or the presentation is unknown.
std::string presentation_title_key(MaterialObj& obj);

// Whether the current presentation is drawn as a compound of parts. False, with a
// logged check, when the object is detached or its presentation is unknown.
bool is_obj_out_compound(MaterialObj& obj);
// Whether every part of the current compound presentation is installed in the current
// state. False, with a logged check, for a detached object, an unknown or non-compound
// presentation, or part flags that do not match the presentation's parts.
bool all_compound_parts_set(MaterialObj& obj);
// True for an object that is not a compound, or whose parts are all installed.
bool is_compound_obj_complete(MaterialObj& obj);

// Whether a part may be installed into the object now: false without an object; when
// the skin of the object's game allows parts only for task elements, only into an object
// the game's task list waits for.
bool may_set_compound_part(const MaterialObj* obj);

} // namespace korvo::game::logic
