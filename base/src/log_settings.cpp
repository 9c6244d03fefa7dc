// The ".log.ini" reader: a small token language that sets the level records.
// The format is described in docs/formats/log-ini.md.
#include "k/exception.h"
#include "k/log_file.h"
#include "k/log_levels.h"
#include "platform/os/log_sink.h"
#include "k/recursive_mutex.h"

#include <atomic>
#include <cctype>
#include <climits>
#include <fstream>
#include <mutex>

namespace korvo {
namespace {

using Traits = std::char_traits<char>;

struct Value {
    enum Type { all, none, number } type = all;
    int n = 0;
};

// The end of input is tested first, because the cast would turn it into an ordinary character
// code.
bool is_space(int c) { return c != Traits::eof() && std::isspace(static_cast<unsigned char>(c)); }
bool is_alpha(int c) { return c != Traits::eof() && std::isalpha(static_cast<unsigned char>(c)); }
bool is_digit(int c) { return c != Traits::eof() && std::isdigit(static_cast<unsigned char>(c)); }

void skip_space(std::istream& in)
{
    while (is_space(in.peek()))
        in.get();
}

void skip_line(std::istream& in)
{
    for (int c = in.get(); c != Traits::eof() && c != '\n'; c = in.get()) {
    }
}

char escaped(int c)
{
    switch (c) {
    case 'a': return '\a';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    default: return static_cast<char>(c);
    }
}

// After the opening "[".
std::string read_section_name(std::istream& in)
{
    skip_space(in);
    std::string name;
    const int first = in.peek();
    const bool quoted = first == '"' || first == '\'';
    if (quoted)
        in.get();
    for (;;) {
        const int c = in.get();
        // A "]" ends the name even inside quotes, so a name that contains one needs a backslash
        // before it.
        if (c == Traits::eof() || c == ']' || (quoted && c == first))
            break;
        if (c == '\\') {
            const int next = in.get();
            if (next == Traits::eof())
                break;
            name += escaped(next);
        } else {
            name += static_cast<char>(c);
        }
    }
    if (quoted) {
        skip_space(in);
        in.get(); // the closing "]"
    }
    // A name cut off by the end of input leaves the fail bit set. It is dropped here so that the
    // caller can still use the name; the end bit stays and stops the main loop.
    in.clear(in.rdstate() & ~std::ios_base::failbit);
    return name;
}

// Stops at INT_MAX however many digits follow. The long long has room for one more digit on top of
// that, and the result can be negated without overflow.
int read_number(std::istream& in)
{
    long long n = 0;
    while (is_digit(in.peek())) {
        n = n * 10 + (in.get() - '0');
        if (n > INT_MAX)
            n = INT_MAX;
    }
    return static_cast<int>(n);
}

// The value after a sign (0 none, '+' or '-') and optional whitespace.
Value read_value_after(std::istream& in, int sign)
{
    // "+5" gives 5, "-5" gives -5, "+*" gives all and "-*" gives none. A sign with neither digit
    // nor star after it means all or none as well, while "=" without a value counts as 0.
    const int c = in.peek();
    if (c == '*') {
        in.get();
        return {sign == '-' ? Value::none : Value::all, 0};
    }
    if (is_digit(c)) {
        const int n = read_number(in);
        return {Value::number, sign == '-' ? -n : n};
    }
    if (sign == '+')
        return {Value::all, 0};
    if (sign == '-')
        return {Value::none, 0};
    return {Value::number, 0};
}

// A positive number only raises the limit and a negative one only lowers it, to one below the
// number: from 5, "-3" gives 2 and "+3" leaves 5; from 1, "-3" leaves 1 and "+3" gives 3. Zero
// sets the limit to 0 from either side.
void apply(LogLevels& levels, int kind, const Value& value)
{
    int limit = levels.limit(kind);
    switch (value.type) {
    case Value::all:
        limit = INT_MAX;
        break;
    case Value::none:
        limit = std::min(limit, -1);
        break;
    case Value::number:
        if (value.n > 0)
            limit = std::max(limit, value.n);
        else if (value.n == 0)
            limit = 0;
        else
            limit = std::min(limit, -value.n - 1);
        break;
    }
    levels.set_limit(kind, limit);
}

// "!" is the gate that entries must pass besides their own record, and "*" the default that new
// records are copied from. For other names the record is created if there is none.
LogLevels& record_of(const std::string& section)
{
    if (section == "!")
        return log_gate();
    if (section == "*")
        return log_default_levels();
    return log_levels_for(section);
}

// Platform reports arrive on the tag of their platform channel ("platform.os" ...).
constinit LogChannel g_platform_error(LogChannel::Unnamed{}, log_kind_error);
constinit LogChannel g_platform_warning(LogChannel::Unnamed{}, log_kind_warning);
constinit LogChannel g_platform_info(LogChannel::Unnamed{}, log_kind_info);

// The channel's name serves as the tag, so open_entry() looks up its levels at each report. Levels
// other than error and warning go out as information.
void forward_platform_report(platform::LogLevel level, const char* channel, const char* text)
{
    const LogChannel& target = level == platform::LogLevel::error     ? g_platform_error
                               : level == platform::LogLevel::warning ? g_platform_warning
                                                                      : g_platform_info;
    target.open_entry(channel ? channel : "platform") << (text ? text : "") << std::endl;
}

// 0 not loaded, 1 being loaded (by the thread that holds the log lock), 2 loaded.
constinit std::atomic<int> g_settings_state{0};

} // namespace

// Reads token by token; values go to the section named last. In "[net] w+3 *" the "w" selects
// warnings, "+3" raises their limit to at least 3, and "*" then opens all three kinds, since the
// selector holds for one token only. The log lock is held throughout.
void load_log_settings(std::istream& in)
{
    std::lock_guard<korvo::RecursiveMutex> lock(log_lock());
    std::string section;
    int previous_kind = -1; // the kind index when the previous token was a selector

    auto apply_value = [&](const Value& value) {
        LogLevels& levels = record_of(section);
        if (previous_kind >= 0) {
            apply(levels, previous_kind, value);
        } else {
            for (int k = 0; k < 3; ++k)
                apply(levels, k, value);
        }
        // This overwrites the named records too, so a named section keeps its own values only if
        // it comes after the "*" settings.
        if (section == "*")
            copy_default_to_all_log_levels();
    };

    for (;;) {
        skip_space(in);
        if (!in)
            break;
        const int c = in.peek();
        if (c == Traits::eof())
            break;
        switch (c) {
        case 'e':
        case 'w':
        case 'i':
            in.get();
            while (is_alpha(in.peek()))
                in.get();
            previous_kind = c == 'e' ? 0 : c == 'w' ? 1 : 2;
            continue;
        case '[':
            in.get();
            section = read_section_name(in);
            // Creates the record even if no value follows, so that find_log_levels() finds the
            // name from then on.
            record_of(section);
            break;
        case ';':
            skip_line(in);
            continue; // comments are not tokens
        case '/':
            in.get();
            if (in.peek() == '/') {
                skip_line(in);
                continue;
            }
            in.get();
            break;
        case '#':
            in.get();
            while (is_alpha(in.peek()))
                in.get();
            skip_space(in);
            skip_line(in);
            break;
        case '=': {
            in.get();
            skip_space(in);
            int sign = 0;
            if (in.peek() == '+' || in.peek() == '-') {
                sign = in.get();
                skip_space(in);
            }
            apply_value(read_value_after(in, sign));
            break;
        }
        case '+':
        case '-': {
            in.get();
            if (in.peek() == '=')
                throw_exception("NOT IMPLEMENTED");
            skip_space(in);
            if (in.peek() == Traits::eof())
                return; // a sign at the end is dropped
            apply_value(read_value_after(in, c));
            break;
        }
        case '*':
            in.get();
            apply_value({Value::all, 0});
            break;
        default:
            in.get();
            break;
        }
        previous_kind = -1;
    }
}

bool ensure_log_settings_loaded()
{
    if (g_settings_state.load(std::memory_order_acquire) == 2)
        return true;
    std::lock_guard<korvo::RecursiveMutex> lock(log_lock());
    const int state = g_settings_state.load(std::memory_order_relaxed);
    // The lock is recursive, so only the loading thread itself can see state 1 here. It gets
    // false, and load_settings_once() then leaves its flag unset and tries again at a later entry.
    if (state != 0)
        return state == 2; // loaded meanwhile, or this thread is loading and logs from inside
    // Must come before the sink and the reading: an entry made from inside them would otherwise
    // start the loading again.
    g_settings_state.store(1, std::memory_order_relaxed);
    platform::set_log_sink(&forward_platform_report);
    {
        LogSuppression quiet;
        try {
            std::ifstream file;
            const bool opened = open_in_folders(log_settings_path(), std::ios_base::in, [&](const std::string& full) {
                file.open(full, std::ios_base::in);
                return file.is_open();
            });
            if (opened)
                load_log_settings(file);
        } catch (...) {
            // An unsupported construct ends the reading; what was read before stays.
        }
    }
    // Set after a missing or broken file too, so the search is not repeated. The release store
    // pairs with the acquire load above: a thread that sees 2 without the lock also sees the
    // records as they were read.
    g_settings_state.store(2, std::memory_order_release);
    return true;
}

} // namespace korvo
