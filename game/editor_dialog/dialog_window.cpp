/*
 * Builds the editor dialog out of GTK widgets and wires both directions between them and a
 * DialogModel. Going out, a widget's signal handler finds its Slot through the signal's user data
 * and calls the model's change function with the control's id. Coming in, a refresh has the model
 * run one copying lambda, which reads each control's value from the model and sets the widget
 * while changes are held back. The widgets are created once, in the constructor, with the page
 * grids first because rows are attached to them. GTK signals are delivered while the owner calls
 * run_pending_events, which it has to do regularly for the dialog to respond.
 */
#include "game/editor_dialog/dialog_window.h"

#include "game/editor_dialog/dialog_model.h"

#include <gtk/gtk.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace korvo::game::editor_dialog {

namespace {

// A signal's user data: the model and which of its controls the widget is.
struct Slot {
    DialogModel* model;
    // The control's enum value as an int, cast back to its enum by the handler that reads it.
    // Handlers for one-of-a-kind widgets, such as the brush, use the model alone and get 0 here.
    int id;
};

// The kinds of file the developer picks to add objects from.
enum class FileChoice { objects_from_images, objects_from_a3d, shadow_from_image };

// Events handled per frame at most, so that a burst of them cannot hold the game's frame.
constexpr int max_events_per_frame = 200;

// The switch names every Page and has no default, so a compiler can warn when a new page lacks a
// title. The return after it is reached only by a value outside the enum.
const char* page_title(Page page)
{
    switch (page) {
    case Page::level:
        return "Level";
    case Page::place:
        return "Place";
    case Page::image:
        return "Image";
    case Page::shadow:
        return "Shadow";
    case Page::dynamic:
        return "Dynamic objects";
    case Page::states:
        return "States";
    }
    return "";
}

// The order here is the order of the notebook's tabs. A page that any control is assigned to must
// be listed, because add_row looks its grid up with at(), which throws std::out_of_range for a
// page that was not built.
constexpr Page all_pages[] = {Page::level, Page::place, Page::image, Page::shadow, Page::dynamic, Page::states};

// The controls of an object kind's states and reactions.
enum class KindControl {
    // The values serve both as keys of kind_controls and as slot ids. The first two are spin
    // buttons, the next two combo boxes and the last four command buttons, and each group shares
    // one handler that tells its members apart by id.
    state,
    reaction,
    event,
    action,
    add_state,
    remove_last_state,
    add_reaction,
    remove_last_reaction,
};

} // namespace

// Holds the widget pointers that a refresh has to reach, together with the user data of the signal
// handlers. The window owns its child widgets, so the pointers stay good only until it is
// destroyed.
struct DialogWindow::Widgets {
    explicit Widgets(DialogModel& m) : model(m) {}

    // Not owned. Its address is copied into the slots and file requests, so the model has to
    // outlive the widgets.
    DialogModel& model;
    GtkWidget* window = nullptr;
    std::map<Page, GtkWidget*> grids;
    // The next free row of each page's grid. A page's entry starts at 0 when add_row first asks
    // for it.
    std::map<Page, int> rows;
    std::map<Page, GtkWidget*> button_boxes; // a page's command buttons, two a line
    std::vector<std::pair<Flag, GtkWidget*>> flags;
    std::vector<std::pair<Number, GtkWidget*>> numbers;
    std::vector<std::pair<Text, GtkWidget*>> texts;
    struct ListWidget {
        List list;
        GtkWidget* combo;
        // Starts empty like the new combo box, and must be updated together with it, since
        // refresh_list compares against this copy instead of asking GTK.
        std::vector<std::string> shown; // the entries the combo holds now
    };
    std::vector<ListWidget> lists;
    GtkWidget* show_inactive = nullptr;
    GtkWidget* brush = nullptr;
    GtkWidget* dyn_obj_state = nullptr;
    GtkWidget* kind_name = nullptr;
    GtkWidget* kind_found = nullptr;
    std::map<KindControl, GtkWidget*> kind_controls;
    // Each slot is allocated on its own because GTK keeps its raw address: growing the vector
    // moves the unique_ptrs but not the slots they point to.
    std::vector<std::unique_ptr<Slot>> slots;

