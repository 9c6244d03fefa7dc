/*
 * Checks how a mask, a box of alpha bytes over a source image, is trimmed, painted, bound to a
 * catalogue and stored. The plain tests build a mask in memory with mask_over and compare its box,
 * its bytes and the catalogue records made for it. The MaskFile tests run several readers over one
 * mask file in a temporary folder: a reader takes masks in through set_mask_data or load_masks and
 * writes changed ones out when it is destroyed. The inner braces of those tests therefore matter,
 * since the closing brace is where the file gets written.
 */
#include "game/core/mask_data.h"
#include "game/core/objs_data_reader.h"

#include "k/io/shared.h"
#include "k/io/stream.h"
#include "data_access/config.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using korvo::game::core::MaskData;
using korvo::game::core::ObjsDataReader;
using korvo::game::logic::Name;
using korvo::math::Point2F;
using korvo::math::Vector2I;

// The image has one opaque colour, so a mask image pixel shows at a glance which part came from
// the source and which from the mask. No mask bytes are given here: a test sets them with set_mask
// or gets a full box from untrim.
std::shared_ptr<MaskData> mask_over(const std::string& name, int w, int h, Point2F offset = {0, 0})
{
    auto image = std::make_shared<fw::MemoryImage>(w, h);
    image->Fill(fw::argb(255, 10, 20, 30));
    return std::make_shared<MaskData>(name, Point2F(50, 60), image, offset);
}

// Takes ints so that tests can mix plain numbers and int variables; a value outside 0 to 255 would
// be cut to its low eight bits.
std::vector<std::uint8_t> bytes(std::initializer_list<int> values)
{
    return std::vector<std::uint8_t>(values.begin(), values.end());
}

TEST(MaskData, TrimKeepsTheSmallestBoxAndUntrimRestoresIt)
{
    auto mask = mask_over("mask_t", 4, 3);
    // Rows follow one another with four bytes each, so the 7 at index 6 = 1 * 4 + 2 is column 2 of
    // row 1, which gives the box offset (2, 1) expected after the trim.
    mask->set_mask(Vector2I(0, 0), 4, 3, bytes({0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0}));
    mask->trim();
    EXPECT_EQ(Vector2I(2, 1), mask->box_offset());
    EXPECT_EQ(1u, mask->box_width());
    EXPECT_EQ(1u, mask->box_height());
    EXPECT_EQ(bytes({7}), mask->mask());
    ASSERT_TRUE(mask->mask_image());
    EXPECT_EQ(fw::argb(7, 10, 20, 30), mask->mask_image()->GetPixel(0, 0)) << "source colour, mask alpha";

    mask->trim();
    EXPECT_EQ(Vector2I(2, 1), mask->box_offset()) << "trimming a trimmed mask changes nothing";

    // The box grows back to the size of the source image, 4 x 3, with zeros around the kept byte.
    mask->untrim();
    EXPECT_EQ(4u, mask->box_width());
    EXPECT_EQ(bytes({0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0}), mask->mask());
    mask->trim();
    EXPECT_EQ(bytes({7}), mask->mask());

    auto blank = mask_over("mask_blank", 4, 3);
    // With no byte to stop at, trimming passes over all columns and rows: the offset (1, 1) plus
    // the size 4 x 3 gives (5, 4).
    blank->set_mask(Vector2I(1, 1), 4, 3, std::vector<std::uint8_t>(12, 0));
    blank->trim();
    EXPECT_EQ(Vector2I(5, 4), blank->box_offset()) << "an all-zero mask moves by its size";
    EXPECT_EQ(0u, blank->box_width());
}

