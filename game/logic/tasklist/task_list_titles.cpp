/*
 * Keeps a task list as a flat vector of elements, each paired with a checker that records when its
 * availability conditions came true. Elements arrive through set_elements and add_element, which
 * start the checker from the element's own conditions, or through load, which understands three
 * save layouts. An object is matched by comparing the title key of its current presentation with
 * the elements in the output groups. An element index is a position in the vector, so replacing
 * the list changes what an index means.
 */
#include "game/logic/data/presentation_data.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/level/level_context.h"
#include "k/log.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "game/logic/tasks/task_analysis.h"
#include "game/logic/tasks/task_element_stats.h"
#include "k/factory.h"
#include "k/io/shared.h"
#include "k/io/stream.h"

KORVO_REGISTER_FACTORY(korvo::game::logic::TaskListTitles);

namespace korvo::game::logic {

namespace {
// The title key of the object's current presentation; empty without a Game.
std::string current_title_key(const MaterialObj& obj)
{
    const LevelContext* game = obj.game();
    if (!soft_check(game != nullptr, "obj.game()"))
        return {};
    // Only read here, though the object keeps its current presentation non-const.
    std::shared_ptr<PresentationData> data =
        game->objs_data_manager().presentation_data(const_cast<MaterialObj&>(obj).presentation_curr_name());
    // Copies the key out of the view, so the result does not depend on the presentation staying
    // alive. No presentation gives an empty key.
    return data ? std::string(data->title_key.view()) : std::string();
}
} // namespace

std::string task_list_obj_title_key(const MaterialObj& obj) { return current_title_key(obj); }

void TaskListTitles::save(io::OStream& out) const
{
    io::write_version(out, 2);
    TaskList::save(out);
    io::write_count(out, m_elements.size());
    for (const Element& entry : m_elements) {
        // The entry's own version: 1 tells load that the checker follows directly, 0 that a
        // separate stats object does.
        out.write_byte(1);
        io::write_ptr(out, entry.data);
        entry.availability_stats.save(out);
    }
}

void TaskListTitles::load(io::IStream& in)
{
    std::uint8_t version = 0;
    if (!in.read_byte(version))
        return;
    TaskList::load(in);
    m_elements.clear();
    // The oldest layout has titles only, so the elements are built anew and their conditions start
    // without any satisfaction time.
    if (version == 0) {
        std::vector<std::string> titles;
        io::read_string_vector(in, titles);
        set_elements(title_task_elements(titles));
        return;
    }
    // This layout has the elements but no condition times, so set_elements starts their conditions
    // as never satisfied.
    if (version == 1) {
        std::vector<std::shared_ptr<TaskElementBase>> elements;
        io::read_ptr_vector(in, elements);
        set_elements(elements);
        return;
    }
    std::int32_t count = 0;
    if (!io::read_count(in, count, 2))
        return;
    m_elements.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
        Element entry;
        std::uint8_t entry_version = 0;
        in.read_byte(entry_version);
        io::read_ptr(in, entry.data);
        if (entry_version == 0) {
            std::shared_ptr<TaskElementStatsBase> stats;
            io::read_ptr(in, stats);
            // An old entry keeps its condition times in the stats object. Bare times are joined to
            // the element's conditions by position, so both pointers are needed; without them the
            // entry keeps its newly made checker.
            if (soft_check(stats && entry.data, "task_element_stats && data.data")) {
                entry.availability_stats = stats->legacy_conditions;
                entry.availability_stats.restore_old_times(entry.data->availability_conditions);
            }
        } else {
            entry.availability_stats.load(in);
        }
        // The entry is kept even when its data came back null, so later elements hold their saved
        // positions. Code that reads data has to allow for null.
        m_elements.push_back(std::move(entry));
    }
}

int TaskListTitles::element_objs_num(std::uint32_t element_index) const { return element_expired(element_index) ? 0 : 1; }

std::shared_ptr<TaskElementBase> TaskListTitles::element_data(std::uint32_t element_index) const
{
    // A negative index cast to unsigned, such as -1 arriving as 4294967295, quietly means no
    // element. With 5 elements, index 7 also gives nothing but is reported.
    if (element_index >= m_elements.size()) {
        soft_check(static_cast<std::int32_t>(element_index) < 0,
                   "(Int)element_index < 0 || element_index < m_elements.size()");
        return {};
    }
    return m_elements[element_index].data;
}

ConditionsChecker* TaskListTitles::element_availability_stats(std::uint32_t element_index)
{
    if (element_index >= m_elements.size()) {
        soft_check(static_cast<std::int32_t>(element_index) < 0,
                   "(Int)element_index < 0 || element_index < m_elements.size()");
        return nullptr;
    }
    // Points into the vector, so the pointer must not be kept across load, set_elements or
    // add_element.
    return &m_elements[element_index].availability_stats;
}

std::vector<std::uint32_t> TaskListTitles::elements_for_obj(const MaterialObj& obj) const
{
    std::vector<std::uint32_t> out;
    const std::string title = current_title_key(obj);
    // Goes from the last group to the first, and the result keeps that order: with 3 groups,
    // matches from group 2 come before those from 0. The signed counter lets the loop end at -1.
    for (int g = static_cast<int>(output_groups_num) - 1; g >= 0; --g)
        for (std::uint32_t e : output_group(static_cast<std::uint32_t>(g))) {
            std::shared_ptr<TaskElementBase> data = element_data(e);
            if (!data)
                continue;
            // A type that was never set properly is reported, while a valid type of another kind
            // is passed over silently below.
            if (data->type == -1 || data->type == task_element_type_invalid) {
                soft_check_failed("Wrong task_element.type");
                continue;
            }
            if (data->type != task_element_obj_by_title)
                continue;
            const auto* by_title = dynamic_cast<const TaskElementObjByTitle*>(data.get());
            if (by_title && by_title->title_key == title)
                out.push_back(e);
        }
    return out;
}

StrDup TaskListTitles::element_id(std::uint32_t element_index) const
{
    // Stricter than element_data: a negative index is reported here too.
    if (!soft_check(element_index < m_elements.size(), "element_index < m_elements.size()"))
        return {};
    return m_elements[element_index].data ? m_elements[element_index].data->id : StrDup();
}

void TaskListTitles::add_element(const std::shared_ptr<TaskElementBase>& element)
{
    if (!soft_check(element != nullptr, "element_data"))
        return;
    Element entry;
    entry.data = element;
    entry.availability_stats.set_conditions(element->availability_conditions);
    m_elements.push_back(std::move(entry));
}

// Null elements are dropped by add_element, so the list can end up shorter than the input and
// later elements move down.
void TaskListTitles::set_elements(const std::vector<std::shared_ptr<TaskElementBase>>& elements)
{
    m_elements.clear();
    m_elements.reserve(elements.size());
    for (const auto& element : elements)
        add_element(element);
}

} // namespace korvo::game::logic
