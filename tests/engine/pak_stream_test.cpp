/*
 * Checks the stream that reads data files either from a mounted pak or from the disk. Each test
 * builds its pak in a temporary directory, mounts it and registers the interface through a guard;
 * the streams are then given only a name and find the pak through that registration. The first
 * test covers names, contents and reads past the end, the second positions within an open file.
 * Both run the same checks on a pak record and a disk file, as a caller should see no difference.
 */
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
    // The header comes first, then the number, then the string; the test reads the last two back
    // in the same order.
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
    // Declared after the interface, the guard is destroyed before it, so the registration never
    // points to a dead object.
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

    // The first name differs from the stored "data/marks/a.dat" in case and in its slashes and
    // must still find the record. The second is a full path that no pak holds.
    for (const auto& [name, value, text] :
         {std::tuple{std::string("DATA\\Marks\\A.dat"), 42, std::string("from pak")},
          std::tuple{disk_file, 7, std::string("from disk")}}) {
        EXPECT_TRUE(korvo::engine::data_file_exists(name)) << name;
        korvo::engine::PakIFStream in(name);
        ASSERT_TRUE(in.is_open()) << name;
        std::int32_t v = 0;
        std::string s;
        // No header is read here, so the value comes out right only if opening the stream has
        // already gone past it.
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
    // A folder that holds records is not itself a data file.
    EXPECT_FALSE(korvo::engine::data_file_exists("data/marks"));

    // A count read from the file is checked against the bytes of the record.
    korvo::io::MemStream big;
    big.write_header();
    // The record claims a billion strings and ends there. Believing the count would mean a huge
    // allocation or loop.
    big.write_pod(std::int32_t(1'000'000'000));
    ASSERT_TRUE(paklib::tools::write_pak((dir / "counts.pak").string(), {{"data/count.dat", big.str(), 0}}, error));
    ASSERT_TRUE(pak.MountPakFile((dir / "counts.pak").string()));
    korvo::engine::PakIFStream counts("data/count.dat");
    // The old entry shows that a failed read leaves the set empty and does not keep what it held
    // before.
    std::set<std::string> set{"old"};
    korvo::io::read_string_set(counts, set);
    EXPECT_TRUE(set.empty());
    EXPECT_TRUE(counts.fail());

    // This file lies in the first pak, which stays readable after the second is mounted. The path
    // starts below the root element, and the default of 0 differs from the stored 1, so a miss
    // would show.
    korvo::engine::XmlAttributesReader reader("data/config/a.xml");
    EXPECT_EQ(reader.get_int("v/@x", 0), 1);
}

TEST(PakStream, SeeksMoveWithinAnOpenFileAndFailWithoutOne)
{
    korvo::test::TempDir dir;
    paklib::PakInterface pak(false);
    paklib::RegisteredInterfaceGuard guard(&pak);
    std::string error;
    dir.write_file("disk.dat", "0123456789");
    ASSERT_TRUE(paklib::tools::write_pak((dir / "main.pak").string(), {{"data/ten.dat", "abcdefghij", 0}}, error))
        << error;
    ASSERT_TRUE(pak.MountPakFile((dir / "main.pak").string()));
    // The value by which standard stream buffers report a failed seek.
    const auto failed = korvo::engine::PakIFStreamBuf::pos_type(korvo::engine::PakIFStreamBuf::off_type(-1));

    korvo::engine::PakIFStreamBuf never_opened;
    EXPECT_EQ(failed, never_opened.pubseekoff(0, std::ios_base::beg));
    EXPECT_EQ(failed, never_opened.pubseekpos(3));
    EXPECT_EQ(-1, never_opened.remaining());

    // Both files are ten bytes long, so one table of positions serves for both.
    for (const std::string& name : {std::string("data/ten.dat"), (dir / "disk.dat").string()}) {
        korvo::engine::PakIFStreamBuf buf;
        ASSERT_TRUE(buf.open(name)) << name;
        const struct {
            long offset;
            std::ios_base::seekdir from;
            long position;
        } seeks[] = {{4, std::ios_base::beg, 4}, {2, std::ios_base::cur, 6}, {-3, std::ios_base::end, 7}, {0, std::ios_base::cur, 7}};
        for (const auto& seek : seeks)
            EXPECT_EQ(korvo::engine::PakIFStreamBuf::pos_type(seek.position), buf.pubseekoff(seek.offset, seek.from))
                << name << " to " << seek.position;
        EXPECT_EQ(3, buf.remaining()) << name;
        EXPECT_EQ(korvo::engine::PakIFStreamBuf::pos_type(2), buf.pubseekpos(2)) << name;
        // Closing brings the buffer back to the state of one never opened: both kinds of seek fail
        // again.
        buf.close();
        EXPECT_EQ(failed, buf.pubseekoff(0, std::ios_base::beg)) << name << ": closed";
        EXPECT_EQ(failed, buf.pubseekpos(1)) << name << ": closed";
    }
}

} // namespace
