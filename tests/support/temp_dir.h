#pragma once
// A temporary folder that belongs to one test and is removed with it.
#include <filesystem>
#include <string>

namespace korvo::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }
    // Path of a file or folder inside the temporary folder.
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

    void write_file(const std::string& name, const std::string& bytes) const;
    std::string read_file(const std::string& name) const;

private:
    std::filesystem::path m_path;
};

} // namespace korvo::test
