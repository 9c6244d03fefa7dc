/*
 * Answers questions about run-time objects, mostly by joining an object's current presentation
 * name with the record its game's catalogue holds under that name. A detached object has no
 * catalogue to ask, so the queries that need one test for the game first and answer false or
 * empty. The compound queries build on each other: completeness asks for the kind of presentation
 * before it looks at the part flags. exists_obj_at and may_set_compound_part work without the
 * catalogue.
 */
#include "game/logic/objects/object_queries.h"

#include "game/logic/data/obj_data.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/level/level_context.h"
#include "game/logic/level/position.h"
#include "k/log.h"
#include "game/logic/objects/material_obj.h"

namespace korvo::game::logic {

bool exists_obj_at(const std::vector<std::shared_ptr<Obj>>& objs, int window, const Position& position, StrDup name)
{
    for (const std::shared_ptr<Obj>& obj : objs) {
        // A null entry or an object of another type gives null here and is skipped.
        const auto* material = dynamic_cast<const MaterialObj*>(obj.get());
        if (!material || !material->obj_data() || material->obj_data()->name != name)
            continue;
        const Position& p = material->position();
        // Exact comparison, without tolerance: an object at x 11 does not match a position at x
        // 10. The window comes from the parameter; position.window is not read.
        if (p.window == window && p.plane == position.plane && p.point.x == position.point.x &&
            p.point.y == position.point.y)
            return true;
    }
    return false;
}

bool are_pair_objs(const MaterialObj* obj0, const MaterialObj* obj1, int mode)
{
    if (!obj0 || !obj1 || obj0 == obj1)
        return false;
    if (!soft_check(obj0->game() != nullptr, "obj0->game()"))
        return false;
    // Both names are looked up in the catalogue of obj0's game, so the two objects are expected to
    // share it.
    const ObjsDataManager& catalogue = obj0->game()->objs_data_manager();
    // The current presentation is looked up afresh, which the const view allows.
    const StrDup name0 = const_cast<MaterialObj*>(obj0)->presentation_curr_name();
    const StrDup name1 = const_cast<MaterialObj*>(obj1)->presentation_curr_name();
    if (!soft_check(catalogue.presentation_exists(name0) && catalogue.presentation_exists(name1),
                    "objs_data_manager.presentation_exists(presentation_name_0) && "
                    "objs_data_manager.presentation_exists(presentation_name_1)"))
        return false;
    const ObjData* data0 = obj0->obj_data();
    const ObjData* data1 = obj1->obj_data();
    const std::shared_ptr<PresentationData> look0 = catalogue.presentation_data(name0);
    const std::shared_ptr<PresentationData> look1 = catalogue.presentation_data(name1);
    if (!data0 || !data1 || !look0 || !look1)
        return false;
    return are_presentations_equal(*data0, *look0, *data1, *look1, mode);
}

namespace {

// The catalogue record of the object's current presentation, or null (with the check
// text logged) when the object is detached or the catalogue lacks it.
std::shared_ptr<PresentationData> current_presentation(MaterialObj& obj, std::string_view check_text)
{
    const LevelContext* game = obj.game();
    std::shared_ptr<PresentationData> data;
    if (game)
        data = game->objs_data_manager().presentation_data(obj.presentation_curr_name());
    // The result is not needed here: the check only logs, and callers test the returned pointer.
    soft_check(data != nullptr, check_text);
    return data;
}

} // namespace

std::string presentation_title_key(MaterialObj& obj)
{
    if (!soft_check(obj.game() != nullptr, "obj.game()"))
        return {};
    return presentation_title_key(obj.game()->objs_data_manager(), obj.presentation_curr_name());
}

bool is_obj_out_compound(MaterialObj& obj)
{
    const auto data = current_presentation(
        obj, "obj.game() && obj.game()->objs_data_manager().presentation_exists(obj.presentation_curr_name())");
    return data && data->out_type == presentation_data::out_compound;
}

bool all_compound_parts_set(MaterialObj& obj)
{
    const auto data = current_presentation(obj, "obj_out_compound.game() && "
                                                "obj_out_compound.game()->objs_data_manager().presentation_exists("
                                                "obj_out_compound.presentation_curr_name())");
    if (!data)
        return false;
    if (!soft_check(data->out_type == presentation_data::out_compound,
                    "presentation_data->out_type == presentation_data::out_compound"))
        return false;
    const std::vector<bool>& flags = obj.presentation_curr_stats().compound_parts_stats;
    // Without equal sizes the loop below could mislead: with 3 parts but only 2 flags, both set,
    // it would answer true.
    if (!soft_check(flags.size() == data->compound_out_data.parts.size(),
                    "obj_out_compound.presentation_curr_stats().compound_parts_stats.size() == "
                    "presentation_data->compound_out_data.parts.size()"))
        return false;
    for (bool set : flags)
        if (!set)
            return false;
    // Also reached with no parts and no flags, so an empty compound counts as complete.
    return true;
}

// The order matters: all_compound_parts_set logs a failed check for a non-compound presentation,
// and the short circuit keeps it from running for one.
bool is_compound_obj_complete(MaterialObj& obj) { return !is_obj_out_compound(obj) || all_compound_parts_set(obj); }

bool may_set_compound_part(const MaterialObj* obj)
{
    if (!obj)
        return false;
    const LevelContext* game = obj->game();
    // False for a detached object, which therefore gets true below; past that return, game is
    // known to be non-null.
    const bool only_for_task_elements = game && game->settings().allow_compound_set_part_only_for_task_elements;
    if (!only_for_task_elements)
        return true;
    return game->task_list_wants_compound(*obj);
}

} // namespace korvo::game::logic
