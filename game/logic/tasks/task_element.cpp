/*
 * Stores and restores task elements in two forms, a versioned binary stream and XML, and builds
 * them from either. Each subclass runs the TaskElementBase method first and then handles its own
 * fields, under a version byte of its own in the stream, so binary reads must repeat the order of
 * the writes exactly. XML values are found by name instead. XML elements come in through
 * create_task_element, which picks the class from the type attribute and lets the new object load
 * itself; a group calls it again for its children. Failed content checks are reported and loading
 * goes on.
 */
#include "game/logic/tasks/task_element.h"

#include "game/logic/objects/sound.h"
#include "game/logic/level/key_set.h"
#include "game/logic/tasks/task_xml.h"
#include "k/factory.h"
#include "k/io/shared.h"
#include "k/io/str_dup_io.h"
#include "k/io/stream.h"
#include "k/log.h"

namespace korvo::game::logic {

// These are the same classes that make_task_element builds, so a new element class belongs in both
// lists.
KORVO_REGISTER_FACTORY(TaskElementObjByTitle);
KORVO_REGISTER_FACTORY(TaskElementObjByImage);
KORVO_REGISTER_FACTORY(TaskElementObjsByKeys);
KORVO_REGISTER_FACTORY(TaskElementCompoundComplete);
KORVO_REGISTER_FACTORY(TaskElementPlaceObjects);
KORVO_REGISTER_FACTORY(TaskElementGroupElements);
KORVO_REGISTER_FACTORY(TaskElementChangeObjState);

namespace {

using namespace tasks_xml;

// Bytes a string takes at least (its length).
constexpr std::size_t min_string_bytes = 4;
// An object record takes at least one byte.
constexpr std::size_t min_object_bytes = 1;

void write_flag(io::OStream& out, bool value) { out.write_byte(value ? 1 : 0); }
// Any non-zero byte is true (a bool never holds another value).
void read_flag(io::IStream& in, bool& value)
{
    // Starts from the present value and assigns only after a successful read, so a failed stream
    // leaves the flag as it was.
    std::uint8_t byte = value ? 1 : 0;
    if (in.read_byte(byte))
        value = byte != 0;
}
// The leading two spaces let the result be appended straight to a dump: key title_key with value
// lamp gives title_key = "lamp" after the gap. Quotes inside the value are not escaped, so the
// text is for reading, not for parsing.
std::string quoted(std::string_view key, std::string_view value)
{
    std::string out = "  ";
    out += key;
    out += " = \"";
    out += value;
    out += '"';
    return out;
}

template <class Vector>
void read_ptr_list(io::IStream& in, Vector& list)
{
    // Cleared before the count is read, so a failed count leaves an empty list and not the old
    // entries.
    list.clear();
    std::int32_t count = 0;
    if (!io::read_count(in, count, min_object_bytes))
        return;
    list.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
        // The slot is added before its read, so a read that fails still leaves a slot behind. Such
        // lists may therefore hold null pointers, which is why save_xml tests each entry before
        // using it.
        list.emplace_back();
        io::read_ptr(in, list.back());
    }
}

template <class Vector>
void write_ptr_list(io::OStream& out, const Vector& list)
{
    io::write_count(out, list.size());
    for (const auto& ptr : list)
        io::write_ptr(out, ptr);
}

} // namespace

// ---- base ---------------------------------------------------------------------------

void TaskElementBase::save(io::OStream& out) const
{
    // Version 1 brought id, the conditions and the first two dialogs, 2 the completion message, 3
    // the groups, 4 draw_in_task_list and 5 dialog_by_request. The last one is written next to the
    // other dialogs, not at the end, so a new field needs a new number and a matching test at the
    // same place in load.
    io::write_version(out, 5);
    out << type << id;
    write_ptr_list(out, availability_conditions);
    out << dialog_before_appear << dialog_after_disappear << dialog_by_request;
    io::write_ptr(out, completion_message);
    io::write_count(out, groups.size());
    for (const StrDup& group : groups)
        out << group;
    write_flag(out, draw_in_task_list);
}

