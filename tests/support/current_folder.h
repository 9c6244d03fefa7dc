#pragma once
// Runs a scope inside another working folder, as the game runs inside its data folder,
// and goes back to the previous one when the scope ends (a failed assertion included).
#include <filesystem>

namespace korvo::test {

class CurrentFolder {
public:
    explicit CurrentFolder(const std::filesystem::path& folder) : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolder() { std::filesystem::current_path(m_previous); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::filesystem::path m_previous;
};

} // namespace korvo::test
