#include "data_access/pak_interface.h"
#include "data_access/xml_attributes_reader.h"
#include "data_access/xml_parser.h"
#include "pak_writer.h"

#include "k/io/file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using paklib::tools::PakInput;

// An archive in a temporary folder, mounted into an interface of the test's own that
// is the registered one while the fixture lives.
class PakFixture : public ::testing::Test {
protected:
    PakFixture() : guard(&pak) {}

    void mount(const std::vector<PakInput>& files)
    {
        std::string error;
        const std::string path = (dir / "test.pak").string();
        ASSERT_TRUE(paklib::tools::write_pak(path, files, error)) << error;
        ASSERT_TRUE(pak.MountPakFile(path));
    }

    std::string read_all(const std::string& name)
    {
        std::string bytes;
        EXPECT_TRUE(paklib::p_read_file(name, bytes)) << name;
        return bytes;
    }

    std::vector<std::string> search(const std::string& pattern)
    {
        std::vector<std::string> names;
        paklib::FindData data;
        paklib::FindHandle h = paklib::p_FindFirstFile(pattern, data);
        if (!h)
            return names;
        do
            names.push_back(data.name + (data.directory ? "/" : ""));
        while (paklib::p_FindNextFile(h, data));
        paklib::p_FindClose(h);
        return names;
    }

    korvo::test::TempDir dir;
    paklib::PakInterface pak{false};
    paklib::RegisteredInterfaceGuard guard;
};

TEST(PakNames, NormalisedFormsAndExtensions)
{
    struct Case {
        const char* in;
        const char* normal;
        const char* stripped;
    };
    const Case cases[] = {
        {"data/images/cat.png", "DATA\\IMAGES\\CAT.PNG", "data/images/cat"},
        {"DATA\\\\IMAGES//Cat.Png", "DATA\\IMAGES\\CAT.PNG", "DATA\\\\IMAGES//Cat"},
        {"data/x/../images/./cat.png", "DATA\\IMAGES\\CAT.PNG", "data/x/../images/./cat"},
        {"data.v2/readme", "DATA.V2\\README", "data.v2/readme"},
        {"cat", "CAT", "cat"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(paklib::normalize_name(c.in), c.normal) << c.in;
        EXPECT_EQ(paklib::strip_extension(c.in), c.stripped) << c.in;
    }
}

TEST_F(PakFixture, RecordsAreFoundByAnySpellingAndReadLikeFiles)
{
    mount({{"data/images/cat.png", "cat bytes", 1234}, {"data/levels/a.xml", "line one\r\nline two\nend", 0}});

    EXPECT_TRUE(paklib::p_FileExists("DATA\\IMAGES\\CAT.PNG"));
    EXPECT_TRUE(paklib::p_FileExists("data//images\\cat.png"));
    EXPECT_TRUE(paklib::p_FileExists("TEST.PAK")); // the archive's own record
    EXPECT_FALSE(paklib::p_FileExists("data/images/dog.png"));
    EXPECT_TRUE(paklib::p_FileExists(dir.str())); // a folder on disk exists
    EXPECT_EQ(read_all("data/images/CAT.png"), "cat bytes");

    // Lines keep what the record holds; whole elements only at the end of a record.
    paklib::PFILE* f = paklib::p_fopen("data/levels/a.xml", "rt");
    ASSERT_NE(f, nullptr);
    char line[64];
    ASSERT_NE(paklib::p_fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "line one\r\n");
    char block[8];
    EXPECT_EQ(paklib::p_fread(block, 4, 2, f), 2u);
    EXPECT_EQ(std::string(block, 8), "line two");
    EXPECT_EQ(paklib::p_fread(block, 8, 1, f), 0u); // "\nend" is shorter than one element
    EXPECT_EQ(paklib::p_fseek(f, -3, SEEK_END), 0);
    EXPECT_EQ(paklib::p_ftell(f), 19);
    EXPECT_EQ(paklib::p_fread(block, 1, 8, f), 3u);
    EXPECT_TRUE(paklib::p_feof(f));
    EXPECT_NE(paklib::p_fseek(f, 1, SEEK_END), 0);
    paklib::p_fclose(f);

    // The data-file readers on top read from the pak too.
    std::string xml;
    EXPECT_TRUE(fw::XMLParser::read_file("data\\levels\\A.XML", xml));
    EXPECT_EQ(xml.substr(0, 8), "line one");
}

#if defined(__linux__)
// Whether the page holding `p` is in this process's memory now (the present bit of
// its entry in /proc/self/pagemap).
bool page_resident(const void* p)
{
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const int map = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    std::uint64_t entry = 0;
    const bool read = map >= 0 && pread(map, &entry, sizeof entry,
                                        off_t(reinterpret_cast<std::uintptr_t>(p) / page * sizeof entry)) ==
                                      ssize_t(sizeof entry);
    if (map >= 0)
        close(map);
    return read && (entry >> 63) != 0;
}

// A record read and closed leaves none of the archive's memory behind it, and every
// record still reads whole afterwards, again and again, whichever read first.
TEST_F(PakFixture, ClosedRecordsLeaveNoArchiveMemoryAndReadAgain)
{
    std::string big(3 << 20, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 131 >> 7);
    mount({{"data/small_before.txt", "before", 0}, {"data/big.bin", big, 0}, {"data/small_after.txt", "after", 0}});
    std::uint32_t size = 0;
    const unsigned char* bytes = pak.record_data("data/big.bin", size);
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(size, big.size());
    const unsigned char* probes[] = {bytes + 8192, bytes + size / 2, bytes + size - 8192};

    paklib::PFILE* f = paklib::p_fopen("data/big.bin", "rb");
    ASSERT_NE(f, nullptr);
    std::string read(big.size(), '\0');
    ASSERT_EQ(paklib::p_fread(read.data(), 1, read.size(), f), read.size());
    EXPECT_TRUE(read == big);
    for (const unsigned char* p : probes)
        EXPECT_TRUE(page_resident(p)) << "read through the mapping";
    paklib::p_fclose(f);
    for (const unsigned char* p : probes)
        EXPECT_FALSE(page_resident(p)) << "kept after the close, at " << p - bytes;

    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(read_all("data/small_after.txt"), "after");
        EXPECT_TRUE(read_all("data/big.bin") == big);
        EXPECT_EQ(read_all("data/small_before.txt"), "before");
    }
    EXPECT_EQ(std::memcmp(bytes, big.data(), big.size()), 0); // the record's bytes in place too
}
#endif

