/*
 * Stands between the dialog's widgets and the table of fields and commands the editor attaches.
 * Reads copy out of the table and give a neutral value when none is attached. A change first asks
 * changeable() for the table, then as a rule writes the field and calls the command that applies
 * it, which takes no argument and so depends on that order. Binding tables tie most enumerators to
 * their field and command. Separately, the model holds one object kind with a chosen state and
 * reaction; each edit of it ends in obj_kind_changed(), which brings the choices back into range
 * and notifies the listener.
 */
#include "game/editor_dialog/dialog_model.h"

#include "game/logic/data/obj_data.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>
#include <limits>

namespace korvo::game::editor_dialog {

using editor::EditorCallbacks;
using editor::empty_entry;

namespace {

using Action = EditorCallbacks::Action;

// The field each check box writes and the member that applies it.
struct FlagBinding {
    Flag flag;
    // Pointers to members name a field without an object, so one constant table serves whichever
    // EditorCallbacks is attached.
    std::uint8_t EditorCallbacks::*field;
    Action EditorCallbacks::*command;
    const char* member; // for the log when the member fails
};
// A new flag needs a row here as well as in flags(): without one it reads as false and changing it
// does nothing.
constexpr FlagBinding flag_bindings[] = {
    {Flag::position_active, &EditorCallbacks::position_active, &EditorCallbacks::apply_position_active,
     "apply_position_active"},
    {Flag::place_flag, &EditorCallbacks::place_flag, &EditorCallbacks::apply_place_flag, "apply_place_flag"},
    {Flag::place_data_flag, &EditorCallbacks::place_data_flag, &EditorCallbacks::apply_place_data_flag,
     "apply_place_data_flag"},
    {Flag::everpresent, &EditorCallbacks::obj_everpresent, &EditorCallbacks::apply_everpresent, "apply_everpresent"},
    {Flag::mirror_x, &EditorCallbacks::mirror_x, &EditorCallbacks::apply_mirror_x, "apply_mirror_x"},
    {Flag::mirror_y, &EditorCallbacks::mirror_y, &EditorCallbacks::apply_mirror_y, "apply_mirror_y"},
    {Flag::colourise, &EditorCallbacks::colourise, &EditorCallbacks::apply_colourise, "apply_colourise"},
};

// The float fields; the point's two halves and the whole-number data value stand apart.
struct FloatBinding {
    Number number;
    float EditorCallbacks::*field;
    Action EditorCallbacks::*command;
    const char* member;
};
// A number that has neither a row here nor a case in number() and change_number() reads as 0 and
// ignores changes.
constexpr FloatBinding float_bindings[] = {
    {Number::brightness, &EditorCallbacks::brightness, &EditorCallbacks::apply_brightness, "apply_brightness"},
    {Number::contrast, &EditorCallbacks::contrast, &EditorCallbacks::apply_contrast, "apply_contrast"},
    {Number::saturation, &EditorCallbacks::saturation, &EditorCallbacks::apply_saturation, "apply_saturation"},
    {Number::hue, &EditorCallbacks::hue, &EditorCallbacks::apply_hue, "apply_hue"},
    {Number::alpha, &EditorCallbacks::alpha, &EditorCallbacks::apply_alpha, "apply_alpha"},
    {Number::angle, &EditorCallbacks::angle, &EditorCallbacks::apply_angle, "apply_angle"},
    {Number::scale, &EditorCallbacks::scale, &EditorCallbacks::apply_scale, "apply_scale"},
    {Number::third_box_scale, &EditorCallbacks::third_box_scale, &EditorCallbacks::apply_third_box_scale,
     "apply_third_box_scale"},
    {Number::shadow_alpha, &EditorCallbacks::shadow_alpha, &EditorCallbacks::apply_shadow_alpha, "apply_shadow_alpha"},
    {Number::shadow_angle, &EditorCallbacks::shadow_angle, &EditorCallbacks::apply_shadow_angle, "apply_shadow_angle"},
    {Number::shadow_scale, &EditorCallbacks::shadow_scale, &EditorCallbacks::apply_shadow_scale, "apply_shadow_scale"},
};

// A button carries no value, so its row has a command but no field.
struct ButtonBinding {
    Button button;
    Action EditorCallbacks::*command;
    const char* member;
};
constexpr ButtonBinding button_bindings[] = {
    {Button::switch_level, &EditorCallbacks::switch_level, "switch_level"},
    {Button::save_level, &EditorCallbacks::save_level, "save_level"},
    {Button::save_level_objs, &EditorCallbacks::save_level_objs, "save_level_objs"},
    {Button::reload_objs_data, &EditorCallbacks::reload_objs_data, "reload_objs_data"},
    {Button::prev_plane, &EditorCallbacks::prev_plane, "prev_plane"},
    {Button::next_plane, &EditorCallbacks::next_plane, "next_plane"},
    {Button::raise_level, &EditorCallbacks::raise_level, "raise_level"},
    {Button::lower_level, &EditorCallbacks::lower_level, "lower_level"},
    {Button::delete_place, &EditorCallbacks::delete_selected_place, "delete_selected_place"},
    {Button::update_box_corners, &EditorCallbacks::update_box_corners, "update_box_corners"},
    {Button::raise_dyn_obj_state_level, &EditorCallbacks::raise_dyn_obj_state_level, "raise_dyn_obj_state_level"},
    {Button::lower_dyn_obj_state_level, &EditorCallbacks::lower_dyn_obj_state_level, "lower_dyn_obj_state_level"},
};

// Searches by whichever member `by` names and returns the first match, or null. The array's length
// is deduced, so rows can be added freely; the result points into the table itself, which lives as
// long as the program.
template <typename Binding, typename Key, std::size_t N>
const Binding* find_binding(const Binding (&bindings)[N], Key key, Key Binding::*by)
{
    for (const Binding& binding : bindings)
        if (binding.*by == key)
            return &binding;
    return nullptr;
}

// Calls a member of the program. The call comes from a window's signal handler, which
// an exception must not cross, and a member the program left empty is skipped.
template <typename F, typename... Args> void call(const F& member, const char* what, Args&&... args)
{
    // Testing first lets the log name the missing member, which the exception from calling an
    // empty std::function would not do.
    if (!member) {
        std::cerr << "editor dialog: the editor has no \"" << what << "\"" << std::endl;
        return;
    }
    // The failure ends here and the caller is not told. A field written before the call keeps its
    // new value even when the command that applies it has failed.
    try {
        member(std::forward<Args>(args)...);
    } catch (const std::exception& error) {
        std::cerr << "editor dialog: \"" << what << "\" failed: " << error.what() << std::endl;
    } catch (...) {
        std::cerr << "editor dialog: \"" << what << "\" failed" << std::endl;
    }
}

// A value a number field hands over, as the data block's int32 holds it.
std::int32_t to_int32(double value)
{
    // NaN and the infinities have no whole number to round to, so they become 0.
    if (!std::isfinite(value))
        return 0;
    // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    const double rounded = std::round(value);
    // The clamp must come before the cast, because converting a double outside the int32 range is
    // undefined. 3e9 becomes 2147483647; both limits are exact as doubles.
    return static_cast<std::int32_t>(std::clamp(rounded, double(std::numeric_limits<std::int32_t>::min()),
                                                double(std::numeric_limits<std::int32_t>::max())));
}

std::string obj_entry_text(const EditorCallbacks::ObjEntry& entry)
{
    // An object "lamp" in the group "room" shows as "room / lamp"; the empty entry and objects
    // without a group show the bare name.
    if (entry.name == empty_entry || entry.group.empty())
        return entry.name;
    return entry.group + " / " + entry.name;
}

std::string place_entry_text(const EditorCallbacks::PlaceEntry& entry)
{
    const std::string id = std::to_string(entry.id);
    // Place 12 holding "lamp" reads "12  lamp"; without an object name the empty entry's text
    // stands in its stead.
    return entry.obj_name.empty() ? id + "  " + empty_entry : id + "  " + entry.obj_name;
}

std::string dyn_obj_entry_text(const EditorCallbacks::DynObjEntry& entry)
{
    // Only a count of exactly 1 takes the singular: "door (1 state)", but "door (0 states)" and
    // "door (3 states)".
    return entry.id + " (" + std::to_string(entry.states) + (entry.states == 1 ? " state)" : " states)");
}

// The row of a names list an index field names, -1 when it names none.
int row_of_index(std::int32_t index, std::size_t size) { return index >= 0 && std::size_t(index) < size ? index : -1; }

// The choice is kept as an id, so it survives a reordering of the entries. The result points into
// the table's own vector, which chosen_row() relies on, and is good only until that vector
// changes. Null when no id is set or no entry has it.
const EditorCallbacks::DynObjEntry* chosen_dyn_obj(const EditorCallbacks& table)
{
    if (table.dyn_obj_id.empty())
        return nullptr;
    for (const auto& entry : table.dyn_obj_entries)
        if (entry.id == table.dyn_obj_id)
            return &entry;
    return nullptr;
}

} // namespace

const std::vector<FlagInfo>& flags()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. The other description lists work the same way.
    static const std::vector<FlagInfo> all = {
        {Flag::position_active, "Position active", Page::place},
        {Flag::place_flag, "Place flag", Page::place},
        {Flag::place_data_flag, "Data flag", Page::place},
        {Flag::everpresent, "Everpresent", Page::place},
        {Flag::mirror_x, "Mirror x", Page::image},
        {Flag::mirror_y, "Mirror y", Page::image},
        {Flag::colourise, "Colourise", Page::image},
    };
    return all;
}