TEST(MaskData, PaintRaisesOrLowersInsideTheImageOnly)
{
    ObjsDataReader reader;
    // Paint points are relative to the image's place at (100, 200): (101, 201) is pixel (1, 1),
    // while (99, 201) falls on column -1 and (105, 205) on (5, 5), both outside the 4 x 4 pixels.
    auto mask = mask_over("mask_paint_test", 4, 4, Point2F(100, 200));
    mask->bind(reader);
    // The loop reads index 1 * 4 + 1 = 5, which is pixel (1, 1) only while the box covers the
    // whole image.
    mask->untrim();
    struct Case {
        Vector2I point;
        int value;
        int mode;
        int expected; // byte at (1, 1) afterwards
    };
    // The cases share one mask and build on each other: the byte goes to 150, stays, drops to 100
    // and stays there. In another order the expected values would be different.
    const Case cases[] = {
        {{101, 201}, 150, 0, 150}, // raise
        {{101, 201}, 100, 0, 150}, // raising to less changes nothing
        {{101, 201}, 100, 1, 100}, // lower
        {{101, 201}, 200, 2, 100}, // unknown mode
        {{99, 201}, 255, 0, 100},  // outside the image
        {{105, 205}, 255, 0, 100},
    };
    for (const Case& c : cases) {
        mask->paint(c.point, static_cast<std::uint8_t>(c.value), c.mode);
        EXPECT_EQ(c.expected, mask->mask()[1 * 4 + 1]) << c.point.x << "," << c.point.y << " mode " << c.mode;
    }
    // bind has filed a presentation under the mask's name, and paint notes the touched pixels in
    // it. The two points outside the image must not stretch that rectangle.
    auto presentation = reader.data()->presentations.at(Name("mask_paint_test"));
    EXPECT_EQ(korvo::math::RectI(1, 1, 2, 2), presentation->changed_pixels);
    EXPECT_EQ(100u, fw::alpha_of(mask->mask_image()->GetPixel(1, 1)));
}

TEST(MaskData, BindMakesACatalogueObjectAndSetsTheJunctionPoint)
{
    ObjsDataReader reader;
    auto mask = mask_over("mask_bind_test", 4, 3, Point2F(10, 20));
    mask->set_mask(Vector2I(0, 0), 4, 3, bytes({0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0}));
    // No trim is called here, yet the expected point counts the box offset (2, 1), so the mask is
    // trimmed by the time bind works it out: 50 - (10 + 2) = 38 and 60 - (20 + 1) = 39.
    mask->bind(reader);
    auto kind = reader.data()->objs.at(Name("mask_bind_test"));
    ASSERT_EQ(1u, kind->states.size());
    EXPECT_EQ(Name("mask_bind_test"), kind->states[0].presentation_name);
    auto presentation = reader.data()->presentations.at(Name("mask_bind_test"));
    EXPECT_EQ(korvo::math::Vector2F(50 - (10 + 2), 60 - (20 + 1)), presentation->junction_point);
}

TEST(MaskData, RecordsWithBytesThatDoNotFitTheBoxAreRefused)
{
    struct Case {
        const char* what;
        std::int32_t count;
        std::uint32_t width, height;
        bool accepted;
    };
    // The byte count must equal width x height, worked out without wrapping: 0x10000 x 0x10000 is
    // 2^32, which would be 0 in 32 bits and seem to match a count of 0. For the 2^15 x 2^15 box
    // the count of 2^30 does match, so it has to be checked against the stream as well.
    const Case cases[] = {
        {"matching", 6, 3, 2, true},
        {"fewer bytes than the box", 4, 3, 2, false},
        {"more bytes than the box", 6, 1, 2, false},
        {"a box whose area overflows 32 bits", 0, 0x10000u, 0x10000u, false},
        {"a count beyond the stream", 1 << 30, 1 << 15, 1 << 15, false},
        {"an empty box with a huge side", 0, 0, 0xFFFFFFFFu, true},
        {"an empty box with a huge width", 0, 0xFFFFFFFFu, 0, true},
    };
    for (const Case& c : cases) {
        korvo::io::MemStream stream;
        stream.write_byte(0);
        stream.write_string(std::string("m"));
        for (int i = 0; i < 4; ++i)
            stream.write_pod(1.0f);
        stream.write_pod(c.count);
        // The huge count is written without its bytes, which is what puts it beyond the end of the
        // stream.
        if (c.count < 100)
            for (int i = 0; i < c.count; ++i)
                stream.write_byte(1);
        stream.write_pod(std::int32_t(0));
        stream.write_pod(std::int32_t(0));
        stream.write_pod(c.width);
        stream.write_pod(c.height);
        MaskData mask;
        mask.load(stream);
        // A refusal is reported through the stream's fail state, and the mask is left without
        // bytes.
        EXPECT_EQ(c.accepted, !stream.fail()) << c.what;
        EXPECT_EQ(c.accepted ? static_cast<std::size_t>(c.count) : 0u, mask.mask().size()) << c.what;
        // An empty mask is 0 x 0, so trimming it ends at once.
        mask.trim();
        if (c.accepted && c.count == 0) {
            EXPECT_EQ(0u, std::uint64_t(mask.box_width()) + mask.box_height()) << c.what;
        }
    }
}