// The tests follow the order of the stream, not of the version numbers, which is why 5 comes
// before 2. A version 2 record yields type, id, conditions, two dialogs and the message; its
// groups end up empty, while dialog_by_request and draw_in_task_list keep the values they had
// before the call.
void TaskElementBase::load(io::IStream& in)
{
    std::uint8_t version = 0;
    in.read_byte(version);
    in >> type;
    if (version >= 1) {
        in >> id;
        read_ptr_list(in, availability_conditions);
        in >> dialog_before_appear >> dialog_after_disappear;
    } else {
        id = StrDup();
        availability_conditions.clear();
    }
    if (version >= 5)
        in >> dialog_by_request;
    if (version >= 2)
        io::read_ptr(in, completion_message);
    else
        completion_message.reset();
    groups.clear();
    if (version >= 3) {
        std::int32_t count = 0;
        if (io::read_count(in, count, min_string_bytes)) {
            for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
                StrDup group;
                // Inserts only after a successful read, so a cut-off stream does not add a blank
                // group.
                if (io::read_string(in, group))
                    groups.insert(group);
            }
        }
    }
    if (version >= 4)
        read_flag(in, draw_in_task_list);
}

std::string TaskElementBase::dump() const
{
    return "id = \"" + std::string(id.view()) + "\"  type = \"" + task_element_type_to_str(type) + "\"";
}

void TaskElementBase::load_xml(const XmlNode& node)
{
    // Reads the attribute by which create_task_element chose the class, so the tag and the class
    // agree, as the casts in the task analysis need.
    type = task_element_type_from_str(read_string(node, "type", "", true));
    id = StrDup(read_string(node, "id", "", false));

    groups.clear();
    // Numbers must run from 0 without a gap, because the first missing one ends the loop: with
    // group_0_id and group_2_id present, only group_0_id is read.
    for (int n = 0;; ++n) {
        auto group = attr(node, "group_" + std::to_string(n) + "_id");
        if (!group)
            break;
        groups.insert(StrDup(*group));
    }

    availability_conditions.clear();
    for (const XmlNodePtr& child : node.children()) {
        if (!child || child->name() != "availability_condition")
            continue;
        AvailabilityConditionPtr condition = create_availability_condition(*child);
        if (!condition) {
            soft_check_failed("condition");
            continue;
        }
        // Zero stands for a delay that was not given, so a zero written out in the XML is replaced
        // by the default as well.
        if (condition->delay_time == 0.0f)
            condition->delay_time = task_elements_conditions_delay_time_default();
        availability_conditions.push_back(std::move(condition));
    }
    // Needs the finished list, hence a second pass: a take-attempt condition must be the only one.
    // A condition that could not be created does not count, and a breach is reported while all the
    // conditions stay.
    for (const AvailabilityConditionPtr& condition : availability_conditions)
        if (condition->type == condition_by_take_obj_attempt && availability_conditions.size() != 1)
            soft_check_failed("У TaskElement есть ConditionByTakeObjAttempt и еще другие условия появления - "
                              "неправильно, т.к. бдует запрет на взятие и надо сразу отобразить этот TaskElement");

    dialog_before_appear = read_string(node, "dialog_before_appear", "", false);
    dialog_after_disappear = read_string(node, "dialog_after_disappear", "", false);
    dialog_by_request = read_string(node, "dialog_by_request", "", false);

    // The message is allocated only when the child exists, so a null pointer means there is none;
    // save_xml writes the child under the same test.
    if (XmlNodePtr message_node = node.find_child("completion_message")) {
        completion_message = std::make_shared<GameMessage>();
        completion_message->load_xml(*message_node);
    }
    draw_in_task_list = read_bool(node, "draw_in_task_list", true, false);
}

