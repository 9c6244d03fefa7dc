// A level's ambient sounds on a clock of the test's own: when loops and single sounds
// play, what pausing does, and what the sounds file yields in either of its forms.
#include "game/level/view/ambient_sounds.h"

#include "base/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using korvo::game::level::AmbientSounds;
using korvo::game::level::SoundInfo;

// Stands in for the sound layer and the clock: the services record what AmbientSounds asks for,
// and the tests then read plays, stops and play_times. Their lambdas hold this object's address,
// so a layer must stay where it is and outlive the AmbientSounds that uses it; the tests declare
// it first, which destroys it last.
struct FakeSoundLayer {
    AmbientSounds::Services services()
    {
        AmbientSounds::Services s;
        s.clock = [this] { return now; };
        s.play = [this](const std::string& path, bool looped) {
            plays.push_back({path, looped, now});
            // Only stop() clears this flag, as a sound here never runs out. A single sound
            // therefore still counts as playing long after its start, and pausing has to stop it
            // too.
            playing[next_instance] = true;
            return next_instance++;
        };
        s.stop = [this](std::uint32_t instance) {
            ++stops;
            playing[instance] = false;
        };
        s.is_playing = [this](std::uint32_t instance) { return playing[instance]; };
        s.random01 = [this] { return random; };
        return s;
    }
    struct Play {
        std::string path;
        bool looped;
        float at;
    };
    // Runs frames of dt seconds until the clock reaches the time.
    void run_until(AmbientSounds& sounds, float until, bool active = true, float dt = 0.5f)
    {
        // The clock moves before the update, so the first frame of a fresh layer is seen at 0.5 s,
        // not 0. The small tolerance keeps the last frame when summed steps land a hair past the
        // target; reaching 60 s takes 120 frames.
        while (now + dt <= until + 1e-4f) {
            now += dt;
            sounds.update(active);
        }
    }
    std::vector<float> play_times(const std::string& path) const
    {
        std::vector<float> times;
        for (const Play& p : plays)
            if (p.path == path)
                times.push_back(p.at);
        return times;
    }

    float now = 0;
    float random = 0;
    std::uint32_t next_instance = 1;
    std::map<std::uint32_t, bool> playing;
    std::vector<Play> plays;
    int stops = 0;
};

// The interval comes before the start time, as in SoundInfo itself; swapping two equal pairs goes
// unnoticed, but {25, 25} and {5, 5} would give other play times.
SoundInfo single(const std::string& name, std::pair<float, float> interval, std::pair<float, float> start)
{
    return {name, false, interval, start};
}

TEST(AmbientSounds, single_sounds_play_after_their_start_time_then_at_their_interval)
{
    struct Row {
        const char* what;
        SoundInfo info;
        float random;
        std::vector<float> times;
    };
    // The random number picks a point in the range: 0 gives 10 s and 1 gives 20 s. Each wait
    // counts from the previous play, so a start of 5 with an interval of 25 gives 5, 30 and 55,
    // and the next, 80, lies past the end. The default range is 60 to 60, where the random number
    // makes no difference.
    const Row rows[] = {
        {"10 to 20 s, the low end", single("wind", {10, 20}, {10, 20}), 0.0f, {10, 20, 30, 40, 50, 60}},
        {"10 to 20 s, the high end", single("wind", {10, 20}, {10, 20}), 1.0f, {20, 40, 60}},
        {"a start of its own", single("wind", {25, 25}, {5, 5}), 0.5f, {5, 30, 55}},
        {"the default interval", SoundInfo{"wind"}, 0.3f, {60}},
    };
    for (const Row& row : rows) {
        FakeSoundLayer layer;
        layer.random = row.random;
        AmbientSounds sounds(layer.services());
        sounds.set_sounds({row.info});
        layer.run_until(sounds, 60.0f);
        // Comparing floats exactly works because the clock moves in halves, which binary floats
        // hold without rounding, and every expected time is a multiple of that step.
        EXPECT_EQ(row.times, layer.play_times("data/sound/game/amb/wind")) << row.what;
    }
}

TEST(AmbientSounds, loops_start_at_once_and_pausing_stops_everything)
{
    FakeSoundLayer layer;
    AmbientSounds sounds(layer.services());
    // The loop has to start inside set_sounds: no update has run when the play is counted below,
    // and the clock still reads 0. The bird waits for its start time.
    sounds.set_sounds({SoundInfo{"river", true}, single("bird", {10, 10}, {10, 10})});
    EXPECT_EQ(AmbientSounds::playing, sounds.state());
    ASSERT_EQ(1u, layer.plays.size());
    EXPECT_TRUE(layer.plays[0].looped);
    layer.run_until(sounds, 10.0f);
    EXPECT_EQ((std::vector<float>{10}), layer.play_times("data/sound/game/amb/bird"));

    // The test's clock goes on from 10 to 14 over eight inactive frames. The count of two stops
    // shows that later inactive frames don't stop the same sounds again.
    layer.run_until(sounds, 14.0f, false); // paused: the game clock would stand still
    EXPECT_EQ(AmbientSounds::stopped, sounds.state());
    EXPECT_EQ(2, layer.stops) << "the loop and the bird still playing";
    EXPECT_EQ(2u, layer.plays.size()) << "nothing plays while paused";

    // Called directly, without moving the clock, so the loop's second play falls at 14. The bird's
    // start time of 10 s counts afresh from here: nothing by 23.5, then a play at 24.
    sounds.update(true);
    EXPECT_EQ((std::vector<float>{0, 14}), layer.play_times("data/sound/game/amb/river")) << "the loop restarts at once";
    layer.run_until(sounds, 23.5f);
    EXPECT_EQ((std::vector<float>{10}), layer.play_times("data/sound/game/amb/bird")) << "the start time runs again";
    layer.run_until(sounds, 24.0f);
    EXPECT_EQ((std::vector<float>{10, 24}), layer.play_times("data/sound/game/amb/bird"));
}

