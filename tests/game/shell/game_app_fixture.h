#pragma once
// A headless game: a program folder in a temporary folder with the start-up files the
// game reads, a per-user folder of its own, no device and no sound. The process-wide
// paths, configurations, language, property registry, campaign file and data root come
// back after each test.
#include "engine/gui_app_fixture.h"

#include "data_access/user_paths.h"
#include "engine/gui/skin.h"
#include "engine/properties/property_registry.h"
#include "game/core/campaign/campaign_base.h"
#include "game/shell/game_app.h"
#include "support/current_folder.h"
#include "support/env_var.h"
#include "support/temp_dir.h"
#include "support/tga_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace korvo::test {

struct TestGame : korvo::game::shell::GameApp {
    explicit TestGame(const std::string& folder) : GameApp(folder)
    {
        set_want_device(false);
        set_no_sound(true);
        set_force_windowed(true);
        set_command_line({"-norecord"});
        // The clock outlives this part of the object: the game's own destructor still steps.
        set_clock([clock = m_clock] { return *clock; }, [clock = m_clock](int ms) { *clock += std::uint64_t(ms); });
    }
    void AlreadyRunning() override {}
    void step()
    {
        *m_clock += 16;
        UpdateApp();
    }
    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            step();
    }
    std::shared_ptr<std::uint64_t> m_clock = std::make_shared<std::uint64_t>(500000);
};

struct GameFixture : ::testing::Test {
    TempDir dir;
    std::filesystem::path program = dir / "program";
    EnvVar data_home{"XDG_DATA_HOME", (dir / "home").string().c_str()};
    CurrentFolder folder{(std::filesystem::create_directories(dir / "program"), dir / "program")};
    engine::PropertyManagerSelecterGuard selecter{engine::PropertyManagerSelecter::instance()};
    std::string language = engine::language();
    std::string campaign_language = game::core::campaign_language();
    std::string data_root = game::shell::data_root();

    GameFixture()
    {
        reset_globals();
        write("data/properties.xml", R"(<app ProdName="Hidden" ProductVersion="2.5"/>)");
        write("data/publisher.xml", R"(<path folder="pub"/>)");
        write("data/playlist.txt", "data/a.ogg\n");
        write("data/other.txt", "data/b.ogg\n");
        for (const char* language : {"en", "de"}) {
            const std::string code = language;
            write("data/" + code + ".xml", "<menu><window_name>Hidden " + code + "</window_name></menu>");
            write("data/skin_" + code + ".xml", "<menu><confirm-close-game type=\"question\"/></menu>");
        }
        write("data/common_skin.xml", "<menu/>");
        // One logo, so that the logo screen stays up until it is closed.
        write("data/logo/a.tga", solid_tga(2, 2, 0xFF00FF00u));
        write("data/resources.xml", R"(<ResourceManifest><Resources id="Init"/></ResourceManifest>)");
        // The music of the tests is the small playlist above.
        write("config/config.cfg.xml", R"(<root><data path="data/" music_playlist="data/playlist.txt"/></root>)");
    }
    ~GameFixture() override
    {
        reset_globals();
        engine::set_language(language);
        game::core::set_campaign_language(campaign_language);
        game::shell::set_data_root(data_root);
    }
    static void reset_globals()
    {
        reset_app_globals();
        engine::set_language("");
        game::shell::forget_publisher_folder();
        // Each start reads the campaign of its own program folder.
        game::core::forget_campaign_xml();
    }
    void write(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = program / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string read(const std::filesystem::path& path) const
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::unique_ptr<TestGame> start()
    {
        auto app = std::make_unique<TestGame>(program.string());
        EXPECT_TRUE(app->Init());
        return app;
    }
    std::filesystem::path save_root() const { return dir / "home" / "Korvo77" / "Hidden" / "pub"; }
};

} // namespace korvo::test