const std::vector<NumberInfo>& numbers()
{
    // The bound for all rows but the data value, whose bounds are the two ends of int32, the same
    // ends to_int32() clamps to.
    constexpr double wide = 1e6;
    static const std::vector<NumberInfo> all = {
        {Number::point_x, "Point x", Page::place, -wide, wide, 1, 1},
        {Number::point_y, "Point y", Page::place, -wide, wide, 1, 1},
        {Number::place_data_value, "Data value", Page::place, -2147483648.0, 2147483647.0, 1, 0},
        {Number::brightness, "Brightness", Page::image, -wide, wide, 0.01, 3},
        {Number::contrast, "Contrast", Page::image, -wide, wide, 0.01, 3},
        {Number::saturation, "Saturation", Page::image, -wide, wide, 0.01, 3},
        {Number::hue, "Hue (turns)", Page::image, -wide, wide, 0.01, 3},
        {Number::alpha, "Alpha", Page::image, -wide, wide, 0.01, 3},
        {Number::angle, "Angle", Page::image, -wide, wide, 0.01, 3},
        {Number::scale, "Scale", Page::image, -wide, wide, 0.01, 3},
        {Number::third_box_scale, "Third box scale", Page::image, -wide, wide, 0.01, 3},
        {Number::shadow_alpha, "Shadow alpha", Page::shadow, -wide, wide, 0.01, 3},
        {Number::shadow_angle, "Shadow angle", Page::shadow, -wide, wide, 0.01, 3},
        {Number::shadow_scale, "Shadow scale", Page::shadow, -wide, wide, 0.01, 3},
    };
    return all;
}