// The batched look-up asks the disk once per folder; each answer must still be the one
// p_FileExists gives for that name alone: the pak first, then the disk with its folders
// and file names matched in any case, nothing below a missing folder or a file.
TEST_F(PakFixture, FilesExistAnswersAsEachNameAlone)
{
    mount({{"data/gui/cat.png", "cat", 0}, {(dir / "Pics/packed.png").string(), "packed", 0}});
    dir.write_file("Pics/Box.PNG", "box");
    dir.write_file("Pics/_box.tga", "alpha");
    dir.write_file("plain", "a file, not a folder");
    std::filesystem::create_directories(dir / "Pics/Sub");
    // Links: the listing cannot tell whether one leads anywhere.
    std::filesystem::create_symlink(dir / "Pics/Box.PNG", dir / "Pics/linked.png");
    std::filesystem::create_symlink(dir / "Pics/none.png", dir / "Pics/dangling.png");
    const std::string d = dir.str();
    struct Case {
        std::string name;
        bool exists;
    };
    std::vector<Case> cases = {
        {"data/gui/cat.png", true},      // in the pak only; no such folder on disk
        {"DATA\\GUI\\Cat.PNG", true},    // the pak's spelling rules
        {"data/gui/cat.tga", false},     // neither in the pak nor on disk
        {d + "/Pics/Box.PNG", true},     // on disk as written
        {d + "/pics/box.png", true},     // on disk, folder and file in another case
        {d + "\\PICS\\_BOX.TGA", true},  // backslashes and upper case
        {d + "/Pics/box.jpg", false},    // the folder is there, the file is not
        {d + "/Pics/packed.png", true},  // in the pak, not on disk, in a disk folder
        {d + "/Pics/sub", true},         // a folder counts
        {d + "/Pics/Sub/x.png", false},  // an empty folder
        {d + "/nowhere/box.png", false}, // below a missing folder
        {d + "/plain/box.png", false},   // below a file
        {d + "/plain", true},
        {d + "/Pics/LINKED.png", true},    // a link to a file, in another case
        {d + "/Pics/dangling.png", false}, // a link that leads nowhere
        {"", false},
    };
    std::vector<std::string> names;
    for (const Case& c : cases)
        names.push_back(c.name);
    const auto check = [&](const char* how) {
        const std::vector<bool> found = paklib::p_FilesExist(names);
        ASSERT_EQ(found.size(), cases.size());
        for (std::size_t i = 0; i < cases.size(); ++i) {
            EXPECT_EQ(found[i], paklib::p_FileExists(cases[i].name)) << how << ": " << cases[i].name;
            EXPECT_EQ(found[i], cases[i].exists) << how << ": " << cases[i].name;
        }
    };
    check("asked together");
    // Asked one by one, each name finds its folder afresh.
    for (const Case& c : cases)
        EXPECT_EQ(paklib::p_FilesExist({c.name}).front(), c.exists) << c.name;
    // A file added after a look-up is found by the next one.
    dir.write_file("Pics/box.jpg", "late");
    EXPECT_TRUE(paklib::p_FilesExist({d + "/pics/BOX.JPG"}).front());
    std::filesystem::remove(dir / "Pics/box.jpg");
    // While listing scopes live, the folders are listed once and answer alike.
    {
        paklib::DiskListingScope outer;
        check("listings kept");
        {
            paklib::DiskListingScope inner;
            check("listings kept, two scopes");
        }
        check("listings kept, one scope left");
        // A file written through the pak layer is found while listings are kept.
        paklib::PFILE* f = paklib::p_fopen(d + "/Pics/written.png", "wb");
        ASSERT_NE(f, nullptr);
        paklib::p_fclose(f);
        EXPECT_TRUE(paklib::p_FilesExist({d + "/pics/WRITTEN.PNG"}).front());
        // One put there by other means is, once the kept listings are dropped.
        dir.write_file("Pics/other.png", "other");
        paklib::forget_disk_listings();
        EXPECT_TRUE(paklib::p_FilesExist({d + "/Pics/other.png"}).front());
    }
    // And once the scopes are over, a file gone is not found.
    {
        paklib::DiskListingScope scope;
        EXPECT_TRUE(paklib::p_FilesExist({d + "/Pics/written.png"}).front());
    }
    std::filesystem::remove(dir / "Pics/written.png");
    std::filesystem::remove(dir / "Pics/other.png");
    EXPECT_FALSE(paklib::p_FilesExist({d + "/Pics/written.png"}).front());
    // Without a registered interface only the disk answers.
    paklib::RegisteredInterfaceGuard none(nullptr);
    for (Case& c : cases)
        if (c.name == "data/gui/cat.png" || c.name == "DATA\\GUI\\Cat.PNG" || c.name == d + "/Pics/packed.png")
            c.exists = false;
    check("disk only");
}

