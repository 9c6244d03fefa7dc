// File streams, the archive stream and the memory stream.
#include "k/io/registry.h"
#include "k/io/stream.h"
#include "k/save_journal.h"
#include "io_log.h"

namespace korvo::io {

using detail::log_error;

// Connects the stream classes to their buffers: memory, plain files, and whatever
// ArcFormatsManager opens for a path. The bases are built with a null buffer because the buffer is
// a member that does not exist yet; init attaches it in the constructor body. Opening a file
// clears the old state, sets the exception mask, opens the buffer and then reads or writes a
// header unless no_header is set. OFStream can also write to a temporary file, which commit() puts
// in the target's place and close() throws away.
MemStream::MemStream() : Stream(nullptr), OStream(nullptr), IStream(nullptr)
{
    init(&m_buf);
}

MemStream::MemStream(const std::string& bytes) : Stream(nullptr), OStream(nullptr), IStream(nullptr), m_buf(bytes)
{
    init(&m_buf);
}

MemStream::MemStream(std::string&& bytes)
    : Stream(nullptr), OStream(nullptr), IStream(nullptr), m_buf(std::move(bytes))
{
    init(&m_buf);
}

MemStream::MemStream(const void* data, std::size_t size)
    : Stream(nullptr), OStream(nullptr), IStream(nullptr), m_buf(data, size)
{
    init(&m_buf);
}

// ---- IFStream ---------------------------------------------------------------------------

IFStream::IFStream() : Stream(nullptr), IStream(nullptr)
{
    init(&m_file_buf);
}

// The delegated constructor has finished when open() runs, so if open() throws under the mask, the
// destructor still runs.
IFStream::IFStream(const std::string& path, int mode, std::uint32_t mask) : IFStream()
{
    open(path, mode, mask);
}

IFStream::~IFStream()
{
    if (is_open())
        m_file_buf.close();
}

bool IFStream::open(const std::string& path, int mode, std::uint32_t mask)
{
    if (m_file_buf.is_open())
        close();
    // Cleared before the new mask is set, so a failure on the previous file is not reported under
    // it.
    set_state_quietly(goodbit);
    exceptions(mask);
    if (!m_file_buf.open(path, mode | open_mode::in | open_mode::binary)) {
        ErrorInfo info(path.c_str(), &m_file_buf.own_file().error_info());
        setstate(failbit, &info);
        return false;
    }
    // A header that cannot be read makes open() answer false while the file stays open; the next
    // open() or close() closes it.
    if (!(flags() & no_header))
        read_header();
    return !fail();
}

bool IFStream::close()
{
    bool ok = m_file_buf.close();
    reset();
    return ok;
}

// ---- OFStream ---------------------------------------------------------------------------

OFStream::OFStream() : Stream(nullptr), OStream(nullptr)
{
    init(&m_file_buf);
}

OFStream::OFStream(const std::string& path, int mode, std::uint32_t mask) : OFStream()
{
    open(path, mode, mask);
}

OFStream::~OFStream()
{
    close();
}

bool OFStream::open(const std::string& path, int mode, std::uint32_t mask)
{
    if (m_file_buf.is_open())
        close();
    set_state_quietly(goodbit);
    exceptions(mask);
    // Without app, ate or in, an old file is cut: a shorter new file must not keep the
    // tail of the old one.
    if (!(mode & (open_mode::app | open_mode::ate | open_mode::in)))
        mode |= open_mode::trunc;
    if (!m_file_buf.open(path, mode | open_mode::out | open_mode::binary)) {
        ErrorInfo info(path.c_str(), &m_file_buf.own_file().error_info());
        setstate(failbit, &info);
        return false;
    }
    if (!(flags() & no_header))
        write_header();
    return !fail();
}

bool OFStream::open_creating_dirs(const std::string& path, int mode, std::uint32_t mask)
{
    create_directories_for(path);
    return open(path, mode, mask);
}

bool OFStream::open_replacing(const std::string& path, std::uint32_t mask)
{
    if (m_file_buf.is_open())
        close();
    // A stream without a target could never be put in place, and its temporary file
    // would be made in the current folder and left there.
    if (path.empty()) {
        log_error().entry() << "a file without a name cannot be replaced" << std::endl;
        setstate(failbit);
        return false;
    }
    // Done before the new temporary file exists, so that file cannot be among those removed.
    remove_stale_temporaries(path);
    std::string temp = temporary_path_for(path);
    create_directories_for(path);
    if (!open(temp, 0, mask)) {
        note_save_failure(path, "its temporary file could not be made");
        return false;
    }
    // Set only after open() succeeded: a pending target is what lets commit() go on and makes
    // close() delete the temporary file.
    m_target = path;
    m_temp = temp;
    return true;
}

bool OFStream::commit()
{
    if (m_target.empty() || !m_file_buf.is_open())
        return false;
    // An incomplete stream is refused too: whatever it could not write, the old file
    // is better than a new one read back differently.
    bool ok = good() && !incomplete() && m_file_buf.flush_pending() && m_file_buf.own_file().sync();
    // close() stands first in the expression, so the file is closed even when an earlier step
    // failed, before replace_file or delete_file gets its name.
    ok = m_file_buf.close() && ok;
    // The names leave the stream before setstate can throw, so the destructor's close() finds no
    // target and does not note a second failure.
    std::string target = std::move(m_target);
    std::string temp = std::move(m_temp);
    m_target.clear();
    m_temp.clear();
    if (ok)
        ok = replace_file(temp, target);
    if (!ok) {
        log_error().entry() << "'" << target << "' not replaced: writing it failed." << std::endl;
        note_save_failure(target, "writing it failed");
        delete_file(temp);
        setstate(failbit);
    }
    reset();
    return ok;
}

// Answers true when no file was open. After commit() the names are empty, so only a replacement
// given up midway reaches the deletion.
bool OFStream::close()
{
    bool ok = !m_file_buf.is_open() || m_file_buf.close();
    if (!m_target.empty()) {
        // Never committed: the old file stays as it was.
        note_save_failure(m_target, "it was given up before it was whole");
        delete_file(m_temp);
        m_target.clear();
        m_temp.clear();
    }
    reset();
    return ok;
}

// ---- IArcStream -------------------------------------------------------------------------

IArcStream::IArcStream() : Stream(nullptr), IStream(nullptr) {}

IArcStream::~IArcStream()
{
    // m_arc_buf is destroyed before the base classes are, so they must let go of it first.
    set_buffer(nullptr);
}

bool IArcStream::open(const std::string& path, int, std::uint32_t mask)
{
    reset();
    std::unique_ptr<StreamBufEx> buffer(ArcFormatsManager::instance().open(path));
    // The stream turns to the new buffer before the assignment below destroys the old one; the
    // other order would leave it pointing at freed memory for a moment.
    set_buffer(buffer.get());
    m_arc_buf = std::move(buffer);
    set_state_quietly(m_arc_buf ? goodbit : badbit);
    exceptions(mask);
    if (!m_arc_buf) {
        TextualErrorInfo info("m_arc_buf == NULL");
        setstate(failbit, &info);
        return false;
    }
    if (!(flags() & no_header))
        read_header();
    return !fail();
}

} // namespace korvo::io