const std::vector<TextInfo>& texts()
{
    static const std::vector<TextInfo> all = {
        {Text::position_name, "Position name", Page::place},
        {Text::parent_dyn_obj, "Parent dynamic object", Page::place},
    };
    return all;
}

const std::vector<ListInfo>& lists()
{
    static const std::vector<ListInfo> all = {
        {List::levels, "Level", Page::level},        {List::places, "Place", Page::place},
        {List::objects, "Object kind", Page::place}, {List::level_kinds, "Level kind", Page::place},
        {List::shadows, "Shadow", Page::shadow},     {List::dyn_objs, "Dynamic object", Page::dynamic},
    };
    return all;
}

const std::vector<ButtonInfo>& buttons()
{
    static const std::vector<ButtonInfo> all = {
        {Button::switch_level, "Switch level", Page::level},
        {Button::save_level, "Save level", Page::level},
        {Button::save_level_objs, "Save objects", Page::level},
        {Button::reload_objs_data, "Reload catalogue", Page::level},
        {Button::prev_plane, "Previous plane", Page::level},
        {Button::next_plane, "Next plane", Page::level},
        {Button::raise_level, "Raise level", Page::place},
        {Button::lower_level, "Lower level", Page::place},
        {Button::delete_place, "Delete place", Page::place},
        {Button::update_box_corners, "Update box corners", Page::image},
        {Button::raise_dyn_obj_state_level, "Raise state level", Page::dynamic},
        {Button::lower_dyn_obj_state_level, "Lower state level", Page::dynamic},
    };
    return all;
}

