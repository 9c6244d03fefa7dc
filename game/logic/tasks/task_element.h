#pragma once
// Task elements: the definitions of the entries of a level's task list. Pure data,
// made once (from the level description, in code, from a saved game or as a copy)
// and shared by the task list, the managers and group elements.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/logic/data/keys.h"
#include "game/logic/data/obj_data.h"
#include "game/logic/tasks/availability_condition.h"
#include "game/logic/tasks/game_message.h"
#include "k/io/object.h"
#include "k/math/vector2.h"
#include "k/str_dup.h"

namespace korvo::game::logic {

// What task_element_type_from_str gives for a text outside the table of kinds.
inline constexpr int task_element_type_invalid = 7;

// Pooled ids ordered by their text, so that a written set comes out the same in
// every run.
struct StrDupTextLess {
    bool operator()(const StrDup& a, const StrDup& b) const { return a.view() < b.view(); }
};
using TaskElementGroups = std::set<StrDup, StrDupTextLess>;

class TaskElementBase : public io::Object {
public:
    explicit TaskElementBase(std::int32_t kind) : type(kind) {}
    TaskElementBase(const TaskElementBase&) = default;
    TaskElementBase& operator=(const TaskElementBase&) = default;

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    // id = "..."  type = "..." and the kind's own fields.
    virtual std::string dump() const;
    virtual void save_xml(XmlNode& node) const;
    virtual void load_xml(const XmlNode& node);

    StrDup id;
    TaskElementGroups groups;
    std::int32_t type;
    AvailabilityConditions availability_conditions;
    std::string dialog_before_appear;
    std::string dialog_after_disappear;
    std::string dialog_by_request;
    GameMessagePtr completion_message;
    bool draw_in_task_list = true;
};

class TaskElementObjByTitle : public TaskElementBase {
public:
    TaskElementObjByTitle() : TaskElementBase(task_element_obj_by_title) {}
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    std::string dump() const override;
    void save_xml(XmlNode& node) const override;
    void load_xml(const XmlNode& node) override;
    void set_title_key(std::string key) { title_key = std::move(key); }

    std::string title_key;
};

class TaskElementObjByImage : public TaskElementBase {
public:
    TaskElementObjByImage() : TaskElementBase(task_element_obj_by_image) {}
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    std::string dump() const override;
    // The three modifiers live in saved games only, never in XML.
    void save_xml(XmlNode& node) const override;
    void load_xml(const XmlNode& node) override;

    StrDup presentation_data_id;
    std::int32_t representation_type = representation_contour;
    float representation_angle = 0.0f;
    bool representation_reflected_hor = false;
    bool representation_reflected_ver = false;
};

class TaskElementObjsByKeys : public TaskElementBase {
public:
    TaskElementObjsByKeys() : TaskElementBase(task_element_objs_by_keys) {}
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    std::string dump() const override;
    void save_xml(XmlNode& node) const override;
    void load_xml(const XmlNode& node) override;

    std::string title_skin_path;
    Keys keys;
    std::int32_t num = 0; // how many matching objects to find
};

class TaskElementCompoundComplete : public TaskElementBase {
public:
    TaskElementCompoundComplete() : TaskElementBase(task_element_compound_complete) {}
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    std::string dump() const override;
    void save_xml(XmlNode& node) const override;
    void load_xml(const XmlNode& node) override;

    StrDup presentation_data_id;
    bool draw_items = false;
    // "original" when made in code; "contour" when the XML does not say.
    std::int32_t item_representation_type = representation_original;
    float item_0_angle = 0.0f;
    float items_dangle = 0.0f;
};

class TaskElementPlaceObjects : public TaskElementBase {
public:
    struct Item {
        StrDup obj_appear_data_id;
        StrDup obj_moving_data_id;
    };

    TaskElementPlaceObjects() : TaskElementBase(task_element_place_objects) {}
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    std::string dump() const override;
    void save_xml(XmlNode& node) const override;
    void load_xml(const XmlNode& node) override;

    std::vector<Item> items;
};

class TaskElementChangeObjState : public TaskElementBase {
public:
    TaskElementChangeObjState() : TaskElementBase(task_element_change_obj_state) {}
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    std::string dump() const override;
    void save_xml(XmlNode& node) const override;
    void load_xml(const XmlNode& node) override;

    std::string title_skin_path;
    StrDup obj_data_id;
    std::int32_t state_src = 0;
    std::int32_t state_dst = 0;
    std::string mini_game_type;
    StrDup mini_game_id;
    std::string mini_game_start_sound_file_path;
    std::string cursor_id;
};

class TaskElementGroupElements : public TaskElementBase {
public:
    struct PlacementByAngle {
        bool inited = false;
        float item_0_angle = 0.0f;
        float items_dangle = 0.0f;
    };
    struct PlacementByY {
        bool inited = false;
        float item_0_y = 0.0f;
        float items_dy = 0.0f;
        math::Vector2F items_positions_scale{1.0f, 1.0f};
    };

    TaskElementGroupElements() : TaskElementBase(task_element_group_elements) {}
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    std::string dump() const override;
    void save_xml(XmlNode& node) const override;
    void load_xml(const XmlNode& node) override;

    std::string title_skin_path;
    StrDup base_obj_data_id;
    bool hide_base_obj_and_appear_with_task_element = false;
    // Shared with copies, never duplicated.
    std::vector<TaskElementPtr> elements;
    math::Vector2F items_drawer_shift{0.0f, 0.0f};
    PlacementByAngle items_placement_by_angle;
    PlacementByY items_placement_by_y;
};

// A default element of the kind (0 to 6), or none.
TaskElementPtr make_task_element(int type);
// One "task_element" node: an element of the kind its "type" names, read from the
// node, or none (a node without "type" gives none silently).
TaskElementPtr create_task_element(const XmlNode& node);

} // namespace korvo::game::logic
