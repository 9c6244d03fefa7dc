/*
 * Builds a pak archive in memory, as a header, a directory and then the file contents, and writes
 * it in one go. collect_folder gathers the inputs; write_pak checks names and total size before it
 * calls build_pak, which does no checks of its own and relies on those limits for its 16-bit and
 * 32-bit fields.
 */
#include "pak_writer.h"

#include <algorithm>
#include <filesystem>

#include "data_access/pak_format.h"
#include "k/io/file.h"

namespace paklib::tools {

namespace fs = std::filesystem;

namespace {

void put32(std::string& out, std::uint32_t v)
{
    // Lowest byte first, whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void put64(std::string& out, std::uint64_t v)
{
    put32(out, static_cast<std::uint32_t>(v));
    put32(out, static_cast<std::uint32_t>(v >> 32));
}

} // namespace

std::string build_pak(const std::vector<PakInput>& files)
{
    std::string directory;
    for (const auto& f : files) {
        directory += static_cast<char>(f.name.size() & 0xFF);
        directory += static_cast<char>((f.name.size() >> 8) & 0xFF);
        directory += f.name;
        directory += std::string(16, '\0'); // time, start and size, filled below
    }
    std::string out(format::magic, sizeof format::magic);
    put32(out, format::version);
    put32(out, static_cast<std::uint32_t>(files.size()));
    put32(out, static_cast<std::uint32_t>(directory.size()));
    const std::size_t dir_at = out.size();
    out += directory;
    // Walks the directory already copied into out. An entry is 2 length bytes, the name and 16
    // bytes of fields, so for a 5-letter name the fields start 7 bytes in and the next entry 23
    // bytes in.
    std::size_t at = dir_at;
    for (const auto& f : files) {
        at += 2 + f.name.size();
        std::string fields;
        put64(fields, static_cast<std::uint64_t>(f.file_time));
        // The file's start, counted from the beginning of the archive; it must be read before the
        // bytes are appended below.
        put32(fields, static_cast<std::uint32_t>(out.size()));
        put32(fields, static_cast<std::uint32_t>(f.bytes.size()));
        // 8 + 4 + 4 bytes replace 16, so nothing after them shifts and the starts already stored
        // stay right.
        out.replace(at, 16, fields);
        at += 16;
        out += f.bytes;
    }
    return out;
}

bool write_pak(const std::string& path, const std::vector<PakInput>& files, std::string& error)
{
    std::uint64_t total = format::header_size;
    for (const auto& f : files) {
        if (f.name.empty() || f.name.size() > format::max_name_length) {
            error = "bad file name \"" + f.name + "\"";
            return false;
        }
        // Summed in 64 bits, so the total cannot wrap before it is compared with the 32-bit limit.
        total += format::min_entry_size + f.name.size() + f.bytes.size();
    }
    if (total > UINT32_MAX) {
        error = "the archive would be larger than 4 GiB";
        return false;
    }
    if (!korvo::write_file_atomic(path, build_pak(files))) {
        error = "cannot write \"" + path + "\"";
        return false;
    }
    return true;
}

bool collect_folder(const std::string& folder, const std::string& prefix, std::vector<PakInput>& files,
                    std::string& error)
{
    std::error_code ec;
    std::vector<fs::path> paths;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            paths.push_back(it->path());
    if (ec) {
        error = "cannot list \"" + folder + "\": " + ec.message();
        return false;
    }
    // Directory iteration has no fixed order; sorting makes the order of the archive repeatable.
    std::sort(paths.begin(), paths.end());
    for (const auto& p : paths) {
        PakInput in;
        in.name = prefix + fs::relative(p, folder, ec).generic_string();
        if (!korvo::read_file(p.string(), in.bytes)) {
            error = "cannot read \"" + p.string() + "\"";
            return false;
        }
        in.file_time = korvo::file_write_time(p.string());
        files.push_back(std::move(in));
    }
    return true;
}

} // namespace paklib::tools
