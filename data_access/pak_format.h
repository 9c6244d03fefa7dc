#pragma once
// The pak archive's layout (docs/formats/pak.md): the reader of its directory. The
// writer is tools/pak_packer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace paklib::format {

constexpr char magic[4] = {'K', 'P', 'A', 'K'};
constexpr std::uint32_t version = 1;
constexpr std::size_t header_size = 16;            // magic, version, count, directory size
constexpr std::size_t min_entry_size = 2 + 8 + 4 + 4; // name length, time, start, size
constexpr std::size_t max_name_length = 1024;

struct Entry {
    std::string name;
    std::int64_t file_time = 0;
    std::uint32_t start = 0;
    std::uint32_t size = 0;
};

// Reads the directory of an archive held in memory. Every count, length and offset is
// checked against the bytes there are before it is used; false with a reason when the
// archive is not valid (entries is then empty).
bool read_directory(const unsigned char* data, std::size_t size, std::vector<Entry>& entries, std::string& error);

} // namespace paklib::format
