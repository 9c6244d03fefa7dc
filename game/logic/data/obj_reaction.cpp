#include "game/logic/data/obj_reaction.h"

#include "game/lib/enum_string.h"
#include "k/log.h"

#include <typeinfo>

namespace korvo::game::logic {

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

std::string at(const std::string& key, const char* tail)
{
    return key + tail;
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

void ObjEventLightingChanged::read_xml(const XmlAttributesReader& reader, const std::string& key)
{
    lighting_is_on = xml_read_bool(reader, at(key, "/@lighting_is_on"), false, true);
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

void ObjEventTaskElementComplete::read_xml(const XmlAttributesReader& reader, const std::string& key)
{
    task_element_id = Name(xml_read_string(reader, at(key, "/@task_element_id"), "", true));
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

void ObjEventMiniGameComplete::read_xml(const XmlAttributesReader& reader, const std::string& key)
{
    mini_game_id = Name(xml_read_string(reader, at(key, "/@mini_game_id"), "", true));
}

// --- actions --------------------------------------------------------------------------

void ObjActionSetState::write_xml(XmlNode& node) const
{
    set_attr(node, "obj_name", obj_name.view());
    set_attr(node, "state_index", std::to_string(state_index));
    set_attr(node, "item_required_obj_name", item_required_obj_name.view());
}

void ObjActionSetState::read_xml(const XmlAttributesReader& reader, const std::string& key)
{
    obj_name = Name(xml_read_string(reader, at(key, "/@obj_name"), "", false));
    state_index = xml_read_int(reader, at(key, "/@state_index"), 0, true);
    item_required_obj_name = Name(xml_read_string(reader, at(key, "/@item_required_obj_name"), "", false));
}

void ObjActionData_CursorType::write_xml(XmlNode& node) const
{
    set_attr(node, "cursor_id", cursor_id);
}

void ObjActionData_CursorType::read_xml(const XmlAttributesReader& reader, const std::string& key)
{
    cursor_id = xml_read_string(reader, at(key, "/@cursor_id"), "", true);
}

void ObjActionTooltip::write_xml(XmlNode& node) const
{
    set_attr(node, "lang_xml_path", lang_xml_path);
    set_attr(node, "times_num", std::to_string(times_num));
    set_attr(node, "dtime", float_text(dtime));
    if (!default_position)
        set_attr(node, "position", pair_text(position));
}

void ObjActionTooltip::read_xml(const XmlAttributesReader& reader, const std::string& key)
{
    lang_xml_path = xml_read_string(reader, at(key, "/@lang_xml_path"), "", true);
    times_num = xml_read_int(reader, at(key, "/@times_num"), -1, false);
    dtime = xml_read_float(reader, at(key, "/@dtime"), 0.0f, false);
    const std::string position_key = at(key, "/@position");
    default_position = !reader.exists(position_key);
    if (!default_position)
        position = xml_read_vector2i(reader, position_key, "0;0");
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

void ObjActionDataCompoundSetPart::read_xml(const XmlAttributesReader& reader, const std::string& key)
{
    compound_obj_name = Name(xml_read_string(reader, at(key, "/@compound_obj_name"), "", true));
    part_index = xml_read_int(reader, at(key, "/@part_index"), 0, true);
    need_appear_compound_part_and_disappear_obj =
        xml_read_bool(reader, at(key, "/@need_appear_compound_part_and_disappear_obj"), false, true);
    const std::string shift_key = at(key, "/@pos_shift_dst");
    has_pos_shift_dst = reader.exists(shift_key);
    if (has_pos_shift_dst)
        pos_shift_dst = xml_read_vector2f(reader, shift_key, "0;0");
    sound_moving_start = xml_read_string(reader, at(key, "/@sound_moving_start_file_path_relative"), "", false);
    sound_appearance_start =
        xml_read_string(reader, at(key, "/@sound_appearance_start_file_path_relative"), "", false);
}

void ObjActionData_PlaySound::write_xml(XmlNode& node) const
{
    set_attr(node, "file_path_relative", file_path_relative);
}

void ObjActionData_PlaySound::read_xml(const XmlAttributesReader& reader, const std::string& key)
{
    file_path_relative = xml_read_string(reader, at(key, "/@file_path_relative"), "", true);
}

void ObjActionData_RunMiniGame::write_xml(XmlNode& node) const
{
    set_attr(node, "mini_game_type", mini_game_type);
    set_attr(node, "mini_game_id", mini_game_id.view());
}

void ObjActionData_RunMiniGame::read_xml(const XmlAttributesReader& reader, const std::string& key)
{
    mini_game_type = xml_read_string(reader, at(key, "/@mini_game_type"), "", true);
    mini_game_id = Name(xml_read_string(reader, at(key, "/@mini_game_id"), "", true));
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
    const std::string event_key = key + "/event";
    const std::string action_key = key + "/action";
    auto event_it = reader.find(event_key + "/@type");
    auto action_it = reader.find(action_key + "/@type");
    if (event_it == nullptr || action_it == nullptr)
        return false;
    event_type = obj_event_id_from_str(*event_it);
    event_data = make_obj_event_data(event_type);
    if (event_data)
        event_data->read_xml(reader, event_key);
    action_type = obj_action_id_from_str(*action_it);
    action_data = make_obj_action_data(action_type);
    if (action_data)
        action_data->read_xml(reader, action_key);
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
