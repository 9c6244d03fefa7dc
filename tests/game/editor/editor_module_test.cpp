// The bridge to the editing dialog, with a stand-in module loaded the way the real one
// is: initialised once with the table, shown and hidden only when it says it has a
// dialog, and an absent module logged once and never retried.
#include "base/log_capture.h"
#include "game/editor/editor_callbacks.h"
#include "game/editor/editor_dll.h"
#include "platform/os/module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using korvo::game::editor::EditorCallbacks;
using korvo::game::editor::EditorDll;
using platform::os::Module;

// The stand-in module, and a second handle to it through which the test reads its journal.
struct StandInDialog {
    explicit StandInDialog(bool inited = true)
    {
        handle = load();
        if (handle)
            handle->function<void (*)(bool)>("test_editor_reset")(inited);
    }
    static std::unique_ptr<Module> load()
    {
        const std::filesystem::path path(KORVO_EDITOR_TEST_MODULE);
        return Module::load_from(path.parent_path().string(), path.filename().string());
    }
    std::string journal() const { return handle->function<const char* (*)()>("test_editor_journal")(); }
    int refreshes() const { return handle->function<int (*)()>("test_editor_refreshes")(); }
    std::unique_ptr<Module> handle;
};

int loads = 0;
EditorDll::Loader counting_loader()
{
    return [] {
        ++loads;
        return StandInDialog::load();
    };
}

TEST(EditorDll, InitialisesTheDialogOnceWithTheTableAndShowsAndHidesIt)
{
    StandInDialog dialog;
    ASSERT_NE(nullptr, dialog.handle);
    EditorCallbacks table;
    loads = 0;
    {
        EditorDll dll(counting_loader());
        dll.set_callbacks(&table);
        dll.show();
        dll.hide();
        dll.show();
        EXPECT_EQ(loads, 1);
        EXPECT_EQ(dialog.journal(), "init inited show inited hide inited show");
        // The dialog filled its refresh member; the editor's pushes reach it.
        ASSERT_TRUE(bool(table.editor_apply_params));
        table.editor_apply_params();
        EXPECT_EQ(dialog.refreshes(), 1);
        // Its code goes with the module: the table lets go of it before the bridge does.
        table.editor_apply_params = nullptr;
    }
}

TEST(EditorDll, RunsTheDialogsFrameOnlyOnceTheModuleIsLoaded)
{
    StandInDialog dialog;
    ASSERT_NE(nullptr, dialog.handle);
    EditorCallbacks table;
    loads = 0;
    EditorDll dll(counting_loader());
    dll.set_callbacks(&table);
    // The frame never loads the module: the developer's F4 or F5 does.
    dll.update();
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(dialog.journal(), "");
    dll.show();
    dll.update();
    dll.update();
    EXPECT_EQ(dialog.journal(), "init inited show update update");
    table.editor_apply_params = nullptr;
}

TEST(EditorDll, ADialogThatIsNotReadyIsInitialisedButNeverShown)
{
    StandInDialog dialog(false);
    ASSERT_NE(nullptr, dialog.handle);
    EditorCallbacks table;
    EditorDll dll(counting_loader());
    dll.set_callbacks(&table);
    dll.show();
    dll.hide();
    EXPECT_EQ(dialog.journal(), "init inited inited");
    table.editor_apply_params = nullptr;
}

TEST(EditorDll, WithoutATableTheDialogIsNotInitialised)
{
    StandInDialog dialog;
    korvo::test::LogCapture log;
    EditorDll dll(counting_loader());
    dll.show();
    EXPECT_EQ(dialog.journal(), "inited show");
    EXPECT_NE(log.text().find("EXPECT: m.callbacks"), std::string::npos);
}

TEST(EditorDll, AnAbsentModuleIsLoggedOnceAndNotRetried)
{
    korvo::test::LogCapture log;
    loads = 0;
    EditorDll dll([] {
        ++loads;
        return std::unique_ptr<Module>();
    });
    EditorCallbacks table;
    dll.set_callbacks(&table);
    dll.show();
    dll.hide();
    dll.show();
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(dll.loaded());
    const std::string text = log.text();
    const auto first = text.find("EXPECT: m.lib");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.find("EXPECT: m.lib", first + 1), std::string::npos);
}

TEST(EditorCallbacks, SixtyFourFunctionObjectsComeBeforeTheDataBlock)
{
    // The dialog finds the data block after the function objects, all of one size.
    EditorCallbacks table;
    const auto* start = reinterpret_cast<const char*>(&table);
    EXPECT_EQ(reinterpret_cast<const char*>(&table.point) - start,
              std::ptrdiff_t(korvo::game::editor::editor_callback_count * sizeof(std::function<void()>)));
    EXPECT_EQ(reinterpret_cast<const char*>(&table.editor_apply_params) - start,
              std::ptrdiff_t((korvo::game::editor::editor_callback_count - 1) * sizeof(std::function<void()>)));
    EXPECT_EQ(reinterpret_cast<const char*>(&table.select_place_by_id) - start,
              std::ptrdiff_t(15 * sizeof(std::function<void()>)));
    EXPECT_EQ(reinterpret_cast<const char*>(&table.delete_selected_place) - start,
              std::ptrdiff_t(30 * sizeof(std::function<void()>)));
}

} // namespace
