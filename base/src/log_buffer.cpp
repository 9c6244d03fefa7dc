// The log buffer: turns entries into prefixed lines, continuation lines indented
// under the text, and writes them with one call per flush (or into the file's own
// buffer, for a file that holds its writes).
#include "k/log_file.h"
#include "k/log_levels.h"
#include "platform/os/debugger.h"
#include "platform/os/system.h"

#include <cstring>
#include <mutex>

namespace korvo {
namespace {

// The buffer of a file that holds its writes: some hundred trace lines.
constexpr std::size_t held_file_bytes = std::size_t(1) << 16;

// Reading with writing is tested first: in | out gives "w+" when trunc is set, even along with
// app. The main log's out | trunc comes out as "w", which empties an existing file.
const char* fopen_mode(std::ios_base::openmode mode)
{
    using std::ios_base;
    const bool in = (mode & ios_base::in) != 0;
    const bool out = (mode & ios_base::out) != 0;
    const bool app = (mode & ios_base::app) != 0;
    const bool trunc = (mode & ios_base::trunc) != 0;
    if (in && out)
        return trunc ? "w+" : app ? "a+" : "r+";
    if (in)
        return "r";
    if (app)
        return "a";
    return "w";
}

} // namespace

LogFileBuf::LogFileBuf() : m_debugger(platform::debugger_attached()), m_debug_writer(&platform::debug_output) {}

LogFileBuf::LogFileBuf(std::string path, std::ios_base::openmode mode)
    : LogFileBuf(std::move(path), mode, platform::debugger_attached())
{
}

// No file is opened here; write_held() does that at the first text. An empty path also clears the
// mode, and without the out flag overflow() refuses each character.
LogFileBuf::LogFileBuf(std::string path, std::ios_base::openmode mode, bool debugger_attached)
    : m_debugger(debugger_attached), m_debug_writer(&platform::debug_output), m_path(std::move(path)),
      m_mode(m_path.empty() ? std::ios_base::openmode{} : mode)
{
}

LogFileBuf::~LogFileBuf()
{
    // Held text of an unfinished line is dropped, as on any exit.
    if (m_file)
        std::fclose(m_file);
}

void LogFileBuf::set_file(std::string path, std::ios_base::openmode mode)
{
    std::lock_guard<korvo::RecursiveMutex> lock(m_mutex);
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (m_area)
        setp(m_area.get(), m_area.get() + m_area_size);
    m_path = std::move(path);
    m_mode = m_path.empty() ? std::ios_base::openmode{} : mode;
    m_started = true;
    m_line_ended = false;
    // The next Sentry picks this up and clears the stream's error bits; otherwise a failure on the
    // old file would keep the stream from writing to the new one.
    m_reset = true;
}

std::string LogFileBuf::path() const
{
    std::lock_guard<korvo::RecursiveMutex> lock(m_mutex);
    return m_path;
}

bool LogFileBuf::is_open() const
{
    std::lock_guard<korvo::RecursiveMutex> lock(m_mutex);
    return m_file != nullptr;
}

void LogFileBuf::begin_entry(const char* name, int kind_index, int verbosity)
{
    if (!name)
        name = "";
    const bool held = m_area && pptr() > pbase();
    const bool same = m_name == name && m_kind == kind_index;
    // Held text must go out before the name and kind change, since write_held() puts the current
    // prefix on it. With the same name and kind it stays, and shares one prefix with the new
    // entry.
    if (held && !same)
        write_held();
    if (!same || m_prefix.empty()) {
        m_name = name;
        m_kind = kind_index;
        m_prefix = "[" + m_name + "] ";
        if (kind_index == 0)
            m_prefix += "error: ";
        else if (kind_index == 1)
            m_prefix += "warning: ";
    }
    m_verbosity = verbosity;
    m_started = true;
    m_line_ended = false;
}

void LogFileBuf::open_file()
{
    // The file layer's own lines about this opening would come back here.
    LogSuppression quiet;
    const char* mode = fopen_mode(m_mode);
    std::string opened;
    const bool ok = open_in_folders(
        m_path, m_mode,
        [&](const std::string& full) {
            m_file = std::fopen(full.c_str(), mode);
            return m_file != nullptr;
        },
        &opened);
    // The buffering must be set before the first write. Unless the file holds its writes, stdio
    // keeps nothing back and each fwrite goes straight on.
    if (ok && m_file) {
        if (m_hold_writes)
            std::setvbuf(m_file, nullptr, _IOFBF, held_file_bytes);
        else
            std::setvbuf(m_file, nullptr, _IONBF, 0);
        m_path = opened;
    } else {
        m_path.clear(); // never tried again
    }
}

// Expects the caller to hold the lock and the area to exist. With the prefix "[net] " the text
// "a\nb\n" becomes "[net] a\n", six spaces and "b\n". With nothing held it returns before the
// opening, so no file is created until there is text.
bool LogFileBuf::write_held()
{
    const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
    if (n == 0)
        return true;
    if (!m_file && !m_path.empty())
        open_file();

    const char* text = pbase();
    std::string out;
    out.reserve(n + m_prefix.size() * 2);
    if (m_started) {
        out = m_prefix;
        m_started = false;
    } else if (m_line_ended) {
        out.append(m_prefix.size(), ' ');
        m_line_ended = false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        out += text[i];
        // A newline at the very end gets no indent yet: m_line_ended leaves that to the next
        // flush, and a new entry puts its prefix there instead.
        if (text[i] == '\n' && i + 1 < n)
            out.append(m_prefix.size(), ' ');
    }
    if (text[n - 1] == '\n')
        m_line_ended = true;

    if (m_debugger && m_kind < 2 && m_debug_writer)
        m_debug_writer(out.c_str());
    // An attached debugger makes the write count as done even without a file. Otherwise a failure
    // reaches the stream through overflow() or sync(), which sets its bad bit.
    bool ok = m_debugger;
    if (m_file && std::fwrite(out.data(), 1, out.size(), m_file) == out.size())
        ok = true;
    setp(m_area.get(), m_area.get() + m_area_size);
    return ok;
}

LogFileBuf::int_type LogFileBuf::overflow(int_type c)
{
    if (!(m_mode & std::ios_base::out))
        return traits_type::eof();
    std::lock_guard<korvo::RecursiveMutex> lock(m_mutex);
    if (!m_area) {
        const std::size_t page = platform::page_size();
        m_area_size = page > 2 ? page - 2 : page;
        m_area.reset(new char[m_area_size + 2]);
        setp(m_area.get(), m_area.get() + m_area_size);
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    // The area keeps two spare characters, so the pending one always fits.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    if (!write_held())
        return traits_type::eof();
    return traits_type::not_eof(c);
}

// open_file() reads the flag when it sets the buffering, so call this before the first text is
// written; a file already open keeps its buffering.
void LogFileBuf::hold_writes(bool hold)
{
    std::lock_guard<korvo::RecursiveMutex> lock(m_mutex);
    m_hold_writes = hold;
}

// Goes further than sync(), which leaves the text of a file that holds its writes in stdio's
// buffer; the fflush hands it to the system.
void LogFileBuf::flush_file()
{
    std::lock_guard<korvo::RecursiveMutex> lock(m_mutex);
    if (m_area)
        write_held();
    if (m_file)
        std::fflush(m_file);
}

int LogFileBuf::sync()
{
    std::lock_guard<korvo::RecursiveMutex> lock(m_mutex);
    if (!m_area)
        return 0;
    return write_held() ? 0 : -1;
}

// Keeps the buffer locked for the life of the entry, so that lines of two threads cannot mix. The
// error bits are cleared before the standard sentry is made, because that one checks the stream's
// state.
LogStream::Sentry::Sentry(LogStream& stream, const char* name, int kind_index, int verbosity)
    : m_stream(stream)
{
    stream.buffer()->mutex().lock();
    if (stream.buffer()->take_reset())
        stream.clear();
    m_sentry.emplace(stream);
    stream.buffer()->begin_entry(name, kind_index, verbosity);
}

LogStream::Sentry::~Sentry()
{
    m_sentry.reset(); // the standard end of output, before the lock is left
    m_stream.buffer()->mutex().unlock();
}

} // namespace korvo
