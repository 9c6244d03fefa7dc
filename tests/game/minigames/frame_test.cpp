// The frame's contract with its host: pauses nest, the played time and the cursor of a
// frame, the button flags, the type names and what the factories make.
#include "game/minigames/frame/mini_game.h"
#include "game/minigames/frame/mini_game_factory.h"

#include "base/log_capture.h"
#include "game/minigames/painter/mini_game_painter.h"
#include "game/minigames/puzzle_rotation/puzzle_rotation.h"

#include <gtest/gtest.h>

namespace minigames = korvo::game::minigames;

namespace {

// Records what the frame passes on.
class RecordingGame : public minigames::MiniGameBase {
public:
    void create(const SettingsPtr&, const PrecomputePtr&) override {}
    void draw(fw::Graphics&) override {}
    bool complete() override { return false; }
    // Left empty, on_update() sets no cursor, so a test can watch the frame drop the previous one
    // without help from the game.
    std::string cursor_on_update;
    int updates = 0;
    std::vector<std::string> calls;

protected:
    void on_update(float) override
    {
        // Counts the updates that get through to the game; one swallowed by a pause leaves it
        // unchanged.
        ++updates;
        if (!cursor_on_update.empty())
            set_cursor(cursor_on_update);
    }
    // The flag is read inside the handler, so the recorded text shows whether the frame changed it
    // before or after the call.
    void on_select_press() override { calls.push_back(select_down() ? "select press, down" : "select press"); }
    void on_select_release() override { calls.push_back(select_down() ? "select release, down" : "select release"); }
    void on_context_press() override { calls.push_back(context_down() ? "context press, down" : "context press"); }
    void on_context_release() override
    {
        calls.push_back(context_down() ? "context release, down" : "context release");
    }
};

TEST(MiniGameFrame, PausesNestAndStopTheClock)
{
    RecordingGame game;
    game.update(0.5f);
    game.pause();
    // The second pause needs a resume of its own: after the first resume() the game is still
    // paused, and the update that follows is swallowed too.
    game.pause();
    game.update(1.0f);
    game.resume();
    EXPECT_TRUE(game.paused());
    game.update(1.0f);
    game.resume();
    EXPECT_FALSE(game.paused());
    game.update(0.25f);
    // 0.5 + 0.25: neither of the two one-second updates made during the pause may add to the time
    // or reach on_update().
    EXPECT_FLOAT_EQ(game.total_time(), 0.75f);
    EXPECT_EQ(game.updates, 2);
}

TEST(MiniGameFrame, TheCursorLastsOneFrame)
{
    RecordingGame game;
    game.cursor_on_update = "hand";
    game.update(0.1f);
    EXPECT_EQ(game.cursor_id(), "hand");
    // The game now stays silent in its update, so the empty id below can only come from the
    // frame's own reset.
    game.cursor_on_update.clear();
    game.update(0.1f);
    EXPECT_EQ(game.cursor_id(), "");

    struct Case {
        int type;
        const char* name;
    };
    // The numeric form of set_cursor() maps to the same string ids; -1 stands for no cursor and
    // gives the empty id.
    for (const Case& c : std::vector<Case>{{-1, ""}, {0, "pointer"}, {1, "hand"}, {2, "dragging"}}) {
        game.set_cursor(c.type);
        EXPECT_EQ(game.cursor_id(), c.name) << c.type;
    }
}

TEST(MiniGameFrame, ButtonFlagsAreSetBeforeTheGameHears)
{
    RecordingGame game;
    game.select_press();
    game.context_press();
    game.context_release();
    game.select_release();
    // A press is heard with its flag already up, a release with its flag already down. The two
    // buttons overlap here, so a flag shared between them would show up as a wrong ", down".
    EXPECT_EQ(game.calls, (std::vector<std::string>{"select press, down", "context press, down", "context release",
                                                    "select release"}));
}

TEST(MiniGameFrame, HooksReachTheHostAndAreSafeUnset)
{
    minigames::MiniGameSettingsBase settings;
    // Without a cursor hook the position falls back to the origin.
    EXPECT_EQ(settings.cursor_in_game(), (korvo::math::Vector2I{0, 0}));
    settings.send_packet_20(); // no hook: nothing happens
    int packets_20 = 0, packets_21 = 0;
    // The packet hooks are then called a different number of times, once and twice, so swapping
    // them would fail the counts.
    settings.set_host_hooks([] { return korvo::math::Vector2I{7, 9}; }, [&] { ++packets_20; }, [&] { ++packets_21; });
    settings.send_packet_20();
    settings.send_packet_21();
    settings.send_packet_21();
    EXPECT_EQ(settings.cursor_in_game(), (korvo::math::Vector2I{7, 9}));
    EXPECT_EQ(packets_20, 1);
    EXPECT_EQ(packets_21, 2);
}

TEST(MiniGameFrame, MissingSoundAnswersNoInstance)
{
    korvo::test::LogCapture log;
    RecordingGame game;
    EXPECT_EQ(game.play_sound("data/sound/none_such", false), minigames::MiniGameBase::incorrect_sound_instance_id());
    // The id of a failed play goes straight back into stop_sound(), as a game that never checks
    // the result would do; the call has to tolerate it.
    game.stop_sound(minigames::MiniGameBase::incorrect_sound_instance_id());
    EXPECT_NE(log.text().find("Could not load sound: file_path = \"data/sound/none_such\""), std::string::npos);
}

TEST(MiniGameFrame, TypeNamesBothWays)
{
    // Goes through the name and back for each index below the count. Two types sharing a name
    // would fail here, since the name could lead back to just one of them.
    for (int type = 0; type < minigames::mini_game_type_count; ++type)
        EXPECT_EQ(minigames::mini_game_type_of(minigames::mini_game_type_name(type)), type);
    EXPECT_STREQ(minigames::mini_game_type_name(minigames::mini_game_puzzle_rotation), "puzzle_rotation");
    EXPECT_STREQ(minigames::mini_game_type_name(minigames::mini_game_type_count), "");
    // An unknown name gives the count itself, one past the last valid type, and not -1.
    EXPECT_EQ(minigames::mini_game_type_of("chess"), minigames::mini_game_type_count);
    RecordingGame game;
    EXPECT_EQ(game.tutor_text_path("restore_places"), "menu/tutor/restore_places");
}

TEST(MiniGameFactories, WhatEachTypeMakes)
{
    struct Case {
        int type;
        bool game;
        bool logged;
    };
    // The count is the one value here that is refused with a log line; 16 and -1 give null
    // silently. A new type needs a row of its own, and a change to the precompute condition below
    // if it prepares data.
    const std::vector<Case> cases = {
        {minigames::mini_game_painter, true, false},
        {minigames::mini_game_puzzle_rotation, true, false},
        {minigames::mini_game_combination_lock, true, false},
        {minigames::mini_game_shifter, true, false},
        {minigames::mini_game_pick_lock, true, false},
        {minigames::mini_game_gears, true, false},
        {minigames::mini_game_puzzle, true, false},
        {minigames::mini_game_pipe, true, false},
        {minigames::mini_game_restore_places, true, false},
        {minigames::mini_game_radio, true, false},
        {minigames::mini_game_board_recovery, true, false},
        {minigames::mini_game_carving, true, false},
        {minigames::mini_game_pipe_move, true, false},
        {minigames::mini_game_walk, true, false},
        {minigames::mini_game_type_count, false, true},
        {16, false, false},
        {-1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Made anew for each case, so the count below covers this type's messages and none from
        // earlier rows.
        korvo::test::LogCapture log;
        EXPECT_EQ(minigames::create_mini_game(c.type) != nullptr, c.game);
        EXPECT_EQ(minigames::create_mini_game_settings(c.type) != nullptr, c.game);
        // Only the puzzle, the pipe move and the restore places prepare data before their
        // screen.
        EXPECT_EQ(minigames::create_mini_game_precompute_data(c.type) != nullptr,
                  c.type == minigames::mini_game_puzzle || c.type == minigames::mini_game_pipe_move ||
                      c.type == minigames::mini_game_restore_places);
        // Once per factory of settings and of precomputed data.
        const std::string text = log.text();
        std::size_t count = 0;
        // Searching again from at + 1 moves past the match just found; searching from at would
        // find it forever.
        for (auto at = text.find("Incorrect mini-game type"); at != std::string::npos;
             at = text.find("Incorrect mini-game type", at + 1))
            ++count;
        EXPECT_EQ(count, c.logged ? 2u : 0u);
    }
    // The temporary that owns the game lives until the end of the whole expression, so the cast
    // pointer is still valid when it is compared with null.
    EXPECT_NE(dynamic_cast<korvo::puzzle_rotation::PuzzleRotation*>(
                  minigames::create_mini_game(minigames::mini_game_puzzle_rotation).get()),
              nullptr);
}

TEST(MiniGamePainter, NeverWonAndSaysSoOnce)
{
    korvo::test::LogCapture log;
    korvo::mini_game_painter::MiniGamePainter painter;
    painter.create(std::make_shared<korvo::mini_game_painter::MiniGamePainterSettings>(), nullptr);
    // Several frames are needed: one update could not tell a message written once from one written
    // each frame.
    for (int frame = 0; frame < 5; ++frame) {
        painter.update(0.02f);
        EXPECT_FALSE(painter.complete());
    }
    const std::string text = log.text();
    const auto first = text.find("NOT IMPLEMENTED");
    // Fatal on purpose: with first at npos, first + 1 wraps to 0 and the next search would prove
    // nothing.
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.find("NOT IMPLEMENTED", first + 1), std::string::npos);
}

} // namespace