void TaskElementBase::save_xml(XmlNode& node) const
{
    set(node, "type", task_element_type_to_str(type));
    set(node, "id", id.view());
    set(node, "dialog_before_appear", dialog_before_appear);
    set(node, "dialog_after_disappear", dialog_after_disappear);
    set(node, "dialog_by_request", dialog_by_request);
    set(node, "draw_in_task_list", bool_text(draw_in_task_list));
    for (const AvailabilityConditionPtr& condition : availability_conditions) {
        if (!condition) {
            soft_check_failed("availability_conditions[i]");
            continue;
        }
        condition->save_xml(*node.add_child("availability_condition"));
    }
    // Numbers are given afresh in the container's order, so they have no gaps and load_xml finds
    // them all: two groups become group_0_id and group_1_id, whatever numbers they were read from.
    int n = 0;
    for (const StrDup& group : groups) {
        const std::string name = "group_" + std::to_string(n++) + "_id";
        soft_check(!has_attr(node, name), "!xml_node.attribute(group_name)");
        set(node, name, group.view());
    }
    if (completion_message)
        completion_message->save_xml(*node.add_child("completion_message"));
}

// ---- by title -------------------------------------------------------------------------

void TaskElementObjByTitle::save(io::OStream& out) const
{
    TaskElementBase::save(out);
    io::write_version(out, 0);
    out << title_key;
}

void TaskElementObjByTitle::load(io::IStream& in)
{
    TaskElementBase::load(in);
    // This part is written with version 0 only, so the byte is stepped over untested. A field
    // added later needs the byte read and compared, as TaskElementBase::load does.
    io::skip_version(in);
    in >> title_key;
}

std::string TaskElementObjByTitle::dump() const { return TaskElementBase::dump() + quoted("title_key", title_key); }

void TaskElementObjByTitle::save_xml(XmlNode& node) const
{
    TaskElementBase::save_xml(node);
    set(node, "title_key", title_key);
}

void TaskElementObjByTitle::load_xml(const XmlNode& node)
{
    TaskElementBase::load_xml(node);
    title_key = read_string(node, "title_key", "", true);
}

// ---- by image -------------------------------------------------------------------------

void TaskElementObjByImage::save(io::OStream& out) const
{
    TaskElementBase::save(out);
    io::write_version(out, 0);
    out << presentation_data_id << representation_type << representation_angle;
    write_flag(out, representation_reflected_hor);
    write_flag(out, representation_reflected_ver);
}

void TaskElementObjByImage::load(io::IStream& in)
{
    TaskElementBase::load(in);
    io::skip_version(in);
    in >> presentation_data_id >> representation_type >> representation_angle;
    read_flag(in, representation_reflected_hor);
    read_flag(in, representation_reflected_ver);
}

std::string TaskElementObjByImage::dump() const
{
    return TaskElementBase::dump() + quoted("presentation_data_id", presentation_data_id.view());
}

void TaskElementObjByImage::save_xml(XmlNode& node) const
{
    TaskElementBase::save_xml(node);
    set(node, "presentation_data_id", presentation_data_id.view());
    set(node, "representation_type", representation_type_to_str(representation_type));
    // Angle and reflections are kept in the binary form but have no XML attribute. A value other
    // than the default would be lost here, so it is reported.
    soft_check(representation_angle == 0.0f, "representation_angle == 0");
    soft_check(!representation_reflected_hor, "representation_reflected_hor == false");
    soft_check(!representation_reflected_ver, "representation_reflected_ver == false");
}

void TaskElementObjByImage::load_xml(const XmlNode& node)
{
    TaskElementBase::load_xml(node);
    presentation_data_id = read_id(node, "presentation_data_id", true);
    representation_type = representation_type_from_str(read_string(node, "representation_type", "", true));
    // These attributes are not read, only reported when present; the matching fields keep the
    // values they already had.
    soft_check(!has_attr(node, "representation_angle"), "!xml_node.attribute(\"representation_angle\")");
    soft_check(!has_attr(node, "representation_reflected_hor"),
               "!xml_node.attribute(\"representation_reflected_hor\")");
    soft_check(!has_attr(node, "representation_reflected_ver"),
               "!xml_node.attribute(\"representation_reflected_ver\")");
}