// The cheating flag sits in the shared configuration, so TearDown has to switch it off again or
// later tests would run with it.
class MaskFile : public ::testing::Test {
protected:
    void SetUp() override { set_cheating(true); }
    void TearDown() override { set_cheating(false); }
    static void set_cheating(bool on)
    {
        korvo::engine::app_config().set_bool("debug/@cheating", on);
        korvo::engine::app_config().sync_values();
    }
    // The path is set before the reader is handed out, because destroying the reader can write to
    // it.
    std::unique_ptr<ObjsDataReader> make_reader()
    {
        auto reader = std::make_unique<ObjsDataReader>();
        reader->set_mask_file_path(path());
        return reader;
    }
    std::string path() const { return (dir / "data/logic/objects/mask_data.dat").string(); }
    // The value sits at index 4, the centre (1, 1) of the 3 x 3 box, so the trimmed mask is that
    // single byte.
    std::shared_ptr<MaskData> painted(const std::string& name, int value)
    {
        auto mask = mask_over(name, 3, 3);
        mask->set_mask(Vector2I(0, 0), 3, 3, bytes({0, 0, 0, 0, value, 0, 0, 0, 0}));
        return mask;
    }

    // The readers are locals of the test bodies, so they are destroyed, and write, while this
    // folder still exists.
    korvo::test::TempDir dir;
};

TEST_F(MaskFile, OnlyAReaderWhoseMasksChangedWritesAndOthersKeepTheFile)
{
    {
        auto editor = make_reader();
        auto mask = painted("mask_table_0", 200);
        mask->bind(*editor);
        editor->set_mask_data(mask);
    }
    ASSERT_TRUE(std::filesystem::exists(path()));
    EXPECT_FALSE(std::filesystem::exists(path() + ".tmp"));
    const auto written = std::filesystem::last_write_time(path());

    auto common = make_reader();
    common->load_masks();
    ASSERT_TRUE(common->mask_data("mask_table_0"));
    {
        auto idle = make_reader(); // no masks at all
    }
    {
        ObjsDataReader level; // a copy that changes nothing
        level.set_mask_file_path(path());
        level.assign(*common);
    }
    EXPECT_EQ(written, std::filesystem::last_write_time(path())) << "readers without changes must not write";

    {
        // A level's reader adds a mask; the older common copy, destroyed later, must
        // not take it out of the file again.
        ObjsDataReader level;
        // assign hands over the mask file path too: none is set on this reader, yet its mask is
        // found in the common file below.
        level.assign(*common);
        auto mask = painted("mask_chair_0", 90);
        mask->bind(level);
        level.set_mask_data(mask);
    }
    common.reset();

    auto check = make_reader();
    check->load_masks();
    EXPECT_TRUE(check->mask_data("mask_table_0"));
    ASSERT_TRUE(check->mask_data("mask_chair_0")) << "the newer mask survives the older reader";
    EXPECT_EQ(bytes({90}), check->mask_data("mask_chair_0")->mask());
    EXPECT_EQ(1u, check->data()->objs.count(Name("mask_chair_0"))) << "loaded masks are catalogue objects";
}

