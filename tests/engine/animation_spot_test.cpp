// The animation spot: frame timing, looping and direction, the end of a run, its drawing
// (idle, stopped, mirrored, tinted, additive, rotated, sub-pixel, transformed), its bounds,
// copying its settings and reading them from properties and the skin.
#include "gui_skin_fixture.h"

#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "k/exception.h"
#include "engine/gui/animation_data.h"
#include "engine/gui/animation_spot.h"
#include "engine/properties/property_holders.h"
#include "engine/properties/property_registry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

namespace engine = korvo::engine;
using engine::AnimationSpot;
using P = korvo::math::Point2<int>;

// Frames of 4 x 3 pixels side by side; each pixel tells its frame and place:
// red 10 + frame, green 10 + x, blue 10 + y inside the frame.
constexpr int frame_w = 4, frame_h = 3;

// Paints the frames in one row. All pixels are opaque, so none of them is zero, and at() and
// drawn_pixels() can take zero as undrawn. With three frames the image is 12 x 3, and its pixel
// (5, 2) belongs to frame 1 at x = 1, y = 2, so it holds red 11, green 11 and blue 12.
std::shared_ptr<fw::MemoryImage> strip(int frames)
{
    auto image = std::make_shared<fw::MemoryImage>(frame_w * frames, frame_h);
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < frame_h; ++y)
            for (int x = 0; x < frame_w; ++x)
                image->SetPixel(f * frame_w + x, y, fw::argb(255, 10 + f, 10 + x, 10 + y));
    return image;
}

// Describes the image made by strip() as one row of equal cells. Both must be given the same frame
// count, or the cells won't match the pixels.
std::shared_ptr<engine::AnimationData> grid(int frames)
{
    return std::make_shared<engine::AnimationRegularData>(engine::FrameSize{frame_w * frames, frame_h}, frames, 1);
}

// Trimmed frames: frame i shows its source cell (i * 4, 0)-(i * 4 + 2, 3) at (1, 0) of a
// full frame of 5 x 3.
struct Trimmed : engine::AnimationFrames {
    explicit Trimmed(int frames)
    {
        m_size = {5, frame_h};
        // Each entry gives the offset in the full frame, then the source's left, top, right and
        // bottom, with right and bottom exclusive. Frame 1 is {1, 0, 4, 0, 6, 3}. One empty column
        // on the left and two on the right make a mirrored frame land elsewhere.
        for (int i = 0; i < frames; ++i)
            m_frames.push_back({1, 0, i * frame_w, 0, i * frame_w + 2, frame_h});
    }
};

struct Pixel {
    int frame, x, y;
    bool operator==(const Pixel&) const = default;
};
// Lets a failed comparison print a pixel in readable form, such as 1:0,2 for frame 1 at (0, 2).
std::ostream& operator<<(std::ostream& o, const Pixel& p) { return o << p.frame << ":" << p.x << "," << p.y; }

// What a read-back pixel of the strip shows; {-1, -1, -1} where nothing was drawn.
Pixel at(const fw::MemoryImage& image, int x, int y)
{
    const uint32_t p = image.GetPixel(x, y);
    // The whole word is tested, alpha included, as strip() leaves no zero pixel.
    if (p == 0)
        return {-1, -1, -1};
    // Takes back the 10 that strip() added to each channel; 0xFF0B0A0C reads as {1, 0, 2}.
    return {int(p >> 16 & 255) - 10, int(p >> 8 & 255) - 10, int(p & 255) - 10};
}

int drawn_pixels(const fw::MemoryImage& image)
{
    int n = 0;
    // Anything but zero counts, whatever its colour, so a misplaced or wrongly coloured pixel
    // shows in the total too.
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            n += image.GetPixel(x, y) != 0;
    return n;
}

std::unique_ptr<fw::MemoryImage> draw(AnimationSpot& spot)
{
    // Each call draws on a new 24 x 16 image, so nothing is left from an earlier drawing. Whatever
    // falls outside that size is lost and doesn't count.
    auto target = std::make_unique<fw::MemoryImage>(24, 16);
    fw::Graphics g(target.get());
    // The nearest texel, unfiltered: the frames' pixels are told apart by their colours.
    g.SetFastStretch(true);
    spot.draw(g);
    return target;
}