    // Makes the user data for one signal connection. The pointer remains owned by slots, so a
    // handler must not free it.
    gpointer slot(int id)
    {
        slots.push_back(std::make_unique<Slot>(Slot{&model, id}));
        return slots.back().get();
    }

    // One labelled row of a page; a null label lets the widget span the row.
    void add_row(Page page, const char* label, GtkWidget* widget)
    {
        GtkWidget* grid = grids.at(page);
        // A reference into the map, so the increment at the end moves the page's next row on for
        // later calls.
        int& row = rows[page];
        if (label) {
            GtkWidget* caption = gtk_label_new(label);
            gtk_widget_set_halign(caption, GTK_ALIGN_START);
            gtk_grid_attach(GTK_GRID(grid), caption, 0, row, 1, 1);
            // Lets the widget's column take up the spare width while the captions keep theirs.
            gtk_widget_set_hexpand(widget, TRUE);
            gtk_grid_attach(GTK_GRID(grid), widget, 1, row, 1, 1);
        } else {
            gtk_grid_attach(GTK_GRID(grid), widget, 0, row, 2, 1);
        }
        ++row;
    }

    // A command button among its page's others, made into a row of the page at the first.
    void add_button(Page page, GtkWidget* button)
    {
        // A reference to the map's own pointer: the first call for a page inserts null, and the
        // assignment below stores the new box for later calls. The box's row is thus fixed by the
        // page's first button; four buttons fill two lines of that one row.
        GtkWidget*& box = button_boxes[page];
        if (!box) {
            box = gtk_flow_box_new();
            gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(box), TRUE);
            gtk_flow_box_set_min_children_per_line(GTK_FLOW_BOX(box), 2);
            gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(box), 2);
            gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(box), GTK_SELECTION_NONE);
            add_row(page, nullptr, box);
        }
        gtk_container_add(GTK_CONTAINER(box), button);
    }

    void build();
    void build_pages(GtkWidget* notebook);
    void build_lists();
    void build_tools();
    void build_values();
    void build_buttons();
    void build_file_buttons();
    void build_dynamic_state();
    void build_kind_states();
    GtkWidget* kind_spin(KindControl control);
    GtkWidget* kind_combo(KindControl control, const std::vector<std::string>& names);
    void refresh();
    void refresh_kind_states();
    void refresh_list(ListWidget& list);
};

// The pages must come first, as the other build steps look their grids up. After that the order of
// the calls decides the order of rows on a shared page: the lists stand above the tools on the
// level page, for example, because they are added earlier.
void DialogWindow::Widgets::build()
{
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Level editor");
    gtk_window_set_default_size(GTK_WINDOW(window), 380, 560);
    gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
    // Showing leaves the keys with the level (F4 and F5 go on working there); a click in
    // the dialog takes them.
    gtk_window_set_focus_on_map(GTK_WINDOW(window), FALSE);
    // The close box only hides the dialog: F5 in the level brings it back.
    g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer) -> gboolean {
                         // Returning TRUE stops GTK's default handling, which would destroy the
                         // window and leave the pointers in Widgets dangling. Hidden, the window
                         // keeps its widgets for the next show.
                         gtk_widget_hide(w);
                         return TRUE;
                     }),
                     nullptr);
    GtkWidget* notebook = gtk_notebook_new();
    gtk_container_add(GTK_CONTAINER(window), notebook);
    build_pages(notebook);
    build_lists();
    build_tools();
    build_values();
    build_dynamic_state();
    build_buttons();
    build_file_buttons();
    build_kind_states();
    // The model announces changes to an object kind through this callback, since the editor asks
    // for no refresh after them. It captures this, so it has to be cleared before the Widgets go.
    model.set_on_own_change([this] { refresh(); });
    // Only the notebook and its contents are marked visible. The window itself stays hidden until
    // show() is called.
    gtk_widget_show_all(notebook);
}

