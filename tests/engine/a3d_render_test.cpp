// Render instances: placement, bounds, the pixel probe, finishing, and the sound cues their
// time crosses.
#include <gtest/gtest.h>

#include "a3d_media.h"
#include "framework/graphics.h"

namespace {

using namespace korvo::test_a3d;

// An animation of two seconds with the given cues; each cue gets one sound whose id is
// 10 + its place.
std::shared_ptr<Animation> timed(const std::string& cues, bool sound_loop = false)
{
    std::string error;
    // The two equal position keys at 0 and 2 seconds move nothing; they only give the animation
    // its length of two seconds.
    auto a = korvo::tools::animation_from_source(
        std::string("<animation sound_loop=\"") + (sound_loop ? "1" : "0") + R"(">
  <object name="q" texture="t" width="16" height="8"><position time="0" x="0" y="0"/><position time="2" x="0" y="0"/></object>
)" + cues + "</animation>",
        error);
    EXPECT_TRUE(a) << error;
    // The picture is put on the maps directly by name, so no test here needs a texture file or the
    // cache.
    for (const ObjectPtr& o : a->objects())
        o->material().diffuse_map().set_texture("t", plain_image(16, 0xFF336699));
    // Ids follow the order of the cue list, so "play 11" in a recorded call means the second cue.
    int id = 10;
    for (const auto& cue : a->sound_cues())
        cue->sounds.push_back(std::make_shared<korvo::engine::Sound>(id++));
    return a;
}

struct Showing {
    // Members are initialised before this body runs, so the player already exists when it is
    // handed to the render.
    explicit Showing(std::shared_ptr<Animation> a)
    {
        render.set_cue_player(player);
        render.set_animation(std::move(a));
    }
    std::shared_ptr<RecordingCuePlayer> player = std::make_shared<RecordingCuePlayer>();
    AnimationRender render;
    // Returned by reference so that a test can clear the log between steps and check only the
    // calls of the next one.
    std::vector<std::string>& calls() { return player->calls; }
};

TEST(A3dRender, placement_mirroring_and_bounds)
{
    Showing s(timed(""));
    AnimationRender& r = s.render;
    r.set_position(100.f, 50.f);
    r.set_scale(2.f);
    // Mirroring negates only the x scale, so the matrix has -2 and 2 on its diagonal while the
    // position in the last row is unchanged.
    r.set_mirrored(true);
    const korvo::math::Matrix4 M = r.get_transformation();
    EXPECT_EQ(-2.f, M[0][0]);
    EXPECT_EQ(2.f, M[1][1]);
    EXPECT_EQ(100.f, M[3][0]);
    EXPECT_EQ(50.f, M[3][1]);
    const std::array<float, 4> box = r.out_box();
    // Unmirrored, the 16 x 8 quad reaches from -8.5 to 7.5 across and from -4.5 to 3.5 down.
    // Mirroring swaps the horizontal reaches, so at scale 2 the box runs from 85 to 117 and from
    // 41 to 57.
    EXPECT_EQ((std::array<float, 4>{100.f - 2 * 7.5f, 50.f - 2 * 4.5f, 100.f + 2 * 8.5f, 50.f + 2 * 3.5f}), box)
        << "mirrored, left stays below right";
    // The point -7 mirrors to 7, inside the right edge at 7.5. The point 9 below mirrors to -9,
    // beyond the left edge at -8.5, and gives 0.
    EXPECT_EQ(0xFF336699u, r.get_pixel({-7, 0})) << "the point is mirrored, position and scale are not applied";
    EXPECT_EQ(0u, r.get_pixel({9, 0}));

    fw::MemoryImage target(200, 200);
    {
        // The block ends the drawing object before the pixels of the target are read.
        fw::Graphics g(&target);
        r.render(g);
    }
    EXPECT_EQ(0xFF336699u, target.GetPixel(100, 50));
    // The box ends at y = 57, so 70 lies outside it and the target keeps its initial 0.
    EXPECT_EQ(0u, target.GetPixel(100, 70));

    // A render without an animation counts as finished and has a zero box, but its clock still
    // advances.
    AnimationRender empty;
    EXPECT_TRUE(empty.is_finished());
    EXPECT_EQ((std::array<float, 4>{0.f, 0.f, 0.f, 0.f}), empty.out_box());
    EXPECT_EQ(0u, empty.get_pixel({0, 0}));
    empty.update(1.f);
    EXPECT_EQ(1.f, empty.time());
}

