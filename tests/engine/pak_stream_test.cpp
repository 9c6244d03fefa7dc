#include "data_access/pak_stream.h"
#include "data_access/xml_attributes_reader.h"
#include "data_access/pak_interface.h"
#include "pak_writer.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The bytes of an object stream holding a count and a string.
std::string stream_bytes(std::int32_t value, const std::string& text)
{
    korvo::io::MemStream out;
    out.write_header();
    out.write_pod(value);
    out.write_string(text);
    return out.str();
}

TEST(PakStream, DataFilesAndObjectStreamsComeFromThePakOrTheDisk)
{
    korvo::test::TempDir dir;
    paklib::PakInterface pak(false);
    paklib::RegisteredInterfaceGuard guard(&pak);
    std::string error;
    const std::string disk_file = (dir / "disk.dat").string();
    dir.write_file("disk.dat", stream_bytes(7, "from disk"));
    ASSERT_TRUE(paklib::tools::write_pak((dir / "main.pak").string(),
                                         {{"data/marks/a.dat", stream_bytes(42, "from pak"), 0},
                                          {"data/config/a.xml", "<root><v x=\"1\"/></root>", 0}},
                                         error))
        << error;
    ASSERT_TRUE(pak.MountPakFile((dir / "main.pak").string()));

    for (const auto& [name, value, text] :
         {std::tuple{std::string("DATA\\Marks\\A.dat"), 42, std::string("from pak")},
          std::tuple{disk_file, 7, std::string("from disk")}}) {
        EXPECT_TRUE(korvo::engine::data_file_exists(name)) << name;
        korvo::engine::PakIFStream in(name);
        ASSERT_TRUE(in.is_open()) << name;
        std::int32_t v = 0;
        std::string s;
        EXPECT_TRUE(in.read_pod(v) && in.read_string(s)) << name;
        EXPECT_EQ(v, value);
        EXPECT_EQ(s, text);
        // A block that would run past the end gives nothing, and the stream fails.
        std::int32_t more = 0;
        EXPECT_FALSE(in.read_pod(more));
        EXPECT_TRUE(in.fail());
    }

    korvo::engine::PakIFStream missing("data/marks/none.dat");
    EXPECT_FALSE(missing.is_open());
    EXPECT_FALSE(korvo::engine::data_file_exists("data/marks"));

    // A count read from the file is checked against the bytes of the record.
    korvo::io::MemStream big;
    big.write_header();
    big.write_pod(std::int32_t(1'000'000'000));
    ASSERT_TRUE(paklib::tools::write_pak((dir / "counts.pak").string(), {{"data/count.dat", big.str(), 0}}, error));
    ASSERT_TRUE(pak.MountPakFile((dir / "counts.pak").string()));
    korvo::engine::PakIFStream counts("data/count.dat");
    std::set<std::string> set{"old"};
    korvo::io::read_string_set(counts, set);
    EXPECT_TRUE(set.empty());
    EXPECT_TRUE(counts.fail());

    korvo::engine::XmlAttributesReader reader("data/config/a.xml");
    EXPECT_EQ(reader.get_int("v/@x", 0), 1);
}

} // namespace