void DialogWindow::Widgets::build_pages(GtkWidget* notebook)
{
    for (Page page : all_pages) {
        GtkWidget* grid = gtk_grid_new();
        gtk_grid_set_row_spacing(GTK_GRID(grid), 3);
        gtk_grid_set_column_spacing(GTK_GRID(grid), 6);
        gtk_container_set_border_width(GTK_CONTAINER(grid), 6);
        GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
        // A page scrolls vertically only, so the window cannot be made narrower than the page's
        // rows need.
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
        gtk_container_add(GTK_CONTAINER(scrolled), grid);
        gtk_notebook_append_page(GTK_NOTEBOOK(notebook), scrolled, gtk_label_new(page_title(page)));
        grids[page] = grid;
    }
}

void DialogWindow::Widgets::build_lists()
{
    for (const ListInfo& info : editor_dialog::lists()) {
        GtkWidget* combo = gtk_combo_box_text_new();
        g_signal_connect(combo, "changed", G_CALLBACK(+[](GtkComboBox* box, gpointer data) {
                             // The unary plus on the handler turns the lambda into a plain
                             // function pointer, which G_CALLBACK can cast. That works only
                             // without captures, so whatever the handler needs must come through
                             // data.
                             auto* s = static_cast<Slot*>(data);
                             // GTK gives -1 when no row is active. Emptying and refilling the
                             // combo box in a refresh can also emit this signal, and the model's
                             // hold on changes is what keeps those from counting as choices.
                             s->model->choose(List(s->id), gtk_combo_box_get_active(box));
                         }),
                         slot(int(info.list)));
        add_row(info.page, info.label, combo);
        lists.push_back({info.list, combo, {}});
        // Added inside the loop so that the check box lands directly below the list of places that
        // it affects.
        if (info.list == List::places) {
            show_inactive = gtk_check_button_new_with_label("Show inactive positions");
            g_signal_connect(show_inactive, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer data) {
                                 static_cast<Slot*>(data)->model->change_show_inactive_positions(
                                     gtk_toggle_button_get_active(b));
                             }),
                             slot(0));
            add_row(info.page, nullptr, show_inactive);
        }
    }
}

void DialogWindow::Widgets::build_tools()
{
    GtkWidget* frame = gtk_frame_new("Tool");
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_container_add(GTK_CONTAINER(frame), box);
    GtkWidget* first = nullptr;
    for (const ToolInfo& tool : editor_dialog::tools()) {
        // The first radio button starts the group and the rest join it through that widget, which
        // makes them exclude one another. The first is active from its creation, before its
        // handler is connected, so building the group chooses no tool.
        GtkWidget* radio = first ? gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(first), tool.label)
                                 : gtk_radio_button_new_with_label(nullptr, tool.label);
        if (!first)
            first = radio;
        g_signal_connect(radio, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer data) {
                             // Switching tools toggles two buttons, the one going off and the one
                             // coming on, and only the second may count. Going from
                             // texture_corners to paint_mask, the first signal returns here and
                             // the second calls choose_tool with id 2.
                             if (!gtk_toggle_button_get_active(b))
                                 return;
                             auto* s = static_cast<Slot*>(data);
                             s->model->choose_tool(Tool(s->id));
                         }),
                         slot(int(tool.tool)));
        gtk_box_pack_start(GTK_BOX(box), radio, FALSE, FALSE, 0);
    }
    add_row(Page::level, nullptr, frame);
    brush = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, brush_size_lowest, brush_size_highest, 1);
    g_signal_connect(brush, "value-changed", G_CALLBACK(+[](GtkRange* r, gpointer data) {
                         static_cast<Slot*>(data)->model->change_brush_size(gtk_range_get_value(r));
                     }),
                     slot(0));
    add_row(Page::level, "Brush size", brush);
}

