// Demo recordings: commands round-trip through the bit buffer, gaps become idle
// commands, small moves are short commands, and files that are damaged, of another
// version or of another product version are refused with their message.
#include "framework/demo.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using fw::DemoCommand;
using fw::DemoRecording;

// Reads from the buffer's current position until read() returns nothing. After writing, the caller
// must first rewind the buffer and reset the last update.
std::vector<DemoCommand> read_all(DemoRecording& d)
{
    std::vector<DemoCommand> all;
    while (auto c = d.read())
        all.push_back(*c);
    return all;
}

TEST(DemoRecording, every_command_reads_back_with_its_update)
{
    DemoRecording d;
    DemoCommand sync = DemoCommand::make(DemoCommand::display_sync);
    sync.display = {false, 60, 1280, 1024, 1024, 768, 128, 128, true};
    DemoCommand frame = DemoCommand::key(DemoCommand::frame_time, 123456);
    // A negative value shows that the sign survives the bit buffer; the next command's code needs
    // more than eight bits.
    DemoCommand wheel = DemoCommand::key(DemoCommand::wheel, -3);
    DemoCommand character = DemoCommand::key(DemoCommand::character, 0x0416);
    DemoCommand hover = DemoCommand::make(DemoCommand::hover);
    hover.x = 4095, hover.y = 17;
    DemoCommand active = DemoCommand::make(DemoCommand::activate);
    active.flag = true;
    DemoCommand minimised = DemoCommand::make(DemoCommand::size);
    minimised.flag = true;
    // The first of each pair is the update number. The numbers never fall, because a command is
    // stored with its distance from the one before; commands in the same update have a distance of
    // 0.
    const std::vector<std::pair<int, DemoCommand>> written = {
        {0, sync},
        {0, frame},
        {0, DemoCommand::make(DemoCommand::update_tick)},
        {3, DemoCommand::key(DemoCommand::key_down, 0x41)},
        {3, DemoCommand::key(DemoCommand::key_up, 0x41)},
        {4, character},
        {5, wheel},
        {6, hover},
        {6, DemoCommand::make(DemoCommand::hover_end)},
        {7, active},
        {8, minimised},
        {9, DemoCommand::make(DemoCommand::mouse_enter)},
        {9, DemoCommand::make(DemoCommand::mouse_leave)},
        {10, DemoCommand::make(DemoCommand::close)},
    };
    for (const auto& [update, c] : written)
        d.write(update, c);
    d.buffer().rewind();
    // The stored distances are added to the last update, so it has to go back to 0 together with
    // the read position, or the updates would come out shifted.
    d.set_last_update(0);
    const auto back = read_all(d);
    ASSERT_EQ(written.size(), back.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        // write() takes the update as an argument, while read() puts it in the command, so the
        // expected command needs it filled in before comparing.
        DemoCommand expected = written[i].second;
        expected.update = written[i].first;
        EXPECT_EQ(expected, back[i]) << "command " << i << " of kind " << expected.kind;
    }
}

TEST(DemoRecording, a_gap_of_forty_updates_is_two_idle_commands_and_a_delta_of_ten)
{
    DemoRecording d;
    d.write(40, DemoCommand::key(DemoCommand::key_down, 0x20));
    d.buffer().rewind();
    d.set_last_update(0);
    // A command starts with a 4-bit distance, a 1-bit short flag and a 5-bit kind. Four bits hold
    // at most 15, so 40 is stored as 15 + 15 + 10, with an idle command carrying each 15. Idle
    // commands have nothing after the kind, so the next header can be read at once.
    uint32_t delta = 0, is_short = 0, number = 0;
    for (int idle = 0; idle < 2; ++idle) {
        ASSERT_TRUE(d.buffer().read(delta, 4) && d.buffer().read(is_short, 1) && d.buffer().read(number, 5));
        EXPECT_EQ(15u, delta);
        EXPECT_EQ(0u, is_short);
        EXPECT_EQ(uint32_t(DemoCommand::idle), number);
    }
    ASSERT_TRUE(d.buffer().read(delta, 4) && d.buffer().read(is_short, 1) && d.buffer().read(number, 5));
    EXPECT_EQ(10u, delta);
    EXPECT_EQ(uint32_t(DemoCommand::key_down), number);
}

TEST(DemoRecording, small_moves_are_short_commands_and_large_ones_positions)
{
    struct Case {
        int dx, dy;
        int kind; // the first command written, -1 for none
    };
    // A relative move takes -31 to 31 on each axis. Both 32 and -32 fall outside, so the limit is
    // the same in both directions, and a move of nothing writes no move command.
    const Case cases[] = {
        {31, 0, DemoCommand::relative_move}, {32, 0, DemoCommand::mouse_position},
        {-31, 31, DemoCommand::relative_move}, {-32, 0, DemoCommand::mouse_position},
        {0, 0, -1},
    };
    for (const Case& c : cases) {
        DemoRecording d;
        d.write_mouse(0, 100, 100); // start from a known place
        // Clearing drops the command just written but keeps the remembered pointer place, so the
        // next write is measured from (100, 100). For dx = 31 the pointer goes to 131 and a
        // relative move is expected.
        d.buffer().clear();
        // The last two arguments are the button and its state, which come back as the code and
        // flag of a separate command after any move.
        d.write_mouse(0, 100 + c.dx, 100 + c.dy, 1, true);
        d.buffer().rewind();
        d.set_last_update(0);
        auto all = read_all(d);
        if (c.kind < 0) {
            ASSERT_EQ(1u, all.size()) << "a button without a move";
            EXPECT_EQ(DemoCommand::button, all[0].kind);
            continue;
        }
        ASSERT_EQ(2u, all.size()) << c.dx;
        EXPECT_EQ(c.kind, all[0].kind) << "move of " << c.dx << ", " << c.dy;
        EXPECT_EQ(DemoCommand::button, all[1].kind);
        EXPECT_EQ(1, all[1].code);
        EXPECT_TRUE(all[1].flag);
    }
}