const std::vector<ToolInfo>& tools()
{
    static const std::vector<ToolInfo> all = {
        {Tool::select_or_create, "Select / create"},
        {Tool::texture_corners, "Texture corners"},
        {Tool::paint_mask, "Paint mask"},
        {Tool::mask_from_object, "Mask from object"},
        {Tool::select_only, "Select only"},
    };
    return all;
}

// The position in this list is the event number: set_reaction_event() casts the index to
// ObjEventId and refuses numbers past the end. The order must therefore follow that enumeration;
// the eight names allow 0 to 7.
const std::vector<std::string>& reaction_event_names()
{
    static const std::vector<std::string> names = {
        "click",        "animation has played", "cursor pointing",       "take",
        "state is set", "lighting changed",     "task element complete", "mini-game complete",
    };
    return names;
}

// Ordered by ObjActionId in the same way; the six names let set_reaction_action() accept 0 to 5.
const std::vector<std::string>& reaction_action_names()
{
    static const std::vector<std::string> names = {
        "set state", "set cursor type", "tooltip", "compound set part", "play sound", "run mini-game",
    };
    return names;
}

void DialogModel::attach(EditorCallbacks* table)
{
    // Attaching the same table again keeps the looked-up kind and its choices; another table, or
    // null, drops them.
    if (table != m_table) {
        // A kind of another table's catalogue is not this one's.
        m_obj_data.reset();
        m_obj_state = m_reaction = 0;
    }
    // Only the pointer is kept, so the table must stay alive until another one or null is
    // attached.
    m_table = table;
}

void DialogModel::refresh(const std::function<void()>& copy_into_view)
{
    // The earlier value is kept rather than assuming false, so a refresh started inside another
    // one leaves the mark set for the outer one when it ends.
    const bool was_refreshing = m_refreshing;
    m_refreshing = true;
    try {
        if (copy_into_view)
            copy_into_view();
    } catch (...) {
        // The mark must be put back on this way out too, or the model would count as refreshing
        // for good; the exception then goes on to the caller.
        m_refreshing = was_refreshing;
        throw;
    }
    m_refreshing = was_refreshing;
}

bool DialogModel::flag(Flag flag) const
{
    const FlagBinding* binding = find_binding(flag_bindings, flag, &FlagBinding::flag);
    // Any nonzero byte counts as on, though change_flag() itself stores only 0 or 1.
    return m_table && binding && m_table->*binding->field != 0;
}

double DialogModel::number(Number number) const
{
    if (!m_table)
        return 0;
    switch (number) {
    case Number::point_x:
        return m_table->point.x;
    case Number::point_y:
        return m_table->point.y;
    case Number::place_data_value:
        return m_table->place_data_value;
    // The remaining numbers are plain floats and are found through the binding table.
    default:
        break;
    }
    const FloatBinding* binding = find_binding(float_bindings, number, &FloatBinding::number);
    return binding ? m_table->*binding->field : 0;
}