// ---- by keys --------------------------------------------------------------------------

namespace {
// Called at the end of both load and load_xml, once path and keys are filled. It only reports: an
// element without keys or title path still counts as loaded.
void check_keys_element(const TaskElementObjsByKeys& e)
{
    soft_check(!e.title_skin_path.empty(), "!title_skin_path.empty()");
    soft_check(!e.keys.empty(), "!keys.empty()");
}
} // namespace

void TaskElementObjsByKeys::save(io::OStream& out) const
{
    TaskElementBase::save(out);
    io::write_version(out, 0);
    out << title_skin_path;
    write_keys(out, keys);
    out << num;
}

void TaskElementObjsByKeys::load(io::IStream& in)
{
    TaskElementBase::load(in);
    io::skip_version(in);
    in >> title_skin_path;
    read_keys(in, keys);
    in >> num;
    check_keys_element(*this);
}

std::string TaskElementObjsByKeys::dump() const
{
    return TaskElementBase::dump() + quoted("title_skin_path", title_skin_path);
}

void TaskElementObjsByKeys::save_xml(XmlNode& node) const
{
    TaskElementBase::save_xml(node);
    set(node, "title_skin_path", title_skin_path);
    keys.save_xml(node);
    set(node, "num", std::to_string(num));
}

void TaskElementObjsByKeys::load_xml(const XmlNode& node)
{
    TaskElementBase::load_xml(node);
    title_skin_path = read_string(node, "title_skin_path", "", true);
    keys.load_xml(node);
    // The number of objects to take; task_element_actions offers nothing while fewer than this
    // many match the keys.
    num = read_int(node, "num", 0, true);
    check_keys_element(*this);
}

// ---- compound complete ------------------------------------------------------------------

void TaskElementCompoundComplete::save(io::OStream& out) const
{
    TaskElementBase::save(out);
    io::write_version(out, 0);
    out << presentation_data_id;
    write_flag(out, draw_items);
    out << item_representation_type << item_0_angle << items_dangle;
}

void TaskElementCompoundComplete::load(io::IStream& in)
{
    TaskElementBase::load(in);
    io::skip_version(in);
    in >> presentation_data_id;
    read_flag(in, draw_items);
    in >> item_representation_type >> item_0_angle >> items_dangle;
}

std::string TaskElementCompoundComplete::dump() const
{
    return TaskElementBase::dump() + quoted("presentation_data_id", presentation_data_id.view());
}

void TaskElementCompoundComplete::save_xml(XmlNode& node) const
{
    TaskElementBase::save_xml(node);
    set(node, "presentation_data_id", presentation_data_id.view());
    set(node, "draw_items", bool_text(draw_items));
    set(node, "item_representation_type", representation_type_to_str(item_representation_type));
    set(node, "item_0_angle", fixed2(item_0_angle));
    set(node, "items_dangle", fixed2(items_dangle));
}

void TaskElementCompoundComplete::load_xml(const XmlNode& node)
{
    TaskElementBase::load_xml(node);
    // The id ties the element to the level: compound_parts_for_obj takes the parts from this
    // presentation's data and looks for the object that currently shows it.
    presentation_data_id = read_id(node, "presentation_data_id", true);
    draw_items = read_bool(node, "draw_items", false, false);
    item_representation_type =
        representation_type_from_str(read_string(node, "item_representation_type", "contour", false));
    item_0_angle = read_float(node, "item_0_angle", 0.0f, false);
    items_dangle = read_float(node, "items_dangle", 0.0f, false);
}

// ---- place objects ------------------------------------------------------------------------

void TaskElementPlaceObjects::save(io::OStream& out) const
{
    TaskElementBase::save(out);
    io::write_version(out, 0);
    io::write_count(out, items.size());
    for (const Item& item : items) {
        // Each item carries its own version byte besides the one of the whole list, so the item
        // layout can change separately.
        io::write_version(out, 0);
        out << item.obj_appear_data_id << item.obj_moving_data_id;
    }
}

