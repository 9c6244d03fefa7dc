/*
 * Shows message box requests as SDL boxes and turns the pressed button back into an answer. The
 * installer registers one function as the screen handler; that function builds the buttons, holds
 * back quit events while the box runs, and reports through its flag whether a box was shown. It
 * keeps no state between calls.
 */
#include "platform/window/message_box_screen.h"

#include "platform/os/log_sink.h"

#include <SDL.h>

#include <vector>

namespace platform {
namespace {

MessageBoxAnswer show_on_screen(const MessageBoxRequest& request, bool& shown)
{
    // Stays false until SDL reports success, so a caller can tell a failed box from an answered
    // one.
    shown = false;
    std::vector<SDL_MessageBoxButtonData> buttons;
    auto add = [&](MessageBoxAnswer answer, const char* text) {
        Uint32 flags = 0;
        if (answer == request.default_button)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        // In a box with a single OK button Escape has to pick that button, as there's no Cancel to
        // take it.
        if (answer == MessageBoxAnswer::cancel || request.buttons == MessageBoxButtons::ok)
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        // The answer's own number serves as the button id, which lets the cast at the end turn the
        // pressed id straight back.
        buttons.push_back({flags, static_cast<int>(answer), text});
    };
    switch (request.buttons) {
    case MessageBoxButtons::ok:
        add(MessageBoxAnswer::ok, request.ok_label.empty() ? "OK" : request.ok_label.c_str());
        break;
    case MessageBoxButtons::retry_cancel:
        add(MessageBoxAnswer::retry, "Retry");
        add(MessageBoxAnswer::cancel, "Cancel");
        break;
    case MessageBoxButtons::ok_cancel:
        add(MessageBoxAnswer::ok, request.ok_label.empty() ? "OK" : request.ok_label.c_str());
        add(MessageBoxAnswer::cancel, request.cancel_label.empty() ? "Cancel" : request.cancel_label.c_str());
        break;
    case MessageBoxButtons::abort_retry_ignore:
        add(MessageBoxAnswer::abort, "Abort");
        add(MessageBoxAnswer::retry, "Retry");
        add(MessageBoxAnswer::ignore, "Ignore");
        break;
    }
    // SDL gets bare pointers into request and buttons, so both must stay unchanged until the box
    // returns.
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_ERROR;
    data.window = static_cast<SDL_Window*>(request.owner);
    data.title = request.title.c_str();
    data.message = request.text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();

    // A pending quit request would end the box's own loop at once: keep it aside
    // while the box is up and put it back afterwards.
    std::vector<SDL_Event> quits;
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Event e;
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) == 1)
            quits.push_back(e);
    }
    int pressed = -1;
    const bool ok = SDL_ShowMessageBox(&data, &pressed) == 0;
    for (SDL_Event& e : quits)
        SDL_PushEvent(&e);
    if (!ok) {
        log(LogLevel::warning, "platform.os", "message box failed: %s", SDL_GetError());
        return MessageBoxAnswer::none;
    }
    shown = true;
    if (pressed < 0) // closed without a button: the escape choice
        return request.buttons == MessageBoxButtons::ok ? MessageBoxAnswer::ok : MessageBoxAnswer::cancel;
    return static_cast<MessageBoxAnswer>(pressed);
}

} // namespace

void install_screen_message_boxes() { set_message_box_screen(&show_on_screen); }

} // namespace platform