TEST(AmbientSounds, stop_what_still_plays_when_they_go)
{
    FakeSoundLayer layer;
    {
        // The inner scope ends the life of the sounds while the layer still exists, so the one
        // stop counted afterwards comes from the destructor.
        AmbientSounds sounds(layer.services());
        sounds.set_sounds({SoundInfo{"river", true}});
    }
    EXPECT_EQ(1, layer.stops);
}

class SoundsFile : public ::testing::Test {
protected:
    // Goes through a real file, since the reader takes a path. A second call in one test would
    // overwrite the first file.
    std::vector<SoundInfo> read(const std::string& xml, bool check = true)
    {
        dir.write_file("sounds.xml", xml);
        return korvo::game::level::read_level_sounds_file((dir / "sounds.xml").string(), check);
    }
    korvo::test::TempDir dir;
};

TEST_F(SoundsFile, reads_the_sound_elements_of_root_sounds)
{
    // Six elements give four sounds. The one without looped is dropped, and sound2 is neither a
    // plain sound nor part of a run of numbers from sound0. A start time left out takes the
    // interval, as for bird, and any nonzero number such as 7 counts as looped.
    const auto sounds = read("<root><sounds>"
                             "<sound fname=\"river\" looped=\"true\"/>"
                             "<sound fname=\"bird\" looped=\"false\" time_interval=\"10;20\"/>"
                             "<sound fname=\"owl\" looped=\"0\" time_interval=\"5;6\" start_time=\"1;2\"/>"
                             "<sound2 fname=\"ignored\" looped=\"true\"/>"
                             "<sound fname=\"no_looped\"/>"
                             "<sound fname=\"crow\" looped=\"7\"/>"
                             "</sounds></root>");
    struct Row {
        const char* fname;
        bool looped;
        std::pair<float, float> interval, start;
    };
    const Row rows[] = {
        {"river", true, {60, 60}, {60, 60}},
        {"bird", false, {10, 20}, {10, 20}},
        {"owl", false, {5, 6}, {1, 2}},
        {"crow", true, {60, 60}, {60, 60}},
    };
    // Must be an ASSERT: the loop below runs to sounds.size() and would read past the rows if the
    // reader gave more.
    ASSERT_EQ(std::size(rows), sounds.size());
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        EXPECT_EQ(rows[i].fname, sounds[i].fname);
        EXPECT_EQ(rows[i].looped, sounds[i].looped) << rows[i].fname;
        EXPECT_EQ(rows[i].interval, sounds[i].time_interval) << rows[i].fname;
        EXPECT_EQ(rows[i].start, sounds[i].start_time) << rows[i].fname;
    }
}

TEST_F(SoundsFile, reads_the_flat_keys_first_up_to_the_first_gap)
{
    // Numbered keys are tried from sound0 upwards. With sound2 absent the run ends after b, so
    // sound3 is never reached, and the plain sound elements follow.
    const auto sounds = read("<root><sounds>"
                             "<sound0 fname=\"a\" looped=\"1\"/>"
                             "<sound1 fname=\"b\" looped=\"false\" time_interval=\"3;4\"/>"
                             "<sound3 fname=\"after_gap\" looped=\"1\"/>"
                             "<sound fname=\"c\" looped=\"true\"/>"
                             "</sounds></root>");
    std::vector<std::string> names;
    for (const SoundInfo& s : sounds)
        names.push_back(s.fname);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), names);
}

TEST_F(SoundsFile, a_single_sound_without_interval_is_logged_and_plays_every_minute)
{
    // The capture has to exist before the file is read, or the message would be missed.
    korvo::test::LogCapture log;
    const auto sounds = read("<root><sounds><sound fname=\"bird\" looped=\"false\"/></sounds></root>");
    ASSERT_EQ(1u, sounds.size());
    EXPECT_EQ((std::pair<float, float>{60, 60}), sounds[0].time_interval);
    EXPECT_NE(std::string::npos, log.text().find("time_interval"));
}

TEST_F(SoundsFile, a_missing_file_gives_no_sounds_and_is_logged_when_checked)
{
    korvo::test::LogCapture log;
    // A file that can't be loaded is no error for the caller: it gets an empty list, and the
    // message is the only sign of it.
    EXPECT_TRUE(korvo::game::level::read_level_sounds_file((dir / "none.xml").string(), true).empty());
    EXPECT_NE(std::string::npos, log.text().find("Could not load level_sounds_file: "));
}

} // namespace