// One run: the settings, the steps to take, and the state expected after the last step.
// last_answer is what the final update returned; the earlier answers are not checked.
struct PlayRun {
    const char* name;
    int frames;
    float play_time;
    bool loop;
    int direction;
    std::vector<float> steps; // update lengths in seconds, after play()
    int time_ms;
    int frame;
    bool playing, stopped, last_answer;
};

TEST(AnimationSpotTiming, runs_loops_and_ends)
{
    // Ten frames in one second take 100 ms each, so 250 ms is frame 2, and 1000 ms would be frame
    // 10 but is held at the last, 9. Backward runs also begin at 0: the first 50 ms fall below it
    // and loop to 400 ms, which is held at frame 3, and a further 200 ms lead to frame 2.
    const PlayRun runs[] = {
        {"quarter of a run", 10, 1.0f, false, AnimationSpot::forward, {0.25f}, 250, 2, true, false, true},
        {"same frame answers false", 10, 1.0f, false, AnimationSpot::forward, {0.25f, 0.02f}, 270, 2, true, false,
         false},
        {"exactly at the end still plays", 10, 1.0f, false, AnimationSpot::forward, {1.0f}, 1000, 9, true, false,
         true},
        {"past the end stops on the first frame", 10, 1.0f, false, AnimationSpot::forward, {0.6f, 0.6f}, 0, 0,
         false, true, true},
        {"loop wraps to zero, dropping the overshoot", 10, 1.0f, true, AnimationSpot::forward, {0.95f, 0.1f}, 0, 0,
         true, false, true},
        {"milliseconds are rounded", 4, 1.0f, false, AnimationSpot::forward, {0.0004f, 0.0006f}, 1, 0, true, false,
         false},
        {"backward below zero loops to the play time", 4, 0.4f, true, AnimationSpot::backward, {0.05f}, 400, 3,
         true, false, true},
        {"backward steps down", 4, 0.4f, true, AnimationSpot::backward, {0.05f, 0.2f}, 200, 2, true, false, true},
        {"backward without loop stops", 4, 0.4f, false, AnimationSpot::backward, {0.05f}, 0, 0, false, true, true},
        {"zero play time still ends at the first step", 4, 0.0f, false, AnimationSpot::forward, {0.001f}, 0, 0,
         false, true, true},
    };
    for (const PlayRun& r : runs) {
        SCOPED_TRACE(r.name);
        AnimationSpot spot;
        spot.set_animation(strip(r.frames), grid(r.frames));
        spot.set_play_time(r.play_time);
        spot.set_loop(r.loop);
        spot.set_direction(r.direction);
        spot.play();
        bool answer = false;
        // Steps are rounded to milliseconds one by one, not summed first: 0.0004 s adds 0 and
        // 0.0006 s adds 1.
        for (float s : r.steps)
            answer = spot.update(s);
        EXPECT_EQ(spot.time_ms(), r.time_ms);
        EXPECT_EQ(spot.current_frame(), r.frame);
        EXPECT_EQ(spot.shown_frame(), r.frame);
        // The strip has a single row, so a frame's source starts at four times its index.
        EXPECT_EQ(spot.frame_rect(), (fw::Rect{r.frame * frame_w, 0, frame_w, frame_h}));
        EXPECT_EQ(spot.is_playing(), r.playing);
        EXPECT_EQ(spot.is_stopped(), r.stopped);
        // True stands for a changed frame or a finished run. A zero play time therefore answers
        // true although frame 0 stays in place.
        EXPECT_EQ(answer, r.last_answer);
    }
}

