// The Theora playback kit: decoded frames equal ffmpeg's decoding, the output modes,
// the clock and frame queue, seeking, restarting, damaged clips and clean shutdown.
#include "platform/theora/theora_data_source.h"
#include "platform/theora/theora_video_clip.h"
#include "platform/theora/theora_video_manager.h"

#include "framework/video_fixtures.h"
#include "support/temp_dir.h"
#include "video_clip_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using namespace platform::theora;

// Copies the bytes into a source of its own, so the caller's string may go away while the clip
// still decodes.
std::unique_ptr<TheoraDataSource> memory(const std::string& bytes, const std::string& name = "clip.ogv")
{
    return std::make_unique<TheoraMemoryDataSource>(std::vector<uint8_t>(bytes.begin(), bytes.end()), name);
}

class TheoraKit : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir / name).string(); }

    // The frames the clip queues, in order, until it ends (the clock follows them).
    static std::vector<std::vector<uint8_t>> drain(TheoraVideoClip& clip, std::size_t limit = 1000)
    {
        // Plays the clip by hand: wait for a queued frame, move the clock until it is due, copy
        // it, pop it. The result is shorter than the clip if the wait times out or the clock never
        // reaches a frame, so callers check the count.
        std::vector<std::vector<uint8_t>> frames;
        while (frames.size() < limit) {
            if (!video_test::eventually([&] { return clip.ready_frame_count() > 0 || clip.done(); }))
                break;
            // The wait also ends when the clip is done, and done with nothing queued means the
            // last frame has been taken.
            if (clip.ready_frame_count() == 0)
                break;
            TheoraVideoFrame* f = nullptr;
            // A step is 20 ms, half a frame at 25 fps. Since update drops stale frames, a step
            // longer than a frame could skip one and the count would come out short.
            for (int i = 0; i < 1000 && !(f = clip.next_frame()); ++i)
                clip.update(1.0 / 50);
            if (!f)
                break;
            const uint8_t* p = f->buffer();
            // The pixels are copied before pop_frame, after which the frame no longer belongs to
            // the reader. A pixel takes 4 bytes in every output mode used here.
            frames.emplace_back(p, p + std::size_t(clip.width()) * clip.height() * 4);
            clip.pop_frame();
        }
        return frames;
    }

    // Members are destroyed in reverse order, so the manager and its clips go before the folder
    // does.
    korvo::test::TempDir dir;
    TheoraVideoManager manager{1};
};

