#pragma once
// Object kinds of the catalogue: a pooled name, a group, item and randomable flags
// and the states, each with its presentation and reactions. Four kinds, one per
// run-time object class: static, dynamic (states from the level file), animated
// (steps that may move the object or leave new objects) and compound (parts).
#include "game/logic/data/obj_reaction.h"
#include "game/logic/data/xml_values.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvo::io {
class OStream;
class IStream;
} // namespace korvo::io

namespace korvo::game::logic {

class PresentationData;

// Reads the presentation element at the key, stores it (in a list or in the
// catalogue) and answers its id; the empty id when nothing could be read.
using PresentationReader = std::function<Name(const engine::XmlAttributesReader& reader, const std::string& key)>;
// The same for the presentation's elements.
using PresentationElementsReader = std::function<Name(const engine::XmlElements& presentation)>;
// Writes the presentation of the id into the node; false when it has none.
using PresentationWriter = std::function<bool(XmlNode& node, Name id)>;

enum ObjKind : int { obj_kind_static = 0, obj_kind_dynamic = 1, obj_kind_animated = 2, obj_kind_compound = 3 };
const char* obj_kind_name(int kind);

enum RepresentationType : int {
    representation_contour = 0,
    representation_icon = 1,
    representation_part = 2,
    representation_original = 3
};
int representation_type_from_str(std::string_view text);
std::string representation_type_to_str(int type);

enum TaskElementType : int {
    task_element_obj_by_title = 0,
    task_element_obj_by_image = 1,
    task_element_objs_by_keys = 2,
    task_element_compound_complete = 3,
    task_element_place_objects = 4,
    task_element_group_elements = 5,
    task_element_change_obj_state = 6
};
int task_element_type_from_str(std::string_view text);
std::string task_element_type_to_str(int type);

class ObjState {
public:
    ObjState() = default;
    explicit ObjState(Name presentation) : presentation_name(presentation) {}

    // The presentation through the reader at key + "/presentation", then the
    // reactions at key + "/reactions/reaction_" + M while they read; they replace the
    // state's reactions.
    void read_xml(const engine::XmlAttributesReader& reader, const std::string& key,
                  const PresentationReader& read_presentation);
    void read_xml(const engine::XmlElements& state, const PresentationElementsReader& read_presentation);
    // The presentation and the reactions renumbered from 0; answers how many.
    std::size_t write_xml(XmlNode& node, const PresentationWriter& write_presentation) const;

    Name presentation_name;
    std::vector<ObjReaction> reactions;
};

class ObjData {
public:
    explicit ObjData(int kind_ = obj_kind_static) : kind(kind_) {}
    virtual ~ObjData() = default;
    ObjData(const ObjData&) = default;
    ObjData& operator=(const ObjData&) = default;

    // The ids of every presentation the kind uses, without empty ids or repeats
    // (the compound kind appends its first presentation unconditionally).
    std::vector<Name> presentations_names() const;
    // The same ids appended to names, which is cleared first (a searcher that asks for
    // every kind of the catalogue keeps one list instead of one per kind).
    virtual void collect_presentations_names(std::vector<Name>& names) const;
    virtual void write_xml(engine::XmlDocument& document, const std::string& key,
                           const PresentationWriter& writer) const;
    // Reads the kind at the key; the presentation reader sees the presentation's key.
    // The states read replace those the kind held.
    void read_xml(const engine::XmlAttributesReader& reader, const std::string& key,
                  const PresentationReader& reader_fn);
    virtual void read_xml(const engine::XmlElements& kind, const PresentationElementsReader& reader_fn);

    // Takes the common fields of another kind (name, group, flags, states).
    void assign_common(const ObjData& other);
    void assign_common(ObjData&& other);
    // One state per id (no reactions); logs and changes nothing when states exist.
    void set_single_state(Name id);
    void set_single_state(const std::vector<Name>& ids);

