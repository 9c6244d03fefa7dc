// The brush tuning screen's core: the recording brush comes from the property file, a
// recording replays exactly from a cleared canvas, and the brush data file goes whole to
// the player's own folder, never to the current one.
#include "game/scene/brush/brush_effect_editor.h"

#include "imaging/images/memory_image.h"
#include "k/io/stream.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace scene = korvo::game::scene;
using Core = scene::BrushEffectEditorCore;

// Each test gets its own folder with a fresh property file. The saved subfolder in brush_file() is
// only named here, not made, so a save has to succeed even though the fixture never creates that
// folder.
class BrushEditor : public ::testing::Test {
protected:
    BrushEditor()
    {
        // Only size is given for the brush, which leaves the other brush values to the editor's
        // defaults.
        dir.write_file("properties.xml",
                       R"(<properties><BrushEffectEditor dimensions="64;32"><BrushParams size="8"/></BrushEffectEditor></properties>)");
    }
    std::string properties() const { return (dir / "properties.xml").string(); }
    std::string brush_file() const { return (dir / "saved" / "brush_data.dat").string(); }
    korvo::test::TempDir dir;
};

TEST_F(BrushEditor, TheRecordingBrushAndCanvasComeFromThePropertyFile)
{
    Core core(properties(), brush_file());
    EXPECT_EQ(core.canvas_size().x, 64);
    EXPECT_EQ(core.canvas_size().y, 32);
    EXPECT_FLOAT_EQ(core.recording_brush().size, 8);
    // Neither 255 nor 4 stands in the XML above, so these two lines pin the defaults for absent
    // attributes.
    EXPECT_FLOAT_EQ(core.recording_brush().alpha_max, 255);
    EXPECT_FLOAT_EQ(core.recording_brush().smooth_len, 4);

    // A missing property file must still give a usable object with an empty canvas, not a failure
    // in the constructor.
    Core without((dir / "missing.xml").string(), brush_file());
    EXPECT_EQ(without.canvas_size().x, 0);
    EXPECT_FALSE(without.effect().image() && without.effect().image()->GetWidth() > 0);
}

TEST_F(BrushEditor, ARecordingStoppedMidwayReplaysExactlyFromAClearedCanvas)
{
    Core core(properties(), brush_file());
    core.on_key(Core::key_record, {5, 16});
    // Nine calls, for x from 5 to 45. With the key made when recording starts and the one for the
    // pause, that gives the 11 keys asserted below, so stopping must add none.
    for (int x = 5; x <= 45; x += 5)
        core.calculate(0.1f, {float(x), 16});
    core.calculate(0.1f, {45, 16}); // a pause is recorded too
    core.on_key(Core::key_stop, {45, 16});
    // Plain auto makes a copy, so the comparison at the end is against the path as it was before
    // the replay.
    const auto recorded = core.effect().path();
    ASSERT_EQ(recorded.positions.size(), 11u);
    EXPECT_EQ(core.effect().image()->GetPixel(25, 16) >> 24, 255u) << "the stroke shows black on white";

    core.on_key(Core::key_play, {0, 0});
    EXPECT_EQ(core.effect().image()->GetPixel(25, 16) >> 24, 0u) << "a replay starts from a cleared canvas";
    // The recording lasts 10 steps of 0.1, one second in all. The limit of 40 steps leaves ample
    // room and keeps a replay that never finishes from hanging the test.
    for (int i = 0; i < 40 && !core.effect().finished(); ++i)
        core.calculate(0.1f, {0, 0});
    EXPECT_TRUE(core.effect().finished());
    EXPECT_EQ(core.effect().image()->GetPixel(25, 16) >> 24, 255u);
    EXPECT_EQ(core.effect().path(), recorded);
}

TEST_F(BrushEditor, SavingWritesTheWholeFileAndLoadingReplaysItsPath)
{
    Core core(properties(), brush_file());
    core.on_key(Core::key_record, {10, 10});
    core.calculate(0.2f, {30, 20});
    core.on_key(Core::key_stop, {30, 20});
    core.on_key(Core::key_save, {0, 0});
    ASSERT_TRUE(std::filesystem::exists(brush_file()));
    for (const auto& entry : std::filesystem::directory_iterator(dir / "saved"))
        EXPECT_EQ(entry.path().filename(), "brush_data.dat") << "no temporary file is left behind";

    // The header has to be read off first, since read_brush_data starts at the data behind it.
    korvo::io::MemStream in(dir.read_file("saved/brush_data.dat"));
    in.read_header();
    scene::BrushData data;
    ASSERT_TRUE(scene::read_brush_data(in, data));
    EXPECT_EQ(data.image_width, 64);
    EXPECT_EQ(data.image_height, 32);
    EXPECT_FLOAT_EQ(data.brush.size, 8);
    // One key from the start and one from the single calculate call.
    EXPECT_EQ(data.path.positions.size(), 2u);
    EXPECT_TRUE(data.path.alphas.empty() && data.path.angles.empty());

    // A second editor has no recording of its own, so an equal path can only have come from the
    // file.
    Core other(properties(), brush_file());
    other.on_key(Core::key_load, {0, 0});
    EXPECT_EQ(other.effect().path(), core.effect().path());
}

TEST(BrushEditorFile, TheBrushDataFileLivesInThePlayersFolder)
{
    const std::string path = scene::brush_data_file_path();
    EXPECT_NE(path, "brush_data.dat");
    // An absolute path does not change with the folder the game is started from.
    EXPECT_TRUE(std::filesystem::path(path).is_absolute()) << path;
    EXPECT_EQ(std::filesystem::path(path).filename(), "brush_data.dat");
}

} // namespace