TEST_F(TheoraKit, FramesOfAnFfmpegClipEqualFfmpegsDecoding)
{
    // An odd size: the picture sits inside a larger coded frame, and chroma rounds up.
    const int w = 67, h = 45, n = 12;
    struct Case {
        const char* pix_fmt;
        int chroma_shift; // both axes
    };
    for (const Case c : {Case{"yuv420p", 1}, Case{"yuv444p", 0}}) {
        SCOPED_TRACE(c.pix_fmt);
        // Rounds up for odd sizes: with a shift of 1, 67 x 45 gives chroma planes of (67 + 1) >> 1
        // = 34 by 23. With a shift of 0 they keep the full size.
        const int cw = (w + c.chroma_shift) >> c.chroma_shift, ch = (h + c.chroma_shift) >> c.chroma_shift;
        ASSERT_TRUE(video_test::make_theora_clip(path("clip.ogv"), w, h, n, 25, c.pix_fmt));
        const std::string peer = video_test::ffmpeg_frames(path("clip.ogv"), c.pix_fmt, path("clip.yuv"));
        // One luma plane and two chroma planes: 3015 + 2 * 782 = 4579 bytes for yuv420p, 3 * 3015
        // = 9045 for yuv444p.
        const std::size_t frame_bytes = std::size_t(w * h + 2 * cw * ch);
        ASSERT_EQ(peer.size(), frame_bytes * n);

        TheoraVideoClip* clip =
            manager.create_video_clip(memory(video_test::read_bytes(path("clip.ogv"))), output_yuvx, 0, false);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->width(), w);
        EXPECT_EQ(clip->height(), h);
        EXPECT_EQ(clip->precache_count(), TheoraVideoManager::default_precache);
        EXPECT_NEAR(clip->duration(), n / 25.0, 1e-9);
        const auto frames = drain(*clip);
        ASSERT_EQ(frames.size(), std::size_t(n));
        for (int f = 0; f < n; ++f) {
            // ffmpeg's raw output stores whole planes, Y then U then V, whereas the clip
            // interleaves them as Y, U, V, 255 per pixel.
            const auto* Y = reinterpret_cast<const uint8_t*>(peer.data()) + frame_bytes * f;
            const uint8_t* U = Y + w * h;
            const uint8_t* V = U + cw * ch;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const uint8_t* p = frames[std::size_t(f)].data() + 4 * (y * w + x);
                    // Pixels in a 2 x 2 block share one chroma sample, without interpolation. The
                    // last pixel (66, 44) maps to (33, 22), index 22 * 34 + 33 = 781, the end of
                    // the plane.
                    const int ci = (y >> c.chroma_shift) * cw + (x >> c.chroma_shift);
                    ASSERT_EQ(p[0], Y[y * w + x]) << "luma of frame " << f << " at " << x << ", " << y;
                    ASSERT_EQ(p[1], U[ci]) << "Cb of frame " << f << " at " << x << ", " << y;
                    ASSERT_EQ(p[2], V[ci]) << "Cr of frame " << f << " at " << x << ", " << y;
                    ASSERT_EQ(p[3], 255);
                }
        }
        EXPECT_TRUE(clip->done());
        manager.destroy_video_clip(clip);
    }
}

TEST_F(TheoraKit, OutputModesLayTheColoursOutAsTheImagesReadThem)
{
    ASSERT_TRUE(video_test::make_theora_clip(path("clip.ogv"), 64, 48, 4));
    const std::string peer = video_test::ffmpeg_frames(path("clip.ogv"), "bgra", path("clip.bgra"));
    ASSERT_EQ(peer.size(), 64u * 48u * 4u * 4u);
    const std::string bytes = video_test::read_bytes(path("clip.ogv"));

    TheoraVideoClip* bgrx = manager.create_video_clip(memory(bytes), output_bgrx, 0, false);
    ASSERT_NE(bgrx, nullptr);
    const auto frames = drain(*bgrx);
    ASSERT_EQ(frames.size(), 4u);
    // Largest difference over the colour channels. Two converters from YUV to RGB may round
    // differently, so up to 3 steps of 255 are accepted, unlike the exact match asked of the YUV
    // output.
    int worst = 0;
    for (std::size_t f = 0; f < frames.size(); ++f)
        for (std::size_t i = 0; i < 64 * 48; ++i) {
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(frames[f][4 * i + c]) - int(uint8_t(peer[f * 64 * 48 * 4 + 4 * i + c]))));
            ASSERT_EQ(frames[f][4 * i + 3], 255);
        }
    EXPECT_LE(worst, 3);

    // Mode 3 is mode 5 byte for byte reversed, also for frames queued before a switch.
    TheoraVideoClip* switched = manager.create_video_clip(memory(bytes), output_bgrx, 0, false);
    ASSERT_NE(switched, nullptr);
    // Waits for all four frames to be queued in the old mode. Otherwise some could be decoded
    // after the switch and the conversion of queued frames would go untested.
    ASSERT_TRUE(video_test::eventually([&] { return switched->ready_frame_count() == 4 || switched->done(); }));
    switched->set_output_mode(output_xrgb);
    const auto reversed = drain(*switched);
    ASSERT_EQ(reversed.size(), 4u);
    for (std::size_t f = 0; f < 4; ++f)
        for (std::size_t i = 0; i < 64 * 48; ++i)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(reversed[f][4 * i + c], frames[f][4 * i + 3 - c]) << "frame " << f << " pixel " << i;
    manager.destroy_video_clip(bgrx);
    manager.destroy_video_clip(switched);
}

