#pragma once
// Modal message boxes. A box either goes to the screen or to a responder that
// logs it and answers at once, so that tests and headless runs never block. The
// screen is a backend the window layer installs (platform/window/message_box_screen.h):
// a program without a window answers every box automatically.
#include <functional>
#include <string>

namespace platform {

enum class MessageBoxButtons { ok, retry_cancel, abort_retry_ignore, ok_cancel };

enum class MessageBoxAnswer { none, ok, cancel, abort, retry, ignore };

struct MessageBoxRequest {
    std::string title;
    std::string text;
    MessageBoxButtons buttons = MessageBoxButtons::ok;
    MessageBoxAnswer default_button = MessageBoxAnswer::ok;
    void* owner = nullptr; // an SDL_Window*, or null
    // The texts of the OK and Cancel buttons when not "OK" and "Cancel" ("Send Report").
    std::string ok_label;
    std::string cancel_label;
};

using MessageBoxResponder = std::function<MessageBoxAnswer(const MessageBoxRequest&)>;

// Replaces the responder for every later box; an empty one restores the default
// (the screen, or the automatic answer when no screen can be used).
void set_message_box_responder(MessageBoxResponder responder);

// Shows a box on the screen; sets shown to false when it could not.
using MessageBoxScreen = MessageBoxAnswer (*)(const MessageBoxRequest& request, bool& shown);
// The screen backend for later boxes (null: none); answers the one it replaces.
MessageBoxScreen set_message_box_screen(MessageBoxScreen screen);

// The answer the automatic responder gives. none (the default) means: Ignore for
// Abort/Retry/Ignore, Cancel for Retry/Cancel and OK/Cancel, OK for OK. An answer the box does not
// offer falls back to that choice too.
void set_message_box_auto_answer(MessageBoxAnswer answer);

// True when boxes are answered automatically: KORVO_MESSAGEBOX is "auto" or names
// an answer ("ok", "cancel", "abort", "retry", "ignore"), SDL_VIDEODRIVER is
// "offscreen" or "dummy", or there is no display.
bool message_boxes_automatic();

// The automatic responder itself: logs the box on "platform.os" and answers.
MessageBoxAnswer auto_answer_message_box(const MessageBoxRequest& request);

// Shows the box through the responder, or on the screen; never throws.
MessageBoxAnswer show_message_box(const MessageBoxRequest& request);
// The same, telling whether the automatic responder gave the answer: nobody chose it, and
// a box whose answer must come from a person (consent to send data) takes it as no.
MessageBoxAnswer show_message_box(const MessageBoxRequest& request, bool& automatic);

const char* answer_name(MessageBoxAnswer answer);

} // namespace platform
