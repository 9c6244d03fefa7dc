// Theora video images: the picture follows ffmpeg's decoding, short steps advance the
// clip while long jumps seek, going back reopens or seeks, alpha-only images take the
// picture's blue as alpha, and bad files are reported.
#include "framework/theora_video_image.h"
#include "platform/theora/theora_video_clip.h"
#include "support/temp_dir.h"
#include "video_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class TheoraVideo : public ::testing::Test {
protected:
    TheoraVideo()
    {
        clip = (dir / "clip.ogv").string();
        // 40 frames of 64 x 48 at 25 a second: 1.6 s.
        EXPECT_TRUE(video_test::make_theora_clip(clip, 64, 48, 40));
        peer = video_test::ffmpeg_frames(clip, "bgra", (dir / "clip.bgra").string());
        EXPECT_EQ(peer.size(), std::size_t(64 * 48 * 4 * 40));
    }

    // Drives the image at its current time until the start-up wait is over.
    static void start(fw::TheoraVideoImage& video)
    {
        ASSERT_TRUE(video_test::eventually([&] {
            video.refresh();
            video.update(0);
            return video.started();
        }));
    }

    // The largest channel difference between the image and ffmpeg's frame n.
    int difference(fw::MemoryImage& image, int n, bool alpha_only = false) const
    {
        const uint32_t* bits = image.GetBits();
        int worst = 0;
        for (std::size_t i = 0; i < 64 * 48; ++i) {
            const auto* q = reinterpret_cast<const uint8_t*>(peer.data()) + (std::size_t(n) * 64 * 48 + i) * 4;
            if (alpha_only) {
                worst = std::max(worst, std::abs(int(bits[i] >> 24) - int(q[0])));
                continue;
            }
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(bits[i] >> (8 * c) & 255) - int(q[c])));
            worst = std::max(worst, 255 - int(bits[i] >> 24));
        }
        return worst;
    }

    korvo::test::TempDir dir;
    std::string clip;
    std::string peer;
};

TEST_F(TheoraVideo, ShortStepsAdvanceTheClipAndLongJumpsSeek)
{
    fw::TheoraVideoImage video;
    video.open(clip);
    ASSERT_NE(video.clip(), nullptr);
    EXPECT_EQ(video.GetWidth(), 64);
    EXPECT_NEAR(video.duration(), 1.6f, 1e-5);
    start(video);

    // 25 × 16 / 1000 = 0.4 s: a step of 0.2 s is within the queue and shows frame 5 at once.
    video.set_time(0.2f);
    EXPECT_DOUBLE_EQ(video.clip()->time(), 0.2f);
    EXPECT_LE(difference(video, 5), 3);

    // A jump of 0.8 s seeks: the clock is at the new time, and the picture follows once
    // the worker has decoded there and the time moves on.
    video.set_time(1.0f);
    EXPECT_NEAR(video.clip()->time(), 1.0, 1e-6);
    ASSERT_TRUE(video_test::eventually([&] { return video.clip()->ready_frame_count() > 0; }));
    video.set_time(video.time() + 0.001f);
    EXPECT_LE(difference(video, 25), 3);

    // The same time again copies nothing.
    const uint64_t version = video.BitsVersion();
    video.set_time(video.time());
    EXPECT_EQ(video.BitsVersion(), version);
}

TEST_F(TheoraVideo, GoingBackSeeksAndGoingBackToTheStartReopens)
{
    fw::TheoraVideoImage video;
    video.open(clip);
    start(video);
    video.set_time(1.4f);
    video.set_time(1.0f); // back, not to the start: a seek
    EXPECT_TRUE(video.started());
    EXPECT_NEAR(video.clip()->time(), 1.0, 1e-6);
    ASSERT_TRUE(video_test::eventually([&] { return video.clip()->ready_frame_count() > 0; }));
    video.set_time(video.time() + 0.001f);
    EXPECT_LE(difference(video, 25), 3);

    video.set_time(0.005f); // within 0.01 s of the start: the file is opened again
    ASSERT_NE(video.clip(), nullptr);
    EXPECT_FALSE(video.started()) << "a fresh clip waits for its queue again";
    EXPECT_TRUE(difference(video, 25) <= 3 || difference(video, 0) <= 3)
        << "the last picture stays until the reopened clip gives its first frame";
    start(video);
    video.set_time(0.006f);
    EXPECT_LE(difference(video, 0), 3);
}

TEST_F(TheoraVideo, AlphaOnlyImagesTakeThePicturesBlueAsAlpha)
{
    fw::TheoraVideoImage video;
    video.set_alpha_only(true);
    video.open(clip);
    start(video);
    video.set_time(0.2f);
    EXPECT_LE(difference(video, 5, true), 3);
    EXPECT_TRUE(video.HasAlpha());
    const uint32_t* bits = video.GetBits();
    for (std::size_t i = 0; i < video.PixelCount(); ++i)
        ASSERT_EQ(bits[i] & 0xFF, 0xFFu) << "blue is 255 in the alpha layout";
}

TEST_F(TheoraVideo, LoopingAndCommandsReachTheClip)
{
    fw::TheoraVideoImage video;
    video.set_play_mode(fw::VideoImage::play_looping);
    video.open(clip);
    ASSERT_NE(video.clip(), nullptr);
    EXPECT_TRUE(video.clip()->auto_restart());
    video.control(fw::VideoImage::command_play_once);
    EXPECT_FALSE(video.clip()->auto_restart());
    video.control(fw::VideoImage::command_pause);
    EXPECT_TRUE(video.clip()->paused());
    video.control(fw::VideoImage::command_play_looping);
    EXPECT_TRUE(video.clip()->auto_restart());
    EXPECT_FALSE(video.clip()->paused());
    video.control(fw::VideoImage::command_stop);
    EXPECT_TRUE(video.clip()->paused());
    EXPECT_DOUBLE_EQ(video.clip()->time(), 0);
    video.control(42); // nothing
}

TEST_F(TheoraVideo, MissingAndForeignFilesAreReported)
{
    const std::string missing = (dir / "missing.ogv").string();
    fw::TheoraVideoImage video;
    try {
        video.open(missing);
        ADD_FAILURE() << "opened";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Can't open video file: " + missing);
    }

    // A file the kit cannot play: no clip, and every call does nothing.
    const std::string text = (dir / "text.ogv").string();
    {
        std::ofstream out(text);
        out << "OggS but not really an Ogg file";
    }
    fw::TheoraVideoImage empty;
    empty.open(text);
    EXPECT_EQ(empty.clip(), nullptr);
    EXPECT_EQ(empty.duration(), 0.f);
    empty.set_time(1);
    empty.refresh();
    empty.control(fw::VideoImage::command_play_looping);
    EXPECT_EQ(empty.PixelCount(), 0u);

    auto image = fw::open_video_image(missing, fw::VideoImage::play_once, false);
    ASSERT_NE(image, nullptr);
    image->set_time(0.5f);
}

} // namespace