void DialogWindow::Widgets::build_values()
{
    for (const FlagInfo& info : editor_dialog::flags()) {
        GtkWidget* check = gtk_check_button_new_with_label(info.label);
        g_signal_connect(check, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer data) {
                             auto* s = static_cast<Slot*>(data);
                             s->model->change_flag(Flag(s->id), gtk_toggle_button_get_active(b));
                         }),
                         slot(int(info.flag)));
        add_row(info.page, nullptr, check);
        flags.emplace_back(info.flag, check);
    }
    for (const NumberInfo& info : editor_dialog::numbers()) {
        GtkWidget* spin = gtk_spin_button_new_with_range(info.lowest, info.highest, info.step);
        // The constructor works out a number of decimals from the step; this replaces it with the
        // one the control's description gives.
        gtk_spin_button_set_digits(GTK_SPIN_BUTTON(spin), guint(info.digits));
        g_signal_connect(spin, "value-changed", G_CALLBACK(+[](GtkSpinButton* b, gpointer data) {
                             auto* s = static_cast<Slot*>(data);
                             s->model->change_number(Number(s->id), gtk_spin_button_get_value(b));
                         }),
                         slot(int(info.number)));
        add_row(info.page, info.label, spin);
        numbers.emplace_back(info.number, spin);
    }
    for (const TextInfo& info : editor_dialog::texts()) {
        GtkWidget* entry = gtk_entry_new();
        gtk_widget_set_tooltip_text(entry, "Enter applies the text");
        // The activate signal comes with Enter, not with each keystroke, and setting the text from
        // a refresh does not emit it.
        g_signal_connect(entry, "activate", G_CALLBACK(+[](GtkEntry* e, gpointer data) {
                             auto* s = static_cast<Slot*>(data);
                             s->model->change_text(Text(s->id), gtk_entry_get_text(e));
                         }),
                         slot(int(info.text)));
        add_row(info.page, info.label, entry);
        texts.emplace_back(info.text, entry);
    }
}

void DialogWindow::Widgets::build_dynamic_state()
{
    // The range 0 to 0 is only a start; each refresh sets it to the number of states the chosen
    // dynamic object has.
    dyn_obj_state = gtk_spin_button_new_with_range(0, 0, 1);
    g_signal_connect(dyn_obj_state, "value-changed", G_CALLBACK(+[](GtkSpinButton* b, gpointer data) {
                         static_cast<Slot*>(data)->model->change_dyn_obj_state(gtk_spin_button_get_value_as_int(b));
                     }),
                     slot(0));
    add_row(Page::dynamic, "State", dyn_obj_state);
}

// Makes the spin button for either the state or the reaction and files it in kind_controls, where
// refresh_kind_states finds it to set its range. Any control other than state is treated as the
// reaction, so a third use would need its own branch in the handler.
GtkWidget* DialogWindow::Widgets::kind_spin(KindControl control)
{
    GtkWidget* spin = gtk_spin_button_new_with_range(0, 0, 1);
    g_signal_connect(spin, "value-changed", G_CALLBACK(+[](GtkSpinButton* b, gpointer data) {
                         auto* s = static_cast<Slot*>(data);
                         const int value = gtk_spin_button_get_value_as_int(b);
                         if (KindControl(s->id) == KindControl::state)
                             s->model->choose_obj_state(value);
                         else
                             s->model->choose_reaction(value);
                     }),
                     slot(int(control)));
    kind_controls[control] = spin;
    return spin;
}

// Makes the combo box for either the event or the action. The row number is passed on as the type
// id, which holds only while the names are appended in the order of the ids, with none sorted or
// left out.
GtkWidget* DialogWindow::Widgets::kind_combo(KindControl control, const std::vector<std::string>& names)
{
    GtkWidget* combo = gtk_combo_box_text_new();
    for (const std::string& name : names)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), name.c_str());
    g_signal_connect(combo, "changed", G_CALLBACK(+[](GtkComboBox* box, gpointer data) {
                         auto* s = static_cast<Slot*>(data);
                         const int type = gtk_combo_box_get_active(box);
                         if (KindControl(s->id) == KindControl::event)
                             s->model->set_reaction_event(type);
                         else
                             s->model->set_reaction_action(type);
                     }),
                     slot(int(control)));
    kind_controls[control] = combo;
    return combo;
}

