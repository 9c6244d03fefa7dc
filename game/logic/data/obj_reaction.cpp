#include "game/logic/data/obj_reaction.h"

#include "game/lib/enum_string.h"
#include "k/log.h"

#include <typeinfo>

namespace korvo::game::logic {

using engine::XmlAttributeNames;
using engine::XmlAttributeValues;
using engine::XmlAttributesReader;
using engine::XmlElements;

namespace {

const char* const event_names[] = {"click",     "animation_has_played", "cursor_pointing",       "take",
                                   "state_is_set", "lighting_changed",  "task_element_complete", "mini_game_complete"};
const char* const action_names[] = {"set_state",  "set_cursor_type", "tooltip",
                                    "compound_set_part", "play_sound", "run_mini_game"};

template <std::size_t N>
int id_from(const char* const (&names)[N], std::string_view text, const char* message)
{
    for (std::size_t i = 0; i < N; ++i)
        if (text == names[i])
            return static_cast<int>(i);
    soft_check_failed(std::string(message) + std::string(text));
    return -1;
}

} // namespace

int obj_event_id_from_str(std::string_view text) { return id_from(event_names, text, "Wrong obj_event_type: "); }
int obj_action_id_from_str(std::string_view text) { return id_from(action_names, text, "Wrong obj_action_type: "); }
std::string obj_event_id_to_str(int id) { return lib::enum_to_string(event_names, id); }
std::string obj_action_id_to_str(int id) { return lib::enum_to_string(action_names, id); }

std::string object_sound_path(std::string_view relative_path)
{
    return "data/sound/game/Objects/" + std::string(relative_path);
}

// --- events ---------------------------------------------------------------------------

bool ObjEventData::equals(const ObjEventData&) const
{
    soft_check_failed("false");
    return false;
}

bool ObjEventLightingChanged::equals(const ObjEventData& other) const
{
    auto* o = dynamic_cast<const ObjEventLightingChanged*>(&other);
    return o && typeid(*o) == typeid(*this) && o->lighting_is_on == lighting_is_on;
}

void ObjEventLightingChanged::write_xml(XmlNode& node) const
{
    set_attr(node, "lighting_is_on", bool_text(lighting_is_on));
}

void ObjEventLightingChanged::read_xml(const XmlElements& e)
{
    lighting_is_on = xml_read_bool(e, "lighting_is_on", false, true);
}

bool ObjEventTaskElementComplete::equals(const ObjEventData& other) const
{
    auto* o = dynamic_cast<const ObjEventTaskElementComplete*>(&other);
    return o && typeid(*o) == typeid(*this) && o->task_element_id == task_element_id;
}

void ObjEventTaskElementComplete::write_xml(XmlNode& node) const
{
    set_attr(node, "task_element_id", task_element_id.view());
}

void ObjEventTaskElementComplete::read_xml(const XmlElements& e)
{
    task_element_id = Name(xml_read_string(e, "task_element_id", "", true));
}

bool ObjEventMiniGameComplete::equals(const ObjEventData& other) const
{
    auto* o = dynamic_cast<const ObjEventMiniGameComplete*>(&other);
    return o && typeid(*o) == typeid(*this) && o->mini_game_id == mini_game_id;
}

void ObjEventMiniGameComplete::write_xml(XmlNode& node) const
{
    set_attr(node, "mini_game_id", mini_game_id.view());
}

void ObjEventMiniGameComplete::read_xml(const XmlElements& e)
{
    mini_game_id = Name(xml_read_string(e, "mini_game_id", "", true));
}

// --- actions --------------------------------------------------------------------------

void ObjActionSetState::write_xml(XmlNode& node) const
{
    set_attr(node, "obj_name", obj_name.view());
    set_attr(node, "state_index", std::to_string(state_index));
    set_attr(node, "item_required_obj_name", item_required_obj_name.view());
}

namespace {
enum { set_state_type_at, obj_name_at, state_index_at, item_required_at };
} // namespace

const XmlAttributeNames& ObjActionSetState::attribute_names()
{
    static const XmlAttributeNames names{"type", "obj_name", "state_index", "item_required_obj_name"};
    return names;
}

void ObjActionSetState::read_xml(const XmlElements& e)
{
    // The most common action: its three attributes in one pass.
    XmlAttributeValues v;
    e.read(attribute_names(), v);
    read_values(e, v);
}

void ObjActionSetState::read_values(const XmlElements& e, const XmlAttributeValues& v)
{
    obj_name = Name(value_text(v[obj_name_at]));
    if (!v[state_index_at])
        log_missing_value(e.key("state_index"));
    state_index = value_int(v[state_index_at], 0);
    item_required_obj_name = Name(value_text(v[item_required_at]));
}

void ObjActionData_CursorType::write_xml(XmlNode& node) const
{
    set_attr(node, "cursor_id", cursor_id);
}

void ObjActionData_CursorType::read_xml(const XmlElements& e)
{
    cursor_id = xml_read_string(e, "cursor_id", "", true);
}

void ObjActionTooltip::write_xml(XmlNode& node) const
{
    set_attr(node, "lang_xml_path", lang_xml_path);
    set_attr(node, "times_num", std::to_string(times_num));
    set_attr(node, "dtime", float_text(dtime));
    if (!default_position)
        set_attr(node, "position", pair_text(position));
}

void ObjActionTooltip::read_xml(const XmlElements& e)
{
    // Every attribute in one pass over the element's.
    enum { lang_xml_path_at, times_num_at, dtime_at, position_at };
    static const XmlAttributeNames names{"lang_xml_path", "times_num", "dtime", "position"};
    XmlAttributeValues v;
    e.read(names, v);
    if (!v[lang_xml_path_at])
        log_missing_value(e.key(names.name(lang_xml_path_at)));
    lang_xml_path = value_text(v[lang_xml_path_at]);
    times_num = value_int(v[times_num_at], -1);
    dtime = value_float(v[dtime_at], 0.0f);
    const XmlValue& position_value = v[position_at];
    default_position = !position_value;
    if (!default_position)
        position = value_vector2i(position_value, "0;0");
}

void ObjActionDataCompoundSetPart::write_xml(XmlNode& node) const
{
    set_attr(node, "compound_obj_name", compound_obj_name.view());
    set_attr(node, "part_index", std::to_string(part_index));
    set_attr(node, "need_appear_compound_part_and_disappear_obj",
             bool_text(need_appear_compound_part_and_disappear_obj));
    if (has_pos_shift_dst)
        set_attr(node, "pos_shift_dst", pair_text(pos_shift_dst));
    if (!sound_moving_start.empty())
        set_attr(node, "sound_moving_start_file_path_relative", sound_moving_start);
    if (!sound_appearance_start.empty())
        set_attr(node, "sound_appearance_start_file_path_relative", sound_appearance_start);
}

void ObjActionDataCompoundSetPart::read_xml(const XmlElements& e)
{
    // Every attribute in one pass over the element's; the missing ones that must be
    // there are logged in this order.
    enum { compound_obj_name_at, part_index_at, appear_at, shift_at, moving_at, appearance_at };
    static const XmlAttributeNames names{"compound_obj_name",
                                         "part_index",
                                         "need_appear_compound_part_and_disappear_obj",
                                         "pos_shift_dst",
                                         "sound_moving_start_file_path_relative",
                                         "sound_appearance_start_file_path_relative"};
    XmlAttributeValues v;
    e.read(names, v);
    for (const int required : {compound_obj_name_at, part_index_at, appear_at})
        if (!v[required])
            log_missing_value(e.key(names.name(required)));
    compound_obj_name = Name(value_text(v[compound_obj_name_at]));
    part_index = value_int(v[part_index_at], 0);
    need_appear_compound_part_and_disappear_obj = value_bool(v[appear_at], false);
    const XmlValue& shift = v[shift_at];
    has_pos_shift_dst = shift.has_value();
    if (has_pos_shift_dst)
        pos_shift_dst = value_vector2f(shift, "0;0");
    sound_moving_start = value_text(v[moving_at]);
    sound_appearance_start = value_text(v[appearance_at]);
}

void ObjActionData_PlaySound::write_xml(XmlNode& node) const
{
    set_attr(node, "file_path_relative", file_path_relative);
}

void ObjActionData_PlaySound::read_xml(const XmlElements& e)
{
    file_path_relative = xml_read_string(e, "file_path_relative", "", true);
}

void ObjActionData_RunMiniGame::write_xml(XmlNode& node) const
{
    set_attr(node, "mini_game_type", mini_game_type);
    set_attr(node, "mini_game_id", mini_game_id.view());
}

void ObjActionData_RunMiniGame::read_xml(const XmlElements& e)
{
    mini_game_type = xml_read_string(e, "mini_game_type", "", true);
    mini_game_id = Name(xml_read_string(e, "mini_game_id", "", true));
}

// --- reactions ------------------------------------------------------------------------

std::shared_ptr<ObjEventData> make_obj_event_data(int type)
{
    switch (type) {
    case obj_event_lighting_changed: return std::make_shared<ObjEventLightingChanged>();
    case obj_event_task_element_complete: return std::make_shared<ObjEventTaskElementComplete>();
    case obj_event_mini_game_complete: return std::make_shared<ObjEventMiniGameComplete>();
    default: return nullptr;
    }
}

std::shared_ptr<ObjActionData> make_obj_action_data(int type)
{
    switch (type) {
    case obj_action_set_state: return std::make_shared<ObjActionSetState>();
    case obj_action_set_cursor_type: return std::make_shared<ObjActionData_CursorType>();
    case obj_action_tooltip: return std::make_shared<ObjActionTooltip>();
    case obj_action_compound_set_part: return std::make_shared<ObjActionDataCompoundSetPart>();
    case obj_action_play_sound: return std::make_shared<ObjActionData_PlaySound>();
    case obj_action_run_mini_game: return std::make_shared<ObjActionData_RunMiniGame>();
    default: return nullptr;
    }
}

namespace {
// The data record of the type in data: the record held there, reset, when it is of that
// type and held nowhere else (a reaction read again in place), a new one otherwise.
template <class T, class Base>
void renew_data(std::shared_ptr<Base>& data)
{
    if (data && data.use_count() == 1 && typeid(*data) == typeid(T))
        *static_cast<T*>(data.get()) = T();
    else
        data = std::make_shared<T>();
}

void renew_event_data(std::shared_ptr<ObjEventData>& data, int type)
{
    switch (type) {
    case obj_event_lighting_changed: renew_data<ObjEventLightingChanged>(data); break;
    case obj_event_task_element_complete: renew_data<ObjEventTaskElementComplete>(data); break;
    case obj_event_mini_game_complete: renew_data<ObjEventMiniGameComplete>(data); break;
    default: data.reset();
    }
}

void renew_action_data(std::shared_ptr<ObjActionData>& data, int type)
{
    switch (type) {
    case obj_action_set_state: renew_data<ObjActionSetState>(data); break;
    case obj_action_set_cursor_type: renew_data<ObjActionData_CursorType>(data); break;
    case obj_action_tooltip: renew_data<ObjActionTooltip>(data); break;
    case obj_action_compound_set_part: renew_data<ObjActionDataCompoundSetPart>(data); break;
    case obj_action_play_sound: renew_data<ObjActionData_PlaySound>(data); break;
    case obj_action_run_mini_game: renew_data<ObjActionData_RunMiniGame>(data); break;
    default: data.reset();
    }
}
} // namespace

bool ObjReaction::events_match(int type_a, const ObjEventData* data_a, int type_b, const ObjEventData* data_b)
{
    if (type_a != type_b)
        return false;
    if (!data_a || !data_b)
        return true;
    return data_a->equals(*data_b);
}

bool ObjReaction::read_xml(const XmlAttributesReader& reader, const std::string& key)
{
    return read_xml(XmlElements(reader, key));
}

bool ObjReaction::read_xml(const XmlElements& reaction)
{
    // Most events carry no data: their element is looked at for its type alone.
    const XmlValue event_name = reaction.child_find("event", "type");
    const XmlElements action = reaction.child("action");
    // The action's type comes in the same pass over its attributes as the data of the
    // commonest action, which takes them from there rather than looking again.
    XmlAttributeValues action_values;
    action.read(ObjActionSetState::attribute_names(), action_values);
    const XmlValue action_name = action_values[set_state_type_at];
    if (!event_name || !action_name)
        return false;
    event_type = obj_event_id_from_str(*event_name);
    renew_event_data(event_data, event_type);
    if (event_data)
        event_data->read_xml(reaction.child("event"));
    action_type = obj_action_id_from_str(*action_name);
    renew_action_data(action_data, action_type);
    if (action_type == obj_action_set_state)
        static_cast<ObjActionSetState&>(*action_data).read_values(action, action_values);
    else if (action_data)
        action_data->read_xml(action);
    return true;
}

void ObjReaction::write_xml(XmlNode& node) const
{
    auto event = node.add_child("event");
    set_attr(*event, "type", obj_event_id_to_str(event_type));
    if (event_data)
        event_data->write_xml(*event);
    auto action = node.add_child("action");
    set_attr(*action, "type", obj_action_id_to_str(action_type));
    if (action_data)
        action_data->write_xml(*action);
}

} // namespace korvo::game::logic