TEST_F(MaskFile, PaintingAndRemovingCountAsChanges)
{
    {
        auto editor = make_reader();
        for (const char* name : {"mask_a_0", "mask_b_0"}) {
            auto mask = painted(name, 10);
            mask->bind(*editor);
            editor->set_mask_data(mask);
        }
    }
    {
        auto editor = make_reader();
        editor->load_masks();
        EXPECT_FALSE(editor->masks_changed());
        auto a = editor->mask_data("mask_a_0");
        // untrim fills the box up to the source image, so the loaded mask is given one of the size
        // that painted uses.
        a->set_source_image(std::make_shared<fw::MemoryImage>(3, 3));
        a->untrim();
        EXPECT_FALSE(editor->masks_changed()) << "untrimming is no change";
        // With 77 at (0, 0) and 10 at (1, 1), the smallest box is 2 x 2, stored row by row as 77,
        // 0, 0, 10.
        a->paint(Vector2I(0, 0), 77, 0);
        EXPECT_TRUE(editor->masks_changed());
        editor->remove_mask_data("mask_b_0");
    }
    auto check = make_reader();
    check->load_masks();
    EXPECT_FALSE(check->mask_data("mask_b_0"));
    ASSERT_TRUE(check->mask_data("mask_a_0"));
    EXPECT_EQ(bytes({77, 0, 0, 10}), check->mask_data("mask_a_0")->mask()) << "saved trimmed to the 2 x 2 box";
}

TEST_F(MaskFile, MasksLoadUnderTheirOwnNamesAndADamagedEntryEndsTheList)
{
    std::filesystem::create_directories(std::filesystem::path(path()).parent_path());
    {
        korvo::io::OFStream out(path());
        out.write_byte(0);
        // Three entries are announced, but the second is broken: reading has to keep the first and
        // stop there, whatever the count says.
        out.write_pod(std::int32_t(3));
        out.write_string(std::string("key_of_another_name"));
        korvo::io::write_ptr(out, painted("mask_own_name_0", 5));
        out.write_string(std::string("second"));
        out.write_pod(std::int32_t(12345)); // not an object record
    }
    auto reader = make_reader();
    reader->load_masks();
    EXPECT_TRUE(reader->mask_data("mask_own_name_0"));
    EXPECT_FALSE(reader->mask_data("key_of_another_name"));
    EXPECT_EQ(1u, reader->masks().size());
}

TEST_F(MaskFile, UnwritableMaskFileIsLoggedAndNeverThrows)
{
    // A file stands where the path needs a folder, so the mask file cannot be created there.
    dir.write_file("blocker", "a file where a folder should be");
    auto reader = std::make_unique<ObjsDataReader>();
    reader->set_mask_file_path((dir / "blocker/mask_data.dat").string());
    auto mask = painted("mask_x_0", 1);
    mask->bind(*reader);
    reader->set_mask_data(mask);
    EXPECT_FALSE(reader->save_masks());
    // The mask is still unsaved when the destructor runs. Destructors are noexcept unless declared
    // otherwise, so an exception leaving one would end the whole test program.
    EXPECT_NO_THROW(reader.reset());
}

TEST(MaskNames, FreshNamesSkipTakenKindsAndPresentations)
{
    ObjsDataReader reader;
    // The number at the end moves past names held by a kind as well as by a presentation: first 0,
    // then 1 once a kind has 0, then 2 once a presentation has 1.
    EXPECT_EQ("mask_fresh_table_0", reader.new_mask_name("fresh_table"));
    auto kind = std::make_shared<korvo::game::logic::StaticObjData>();
    kind->name = Name("mask_fresh_table_0");
    reader.add_obj_data(kind);
    EXPECT_EQ("mask_fresh_table_1", reader.new_mask_name("fresh_table"));
    auto look = std::make_shared<korvo::game::logic::PresentationData>();
    look->id = Name("mask_fresh_table_1");
    reader.add_presentation_data(look);
    EXPECT_EQ("mask_fresh_table_2", reader.new_mask_name("fresh_table"));
}

} // namespace
