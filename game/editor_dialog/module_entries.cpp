// The entry points through which the level editor's bridge drives the editing dialog.
// The module is built to stay in memory once loaded (GTK cannot be unloaded), so a
// second level's bridge finds the same dialog and hands it its own table.
#include "game/editor_dialog/dialog_model.h"
#include "game/editor_dialog/dialog_window.h"

#include <gtk/gtk.h>

#include <iostream>
#include <memory>
#include <utility>

namespace {

using korvo::game::editor_dialog::DialogModel;
using korvo::game::editor_dialog::DialogWindow;
using korvo::game::editor::EditorCallbacks;

struct Dialog {
    DialogModel model;
    std::unique_ptr<DialogWindow> window;
    bool gtk_tried = false;
    bool gtk_ready = false;
};

// Never destroyed: the window's toolkit stays until the process ends.
Dialog& dialog()
{
    static Dialog* instance = new Dialog;
    return *instance;
}

// The dialog's hold on a table: the editor keeps it in the table's refresh member, so the
// table's end (it goes with the editor) is the moment the dialog lets go of the table and
// hides, before any click could reach a table that is gone.
struct TableHold {
    EditorCallbacks* table = nullptr;
    ~TableHold()
    {
        Dialog& d = dialog();
        if (d.model.table() != table)
            return;
        d.model.attach(nullptr);
        if (d.window)
            d.window->hide();
    }
};

// The refresh member: copies of it share one hold.
struct Refresh {
    std::shared_ptr<TableHold> hold;
    void operator()() const
    {
        Dialog& d = dialog();
        if (d.window && d.model.table() == hold->table)
            d.window->refresh();
    }
};

bool start_gtk()
{
    Dialog& d = dialog();
    if (d.gtk_tried)
        return d.gtk_ready;
    d.gtk_tried = true;
    // The game reads numbers as C does; GTK must leave the process's locale alone.
    gtk_disable_setlocale();
    d.gtk_ready = gtk_init_check(nullptr, nullptr);
    if (!d.gtk_ready)
        std::cerr << "editor dialog: no display to open the window on; the level editor works by its keys" << std::endl;
    return d.gtk_ready;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void init_editor_dialog(EditorCallbacks* table)
{
    Dialog& d = dialog();
    // The member first: a hold it replaces may let go of the model's table as it goes.
    if (table) {
        auto hold = std::make_shared<TableHold>();
        hold->table = table;
        table->editor_apply_params = Refresh{std::move(hold)};
    }
    d.model.attach(table);
    if (start_gtk() && !d.window)
        d.window = std::make_unique<DialogWindow>(d.model);
}

__attribute__((visibility("default"))) bool inited_editor_dialog() { return dialog().window != nullptr; }

__attribute__((visibility("default"))) void show_editor_dialog()
{
    Dialog& d = dialog();
    if (d.window && d.model.table())
        d.window->show();
}

__attribute__((visibility("default"))) void hide_editor_dialog()
{
    if (dialog().window)
        dialog().window->hide();
}

// Once a frame, from the program's main thread: the window's pending events, the
// developer's changes among them, without waiting for more.
__attribute__((visibility("default"))) void update_editor_dialog()
{
    if (dialog().gtk_ready)
        DialogWindow::run_pending_events();
}
}