    int kind;
    Name name;
    std::string group = "Others";
    bool item = false;
    bool randomable = false;
    std::vector<ObjState> states;

protected:
    void read_common(const engine::XmlElements& kind, const PresentationElementsReader& reader_fn);
    // The same, with the text of "name/@value" read already.
    void read_common(const engine::XmlElements& kind, std::string_view name_text,
                     const PresentationElementsReader& reader_fn);
    // The same from the kind's children read in one pass already.
    void read_common(const engine::XmlElements& kind, std::string_view name_text,
                     const engine::XmlChildValues& children, const PresentationElementsReader& reader_fn);
    void write_common(engine::XmlDocument& document, const std::string& key, const PresentationWriter& writer) const;
};

class StaticObjData : public ObjData {
public:
    StaticObjData() : ObjData(obj_kind_static) {}
    using ObjData::read_xml;
    void read_xml(const engine::XmlElements& kind, const PresentationElementsReader& reader_fn) override;
    // The same for a reader that has looked the kind's name up already (the text of its
    // "name/@value"), which is not looked up again.
    void read_xml(const engine::XmlElements& kind, std::string_view name_text,
                  const PresentationElementsReader& reader_fn);
};

class DynamicObjData : public ObjData {
public:
    DynamicObjData() : ObjData(obj_kind_dynamic) {}
    void collect_presentations_names(std::vector<Name>& names) const override;
    // Writes the common part, then throws: the level file's dynamic objects are not
    // written from the catalogue.
    void write_xml(engine::XmlDocument& document, const std::string& key,
                   const PresentationWriter& writer) const override;
    using ObjData::read_xml;
    void read_xml(const engine::XmlElements& kind, const PresentationElementsReader& reader_fn) override;
    void add_presentation(Name id) { bound_presentations.push_back(id); }

    std::vector<Name> bound_presentations;
    std::string change_state_sound;
    bool states_cyclic = true;
    bool change_state_only_if_no_child = false;
    bool frame = true;
};

enum AnimatedLimitation : int { limitation_none = 0, limitation_disable_parent = 1 };

struct AnimatedObjState {
    Name presentation_name;
    std::string animation_file_name;
    float animation_time = 0.0f;
    Name obj_new_name;              // kind of an object left behind; empty for none
    math::Vector2F obj_new_position_delta;
    int limitation = limitation_none;
};

class AnimatedObjStates {
public:
    // Reads the records at key + "/state" + N while "/presentation/@file_name"
    // exists; true when any was read. An unknown limitation word throws.
    bool read_xml(const engine::XmlAttributesReader& reader, const std::string& key);
    bool read_xml(const engine::XmlElements& elements);
    void advance() { current = states.empty() ? 0 : (current + 1) % static_cast<int>(states.size()); }

    // Stream form: u8 0, int32 count (-2 then the real count also accepted), the
    // records, int32 current index. Reading empties the list first; a failed read
    // leaves the stream failed.
    void write(korvo::io::OStream& out) const;
    void read(korvo::io::IStream& in);

    std::vector<AnimatedObjState> states;
    int current = -1;
};

class AnimatedObjData : public ObjData {
public:
    AnimatedObjData() : ObjData(obj_kind_animated) {}
    void collect_presentations_names(std::vector<Name>& names) const override;
    void write_xml(engine::XmlDocument& document, const std::string& key,
                   const PresentationWriter& writer) const override;
    using ObjData::read_xml;
    void read_xml(const engine::XmlElements& kind, const PresentationElementsReader& reader_fn) override;

    AnimatedObjStates animated_states;
};

struct CompoundState {
    Name item_obj_name;     // installing this item ...
    Name presentation_id;   // ... gives this presentation
};

class CompoundObjData : public ObjData {
public:
    CompoundObjData() : ObjData(obj_kind_compound) {}
    void collect_presentations_names(std::vector<Name>& names) const override;
    // Writes the common part only (and logs).
    void write_xml(engine::XmlDocument& document, const std::string& key,
                   const PresentationWriter& writer) const override;
    using ObjData::read_xml;
    void read_xml(const engine::XmlElements& kind, const PresentationElementsReader& reader_fn) override;

    Name first_presentation_id;
    std::vector<CompoundState> compound_states;
};

// Whether two (kind, presentation) pairs count as the same object for the pairs
// play mode: neither kind dynamic, both presentations takeable; mode 0 compares
// title keys, mode 1 title keys and key sets; other modes give false.
bool are_presentations_equal(const ObjData& a, const PresentationData& pa, const ObjData& b,
                             const PresentationData& pb, int mode);

// Node of a document at a path: the first one there, created when absent.
XmlNodePtr node_at(engine::XmlDocument& document, const std::string& path);

} // namespace korvo::game::logic
