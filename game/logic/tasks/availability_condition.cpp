/*
 * Reads, writes and tests the conditions that hold back a task element or a reaction. A condition
 * holds only the rule and its delay: satisfied() judges the progress records it is handed and
 * stores nothing, so the moment a condition came true has to be kept by the caller. XML nodes
 * enter through create_availability_condition, which picks the class and lets it read its own
 * fields. The stream layouts differ from class to class, so each save and load pair must change
 * together.
 */
#include "game/logic/tasks/availability_condition.h"

#include "game/lib/enum_string.h"
#include "game/logic/tasks/task_element.h"
#include "game/logic/tasks/task_element_stats.h"
#include "game/logic/tasks/task_xml.h"
#include "k/factory.h"
#include "k/io/str_dup_io.h"
#include "k/io/stream.h"
#include "k/log.h"

namespace korvo::game::logic {

KORVO_REGISTER_FACTORY(ConditionByTaskElementProgress);
KORVO_REGISTER_FACTORY(ConditionByTaskElementsGroupProgress);
KORVO_REGISTER_FACTORY(ConditionByTakeObjAttempt);

namespace {
// The position in this table is the type number, so the names follow the enum order. An unknown
// text gives 3, the table's size, which is also the enum's closing count.
const char* const condition_type_names[] = {"by_element_progress", "by_elements_group_progress",
                                            "by_take_obj_attempt"};

// Only reports a value out of range; the caller keeps it as read, so 1.5 stays 1.5.
void check_progress_range(float progress)
{
    soft_check(0.0f <= progress && progress <= 1.0f, "0 <= progress && progress <= 1");
}
} // namespace

int availability_condition_type_from_str(std::string_view text)
{
    return lib::enum_from_string(condition_type_names, text);
}

std::string availability_condition_type_to_str(int type) { return lib::enum_to_string(condition_type_names, type); }

// ---- base ---------------------------------------------------------------------------

void TaskElementAvailabilityCondition::save_base(io::OStream& out) const
{
    io::write_version(out, 1);
    out << type << delay_time;
}

void TaskElementAvailabilityCondition::load_base(io::IStream& in, std::int32_t class_type)
{
    std::uint8_t version = 0;
    in.read_byte(version);
    if (version >= 1) {
        in >> type;
    } else if (class_type >= 0) {
        type = class_type;
    } else {
        soft_check_failed("false");
        type = task_element_availability_condition_types_num;
    }
    in >> delay_time;
}

void TaskElementAvailabilityCondition::save(io::OStream& out) const { save_base(out); }
// The base class has no kind of its own to fall back on, hence -1.
void TaskElementAvailabilityCondition::load(io::IStream& in) { load_base(in, -1); }

void TaskElementAvailabilityCondition::save_xml(XmlNode& node) const
{
    tasks_xml::set(node, "type", availability_condition_type_to_str(type));
    tasks_xml::set(node, "delay_time", tasks_xml::fixed2(delay_time));
}

// The type in the node replaces the one set by the constructor. This part answers true in every
// case; the derived classes decide failure by their own required attribute.
bool TaskElementAvailabilityCondition::load_xml(const XmlNode& node)
{
    type = availability_condition_type_from_str(tasks_xml::read_string(node, "type", "", true));
    delay_time = tasks_xml::read_float(node, "delay_time", 0.0f, false);
    return true;
}

// ---- by element progress ------------------------------------------------------------

void ConditionByTaskElementProgress::save(io::OStream& out) const
{
    // The base block goes out twice, with the bytes 1 and 0 between the copies. load consumes
    // both, so leaving one out would shift the id and the progress that follow.
    save_base(out);
    out.write_byte(1);
    out.write_byte(0);
    save_base(out);
    out << task_element_id << progress;
}

void ConditionByTaskElementProgress::load(io::IStream& in)
{
    load_base(in, condition_by_element_progress);
    std::uint8_t version = 0;
    in.read_byte(version);
    // A version 0 record goes straight on to the id. Later ones have a spare byte and a second
    // base block, whose type and delay overwrite those of the first.
    if (version >= 1) {
        std::uint8_t ignored = 0;
        in.read_byte(ignored);
        load_base(in, condition_by_element_progress);
    }
    in >> task_element_id >> progress;
}

void ConditionByTaskElementProgress::save_xml(XmlNode& node) const
{
    TaskElementAvailabilityCondition::save_xml(node);
    tasks_xml::set(node, "task_element_id", task_element_id.view());
    tasks_xml::set(node, "progress", tasks_xml::fixed2(progress));
}

bool ConditionByTaskElementProgress::load_xml(const XmlNode& node)
{
    TaskElementAvailabilityCondition::load_xml(node);
    auto id = tasks_xml::attr(node, "task_element_id");
    // Type and delay are already set at this point, so after false the object is only half filled
    // and should be dropped, as create_availability_condition does.
    if (!id)
        return false;
    task_element_id = StrDup(*id);
    // Without the attribute the progress is 1, which satisfied() takes to mean that the element
    // must be completed.
    progress = tasks_xml::read_float(node, "progress", 1.0f, false);
    check_progress_range(progress);
    return true;
}

bool ConditionByTaskElementProgress::satisfied(const ConditionByTaskElements_CheckingData& data) const
{
    soft_check(!task_element_id.empty(), "!task_element_id.empty()");
    // Several records may carry the same id, and one that passes is enough, so a failed match does
    // not end the search. A pair lacking either half is reported and skipped.
    for (const TaskElementProgress& pair : data.task_elements_progress()) {
        if (!pair.first || !pair.second) {
            soft_check_failed("element_data && element_stats");
            continue;
        }
        if (pair.first->id != task_element_id)
            continue;
        if (pair.second->completed())
            return true;
        // With 0.5 required, a record at 0.6 passes and one at 0.4 does not. With exactly 1
        // required, a record at 1.0 still has to report completed().
        if (progress != 1.0f && progress <= pair.second->progress)
            return true;
    }
    return false;
}

// ---- by group progress --------------------------------------------------------------

void ConditionByTaskElementsGroupProgress::save(io::OStream& out) const
{
    // Here two zero bytes precede a single base block, unlike the element condition. load reads
    // them only to step over them.
    out.write_byte(0);
    out.write_byte(0);
    save_base(out);
    out << group_id << progress;
}

void ConditionByTaskElementsGroupProgress::load(io::IStream& in)
{
    std::uint8_t ignored = 0;
    in.read_byte(ignored);
    in.read_byte(ignored);
    load_base(in, condition_by_elements_group_progress);
    in >> group_id >> progress;
}

void ConditionByTaskElementsGroupProgress::save_xml(XmlNode& node) const
{
    TaskElementAvailabilityCondition::save_xml(node);
    tasks_xml::set(node, "group_id", group_id.view());
    tasks_xml::set(node, "progress", tasks_xml::fixed2(progress));
}

bool ConditionByTaskElementsGroupProgress::load_xml(const XmlNode& node)
{
    TaskElementAvailabilityCondition::load_xml(node);
    auto id = tasks_xml::attr(node, "group_id");
    if (!id)
        return false;
    group_id = StrDup(*id);
    progress = tasks_xml::read_float(node, "progress", 1.0f, false);
    check_progress_range(progress);
    return true;
}

bool ConditionByTaskElementsGroupProgress::satisfied(const ConditionByTaskElements_CheckingData& data) const
{
    const std::vector<TaskElementPtr> elements = data.group_elements(group_id);
    // An empty group must not hold its owner back for good, so it counts as satisfied. Leaving
    // here also keeps the average below from dividing by zero.
    if (elements.empty()) {
        soft_check_failed("!group_elements.empty()");
        return true;
    }
    bool all_complete = true;
    float sum = 0.0f;
    for (const TaskElementPtr& element : elements) {
        const TaskElementProgress pair = data.task_element_progress(element.get());
        // An element without a record rules out full completion and adds nothing to the sum, yet
        // it still counts in the divisor.
        if (!pair.second) {
            all_complete = false;
            continue;
        }
        if (!pair.second->completed())
            all_complete = false;
        sum += pair.second->progress;
    }
    if (all_complete)
        return true;
    // Records at 1.0 and 0.5 plus an element with no record give 1.5 / 3 = 0.5, so a required 0.5
    // holds and 0.6 does not.
    return progress != 1.0f && progress <= sum / static_cast<float>(elements.size());
}

// ---- by take attempt ----------------------------------------------------------------

void ConditionByTakeObjAttempt::save(io::OStream& out) const
{
    // In this layout the id comes before the base block, so the order differs from the progress
    // kinds.
    out.write_byte(0);
    out << obj_data_id;
    save_base(out);
}

void ConditionByTakeObjAttempt::load(io::IStream& in)
{
    std::uint8_t ignored = 0;
    in.read_byte(ignored);
    in >> obj_data_id;
    load_base(in, -1);
}

void ConditionByTakeObjAttempt::save_xml(XmlNode& node) const
{
    TaskElementAvailabilityCondition::save_xml(node);
    tasks_xml::set(node, "obj_data_id", obj_data_id.view());
}

bool ConditionByTakeObjAttempt::load_xml(const XmlNode& node)
{
    TaskElementAvailabilityCondition::load_xml(node);
    auto id = tasks_xml::attr(node, "obj_data_id");
    if (!id)
        return false;
    // ConditionsChecker::on_take_attempt compares this id with that of the object the player tries
    // to take.
    obj_data_id = StrDup(*id);
    return true;
}

// ---- factory ------------------------------------------------------------------------

AvailabilityConditionPtr create_availability_condition(const XmlNode& node)
{
    auto type_text = tasks_xml::attr(node, "type");
    if (!type_text)
        return nullptr;
    const int type = availability_condition_type_from_str(*type_text);
    // Only reports the unknown name; the default branch of the switch then returns null.
    soft_check(type != task_element_availability_condition_types_num,
               "type != task_element_availability_condition_types_num");
    AvailabilityConditionPtr condition;
    switch (type) {
    case condition_by_element_progress: condition = std::make_shared<ConditionByTaskElementProgress>(); break;
    case condition_by_elements_group_progress:
        condition = std::make_shared<ConditionByTaskElementsGroupProgress>();
        break;
    case condition_by_take_obj_attempt: condition = std::make_shared<ConditionByTakeObjAttempt>(); break;
    default: soft_check_failed("task_element"); return nullptr;
    }
    // A node without its required id gives null, just as one without a type does, so callers must
    // expect null in both cases.
    if (!condition->load_xml(node)) {
        soft_check_failed("task_element->load(xml_node)");
        return nullptr;
    }
    return condition;
}

std::size_t reject_take_attempt_conditions(AvailabilityConditions& conditions, std::string_view owner)
{
    std::size_t removed = 0;
    for (auto it = conditions.begin(); it != conditions.end();) {
        const auto* take = dynamic_cast<const ConditionByTakeObjAttempt*>(it->get());
        // Either sign is enough, the stored type or the class, since the type is a plain field
        // that loading can overwrite. Null entries match neither and stay in the list.
        if (*it && ((*it)->type == condition_by_take_obj_attempt || take)) {
            // The cast gives null when only the type number matched, so the message then shows an
            // empty id.
            default_error_channel.entry()
                << "Condition by_take_obj_attempt (obj_data_id = \"" << (take ? take->obj_data_id.view() : "")
                << "\") of " << owner
                << " is not supported there: only the task list feeds take attempts, so it would never hold;"
                   " the condition is ignored"
                << std::endl;
            // erase returns the element after the removed one, so the iterator must not be
            // advanced again here.
            it = conditions.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

} // namespace korvo::game::logic
