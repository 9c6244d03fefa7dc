// At exit the publisher's shortcuts beside the program ("play.url", "Homepage.url")
// are opened when they hold a web link; no program is ever started.
//
// The program logs nothing unless a ".log.ini" beside it opens channels.
#include "game/main/game_main.h"

#include "game/shell/game_app.h"
#include "game/menu/menu_screens.h"

#include "engine/crash_upload.h"
#include "engine/gui/skin.h"
#include "engine/properties/property_registry.h"
#include "engine/properties/property_tree.h"
#include "k/crash.h"
#include "k/io/file.h"
#include "k/log.h"
#include "platform/os/paths.h"
#include "platform/os/shell.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

namespace {

class TimedGame : public korvo::game::shell::GameApp {
public:
    TimedGame(std::string folder, long steps) : GameApp(std::move(folder)), m_steps(steps) {}
    bool should_quit() override
    {
        if (m_steps >= 0 && ++m_done >= m_steps)
            return true;
        return GameApp::should_quit();
    }

private:
    long m_steps;
    long m_done = 0;
};

std::string default_folder()
{
    const std::filesystem::path program = std::filesystem::path(platform::executable_path()).parent_path();
    const std::filesystem::path build = program.parent_path().parent_path();
    for (const auto& candidate : {build, program, program.parent_path()})
        if (std::filesystem::exists(candidate / "main.pak") || std::filesystem::exists(candidate / "data"))
            return candidate.string();
    return program.string();
}

// The language groups of edited text spots live only while the game runs.
void erase_text_spot_groups()
{
    const korvo::engine::Skin* common = korvo::engine::common_skin();
    korvo::properties::PropertyManager* manager = korvo::engine::lang_property_manager();
    if (!common || !manager)
        return;
    const std::string prefix = common->string("menu/textspotprop_path", "value", "");
    if (prefix.empty())
        return;
    for (const auto& group : manager->groups()) {
        const std::string& name = group->name();
        if (name.compare(0, prefix.size(), prefix) == 0 && manager->properties(name))
            manager->erase_properties(name);
    }
}

void open_publisher_files()
{
    for (const char* file : {"play.url", "Homepage.url"})
        if (korvo::file_exists(file))
            platform::os::shell_open(file);
}

} // namespace

namespace korvo::game {

int game_main(int argc, const char* const* argv, const GameMainHooks& hooks)
{
    // A player's run writes no log at all: every channel, soft check and trace line is
    // dropped from here on. A developer opens channels again with a ".log.ini" beside
    // the program, whose gate section ("!") is read at the first entry.
    korvo::set_log_levels(korvo::log_kind_error | korvo::log_kind_warning | korvo::log_kind_info, INT_MIN + 1);
    std::string folder;
    long steps = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--data" && i + 1 < argc)
            folder = argv[++i];
        else if (arg == "--frames" && i + 1 < argc)
            steps = std::strtol(argv[++i], nullptr, 10);
        else {
            std::fprintf(stderr, "usage: korvo_game [--data FOLDER] [--frames N]\n");
            return 2;
        }
    }
    if (folder.empty())
        folder = default_folder();
    // A crash from here on writes its dump and call stack (only the program's own
    // application gets the handler, see GameMainHooks).
    if (!hooks.make_app)
        korvo::install_crash_handler();

    // The screens of the layers above the shell are made through its screen factory.
    korvo::game::menu::install_game_screens();
    std::unique_ptr<shell::GameApp> app;
    try {
        if (hooks.make_app) {
            app = hooks.make_app(folder, steps);
        } else {
            app = std::make_unique<TimedGame>(folder, steps);
            // With the save folder known, a crash also keeps a report there, which the
            // next start offers to send.
            korvo::engine::install_crash_reporting(app->save_root());
        }
        if (app && app->Init()) {
            if (hooks.run)
                hooks.run(*app);
            else
                app->main_loop();
        }
    } catch (const std::exception& e) {
        korvo::report_exception(e, 1, nullptr, nullptr);
        app.reset();
        return -1;
    }
    if (const korvo::engine::Skin* skin = korvo::engine::skin())
        skin->save_texts();
    erase_text_spot_groups();
    app.reset();
    open_publisher_files();
    return 0;
}

} // namespace korvo::game