TEST(AnimationSpotTiming, frame_duration_follows_play_time_and_frame_count)
{
    // Durations are the play time over the frame count, rounded: 500 / 3 gives 167. Where that
    // comes to zero, as with 0 / 4 or 1 / 7, the duration is 100 ms.
    struct Case {
        int frames;
        float play_time;
        int duration;
    } cases[] = {
        {10, 1.0f, 100}, {3, 1.0f, 333}, {3, 0.5f, 167}, {4, 0.0f, 100}, {1, 2.5f, 2500}, {7, 0.001f, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames in " + std::to_string(c.play_time));
        AnimationSpot spot;
        spot.set_animation(strip(c.frames), grid(c.frames));
        spot.set_play_time(c.play_time);
        EXPECT_EQ(spot.frame_duration_ms(), c.duration);
        EXPECT_EQ(spot.play_time_ms(), int(c.play_time * 1000 + 0.5f));

        // The same timing when the play time comes before the frames.
        AnimationSpot early;
        early.set_play_time(c.play_time);
        early.set_animation(strip(c.frames), grid(c.frames));
        EXPECT_EQ(early.frame_duration_ms(), c.duration);
    }
    AnimationSpot none;
    none.set_play_time(1.0f);
    EXPECT_EQ(none.frame_count(), 0);
    // With no frames there is nothing to divide by, and the same 100 ms stands in.
    EXPECT_EQ(none.frame_duration_ms(), 100);
}

TEST(AnimationSpotTiming, pause_holds_the_time_and_other_directions_fail)
{
    AnimationSpot spot;
    spot.set_animation(strip(4), grid(4));
    spot.set_play_time(0.4f);
    spot.play();
    // 150 ms at 100 ms a frame is frame 1. The update during the pause must not add to it, so the
    // one after resume reaches 250 ms and frame 2.
    spot.update(0.15f);
    spot.pause();
    EXPECT_FALSE(spot.is_playing());
    EXPECT_FALSE(spot.update(0.1f));
    EXPECT_EQ(spot.time_ms(), 150);
    spot.resume();
    EXPECT_TRUE(spot.update(0.1f));
    EXPECT_EQ(spot.current_frame(), 2);

    // The setter accepts the value; it is the next update that throws.
    spot.set_direction(2);
    try {
        spot.update(0.01f);
        // Reached only when update returns normally, which would otherwise let the test pass
        // unnoticed.
        ADD_FAILURE() << "an unknown direction advanced";
    } catch (const korvo::Exception& e) {
        EXPECT_STREQ(e.what(), "NOT IMPLEMENTED");
    }

    AnimationSpot empty; // play without an image does nothing
    empty.play();
    EXPECT_FALSE(empty.is_playing());
    EXPECT_FALSE(empty.is_stopped());
}

TEST(AnimationSpotSettings, alpha_and_sub_pixel_position)
{
    // Values outside 0 to 1 are clamped, and the rest is scaled to 255 and rounded: 0.5 gives
    // 127.5 and so 128.
    const std::pair<float, int> alphas[] = {{1.2f, 255}, {-0.5f, 0}, {0.5f, 128}, {0.0f, 0}, {1.0f, 255}};
    for (auto [in, out] : alphas) {
        AnimationSpot spot;
        spot.set_alpha(in);
        EXPECT_EQ(spot.alpha(), out) << in;
    }
    AnimationSpot spot;
    // The fraction is kept beside the whole position, which drops it: 10.75 reads as 10, not 11.
    spot.set_position_f({10.75f, 3.25f});
    EXPECT_EQ(spot.position(), (P{10, 3}));
    EXPECT_FLOAT_EQ(spot.position_f().x, 10.75f);
    EXPECT_FLOAT_EQ(spot.position_f().y, 3.25f);
    // A whole position replaces the fraction as well; a left-over .75 would shift later drawing.
    spot.set_position({2, 2});
    EXPECT_EQ(spot.position_f().x, 2.0f);
    EXPECT_EQ(spot.position_f().y, 2.0f);
}

class AnimationSpotDrawing : public ::testing::Test {
protected:
    AnimationSpotDrawing()
    {
        // Three frames in 0.3 s take 100 ms each, and the spot's top left corner is at (2, 1). It
        // is not started here, so each test begins with an idle spot.
        spot.set_animation(strip(3), grid(3));
        spot.set_play_time(0.3f);
        spot.set_position({2, 1});
    }
    AnimationSpot spot;
};

TEST_F(AnimationSpotDrawing, only_playing_or_shown_stopped_spots_draw)
{
    EXPECT_EQ(spot.dimensions(), (P{frame_w, frame_h}));
    EXPECT_EQ(drawn_pixels(*draw(spot)), 0); // idle
    spot.play();
    // 150 ms is in frame 1, which tells a drawing of the current frame from one that only shows
    // the first.
    spot.update(0.15f);
    auto playing = draw(spot);
    EXPECT_EQ(drawn_pixels(*playing), frame_w * frame_h);
    EXPECT_EQ(at(*playing, 2, 1), (Pixel{1, 0, 0}));
    // The far corner of the 4 x 3 frame, at (2 + 3, 1 + 2).
    EXPECT_EQ(at(*playing, 5, 3), (Pixel{1, 3, 2}));
    spot.pause();
    EXPECT_EQ(drawn_pixels(*draw(spot)), frame_w * frame_h); // paused still shows its frame
    spot.stop();
    EXPECT_EQ(drawn_pixels(*draw(spot)), 0); // hidden when stopped
    spot.set_hide_when_stopped(false);
    auto stopped = draw(spot);
    // Stopping went back to the first frame, so the pixel is from frame 0 and no longer from frame
    // 1.
    EXPECT_EQ(at(*stopped, 2, 1), (Pixel{0, 0, 0}));
    // hide() wins even though stopped spots have just been allowed to show.
    spot.hide();
    EXPECT_EQ(drawn_pixels(*draw(spot)), 0);
}

TEST_F(AnimationSpotDrawing, trimmed_frames_mirror_inside_the_full_frame)
{
    spot.set_animation(strip(3), std::make_shared<Trimmed>(3));
    // The size is that of the full frame, not of the two columns that hold pixels.
    EXPECT_EQ(spot.dimensions(), (P{5, frame_h}));
    spot.play();
    auto plain = draw(spot);
    EXPECT_EQ(spot.frame_offset(), (P{1, 0}));
    // The position's 2 plus the trimmed offset of 1 puts the first column at x = 3.
    EXPECT_EQ(at(*plain, 3, 1), (Pixel{0, 0, 0}));
    EXPECT_EQ(at(*plain, 4, 1), (Pixel{0, 1, 0}));
    EXPECT_EQ(drawn_pixels(*plain), 2 * frame_h);

    spot.mirror(true);
    auto mirrored = draw(spot);
    EXPECT_EQ(spot.frame_offset(), (P{2, 0})); // 5 - 1 - 2
    // The piece now starts at 2 + 2 = 4 and its two columns change places, so the source's second
    // column comes first.
    EXPECT_EQ(at(*mirrored, 4, 1), (Pixel{0, 1, 0}));
    EXPECT_EQ(at(*mirrored, 5, 1), (Pixel{0, 0, 0}));
    EXPECT_EQ(drawn_pixels(*mirrored), 2 * frame_h);

    // The transform path mirrors the same way: a zero turn with a sub-pixel shift of
    // a hair leaves the same pixels.
    spot.set_position_f({2.0f, 1.0001f});
    auto through_transform = draw(spot);
    // The whole target is compared, so pixels drawn outside the frame would show as well.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            EXPECT_EQ(at(*through_transform, x, y), at(*mirrored, x, y)) << x << "," << y;
}

TEST_F(AnimationSpotDrawing, tint_and_additive_apply_and_restore_the_context)
{
    spot.play();
    spot.set_color(fw::Color(255, 0, 0, 255));
    spot.set_additive(true);
    // This test needs a background to add to, so it makes its own target instead of using draw().
    fw::MemoryImage target(24, 16);
    target.Fill(fw::argb(255, 0, 0, 100));
    fw::Graphics g(&target);
    // A colour unlike the spot's tint shows whether the context gets back what it had, not just
    // some default.
    g.SetColor(fw::Color(1, 2, 3, 4));
    spot.draw(g);
    EXPECT_EQ(g.GetDrawMode(), fw::DRAWMODE_NORMAL);
    EXPECT_EQ(g.GetColor(), fw::Color(1, 2, 3, 4));
    EXPECT_FALSE(g.GetColorizeImages());
    // Red kept, green and blue tinted away, the destination's blue added to.
    const uint32_t p = target.GetPixel(3, 2);
    EXPECT_EQ(p >> 16 & 255, 10u);
    EXPECT_EQ(p >> 8 & 255, 0u);
    EXPECT_EQ(p & 255, 100u);
    // Outside the frame the background stays as filled.
    EXPECT_EQ(target.GetPixel(0, 0), fw::argb(255, 0, 0, 100));
}

TEST_F(AnimationSpotDrawing, turns_scales_and_shifts_through_the_transform_path)
{
    spot.play();
    // A half turn about the centre of the full frame: the frame lands on its own place
    // upside down.
    spot.set_rotation(float(std::numbers::pi));
    auto turned = draw(spot);
    EXPECT_EQ(drawn_pixels(*turned), frame_w * frame_h);
    // A half turn swaps opposite corners, so the first place shows the frame's last pixel, (3, 2).
    EXPECT_EQ(at(*turned, 2, 1), (Pixel{0, 3, 2}));
    EXPECT_EQ(at(*turned, 5, 3), (Pixel{0, 0, 0}));

    // Twice the size about the same centre: 8 x 6 from (0, -0.5).
    spot.set_rotation(0);
    spot.set_scale(2.0f);
    auto doubled = draw(spot);
    EXPECT_EQ(drawn_pixels(*doubled), 8 * 5); // the top row falls above the target
    EXPECT_EQ(at(*doubled, 0, 0), (Pixel{0, 0, 0}));
    // The pixel's centre (7.5, 4.5) is (7.5, 5) from the doubled frame's corner; halved, that is
    // (3.75, 2.5), inside source pixel (3, 2).
    EXPECT_EQ(at(*doubled, 7, 4), (Pixel{0, 3, 2}));

    // A sub-pixel position: 0.75 moves the pixel centres past the next column, 0.25
    // keeps the row.
    spot.set_scale(1.0f);
    spot.set_position_f({2.75f, 1.25f});
    auto shifted = draw(spot);
    EXPECT_EQ(drawn_pixels(*shifted), frame_w * frame_h);
    // The frame covers x from 2.75 to 6.75. The centre of column 2, at 2.5, is outside and that of
    // column 3, at 3.5, is inside.
    EXPECT_EQ(at(*shifted, 3, 1), (Pixel{0, 0, 0}));
    EXPECT_EQ(at(*shifted, 2, 1), (Pixel{-1, -1, -1}));

    // A quarter turn of a trimmed frame off the full frame's centre shows which way it
    // turns: counter-clockwise on screen, the same way as its bounds.
    spot.set_position({2, 1});
    spot.set_animation(strip(3), std::make_shared<Trimmed>(3));
    spot.set_rotation(float(std::numbers::pi / 2));
    auto quarter = draw(spot);
    const korvo::math::RectF b = spot.bounds();
    // The full 5 x 3 frame turns about (4.5, 2.5). The trimmed piece from (3, 1) to (5, 4) lies
    // off that point and lands on (3, 2) to (6, 4). The bounds enclose the piece, not the full
    // frame.
    EXPECT_NEAR(b.left, 3, 1e-5);
    EXPECT_NEAR(b.top, 2, 1e-5);
    EXPECT_NEAR(b.right, 6, 1e-5);
    EXPECT_NEAR(b.bottom, 4, 1e-5);
    EXPECT_EQ(drawn_pixels(*quarter), 6);
    // The piece's top left pixel ends at the bottom left, as a counter-clockwise turn requires; a
    // clockwise one would take it to the top right.
    EXPECT_EQ(at(*quarter, 3, 3), (Pixel{0, 0, 0}));
    EXPECT_EQ(at(*quarter, 5, 2), (Pixel{0, 1, 2}));
    // Back to full frames without a turn, so that the last part tests the user transform alone.
    spot.set_animation(strip(3), grid(3));
    spot.set_rotation(0);

    // The user transform comes after the base transform.
    spot.set_position({2, 1});
    // Moves the drawn frame by (5, 2): its corner goes from (2, 1) to (7, 3) and its far pixel
    // from (5, 3) to (10, 5).
    spot.set_transform(korvo::math::Matrix4::translation({5, 2, 0}));
    auto moved = draw(spot);
    EXPECT_EQ(drawn_pixels(*moved), frame_w * frame_h);
    EXPECT_EQ(at(*moved, 7, 3), (Pixel{0, 0, 0}));
    EXPECT_EQ(at(*moved, 10, 5), (Pixel{0, 3, 2}));
}

TEST_F(AnimationSpotDrawing, bounds_enclose_the_transformed_frame)
{
    // The quarter turn swaps the sides of the 4 x 3 frame about its centre (4, 2.5), which gives
    // 2.5 to 5.5 across and 0.5 to 4.5 down. Mirroring changes nothing, because an untrimmed frame
    // fills its full size.
    struct Case {
        const char* name;
        float rotation, scale;
        bool mirror;
        korvo::math::Matrix4 transform;
        korvo::math::RectF bounds;
    } cases[] = {
        {"plain", 0, 1, false, {}, {2, 1, 6, 4}},
        {"mirrored", 0, 1, true, {}, {2, 1, 6, 4}},
        {"scaled about the centre", 0, 2, false, {}, {0, -0.5f, 8, 5.5f}},
        {"quarter turn", float(std::numbers::pi / 2), 1, false, {}, {2.5f, 0.5f, 5.5f, 4.5f}},
        {"moved after", 0, 1, false, korvo::math::Matrix4::translation({5, 2, 0}), {7, 3, 11, 6}},
    };
    AnimationSpot idle;
    // A spot without an animation has an empty rectangle.
    EXPECT_EQ(idle.bounds(), (korvo::math::RectF{}));
    spot.play();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One spot serves all the cases, so each sets all four values; one left out would carry
        // over from the case before.
        spot.set_rotation(c.rotation);
        spot.set_scale(c.scale);
        spot.mirror(c.mirror);
        spot.set_transform(c.transform);
        const korvo::math::RectF b = spot.bounds();
        EXPECT_NEAR(b.left, c.bounds.left, 1e-5);
        EXPECT_NEAR(b.top, c.bounds.top, 1e-5);
        EXPECT_NEAR(b.right, c.bounds.right, 1e-5);
        EXPECT_NEAR(b.bottom, c.bounds.bottom, 1e-5);
    }
}

