/*
 * Works out which object actions can complete an entry of a task list. The entry point branches on
 * the list's type: title entries go to the task element analysis, while the other kinds scan the
 * live material objects and build take actions from them. The result is a list of variants, each a
 * list of actions, and an empty result means there is no way at present. Two further queries read
 * the list's elements to count the objects still wanted and to match a compound object. The list
 * is taken as const throughout.
 */
#include "game/logic/tasklist/task_list_analysis.h"

#include <algorithm>

#include "game/logic/data/presentation_data.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/level/level_context.h"
#include "k/log.h"
#include "game/logic/objects/object_queries.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/tasklist/task_list_kinds.h"

namespace korvo::game::logic {

namespace {

// Entries that are null, of another object type or marked removed are dropped, so callers need no
// such tests. Level order is kept, which decides which objects are picked first below. The shared
// pointers keep the objects alive while variants are built.
std::vector<std::shared_ptr<MaterialObj>> live_material_objs(const LevelContext& game)
{
    std::vector<std::shared_ptr<MaterialObj>> out;
    for (const auto& obj : game.objs())
        if (auto m = std::dynamic_pointer_cast<MaterialObj>(obj); m && !game.is_removed(*m))
            out.push_back(std::move(m));
    return out;
}

// An empty string stands for an object whose current presentation has no catalogue entry.
std::string title_key_of(const LevelContext& game, MaterialObj& obj)
{
    std::shared_ptr<PresentationData> data = game.objs_data_manager().presentation_data(obj.presentation_curr_name());
    return data ? std::string(data->title_key.view()) : std::string();
}

// A variant here holds exactly two takes. In title mode the entry's title selects the objects:
// with three matches the first two in level order are used, with one match there is no variant. In
// count mode element_index is not used, since the list has a single element.
ActionsVariants pairs_actions(LevelContext& game, const TasksListPairs& list, std::uint32_t element_index)
{
    ActionsVariants variants;
    const auto objs = live_material_objs(game);
    if (list.task_mode() == pairs_task_mode_titles) {
        if (!soft_check(element_index < list.titles().size(), "element_index < tasks_list.titles().size()"))
            return variants;
        ActionsVariant found;
        for (const auto& obj : objs)
            if (title_key_of(game, *obj) == list.titles()[element_index])
                found.push_back({obj, take_obj_action});
        if (found.size() >= 2)
            variants.push_back({found[0], found[1]});
    } else if (list.task_mode() == pairs_task_mode_num) {
        // Starting b at a + 1 keeps an object from pairing with itself and a pair from being
        // listed twice. For objects X, Y, X the pass a = 0 finds the partner at 2, and the pass a
        // = 2 has nothing left to compare.
        for (std::size_t a = 0; a < objs.size(); ++a) {
            std::vector<std::shared_ptr<MaterialObj>> partners;
            for (std::size_t b = a + 1; b < objs.size(); ++b)
                if (are_pair_objs(objs[a].get(), objs[b].get(), pair_compare_title_and_keys))
                    partners.push_back(objs[b]);
            if (partners.empty())
                continue;
            // Several partners trip the check, yet the first of them is still offered.
            soft_check(partners.size() == 1, "objs.size() == 2");
            variants.push_back({{objs[a], take_obj_action}, {partners.front(), take_obj_action}});
        }
    }
    return variants;
}

// An object counts as a difference when the other window has no object of its kind at the same
// position. All differences go into one variant as alternatives.
ActionsVariants differences_actions(LevelContext& game)
{
    ActionsVariant differences;
    const bool two_windows = game.windows().size() == 2;
    for (const auto& obj : live_material_objs(game)) {
        if (!soft_check(two_windows, "game.windows().size() == 2"))
            continue;
        // Maps window 0 to 1 and 1 to 0, which holds for two windows only, hence the check before
        // it.
        const int other = 1 - obj->position().window;
        // The twin is of the same kind: the instance name of a generated object is empty.
        const StrDup kind = obj->obj_data() ? obj->obj_data()->name : StrDup();
        if (!exists_obj_at(game.objs(), other, obj->position(), kind))
            differences.push_back({obj, take_obj_action});
    }
    // Without this, the result would hold one variant with no actions instead of no variants.
    if (differences.empty())
        return {};
    return {differences};
}

} // namespace

// current_state_only matters to title entries alone; the other kinds look at the objects as they
// are now. A failed type or index check gives no variants, as does a title entry without a
// definition.
ActionsVariants objs_for_task_element(LevelContext& game, const TaskList& task_list, std::uint32_t element_index,
                                      bool current_state_only)
{
    switch (task_list.type()) {
    case task_list_type_titles: {
        const auto* list = dynamic_cast<const TaskListTitles*>(&task_list);
        if (!soft_check(list != nullptr, "dynamic_cast<const TaskListTitles*>(&task_list)"))
            return {};
        if (!soft_check(element_index < list->elements().size(), "element_index < elements.size()"))
            return {};
        const std::shared_ptr<TaskElementBase>& data = list->elements()[element_index].data;
        return data ? task_element_actions(game, *data, current_state_only) : ActionsVariants{};
    }
    case task_list_type_pairs: {
        const auto* list = dynamic_cast<const TasksListPairs*>(&task_list);
        if (!soft_check(list != nullptr, "dynamic_cast<const TasksListPairs*>(&task_list)"))
            return {};
        return pairs_actions(game, *list, element_index);
    }
    case task_list_type_differences: return differences_actions(game);
    case task_list_type_images: {
        const auto* list = dynamic_cast<const TasksListImages*>(&task_list);
        if (!soft_check(list != nullptr, "dynamic_cast<const TasksListImages*>(&task_list)"))
            return {};
        if (!soft_check(element_index < list->images().size(), "element_index < items.size()"))
            return {};
        const StrDup wanted = list->images()[element_index].presentation_data_id;
        ActionsVariant takes;
        for (const auto& obj : live_material_objs(game))
            if (obj->presentation_curr_name() == wanted)
                takes.push_back({obj, take_obj_action});
        return takes.empty() ? ActionsVariants{} : ActionsVariants{takes};
    }
    case task_list_type_groups: {
        const auto* list = dynamic_cast<const TasksListGroups*>(&task_list);
        if (!soft_check(list != nullptr, "dynamic_cast<const TasksListGroups*>(&task_list)"))
            return {};
        const TasksListGroups::Group* group = list->group_at(element_index);
        if (!soft_check(group != nullptr, "element_index < tasks_list.groups().size()"))
            return {};
        ActionsVariant takes;
        for (const auto& obj : live_material_objs(game)) {
            std::shared_ptr<PresentationData> data =
                game.objs_data_manager().presentation_data(obj->presentation_curr_name());
            // The keys come from the catalogue entry, so an object without one is skipped and the
            // scan goes on.
            if (!soft_check(data != nullptr, "presentation_data"))
                continue;
            if (data->keys.contains_all(group->keys))
                takes.push_back({obj, take_obj_action});
        }
        return takes.empty() ? ActionsVariants{} : ActionsVariants{takes};
    }
    default: return {};
    }
}

std::uint32_t objs_left_num(const TaskList& task_list)
{
    std::uint32_t left = 0;
    // A negative object count is raised to 0 so that it cannot wrap in the unsigned sum: counts 2,
    // -1 and 3 give 5.
    for (std::uint32_t i = 0; i < task_list.elements_num(); ++i)
        if (!task_list.element_expired(i))
            left += static_cast<std::uint32_t>(std::max(0, task_list.element_objs_num(i)));
    return left;
}

bool is_compound_of_listed_task_element(const TaskList* task_list, const MaterialObj& obj)
{
    if (!task_list)
        return false;
    // The current presentation is only read here, though the object keeps it non-const.
    const StrDup presentation = const_cast<MaterialObj&>(obj).presentation_curr_name();
    // Just the elements standing in output groups are searched, so a compound element still
    // waiting its turn does not match. Elements without a definition, as in the other kinds of
    // list, are passed over.
    for (std::uint32_t g = 0; g < output_groups_num; ++g)
        for (std::uint32_t e : task_list->output_group(g)) {
            std::shared_ptr<TaskElementBase> data = task_list->element_data(e);
            if (!data || data->type != task_element_compound_complete)
                continue;
            const auto* compound = dynamic_cast<const TaskElementCompoundComplete*>(data.get());
            if (!soft_check(compound != nullptr,
                            "dynamic_cast<const TaskElementCompoundComplete*>(task_element.get())"))
                continue;
            if (compound->presentation_data_id == presentation)
                return true;
        }
    return false;
}

} // namespace korvo::game::logic