TEST_F(TheoraKit, TheClockDropsStaleFramesSeeksAndRestarts)
{
    const std::string bytes = video_clip::theora_bytes(video_clip::demo_frames(32, 32, 20), 25); // 0.8 s
    ASSERT_FALSE(bytes.empty());
    TheoraVideoClip* clip = manager.create_video_clip(memory(bytes), output_bgrx, 8, false);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->precache_count(), 8);
    EXPECT_EQ(clip->fps_numerator(), 25u);
    ASSERT_TRUE(video_test::eventually([&] { return clip->ready_frame_count() == 8; }));
    ASSERT_NE(clip->next_frame(), nullptr);
    // next_frame only looks: a second call returns the same frame until it is popped or goes
    // stale.
    EXPECT_EQ(clip->next_frame()->frame_number(), 0);

    // 0.13 s on: frames 0 to 2 are stale once frame 3 (0.12 s) is due.
    clip->update(0.13);
    // Frame n is due at n * 0.04 s, and 0.13 / 0.04 = 3.25, so frame 3 is the newest one due.
    TheoraVideoFrame* f = clip->next_frame();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->frame_number(), 3);
    clip->pop_frame();
    EXPECT_EQ(clip->next_frame(), nullptr) << "frame 4 is not due before 0.16 s";

    clip->seek(0.5); // the worker may have performed it already: only what it queues is checked
    ASSERT_TRUE(video_test::eventually([&] { return clip->ready_frame_count() > 0; }));
    f = clip->next_frame();
    ASSERT_NE(f, nullptr);
    // 0.5 * 25 = 12.5, so the seek lands on frame 12, which started at 0.48 s, while the clock
    // keeps the exact 0.5.
    EXPECT_EQ(f->frame_number(), 12);
    EXPECT_DOUBLE_EQ(clip->time(), 0.5);

    // A seek that arrives while the worker performs another is the one that holds.
    for (int round = 0; round < 20; ++round) {
        clip->seek(0.6);
        // Even rounds let the first seek deliver a frame before the second is asked for. Odd
        // rounds return true at once, so the second seek can overtake the first.
        ASSERT_TRUE(video_test::eventually([&] { return round % 2 || clip->ready_frame_count() > 0; }));
        clip->seek(0.2);
        ASSERT_TRUE(video_test::eventually([&] { return clip->ready_frame_count() > 0; }));
        f = clip->next_frame();
        ASSERT_NE(f, nullptr) << "round " << round;
        // 0.2 * 25 = 5. A frame 15 here would come from the overtaken seek to 0.6.
        ASSERT_EQ(f->frame_number(), 5) << "round " << round;
    }
    clip->seek(0.5);
    ASSERT_TRUE(video_test::eventually([&] { return clip->ready_frame_count() > 0; }));

    // Restarting goes on counting: the first frame of the next round is due at 0.8 s.
    clip->set_auto_restart(true);
    // 0.5 + 0.31 = 0.81 s, just past the end of the 0.8 s clip, so frame 0 of the next round is
    // already due.
    clip->update(0.31);
    std::vector<uint8_t> first_round_start;
    ASSERT_TRUE(video_test::eventually([&] {
        TheoraVideoFrame* g = clip->next_frame();
        if (g && g->time() >= 0.8 - 1e-9)
            return true;
        // Frame 19 is left in the queue on purpose: it has to go by turning stale once the new
        // round's first frame arrives. update(0) lets the clip do that without moving the clock.
        if (g && g->frame_number() < 19)
            clip->pop_frame();
        clip->update(0);
        return false;
    }));
    f = clip->next_frame();
    // The frame number starts over with the round while the time runs on.
    EXPECT_EQ(f->frame_number(), 0);
    EXPECT_NEAR(f->time(), 0.8, 1e-9);
    EXPECT_FALSE(clip->done());

    clip->stop();
    EXPECT_TRUE(clip->paused());
    EXPECT_DOUBLE_EQ(clip->time(), 0);
    clip->update(1.0);
    EXPECT_DOUBLE_EQ(clip->time(), 0) << "a paused clock stands";
    clip->play();
    ASSERT_TRUE(video_test::eventually([&] { return clip->ready_frame_count() > 0; })) << "the rewind is done";
    clip->update(0.04);
    EXPECT_DOUBLE_EQ(clip->time(), 0.04);
    manager.destroy_video_clip(clip);
}

