// Exceptions, error-description chains and the throw handler.
#include "k/exception.h"

#include "k/log.h"
#include "platform/os/debugger.h"
#include "platform/os/system.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <memory>
#include <stdexcept>
#include <zlib.h>

namespace korvo {
namespace {

// The handler's channels live as long as the process: a throw during static
// construction or destruction of another unit still finds them.
const LogChannel& exception_channel()
{
    static const LogChannel* channel = new LogChannel("exception", log_kind_error);
    return *channel;
}

// Appends text (cut to the room left) at buffer + written; answers the new count.
std::size_t append(char* buffer, std::size_t length, std::size_t written, const char* text)
{
    if (!text || written + 1 >= length)
        return written;
    const std::size_t room = length - 1 - written;
    const std::size_t n = std::min(room, std::strlen(text));
    std::memcpy(buffer + written, text, n);
    written += n;
    buffer[written] = '\0';
    return written;
}

void copy_text(char* buffer, const char* text)
{
    buffer[0] = '\0';
    if (text)
        append(buffer, Exception::buffer_size, 0, text);
}

bool env_flag(const char* name)
{
    const char* value = std::getenv(name);
    return value && (std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0);
}

} // namespace

bool interactive_assertions = env_flag("KORVO_INTERACTIVE_ASSERTIONS");

std::string class_name(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                      &std::free);
    return std::string("class ") + (status == 0 && demangled ? demangled.get() : type.name());
}

std::string location_text(const SourceLocation& where)
{
    std::string out;
    if (where.file && *where.file)
        out += std::string(where.file) + "(" + std::to_string(where.line) + ") : ";
    if (where.function && *where.function)
        out += std::string(where.function) + " : ";
    return out;
}

// --- error descriptions ---------------------------------------------------------

std::size_t ErrorInfo::format(char* buffer, std::size_t length) const
{
    if (!buffer || length == 0)
        return 0;
    buffer[0] = '\0';
    return format_base(buffer, length, 0);
}

std::size_t ErrorInfo::format_base(char* buffer, std::size_t length, std::size_t written) const
{
    if (!buffer || length == 0)
        return 0;
    if (written >= length)
        written = length - 1;
    buffer[written] = '\0';
    if (m_inner && written + 1 < length)
        written += m_inner->format(buffer + written, length - written);
    if (m_context && *m_context) {
        written = append(buffer, length, written, " ('");
        written = append(buffer, length, written, m_context);
        written = append(buffer, length, written, "')");
    }
    return written;
}

std::size_t TextualErrorInfo::format(char* buffer, std::size_t length) const
{
    if (!buffer || length == 0)
        return 0;
    buffer[0] = '\0';
    const std::size_t written = append(buffer, length, 0, m_message);
    return format_base(buffer, length, written);
}

SystemErrorInfo::SystemErrorInfo(int code, const char* context, const ErrorInfo* inner)
    : ErrorInfo(context, inner), m_code(code ? code : platform::last_error())
{
}

void SystemErrorInfo::set_code(int code) { m_code = code ? code : platform::last_error(); }

std::size_t SystemErrorInfo::format(char* buffer, std::size_t length) const
{
    if (!buffer || length == 0)
        return 0;
    buffer[0] = '\0';
    const std::string text = platform::error_text(m_code);
    const std::size_t written = append(buffer, length, 0, text.c_str());
    return format_base(buffer, length, written);
}

namespace io {
std::size_t ZipError::format(char* buffer, std::size_t length) const
{
    if (!buffer || length == 0)
        return 0;
    buffer[0] = '\0';
    const char* text = zError(m_code);
    std::size_t written = append(buffer, length, 0, ": ");
    written = append(buffer, length, written, text ? text : "");
    return format_base(buffer, length, written);
}
} // namespace io

// --- exceptions -----------------------------------------------------------------

Exception::Exception() { m_text[0] = '\0'; }

Exception::Exception(const char* text) { copy_text(m_text, text); }

Exception::Exception(const std::string& text) { copy_text(m_text, text.c_str()); }

Exception::Exception(const ErrorInfo& info)
{
    m_text[0] = '\0';
    info.format(m_text, buffer_size);
}

const char* Exception::what() const noexcept
{
    if (m_text[0] == '\0') {
        try {
            describe(m_text);
        } catch (...) {
            m_text[0] = '\0';
        }
    }
    return m_text;
}

void Exception::describe(char* buffer) const { copy_text(buffer, class_name_of(*this).c_str()); }

void FactoryExc::describe(char* buffer) const
{
    std::snprintf(buffer, buffer_size, "Factory<%s> not found", m_name.c_str());
}

// --- the throw handler ----------------------------------------------------------

namespace {
int answer_of_box(const SourceLocation& where, const char* message)
{
    return interactive_assertions ? show_assertion_message(where, message) : 1;
}

bool act_on(int answer)
{
    if (answer == 0)
        return true;
    if (answer == 2)
        std::raise(SIGABRT);
    return false;
}
} // namespace

bool handle_throw(const SourceLocation& where, const std::exception& e)
{
    const int answer = answer_of_box(where, e.what());
    exception_channel().entry() << class_name_of(e) << "\n    " << location_text(where) << "\n    " << e.what()
                                << std::endl;
    return act_on(answer);
}

bool handle_unknown_throw(const SourceLocation& where)
{
    const int answer = answer_of_box(where, "Unknown Exception");
    exception_channel().entry() << "Unknown Exception: " << "    " << location_text(where) << "..." << std::endl;
    return act_on(answer);
}

void debug_break() { platform::debug_break(); }

void throw_logic_error(const SourceLocation& where, const char* message) { raise(where, std::logic_error(message ? message : "")); }

void throw_domain_error(const SourceLocation& where, const char* message) { raise(where, std::domain_error(message ? message : "")); }

void throw_runtime_error(const SourceLocation& where, const char* message)
{
    raise(where, std::runtime_error(message ? message : ""));
}

void throw_exception(const char* message) { throw Exception(message); }

} // namespace korvo