void TaskElementPlaceObjects::load(io::IStream& in)
{
    TaskElementBase::load(in);
    io::skip_version(in);
    items.clear();
    std::int32_t count = 0;
    // An item takes at least 1 + 2 * 4 = 9 bytes: its version byte and the lengths of two strings.
    // Ten items thus need 90 bytes or more. A new item field must be added to this sum.
    if (!io::read_count(in, count, 1 + 2 * min_string_bytes))
        return;
    items.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
        Item item;
        io::skip_version(in);
        in >> item.obj_appear_data_id >> item.obj_moving_data_id;
        // Unlike in read_ptr_list, an item joins the list only after it was read whole, so a
        // cut-off one leaves no trace.
        if (!in.fail())
            items.push_back(item);
    }
}

std::string TaskElementPlaceObjects::dump() const { return TaskElementBase::dump(); }

void TaskElementPlaceObjects::save_xml(XmlNode& node) const
{
    TaskElementBase::save_xml(node);
    for (const Item& item : items) {
        XmlNodePtr child = node.add_child("item");
        set(*child, "obj_appear", item.obj_appear_data_id.view());
        set(*child, "obj_moving", item.obj_moving_data_id.view());
    }
}

void TaskElementPlaceObjects::load_xml(const XmlNode& node)
{
    TaskElementBase::load_xml(node);
    items.clear();
    for (const XmlNodePtr& child : node.children()) {
        // Other names are passed over silently, because the base class keeps its
        // availability_condition and completion_message children under the same node.
        if (!child || child->name() != "item")
            continue;
        auto appear = attr(*child, "obj_appear");
        auto moving = attr(*child, "obj_moving");
        if (!appear || !moving) {
            soft_check_failed("obj_appear && obj_moving");
            continue;
        }
        items.push_back({StrDup(*appear), StrDup(*moving)});
    }
    soft_check(!items.empty(), "!items.empty()");
}

// ---- change object state --------------------------------------------------------------------

void TaskElementChangeObjState::save(io::OStream& out) const
{
    TaskElementBase::save(out);
    io::write_version(out, 0);
    // In the stream cursor_id comes before the sound path, and load follows that. The different
    // order in load_xml does no harm, as attributes are looked up by name.
    out << title_skin_path << obj_data_id << state_src << state_dst << mini_game_type << mini_game_id << cursor_id
        << mini_game_start_sound_file_path;
}

void TaskElementChangeObjState::load(io::IStream& in)
{
    TaskElementBase::load(in);
    io::skip_version(in);
    in >> title_skin_path >> obj_data_id >> state_src >> state_dst >> mini_game_type >> mini_game_id >> cursor_id >>
        mini_game_start_sound_file_path;
    keep_saved_data_path(mini_game_start_sound_file_path, "mini-game start sound");
}

std::string TaskElementChangeObjState::dump() const
{
    return TaskElementBase::dump() + quoted("title_skin_path", title_skin_path) +
           quoted("obj_data_id", obj_data_id.view());
}

void TaskElementChangeObjState::save_xml(XmlNode& node) const
{
    TaskElementBase::save_xml(node);
    set(node, "title_skin_path", title_skin_path);
    set(node, "obj_data_id", obj_data_id.view());
    set(node, "state_src", std::to_string(state_src));
    set(node, "state_dst", std::to_string(state_dst));
    set(node, "mini_game_type", mini_game_type);
    set(node, "mini_game_id", mini_game_id.view());
    set(node, "cursor_id", cursor_id);
    set(node, "mini_game_start_sound_file_path", mini_game_start_sound_file_path);
}