TEST_F(TheoraKit, DamagedInputIsRefusedOrPlayedAsFarAsItGoes)
{
    const std::string good = video_clip::theora_bytes(video_clip::demo_frames(64, 48, 40), 25);
    ASSERT_FALSE(good.empty());
    // The headers take the first few kilobytes; damage goes after them.
    const std::size_t late = good.size() * 4 / 5;
    std::string noisy = good;
    // The pattern depends on the position alone, so the damage is the same in every run.
    for (std::size_t i = late; i < late + 300 && i < good.size(); ++i)
        noisy[i] = char(i * 131);

    struct Case {
        const char* what;
        std::string bytes;
        bool plays;
    };
    // 200 bytes end before the headers are complete, so that clip is refused at creation like the
    // text. Damage behind the headers leaves a clip that opens and must still come to an end.
    const Case cases[] = {
        {"no bytes", "", false},
        {"text", "This is not an Ogg file at all.", false},
        {"only the first page", good.substr(0, 200), false},
        {"cut short", good.substr(0, late), true},
        {"noise in the middle", noisy, true},
    };
    for (const Case& c : cases) {
        TheoraVideoClip* clip = manager.create_video_clip(memory(c.bytes, c.what), output_bgrx, 4, false);
        EXPECT_EQ(clip != nullptr, c.plays) << c.what;
        if (!clip)
            continue;
        const auto frames = drain(*clip);
        EXPECT_GT(frames.size(), 0u) << c.what;
        // Damage may cost frames but must not add any to the 40 that were encoded.
        EXPECT_LE(frames.size(), 40u) << c.what;
        EXPECT_TRUE(clip->done()) << c.what;
        manager.destroy_video_clip(clip);
    }
    // Refused sources must not leave a half-made clip registered with the manager.
    EXPECT_EQ(manager.clip_count(), 0u);
}

TEST_F(TheoraKit, ManagersShutDownWithClipsMidDecodeAndRegisterOnce)
{
    const std::string bytes = video_clip::theora_bytes(video_clip::demo_frames(48, 32, 30), 25);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(TheoraVideoManager::instance(), &manager) << "the first manager registers";
    for (int round = 0; round < 20; ++round) {
        // Destroyed at the end of each pass with two clips still open. Repeating the pass catches
        // the workers at different points of their decoding.
        TheoraVideoManager local(2);
        EXPECT_EQ(TheoraVideoManager::instance(), &manager) << "later ones do not";
        std::vector<TheoraVideoClip*> clips;
        for (int i = 0; i < 3; ++i) {
            clips.push_back(local.create_video_clip(memory(bytes), output_bgrx, 0, false));
            ASSERT_NE(clips.back(), nullptr);
            // Restarting keeps the workers busy, as a clip of 30 frames might otherwise be
            // finished before the shutdown.
            clips.back()->set_auto_restart(true);
        }
        // One clip goes while the workers decode; the others go with the manager.
        local.destroy_video_clip(clips[round % 3]);
        EXPECT_EQ(local.clip_count(), 2u);
    }

    // Images use the registered manager without owning it.
    auto shared = TheoraVideoManager::shared_instance(1);
    // The shared pointer must not delete the manager when it goes, because the manager is a member
    // of the fixture and is destroyed with it.
    EXPECT_EQ(shared.get(), &manager);
}

} // namespace
