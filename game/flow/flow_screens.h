#pragma once
// The screens around a level as the screen factory asks for them by name. The program
// files them with the shell's factory once at start-up (install_flow_screens); a test
// may hand register_flow_screens a registrar of its own.
//
// Every maker reports the pressed button through on_button with the factory's ids.
#include <functional>
#include <memory>
#include <string>

#include "game/shell/screen_factory.h"

namespace korvo::screens {
class Screen;
}

namespace korvo::game::flow {

enum FlowButton : int {
    flow_button_continue = shell::named_button_continue, // also: yes, restart, OK
    flow_button_options = shell::named_button_options,
    flow_button_exit = shell::named_button_exit,       // also: no, cancel
};

struct FlowScreenRequest {
    std::function<void(int button)> on_button;
    // The text a confirmation shows instead of its own (empty: its own).
    std::wstring text;
};

using FlowScreenMaker = std::function<std::shared_ptr<screens::Screen>(const FlowScreenRequest& request)>;
using FlowScreenRegistrar = std::function<void(const std::string& name, FlowScreenMaker maker)>;

// Files "game_pause", "game_break", "mission_failed" and "take_object". The restart
// confirmation and the message need the level itself and are made directly
// (create_confirm_level_restart_screen, create_game_message_screen).
void register_flow_screens(const FlowScreenRegistrar& registrar);
// The same with the shell's factory (register_named_screen).
void install_flow_screens();

} // namespace korvo::game::flow
