#pragma once
// The game's program as one function: the command line, the log silencing, the crash
// handler, the screen factories, the application's life and what follows it (the skin's
// texts written back, the edited text spots' groups dropped, the publisher's shortcuts
// opened).
// main() is this function with no hooks; a test runs the very same path with hooks
// that make its own application and drive it instead of the main loop.
//
//   korvo_game [--data FOLDER] [--frames N]
//
// FOLDER is where the game runs from: it holds "data/" (or "main.pak") and gets the
// "config" folder; by default the build folder's data root, else the executable's own
// folder. With --frames the program ends after N steps (headless runs and the start-up
// benchmark).
#include <functional>
#include <memory>
#include <string>

namespace korvo::game::shell {
class GameApp;
}

namespace korvo::game {

struct GameMainHooks {
    // Makes the application for the program folder; steps is the --frames count (-1:
    // none). By default a GameApp that ends after that many steps, and only that one
    // installs the crash handler (keeping its reports in the save folder): a test's
    // process keeps its sanitizers' own reports.
    std::function<std::unique_ptr<shell::GameApp>(const std::string& folder, long steps)> make_app;
    // Runs the started application in place of its main loop.
    std::function<void(shell::GameApp&)> run;
};

// The program's exit code: 0 after a normal end, 2 for a bad command line, -1 when the
// start-up or the loop raised.
int game_main(int argc, const char* const* argv, const GameMainHooks& hooks = {});

} // namespace korvo::game
