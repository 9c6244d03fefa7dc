#pragma once
// Reactions of an object state: when an event of a type (with matching data) happens
// to an object in that state, the object performs an action with its data.
#include "game/logic/data/xml_values.h"
#include "k/log.h"

#include <memory>
#include <string>

namespace korvo::game::logic {

enum ObjEventId : int {
    obj_event_click = 0,
    obj_event_animation_has_played = 1,
    obj_event_cursor_pointing = 2,
    obj_event_take = 3,
    obj_event_state_is_set = 4,
    obj_event_lighting_changed = 5,
    obj_event_task_element_complete = 6,
    obj_event_mini_game_complete = 7,
    obj_events_num = 8
};

enum ObjActionId : int {
    obj_action_set_state = 0,
    obj_action_set_cursor_type = 1,
    obj_action_tooltip = 2,
    obj_action_compound_set_part = 3,
    obj_action_play_sound = 4,
    obj_action_run_mini_game = 5,
    obj_actions_num = 6
};

// The XML names, compared exactly; a text naming no type gives -1 and logs
// "Wrong obj_event_type: " (or "Wrong obj_action_type: ") with the text.
int obj_event_id_from_str(std::string_view text);
int obj_action_id_from_str(std::string_view text);
// A value outside the table gives the empty name and logs "Not exists enum value = ".
std::string obj_event_id_to_str(int id);
std::string obj_action_id_to_str(int id);

// "data/sound/game/Objects/" followed by the relative path.
std::string object_sound_path(std::string_view relative_path);

class ObjEventData {
public:
    virtual ~ObjEventData() = default;
    // Same class and equal field.
    virtual bool equals(const ObjEventData& other) const;
    virtual void write_xml(XmlNode& node) const {}
    virtual void read_xml(const engine::XmlElements& elements) {}
    void read_xml(const engine::XmlAttributesReader& reader, const std::string& key)
    {
        read_xml(engine::XmlElements(reader, key));
    }
};

class ObjEventLightingChanged : public ObjEventData {
public:
    using Base = ObjEventData;
    ObjEventLightingChanged() = default;
    explicit ObjEventLightingChanged(bool on) : lighting_is_on(on) {}
    bool equals(const ObjEventData& other) const override;
    void write_xml(XmlNode& node) const override;
    void read_xml(const engine::XmlElements& elements) override;
    using Base::read_xml;

    bool lighting_is_on = true;
};

class ObjEventTaskElementComplete : public ObjEventData {
public:
    using Base = ObjEventData;
    ObjEventTaskElementComplete() = default;
    explicit ObjEventTaskElementComplete(Name id) : task_element_id(id) {}
    bool equals(const ObjEventData& other) const override;
    void write_xml(XmlNode& node) const override;
    void read_xml(const engine::XmlElements& elements) override;
    using Base::read_xml;

    Name task_element_id;
};

class ObjEventMiniGameComplete : public ObjEventData {
public:
    using Base = ObjEventData;
    ObjEventMiniGameComplete() = default;
    explicit ObjEventMiniGameComplete(Name id) : mini_game_id(id) {}
    bool equals(const ObjEventData& other) const override;
    void write_xml(XmlNode& node) const override;
    void read_xml(const engine::XmlElements& elements) override;
    using Base::read_xml;

    Name mini_game_id;
};

class ObjActionData {
public:
    virtual ~ObjActionData() = default;
    virtual void write_xml(XmlNode& node) const {}
    virtual void read_xml(const engine::XmlElements& elements) {}
    void read_xml(const engine::XmlAttributesReader& reader, const std::string& key)
    {
        read_xml(engine::XmlElements(reader, key));
    }
};

class ObjActionSetState : public ObjActionData {
public:
    using Base = ObjActionData;
    void write_xml(XmlNode& node) const override;
    void read_xml(const engine::XmlElements& elements) override;
    using Base::read_xml;
    // The attributes it reads, after the action's "type" (place 0): a reaction reads
    // the type and these in one pass, and this action then takes them from there.
    static const engine::XmlAttributeNames& attribute_names();
    // The same reading from the values of attribute_names() read from the elements.
    void read_values(const engine::XmlElements& elements, const engine::XmlAttributeValues& values);

