#include "game/logic/data/obj_data.h"

#include "game/lib/enum_string.h"
#include "game/logic/data/presentation_data.h"
#include "k/exception.h"
#include "k/io/stream.h"
#include "k/log.h"
#include "k/str_dup_ahead.h"

#include <algorithm>

namespace korvo::game::logic {

using engine::XmlAttributeNames;
using engine::XmlAttributeValues;
using engine::XmlAttributesReader;
using engine::XmlChildNames;
using engine::XmlChildValues;
using engine::XmlDocument;
using engine::XmlElements;

namespace {

const char* const kind_names[] = {"static", "dynamic", "animated", "compound"};
const char* const representation_names[] = {"contour", "icon", "part", "original"};
const char* const task_element_names[] = {"obj_by_title",      "obj_by_image",   "objs_by_keys",    "compound_complete",
                                          "place_objects",     "group_elements", "change_obj_state"};

void add_unique(std::vector<Name>& names, Name id)
{
    if (!id.empty() && std::find(names.begin(), names.end(), id) == names.end())
        names.push_back(id);
}

int limitation_from_str(const std::string& text)
{
    if (text == "none")
        return limitation_none;
    if (text == "disable_parent")
        return limitation_disable_parent;
    const std::string message = "Wrong limitation: " + text;
    throw_runtime_error(SourceLocation{"logic\\AnimatedObjData", __LINE__,
                                       "korvo::game::logic::`anonymous-namespace'::limitation_from_str"},
                        message.c_str());
}

// A reader of presentation keys seen as a reader of their elements.
PresentationElementsReader elements_reader(const XmlAttributesReader& reader, const PresentationReader& read_presentation)
{
    if (!read_presentation)
        return nullptr;
    return [&reader, &read_presentation](const XmlElements& presentation) {
        return read_presentation(reader, presentation.key());
    };
}

// A kind's own children, read in one pass: its name, group, item and randomable, whether
// it has a presentation of its own (static kinds read it), and how far its states run.
enum KindChild : std::size_t { kind_group, kind_item, kind_randomable, kind_presentation, kind_name };

const XmlChildNames& kind_children_with_name()
{
    static const XmlChildNames names(
        {{"group", "value"}, {"item", "value"}, {"randomable", "value"}, {"presentation", {}}, {"name", "value"}},
        "state_");
    return names;
}

// The same for a kind whose name has been read already.
const XmlChildNames& kind_children()
{
    static const XmlChildNames names({{"group", "value"}, {"item", "value"}, {"randomable", "value"}, {"presentation", {}}},
                                     "state_");
    return names;
}

// How far the numbered list of children runs.
std::size_t numbered_run(const XmlElements& list, const XmlChildNames& family)
{
    XmlChildValues values;
    list.read_children(family, values);
    return values.numbered_run();
}

// Room for the records of a numbered list that runs so far, made at once when the list
// is read into an empty one (a fresh record): grown one at a time, a list of two takes
// two heap searches. Only a run the children told is taken, and a long one is left to
// grow as it reads.
template <class T>
void make_room(std::vector<T>& records, std::size_t run)
{
    constexpr std::size_t most = 16;
    if (records.empty() && run != XmlChildValues::unknown_run)
        records.reserve(std::min(run, most));
}

const XmlChildNames& reactions_family()
{
    static const XmlChildNames names({}, "reaction_");
    return names;
}

const XmlChildNames& states_family()
{
    static const XmlChildNames names({}, "state");
    return names;
}

} // namespace

const char* obj_kind_name(int kind)
{
    return kind >= 0 && kind < 4 ? kind_names[kind] : "unknown";
}

int representation_type_from_str(std::string_view text) { return lib::enum_from_string(representation_names, text); }
std::string representation_type_to_str(int type) { return lib::enum_to_string(representation_names, type); }
int task_element_type_from_str(std::string_view text) { return lib::enum_from_string(task_element_names, text); }
std::string task_element_type_to_str(int type) { return lib::enum_to_string(task_element_names, type); }

XmlNodePtr node_at(XmlDocument& document, const std::string& path)
{
    XmlNodePtr node = document.find_node(path);
    return node ? node : document.create_node(path);
}

// --- states ---------------------------------------------------------------------------

void ObjState::read_xml(const XmlAttributesReader& reader, const std::string& key,
                        const PresentationReader& read_presentation)
{
    read_xml(XmlElements(reader, key), elements_reader(reader, read_presentation));
}

void ObjState::read_xml(const XmlElements& state, const PresentationElementsReader& read_presentation)
{
    presentation_name = read_presentation ? read_presentation(state.child("presentation")) : Name();
    const XmlElements list = state.child("reactions");
    // A reaction that is not there ends the list, as one without event or action does.
    // Reactions are read into those the state held, which keep their room (a failed
    // reading changes nothing, and the list is cut there).
    std::size_t m = 0;
    const std::size_t count = list.found_none() ? 0 : numbered_run(list, reactions_family());
    make_room(reactions, count);
    for (; m < count; ++m) {
        const XmlElements element = list.child("reaction_", static_cast<int>(m));
        if (element.found_none())
            break;
        if (m == reactions.size())
            reactions.emplace_back();
        if (!reactions[m].read_xml(element))
            break;
    }
    reactions.resize(m);
}

std::size_t ObjState::write_xml(XmlNode& node, const PresentationWriter& write_presentation) const
{
    // A state without presentation still keeps its reactions in the file.
    if (soft_check(!presentation_name.empty(), "!presentation_name.empty()")) {
        auto presentation = node.add_child("presentation");
        if (write_presentation)
            write_presentation(*presentation, presentation_name);
    }
    auto list = node.add_child("reactions");
    for (std::size_t i = 0; i < reactions.size(); ++i)
        reactions[i].write_xml(*list->add_child(numbered("reaction_", static_cast<int>(i))));
    return reactions.size();
}

// --- common part ----------------------------------------------------------------------

std::vector<Name> ObjData::presentations_names() const
{
    std::vector<Name> names;
    names.reserve(states.size());
    collect_presentations_names(names);
    return names;
}

void ObjData::collect_presentations_names(std::vector<Name>& names) const
{
    names.clear();
    for (const ObjState& state : states)
        add_unique(names, state.presentation_name);
}

void ObjData::read_common(const XmlElements& kind, const PresentationElementsReader& reader_fn)
{
    XmlChildValues children;
    kind.read_children(kind_children_with_name(), children);
    read_common(kind, value_text(children[kind_name]), children, reader_fn);
}

void ObjData::read_common(const XmlElements& kind, std::string_view name_text, const PresentationElementsReader& reader_fn)
{
    XmlChildValues children;
    kind.read_children(kind_children(), children);
    read_common(kind, name_text, children, reader_fn);
}

void ObjData::read_common(const XmlElements& kind, std::string_view name_text, const XmlChildValues& children,
                          const PresentationElementsReader& reader_fn)
{
    // Pooled only when the kind held another name (a kind read again keeps its own).
    if (name.view() != name_text)
        name = Name(name_text);
    group = value_text(children[kind_group], "Others");
    item = value_bool(children[kind_item], false);
    randomable = value_bool(children[kind_randomable], false);
    // A state that is not there ends the list, as one without presentation does. The
    // states are read into those the kind held (a kind read again in place keeps their
    // room and that of their reactions); the list is cut after the last one read.
    std::size_t n = 0;
    make_room(states, children.numbered_run());
    for (; n < children.numbered_run(); ++n) {
        const XmlElements element = kind.child("state_", static_cast<int>(n));
        if (element.found_none())
            break;
        if (n == states.size())
            states.emplace_back();
        ObjState& state = states[n];
        state.read_xml(element, reader_fn);
        if (state.presentation_name.empty())
            break;
    }
    states.resize(n);
}

void ObjData::read_xml(const XmlAttributesReader& reader, const std::string& key, const PresentationReader& reader_fn)
{
    read_xml(XmlElements(reader, key), elements_reader(reader, reader_fn));
}

void ObjData::read_xml(const XmlElements& kind, const PresentationElementsReader& reader_fn)
{
    read_common(kind, reader_fn);
}

void ObjData::write_common(XmlDocument& document, const std::string& key, const PresentationWriter& writer) const
{
    set_attr(*node_at(document, key + "/name"), "value", name.view());
    set_attr(*node_at(document, key + "/group"), "value", group);
    set_attr(*node_at(document, key + "/item"), "value", bool_text(item));
    set_attr(*node_at(document, key + "/randomable"), "value", bool_text(randomable));
    for (std::size_t i = 0; i < states.size(); ++i) {
        XmlNodePtr node = document.create_node(numbered(key + "/state_", static_cast<int>(i)));
        if (node)
            states[i].write_xml(*node, writer);
    }
}

void ObjData::write_xml(XmlDocument& document, const std::string& key, const PresentationWriter& writer) const
{
    write_common(document, key, writer);
}

void ObjData::assign_common(const ObjData& other)
{
    kind = other.kind;
    name = other.name;
    group = other.group;
    item = other.item;
    randomable = other.randomable;
    states = other.states;
}

void ObjData::assign_common(ObjData&& other)
{
    kind = other.kind;
    name = other.name;
    group = std::move(other.group);
    item = other.item;
    randomable = other.randomable;
    states = std::move(other.states);
}

void ObjData::set_single_state(Name id)
{
    if (!soft_check(states.empty(), "states.empty()"))
        return;
    states.emplace_back(id);
}

void ObjData::set_single_state(const std::vector<Name>& ids)
{
    if (!soft_check(states.empty(), "states.empty()"))
        return;
    for (Name id : ids)
        states.emplace_back(id);
}

// --- kinds ----------------------------------------------------------------------------

void StaticObjData::read_xml(const XmlElements& kind, const PresentationElementsReader& reader_fn)
{
    read_xml(kind, value_text(kind.child_find("name", "value")), reader_fn);
}

void StaticObjData::read_xml(const XmlElements& kind, std::string_view name_text,
                             const PresentationElementsReader& reader_fn)
{
    XmlChildValues children;
    kind.read_children(kind_children(), children);
    read_common(kind, name_text, children, reader_fn);
    // The kind's own presentation is read when it has one (its view is not made else).
    if (!reader_fn || children.found_none(kind_presentation))
        return;
    Name id = reader_fn(kind.child("presentation"));
    if (!id.empty() && states.empty())
        states.emplace_back(id);
}

void DynamicObjData::collect_presentations_names(std::vector<Name>& names) const
{
    ObjData::collect_presentations_names(names);
    for (Name id : bound_presentations)
        add_unique(names, id);
}

void DynamicObjData::write_xml(XmlDocument& document, const std::string& key, const PresentationWriter& writer) const
{
    write_common(document, key, writer);
    KORVO_THROW(korvo::Exception("NOT IMPLEMENTED"));
}

void DynamicObjData::read_xml(const XmlElements& kind, const PresentationElementsReader& reader_fn)
{
    read_common(kind, reader_fn);
    static const XmlAttributeNames names{"change_state_sound", "states_cyclic", "change_state_only_if_no_child",
                                         "frame"};
    XmlAttributeValues v;
    kind.read(names, v);
    change_state_sound = value_text(v[0]);
    states_cyclic = value_bool(v[1], true);
    change_state_only_if_no_child = value_bool(v[2], false);
    frame = value_bool(v[3], true);
}

bool AnimatedObjStates::read_xml(const XmlAttributesReader& reader, const std::string& key)
{
    return read_xml(XmlElements(reader, key));
}

bool AnimatedObjStates::read_xml(const XmlElements& elements)
{
    static const XmlAttributeNames names{"animation_time", "obj_new_name", "obj_new_position_delta",
                                         "obj_new_limitation"};
    current = 0;
    // The states are read over the ones held, every field set as a fresh state has it
    // (a name the state held already is kept rather than pooled again). The list ends
    // as a fresh reading ends it, at an unknown limitation word too.
    std::size_t n = 0;
    const std::size_t count = elements.found_none() ? 0 : numbered_run(elements, states_family());
    make_room(states, count);
    XmlAttributeValues v;
    try {
        for (; n < count; ++n) {
            const XmlElements s = elements.child("state", static_cast<int>(n));
            if (s.found_none())
                break;
            const XmlValue presentation = s.child_find("presentation", "file_name");
            if (!presentation)
                break;
            if (n == states.size())
                states.emplace_back();
            AnimatedObjState& state = states[n];
            if (state.presentation_name.view() != *presentation)
                state.presentation_name = Name(*presentation);
            set_text(state.animation_file_name, value_text(s.child_find("animation", "file_name")));
            s.read(names, v);
            state.animation_time = value_float(v[0], 0.0f);
            const std::string_view obj_new = value_text(v[1]);
            if (state.obj_new_name.view() != obj_new)
                state.obj_new_name = Name(obj_new);
            state.obj_new_position_delta = v[2] ? math::Vector2F(value_vector2i(v[2], "0;0")) : math::Vector2F();
            state.limitation = v[3] ? limitation_from_str(std::string(*v[3])) : limitation_none;
        }
    } catch (...) {
        states.resize(n);
        throw;
    }
    states.resize(n);
    return !states.empty();
}

void AnimatedObjStates::write(korvo::io::OStream& out) const
{
    out.write_byte(0);
    out.write_pod(static_cast<std::int32_t>(states.size()));
    for (const AnimatedObjState& s : states) {
        out.write_byte(0);
        out.write_string(s.presentation_name.view());
        out.write_string(s.animation_file_name);
        out.write_pod(s.animation_time);
        out.write_string(s.obj_new_name.view());
        out.write_pod(s.obj_new_position_delta.x);
        out.write_pod(s.obj_new_position_delta.y);
        out.write_pod(static_cast<std::int32_t>(s.limitation));
    }
    out.write_pod(static_cast<std::int32_t>(current));
}

void AnimatedObjStates::read(korvo::io::IStream& in)
{
    states.clear();
    std::uint8_t version = 0;
    std::int32_t count = 0;
    if (!in.read_byte(version) || !in.read_pod(count))
        return;
    if (count == -2 && !in.read_pod(count))
        return;
    // Each record takes at least 29 bytes.
    if (count < 0 || !in.check_count(count, 29)) {
        in.setstate(korvo::io::Stream::failbit);
        return;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        AnimatedObjState s;
        std::uint8_t record_version = 0;
        std::string presentation, obj_new;
        std::int32_t limitation = 0;
        if (!in.read_byte(record_version) || !in.read_string(presentation) || !in.read_string(s.animation_file_name)
            || !in.read_pod(s.animation_time) || !in.read_string(obj_new) || !in.read_pod(s.obj_new_position_delta.x)
            || !in.read_pod(s.obj_new_position_delta.y) || !in.read_pod(limitation))
            return;
        s.presentation_name = Name(presentation);
        s.obj_new_name = Name(obj_new);
        s.limitation = limitation;
        states.push_back(std::move(s));
    }
    std::int32_t index = 0;
    if (in.read_pod(index))
        current = index;
}

void AnimatedObjData::collect_presentations_names(std::vector<Name>& names) const
{
    ObjData::collect_presentations_names(names);
    for (const AnimatedObjState& state : animated_states.states)
        add_unique(names, state.presentation_name);
}

void AnimatedObjData::write_xml(XmlDocument& document, const std::string& key, const PresentationWriter& writer) const
{
    write_common(document, key, writer);
    KORVO_THROW(korvo::Exception("NOT IMPLEMENTED"));
}

void AnimatedObjData::read_xml(const XmlElements& kind, const PresentationElementsReader& reader_fn)
{
    read_common(kind, reader_fn);
    animated_states.read_xml(kind.child("AnimatedObj"));
}

void CompoundObjData::collect_presentations_names(std::vector<Name>& names) const
{
    ObjData::collect_presentations_names(names);
    names.push_back(first_presentation_id);
    for (const CompoundState& state : compound_states)
        add_unique(names, state.presentation_id);
}

void CompoundObjData::write_xml(XmlDocument& document, const std::string& key, const PresentationWriter& writer) const
{
    write_common(document, key, writer);
    soft_check_failed("K_NOT_IMPLEMENTED;//!!!!");
}

void CompoundObjData::read_xml(const XmlElements& kind, const PresentationElementsReader& reader_fn)
{
    read_common(kind, reader_fn);
    const XmlElements compound = kind.child("CompoundObj");
    first_presentation_id = reader_fn ? reader_fn(compound.child("presentation")) : Name();
    soft_check(!first_presentation_id.empty(), "!first_presentation_id.empty()");
    // The states are read into those the kind held, and the list is cut after the last
    // one read: an item name is pooled only when it differs from the one held (a pool
    // lookup hashes the text and probes far off in memory).
    std::size_t n = 0;
    const std::size_t count = compound.found_none() ? 0 : numbered_run(compound, states_family());
    make_room(compound_states, count);
    for (; n < count; ++n) {
        // A state that is not there ends the list, as one without presentation does.
        const XmlElements s = compound.child("state", static_cast<int>(n));
        if (s.found_none())
            break;
        // The item name is found first: when it is new to the state, the pool is asked
        // ahead for its place, which then comes while the presentation is read.
        const XmlValue item_name = s.find("item_obj_name");
        if (item_name && (n >= compound_states.size() || compound_states[n].item_obj_name.view() != *item_name))
            korvo::pool_ahead(*item_name);
        const Name id = reader_fn ? reader_fn(s.child("presentation")) : Name();
        if (!item_name || id.empty())
            break;
        if (n == compound_states.size()) {
            compound_states.push_back({Name(*item_name), id});
            continue;
        }
        CompoundState& state = compound_states[n];
        if (state.item_obj_name.view() != *item_name)
            state.item_obj_name = Name(*item_name);
        state.presentation_id = id;
    }
    compound_states.resize(n);
}

bool are_presentations_equal(const ObjData& a, const PresentationData& pa, const ObjData& b,
                             const PresentationData& pb, int mode)
{
    if (a.kind == obj_kind_dynamic || b.kind == obj_kind_dynamic || !pa.takeable || !pb.takeable)
        return false;
    switch (mode) {
    case 0: return pa.title_key == pb.title_key;
    case 1: return pa.title_key == pb.title_key && pa.keys == pb.keys;
    default: return false;
    }
}

} // namespace korvo::game::logic
