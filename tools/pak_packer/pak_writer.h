#pragma once
// Writes pak archives (docs/formats/pak.md) for the sample data and for tests.
#include <cstdint>
#include <string>
#include <vector>

namespace paklib::tools {

struct PakInput {
    std::string name;            // as lookups will name it, e.g. "data/images/cat.png"
    std::string bytes;
    std::int64_t file_time = 0;  // 100-ns units since 1601
};

// The archive's bytes; the files are stored in the order given.
std::string build_pak(const std::vector<PakInput>& files);
// Writes the archive through a temporary file and a rename; false (error set) when a
// name is empty or too long, the archive would pass 4 GiB, or the write fails.
bool write_pak(const std::string& path, const std::vector<PakInput>& files, std::string& error);
// Every regular file below folder, named prefix + its path below folder ('/' separated),
// in name order.
bool collect_folder(const std::string& folder, const std::string& prefix, std::vector<PakInput>& files,
                    std::string& error);

} // namespace paklib::tools