TEST(A3dRender, finishing_at_the_play_time)
{
    Showing s(timed(""));
    EXPECT_EQ(2.f, s.render.play_time());
    // Reaching the play time exactly is not the end; the render finishes only once its time is
    // past 2.
    s.render.set_time(2.f);
    EXPECT_FALSE(s.render.is_finished());
    s.render.update(0.001f);
    EXPECT_TRUE(s.render.is_finished());
}

TEST(A3dRender, cues_fire_when_their_time_is_crossed)
{
    Showing s(timed(R"(<cue name="bell" time="0"/><cue name="door" time="1" stop="1.5" fade_in="1"/>)"));
    // A cue at the current time fires when the time moves on from it, so a step of zero length
    // starts nothing and the next step starts the bell.
    s.render.update(0.f);
    EXPECT_TRUE(s.calls().empty()) << "update(0) crosses nothing";
    s.render.update(0.1f);
    EXPECT_EQ(std::vector<std::string>{"play 10"}, s.calls());
    s.calls().clear();
    // Time goes from 0.1 to 1.1 and crosses the door cue at 1. Its sound id is 11 but its instance
    // is 2, and the later calls name the instance.
    s.render.update(1.f);
    EXPECT_EQ((std::vector<std::string>{"play 11", "fade_in 2"}), s.calls());
    s.calls().clear();
    // From 1.1 to 1.6 the time crosses the stop at 1.5.
    s.render.update(0.5f);
    EXPECT_EQ(std::vector<std::string>{"stop 2"}, s.calls()) << "the stop time stops the instance";

    s.calls().clear();
    // The jump stops every instance the render still lists, including the second, which was
    // stopped before.
    s.render.set_time(0.f);
    EXPECT_EQ((std::vector<std::string>{"stop 1", "stop 2"}), s.calls()) << "set_time(0) starts no cue at 0";
    s.calls().clear();
    s.render.update(0.1f);
    EXPECT_EQ(std::vector<std::string>{"play 10"}, s.calls()) << "a one-shot cue plays again after a jump back";
}

TEST(A3dRender, looping_cues_are_not_doubled_but_start_again_once_stopped)
{
    Showing s(timed(R"(<cue name="hum" time="0" loop="1" stop="1.9"/>)", true));
    s.render.update(0.1f);
    EXPECT_EQ(std::vector<std::string>{"play 10 loop"}, s.calls());
    s.calls().clear();
    // 0.1 + 1.85 = 1.95 passes the stop at 1.9 but stays within the first pass of two seconds.
    s.render.update(1.85f);
    EXPECT_EQ(std::vector<std::string>{"stop 1"}, s.calls());
    s.calls().clear();
    // 2.05 wraps to 0.05 in the next pass, so the cue at 0 is crossed again, and as its sound has
    // stopped it may start.
    s.render.update(0.1f); // into the next pass
    EXPECT_EQ(std::vector<std::string>{"play 10 loop"}, s.calls()) << "a stopped looping cue starts again";

    Showing t(timed(R"(<cue name="hum" time="0" loop="1"/>)", true));
    t.render.update(0.1f);
    t.calls().clear();
    // The jump restarts the hum, and clearing the log afterwards leaves only what the crossing
    // into the next pass adds.
    t.render.set_time(1.95f);
    t.calls().clear();
    t.render.update(0.1f);
    EXPECT_TRUE(t.calls().empty()) << "still playing from the jump: not doubled";
}

TEST(A3dRender, with_the_loop_flag_cues_fire_on_every_pass)
{
    Showing s(timed(R"(<cue name="start" time="0"/><cue name="end" time="2"/>)", true));
    s.render.set_time(1.95f);
    s.calls().clear();
    // The step from 1.95 to 2.05 crosses both the end cue at 2 and the start cue at 0 of the next
    // pass. The calls come in cue list order, not in order of time.
    s.render.update(0.1f);
    EXPECT_EQ((std::vector<std::string>{"play 10", "play 11"}), s.calls());
    EXPECT_FLOAT_EQ(2.05f, s.render.time()) << "the time itself is not wrapped";
    s.render.stop_sounds(0);
    s.calls().clear();
    // The same step at the end of the second pass, from 3.95 to 4.05, shows that the wrap works
    // beyond the first repeat.
    s.render.set_time(3.95f);
    s.calls().clear();
    s.render.update(0.1f);
    EXPECT_EQ((std::vector<std::string>{"play 10", "play 11"}), s.calls());

    Showing once(timed(R"(<cue name="start" time="0"/>)"));
    once.render.set_time(1.95f);
    once.calls().clear();
    once.render.update(0.1f);
    EXPECT_TRUE(once.calls().empty()) << "without the flag the time runs past the end";
}