TEST_F(PakFixture, DiskMatchAnswersAsTheFolderIteratorDoes)
{
    dir.write_file("Sounds/take_0.ogg", "a");
    dir.write_file("Sounds/Take_1.OGG", "b");
    dir.write_file("plain", "a file, not a folder");
    std::filesystem::create_directories(dir / "Sounds/sub");
    std::filesystem::create_symlink(dir / "Sounds/take_0.ogg", dir / "Sounds/linked.ogg");
    std::filesystem::create_symlink(dir / "Sounds/none.ogg", dir / "Sounds/dangling.ogg");
    const std::string d = dir.str();
    // -1: whatever the iterator finds (the pattern's case rules are the platform's).
    const std::vector<std::pair<std::string, int>> cases = {
        {d + "/Sounds/take_0.*", 1},       {d + "/Sounds/take_2.*", 0},   {d + "/Sounds/take_1.*", -1},
        {d + "\\SOUNDS\\take_0.*", 1}, {d + "/Sounds/*.*", 1},        {d + "/Sounds/sub", 1},
        {d + "/Sounds/linked.*", 1},       {d + "/Sounds/dangling.*", 0}, {d + "/Sounds/take_0.ogg", 1},
        {d + "/nowhere/take_0.*", 0},      {d + "/plain/take_0.*", 0},    {d + "/Sounds/sub/*.*", 0},
    };
    const auto check = [&](const char* how) {
        for (const auto& [pattern, expected] : cases) {
            const bool found = paklib::p_DiskMatchExists(pattern);
            EXPECT_EQ(found, !korvo::DirectoryIterator(pattern).at_end()) << how << ": " << pattern;
            if (expected >= 0) {
                EXPECT_EQ(found, expected == 1) << how << ": " << pattern;
            }
        }
    };
    check("no listings kept");
    {
        paklib::DiskListingScope scope;
        check("listings kept");
        check("listings kept, asked again");
    }
}

