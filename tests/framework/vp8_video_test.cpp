// VP8 video images: frames equal libvpx's own tool's decoding, the IVF header's
// timing, seeking, looping, alpha companions and damaged files.
#include "framework/vp8_video_image.h"
#include "framework/video_image.h"
#include "k/crypt/md5.h"
#include "base/log_capture.h"
#include "support/temp_dir.h"
#include "video_clip_writer.h"
#include "video_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace {

using video_clip::IvfFrame;
using video_clip::IvfHeader;

// Each test gets its own temporary directory, and the clips, raw frames and digests it makes go
// there, so tests can reuse names such as clip.ivf without meeting each other's files.
class Vp8Video : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir / name).string(); }

    // A clip of the demo scene, written by the project's writer at fps frames a second.
    std::string demo_clip(const std::string& name, int frames, bool alpha = false, int width = 32, int height = 24)
    {
        EXPECT_TRUE(video_clip::write_vp8_clip(path(name), video_clip::demo_frames(width, height, frames), 25, alpha));
        return path(name);
    }

    // VP8 frames of the demo scene, for clips whose headers a case shapes itself.
    static std::vector<IvfFrame> demo_vp8(int frames, int width = 16, int height = 16)
    {
        // The pictures are encoded but not wrapped in a file, so a test can set rate, version,
        // frame count and time stamps in its own IvfHeader before ivf_bytes joins the two.
        std::vector<video_clip::I420> pictures;
        for (const auto& f : video_clip::demo_frames(width, height, frames))
            pictures.push_back(video_clip::colour_of(f));
        return video_clip::encode_vp8(pictures, 25);
    }

    static std::vector<uint32_t> pixels(fw::MemoryImage& image)
    {
        // Copies the pixels out, so a result can still be compared after the image has moved on to
        // another frame.
        const uint32_t* bits = image.GetBits();
        return std::vector<uint32_t>(bits, bits + image.PixelCount());
    }

    korvo::test::TempDir dir;
};

TEST_F(Vp8Video, FramesOfAVpxencClipMatchVpxdecFrameByFrame)
{
    // An odd width tests the chroma rounding of the planes.
    const std::string y4m = path("src.y4m"), ivf = path("clip.ivf"), md5s = path("md5.txt");
    ASSERT_TRUE(video_test::make_test_y4m(y4m, 67, 45, 12));
    ASSERT_EQ(video_test::run_peer({"vpxenc", "-q", "--codec=vp8", "--ivf", "--limit=12", "-o", ivf, y4m}), 0);
    // With --md5 and a numbered output pattern, vpxdec prints one line per frame, a digest
    // followed by a file name. The loop below reads those pairs and keeps the digests.
    ASSERT_EQ(video_test::run_peer({"vpxdec", "--md5", "--i420", "-o", path("f-%4.i420"), ivf}, md5s), 0);
    std::vector<std::string> expected;
    std::istringstream lines(video_test::read_bytes(md5s));
    for (std::string digest, file; lines >> digest >> file;)
        expected.push_back(digest);
    ASSERT_EQ(expected.size(), 12u);

    fw::VP8Stream stream;
    stream.open(ivf);
    EXPECT_EQ(stream.width(), 67);
    EXPECT_EQ(stream.height(), 45);
    std::vector<uint8_t> i420;
    for (std::size_t n = 0; n < expected.size(); ++n) {
        ASSERT_TRUE(stream.read_frame()) << n;
        ASSERT_TRUE(stream.fetch_i420(i420)) << n;
        // The digest covers the whole buffer, so fetch_i420 must pack the Y, U and V planes
        // without row padding; a single stride byte left in would change it.
        EXPECT_EQ(korvo::crypt::Md5::hex_digest(i420.data(), i420.size()), expected[n]) << "frame " << n;
    }
    // After the twelve frames the next read answers false instead of failing, which is how the end
    // of the stream is told.
    EXPECT_FALSE(stream.read_frame());
}