struct DemoFile : ::testing::Test {
    korvo::test::TempDir dir;
    std::string path() const { return (dir / "rec.dmo").string(); }
    DemoRecording sample()
    {
        DemoRecording d;
        d.seed = 1;
        d.values["app/@dt"] = "0.0320000015";
        d.markers.emplace_back("start", 0);
        // The length is given because the data starts with a zero byte, at which a plain C string
        // would end.
        d.blobs["b"] = std::string("\0\1\2", 3);
        d.write(2, DemoCommand::key(DemoCommand::key_down, 13));
        return d;
    }
};

TEST_F(DemoFile, a_saved_file_loads_back_whole)
{
    ASSERT_TRUE(sample().save(path(), "1.0", 77));
    DemoRecording d;
    std::string error;
    ASSERT_TRUE(d.load(path(), "1.0", error)) << error;
    EXPECT_EQ(77, d.length);
    EXPECT_EQ("0.0320000015", d.values["app/@dt"]);
    ASSERT_EQ(1u, d.markers.size());
    EXPECT_EQ(std::string("\0\1\2", 3), d.blobs["b"]);
    // No rewind is needed here: load() leaves the recording ready to be read from its first
    // command.
    auto c = d.read();
    ASSERT_TRUE(c);
    EXPECT_EQ(2, c->update);
    EXPECT_EQ(13, c->code);
}

TEST_F(DemoFile, refused_files_say_why)
{
    const std::string good = sample().to_bytes("1.0", 10);
    // The header is followed by the magic word, then the version word.
    const std::size_t magic_at = good.find(std::string("\x78\xEF\xBE\x42", 4));
    ASSERT_NE(std::string::npos, magic_at);
    // Overwrites the four bytes after the magic word, lowest byte first, so version 2 becomes 02
    // 00 00 00 and the rest of the file stays valid.
    auto with_version = [&](uint32_t v) {
        std::string b = good;
        for (int i = 0; i < 4; ++i)
            b[magic_at + 4 + i] = char((v >> (8 * i)) & 0xFF);
        return b;
    };
    std::string bad_magic = good;
    bad_magic[magic_at] = 0;
    struct Case {
        const char* what;
        std::string bytes;
        std::string version;
        std::string message;
    };
    // The product version message names the version stored in the file, 1.0, not the 2.0 that was
    // asked for. Damaged, truncated and empty files share one general message.
    const Case cases[] = {
        {"version 2", with_version(2), "1.0", "Invalid demo file version."},
        {"version 4", with_version(4), "1.0", "Invalid demo file version."},
        {"another product version", good, "2.0", "This demo file appears to be for '1.0'"},
        {"another magic", bad_magic, "1.0", "Invalid demo file."},
        {"cut short", good.substr(0, good.size() - 3), "1.0", "Invalid demo file."},
        {"empty", "", "1.0", "Invalid demo file."},
    };
    for (const Case& c : cases) {
        dir.write_file("bad.dmo", c.bytes);
        DemoRecording d;
        std::string error;
        EXPECT_FALSE(d.load((dir / "bad.dmo").string(), c.version, error)) << c.what;
        EXPECT_EQ(c.message, error) << c.what;
        EXPECT_FALSE(d.read()) << c.what << ": nothing to play";
    }
    DemoRecording d;
    std::string error;
    // A missing file has its own message with the full path, apart from those for unreadable
    // content.
    EXPECT_FALSE(d.load((dir / "none.dmo").string(), "1.0", error));
    EXPECT_EQ("Demo file not found: " + (dir / "none.dmo").string(), error);
}

TEST_F(DemoFile, a_count_larger_than_the_file_is_refused_before_anything_is_allocated)
{
    std::string bytes = sample().to_bytes("1.0", 10);
    // The marker count follows the product version text.
    const std::size_t at = bytes.find("1.0") + 3;
    // Lowest byte first this is 0x7FFFFFFF, or 2147483647, the largest signed 32-bit value. It is
    // positive, so a test for negative counts alone would let it through.
    bytes[at] = char(0xFF), bytes[at + 1] = char(0xFF), bytes[at + 2] = char(0xFF), bytes[at + 3] = 0x7F;
    DemoRecording d;
    std::string error;
    EXPECT_FALSE(d.load_bytes(bytes, "1.0", error));
    EXPECT_EQ("Invalid demo file.", error);
}

TEST(DemoRecordingNames, the_kept_name_is_beside_the_file)
{
    // The prefix goes on the file name after the last slash; a bare name gets no directory added.
    EXPECT_EQ("/a/b/prev_fwapp.dmo", DemoRecording::previous_name("/a/b/fwapp.dmo"));
    EXPECT_EQ("prev_fwapp.dmo", DemoRecording::previous_name("fwapp.dmo"));
}

} // namespace
