#pragma once
// Byte stream buffers under the object streams and the log: a buffer over a file and a
// growable memory buffer, both with the library's extension (a name, an error
// description and the bytes left to read).
#include <cstdint>
#include <cstring>
#include <memory>
#include <streambuf>
#include <string>

#include "k/exception.h"
#include "k/io/file.h"

namespace korvo::io {

class StreamBufEx : public std::streambuf {
public:
    // The error description of the buffer's last failure, or none.
    virtual const ErrorInfo* error_info() const { return nullptr; }
    virtual const char* name() const { return ""; }
    // The bytes between the read position and the end of the data, or -1 when the
    // buffer cannot tell. Readers check counts and lengths from a file against it.
    virtual std::int64_t remaining();

    // The bytes put or taken straight in the buffer's own area when they fit there, as
    // sputc and sbumpc do one at a time, without a virtual call; false, with nothing
    // done, when they do not fit (sputn and sgetn then take their way).
    bool put_bytes(const void* data, std::size_t n)
    {
        if (static_cast<std::size_t>(epptr() - pptr()) < n || n == 0)
            return false;
        std::memcpy(pptr(), data, n);
        pbump(static_cast<int>(n));
        return true;
    }
    // Room for n bytes in the buffer's own area, counted as put already: the caller
    // writes all n there. None (nothing done) when they do not fit.
    char* take_put_room(std::size_t n)
    {
        if (static_cast<std::size_t>(epptr() - pptr()) < n || n == 0)
            return nullptr;
        char* at = pptr();
        pbump(static_cast<int>(n));
        return at;
    }
    // The bytes readable straight from the buffer's own area.
    std::size_t get_area_left() const { return static_cast<std::size_t>(egptr() - gptr()); }
    // The next n bytes, read in place and not taken, when the area holds them; none else.
    const char* peek_bytes(std::size_t n) const
    {
        return n && static_cast<std::size_t>(egptr() - gptr()) >= n ? gptr() : nullptr;
    }
    // Takes n bytes that peek_bytes answered.
    void skip_peeked(std::size_t n) { gbump(static_cast<int>(n)); }
    bool get_bytes(void* data, std::size_t n)
    {
        if (static_cast<std::size_t>(egptr() - gptr()) < n || n == 0)
            return false;
        std::memcpy(data, gptr(), n);
        gbump(static_cast<int>(n));
        return true;
    }

    // A buffer whose put area always starts at the start of its data (a memory buffer):
    // its put position is the offset in the put area, and bytes written before it can
    // be written over in place, without seeking there and back.
    bool in_memory() const { return m_in_memory; }
    std::size_t put_offset() const { return static_cast<std::size_t>(pptr() - pbase()); }
    // Its get area starts at the start of its data too: the read position.
    std::size_t get_offset() const { return static_cast<std::size_t>(gptr() - eback()); }
    void overwrite(std::size_t at, const void* data, std::size_t n) { std::memcpy(pbase() + at, data, n); }

protected:
    bool m_in_memory = false;
};

// A standard-conforming buffer over a file it does not own. Plain bytes only: there
// is no code conversion (every file of the system is bytes).
class BasicFileBuf : public StreamBufEx {
public:
    static constexpr int putback_size = 8;

    explicit BasicFileBuf(AbstractFile* file = nullptr);
    ~BasicFileBuf() override;

    AbstractFile* file() const { return m_file; }
    void set_file(AbstractFile* file);

    const ErrorInfo* error_info() const override;
    const char* name() const override { return m_name.c_str(); }
    void set_name(std::string name) { m_name = std::move(name); }
    std::int64_t remaining() override;

    // Writes pending output and leaves the current mode; false when the write failed,
    // now or at any time since the file was opened (bytes once lost stay lost).
    bool flush_pending();

protected:
    int_type underflow() override;
    int_type overflow(int_type c) override;
    int_type pbackfail(int_type c) override;
    int sync() override;
    std::streamsize showmanyc() override;
    std::streamsize xsgetn(char* s, std::streamsize n) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    std::streambuf* setbuf(char* s, std::streamsize n) override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

