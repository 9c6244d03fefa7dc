#pragma once
// What the level editor's editing dialog shows and what each of its controls does,
// without a window: the dialog's view (a GTK window) builds one widget per control
// described here, copies the data block into them through the read functions when the
// editor asks for a refresh, and hands the developer's changes to the change functions,
// which write the data-block field a control drives and then call the table member that
// applies it.
//
// A refresh sets the widgets, and a widget set by the program reports a change as one
// set by the developer does; the model holds every change back while a refresh runs, so
// that a refresh never calls the editor back.
#include "game/editor/editor_callbacks.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvo::game::editor_dialog {

// The check boxes of the selected place and its image box.
enum class Flag { position_active, place_flag, place_data_flag, everpresent, mirror_x, mirror_y, colourise };
// The number fields: the point, the place's data value, the image box, the third box, the
// shadow box.
enum class Number {
    point_x,
    point_y,
    place_data_value,
    brightness,
    contrast,
    saturation,
    hue,
    alpha,
    angle,
    scale,
    third_box_scale,
    shadow_alpha,
    shadow_angle,
    shadow_scale,
};
// The text fields, applied when the developer confirms them.
enum class Text { position_name, parent_dyn_obj };
// The lists a choice is made from.
enum class List { levels, places, objects, level_kinds, shadows, dyn_objs };
// The plain command buttons.
enum class Button {
    switch_level,
    save_level,
    save_level_objs,
    reload_objs_data,
    prev_plane,
    next_plane,
    raise_level,
    lower_level,
    delete_place,
    update_box_corners,
    raise_dyn_obj_state_level,
    lower_dyn_obj_state_level,
};
// The pointer tools, in the order of the table's set_obj_edit_mode members.
enum class Tool { select_or_create, texture_corners, paint_mask, mask_from_object, select_only };

// How a view lays a control out: its label and the page it goes on.
enum class Page { level, place, image, shadow, dynamic, states };
struct FlagInfo {
    Flag flag;
    const char* label;
    Page page;
};
struct NumberInfo {
    Number number;
    const char* label;
    Page page;
    double lowest, highest, step;
    int digits; // 0 for a whole number
};
struct TextInfo {
    Text text;
    const char* label;
    Page page;
};
struct ListInfo {
    List list;
    const char* label;
    Page page;
};
struct ButtonInfo {
    Button button;
    const char* label;
    Page page;
};
struct ToolInfo {
    Tool tool;
    const char* label;
};

const std::vector<FlagInfo>& flags();
const std::vector<NumberInfo>& numbers();
const std::vector<TextInfo>& texts();
const std::vector<ListInfo>& lists();
const std::vector<ButtonInfo>& buttons();
const std::vector<ToolInfo>& tools();

// The names the reaction controls give the event and action types, in the order of
// their ids.
const std::vector<std::string>& reaction_event_names();
const std::vector<std::string>& reaction_action_names();

// The brush slider's range (the diameter of the mask-painting brush, in game pixels).
inline constexpr double brush_size_lowest = 1;
inline constexpr double brush_size_highest = 200;

class DialogModel {
public:
    DialogModel() = default;
    DialogModel(const DialogModel&) = delete;
    DialogModel& operator=(const DialogModel&) = delete;

    // The table the dialog drives (not owned); null lets go of it, and every change is
    // then dropped.
    void attach(editor::EditorCallbacks* table);
    editor::EditorCallbacks* table() const { return m_table; }

    // Runs the view's copy of the data block into its widgets with every change held back.
    void refresh(const std::function<void()>& copy_into_view);
    bool refreshing() const { return m_refreshing; }

    // ---- what the widgets show, read from the data block ----
    bool flag(Flag flag) const;
    double number(Number number) const;
    std::string text(Text text) const;
    // A list's entries as the developer reads them, and the row of the current choice
    // (-1 for none).
    std::vector<std::string> entries(List list) const;
    int chosen_row(List list) const;
    double brush_size() const;
    bool show_inactive_positions() const;
    // The chosen dynamic object's state and how many states it has (0 when none is chosen).
    int dyn_obj_state() const;
    int dyn_obj_state_count() const;

    // ---- the developer's changes: the field, then the command that applies it ----
    void change_flag(Flag flag, bool on);
    void change_number(Number number, double value);
    void change_text(Text text, const std::string& value);
    void choose(List list, int row);
    void press(Button button);
    void choose_tool(Tool tool);
    void change_brush_size(double size);
    void change_show_inactive_positions(bool show);
    void change_dyn_obj_state(int state);
    void add_objects_from_images(const std::vector<std::string>& paths);
    void add_objects_from_a3d(const std::vector<std::string>& paths);
    void add_shadow_from_image(const std::string& path);

    // ---- an object kind's states and reactions, changed in the catalogue in place ----
    // The editor does not publish these changes: the model tells the view itself.
    void set_on_own_change(std::function<void()> changed) { m_own_change = std::move(changed); }
    // Looks the kind up by name in the catalogue; its first state and reaction are chosen.
    void find_obj_kind(const std::string& name);
    bool has_obj_kind() const { return m_obj_data != nullptr; }
    std::string obj_kind_name() const;
    int obj_state_count() const;
    int obj_state() const { return m_obj_state; }
    int reaction_count() const;
    int reaction() const { return m_reaction; }
    // The chosen reaction's event and action types, -1 when there is none.
    int reaction_event() const;
    int reaction_action() const;
    void choose_obj_state(int state);
    void choose_reaction(int reaction);
    void add_obj_state();
    void remove_last_obj_state();
    void add_reaction();
    void remove_last_reaction();
    void set_reaction_event(int event_type);
    void set_reaction_action(int action_type);

private:
    logic::ObjState* chosen_obj_state() const;
    logic::ObjReaction* chosen_reaction() const;
    // Keeps the chosen state and reaction among those the kind has, and tells the view.
    void obj_kind_changed();

    // The table when a change may go through to it, else null.
    editor::EditorCallbacks* changeable() const { return m_refreshing ? nullptr : m_table; }

    editor::EditorCallbacks* m_table = nullptr;
    bool m_refreshing = false;
    std::shared_ptr<logic::ObjData> m_obj_data;
    int m_obj_state = 0;
    int m_reaction = 0;
    std::function<void()> m_own_change;
};

} // namespace korvo::game::editor_dialog
