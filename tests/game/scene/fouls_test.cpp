// The blot and cursor take-away fouls: how many blots and how large per foul, a blot
// rubbed away with the cursor that gives the clicks back, a blot as large as the scene,
// the saved blot resumed, and the cursor carried off and faded back in.
#include "game/scene/fouls/fouls.h"

#include "game/gui/images_cache.h"
#include "game/logic/objects/game_action.h"
#include "game/scene/scene_desktop.h"
#include "imaging/images/memory_image.h"
#include "k/io/stream.h"
#include "scene_desktop_stub.h"
#include "scene_test_support.h"
#include "skin_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace scene = korvo::game::scene;
using korvo::test::SkinFileScope;

// Blocking is kept as a count and not as a flag, so a test can see both a missing unblock and a
// doubled one. The cursor that is read and the mouse position that is set are separate fields:
// moving the mouse does not move the point the foul reads.
struct Desktop : korvo::test::SceneDesktopStub {
    float game_time() const override { return now; }
    korvo::math::RectI free_rect() const override { return area; }
    korvo::math::Point2F cursor_scene_pos() const override { return korvo::math::Point2F(cursor); }
    void block_clicks_on_objs() override { ++blocked; }
    void unblock_clicks_on_objs() override { --blocked; }
    void set_mouse_pos(const korvo::math::Point2F& p) override { mouse = p; }

    float now = 0.f;
    korvo::math::RectI area{0, 0, 40, 30};
    korvo::math::Point2I cursor{0, 0};
    int blocked = 0;
    korvo::math::Point2F mouse{0.f, 0.f};
};

// The brush of 200 is far wider than the 40 x 30 scene, so one touch from the middle reaches all
// of it.
const char* const blot_skin = R"(<menu><game><fouls>
  <FoulBlot visible_pixel_alpha="100"><BrushParams size="200" alpha_max="255" smooth_len="1"/></FoulBlot>
</fouls></game></menu>)";

TEST(FoulBlot, BlotsGrowInNumberThenInSize)
{
    scene::FoulBlot blot;
    // The first three fouls add a blot each at a quarter of the size. From the fourth on the
    // number stays at three and the size grows by a quarter, up to full size at the sixth; the
    // seventh changes nothing more.
    const std::vector<std::pair<int, float>> per_foul = {{1, 0.25f}, {2, 0.25f}, {3, 0.25f},
                                                         {3, 0.5f},  {3, 0.75f}, {3, 1.f}, {3, 1.f}};
    for (std::size_t i = 0; i < per_foul.size(); ++i) {
        // Fouls are counted from 1, so index 0 of the table is foul 1.
        EXPECT_EQ(blot.blots_for(int(i) + 1), per_foul[i].first) << "foul " << i + 1;
        EXPECT_FLOAT_EQ(blot.scale_for(int(i) + 1), per_foul[i].second) << "foul " << i + 1;
    }
}

// The members are built in the order they stand in: the skin and the served pictures are there
// before the blot reads them in init(), and the cache and the desktop handed to init() outlive the
// blot, which is destroyed first.
struct BlotFixture : ::testing::Test {
    SkinFileScope skin{SkinFileScope::common, blot_skin};
    korvo::test::ServedImages images;
    korvo::test::SeededRandom seed{8};
    korvo::game::gui::ImagesCache cache;
    Desktop desktop;
    scene::FoulBlot blot;
    BlotFixture()
    {
        // A single picture of 16 x 16 is served under index 0. Its size is what the pixel counts
        // in the tests come from: 4 x 4 = 16 at a quarter and 16 x 16 = 256 at full size.
        images.add(std::string(scene::FoulBlot::blot_images) + "0", 16, 16, 0xFF202020u);
        blot.init(desktop, cache);
    }
};

TEST_F(BlotFixture, RubbingTheBlotAwayGivesTheClicksBack)
{
    blot.start();
    ASSERT_TRUE(blot.erasing());
    EXPECT_EQ(desktop.blocked, 1);
    EXPECT_EQ(blot.initial(), 16) << "one blot of 16 x 16 at a quarter";
    desktop.cursor = {20, 15};
    // The loop has a bound so that a blot which never comes off fails the test instead of hanging
    // it.
    for (int i = 0; i < 5 && blot.erasing(); ++i)
        blot.update(0.05f);
    EXPECT_FALSE(blot.erasing()) << "a wide brush over the scene rubs it all away";
    EXPECT_EQ(desktop.blocked, 0);
    EXPECT_FALSE(blot.blot_image());
}

TEST_F(BlotFixture, ABlotAsLargeAsTheSceneStillFindsAPlace)
{
    // The scene is made exactly as large as the full picture, which leaves one possible place and
    // no room to pick a random one. A range of zero width must not break the choice of a place.
    desktop.area = {0, 0, 16, 16};
    for (int i = 0; i < 6; ++i)
        blot.start(); // the sixth: three blots of full size, each as large as the scene
    EXPECT_EQ(blot.count(), 6);
    // The three full-size blots lie on top of each other, and a pixel covered more than once
    // counts once: 256 and not 768.
    EXPECT_EQ(blot.initial(), 256);
    EXPECT_EQ(blot.blot_position(), (korvo::math::Point2I{0, 0}));
}