void DialogWindow::Widgets::build_kind_states()
{
    kind_name = gtk_entry_new();
    gtk_widget_set_tooltip_text(kind_name, "Enter looks the object kind up in the catalogue");
    g_signal_connect(kind_name, "activate", G_CALLBACK(+[](GtkEntry* e, gpointer data) {
                         static_cast<Slot*>(data)->model->find_obj_kind(gtk_entry_get_text(e));
                     }),
                     slot(0));
    // A refresh leaves this entry as typed. The label below it tells which kind was actually
    // found.
    add_row(Page::states, "Object kind", kind_name);
    kind_found = gtk_label_new("");
    gtk_widget_set_halign(kind_found, GTK_ALIGN_START);
    add_row(Page::states, nullptr, kind_found);
    add_row(Page::states, "State", kind_spin(KindControl::state));
    add_row(Page::states, "Reaction", kind_spin(KindControl::reaction));
    add_row(Page::states, "Event", kind_combo(KindControl::event, reaction_event_names()));
    add_row(Page::states, "Action", kind_combo(KindControl::action, reaction_action_names()));
    static const std::pair<KindControl, const char*> kind_buttons[] = {
        {KindControl::add_state, "Add state"},
        {KindControl::remove_last_state, "Remove last state"},
        {KindControl::add_reaction, "Add reaction"},
        {KindControl::remove_last_reaction, "Remove last reaction"},
    };
    for (const auto& [control, label] : kind_buttons) {
        GtkWidget* button = gtk_button_new_with_label(label);
        g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
                             auto* s = static_cast<Slot*>(data);
                             switch (KindControl(s->id)) {
                             // Only the four command buttons are connected to this handler, so the
                             // default covers the spin and combo values that share the enum.
                             case KindControl::add_state:
                                 s->model->add_obj_state();
                                 break;
                             case KindControl::remove_last_state:
                                 s->model->remove_last_obj_state();
                                 break;
                             case KindControl::add_reaction:
                                 s->model->add_reaction();
                                 break;
                             case KindControl::remove_last_reaction:
                                 s->model->remove_last_reaction();
                                 break;
                             default:
                                 break;
                             }
                         }),
                         slot(int(control)));
        add_button(Page::states, button);
        // Kept, unlike the buttons of build_buttons, because a refresh switches these on and off
        // with what the kind has.
        kind_controls[control] = button;
    }
}

// Must run inside the model's refresh, as it sets spin buttons and combo boxes whose handlers
// would otherwise change the catalogue or the choice.
void DialogWindow::Widgets::refresh_kind_states()
{
    const bool found = model.has_obj_kind();
    const std::string summary = !found ? std::string("no kind chosen")
                                       : model.obj_kind_name() + ": " + std::to_string(model.obj_state_count()) +
                                             " states, " + std::to_string(model.reaction_count()) +
                                             " reactions in the chosen state";
    gtk_label_set_text(GTK_LABEL(kind_found), summary.c_str());
    const auto set_spin = [](GtkWidget* spin, int count, int value) {
        // The range goes before the value because GTK clamps a value to the current range. With
        // three states and state 2 chosen the range becomes 0 to 2; setting the value first under
        // an old range of 0 to 0 would show 0. A count of 0 gives 0 to 0 and a greyed-out control.
        gtk_spin_button_set_range(GTK_SPIN_BUTTON(spin), 0, count > 0 ? count - 1 : 0);
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), value);
        gtk_widget_set_sensitive(spin, count > 0);
    };
    set_spin(kind_controls.at(KindControl::state), model.obj_state_count(), model.obj_state());
    set_spin(kind_controls.at(KindControl::reaction), model.reaction_count(), model.reaction());
    const bool has_reaction = model.reaction_count() > 0;
    // With no reaction chosen the model returns -1, which GTK takes as no active row, so the combo
    // box shows blank.
    gtk_combo_box_set_active(GTK_COMBO_BOX(kind_controls.at(KindControl::event)), model.reaction_event());
    gtk_combo_box_set_active(GTK_COMBO_BOX(kind_controls.at(KindControl::action)), model.reaction_action());
    gtk_widget_set_sensitive(kind_controls.at(KindControl::event), has_reaction);
    gtk_widget_set_sensitive(kind_controls.at(KindControl::action), has_reaction);
    gtk_widget_set_sensitive(kind_controls.at(KindControl::add_state), found);
    gtk_widget_set_sensitive(kind_controls.at(KindControl::remove_last_state), model.obj_state_count() > 0);
    // A reaction belongs to a state, so adding one needs at least one state, while adding a state
    // needs only a kind.
    gtk_widget_set_sensitive(kind_controls.at(KindControl::add_reaction), model.obj_state_count() > 0);
    gtk_widget_set_sensitive(kind_controls.at(KindControl::remove_last_reaction), has_reaction);
}

