#pragma once
// A program folder's "data" made of links to the build's sample data, but for its
// property files, which are copies: the game writes them back at exit, and the sample
// data must stay as the tools made it.
#include <filesystem>
#include <string>

namespace korvo::test {

inline void link_sample_data(const std::filesystem::path& sample_data, const std::filesystem::path& data)
{
    namespace fs = std::filesystem;
    fs::remove_all(data);
    fs::create_directories(data);
    for (const auto& entry : fs::directory_iterator(sample_data)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("properties", 0) == 0 && entry.path().extension() == ".xml")
            fs::copy_file(entry.path(), data / name);
        else if (entry.is_directory())
            fs::create_directory_symlink(entry.path(), data / name);
        else
            fs::create_symlink(entry.path(), data / name);
    }
}

} // namespace korvo::test
