#pragma once
// The five kinds of task list, one per play mode. Only titles lists have
// definitions, managers, availability conditions and hidden elements; the other
// kinds show every waiting element in group 0 and finish elements themselves.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/data/keys.h"
#include "game/logic/tasklist/task_list.h"
#include "game/logic/tasks/conditions_checker.h"
#include "game/logic/tasks/task_element.h"

namespace korvo::game::logic {

// The title key of the object's current presentation; empty without a Game or a
// catalogue entry.
std::string task_list_obj_title_key(const MaterialObj& obj);

// Elements are task element definitions, finished by their managers (game_action_task_element_complete).
class TaskListTitles : public TaskList {
public:
    struct Element {
        std::shared_ptr<TaskElementBase> data;
        ConditionsChecker availability_stats;
    };

    TaskListTitles() : TaskList(task_list_type_titles) {}

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;

    std::uint32_t elements_num() const override { return static_cast<std::uint32_t>(m_elements.size()); }
    int element_objs_num(std::uint32_t element_index) const override;
    std::shared_ptr<TaskElementBase> element_data(std::uint32_t element_index) const override;
    ConditionsChecker* element_availability_stats(std::uint32_t element_index) override;
    std::vector<std::uint32_t> elements_for_obj(const MaterialObj& obj) const override;
    int on_obj_taken(const MaterialObj&) override { return task_element_id_none; }
    StrDup element_id(std::uint32_t element_index) const override;

    // An empty definition logs and adds nothing.
    void add_element(const std::shared_ptr<TaskElementBase>& element);
    void set_elements(const std::vector<std::shared_ptr<TaskElementBase>>& elements);
    const std::vector<Element>& elements() const { return m_elements; }

private:
    std::vector<Element> m_elements;
};

inline constexpr std::int32_t pairs_task_mode_titles = 0;
inline constexpr std::int32_t pairs_task_mode_num = 1;

// Mode 0: one element per pair title; mode 1: one element, a count of pairs.
class TasksListPairs : public TaskList {
public:
    explicit TasksListPairs(std::int32_t task_mode = pairs_task_mode_titles)
        : TaskList(task_list_type_pairs), m_task_mode(task_mode)
    {
    }

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;

    std::uint32_t elements_num() const override;
    int element_objs_num(std::uint32_t element_index) const override;
    std::vector<std::uint32_t> elements_for_obj(const MaterialObj& obj) const override;
    int on_obj_taken(const MaterialObj&) override { return task_element_id_none; }

    void add_pair(const std::string& title_key);
    std::int32_t task_mode() const { return m_task_mode; }
    std::int32_t pairs_left() const { return m_pairs_left; }
    const std::vector<std::string>& titles() const { return m_titles; }
    // Whether the two objects make a pair that the list still asks for.
    bool want_take_pair(const MaterialObj& obj0, const MaterialObj& obj1) const;
    // The pair mode took both objects.
    void take_pair(const MaterialObj& obj0, const MaterialObj& obj1);
    // The same when the other object of the pair has left the level already: the one left is its like.
    void take_pair_of(const MaterialObj& remaining);

private:
    std::int32_t m_task_mode = pairs_task_mode_titles;
    std::vector<std::string> m_titles;
    std::int32_t m_pairs_left = 0;
};

// One element: a count of differences.
class TasksListDifferences : public TaskList {
public:
    explicit TasksListDifferences(std::int32_t num = 0) : TaskList(task_list_type_differences), m_num_left(num) {}

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;

    std::uint32_t elements_num() const override { return 1; }
    int element_objs_num(std::uint32_t element_index) const override;
    std::vector<std::uint32_t> elements_for_obj(const MaterialObj& obj) const override;
    int on_obj_taken(const MaterialObj&) override { return task_element_id_none; }

    std::int32_t num_left() const { return m_num_left; }
    // The difference mode took one difference.
    void take_difference();

private:
    std::int32_t m_num_left = 0;
};

// How an object image is drawn in the task panel.
struct ObjDrawingImageParams {
    ObjDrawingImageParams() = default;
    ObjDrawingImageParams(const std::string& presentation, float a, bool hor, bool ver)
        : presentation_data_id(presentation), angle(a), reflected_hor(hor), reflected_ver(ver)
    {
    }
    StrDup presentation_data_id;
    float angle = 0.0f;
    bool reflected_hor = false;
    bool reflected_ver = false;
};

// One element per object image; taking an object of that image finishes it.
class TasksListImages : public TaskList {
public:
    TasksListImages() : TaskList(task_list_type_images) {}

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;

    std::uint32_t elements_num() const override { return static_cast<std::uint32_t>(m_images.size()); }
    int element_objs_num(std::uint32_t element_index) const override;
    std::vector<std::uint32_t> elements_for_obj(const MaterialObj& obj) const override;
    int on_obj_taken(const MaterialObj& obj) override;

    void add_image(const ObjDrawingImageParams& image) { m_images.push_back(image); }
    const std::vector<ObjDrawingImageParams>& images() const { return m_images; }

private:
    std::vector<ObjDrawingImageParams> m_images;
};

// One element per group of objects sharing keys, in key order of the group titles.
class TasksListGroups : public TaskList {
public:
    struct Group {
        std::string group_title_key;
        Keys keys;
        std::int32_t num = 0;
    };
    using Groups = std::map<std::string, Group>;

    TasksListGroups() : TaskList(task_list_type_groups) {}

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;

    std::uint32_t elements_num() const override { return static_cast<std::uint32_t>(m_groups.size()); }
    int element_objs_num(std::uint32_t element_index) const override;
    std::vector<std::uint32_t> elements_for_obj(const MaterialObj& obj) const override;
    int on_obj_taken(const MaterialObj& obj) override;

    // One more object of the group (made with these keys when new).
    void add_group_keys(const std::string& group_title_key, const Keys& keys);
    // num more objects of the group.
    void set_group_keys(const std::string& group_title_key, const Keys& keys, std::int32_t num);
    const Groups& groups() const { return m_groups; }
    // The i-th group in key order, or null.
    const Group* group_at(std::uint32_t element_index) const;

private:
    Group* mutable_group_at(std::uint32_t element_index);
    Groups m_groups;
};

} // namespace korvo::game::logic