    void reset_areas();

private:
    bool make_area();
    bool leave_reading();
    bool write_out();
    std::int64_t logical_position();

    AbstractFile* m_file;
    std::string m_name;
    std::unique_ptr<char[]> m_own;
    char* m_area = nullptr;       // putback_size bytes of put-back room, then the buffer
    std::size_t m_area_size = 0;  // the buffer part
    bool m_area_made = false;
    bool m_reading = false;
    bool m_writing = false;
    char* m_put_high = nullptr;   // the furthest byte written in the put area
    std::int64_t m_file_pos = -1; // the file's own position, when known
    bool m_write_failed = false;  // some output never reached the file
    // The size of a file opened for reading only, read once: readers check every count
    // and length against the bytes left, and asking the file each time is a system call.
    std::int64_t m_read_only_size = -1;
};

// A file buffer that owns its file; its name is the path it was opened with.
class FileBuf : public BasicFileBuf {
public:
    FileBuf();
    FileBuf(FileHandle handle, int mode); // the handle stays the caller's
    FileBuf(const std::string& path, int mode);
    ~FileBuf() override;

    FileBuf* open(const std::string& path, int mode);
    bool is_open() const { return m_own_file.is_open(); }
    // Writes pending output, closes the file and empties the areas; true when both worked.
    bool close();
    File& own_file() { return m_own_file; }

private:
    File m_own_file;
};

// One growable block of memory; reads see every byte written so far. Seeks are relative
// to the start or to the end of the data and may not go beyond the data.
class MemBuf : public StreamBufEx {
public:
    MemBuf();
    MemBuf(const void* data, std::size_t size); // starts with a copy of the bytes
    explicit MemBuf(const std::string& bytes) : MemBuf(bytes.data(), bytes.size()) {}
    // Starts with the bytes, taken over without a copy: a reader of a file read whole
    // hands its bytes on. A write past their end moves the data to a block of its own.
    explicit MemBuf(std::string&& bytes);
    ~MemBuf() override;
    MemBuf(const MemBuf&) = delete;
    MemBuf& operator=(const MemBuf&) = delete;

    const char* data() const { return m_data; }
    std::size_t size() const;          // the bytes written
    std::string str() const { return std::string(data(), size()); }
    void clear();                      // no data; both positions at the start

    const char* name() const override { return "memory buffer"; }
    std::int64_t remaining() override;

protected:
    int_type underflow() override;
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    std::streamsize xsgetn(char* s, std::streamsize n) override;
    std::streamsize showmanyc() override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

private:
    bool grow(std::size_t needed);
    void note_high() const;
    // Lets the present block go (the taken string's room stays with the string).
    void free_block();

    std::string m_taken; // the bytes taken over, while m_data is their room
    char* m_data = nullptr;
    std::size_t m_capacity = 0;
    mutable std::size_t m_high = 0; // bytes written so far
};

// The process-wide opener of readable paths. Nothing registers archive entries in this
// system, so every path opens as a plain file; the table is kept for archive formats.
class ArcFormat {
public:
    virtual ~ArcFormat() = default;
    virtual StreamBufEx* open(std::uint32_t a, std::uint32_t b, std::uint32_t c) = 0;
};

class ArcFormatsManager {
public:
    static ArcFormatsManager& instance();

    // A new buffer owned by the caller, or none.
    StreamBufEx* open(const std::string& path);

    void register_file(const std::string& path, const std::string& file_path);
    void register_entry(const std::string& path, const std::string& format,
                        std::uint32_t a, std::uint32_t b, std::uint32_t c);
    void register_format(const std::string& name, std::shared_ptr<ArcFormat> format);

    // The key of a path: lower case, "/" separators, ".." segments folded away.
    static std::string normalize(std::string_view path);

    ArcFormatsManager(const ArcFormatsManager&) = delete;
    ArcFormatsManager& operator=(const ArcFormatsManager&) = delete;

private:
    ArcFormatsManager();
    ~ArcFormatsManager();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace korvo::io
