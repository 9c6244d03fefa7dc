/*
 * Makes the flow dialogs available by name. Each maker builds a dialog and turns its notify into a
 * button code for the request's on_button. Whoever asks for a screen thus needs no dialog type.
 */
#include "flow_screens.h"

#include "flow_dialogs.h"

namespace korvo::game::flow {

using shell::ScreenRequest;
using shell::register_named_screen;

namespace {

void report(const FlowScreenRequest& request, int button)
{
    if (request.on_button)
        request.on_button(button);
}

} // namespace

void register_flow_screens(const FlowScreenRegistrar& registrar)
{
    registrar("game_pause", [](const FlowScreenRequest& request) {
        auto screen = create_game_pause_screen();
        // The request is captured by value, because the notify runs long after this maker has
        // returned.
        screen->set_notify([request] { report(request, flow_button_continue); });
        return std::shared_ptr<screens::Screen>(screen);
    });
    registrar("game_break", [](const FlowScreenRequest& request) {
        auto screen = create_game_break_screen();
        // Only reports the button: the menu does not close itself, so the receiver of the code has
        // to do it.
        screen->set_notify([request](GameBreakScreen::ButtonId id) {
            switch (id) {
            case GameBreakScreen::id_continue: report(request, flow_button_continue); break;
            case GameBreakScreen::id_options: report(request, flow_button_options); break;
            case GameBreakScreen::id_exit: report(request, flow_button_exit); break;
            }
        });
        return std::shared_ptr<screens::Screen>(screen);
    });
    registrar("mission_failed", [](const FlowScreenRequest& request) {
        auto screen = create_mission_failed_screen();
        // The restart button is reported with the continue code.
        screen->set_notify([request](MissionFailedScreen::ButtonId) { report(request, flow_button_continue); });
        return std::shared_ptr<screens::Screen>(screen);
    });
    // No code is reported here; the answer leaves as a packet through the session's sender.
    registrar("take_object", [](const FlowScreenRequest& request) {
        auto screen = create_confirm_take_obj_screen();
        // An empty text leaves the dialog's own wording in place.
        if (!request.text.empty())
            screen->set_text(request.text);
        return std::shared_ptr<screens::Screen>(screen);
    });
}

void install_flow_screens()
{
    register_flow_screens([](const std::string& name, FlowScreenMaker maker) {
        // The maker is copied into the registered function, which outlives this call.
        register_named_screen(name, [maker](const ScreenRequest& request) {
            return maker(FlowScreenRequest{request.on_button, request.text});
        });
    });
}

} // namespace korvo::game::flow
