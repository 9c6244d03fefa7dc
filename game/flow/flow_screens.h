#pragma once
// The screens around a level as the screen factory asks for them by name. The shell's
// factory cannot see this layer, so the program hands this registration a function
// that files each maker under its name (the factory's own registration):
//
//   register_flow_screens([](const std::string& name, FlowScreenMaker maker) {
//       register_named_screen(name, [maker](const ScreenRequest& r) {
//           return maker({r.on_button, r.text});
//       });
//   });
//
// Every maker reports the pressed button through on_button with the shared ids below.
#include <functional>
#include <memory>
#include <string>

namespace korvo::screens {
class Screen;
}

namespace korvo::game::gui {

enum FlowButton : int {
    flow_button_continue = 0, // also: yes, restart, OK
    flow_button_options = 1,
    flow_button_exit = 2,     // also: no, cancel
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

} // namespace korvo::game::gui
