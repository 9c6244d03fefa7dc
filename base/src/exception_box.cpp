// The assertion box and the error box with the tail of the log file.
#include "k/exception.h"

#include "k/log.h"
#include "k/log_file.h"
#include "platform/os/message_box.h"
#include "k/recursive_mutex.h"

#include <fstream>
#include <mutex>

namespace korvo {
namespace {

const LogChannel& assertion_channel()
{
    static const LogChannel* channel = new LogChannel("assertion", log_kind_error);
    return *channel;
}

// Boxes of different threads come one after the other; a second failure on the
// thread that shows a box re-enters the lock and is reported as nested.
constinit korvo::RecursiveMutex g_assertion_lock;
int g_box_nesting = -1; // read and written under the lock only

platform::MessageBoxButtons buttons_of(int buttons)
{
    if (buttons == 7)
        return platform::MessageBoxButtons::abort_retry_ignore;
    if (buttons == 3)
        return platform::MessageBoxButtons::retry_cancel;
    return platform::MessageBoxButtons::ok;
}

int answer_code(platform::MessageBoxAnswer answer)
{
    switch (answer) {
    case platform::MessageBoxAnswer::cancel:
    case platform::MessageBoxAnswer::abort:
        return 1;
    case platform::MessageBoxAnswer::retry:
        return 2;
    case platform::MessageBoxAnswer::ignore:
        return 4;
    default:
        return 0;
    }
}

} // namespace

std::string recent_log_entries(const std::string& path)
{
    std::string out = "Recent log entries (\"" + path + "\"):\n";
    constexpr int slots = 10;
    constexpr std::streamsize line_size = 258;
    char ring[slots][line_size + 1] = {};
    int next = 0;
    std::ifstream in;
    if (!path.empty())
        in.open(path, std::ios_base::in);
    if (in.is_open()) {
        // The slot that takes the final failed read is part of the ring, so at most
        // the last 9 lines are shown; a longer line ends the reading.
        for (;;) {
            in.getline(ring[next % slots], line_size + 1);
            const bool ok = static_cast<bool>(in);
            ++next;
            if (!ok)
                break;
        }
        for (int i = 0; i < slots; ++i) {
            const char* line = ring[(next + i) % slots];
            if (line[0] != '\0') {
                out += line;
                out += '\n';
            }
        }
    }
    out += '\n';
    return out;
}

int report_error(const char* message, const char* title, int buttons, WindowHandle owner, const char* extra_text)
{
    try {
        if (!(buttons & 2) && !(buttons & 4))
            buttons &= ~1;
        platform::MessageBoxRequest request;
        request.title = title ? title : "";
        request.buttons = buttons_of(buttons);
        request.default_button = request.buttons == platform::MessageBoxButtons::ok ? platform::MessageBoxAnswer::ok
                                                                                     : platform::MessageBoxAnswer::retry;
        request.owner = owner;
        if (message) {
            request.text = message;
            request.text += "\n\n";
        }
        if (LogStream* stream = log_stream_of(default_info_channel))
            request.text += recent_log_entries(stream->buffer()->path());
        if (extra_text)
            request.text += extra_text;
        return answer_code(platform::show_message_box(request));
    } catch (const std::exception& e) {
        default_error_channel.entry() << "k::report_error() failed with std::exception: " << e.what() << std::endl;
    } catch (...) {
        default_error_channel.entry() << "k::report_error() failed" << std::endl;
    }
    return 1;
}

int report_exception(const std::exception& e, int buttons, WindowHandle owner, const char* extra_text)
{
    const std::string title = class_name_of(e);
    return report_error(e.what(), title.c_str(), buttons, owner, extra_text);
}

int show_assertion_message(const SourceLocation& where, const char* message)
{
    std::lock_guard<korvo::RecursiveMutex> lock(g_assertion_lock);
    ++g_box_nesting;
    if (g_box_nesting > 0) {
        --g_box_nesting;
        assertion_channel().entry() << "Nested failed assertion: \n    " << location_text(where)
                                    << (message ? message : "") << std::endl;
        return 1;
    }
    int r = 0;
    try {
        // A pending quit request is kept aside by the platform's box while it is up.
        std::string extra;
        if (where.file && *where.file)
            extra += std::string("File:     ") + where.file + "\n";
        if (where.line != 0)
            extra += "Line:     " + std::to_string(where.line) + "\n";
        if (where.function)
            extra += std::string("Function: ") + where.function + "\n";
        extra += "\nPress 'Abort'  to stop program execution\nPress 'Retry'  to debug program\n"
                 "Press 'Ignore' to continue program execution\n";
        r = report_error(message, "Assertion failed!", 7, nullptr, extra.c_str());
    } catch (...) {
        assertion_channel().entry() << "\n    " << location_text(where)
                                    << "\n    Unexpected exception within k::show_assertion_message()" << std::endl;
        g_box_nesting = -1;
        return 2;
    }
    --g_box_nesting;
    return r == 4 ? 1 : r == 2 ? 0 : 2;
}

} // namespace korvo