TEST(AnimationSpotCopy, takes_timing_and_placement_but_not_tint_or_mirror)
{
    AnimationSpot from;
    from.set_animation(strip(4), grid(4));
    from.set_play_time(0.8f);
    from.set_loop(true);
    from.set_additive(true);
    // The colour's fourth part also sets the alpha. The copy keeps those 77 but not the tint.
    from.set_color(fw::Color(10, 20, 30, 77));
    from.set_hide_when_stopped(false);
    from.set_direction(AnimationSpot::backward);
    from.set_position_f({4.5f, 6.25f});
    from.set_rotation(0.5f);
    from.set_scale(1.5f);
    from.mirror(true);
    from.set_transform(korvo::math::Matrix4::translation({1, 2, 3}));
    from.play();
    // The source is under way when it is copied, so the idle state checked below can't simply be
    // inherited.
    from.update(0.1f);

    std::unique_ptr<AnimationSpot> copy = from.clone();
    // The copy refers to the same image and frames as its source; the pixels are not duplicated.
    EXPECT_EQ(copy->image(), from.image());
    EXPECT_EQ(copy->frames(), from.frames());
    EXPECT_EQ(copy->play_time_ms(), 800);
    // 800 ms over four frames.
    EXPECT_EQ(copy->frame_duration_ms(), 200);
    EXPECT_TRUE(copy->is_looped());
    EXPECT_TRUE(copy->is_additive());
    EXPECT_EQ(copy->alpha(), 77);
    // White with the source's alpha: the tint is left behind, the transparency is not.
    EXPECT_EQ(copy->color(), fw::Color(255, 255, 255, 77));
    EXPECT_FALSE(copy->hides_when_stopped());
    EXPECT_EQ(copy->direction(), AnimationSpot::backward);
    EXPECT_EQ(copy->dimensions(), from.dimensions());
    EXPECT_FLOAT_EQ(copy->position_f().x, 4.5f);
    EXPECT_FLOAT_EQ(copy->position_f().y, 6.25f);
    EXPECT_FLOAT_EQ(copy->rotation(), 0.5f);
    EXPECT_FLOAT_EQ(copy->scale(), 1.5f);
    EXPECT_FALSE(copy->is_mirrored());
    EXPECT_EQ(copy->transform(), korvo::math::Matrix4::translation({1, 2, 3}));
    // Idle: neither playing nor stopped, at time 0, so it draws nothing.
    EXPECT_FALSE(copy->is_playing());
    EXPECT_FALSE(copy->is_stopped());
    EXPECT_EQ(copy->time_ms(), 0);
    EXPECT_EQ(drawn_pixels(*draw(*copy)), 0);

    // Copying onto a playing spot stops it; additive is only ever turned on.
    AnimationSpot target;
    target.set_animation(strip(2), grid(2));
    target.set_additive(true);
    target.play();
    AnimationSpot plain;
    // The plain spot has no image and is not additive. The target must keep its own two frames and
    // stay additive, but its run ends.
    target.copy_settings(plain);
    EXPECT_FALSE(target.is_playing());
    EXPECT_TRUE(target.is_additive());
    EXPECT_EQ(target.frame_count(), 2); // an other without an image leaves the animation
}