std::string DialogModel::text(Text text) const
{
    if (!m_table)
        return {};
    // Anything other than position_name is taken as the parent object, here and in change_text(),
    // so a third text would need its own branch in both.
    return text == Text::position_name ? m_table->position_name : m_table->parent_dyn_obj_id;
}

// Rows keep the order of the table's vectors, neither sorted nor filtered, because choose() uses
// the row it gets back as an index into those same vectors.
std::vector<std::string> DialogModel::entries(List list) const
{
    std::vector<std::string> out;
    if (!m_table)
        return out;
    const EditorCallbacks& t = *m_table;
    switch (list) {
    case List::levels:
        out = t.level_names;
        break;
    case List::level_kinds:
        out = t.level_kind_names;
        break;
    case List::shadows:
        out = t.shadow_names;
        break;
    case List::objects:
        for (const auto& entry : t.obj_entries)
            out.push_back(obj_entry_text(entry));
        break;
    case List::places:
        for (const auto& entry : t.place_entries)
            out.push_back(place_entry_text(entry));
        break;
    case List::dyn_objs:
        for (const auto& entry : t.dyn_obj_entries)
            out.push_back(dyn_obj_entry_text(entry));
        break;
    }
    return out;
}

// Four lists store the chosen index, which is checked against the present size; places and dynamic
// objects store an id, which is searched for. A stale index or unknown id gives -1.
int DialogModel::chosen_row(List list) const
{
    if (!m_table)
        return -1;
    const EditorCallbacks& t = *m_table;
    switch (list) {
    case List::levels:
        return row_of_index(t.level_index, t.level_names.size());
    case List::level_kinds:
        return row_of_index(t.level_kind, t.level_kind_names.size());
    case List::shadows:
        return row_of_index(t.shadow_index, t.shadow_names.size());
    case List::objects:
        return row_of_index(t.obj_index, t.obj_entries.size());
    case List::places:
        // Should two entries share an id, the earlier row is reported.
        for (std::size_t row = 0; row < t.place_entries.size(); ++row)
            if (t.place_entries[row].id == t.place_id)
                return int(row);
        return -1;
    case List::dyn_objs:
        // The entry lies in the vector itself, so its distance from the first element is its row.
        if (const EditorCallbacks::DynObjEntry* chosen = chosen_dyn_obj(t))
            return int(chosen - t.dyn_obj_entries.data());
        return -1;
    }
    // Every case above returns, so only a value outside the enumerators gets here.
    return -1;
}

double DialogModel::brush_size() const { return m_table ? m_table->brush_size : 0; }

bool DialogModel::show_inactive_positions() const
{
    // This setting is asked of the program through a function instead of read from a field. Unlike
    // in call(), a missing or throwing function is not logged and simply reads as false.
    if (!m_table || !m_table->show_inactive_positions)
        return false;
    try {
        return m_table->show_inactive_positions();
    } catch (...) {
        return false;
    }
}

int DialogModel::dyn_obj_state() const { return m_table ? m_table->dyn_obj_state : 0; }

int DialogModel::dyn_obj_state_count() const
{
    const EditorCallbacks::DynObjEntry* chosen = m_table ? chosen_dyn_obj(*m_table) : nullptr;
    // A negative state count is treated as none, so callers can rely on a result of 0 or more.
    return chosen ? std::max(chosen->states, 0) : 0;
}

void DialogModel::change_flag(Flag flag, bool on)
{
    EditorCallbacks* t = changeable();
    const FlagBinding* binding = find_binding(flag_bindings, flag, &FlagBinding::flag);
    if (!t || !binding)
        return;
    // The field goes first: the command gets no argument and finds the new value in the table.
    t->*binding->field = on ? 1 : 0;
    call(t->*binding->command, binding->member);
}