TEST_F(PakFixture, WritingNeverUsesThePak)
{
    const std::string target = (dir / "out.bin").string();
    mount({{target, "from the pak", 0}});
    paklib::PFILE* f = paklib::p_fopen(target, "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->record, nullptr);
    paklib::p_fclose(f);
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_EQ(dir.read_file("out.bin"), "");
    EXPECT_EQ(read_all(target), "from the pak"); // reads still prefer the pak
}

TEST_F(PakFixture, AnyExtensionLooksAtEveryRecordOfTheName)
{
    mount({{"images/cat.png", "a", 0},
           {"images/cat-2.png", "b", 0},
           {"images/cats/x.png", "c", 0},
           {"images/dog.v1/readme", "d", 0}});
    struct Case {
        const char* name;
        bool exists;
    };
    const Case cases[] = {
        {"images/cat", true},         // CAT-2.PNG sorts between IMAGES\CAT and IMAGES\CAT.PNG
        {"IMAGES\\CAT.jpg", true},    // the asked extension does not matter
        {"images/cat-2", true},
        {"images/ca", false},
        {"images/cats", false},       // a folder is no file of that name
        {"images/dog", false},        // a dot in a folder name is no extension
        {"images/dog.v1/readme", true},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paklib::p_AnyExtensionExists(c.name), c.exists) << c.name;
    {
        paklib::RegisteredInterfaceGuard none(nullptr);
        EXPECT_FALSE(paklib::p_AnyExtensionExists("images/cat")); // never the disk
    }
}

TEST_F(PakFixture, SearchesReportPakEntriesAndFoldersThenTheDisk)
{
    const std::string base = dir.str() + "/logos";
    dir.write_file("logos/disk.a3d", "x");
    dir.write_file("logos/a.a3d", "same name as in the pak");
    mount({{base + "/a.a3d", "1", 0},
           {base + "/b.a3d", "2", 0},
           {base + "/sub/c.png", "3", 0},
           {base + "/sub/d.png", "4", 0},
           {base + "/x.a3d.bak", "5", 0}});

    std::vector<std::string> all = search(base + "/*.*");
    EXPECT_EQ(all, (std::vector<std::string>{"A.A3D", "B.A3D", "SUB/", "X.A3D.BAK", "disk.a3d"}));

    // The tail is matched against the whole remaining name.
    EXPECT_EQ(search(base + "/*.a3d"), (std::vector<std::string>{"A.A3D", "B.A3D", "disk.a3d"}));
    // No '*': straight to the disk.
    EXPECT_EQ(search(base + "/b.a3d"), std::vector<std::string>{});
    EXPECT_EQ(search(base + "/disk.a3d"), std::vector<std::string>{"disk.a3d"});
    paklib::FindData data;
    EXPECT_EQ(paklib::p_FindFirstFile(base + "/*.none", data), nullptr);
}

TEST_F(PakFixture, DamagedArchivesAddNoFiles)
{
    const std::string good = paklib::tools::build_pak({{"a.txt", "alpha", 0}, {"b.txt", "beta", 0}});
    auto patched = [&](std::size_t at, std::uint32_t value) {
        std::string s = good;
        std::memcpy(s.data() + at, &value, 4);
        return s;
    };
    // Offsets: header 16 bytes, then "a.txt" entry: length(2) name(5) time(8) start(4) size(4).
    const std::size_t a_start = 16 + 2 + 5 + 8;
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not a pak", "PK\3\4 something else entirely"},
        {"cut in the header", good.substr(0, 10)},
        {"cut in the directory", good.substr(0, 30)},
        {"cut in the data", good.substr(0, good.size() - 2)},
        {"huge count", patched(8, 0x7FFFFFFF)},
        {"directory past the end", patched(12, 0xFFFFFFF0)},
        {"start past the end", patched(a_start, 0xFFFFFF00)},
        {"size past the end", patched(a_start + 4, 0x7FFFFFFF)},
        {"start inside the directory", patched(a_start, 3)},
        {"unknown version", patched(4, 99)},
    };
    for (const Case& c : cases) {
        paklib::PakInterface damaged(false);
        dir.write_file("bad.pak", c.bytes);
        EXPECT_FALSE(damaged.MountPakFile((dir / "bad.pak").string())) << c.what;
        EXPECT_EQ(damaged.record_count(), 1u) << c.what; // only the archive itself
        EXPECT_FALSE(damaged.IsInPak("a.txt")) << c.what;
    }
    paklib::PakInterface missing(false);
    EXPECT_FALSE(missing.MountPakFile((dir / "none.pak").string()));
    EXPECT_EQ(missing.record_count(), 0u);
}