TEST(AnimationSpotProperties, reads_place_and_timing_from_the_common_manager)
{
    auto selecter = std::make_shared<engine::PropertyManagerSelecter>();
    // Puts this test's selecter in place while the guard lives, so it must exist before the
    // properties are written and until the last spot has read them.
    engine::PropertyManagerSelecterGuard guard{selecter};
    selecter->register_property_manager(engine::common_property_manager_id, "");
    {
        // The holder's block closes before any spot reads, so the values must outlast the holder
        // that wrote them.
        engine::EnginePropertyHolder h("hud/sparkle", true);
        h.value("position", "12; 34");
        h.value("play_time", "0.75");
        h.value("loop", "true");
        h.value("additive", "true");
    }
    AnimationSpot spot;
    spot.load_from_properties("hud/sparkle");
    EXPECT_EQ(spot.position(), (P{12, 34}));
    EXPECT_EQ(spot.play_time_ms(), 750);
    EXPECT_TRUE(spot.is_looped());
    EXPECT_TRUE(spot.is_additive());

    AnimationSpot defaults;
    // Nothing was written under this name, so every setting falls back to zero or off.
    defaults.load_from_properties("hud/other");
    EXPECT_EQ(defaults.position(), (P{0, 0}));
    EXPECT_EQ(defaults.play_time_ms(), 0);
    EXPECT_FALSE(defaults.is_looped());
    EXPECT_FALSE(defaults.is_additive());
}