TEST_F(Vp8Video, ColoursFollowFfmpegsConversion)
{
    // ffmpeg converts the same frame with its own BT.601 code: rounding may differ by a
    // step or two, a misplaced row or chroma sample by far more.
    const std::string y4m = path("src.y4m"), ivf = path("clip.ivf"), bgra = path("frame.bgra");
    ASSERT_TRUE(video_test::make_test_y4m(y4m, 64, 48, 3));
    ASSERT_EQ(video_test::run_peer({"vpxenc", "-q", "--codec=vp8", "--ivf", "--limit=3", "-o", ivf, y4m}), 0);
    ASSERT_EQ(video_test::run_peer({"ffmpeg", "-v", "error", "-y", "-c:v", "libvpx", "-i", ivf, "-frames:v", "1",
                                    "-f", "rawvideo", "-pix_fmt", "bgra", bgra}),
              0);
    const std::string peer = video_test::read_bytes(bgra);
    ASSERT_EQ(peer.size(), 64u * 48u * 4u);

    fw::VP8VideoImage video;
    video.open(ivf);
    video.set_time(0);
    // Frames shown are counted from 1, so the first picture at time 0 gives 1, not 0.
    ASSERT_EQ(video.frame_shown(), 1);
    const auto ours = pixels(video);
    int worst = 0;
    // ffmpeg's bgra bytes run blue, green, red, alpha, which matches shifts of 0, 8 and 16 in our
    // pixel. The uint8_t cast keeps bytes above 127 from turning negative where char is signed.
    for (std::size_t i = 0; i < ours.size(); ++i)
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(ours[i] >> (8 * c) & 255) - int(uint8_t(peer[4 * i + c]))));
    EXPECT_LE(worst, 3);
    for (uint32_t p : ours)
        ASSERT_EQ(p >> 24, 255u) << "the colour conversion leaves the alpha byte alone";
}

TEST_F(Vp8Video, OddWidthRowsTakeTheirOwnLumaAndChromaSamples)
{
    // (ffmpeg's own conversion of odd widths interpolates, so the planes vpxdec writes
    // are the reference here: each pixel must use its own luma and its pair's chroma.)
    const std::string y4m = path("src.y4m"), ivf = path("clip.ivf"), raw = path("frame.i420");
    const int w = 67, h = 45, cw = 34;
    ASSERT_TRUE(video_test::make_test_y4m(y4m, w, h, 2));
    ASSERT_EQ(video_test::run_peer({"vpxenc", "-q", "--codec=vp8", "--ivf", "--limit=2", "-o", ivf, y4m}), 0);
    ASSERT_EQ(video_test::run_peer({"vpxdec", "--i420", "--limit=1", "-o", raw, ivf}), 0);
    const std::string planes = video_test::read_bytes(raw);
    // Chroma planes round up: 67 by 45 luma needs 34 by 23 samples in each. That is 3015 + 2 × 782
    // = 4579 bytes; rounding down would put U and V at wrong offsets.
    ASSERT_EQ(planes.size(), std::size_t(w * h + 2 * cw * 23));
    const auto* Y = reinterpret_cast<const uint8_t*>(planes.data());
    const uint8_t* U = Y + w * h;
    const uint8_t* V = U + cw * 23;

    fw::VP8VideoImage video;
    video.open(ivf);
    video.set_time(0);
    const fw::YuvTables& t = fw::yuv_tables();
    const auto ours = pixels(video);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Two neighbouring columns and two rows share a chroma sample. The last pixel, column
            // 66 of row 44, has no partner and uses chroma column 33 of row 22, the last one in
            // the plane.
            const int luma = Y[y * w + x], u = U[(y / 2) * cw + x / 2], v = V[(y / 2) * cw + x / 2];
            // Both green parts are summed before the shift by 16, so the fraction is dropped once;
            // shifting each part alone could be a step off. The red and blue tables already hold
            // whole steps.
            const uint32_t expected = 0xFF000000u | uint32_t(t.clip_at(luma + t.red_from_v[v])) << 16 |
                                      uint32_t(t.clip_at(luma + ((t.green_from_u[u] + t.green_from_v[v]) >> 16))) << 8 |
                                      t.clip_at(luma + t.blue_from_u[u]);
            ASSERT_EQ(ours[std::size_t(y) * w + x], expected) << "at " << x << ", " << y;
        }
}

