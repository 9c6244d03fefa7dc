// The sample data reads the same from "main.pak" as from the loose folder: every file's
// bytes, and every image decoded through the image loader.
#include "imaging/images/image_loader.h"
#include "data_access/pak_interface.h"

#include "support/current_folder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Compares two routes to the same data: this helper reads a file's raw bytes from the source
// folder, and the test reads the same name through the mounted archive. Names are gathered first,
// then the archive is copied, registered, mounted and read from inside its own folder.
std::string read_loose(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SamplePak, EveryFileReadsTheSameFromTheArchive)
{
    const fs::path root = SAMPLE_DATA_ROOT;
    // Names are relative to the root and use forward slashes, such as "data/a.png", so one string
    // serves both as archive name and as path under the root.
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root / "data"))
        if (entry.is_regular_file())
            names.push_back(fs::relative(entry.path(), root).generic_string());
    ASSERT_FALSE(names.empty());

    // A folder of its own that holds nothing but the archive: whatever reads, reads the pak.
    korvo::test::TempDir dir;
    fs::copy_file(SAMPLE_MAIN_PAK, dir / "main.pak");
    // Declared before its guard, so the guard, which holds its address, is destroyed first.
    paklib::PakInterface pak(false);
    paklib::RegisteredInterfaceGuard guard(&pak);
    korvo::test::CurrentFolder here(dir.path());
    ASSERT_TRUE(pak.MountPakFile("main.pak"));
    EXPECT_EQ(pak.record_count(), names.size() + 1) << "one record per file, and one for the archive";

    int images = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(pak.IsInPak(name));
        std::string packed;
        ASSERT_TRUE(paklib::p_read_file(name, packed));
        const std::string loose = read_loose(root / name);
        EXPECT_EQ(packed, loose);
        if (fs::path(name).extension() == ".png") {
            ImageLib::ImagePtr from_pak = fw::load_image_file(name, false);
            // Decodes the bytes already read from disk, so this side does not go through the
            // archive at all.
            ImageLib::ImagePtr from_disk = fw::decode_image(fw::ImageFormat::png, loose);
            ASSERT_TRUE(from_pak && from_disk);
            // Equal counts must hold before the comparison, which reads four bytes per pixel from
            // both buffers.
            ASSERT_EQ(from_pak->pixel_count(), from_disk->pixel_count());
            EXPECT_EQ(0, std::memcmp(from_pak->bits.get(), from_disk->bits.get(), from_pak->pixel_count() * 4));
            ++images;
        }
    }
    // Data without a PNG would otherwise pass with no image compared.
    EXPECT_GT(images, 0);
}

} // namespace