TEST(AnimationSpotProperties, reading_from_the_skin_leaves_the_node_for_every_later_lookup)
{
    const std::string node = "hud/sparkle";
    // The skin looked at before the spot, after it, or not at all: every reader finds
    // the file's values, and a value the file lacks keeps each reader's own default.
    for (const bool skin_first : {false, true}) {
        // Each pass gets its own skin, otherwise the lookups of the first would already have
        // touched the node in the second.
        korvo::test::GuiSkin gui(R"(<hud><sparkle position="12;34" play_time="0.75" loop="true"/></hud>)", "<hud/>",
                                 "");
        const engine::Skin& skin = gui.skin();
        if (skin_first) {
            EXPECT_EQ(skin.position(node), (P{12, 34}));
        }
        // The second reading would differ if the first had altered or used up the node's values.
        for (int reading = 0; reading < 2; ++reading) {
            AnimationSpot spot;
            spot.load_from_properties(node);
            EXPECT_EQ(spot.position(), (P{12, 34})) << skin_first << reading;
            EXPECT_EQ(spot.play_time_ms(), 750) << skin_first << reading;
            EXPECT_TRUE(spot.is_looped()) << skin_first << reading;
            EXPECT_FALSE(spot.is_additive()) << skin_first << reading;
        }
        AnimationSpot elsewhere;
        // Reads a node the file doesn't have; the last check of the loop looks for traces of it.
        elsewhere.load_from_properties("hud/other");
        EXPECT_EQ(elsewhere.play_time_ms(), 0);
        EXPECT_EQ(skin.position(node), (P{12, 34})) << skin_first;
        // The default passed here differs from the file's value, so 0.75 can only have come from
        // the file.
        EXPECT_FLOAT_EQ(skin.float_value(node, "play_time", 2.0f), 0.75f) << skin_first;
        EXPECT_TRUE(skin.boolean(node, "loop", false)) << skin_first;
        // The file has no additive value and the spot reads it as false. The skin is asked with
        // the opposite default: true comes back only if the spot's false was not stored in the
        // node.
        EXPECT_TRUE(skin.boolean(node, "additive", true)) << "no default planted; " << skin_first;
        // The same check for a missing node: the spot took 0 as its play time, and the skin must
        // still answer with its own 2.0.
        EXPECT_FLOAT_EQ(skin.float_value("hud/other", "play_time", 2.0f), 2.0f) << skin_first;
    }
}

} // namespace