TEST_F(BlotFixture, ASavedBlotComesBackBesideItsGameAndIsRubbedOnFromThere)
{
    korvo::test::TempDir dir;
    const std::string save = (dir / "player" / "study.sav").string();
    std::filesystem::create_directories(dir / "player");
    // The area starts at (5, 7), away from the origin. The second desktop below keeps its area at
    // (0, 0), so the restored position can come only from the record.
    desktop.area = {5, 7, 45, 37};
    blot.start();
    blot.start();
    korvo::io::MemStream out;
    blot.save(out, save);
    EXPECT_TRUE(std::filesystem::exists(dir / "player" / "study_foul_blot_1.png")) << "under a name of its own";

    scene::FoulBlot restored;
    Desktop other;
    other.cursor = {2000, 2000}; // far from the blot: this update rubs nothing
    restored.init(other, cache);
    korvo::io::MemStream in(out.str());
    restored.load(in, save);
    EXPECT_EQ(restored.count(), 2);
    EXPECT_EQ(restored.visible(), blot.visible());
    EXPECT_EQ(restored.blot_position(), (korvo::math::Point2I{5, 7}));
    ASSERT_TRUE(restored.blot_image());
    // Loading brings back the picture and the numbers but does not touch the clicks. They are
    // blocked by the first update, on the desktop the restored blot was given.
    EXPECT_FALSE(restored.erasing());
    restored.update(0.01f);
    EXPECT_TRUE(restored.erasing()) << "the first update resumes the rubbing";
    EXPECT_EQ(other.blocked, 1);
}

// The picture a record names: the fixed name of the first records, the record's own name
// otherwise, and never a file that is not one of the saved game's pictures.
TEST_F(BlotFixture, ARecordReadsOnlyThePictureItNamesAmongItsSavedGamesOwn)
{
    korvo::test::TempDir dir;
    const std::string save = (dir / "player" / "study.sav").string();
    std::filesystem::create_directories(dir / "player");
    blot.start();
    korvo::io::MemStream written;
    blot.save(written, save);
    blot.finish_save(save, true);
    ASSERT_EQ(blot.picture_path(), (dir / "player" / "study_foul_blot_1.png").string());
    // The saved picture is copied to the fixed name and to a foreign one. The file other.png
    // therefore exists, as does the one reached through ../player, and those two cases are refused
    // for the name they give and not for want of a file.
    std::filesystem::copy_file(blot.picture_path(), dir / "player" / "study_foul_blot.png");
    std::filesystem::copy_file(blot.picture_path(), dir / "player" / "other.png");

    struct Case {
        const char* what;
        std::uint8_t version;
        std::string name;
        std::string read; // the picture read, empty for none
    };
    const Case cases[] = {
        {"a first record", 0, "", "study_foul_blot.png"},
        {"a record that names its picture", 1, "study_foul_blot_1.png", "study_foul_blot_1.png"},
        {"a record without a picture", 1, "", ""},
        {"a record that names another file", 1, "other.png", ""},
        {"a record that names a path", 1, "../player/study_foul_blot_1.png", ""},
        {"a record that names another save's picture", 1, "studyx_foul_blot_1.png", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korvo::io::MemStream record;
        // The record is written by hand in the order load() reads it: a version byte, five 32-bit
        // numbers and, from version 1 on, the picture's name. The explicit types matter, since the
        // type decides how many bytes go into the stream.
        record << c.version << std::int32_t(1) << std::int32_t(0) << std::int32_t(0) << std::int32_t(5)
               << std::int32_t(5);
        if (c.version >= 1)
            record << c.name;
        scene::FoulBlot restored;
        korvo::io::MemStream in(record.str());
        restored.load(in, save);
        // A refused name is not a broken record: the stream must still be good, with just the
        // picture and its path left empty.
        EXPECT_FALSE(in.fail());
        EXPECT_EQ(restored.picture_path(), c.read.empty() ? "" : (dir / "player" / c.read).string());
        EXPECT_EQ(restored.blot_image() != nullptr, !c.read.empty());
    }
}

TEST(FoulCursorTakeAway, CarriesTheCursorNearWhereItWasAndGivesItBack)
{
    korvo::test::SeededRandom seed(5);
    Desktop desktop;
    desktop.cursor = {300, 200};
    scene::FoulCursorTakeAway foul;
    scene::FoulCursorTakeAway::Params params;
    // The carrying lasts one second, which the 100 steps of 10 ms below just fill. The foul is
    // still active afterwards because the fade comes on top of that time.
    params.time = 1.f;
    foul.init(desktop, params);
    foul.start();
    EXPECT_TRUE(foul.active());
    EXPECT_EQ(desktop.blocked, 1);
    for (int i = 0; i < 100; ++i) {
        desktop.now += 0.01f;
        foul.update(0.01f);
        // The carried cursor stays within 50 pixels of its starting point on each axis, and the
        // 1e-3 allows for float rounding.
        ASSERT_LE(std::abs(desktop.mouse.x - 300.f), 50.f + 1e-3f);
        ASSERT_LE(std::abs(desktop.mouse.y - 200.f), 50.f + 1e-3f);
    }
    EXPECT_TRUE(foul.active()) << "fading back in";
    // The fade gets at most 1.2 s and the loop ends as soon as the foul does. The clock and the
    // step move together here too.
    for (int i = 0; i < 120 && foul.active(); ++i) {
        desktop.now += 0.01f;
        foul.update(0.01f);
    }
    EXPECT_FALSE(foul.active());
    EXPECT_EQ(desktop.blocked, 0);
    EXPECT_EQ(foul.count(), 1);
}

} // namespace
