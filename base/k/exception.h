#pragma once
// Exceptions with chained error descriptions, and the one throw handler that every
// throwing site of the library passes through before the exception leaves it.
#include <cstddef>
#include <exception>
#include <string>
#include <typeinfo>
#include <utility>

namespace korvo {

// Where a throw happens. Passed by reference; never kept beyond the call.
struct SourceLocation {
    const char* file = nullptr;
    int line = 0;
    const char* function = nullptr;
};

#define KORVO_HERE (::korvo::SourceLocation{__FILE__, __LINE__, __func__})

// The dynamic class name spelled the same on every compiler:
// "class " followed by the fully qualified name ("class korvo::io::Failure").
std::string class_name(const std::type_info& type);
template <class T>
std::string class_name_of(const T& object) { return class_name(typeid(object)); }

// One link of an error-description chain. Links live in the frame of the code that
// detects the error; nothing in a chain is owned by another link.
class ErrorInfo {
public:
    explicit ErrorInfo(const char* context = nullptr, const ErrorInfo* inner = nullptr)
        : m_context(context), m_inner(inner) {}
    virtual ~ErrorInfo() = default;
    // Writes the whole chain into buffer; answers the characters written (< length).
    virtual std::size_t format(char* buffer, std::size_t length) const;

    const char* context() const { return m_context; }
    void set_context(const char* context) { m_context = context; }
    const ErrorInfo* inner() const { return m_inner; }

protected:
    // The base part: the inner description, then " ('context')".
    std::size_t format_base(char* buffer, std::size_t length, std::size_t written) const;

private:
    const char* m_context;
    const ErrorInfo* m_inner;
};

class TextualErrorInfo : public ErrorInfo {
public:
    explicit TextualErrorInfo(const char* message, const char* context = nullptr,
                              const ErrorInfo* inner = nullptr)
        : ErrorInfo(context, inner), m_message(message) {}
    std::size_t format(char* buffer, std::size_t length) const override;

private:
    const char* m_message;
};

// A system error code (errno on this platform); 0 takes the calling thread's last error.
class SystemErrorInfo : public ErrorInfo {
public:
    explicit SystemErrorInfo(int code = 0, const char* context = nullptr,
                             const ErrorInfo* inner = nullptr);
    void set_code(int code);
    int code() const { return m_code; }
    std::size_t format(char* buffer, std::size_t length) const override;

private:
    int m_code;
};

class Exception : public std::exception {
public:
    static constexpr std::size_t buffer_size = 2048;

    Exception();
    explicit Exception(const char* text);
    explicit Exception(const std::string& text);
    explicit Exception(const ErrorInfo& info);
    ~Exception() override = default;

    const char* what() const noexcept override;

protected:
    // Writes the exception's own text; the base writes its dynamic class name.
    virtual void describe(char* buffer) const;

private:
    mutable char m_text[buffer_size];
};

namespace io {
class Failure : public Exception {
public:
    using Exception::Exception;
};

class IOVersionException : public Exception {
public:
    using Exception::Exception;
};

class ZipError : public ErrorInfo {
public:
    explicit ZipError(int zlib_code, const char* context = nullptr, const ErrorInfo* inner = nullptr)
        : ErrorInfo(context, inner), m_code(zlib_code) {}
    std::size_t format(char* buffer, std::size_t length) const override;

private:
    int m_code;
};
} // namespace io

namespace crypt {
// The digest's failures; made from the thrower's text.
class Exception : public ::korvo::Exception {
public:
    using ::korvo::Exception::Exception;
};
} // namespace crypt

class FactoryExc : public Exception {
public:
    explicit FactoryExc(std::string factory_name) : m_name(std::move(factory_name)) {}
    const std::string& factory_name() const { return m_name; }

protected:
    void describe(char* buffer) const override;

private:
    std::string m_name;
};

// Off at start; while it is off the handler never shows a box. Switched on by a
// developer setting (KORVO_INTERACTIVE_ASSERTIONS=1 in the environment at start-up).
extern bool interactive_assertions;

// True asks the caller to break into the debugger before throwing.
bool handle_throw(const SourceLocation& where, const std::exception& e);
// The same protocol for a thrown value that is not a standard exception; the value is not read.
bool handle_unknown_throw(const SourceLocation& where);
// Stops in the debugger when one is attached; otherwise does nothing.
void debug_break();

// The throw protocol in one call: handler, optional break, throw by value.
template <class E>
[[noreturn]] void raise(const SourceLocation& where, const E& e)
{
    if (handle_throw(where, e))
        debug_break();
    throw e;
}
#define KORVO_THROW(e) ::korvo::raise(KORVO_HERE, e)

[[noreturn]] void throw_logic_error(const SourceLocation& where, const char* message);
[[noreturn]] void throw_domain_error(const SourceLocation& where, const char* message);
[[noreturn]] void throw_runtime_error(const SourceLocation& where, const char* message);
// Throws korvo::Exception at once: no handler, no log.
[[noreturn]] void throw_exception(const char* message);

// 0 break into the debugger, 1 go on (throw), 2 abort.
int show_assertion_message(const SourceLocation& where, const char* message);

// Button bits: 1 Abort (or Cancel), 2 Retry, 4 Ignore.
// Answers 1 Abort or Cancel, 2 Retry, 4 Ignore, 0 anything else.
using WindowHandle = void*;
int report_error(const char* message, const char* title, int buttons, WindowHandle owner,
                 const char* extra_text);
int report_exception(const std::exception& e, int buttons, WindowHandle owner, const char* extra_text);

// The "Recent log entries" block of the error box for the log file at path: the
// heading, then at most the last 9 non-empty lines (258 characters each), then a
// blank line. The heading alone when the file cannot be read.
std::string recent_log_entries(const std::string& path);

// The location text of log lines: "file(line) : " and "function : " where known.
std::string location_text(const SourceLocation& where);

} // namespace korvo