void DialogWindow::Widgets::build_buttons()
{
    for (const ButtonInfo& info : editor_dialog::buttons()) {
        GtkWidget* button = gtk_button_new_with_label(info.label);
        g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
                             auto* s = static_cast<Slot*>(data);
                             s->model->press(Button(s->id));
                         }),
                         slot(int(info.button)));
        add_button(info.page, button);
    }
}

namespace {

// What a file button asks for. One request serves every chooser its button opens, so the response
// handler reads it but does not delete it.
struct FileRequest {
    DialogModel* model;
    FileChoice choice;
};

// GTK hands over both the list and the strings in it. Each string is copied before it is freed,
// and the list's nodes are freed last, after the loop has followed their links. No selection gives
// an empty vector.
std::vector<std::string> chosen_files(GtkFileChooser* chooser)
{
    std::vector<std::string> out;
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    for (GSList* it = files; it; it = it->next) {
        out.emplace_back(static_cast<const char*>(it->data));
        g_free(it->data);
    }
    g_slist_free(files);
    return out;
}

void on_files_chosen(GtkDialog* dialog, gint response, gpointer data)
{
    auto* request = static_cast<FileRequest*>(data);
    // Cancelling and closing the chooser arrive as other responses and skip straight to the
    // destroy.
    if (response == GTK_RESPONSE_ACCEPT) {
        const std::vector<std::string> files = chosen_files(GTK_FILE_CHOOSER(dialog));
        switch (request->choice) {
        case FileChoice::objects_from_images:
            request->model->add_objects_from_images(files);
            break;
        case FileChoice::objects_from_a3d:
            request->model->add_objects_from_a3d(files);
            break;
        case FileChoice::shadow_from_image:
            if (!files.empty())
                request->model->add_shadow_from_image(files.front());
            break;
        }
    }
    // A response does not close a dialog that was opened without gtk_dialog_run, so it is
    // destroyed here whatever the answer was.
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Opens a file chooser that answers through its response signal: the game's frames go on
// while it is open, and the choice is handled on the frame that brings it.
void open_file_chooser(GtkWidget* parent, FileRequest* request)
{
    // Objects can be added several at a time, a shadow one at a time; this also picks the title.
    const bool many = request->choice != FileChoice::shadow_from_image;
    GtkWidget* chooser = gtk_file_chooser_dialog_new(
        many ? "Add objects" : "Add shadow", GTK_WINDOW(gtk_widget_get_toplevel(parent)), GTK_FILE_CHOOSER_ACTION_OPEN,
        "_Cancel", GTK_RESPONSE_CANCEL, "_Add", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), many);
    g_signal_connect(chooser, "response", G_CALLBACK(on_files_chosen), request);
    gtk_widget_show(chooser);
}

} // namespace

void DialogWindow::Widgets::build_file_buttons()
{
    static const struct {
        FileChoice choice;
        const char* label;
        Page page;
    } file_buttons[] = {
        {FileChoice::objects_from_images, "Add objects from images...", Page::level},
        {FileChoice::objects_from_a3d, "Add objects from a3d...", Page::level},
        {FileChoice::shadow_from_image, "Add shadow from image...", Page::shadow},
    };
    for (const auto& file_button : file_buttons) {
        GtkWidget* button = gtk_button_new_with_label(file_button.label);
        // Owned by the signal connection: the function passed as destroy notify deletes it when
        // GTK drops the handler's closure. That is why g_signal_connect_data is used, as
        // g_signal_connect takes no such function.
        auto* request = new FileRequest{&model, file_button.choice};
        // The request lives as long as its button.
        g_signal_connect_data(
            button, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer data) {
                open_file_chooser(GTK_WIDGET(b), static_cast<FileRequest*>(data));
            }),
            request, +[](gpointer data, GClosure*) { delete static_cast<FileRequest*>(data); }, GConnectFlags(0));
        add_button(file_button.page, button);
    }
}