void TaskElementChangeObjState::load_xml(const XmlNode& node)
{
    TaskElementBase::load_xml(node);
    title_skin_path = read_string(node, "title_skin_path", "", true);
    // This is the name task_element_actions gives to obj_by_name to find the object to click.
    obj_data_id = read_id(node, "obj_data_id", true);
    state_src = read_int(node, "state_src", 0, true);
    state_dst = read_int(node, "state_dst", 0, true);
    mini_game_type = read_string(node, "mini_game_type", "", true);
    mini_game_id = read_id(node, "mini_game_id", true);
    mini_game_start_sound_file_path = read_string(node, "mini_game_start_sound_file_path", "", true);
    cursor_id = read_string(node, "cursor_id", "", false);
}

// ---- group elements ---------------------------------------------------------------------------

void TaskElementGroupElements::save(io::OStream& out) const
{
    TaskElementBase::save(out);
    // Version 1 covers the fields up to the hide flag, with items_drawer_shift as its addition.
    // The two placements follow, each behind a version byte of its own, so a change to one of them
    // does not touch this number.
    io::write_version(out, 1);
    out << title_skin_path << base_obj_data_id;
    write_ptr_list(out, elements);
    out << items_drawer_shift.x << items_drawer_shift.y;
    write_flag(out, hide_base_obj_and_appear_with_task_element);
    io::write_version(out, 0);
    // The numbers are written even when inited is false, so the layout does not depend on the flag
    // and load can read them without a test.
    write_flag(out, items_placement_by_angle.inited);
    out << items_placement_by_angle.item_0_angle << items_placement_by_angle.items_dangle;
    io::write_version(out, 0);
    write_flag(out, items_placement_by_y.inited);
    out << items_placement_by_y.item_0_y << items_placement_by_y.items_dy << items_placement_by_y.items_positions_scale.x
        << items_placement_by_y.items_positions_scale.y;
}

void TaskElementGroupElements::load(io::IStream& in)
{
    TaskElementBase::load(in);
    // Kept and not skipped, because version 0 has no items_drawer_shift: there the hide flag
    // follows the elements directly, and reading a shift would put every later field out of step.
    std::uint8_t version = 0;
    in.read_byte(version);
    in >> title_skin_path >> base_obj_data_id;
    read_ptr_list(in, elements);
    if (version >= 1)
        in >> items_drawer_shift.x >> items_drawer_shift.y;
    read_flag(in, hide_base_obj_and_appear_with_task_element);
    io::skip_version(in);
    read_flag(in, items_placement_by_angle.inited);
    in >> items_placement_by_angle.item_0_angle >> items_placement_by_angle.items_dangle;
    io::skip_version(in);
    read_flag(in, items_placement_by_y.inited);
    in >> items_placement_by_y.item_0_y >> items_placement_by_y.items_dy >> items_placement_by_y.items_positions_scale.x >>
        items_placement_by_y.items_positions_scale.y;
}

std::string TaskElementGroupElements::dump() const
{
    return TaskElementBase::dump() + quoted("title_skin_path", title_skin_path) +
           quoted("base_obj_data_id", base_obj_data_id.view());
}

void TaskElementGroupElements::save_xml(XmlNode& node) const
{
    TaskElementBase::save_xml(node);
    set(node, "title_skin_path", title_skin_path);
    set(node, "base_obj_data_id", base_obj_data_id.view());
    set(node, "items_drawer_shift", vector2f_text(items_drawer_shift));
    set(node, "hide_base_obj_and_appear_with_task_element", bool_text(hide_base_obj_and_appear_with_task_element));
    // Writes the attributes only for a placement in use, because load_xml has no separate flag and
    // derives inited from their presence.
    if (items_placement_by_angle.inited) {
        set(node, "item_0_angle", fixed2(items_placement_by_angle.item_0_angle));
        set(node, "items_dangle", fixed2(items_placement_by_angle.items_dangle));
    }
    if (items_placement_by_y.inited) {
        set(node, "item_0_y", fixed2(items_placement_by_y.item_0_y));
        set(node, "items_dy", fixed2(items_placement_by_y.items_dy));
        set(node, "items_positions_scale", vector2f_text(items_placement_by_y.items_positions_scale));
    }
    for (const TaskElementPtr& element : elements)
        if (element)
            element->save_xml(*node.add_child("task_element"));
}

