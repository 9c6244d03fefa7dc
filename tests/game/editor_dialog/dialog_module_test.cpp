// The built editing dialog (libeditor.so) loaded through the editor's bridge as the game
// loads it. It needs a display: without one (CI) the test is skipped, and so it is in the
// sanitizer build, where the window toolkit's own allocations kept for the process would
// read as leaks.
#include "game/editor/editor_callbacks.h"
#include "game/editor/editor_dll.h"
#include "platform/os/module.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using korvo::game::editor::EditorCallbacks;
using korvo::game::editor::EditorDll;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// The built module's path; empty when the build found no GTK to build it with.
#ifdef KORVO_EDITOR_DIALOG_MODULE
constexpr const char* built_dialog_path = KORVO_EDITOR_DIALOG_MODULE;
#else
constexpr const char* built_dialog_path = "";
#endif

EditorDll::Loader built_dialog()
{
    return [] {
        const std::filesystem::path path(built_dialog_path);
        return platform::os::Module::load_from(path.parent_path().string(), path.filename().string());
    };
}

TEST(EditorDialogModule, OpensRefreshesRunsItsEventsAndHidesThroughTheBridge)
{
    if (!*built_dialog_path)
        GTEST_SKIP() << "the dialog is not built (no GTK 3)";
    if (sanitized)
        GTEST_SKIP() << "the window toolkit keeps allocations for the process";
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no display to open the dialog on";

    EditorCallbacks table;
    table.place_entries = {{3, "apple"}, {8, "saw"}};
    table.place_id = 8;
    table.level_kind_names = {"game_objs", "caustic_lighting"};
    int selections = 0;
    table.select_place_by_id = [&] { ++selections; };
    {
        EditorDll dll(built_dialog());
        dll.set_callbacks(&table);
        dll.update(); // not loaded yet: nothing to run, and no load
        EXPECT_FALSE(dll.loaded());
        dll.show();
        ASSERT_TRUE(dll.loaded());
        const auto& entries = dll.entries();
        ASSERT_TRUE(entries.init && entries.inited && entries.show && entries.hide && entries.update);
        if (!entries.inited())
            GTEST_SKIP() << "the display " << display << " cannot be opened";
        ASSERT_TRUE(bool(table.editor_apply_params));
        // The editor's push after it changed the data block; the refresh sets the place
        // list's choice without selecting the place again.
        table.point = {100, 200};
        table.editor_apply_params();
        for (int frame = 0; frame < 20; ++frame)
            dll.update();
        EXPECT_EQ(selections, 0);
        dll.hide();
        dll.update();
        // The table goes with the editor: the dialog lets go of it and stays hidden.
        table.editor_apply_params = nullptr;
        entries.show();
        dll.update();
    }
    EXPECT_EQ(selections, 0);

    // The next level's bridge finds the same dialog, which takes that level's table.
    EditorCallbacks next_table;
    EditorDll next(built_dialog());
    next.set_callbacks(&next_table);
    next.show();
    ASSERT_TRUE(next.loaded());
    EXPECT_TRUE(next.entries().inited());
    ASSERT_TRUE(bool(next_table.editor_apply_params));
    next_table.editor_apply_params();
    next.update();
    next.hide();
}

} // namespace