void DialogModel::change_number(Number number, double value)
{
    EditorCallbacks* t = changeable();
    if (!t)
        return;
    switch (number) {
    case Number::point_x:
    // The two halves share one command. Only the edited half is written, so apply_point finds the
    // other as it was.
    case Number::point_y:
        (number == Number::point_x ? t->point.x : t->point.y) = float(value);
        call(t->apply_point, "apply_point");
        return;
    case Number::place_data_value:
        // The field holds whole numbers, so an entry of 2.6 is stored as 3.
        t->place_data_value = to_int32(value);
        call(t->apply_place_data_value, "apply_place_data_value");
        return;
    default:
        break;
    }
    if (const FloatBinding* binding = find_binding(float_bindings, number, &FloatBinding::number)) {
        t->*binding->field = float(value);
        call(t->*binding->command, binding->member);
    }
}

void DialogModel::change_text(Text text, const std::string& value)
{
    EditorCallbacks* t = changeable();
    if (!t)
        return;
    if (text == Text::position_name) {
        t->position_name = value;
        call(t->apply_position_name, "apply_position_name");
    } else {
        t->parent_dyn_obj_id = value;
        call(t->apply_parent_dyn_obj, "apply_parent_dyn_obj");
    }
}

void DialogModel::choose(List list, int row)
{
    EditorCallbacks* t = changeable();
    // A negative row, such as the -1 chosen_row() gives for no choice, is dropped here; the cast
    // to an unsigned index below depends on that.
    if (!t || row < 0)
        return;
    const auto within = [row](const auto& entries) { return std::size_t(row) < entries.size(); };
    switch (list) {
    case List::levels:
        // Switching takes the button: a level is loaded only when the developer asks.
        if (within(t->level_names))
            t->level_index = row;
        return;
    case List::places:
        if (within(t->place_entries)) {
            // The id is stored, not the row, since that is what select_place_by_id and
            // chosen_row() go by.
            t->place_id = t->place_entries[std::size_t(row)].id;
            call(t->select_place_by_id, "select_place_by_id");
        }
        return;
    case List::objects:
        if (within(t->obj_entries)) {
            t->obj_index = row;
            call(t->apply_obj_name, "apply_obj_name");
        }
        return;
    case List::level_kinds:
        if (within(t->level_kind_names)) {
            t->level_kind = row;
            call(t->apply_level_kind, "apply_level_kind");
        }
        return;
    case List::shadows:
        if (within(t->shadow_names)) {
            t->shadow_index = row;
            call(t->apply_shadow_name, "apply_shadow_name");
        }
        return;
    case List::dyn_objs:
        // The state-level buttons act on the chosen object; choosing it changes nothing.
        if (within(t->dyn_obj_entries)) {
            t->dyn_obj_id = t->dyn_obj_entries[std::size_t(row)].id;
            // The former state number belonged to the former object and may be out of range for
            // this one, so the choice starts at the first state. Choosing the same object again
            // also goes back to 0.
            t->dyn_obj_state = 0;
        }
        return;
    }
}

void DialogModel::press(Button button)
{
    EditorCallbacks* t = changeable();
    const ButtonBinding* binding = find_binding(button_bindings, button, &ButtonBinding::button);
    if (t && binding)
        call(t->*binding->command, binding->member);
}

void DialogModel::choose_tool(Tool tool)
{
    EditorCallbacks* t = changeable();
    // The tool's numeric value is its slot in set_obj_edit_mode, so the enumerators must keep the
    // order of that array. The array's own length is the upper bound.
    const int index = int(tool);
    if (t && index >= 0 && index < int(std::size(t->set_obj_edit_mode)))
        call(t->set_obj_edit_mode[index], "set_obj_edit_mode");
}

void DialogModel::change_brush_size(double size)
{
    // The mask painting reads the size as it paints: there is no command to call.
    if (EditorCallbacks* t = changeable())
        t->brush_size = float(std::clamp(size, brush_size_lowest, brush_size_highest));
}

void DialogModel::change_show_inactive_positions(bool show)
{
    // The new value travels as the command's argument, not through a field of the table.
    if (EditorCallbacks* t = changeable())
        call(t->set_show_inactive_positions, "set_show_inactive_positions", show);
}