void TaskElementGroupElements::load_xml(const XmlNode& node)
{
    TaskElementBase::load_xml(node);
    title_skin_path = read_string(node, "title_skin_path", "", true);
    base_obj_data_id = read_id(node, "base_obj_data_id", true);
    items_drawer_shift = vector2f_from_text(read_string(node, "items_drawer_shift", "0; 0", false));
    hide_base_obj_and_appear_with_task_element =
        read_bool(node, "hide_base_obj_and_appear_with_task_element", false, false);

    // Both attributes are needed: item_0_angle without items_dangle leaves the placement off, and
    // the angle is not read.
    items_placement_by_angle.inited = has_attr(node, "item_0_angle") && has_attr(node, "items_dangle");
    if (items_placement_by_angle.inited) {
        items_placement_by_angle.item_0_angle = read_float(node, "item_0_angle", 0.0f, true);
        items_placement_by_angle.items_dangle = read_float(node, "items_dangle", 0.0f, true);
    }
    items_placement_by_y.inited = has_attr(node, "item_0_y") && has_attr(node, "items_dy");
    if (items_placement_by_y.inited) {
        items_placement_by_y.item_0_y = read_float(node, "item_0_y", 0.0f, true);
        items_placement_by_y.items_dy = read_float(node, "items_dy", 0.0f, true);
        items_placement_by_y.items_positions_scale =
            vector2f_from_text(read_string(node, "items_positions_scale", "", true));
    }
    // On two bools the inequality is an exclusive or: exactly one placement must be given. Neither
    // or both is reported, and loading goes on.
    soft_check(items_placement_by_angle.inited != items_placement_by_y.inited,
               "items_placement_by_angle.inited ^ items_placement_by_y.inited");

    elements.clear();
    for (const XmlNodePtr& child : node.children()) {
        if (!child || child->name() != "task_element")
            continue;
        TaskElementPtr element = create_task_element(*child);
        if (!element) {
            soft_check_failed("element");
            continue;
        }
        // A group inside a group is reported but still added, and the recursive code that walks
        // groups will enter it. The dump in the message already shows this group's path and base
        // object, since they were read above.
        if (element->type == task_element_group_elements)
            soft_check_failed("У элемента задания (" + dump() + ") один из элементов task_element_group_elements");
        elements.push_back(std::move(element));
    }
    soft_check(!elements.empty(), "!elements.empty()");
}

// ---- making ---------------------------------------------------------------------------------

TaskElementPtr make_task_element(int type)
{
    // Gives an object with default content, to be filled by the caller. A type without a class
    // gives null, which create_task_element tests before loading.
    switch (type) {
    case task_element_obj_by_title: return std::make_shared<TaskElementObjByTitle>();
    case task_element_obj_by_image: return std::make_shared<TaskElementObjByImage>();
    case task_element_objs_by_keys: return std::make_shared<TaskElementObjsByKeys>();
    case task_element_compound_complete: return std::make_shared<TaskElementCompoundComplete>();
    case task_element_place_objects: return std::make_shared<TaskElementPlaceObjects>();
    case task_element_group_elements: return std::make_shared<TaskElementGroupElements>();
    case task_element_change_obj_state: return std::make_shared<TaskElementChangeObjState>();
    default: return nullptr;
    }
}

TaskElementPtr create_task_element(const XmlNode& node)
{
    auto type_text = attr(node, "type");
    if (!type_text)
        return nullptr;
    const int type = task_element_type_from_str(*type_text);
    // An invalid type is reported here and again by the check at the end. A node with no type
    // attribute has already returned null without a report.
    if (soft_check(type != task_element_type_invalid, "type != task_element_type_invalid")) {
        if (TaskElementPtr element = make_task_element(type)) {
            element->load_xml(node);
            return element;
        }
    }
    // Reached for an invalid type and also for a valid one that make_task_element has no class
    // for.
    soft_check_failed("task_element");
    return nullptr;
}

} // namespace korvo::game::logic
