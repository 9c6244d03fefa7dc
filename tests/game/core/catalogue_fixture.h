#pragma once
// The hand-written catalogue of tests/game/fixtures/catalogue, copied into a
// temporary folder so that tests may change and write files.
#include "support/temp_dir.h"

#include <filesystem>
#include <string>

namespace korvo::test {

inline std::filesystem::path catalogue_fixture_folder()
{
    return std::filesystem::path(KORVO_TESTS_DIR) / "game" / "fixtures" / "catalogue";
}

class CatalogueCopy {
public:
    CatalogueCopy()
    {
        std::filesystem::copy(catalogue_fixture_folder(), m_dir.path(),
                              std::filesystem::copy_options::recursive);
    }
    const TempDir& dir() const { return m_dir; }
    std::string objects() const { return (m_dir / "objects").string(); }
    std::string level(const std::string& file) const { return (m_dir / "levels" / file).string(); }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }

private:
    TempDir m_dir;
};

} // namespace korvo::test
