/*
 * Decodes the header and entry table of an archive already in memory, reading numbers as
 * little-endian. The header's sizes are checked first, then a cursor walks the entries, comparing
 * each length with the bytes left. Names are copied, so the results do not point into the input,
 * and a failure leaves no partial list.
 */
#include "data_access/pak_format.h"

#include <cstring>

namespace paklib::format {

namespace {

std::uint32_t u32(const unsigned char* p)
{
    // Each byte is widened before its shift; as a promoted int, a top byte of 0x80 or more would
    // reach the sign bit.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint64_t u64(const unsigned char* p)
{
    return std::uint64_t(u32(p)) | std::uint64_t(u32(p + 4)) << 32;
}

bool fail(std::vector<Entry>& entries, std::string& error, const char* reason)
{
    entries.clear();
    error = reason;
    return false;
}

} // namespace

bool read_directory(const unsigned char* data, std::size_t size, std::vector<Entry>& entries, std::string& error)
{
    entries.clear();
    error.clear();
    if (size < header_size || std::memcmp(data, magic, sizeof magic) != 0)
        return fail(entries, error, "not a pak archive");
    if (u32(data + 4) != version)
        return fail(entries, error, "unknown pak version");
    const std::uint32_t count = u32(data + 8);
    const std::uint32_t dir_size = u32(data + 12);
    // The size check above keeps this subtraction from wrapping.
    if (dir_size > size - header_size)
        return fail(entries, error, "the directory runs past the end of the file");
    // Bounds the reserve below: 36 directory bytes admit at most 36 / 18 = 2 entries.
    if (count > dir_size / min_entry_size)
        return fail(entries, error, "more entries than the directory can hold");
    const std::size_t data_start = header_size + dir_size;
    entries.reserve(count);
    std::size_t at = header_size;
    const std::size_t dir_end = data_start;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (dir_end - at < min_entry_size)
            return fail(entries, error, "a directory entry is cut short");
        const std::size_t name_length = std::size_t(data[at]) | std::size_t(data[at + 1]) << 8;
        at += 2;
        if (name_length == 0 || name_length > max_name_length || dir_end - at < name_length + 16)
            return fail(entries, error, "a name does not fit the directory");
        Entry e;
        e.name.assign(reinterpret_cast<const char*>(data + at), name_length);
        at += name_length;
        e.file_time = static_cast<std::int64_t>(u64(data + at));
        e.start = u32(data + at + 8);
        e.size = u32(data + at + 12);
        at += 16;
        if (e.name.find('\0') != std::string::npos)
            return fail(entries, error, "a name holds a zero byte");
        // Starts count from the beginning of the archive, not from data_start. In a 100-byte
        // archive, start 90 allows at most 10 bytes; start 100 fits only an empty file.
        if (e.start < data_start || e.start > size || e.size > size - e.start)
            return fail(entries, error, "a file lies outside the archive");
        entries.push_back(std::move(e));
    }
    if (at != dir_end)
        return fail(entries, error, "the directory size does not match its entries");
    return true;
}

} // namespace paklib::format
