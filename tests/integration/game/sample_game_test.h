#pragma once
// A program folder over the built sample data in a temporary folder, for the game run
// on SDL's offscreen video and dummy audio drivers with a per-user folder of its own and
// the game's screens installed. The application's globals, the main menu's maker, the
// property set-up, the current folder and the random generator come back after each test.
#include "engine/gui_app_fixture.h"
#include "engine/properties/property_registry.h"
#include "game/menu/menu_screens.h"
#include "game/shell/game_screen_system.h"
#include "k/random.h"
#include "support/current_folder.h"
#include "support/env_var.h"
#include "support/sample_data_links.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

namespace korvo::test {

class SampleGameTest : public ::testing::Test {
protected:
    SampleGameTest()
    {
        namespace fs = std::filesystem;
        link_sample_data(fs::path(SAMPLE_DATA_ROOT) / "data", program / "data");
        if (fs::exists(fs::path(SAMPLE_DATA_ROOT) / "fsdata"))
            fs::create_directory_symlink(fs::path(SAMPLE_DATA_ROOT) / "fsdata", program / "fsdata");
        reset_app_globals();
        game::menu::install_game_screens();
        game::menu::MainMenuScreen::reset_debug_start_for_tests();
    }
    ~SampleGameTest() override
    {
        game::shell::set_main_menu_maker({});
        reset_app_globals();
        Random::global().set_state(random_state);
    }

    TempDir dir, home;
    std::filesystem::path program = (std::filesystem::create_directories(dir / "program"), dir / "program");
    EnvVar video{"SDL_VIDEODRIVER", "offscreen"};
    EnvVar audio{"SDL_AUDIODRIVER", "dummy"};
    EnvVar data_home{"XDG_DATA_HOME", home.str().c_str()};
    CurrentFolder folder{std::filesystem::current_path()};
    engine::PropertyManagerSelecterGuard selecter{engine::PropertyManagerSelecter::instance()};
    std::uint32_t random_state = Random::global().state();
};

} // namespace korvo::test