    Name obj_name;                 // empty: the object that reacts
    int state_index = -1;
    Name item_required_obj_name;   // an item the player must have; empty for none
};

class ObjActionData_CursorType : public ObjActionData {
public:
    using Base = ObjActionData;
    void write_xml(XmlNode& node) const override;
    void read_xml(const engine::XmlElements& elements) override;
    using Base::read_xml;

    std::string cursor_id = "pointer";
};

class ObjActionTooltip : public ObjActionData {
public:
    using Base = ObjActionData;
    void write_xml(XmlNode& node) const override;
    void read_xml(const engine::XmlElements& elements) override;
    using Base::read_xml;

    std::string lang_xml_path;
    math::Vector2I position;
    bool default_position = true;  // the element gives no position
    int times_num = -1;
    float dtime = 0.0f;
};

class ObjActionDataCompoundSetPart : public ObjActionData {
public:
    using Base = ObjActionData;
    void write_xml(XmlNode& node) const override;
    void read_xml(const engine::XmlElements& elements) override;
    using Base::read_xml;

    Name compound_obj_name;
    int part_index = -1;
    bool need_appear_compound_part_and_disappear_obj = false;
    bool has_pos_shift_dst = false;
    math::Vector2F pos_shift_dst;
    std::string sound_moving_start;      // relative paths
    std::string sound_appearance_start;
};

class ObjActionData_PlaySound : public ObjActionData {
public:
    using Base = ObjActionData;
    void write_xml(XmlNode& node) const override;
    void read_xml(const engine::XmlElements& elements) override;
    using Base::read_xml;
    std::string sound_path() const { return object_sound_path(file_path_relative); }

    std::string file_path_relative;
};

class ObjActionData_RunMiniGame : public ObjActionData {
public:
    using Base = ObjActionData;
    void write_xml(XmlNode& node) const override;
    void read_xml(const engine::XmlElements& elements) override;
    using Base::read_xml;

    std::string mini_game_type;  // the mini-game's type name
    Name mini_game_id;           // carried back by a "mini_game_complete" event
};

class ObjReaction {
public:
    // False unless both key + "/event/@type" and key + "/action/@type" exist.
    bool read_xml(const engine::XmlAttributesReader& reader, const std::string& key);
    bool read_xml(const engine::XmlElements& reaction);
    void write_xml(XmlNode& node) const;

    // Equal types and, when both carry data, equal data.
    static bool events_match(int type_a, const ObjEventData* data_a, int type_b, const ObjEventData* data_b);
    bool matches_event(int type, const ObjEventData* data) const
    {
        return events_match(event_type, event_data.get(), type, data);
    }

    // The data as the kind the caller expects; none (logged) when it is of another
    // kind or missing.
    template <class T>
    std::shared_ptr<T> event_data_as() const
    {
        return typed_data<T>(event_data);
    }
    template <class T>
    std::shared_ptr<T> action_data_as() const
    {
        return typed_data<T>(action_data);
    }

    std::shared_ptr<ObjEventData> event_data;
    int event_type = -1;
    std::shared_ptr<ObjActionData> action_data;
    int action_type = -1;

private:
    template <class T, class Base>
    static std::shared_ptr<T> typed_data(const std::shared_ptr<Base>& data)
    {
        std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(data);
        soft_check(typed != nullptr, "dynamic_cast<T*>(m_data.get())");
        return typed;
    }
};

// Makes the data record of an event or action type (null for types without data).
std::shared_ptr<ObjEventData> make_obj_event_data(int type);
std::shared_ptr<ObjActionData> make_obj_action_data(int type);

} // namespace korvo::game::logic
