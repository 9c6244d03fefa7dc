#include "platform/os/message_box.h"

#include "platform/os/log_sink.h"

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace platform {
namespace {

std::mutex g_mutex;
MessageBoxResponder g_responder;
std::atomic<MessageBoxAnswer> g_auto_answer{MessageBoxAnswer::none};

bool offers(MessageBoxButtons buttons, MessageBoxAnswer answer)
{
    switch (buttons) {
    case MessageBoxButtons::ok:
        return answer == MessageBoxAnswer::ok;
    case MessageBoxButtons::retry_cancel:
        return answer == MessageBoxAnswer::retry || answer == MessageBoxAnswer::cancel;
    case MessageBoxButtons::ok_cancel:
        return answer == MessageBoxAnswer::ok || answer == MessageBoxAnswer::cancel;
    case MessageBoxButtons::abort_retry_ignore:
        return answer == MessageBoxAnswer::abort || answer == MessageBoxAnswer::retry ||
               answer == MessageBoxAnswer::ignore;
    }
    return false;
}

// The answer that lets the program go on without ending or debugging it.
MessageBoxAnswer safe_answer(MessageBoxButtons buttons)
{
    switch (buttons) {
    case MessageBoxButtons::abort_retry_ignore:
        return MessageBoxAnswer::ignore;
    case MessageBoxButtons::retry_cancel:
    case MessageBoxButtons::ok_cancel:
        return MessageBoxAnswer::cancel;
    case MessageBoxButtons::ok:
        break;
    }
    return MessageBoxAnswer::ok;
}

MessageBoxAnswer answer_from_name(const char* name)
{
    static const struct {
        const char* name;
        MessageBoxAnswer answer;
    } names[] = {{"ok", MessageBoxAnswer::ok},       {"cancel", MessageBoxAnswer::cancel},
                 {"abort", MessageBoxAnswer::abort}, {"retry", MessageBoxAnswer::retry},
                 {"ignore", MessageBoxAnswer::ignore}};
    if (name)
        for (const auto& n : names)
            if (std::strcmp(name, n.name) == 0)
                return n.answer;
    return MessageBoxAnswer::none;
}

bool env_is(const char* name, const char* value)
{
    const char* v = std::getenv(name);
    return v && std::strcmp(v, value) == 0;
}

MessageBoxAnswer show_on_screen(const MessageBoxRequest& request, bool& shown)
{
    shown = false;
    std::vector<SDL_MessageBoxButtonData> buttons;
    auto add = [&](MessageBoxAnswer answer, const char* text) {
        Uint32 flags = 0;
        if (answer == request.default_button)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (answer == MessageBoxAnswer::cancel || request.buttons == MessageBoxButtons::ok)
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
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

const char* answer_name(MessageBoxAnswer answer)
{
    switch (answer) {
    case MessageBoxAnswer::none: return "none";
    case MessageBoxAnswer::ok: return "ok";
    case MessageBoxAnswer::cancel: return "cancel";
    case MessageBoxAnswer::abort: return "abort";
    case MessageBoxAnswer::retry: return "retry";
    case MessageBoxAnswer::ignore: return "ignore";
    }
    return "none";
}

void set_message_box_responder(MessageBoxResponder responder)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_responder = std::move(responder);
}

void set_message_box_auto_answer(MessageBoxAnswer answer) { g_auto_answer.store(answer); }

bool message_boxes_automatic()
{
    const char* mode = std::getenv("KORVO_MESSAGEBOX");
    if (mode && (std::strcmp(mode, "auto") == 0 || answer_from_name(mode) != MessageBoxAnswer::none))
        return true;
    if (env_is("SDL_VIDEODRIVER", "offscreen") || env_is("SDL_VIDEODRIVER", "dummy"))
        return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(x11 && *x11) && !(wayland && *wayland);
}

MessageBoxAnswer auto_answer_message_box(const MessageBoxRequest& request)
{
    MessageBoxAnswer answer = g_auto_answer.load();
    if (answer == MessageBoxAnswer::none)
        answer = answer_from_name(std::getenv("KORVO_MESSAGEBOX"));
    if (!offers(request.buttons, answer))
        answer = safe_answer(request.buttons);
    log(LogLevel::warning, "platform.os", "message box \"%s\" answered %s:\n%s", request.title.c_str(),
        answer_name(answer), request.text.c_str());
    return answer;
}

MessageBoxAnswer show_message_box(const MessageBoxRequest& request)
{
    MessageBoxResponder responder;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        responder = g_responder;
    }
    try {
        if (responder)
            return responder(request);
        if (!message_boxes_automatic()) {
            bool shown = false;
            const MessageBoxAnswer answer = show_on_screen(request, shown);
            if (shown)
                return answer;
        }
        return auto_answer_message_box(request);
    } catch (...) {
        log(LogLevel::error, "platform.os", "message box responder failed");
        return MessageBoxAnswer::none;
    }
}

} // namespace platform