void DialogWindow::Widgets::refresh_list(ListWidget& list)
{
    std::vector<std::string> entries = model.entries(list.list);
    GtkComboBoxText* combo = GTK_COMBO_BOX_TEXT(list.combo);
    // A long list is rebuilt only when it changed: the editor refreshes on every drag step.
    if (entries != list.shown) {
        gtk_combo_box_text_remove_all(combo);
        for (const std::string& entry : entries)
            gtk_combo_box_text_append_text(combo, entry.c_str());
        // Moved only after the loop above has read the entries.
        list.shown = std::move(entries);
    }
    // Done even when the entries are unchanged, since the choice can move by itself, and after a
    // rebuild because emptying the combo box loses its active row.
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), model.chosen_row(list.list));
}

void DialogWindow::Widgets::refresh()
{
    // All setting of widgets from data belongs inside this lambda. Outside it, each set value
    // would go back through the handlers as if the developer had made the change.
    model.refresh([this] {
        for (ListWidget& list : lists)
            refresh_list(list);
        for (const auto& [flag, check] : flags)
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check), model.flag(flag));
        // GTK clamps to the control's range, so a value outside it is shown as the nearest limit,
        // and the held-back signal keeps that limit from being written to the data block.
        for (const auto& [number, spin] : numbers)
            gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), model.number(number));
        for (const auto& [text, entry] : texts)
            gtk_entry_set_text(GTK_ENTRY(entry), model.text(text).c_str());
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(show_inactive), model.show_inactive_positions());
        gtk_range_set_value(GTK_RANGE(brush), model.brush_size());
        const int states = model.dyn_obj_state_count();
        // The range comes first here too: four states give 0 to 3, and no chosen object gives 0 to
        // 0.
        gtk_spin_button_set_range(GTK_SPIN_BUTTON(dyn_obj_state), 0, states > 0 ? states - 1 : 0);
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(dyn_obj_state), model.dyn_obj_state());
        refresh_kind_states();
    });
}

// Creates every widget at once but shows nothing. GTK has to be initialised before this runs.
DialogWindow::DialogWindow(DialogModel& model) : m_widgets(std::make_unique<Widgets>(model)) { m_widgets->build(); }

// The order matters. The model may live on, so its callback into the Widgets is dropped first.
// Destroying the window then takes the child widgets and their handlers with it while the slots
// still exist, and the slots are freed only afterwards, with m_widgets.
DialogWindow::~DialogWindow()
{
    m_widgets->model.set_on_own_change(nullptr);
    if (m_widgets->window)
        gtk_widget_destroy(m_widgets->window);
}

void DialogWindow::show()
{
    // Refreshed before it appears, so that the window opens with current values.
    m_widgets->refresh();
    gtk_widget_show(m_widgets->window);
    // Shown again, it comes above the level's window.
    if (GdkWindow* own = gtk_widget_get_window(m_widgets->window))
        gdk_window_raise(own);
}

void DialogWindow::hide()
{
    gtk_widget_hide(m_widgets->window);
    // Sends the hide request to the display server now instead of leaving it queued until events
    // are next handled.
    gdk_display_flush(gdk_display_get_default());
}

void DialogWindow::refresh() { m_widgets->refresh(); }

// Stands in for a GTK main loop: the signal handlers above run from inside these iterations, on
// the caller's thread. FALSE keeps an iteration from waiting when nothing is left. Should 250
// iterations' worth of events be waiting, 200 are run in this call and the other 50 stay queued
// for the next.
void DialogWindow::run_pending_events()
{
    for (int handled = 0; handled < max_events_per_frame && gtk_events_pending(); ++handled)
        gtk_main_iteration_do(FALSE);
}

} // namespace korvo::game::editor_dialog
