#pragma once
// The headless game started past its logo with the menu layer's screens installed, and
// the few steps the menu's tests share: naming the first player, reading the top screen
// and giving the players' screens a skin with a font, so that their list and name box
// measure what they show.
#include "game/menu/menu_screens.h"
#include "game/menu/player_screens.h"
#include "game/shell/game_app_fixture.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/session_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace korvo::test {

// The menu layer's main menu for the test's scope, the shell's after it; the process's
// debug start is forgotten on both sides.
struct MenuScreensScope {
    MenuScreensScope()
    {
        game::menu::install_menu_screens();
        game::menu::MainMenuScreen::reset_debug_start_for_tests();
    }
    ~MenuScreensScope()
    {
        game::shell::set_main_menu_maker({});
        game::menu::MainMenuScreen::reset_debug_start_for_tests();
    }
};

struct MenuFixture : GameFixture {
    MenuScreensScope scope;

    // Every character of the players' font is this wide.
    static constexpr int char_width = 10;
    // The list's lines fit within its width less the list's margin.
    static constexpr int list_width = 240;

    // Starts the game and takes the logo away, so that the menu becomes the top screen.
    std::unique_ptr<TestGame> start_past_logo()
    {
        auto app = start();
        app->step();
        app->step();
        game::shell::pop_screen();
        app->step();
        app->step();
        return app;
    }
    template <class Screen> static Screen* top_as(TestGame& app)
    {
        return dynamic_cast<Screen*>(app.game_screen_system()->top().get());
    }
    // Names the first player in the dialog the first start shows; the menu then on top,
    // or null (a failure logged) when either is missing.
    static game::menu::MainMenuScreen* name_first_player(TestGame& app, const wchar_t* name)
    {
        auto* first = top_as<game::menu::NewPlayerScreen>(app);
        if (!first) {
            ADD_FAILURE() << "no dialog for the first player's name";
            return nullptr;
        }
        first->set_name(name);
        EXPECT_TRUE(first->accept());
        app.step();
        auto* main_menu = top_as<game::menu::MainMenuScreen>(app);
        EXPECT_NE(nullptr, main_menu);
        return main_menu;
    }
    // Steps until a Screen is on top (its loading screen gone); null after the steps.
    template <class Screen> static Screen* step_to(TestGame& app, int steps = 10)
    {
        for (int i = 0; i < steps; ++i) {
            if (auto* screen = top_as<Screen>(app))
                return screen;
            app.step();
        }
        return top_as<Screen>(app);
    }

    // The players' screens with a font of char_width pixels a character for the list and
    // the name box, the menu's Players, Records and Quit, and the line naming who plays;
    // extra_config goes into the application configuration's root.
    void write_player_screens_data(const std::string& extra_config = {})
    {
        std::string chars, widths;
        for (const char* range : {"AZ", "az", "09"})
            for (char c = range[0]; c <= range[1]; ++c) {
                chars += std::string(" \"") + c + "\"";
                widths += " " + std::to_string(char_width);
            }
        chars += " \" \" \".\"";
        widths += " " + std::to_string(char_width) + " " + std::to_string(char_width);
        write("data/fonts/sheet.tga", solid_tga(16, 16, 0xFFFFFFFFu));
        write("data/fonts/players.txt", "SetDefaultPointSize 12\nCreateLayer Main\nLayerSetImage Main \"sheet.tga\"\n"
                                        "LayerSetAscent Main 12\nLayerSetCharWidths Main [" +
                                            chars + "] [" + widths + "]\n");
        // The list's font comes with the list's own group, as in the game's resource list.
        write("data/resources.xml", R"(<ResourceManifest><Resources id="Init">
            <Font id="menu/new-player/edit/font" path="data/fonts/players.txt"/></Resources>
            <Resources id="select_player">
            <Font id="menu/select-player/list-box/font" path="data/fonts/players.txt"/>
            </Resources></ResourceManifest>)");
        write("data/skin_en.xml", R"(<menu><confirm-close-game type="question"/><main>
            <player position="0,380" dimensions="1024,24"/>
            <players position="412,480" dimensions="200,40"/>
            <records position="412,540" dimensions="200,40"/>
            <exit position="412,600" dimensions="200,40"/>
            </main>
            <select-player position="302,204" dimensions="420,360">
              <list-box position="40,64" dimensions=")" +
                                      std::to_string(list_width) + R"(,200"/>
              <ok position="20,300" dimensions="120,36"/>
              <new-player position="150,300" dimensions="120,36"/>
              <remove-player position="280,300" dimensions="120,36"/>
            </select-player>
            <new-player position="302,284" dimensions="420,200">
              <edit position="90,88" dimensions="240,32"/>
              <ok position="60,144" dimensions="120,36"/>
              <cancel position="240,144" dimensions="120,36"/>
            </new-player>
            <confirm-remove-player position="302,284" dimensions="420,200">
              <ok position="60,144" dimensions="120,36"/>
              <cancel position="240,144" dimensions="120,36"/>
            </confirm-remove-player></menu>)");
        write("data/en.xml", "<menu><main><player>Playing: %name%</player></main></menu>");
        write("config/config.cfg.xml",
              R"(<root><data path="data/" music_playlist="data/playlist.txt"/>)" + extra_config + "</root>");
    }
};

} // namespace korvo::test