TEST_F(Vp8Video, HeaderTimeBaseGivesTheFrameTime)
{
    const auto frames = demo_vp8(12);
    struct Case {
        const char* what;
        uint32_t rate, scale;
        int stamp_step; // ms between frame time stamps (rate 1000)
        float frame_time;
    };
    // A rate of 1000 takes the frame time from the stamps, or 0.03 s when they do not advance. The
    // other rates are halved first: 50 gives 1 / 25 = 0.04 s. Rate 1 halves to 0 in whole numbers
    // and scale 0 gives no time at all, so both fall back to 1 / 30 s.
    const Case cases[] = {
        {"millisecond stamps 40 apart", 1000, 1, 40, 0.04f},
        {"millisecond stamps all 0", 1000, 1, 0, 0.03f},
        {"rate 60, scale 1 (1 / (2 × 30))", 60, 1, 0, 1.f / 30.f},
        {"rate 50, scale 1", 50, 1, 0, 0.04f},
        {"rate 1 (no whole half): a default instead of a division by zero", 1, 1, 0, 1.f / 30.f},
        {"scale 0", 50, 0, 0, 1.f / 30.f},
    };
    for (const Case& c : cases) {
        IvfHeader h;
        h.width = h.height = 16;
        h.rate = c.rate;
        h.scale = c.scale;
        h.frame_count = uint32_t(frames.size());
        auto stamped = frames;
        // With a step of 40 the stamps run 0, 40, 80 up to 440 ms; with a step of 0 all frames
        // carry stamp 0.
        for (std::size_t i = 0; i < stamped.size(); ++i)
            stamped[i].time_stamp = i * uint64_t(c.stamp_step);
        ASSERT_TRUE(video_clip::write_file(path("t.ivf"), video_clip::ivf_bytes(h, stamped)));
        fw::VP8Stream stream;
        stream.open(path("t.ivf"));
        EXPECT_NEAR(stream.frame_time(), c.frame_time, 1e-6) << c.what;
        EXPECT_NEAR(stream.duration(), 12 * c.frame_time, 1e-5) << c.what;

        fw::VP8VideoImage video; // updates end whatever the time base
        video.open(path("t.ivf"));
        // 100 s is far beyond the longest clip here, 12 × 0.04 = 0.48 s, so the count must stop at
        // the 12 frames there are.
        video.set_time(100);
        EXPECT_EQ(video.frames_read(), 12) << c.what;
    }
}