void DialogModel::change_dyn_obj_state(int state)
{
    EditorCallbacks* t = changeable();
    if (!t)
        return;
    const int count = dyn_obj_state_count();
    // With three states, 5 becomes 2 and -1 becomes 0. Without states the upper bound would be -1,
    // below the lower one, which std::clamp does not allow, hence the separate 0. No command is
    // called.
    t->dyn_obj_state = count > 0 ? std::clamp(state, 0, count - 1) : 0;
}

void DialogModel::add_objects_from_images(const std::vector<std::string>& paths)
{
    EditorCallbacks* t = changeable();
    // An empty list of files calls nothing and logs nothing.
    if (t && !paths.empty())
        call(t->add_objects_from_images, "add_objects_from_images", paths);
}

void DialogModel::add_objects_from_a3d(const std::vector<std::string>& paths)
{
    EditorCallbacks* t = changeable();
    if (t && !paths.empty())
        call(t->add_objects_from_a3d, "add_objects_from_a3d", paths);
}

void DialogModel::add_shadow_from_image(const std::string& path)
{
    EditorCallbacks* t = changeable();
    if (t && !path.empty())
        call(t->add_shadow_from_image, "add_shadow_from_image", path);
}

void DialogModel::find_obj_kind(const std::string& name)
{
    EditorCallbacks* t = changeable();
    if (!t)
        return;
    // The old kind goes before the lookup, so an empty name, a missing member or a failed lookup
    // all leave no kind chosen rather than the previous one.
    m_obj_data.reset();
    m_obj_state = m_reaction = 0;
    // The missing member is reported here because call() would see only the wrapper below, which
    // is never empty. The wrapper is needed to keep the result, which call() discards, and it is a
    // std::function because call() tests its argument for emptiness, which a capturing lambda does
    // not support.
    if (!t->find_obj_data)
        std::cerr << "editor dialog: the editor has no \"find_obj_data\"" << std::endl;
    else if (!name.empty())
        call(std::function<void()>([&] { m_obj_data = t->find_obj_data(name); }), "find_obj_data");
    // Runs even when nothing was found, so that the listener learns the former kind is gone.
    obj_kind_changed();
}

std::string DialogModel::obj_kind_name() const
{
    return m_obj_data ? std::string(m_obj_data->name.c_str()) : std::string();
}

int DialogModel::obj_state_count() const { return m_obj_data ? int(m_obj_data->states.size()) : 0; }

int DialogModel::reaction_count() const
{
    const logic::ObjState* state = chosen_obj_state();
    return state ? int(state->reactions.size()) : 0;
}

// Hands out a changeable state from a const method, since the kind is only pointed to by the
// model. The pointer leads into the kind's list of states, so fetch it anew after states are added
// or removed. Null without a kind, and also for choice 0 when the kind has no states.
logic::ObjState* DialogModel::chosen_obj_state() const
{
    if (!m_obj_data || m_obj_state < 0 || std::size_t(m_obj_state) >= m_obj_data->states.size())
        return nullptr;
    return &m_obj_data->states[std::size_t(m_obj_state)];
}

// Depends on both choices: without a valid state there is no reaction, whatever m_reaction says.
logic::ObjReaction* DialogModel::chosen_reaction() const
{
    logic::ObjState* state = chosen_obj_state();
    if (!state || m_reaction < 0 || std::size_t(m_reaction) >= state->reactions.size())
        return nullptr;
    return &state->reactions[std::size_t(m_reaction)];
}

int DialogModel::reaction_event() const
{
    const logic::ObjReaction* reaction = chosen_reaction();
    // -1 stands for no reaction, as 0 is itself a valid event number.
    return reaction ? reaction->event_type : -1;
}

int DialogModel::reaction_action() const
{
    const logic::ObjReaction* reaction = chosen_reaction();
    return reaction ? reaction->action_type : -1;
}