TEST(A3dRender, jumping_starts_what_would_be_sounding_at_the_offset_it_would_have)
{
    Showing s(timed(R"(<cue name="shot" time="0.5"/><cue name="long" time="0.5"/><cue name="hum" time="0" loop="1"/>)"));
    // At 1.2 the shot has run from 0.5 to 1.0 and is skipped, the long sound is 0.7 seconds in,
    // and the hum has wrapped twice, 1.2 - 2 x 0.5 = 0.2.
    s.player->lengths[10] = 0.5f; // "shot" is over by 1.2
    s.player->lengths[11] = 3.f;
    s.player->lengths[12] = 0.5f;
    s.render.set_time(1.2f);
    // Two sounds with three calls each, so the play calls stand at 0 and 3 with the position right
    // after each.
    ASSERT_EQ(6u, s.calls().size());
    EXPECT_EQ("play 11", s.calls()[0]);
    EXPECT_EQ("position 1 0.700000", s.calls()[1]);
    EXPECT_EQ("play 12 loop", s.calls()[3]);
    EXPECT_EQ("position 2 0.200000", s.calls()[4]) << "a looping sound's offset wraps at its length";
    s.calls().clear();
    s.render.set_time(0.5f);
    EXPECT_EQ("stop 1", s.calls()[0]) << "a jump cuts the sounds off";
}

TEST(A3dRender, sounds_fade_out_when_the_render_goes_and_outlive_their_animation)
{
    // Held outside the block so that the calls made while the render is destroyed can still be
    // read.
    auto player = std::make_shared<RecordingCuePlayer>();
    {
        AnimationRender r;
        r.set_cue_player(player);
        r.set_animation(timed(R"(<cue name="bell" time="0"/>)"));
        r.update(0.1f);
        // The render owned the only reference to the animation, so this frees it. The playing
        // entry refers to its cue weakly and must cope with the cue being gone.
        r.set_animation(nullptr);
        r.update(0.1f);
        ASSERT_EQ(1u, r.playing_sounds().size());
        EXPECT_TRUE(r.playing_sounds()[0].cue.expired()) << "the animation and its cues are gone";
    }
    EXPECT_EQ("fade_out 1", player->calls.back()) << "sounds of a freed animation stop with the render";
}

} // namespace

#include "framework/sound_manager.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound_buffer.h"
#include "support/current_folder.h"
#include "support/temp_dir.h"

namespace {

// The sound layer itself: a cue that fades in starts silent and rises; one that does not
// starts at its volume.
TEST(A3dRender, fading_cues_start_silent_through_the_sound_layer)
{
    korvo::test::TempDir dir;
    korvo::test::CurrentFolder here(dir.path());
    auto manager = std::make_shared<fw::SoundManager>(false);
    korvo::engine::SoundManagerGuard guard(manager);
    platform::audio::SoundBuffer tone;
    tone.rate = 22050;
    tone.channels = 1;
    // One second of a constant level, about 0.49 of the 16-bit range, so the very first mixed
    // sample already shows the volume and the test need not wait for a wave to rise.
    tone.samples.assign(22050, 16000);
    const auto bytes = platform::audio::encode_wav(tone);
    dir.write_file("tone.wav", std::string(bytes.begin(), bytes.end()));

    for (const bool fade : {false, true}) {
        SCOPED_TRACE(fade ? "fade in" : "plain");
        std::string error;
        auto a = korvo::tools::animation_from_source(std::string(R"(<animation>
  <object name="q" texture="t" width="4" height="4"><position time="0"/><position time="2"/></object>
  <cue name="tone" time="0" fade_in=")") + (fade ? "1" : "0") + R"("/></animation>)",
                                                     error);
        ASSERT_TRUE(a) << error;
        a->sound_cues()[0]->sounds.push_back(std::make_shared<korvo::engine::Sound>(korvo::engine::load_sound("tone", false)));
        ASSERT_NE(-1, a->sound_cues()[0]->sounds[0]->id());
        {
            AnimationRender r;
            r.set_animation(a);
            r.update(0.1f);
            ASSERT_EQ(1u, r.playing_sounds().size());
            // Two floats for each of 64 frames, left and right.
            std::vector<float> out(2 * 64);
            manager->mixer()->mix(out.data(), 64);
            if (fade)
                EXPECT_LT(std::fabs(out[0]), 0.05f) << "starts silent";
            else
                EXPECT_GT(std::fabs(out[0]), 0.2f) << "starts at its volume";
            // Without this the tone of the plain pass would still be sounding in the mix that the
            // fading pass expects to start silent.
            r.stop_sounds(0);
        }
    }
}

} // namespace
