// A dialog with named buttons: each button is laid out by its own node below the
// dialog's, and a click closes the dialog first when the button says so, then runs
// the button's notify.
#include "game_app_fixture.h"

#include "engine/gui/text_button.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/game_screens.h"
#include "game/shell/session_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using korvo::game::shell::ScreenWithTextAndButtons;
using korvo::test::GameFixture;

TEST_F(GameFixture, a_dialog_button_closes_the_dialog_before_its_notify_when_it_says_so)
{
    struct Case {
        const char* button;
        bool closes;
    };
    for (const Case& c : {Case{"ok", true}, Case{"more", false}}) {
        SCOPED_TRACE(c.button);
        reset_globals();
        auto app = start();
        app->step();
        auto* screens = app->game_screen_system();
        auto dialog = std::make_shared<ScreenWithTextAndButtons>("menu/confirm-close-game");
        std::vector<std::string> heard;
        // What the notify sees of the dialog: whether its close is already asked for.
        auto notify = [&](const std::string& name) {
            return [&, name] { heard.push_back(name + (screens->changes_empty() ? " open" : " closing")); };
        };
        dialog->add_button("ok", notify("ok"), true);
        dialog->add_button("more", notify("more"), false);
        ASSERT_EQ(2u, dialog->button_count());
        EXPECT_EQ("menu/confirm-close-game/more", dialog->button(1)->skin_path());
        korvo::game::shell::push_modal_screen(dialog);
        app->step();
        ASSERT_EQ(dialog, screens->top());

        dialog->button(c.closes ? 0 : 1)->set_pressed(true);
        EXPECT_EQ(std::vector<std::string>{std::string(c.button) + (c.closes ? " closing" : " open")}, heard);
        app->step();
        EXPECT_EQ(!c.closes, screens->top() == dialog);
        dialog->on_button_click(7); // out of range: nothing
        EXPECT_EQ(1u, heard.size());
    }
}

} // namespace
