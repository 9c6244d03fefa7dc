// A stand-in for the level editor's editing dialog, loaded by tests the way the bridge
// loads the real one. It keeps a journal of the entry points called, fills the table's
// refresh member as a dialog does, and lets the test press its "buttons": calls of table
// members as the dialog's controls make them.
#include "game/editor/editor_callbacks.h"

#include <string>

namespace {

struct Dialog {
    korvo::game::editor::EditorCallbacks* table = nullptr;
    std::string journal;
    bool inited = true;
    int refreshes = 0;
};

Dialog& dialog()
{
    static Dialog instance;
    return instance;
}

void note(const char* what)
{
    if (!dialog().journal.empty())
        dialog().journal += ' ';
    dialog().journal += what;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void init_editor_dialog(korvo::game::editor::EditorCallbacks* table)
{
    note("init");
    dialog().table = table;
    if (table)
        table->editor_apply_params = [] { ++dialog().refreshes; };
}

__attribute__((visibility("default"))) bool inited_editor_dialog()
{
    note("inited");
    return dialog().inited;
}

__attribute__((visibility("default"))) void show_editor_dialog() { note("show"); }

__attribute__((visibility("default"))) void hide_editor_dialog() { note("hide"); }

__attribute__((visibility("default"))) void update_editor_dialog() { note("update"); }

// ---- for the test, through a second handle to the same loaded module ----

__attribute__((visibility("default"))) const char* test_editor_journal() { return dialog().journal.c_str(); }

__attribute__((visibility("default"))) int test_editor_refreshes() { return dialog().refreshes; }

__attribute__((visibility("default"))) void test_editor_reset(bool inited)
{
    dialog() = Dialog{};
    dialog().inited = inited;
}

// The dialog's "select by id" button: the id written into the data block, then member 15.
__attribute__((visibility("default"))) bool test_editor_select_place(int id)
{
    if (!dialog().table || !dialog().table->select_place_by_id)
        return false;
    dialog().table->place_id = id;
    dialog().table->select_place_by_id();
    return true;
}

// The dialog's pointer-tool buttons (members 1 to 5).
__attribute__((visibility("default"))) bool test_editor_set_tool(int tool)
{
    if (!dialog().table || tool < 0 || tool > 4 || !dialog().table->set_obj_edit_mode[tool])
        return false;
    dialog().table->set_obj_edit_mode[tool]();
    return true;
}
}
