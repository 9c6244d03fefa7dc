#pragma once
// Availability conditions: when a task element comes into the task list or a
// reaction fires. Three kinds: a task element has reached a progress, a group of
// elements has reached an average progress, the player has tried to take an object
// of a kind. Each carries a delay: it counts as satisfied that long after it first
// held (the conditions checker keeps those times).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/logic/data/xml_values.h"
#include "k/io/object.h"
#include "k/str_dup.h"

namespace korvo::game::logic {

class TaskElementBase;
class TaskElementStatsBase;
using TaskElementPtr = std::shared_ptr<TaskElementBase>;
using TaskElementStatsPtr = std::shared_ptr<TaskElementStatsBase>;
// An element with its progress record (either may be empty in an answer).
using TaskElementProgress = std::pair<TaskElementPtr, TaskElementStatsPtr>;

enum AvailabilityConditionType : std::int32_t {
    condition_by_element_progress = 0,
    condition_by_elements_group_progress = 1,
    condition_by_take_obj_attempt = 2,
    task_element_availability_condition_types_num = 3
};
// "by_element_progress", "by_elements_group_progress", "by_take_obj_attempt"; another
// text gives 3 and logs "Not exists enum string = " and the text.
int availability_condition_type_from_str(std::string_view text);
std::string availability_condition_type_to_str(int type);

// What the progress tests read; conditions never reach the Game or the task list.
class ConditionByTaskElements_CheckingData {
public:
    virtual ~ConditionByTaskElements_CheckingData() = default;
    // Every element the level has or had, live or finished.
    virtual std::vector<TaskElementProgress> task_elements_progress() const = 0;
    // The pair of that very element, or two empty pointers.
    virtual TaskElementProgress task_element_progress(const TaskElementBase* element) const = 0;
    // The elements whose groups contain the name.
    virtual std::vector<TaskElementPtr> group_elements(StrDup group) const = 0;
};

class TaskElementAvailabilityCondition : public io::Object {
public:
    TaskElementAvailabilityCondition() = default;
    explicit TaskElementAvailabilityCondition(std::int32_t kind) : type(kind) {}

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    // "type" (as a name) and "delay_time" ("%0.2f").
    virtual void save_xml(XmlNode& node) const;
    // "type" (required) and "delay_time" (0 when absent). False when the node lacks
    // what the kind needs.
    virtual bool load_xml(const XmlNode& node);

    std::int32_t type = task_element_availability_condition_types_num;
    float delay_time = 0.0f;

protected:
    void save_base(io::OStream& out) const;
    // A version-0 block has no type: it comes from the class (class_type; a negative
    // one logs "false" and gives 3).
    void load_base(io::IStream& in, std::int32_t class_type);
};

using AvailabilityConditionPtr = std::shared_ptr<TaskElementAvailabilityCondition>;
using AvailabilityConditions = std::vector<AvailabilityConditionPtr>;

// The two progress kinds.
class ConditionByTaskElements : public TaskElementAvailabilityCondition {
public:
    using TaskElementAvailabilityCondition::TaskElementAvailabilityCondition;
    virtual bool satisfied(const ConditionByTaskElements_CheckingData& data) const = 0;
};

class ConditionByTaskElementProgress : public ConditionByTaskElements {
public:
    ConditionByTaskElementProgress() : ConditionByTaskElements(condition_by_element_progress) {}
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    void save_xml(XmlNode& node) const override;
    bool load_xml(const XmlNode& node) override;
    // Completion always counts; a progress value counts only when the required
    // progress is not exactly 1.
    bool satisfied(const ConditionByTaskElements_CheckingData& data) const override;

    StrDup task_element_id;
    float progress = 1.0f;
};

class ConditionByTaskElementsGroupProgress : public ConditionByTaskElements {
public:
    ConditionByTaskElementsGroupProgress() : ConditionByTaskElements(condition_by_elements_group_progress) {}
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    void save_xml(XmlNode& node) const override;
    bool load_xml(const XmlNode& node) override;
    // All complete, or (required progress not exactly 1) the average progress reaches
    // it; a group without elements holds at once.
    bool satisfied(const ConditionByTaskElements_CheckingData& data) const override;

    StrDup group_id;
    float progress = 1.0f;
};

// Satisfied by the checker when the player tries to take an object of the kind.
class ConditionByTakeObjAttempt : public TaskElementAvailabilityCondition {
public:
    ConditionByTakeObjAttempt() : TaskElementAvailabilityCondition(condition_by_take_obj_attempt) {}
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    void save_xml(XmlNode& node) const override;
    bool load_xml(const XmlNode& node) override;

    StrDup obj_data_id;
};

// One "availability_condition" node: a condition of the kind its "type" names, read
// from the node, or none (a node without "type" gives none silently).
AvailabilityConditionPtr create_availability_condition(const XmlNode& node);

// Take attempts are fed to the task list's checkers only, so such a condition in any
// other owner (a reaction) could never hold, and a reaction that waits vetoes the
// level's end for good. Removes those conditions from the list, logging an error
// that names the owner; answers how many were removed.
std::size_t reject_take_attempt_conditions(AvailabilityConditions& conditions, std::string_view owner);

} // namespace korvo::game::logic