// A folder where a file should be (a player's settings file made a folder by hand, say)
// is no file to read: every reader answers "none" rather than taking the folder's
// length for the file's, with the archive's interface and without one.
// Disk files open by any spelling of their path, the one there as written first.
TEST_F(PakFixture, DiskFilesOpenByAnySpelling)
{
    dir.write_file("Pics/Box.png", "box");
    dir.write_file("Pics/box.png", "lower");
    dir.write_file("Pics/cat.png", "cat");
    const std::string d = dir.str();
    struct Case {
        std::string name;
        const char* bytes; // null: does not open
    };
    const Case cases[] = {
        {d + "/Pics/Box.png", "box"},       // as written
        {d + "/Pics/box.png", "lower"},     // as written, beside one in another case
        {d + "\\Pics\\cat.png", "cat"},     // backslashes
        {d + "//Pics/./cat.png", "cat"},    // doubled separators and a dot
        {d + "/PICS/CAT.PNG", "cat"},       // folder and file in another case
        {d + "/Pics/dog.png", nullptr},
        {d + "/Pics", nullptr},             // a folder
        {d + "/pics", nullptr},             // a folder, in another case
    };
    for (paklib::PakInterfaceBase* registered : {static_cast<paklib::PakInterfaceBase*>(&pak),
                                                 static_cast<paklib::PakInterfaceBase*>(nullptr)}) {
        paklib::RegisteredInterfaceGuard as{registered};
        for (const Case& c : cases) {
            std::string bytes = "old";
            EXPECT_EQ(paklib::p_read_file(c.name, bytes), c.bytes != nullptr) << c.name;
            EXPECT_EQ(bytes, c.bytes ? c.bytes : "") << c.name;
        }
    }
}

TEST_F(PakFixture, AFolderInAFilesPlaceIsNoFile)
{
    std::filesystem::create_directories(dir / "config_user.cfg.xml");
    const std::string path = (dir / "config_user.cfg.xml").string();
    for (paklib::PakInterfaceBase* registered : {static_cast<paklib::PakInterfaceBase*>(&pak),
                                                 static_cast<paklib::PakInterfaceBase*>(nullptr)}) {
        SCOPED_TRACE(registered ? "through the archive's interface" : "without an interface");
        paklib::RegisteredInterfaceGuard as{registered};
        paklib::PFILE* f = paklib::p_fopen(path, "rb");
        EXPECT_EQ(f, nullptr);
        if (f)
            paklib::p_fclose(f);
        std::string bytes = "old";
        EXPECT_FALSE(paklib::p_read_file(path, bytes));
        EXPECT_EQ(bytes, "");
        bytes = "old";
        EXPECT_FALSE(korvo::engine::read_data_file(path, bytes));
        EXPECT_EQ(bytes, "");
    }
}

} // namespace
