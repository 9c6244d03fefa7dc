/*
 * Decides who answers a modal message box and returns that answer. A request goes first to the
 * installed responder, then to the screen backend if boxes are not automatic, and last to the
 * automatic answer, which also steps in when the backend reports that it showed nothing. The
 * responder and the screen pointer are guarded by one mutex, held just long enough to copy them;
 * the preset automatic answer is a separate atomic.
 */
#include "platform/os/message_box.h"

#include "platform/os/log_sink.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {
namespace {

std::mutex g_mutex;
MessageBoxResponder g_responder;
MessageBoxScreen g_screen = nullptr;
std::atomic<MessageBoxAnswer> g_auto_answer{MessageBoxAnswer::none};

// Tells whether the box has a button for the answer. No button set contains none, so none is
// refused for all of them, which auto_answer_message_box relies on to reach its fallback.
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

// Matches the lower-case names exactly. Null and unknown text, "auto" included, give none.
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

// Hands back the previous backend so that a caller can put it back later.
MessageBoxScreen set_message_box_screen(MessageBoxScreen screen)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return std::exchange(g_screen, screen);
}

void set_message_box_auto_answer(MessageBoxAnswer answer) { g_auto_answer.store(answer); }

bool message_boxes_automatic()
{
    // The environment is read anew at each call, so a change made while the program runs counts
    // for the next box.
    const char* mode = std::getenv("KORVO_MESSAGEBOX");
    // A value that is neither "auto" nor an answer's name does not decide anything; the checks
    // below still do.
    if (mode && (std::strcmp(mode, "auto") == 0 || answer_from_name(mode) != MessageBoxAnswer::none))
        return true;
    if (env_is("SDL_VIDEODRIVER", "offscreen") || env_is("SDL_VIDEODRIVER", "dummy"))
        return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return !(x11 && *x11) && !(wayland && *wayland);
}

MessageBoxAnswer auto_answer_message_box(const MessageBoxRequest& request)
{
    // An answer set by the program wins over the one named in the environment.
    MessageBoxAnswer answer = g_auto_answer.load();
    if (answer == MessageBoxAnswer::none)
        answer = answer_from_name(std::getenv("KORVO_MESSAGEBOX"));
    // This catches both none and an answer the box lacks: "retry" on an OK/Cancel box becomes
    // Cancel, on an Abort/Retry/Ignore box it stays Retry.
    if (!offers(request.buttons, answer))
        answer = safe_answer(request.buttons);
    log(LogLevel::warning, "platform.os", "message box \"%s\" answered %s:\n%s", request.title.c_str(),
        answer_name(answer), request.text.c_str());
    return answer;
}

MessageBoxAnswer show_message_box(const MessageBoxRequest& request)
{
    bool automatic = false;
    return show_message_box(request, automatic);
}

MessageBoxAnswer show_message_box(const MessageBoxRequest& request, bool& automatic)
{
    automatic = false;
    MessageBoxResponder responder;
    {
        // The responder is copied under the lock and called after it is released. The mutex is not
        // recursive, so a responder that installs another one or shows a box itself would
        // otherwise deadlock.
        std::lock_guard<std::mutex> lock(g_mutex);
        responder = g_responder;
    }
    // Responders and backends may throw; the exception ends here as a logged error and the answer
    // none.
    try {
        if (responder)
            return responder(request);
        MessageBoxScreen screen;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            screen = g_screen;
        }
        if (screen && !message_boxes_automatic()) {
            // Starts false, so a backend that returns without setting it is taken as having shown
            // nothing, and its answer is dropped for the automatic one.
            bool shown = false;
            const MessageBoxAnswer answer = screen(request, shown);
            if (shown)
                return answer;
        }
        automatic = true;
        return auto_answer_message_box(request);
    } catch (...) {
        log(LogLevel::error, "platform.os", "message box responder failed");
        return MessageBoxAnswer::none;
    }
}

} // namespace platform