void DialogModel::obj_kind_changed()
{
    // With the last of three states chosen and then removed, the choice goes from 2 to 1. With
    // none left the upper bound is held at 0, so the choice rests on 0 and chosen_obj_state()
    // gives null.
    m_obj_state = std::clamp(m_obj_state, 0, std::max(obj_state_count() - 1, 0));
    // Must follow the line above, because reaction_count() counts the reactions of the state
    // chosen by then.
    m_reaction = std::clamp(m_reaction, 0, std::max(reaction_count() - 1, 0));
    // Called last, so the listener reads choices that are already in range.
    if (m_own_change)
        m_own_change();
}

void DialogModel::choose_obj_state(int state)
{
    if (!changeable())
        return;
    // A reaction's number means something only within its own state, so another state starts from
    // its first reaction; choosing the same state again keeps the reaction.
    if (state != m_obj_state)
        m_reaction = 0;
    // Stored unchecked, because obj_kind_changed() clamps it before the listener is called.
    m_obj_state = state;
    obj_kind_changed();
}

void DialogModel::choose_reaction(int reaction)
{
    if (!changeable())
        return;
    // Clamped in the next call: 9 in a state with two reactions becomes 1.
    m_reaction = reaction;
    obj_kind_changed();
}

void DialogModel::add_obj_state()
{
    EditorCallbacks* t = changeable();
    if (!t || !m_obj_data)
        return;
    call(t->add_obj_state, "add_obj_state", m_obj_data);
    // The new state is the one the developer goes on with.
    m_obj_state = obj_state_count() - 1;
    m_reaction = 0;
    // If the command failed on a kind without states, the choice is -1 at this point, and this
    // call brings it back to 0.
    obj_kind_changed();
}

void DialogModel::remove_last_obj_state()
{
    EditorCallbacks* t = changeable();
    if (!t || !m_obj_data || m_obj_data->states.empty())
        return;
    call(t->remove_last_obj_state, "remove_last_obj_state", m_obj_data);
    // The choice moves only if it pointed at the removed state; otherwise the clamp leaves it
    // alone.
    obj_kind_changed();
}

void DialogModel::add_reaction()
{
    EditorCallbacks* t = changeable();
    // The state is looked up only when changes are allowed, so the single null test below covers a
    // refused change, a missing kind and an invalid choice.
    logic::ObjState* state = t ? chosen_obj_state() : nullptr;
    if (!state)
        return;
    call(t->add_reaction, "add_reaction", *state);
    // Counts again through chosen_obj_state() after the command, so the choice lands on the
    // reaction just added, or on the last existing one if the command failed.
    m_reaction = reaction_count() - 1;
    obj_kind_changed();
}

void DialogModel::remove_last_reaction()
{
    EditorCallbacks* t = changeable();
    logic::ObjState* state = t ? chosen_obj_state() : nullptr;
    if (!state || state->reactions.empty())
        return;
    call(t->remove_last_reaction, "remove_last_reaction", *state);
    obj_kind_changed();
}

void DialogModel::set_reaction_event(int event_type)
{
    EditorCallbacks* t = changeable();
    logic::ObjReaction* reaction = t ? chosen_reaction() : nullptr;
    // Only numbers that have a name can be set, and the check comes before the cast, so no number
    // outside the list reaches the command as an ObjEventId.
    if (!reaction || event_type < 0 || event_type >= int(reaction_event_names().size()))
        return;
    // The reaction is handed over by reference for the command to change; the model writes no
    // field of it itself.
    call(t->set_reaction_event, "set_reaction_event", *reaction, logic::ObjEventId(event_type));
    obj_kind_changed();
}

void DialogModel::set_reaction_action(int action_type)
{
    EditorCallbacks* t = changeable();
    logic::ObjReaction* reaction = t ? chosen_reaction() : nullptr;
    if (!reaction || action_type < 0 || action_type >= int(reaction_action_names().size()))
        return;
    // As with events, the number has been checked against the names by now, so 6 or -1 never gets
    // this far.
    call(t->set_reaction_action, "set_reaction_action", *reaction, logic::ObjActionId(action_type));
    obj_kind_changed();
}

} // namespace korvo::game::editor_dialog
