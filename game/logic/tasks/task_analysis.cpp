/*
 * Works out which objects of a running level complete a task element and what the player does with
 * each, and draws random picks from the result. The centre is task_element_actions: it switches on
 * the element's type, finds the objects and returns alternative variants of (object, action)
 * pairs. Compound and place elements get their objects from helpers that can also be called
 * directly, and a group calls task_element_actions again for its sub-elements. The random pick
 * passes these variants to choose_actions with a mode derived from the type. No answer is cached,
 * so each holds only at the time of the call.
 */
#include "game/logic/tasks/task_analysis.h"

#include <optional>
#include <string>

#include "game/logic/data/obj_reaction.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/level/level_context.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/tasks/group_elements_manager.h"
#include "game/logic/tasks/task_element_stats.h"
#include "k/log.h"

namespace korvo::game::logic {

namespace {

// The cast drops objects of other classes, and is_removed drops those the level still lists after
// removal. The level's order is kept, which decides the first match in the compound searches
// below.
std::vector<std::shared_ptr<MaterialObj>> material_objs(const LevelContext& game)
{
    std::vector<std::shared_ptr<MaterialObj>> out;
    for (const auto& obj : game.objs())
        if (auto m = std::dynamic_pointer_cast<MaterialObj>(obj); m && !game.is_removed(*m))
            out.push_back(std::move(m));
    return out;
}

// The presentations an object may show: the current one, and with all states the
// other presentations of its kind.
std::vector<StrDup> looks(MaterialObj& obj, bool current_state_only)
{
    std::vector<StrDup> out{obj.presentation_curr_name()};
    if (!current_state_only)
        if (const ObjData* kind = obj.obj_data())
            for (const StrDup& name : kind->presentations_names())
                out.push_back(name);
    return out;
}

// Stops at the first look that passes, so an object counts once however many of its looks match.
// The data pointer can be null, so a test must check it before use.
template <class Test>
bool any_look(LevelContext& game, MaterialObj& obj, bool current_state_only, Test test)
{
    for (const StrDup& name : looks(obj, current_state_only))
        if (test(name, game.objs_data_manager().presentation_data(name).get()))
            return true;
    return false;
}

} // namespace

bool is_obj_in_takeable_state(const MaterialObj& obj)
{
    // is_complete only reads, though the object keeps it non-const.
    if (!const_cast<MaterialObj&>(obj).is_complete())
        return false;
    LevelContext* game = obj.game();
    if (!soft_check(game != nullptr, "obj.game()"))
        return true;
    // The answer travels in the shared data: it starts as true, a subscriber may change it while
    // send_action runs, and it is read back right after that call.
    auto data = std::make_shared<GameActionData_IsObjTakeable>(std::make_pair(&obj, true));
    game->send_action(GameAction(game_action_is_obj_takeable, data));
    return data->value.second;
}

// Title and image elements give one variant per matching object, since any one of them is enough;
// the other types give at most one variant that holds their actions together. An element whose
// class does not fit its type tag fails the cast and gives none.
ActionsVariants task_element_actions(LevelContext& game, const TaskElementBase& element, bool current_state_only)
{
    ActionsVariants variants;
    switch (element.type) {
    case task_element_obj_by_title: {
        const auto* e = dynamic_cast<const TaskElementObjByTitle*>(&element);
        if (!e)
            break;
        for (auto& obj : material_objs(game))
            if (any_look(game, *obj, current_state_only, [e](StrDup, const PresentationData* p) {
                    return p && p->title_key.view() == e->title_key;
                }))
                variants.push_back({{obj, take_obj_action}});
        break;
    }
    case task_element_obj_by_image: {
        const auto* e = dynamic_cast<const TaskElementObjByImage*>(&element);
        if (!e)
            break;
        // Compares names only, so unlike the title test it does not depend on the manager having
        // data for the presentation.
        for (auto& obj : material_objs(game))
            if (any_look(game, *obj, current_state_only,
                         [e](StrDup id, const PresentationData*) { return id == e->presentation_data_id; }))
                variants.push_back({{obj, take_obj_action}});
        break;
    }
    case task_element_objs_by_keys: {
        const auto* e = dynamic_cast<const TaskElementObjsByKeys*>(&element);
        if (!e)
            break;
        ActionsVariant candidates;
        for (auto& obj : material_objs(game))
            if (any_look(game, *obj, current_state_only,
                         [e](StrDup, const PresentationData* p) { return p && p->keys.matches(e->keys); }))
                candidates.push_back({obj, take_obj_action});
        // The sign is tested before the cast, because a negative num would become a huge size.
        // With num 3, five candidates give one variant of three random objects, while two
        // candidates give no variant at all.
        if (!soft_check(e->num >= 0 && candidates.size() >= static_cast<std::size_t>(e->num),
                        "task_element_actions.size() >= task_element_.num"))
            break;
        variants.push_back(choose_random_subset(candidates, static_cast<std::size_t>(e->num)));
        break;
    }
    case task_element_compound_complete: {
        const auto* e = dynamic_cast<const TaskElementCompoundComplete*>(&element);
        if (!e)
            break;
        CompoundObjParts parts = compound_parts_for_obj(game, *e);
        if (!parts.compound_obj)
            break;
        ActionsVariant clicks;
        // An installed part has no supplier and needs no click. When nothing is missing, the list
        // stays empty and no variant is added.
        for (auto& [supplier, state] : parts.parts)
            if (supplier)
                clicks.push_back({std::move(supplier), click_obj_action});
        if (!clicks.empty())
            variants.push_back(std::move(clicks));
        break;
    }
    case task_element_place_objects: {
        const auto* e = dynamic_cast<const TaskElementPlaceObjects*>(&element);
        if (!e)
            break;
        ActionsVariant moves;
        for (auto& obj : place_objects_moving_objs(game, *e))
            moves.push_back({obj, move_obj_action});
        if (!moves.empty())
            variants.push_back(std::move(moves));
        break;
    }
    case task_element_group_elements: {
        const auto* e = dynamic_cast<const TaskElementGroupElements*>(&element);
        if (!e)
            break;
        ActionsVariant combined;
        // Joins the first variant of each sub-element into one list. If a title sub-element
        // matches two objects, that is reported and the first object is used; a sub-element
        // without variants adds nothing.
        for (const TaskElementPtr& sub : e->elements) {
            if (!sub)
                continue;
            ActionsVariants sub_variants = task_element_actions(game, *sub, current_state_only);
            if (sub_variants.size() > 1)
                soft_check_failed("Для элемента TaskElementGroupElements (" + e->dump() + " )\n, element ( " +
                                  sub->dump() + " )\n несколько вариантов выполнения.\nСейчас такая ситуация не поддержана");
            if (!sub_variants.empty())
                combined.insert(combined.end(), sub_variants[0].begin(), sub_variants[0].end());
        }
        if (!combined.empty())
            variants.push_back(std::move(combined));
        break;
    }
    case task_element_change_obj_state: {
        const auto* e = dynamic_cast<const TaskElementChangeObjState*>(&element);
        if (!e)
            break;
        std::shared_ptr<MaterialObj> obj = game.obj_by_name(e->obj_data_id);
        if (soft_check(obj != nullptr, "obj"))
            variants.push_back({{obj, click_obj_action}});
        break;
    }
    // Only the two invalid tags are reported; another unhandled type quietly gives no variants.
    default:
        if (element.type == -1 || element.type == task_element_type_invalid)
            soft_check_failed("Wrong task_element.type");
        break;
    }
    return variants;
}

std::shared_ptr<MaterialObj> compound_obj_for_presentation(LevelContext& game, const TaskElementCompoundComplete& element)
{
    if (!game.objs_data_manager().presentation_data(element.presentation_data_id))
        return nullptr;
    for (auto& obj : material_objs(game))
        if (obj->presentation_curr_name() == element.presentation_data_id)
            return obj;
    return nullptr;
}

namespace {
// The state of the object's kind, and its reaction, that sets the part into the compound
// object of that name; none when the kind has no such reaction.
std::optional<unsigned> state_setting_part(const MaterialObj& obj, StrDup compound_name, unsigned part_index)
{
    const ObjData* kind = obj.obj_data();
    if (!kind)
        return std::nullopt;
    // States are tried in index order and the first fit wins: if states 1 and 3 both install the
    // part, the answer is 1.
    for (std::size_t s = 0; s < kind->states.size(); ++s)
        for (const ObjReaction& reaction : kind->states[s].reactions) {
            const auto* set_part = dynamic_cast<const ObjActionDataCompoundSetPart*>(reaction.action_data.get());
            if (set_part && set_part->compound_obj_name == compound_name &&
                set_part->part_index == static_cast<int>(part_index))
                return static_cast<unsigned>(s);
        }
    return std::nullopt;
}
} // namespace

CompoundObjParts compound_parts_for_obj(LevelContext& game, const TaskElementCompoundComplete& element)
{
    CompoundObjParts result;
    const std::shared_ptr<PresentationData> presentation =
        game.objs_data_manager().presentation_data(element.presentation_data_id);
    if (!presentation)
        return result;
    const std::vector<std::shared_ptr<MaterialObj>> objs = material_objs(game);
    for (const auto& obj : objs)
        if (obj->presentation_curr_name() == element.presentation_data_id) {
            result.compound_obj = obj;
            break;
        }
    if (!result.compound_obj) {
        soft_check_failed("Не найден объект для task_element_compound_complete с presentation_data_id = " +
                          element.presentation_data_id.str());
        return result;
    }
    const std::size_t parts_num = presentation->compound_out_data.parts.size();
    const std::vector<bool>& installed = result.compound_obj->presentation_curr_stats().compound_parts_stats;
    // The loop below indexes installed by part number, so the sizes must agree. On a mismatch
    // compound_obj is still returned but parts stays empty, and task_element_actions then offers
    // no clicks.
    if (!soft_check(installed.size() == parts_num, "presentation_stats.compound_parts_stats.size() == "
                                                   "compound_presentation_data->compound_out_data.parts.size()"))
        return result;
    result.parts.resize(parts_num, {nullptr, 0u});
    // Reactions name the compound by its object id, not by the presentation id that the element
    // carries.
    const StrDup compound_name = result.compound_obj->obj_data_id();
    // With installed = true, false, true, entries 0 and 2 keep the null object and state 0, and
    // only entry 1 gets a supplier.
    for (std::size_t i = 0; i < parts_num; ++i) {
        if (installed[i])
            continue;
        for (const auto& obj : objs)
            if (std::optional<unsigned> state = state_setting_part(*obj, compound_name, static_cast<unsigned>(i))) {
                result.parts[i] = {obj, *state};
                break;
            }
        if (!result.parts[i].first) {
            soft_check_failed("Не найден объект который выставит для compound_out presentation_data_id = " +
                              element.presentation_data_id.str() + " part_index = " + std::to_string(i));
            // A fresh value also drops compound_obj and the suppliers found for earlier parts.
            return {};
        }
    }
    return result;
}

PlaceItemObjs place_item_objs(LevelContext& game, const TaskElementPlaceObjects::Item& item)
{
    return {game.obj_by_name(item.obj_appear_data_id), game.obj_by_name(item.obj_moving_data_id)};
}

std::vector<std::shared_ptr<MaterialObj>> place_objects_moving_objs(LevelContext& game, const TaskElementPlaceObjects& element)
{
    std::vector<std::shared_ptr<MaterialObj>> out;
    // A missing object is reported and left out while the others stay: three items with one
    // unknown moving object give two objects, and the size check below reports again.
    for (const auto& item : element.items) {
        PlaceItemObjs objs = place_item_objs(game, item);
        if (soft_check(objs.obj_moving != nullptr, "objs.obj_moving"))
            out.push_back(objs.obj_moving);
    }
    soft_check(out.size() == element.items.size(), "res.size() == task_element.items.size()");
    return out;
}

int task_element_choice_mode(const TaskElementBase& element)
{
    // Relies on the order of the enum: a type outside this range gets choice_nothing, and the
    // random pick is then empty. Types inside it get a single action, even where their variant
    // lists several.
    if (element.type >= task_element_obj_by_title && element.type <= task_element_change_obj_state)
        return choice_one_action;
    if (element.type == -1 || element.type == task_element_type_invalid)
        soft_check_failed("Wrong task_element.type");
    return choice_nothing;
}

ActionsVariant choose_actions(const ActionsVariants& variants, int mode, Random& random)
{
    if (variants.empty())
        return {};
    // The cast makes the index unsigned before the remainder is taken: a draw of 7 over three
    // variants picks index 1. The draw comes before the mode is looked at, so choice_nothing uses
    // one up as well.
    const ActionsVariant& chosen = variants[static_cast<std::size_t>(random.next()) % variants.size()];
    if (mode == choice_one_action)
        return chosen.empty() ? ActionsVariant{} : ActionsVariant{chosen.front()};
    if (mode == choice_all_actions)
        return chosen;
    return {};
}

ActionsVariant choose_random_subset(const ActionsVariant& actions, std::size_t n, Random& random)
{
    ActionsVariant copy = actions;
    ActionsVariant out;
    // Each draw takes an entry and fills its slot with the last one, so no entry is drawn twice:
    // from A B C D, index 1 takes B and leaves A D C. When n exceeds the size, all entries come
    // out in random order.
    while (!copy.empty() && out.size() < n) {
        const std::size_t a = static_cast<std::size_t>(random.next()) % copy.size();
        out.push_back(copy[a]);
        copy[a] = copy.back();
        copy.pop_back();
    }
    return out;
}

// Passes true so that title, image and key elements offer only objects that show the wanted look
// right now.
ActionsVariant random_actions_for_task_element(LevelContext& game, const TaskElementBase& element, Random& random)
{
    return choose_actions(task_element_actions(game, element, true), task_element_choice_mode(element), random);
}

// The parent goes in before its sub-elements, each with a record of its own: a group of two plain
// elements appends three entries. A null element appends nothing, so positions in out need not
// match those in elements.
void group_element_stats(std::vector<TaskElementProgress>& out, const TaskElementPtr& element, bool completed)
{
    if (!element)
        return;
    auto stats = std::make_shared<TaskElementStatsBase>();
    if (completed)
        stats->set_completed();
    out.emplace_back(element, stats);
    if (element->type != task_element_group_elements)
        return;
    const auto* group = dynamic_cast<const TaskElementGroupElements*>(element.get());
    if (!group)
        return;
    soft_check(!group->elements.empty(), "!group_elements.elements.empty()");
    for (const TaskElementPtr& sub : group->elements)
        group_element_stats(out, sub, completed);
}

std::shared_ptr<TaskElementObjByTitle> make_title_task_element(const std::string& title_key)
{
    auto element = std::make_shared<TaskElementObjByTitle>();
    element->set_title_key(title_key);
    return element;
}

std::vector<TaskElementPtr> title_task_elements(const std::vector<std::string>& title_keys)
{
    std::vector<TaskElementPtr> out;
    out.reserve(title_keys.size());
    for (const std::string& key : title_keys)
        out.push_back(make_title_task_element(key));
    return out;
}

} // namespace korvo::game::logic