TEST_F(Vp8Video, MissingFrameCountIsCountedAndOtherVersionsWarnButPlay)
{
    IvfHeader h;
    h.width = h.height = 16;
    h.rate = 50;
    h.version = 1;
    // A count of 0 makes the stream find the 7 frames by itself; the duration of 7 × 0.04 = 0.28 s
    // below depends on that count.
    h.frame_count = 0;
    ASSERT_TRUE(video_clip::write_file(path("v.ivf"), video_clip::ivf_bytes(h, demo_vp8(7))));
    // The version warning goes to stderr during open, so the capture has to start before it and
    // can end right after.
    testing::internal::CaptureStderr();
    fw::VP8VideoImage video;
    video.open(path("v.ivf"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error: Unrecognized IVF version! This file may not decode properly."), std::string::npos);
    EXPECT_NEAR(video.duration(), 7 * 0.04f, 1e-5);
    video.set_time(0.1f);
    // The frames starting at 0, 0.04 and 0.08 s are due at 0.1 s; the fourth starts at 0.12 s.
    EXPECT_EQ(video.frames_read(), 3);
    EXPECT_EQ(video.frame_shown(), 3);
}

TEST_F(Vp8Video, AJumpDecodesEveryDueFrameAndConvertsOnlyTheLast)
{
    const std::string clip = demo_clip("jump.ivf", 80); // 3.2 s at 25 a second
    fw::VP8VideoImage jumped, stepped;
    jumped.open(clip);
    stepped.open(clip);
    // Shows the first frame before the version is noted, so the jump's own conversion is the only
    // change counted below.
    jumped.set_time(0);
    const uint64_t version = jumped.BitsVersion();
    jumped.set_time(2.5f);
    EXPECT_EQ(jumped.frames_read(), 63); // frames 0 .. 62 start at or before 2.5 s
    EXPECT_EQ(jumped.BitsVersion(), version + 1) << "one conversion for the whole jump";
    // Steps of 0.01 s are shorter than a frame, so this image converts its frames one by one.
    // Equal pixels at the end show that the jump still decoded the frames in between, which later
    // VP8 frames build on.
    for (int i = 0; i <= 250; ++i)
        stepped.set_time(float(i) * 0.01f);
    EXPECT_EQ(stepped.frames_read(), jumped.frames_read());
    EXPECT_EQ(pixels(jumped), pixels(stepped));

    // Going back a second reopens the clip and decodes from the first frame forward.
    jumped.set_time(1.5f);
    // 1.5 / 0.04 = 37.5, so frames 0 to 37 are due, 38 in all. The count starts again from 0 when
    // the clip is reopened; otherwise it would be above 63.
    EXPECT_EQ(jumped.frames_read(), 38);
    fw::VP8VideoImage fresh;
    fresh.open(clip);
    fresh.set_time(1.5f);
    EXPECT_EQ(pixels(jumped), pixels(fresh));
    // Makes sure the scene really differs between 1.5 s and 2.5 s; a still picture would let the
    // comparisons above pass without proving anything.
    EXPECT_NE(pixels(jumped), pixels(stepped));
}

TEST_F(Vp8Video, PlayOnceStopsOnTheLastFrameAndLoopingShowsTheFirstAgain)
{
    const std::string clip = demo_clip("end.ivf", 10); // 0.4 s
    fw::VP8VideoImage first, last;
    first.open(clip);
    first.set_time(0);
    last.open(clip);
    // The last frame starts at 9 × 0.04 = 0.36 s, so 0.39 s shows it without reaching the clip's
    // end at 0.4 s.
    last.set_time(0.39f);
    ASSERT_EQ(last.frames_read(), 10);

    fw::VP8VideoImage once;
    once.open(clip);
    once.set_time(0.2f);
    // Jumps from the middle to beyond the end: the remaining frames must be decoded before play
    // finishes, or the picture would stay at the one shown at 0.2 s.
    once.set_time(1.0f);
    EXPECT_EQ(once.play_mode(), fw::VideoImage::play_finished);
    EXPECT_EQ(pixels(once), pixels(last));
    // Once finished, a later time reads nothing more and leaves the last picture in place.
    once.set_time(2.0f);
    EXPECT_EQ(once.frames_read(), 10);
    EXPECT_EQ(pixels(once), pixels(last));

    fw::VP8VideoImage looping;
    looping.set_play_mode(fw::VideoImage::play_looping);
    looping.open(clip);
    looping.set_time(0.2f);
    looping.set_time(0.45f);
    EXPECT_EQ(looping.play_mode(), fw::VideoImage::play_looping);
    // Passing the end at 0.4 s restarts on the first frame alone. The 0.05 s left over is not
    // carried into the new round; if it were, the second frame, due at 0.04 s, would have been
    // read as well.
    EXPECT_EQ(looping.frames_read(), 1);
    EXPECT_EQ(pixels(looping), pixels(first));
}

TEST_F(Vp8Video, AlphaFollowsTheCompanionClipOrTheClipItself)
{
    std::filesystem::create_directories(dir / "videos");
    const auto frames = video_clip::demo_frames(32, 24, 4);
    // The alpha flag makes the writer add a second clip beside the first, with an underscore
    // before its name. Opening door.ivf below finds that companion by itself.
    ASSERT_TRUE(video_clip::write_vp8_clip(path("videos/door.ivf"), frames, 25, true));
    ASSERT_TRUE(std::filesystem::exists(dir / "videos/_door.ivf"));
    ASSERT_TRUE(video_clip::write_vp8_clip(path("videos/plain.ivf"), frames, 25, false));

    // The rendered alpha, back through VP8 and the luma conversion: close, not exact.
    auto alpha_error = [&](fw::MemoryImage& image) {
        int worst = 0;
        const uint32_t* bits = image.GetBits();
        // Compares only the top byte with the alpha of the first source frame, so this helper is
        // valid for an image standing at time 0.
        for (std::size_t i = 0; i < image.PixelCount(); ++i)
            worst = std::max(worst, std::abs(int(bits[i] >> 24) - int(frames[0].pixels[i] >> 24)));
        return worst;
    };

    fw::VP8VideoImage with_companion;
    with_companion.open(path("videos/door.ivf"));
    EXPECT_TRUE(with_companion.has_alpha_stream());
    with_companion.set_time(0);
    EXPECT_LE(alpha_error(with_companion), 24);
    EXPECT_TRUE(with_companion.HasAlpha()) << "drawn with its alpha";

    fw::VP8VideoImage without;
    without.open(path("videos/plain.ivf"));
    EXPECT_FALSE(without.has_alpha_stream());
    without.set_time(0);
    // With no companion the alpha byte stays at 255 throughout, and the image reports that it
    // needs no blending.
    for (uint32_t p : pixels(without))
        ASSERT_EQ(p >> 24, 255u);
    EXPECT_FALSE(without.HasAlpha());

    fw::VP8VideoImage alpha_only;
    // Set before open, because the choice of streams is made there: has_colour_stream is already
    // false when open returns.
    alpha_only.set_alpha_only(true);
    alpha_only.open(path("videos/_door.ivf"));
    EXPECT_FALSE(alpha_only.has_colour_stream());
    alpha_only.set_time(0);
    EXPECT_LE(alpha_error(alpha_only), 24);
    for (uint32_t p : pixels(alpha_only))
        ASSERT_EQ(p & 0xFFFFFF, 0xFFFFFFu) << "white under the alpha";
}

TEST_F(Vp8Video, BadFilesAreRefusedAtOpenWithTheirNames)
{
    video_clip::write_file(path("text.ivf"), "this is not a clip at all, only words");
    // Holds the four signature bytes but not the rest of the 32-byte header, so a matching
    // signature alone must not be enough.
    video_clip::write_file(path("short.ivf"), "DKIF");
    for (const std::string& name : {path("missing.ivf"), path("text.ivf"), path("short.ivf")}) {
        fw::VP8VideoImage video;
        try {
            video.open(name);
            ADD_FAILURE() << name << " opened";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), name + " is not an IVF file.");
        }
        video.set_time(1); // a closed image ignores its time
        EXPECT_EQ(video.frames_read(), 0);
    }

    korvo::test::LogCapture log;
    // Unlike open on the image itself, this function does not throw for a bad file: it logs the
    // reason and returns an image that can be used. Going forward and then back to 0 must be
    // harmless on it too.
    auto image = fw::open_video_image(path("text.ivf"), fw::VideoImage::play_looping, false);
    ASSERT_TRUE(image);
    image->set_time(0.5f);
    image->set_time(0);
    EXPECT_NE(log.text().find("text.ivf is not an IVF file."), std::string::npos) << log.text();
}

TEST_F(Vp8Video, DamagedClipsPlayWhatTheyCanWithoutCrashing)
{
    auto frames = demo_vp8(10);
    IvfHeader h;
    h.width = h.height = 16;
    h.rate = 50;
    h.frame_count = 10;
    // The undamaged clip: a 32-byte file header, then for each frame a 12-byte header, whose first
    // four bytes are the data size, and the data. The offsets below rely on this layout.
    const std::string good = video_clip::ivf_bytes(h, frames);

    struct Case {
        const char* what;
        std::string bytes;
        int frames_read; // at 10 s, play once
    };
    std::string garbage_frame = good;
    // Frame 5's data becomes noise: the decoder refuses it and the picture stays.
    std::size_t at = 32;
    // Skips five whole frames, leaving at on the header of frame 5, counted from 0.
    for (int i = 0; i < 5; ++i)
        at += 12 + frames[std::size_t(i)].data.size();
    // Only the data is overwritten. The frame's size field stays right, so the reader still finds
    // frames 6 to 9 after it.
    for (std::size_t i = at + 12; i < at + 12 + frames[5].data.size(); ++i)
        garbage_frame[i] = char(i * 37);
    std::string huge_frame = good;
    // The size is stored low byte first, so these bytes read as 0x7FFFFFFF.
    huge_frame[32] = huge_frame[33] = huge_frame[34] = char(0xff);
    huge_frame[35] = 0x7f; // the first frame claims 2 GiB
    std::string huge_header = good;
    // Bytes 12 to 15 are the width and height, two bytes each, so 0xff in all four claims 65535 by
    // 65535.
    huge_header[12] = huge_header[13] = huge_header[14] = huge_header[15] = char(0xff);
    // Keeps both headers and puts 40 bytes of 0x55 in place of the first frame. The lowest bit of
    // a VP8 frame's first byte is 0 for a key frame; 0x55 has it set, so the decoder never gets a
    // picture to start from.
    std::string no_key_frame = good.substr(0, 32 + 12) + std::string(40, '\x55');
    // The frame size must match the 40 new bytes, or the frame would count as cut off and not be
    // read at all.
    no_key_frame[32] = 40;
    no_key_frame[33] = no_key_frame[34] = no_key_frame[35] = 0;
    no_key_frame[12] = no_key_frame[13] = no_key_frame[14] = no_key_frame[15] = char(0xff);

    // The expected number counts frames read from the file, decoded or not: the noise frame is
    // included in its 10. The cut clip ends three bytes into the data of the sixth frame, so only
    // the five before it count.
    const Case cases[] = {
        {"cut in the middle of frame 6", good.substr(0, at + 12 + 3), 5},
        {"frame 5 is noise", garbage_frame, 10},
        {"a frame larger than the file", huge_frame, 0},
        {"the header claims 65535 x 65535", huge_header, 10},
        {"no key frame and a huge header size", no_key_frame, 1},
        {"only the header", good.substr(0, 32), 0},
    };
    for (const Case& c : cases) {
        korvo::test::LogCapture log;
        ASSERT_TRUE(video_clip::write_file(path("d.ivf"), c.bytes));
        fw::VP8VideoImage video;
        video.open(path("d.ivf"));
        // The picture size must come from the key frame and not from the file header, so even a
        // claim of 65535 by 65535 leaves the image at 16 by 16 or smaller.
        EXPECT_LE(int64_t(video.GetWidth()) * video.GetHeight(), 16 * 16) << c.what;
        for (float t = 0; t < 10; t += 0.7f)
            video.set_time(t);
        EXPECT_EQ(video.frames_read(), c.frames_read) << c.what;
        // A clip that breaks off early, or has no readable frame, must still reach the finished
        // state instead of trying again at each update.
        EXPECT_EQ(video.play_mode(), fw::VideoImage::play_finished) << c.what;

        fw::VP8VideoImage looping; // restarts of a broken clip end too
        looping.set_play_mode(fw::VideoImage::play_looping);
        looping.open(path("d.ivf"));
        // A whole clip lasts 0.4 s, so steps of 0.3 s pass its end again and again. There is
        // nothing to compare; the loop only has to return.
        for (float t = 0; t < 3; t += 0.3f)
            looping.set_time(t);
    }

    // A key frame that claims a picture far beyond any texture is refused at open, and
    // one later in the clip is not decoded: neither the decoder nor the image allocates
    // for it.
    std::string huge_key = good;
    // In a VP8 key frame, width and height follow six bytes of tag and start code, two bytes each,
    // low byte first, with 14 bits for the size. 0x3f over 0xff gives 0x3fff = 16383 and leaves
    // the two scaling bits at 0.
    huge_key[32 + 12 + 7] = huge_key[32 + 12 + 9] = 0x3f; // 16383 x 16383 (low bytes stay)
    huge_key[32 + 12 + 6] = huge_key[32 + 12 + 8] = char(0xff);
    ASSERT_TRUE(video_clip::write_file(path("huge.ivf"), huge_key));
    fw::VP8VideoImage refused;
    EXPECT_THROW(refused.open(path("huge.ivf")), std::runtime_error);

    std::string huge_later = good;
    // Position of the second frame's header, just after the file header and the whole first frame.
    const std::size_t second = 32 + 12 + frames[0].data.size();
    // Puts a copy of the first frame, a key frame, in the second frame's place, so the clip starts
    // normally and the size changes midway.
    std::string key = frames[0].data;
    key[7] = key[9] = 0x3f;
    key[6] = key[8] = char(0xff);
    huge_later.replace(second + 12, frames[1].data.size(), key);
    // The copy differs in length from the data it replaces, so the size field is rewritten, low
    // byte first. Only two bytes are filled, which needs a frame shorter than 65536 bytes.
    huge_later[second] = char(key.size() & 255);
    huge_later[second + 1] = char(key.size() >> 8 & 255);
    huge_later[second + 2] = huge_later[second + 3] = 0;
    ASSERT_TRUE(video_clip::write_file(path("later.ivf"), huge_later));
    korvo::test::LogCapture log;
    fw::VP8VideoImage later;
    later.open(path("later.ivf"));
    // At 0.1 s the frames at 0, 0.04 and 0.08 s are due, so the oversized second one is reached
    // while the image keeps the first frame's width.
    later.set_time(0.1f);
    EXPECT_EQ(later.GetWidth(), 16);
    EXPECT_NE(log.text().find("a key frame of 16383x16383 is skipped"), std::string::npos) << log.text();
}

} // namespace
