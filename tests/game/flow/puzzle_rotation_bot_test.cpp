// A player made of posted window messages solves a rotation puzzle in its host screen:
// the clicks go through the window's queue, the input processor and the host's input
// control to the game, and the host announces the win and shows its complete screen.
#include "game/flow/minigame_host/minigame_registry.h"
#include "support/random_guard.h"
#include "game/flow/minigame_host/minigame_screen.h"
#include "game/flow/minigame_host/minigame_screen_data.h"

#include "engine/gui/screen_control.h"
#include "game/core/campaign/session.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/minigames/frame/mini_game.h"
#include "game/minigames/puzzle_rotation/puzzle_rotation.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/session_controller.h"
#include "game/shell/game_app_fixture.h"
#include "k/random.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

namespace shell = korvo::game::shell;
namespace flow = korvo::game::flow;
namespace minigames = korvo::game::minigames;
namespace pr = korvo::puzzle_rotation;
using MessageType = platform::os::MessageType;
using platform::os::MouseButton;

namespace {

// app stays empty until the test has seeded the random numbers and called start(), so post() and
// click() may only be used after that.
struct PuzzleBot : korvo::test::GameFixture {
    flow::MiniGamesRegistryReset registry;
    std::unique_ptr<korvo::test::TestGame> app;

    PuzzleBot()
    {
        // Two rows of three cells make the six elements the test expects. The board's position of
        // 100 and cell size of 80 come back as plain numbers in the click positions below, so they
        // must change together.
        write("data/logic/levels/mini_games.xml",
              "<mini_games><puzzle_rotation_0 graphics_dir='none' board_pos='100;100' board_rows_cols='2;3' "
              "cell_size='80;80' time_up='0.05' time_down='0.05'>"
              "<rotation accel_abs='60' speed_max_abs='30' back_accel_abs='60'/></puzzle_rotation_0></mini_games>");
    }
    void post(const platform::os::Message& m) { app->window()->post_message(m); }
    // All three messages are queued before the one step, with the move first so that the pointer
    // is over the tile when the button goes down.
    void click(int x, int y, MouseButton which)
    {
        post(korvo::test::mouse_message(MessageType::mouse_move, x, y));
        post(korvo::test::button_message(MessageType::button_down, which, 1, x, y));
        post(korvo::test::button_message(MessageType::button_up, which, 0, x, y));
        app->step();
    }
};

TEST_F(PuzzleBot, SolvesTheBoardWithClicksFromTheQueue)
{
    // Made before start(), so that what the game draws at random afterwards, the tiles' turns
    // included, comes from a fixed seed.
    korvo::test::RandomStateGuard seeded(21);
    app = start();
    app->step();
    int wins = 0;
    auto connection = shell::session_controller()->session().packet_sender().subscribe(
        korvo::game::logic::game_action_mini_game_complete, [&](const korvo::game::logic::GameAction&) { ++wins; });
    auto screen = std::make_shared<flow::MiniGameScreen>(
        *flow::make_mini_game_screen_data(minigames::mini_game_puzzle_rotation, "puzzle_rotation_0"));
    int completes = 0;
    screen->set_complete_notify([&] { ++completes; });
    shell::push_modal_screen(screen);
    for (int i = 0; i < 3; ++i)
        app->step();
    auto* game = dynamic_cast<pr::PuzzleRotation*>(screen->mini_game());
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->elements().size(), 6u);
    ASSERT_FALSE(game->complete());

    const korvo::math::Point2<int> origin = screen->control().absolute_position();
    int clicks = 0;
    // A cell's middle is the board's corner plus whole cells plus half a cell: column 2, row 1
    // gives x = 100 + 160 + 40 = 300 and y = 100 + 80 + 40 = 220 from the screen's corner.
    for (const auto& tile : game->elements()) {
        const int x = origin.x + 100 + tile->column() * 80 + 40, y = origin.y + 100 + tile->row() * 80 + 40;
        // The shorter way round: the context button turns back by one.
        const MouseButton which = tile->rotation() == 1 ? MouseButton::right : MouseButton::left;
        // Both limits keep a stuck tile from hanging the test: after eight clicks it fails the
        // check below instead. The inner loop lets a turn finish before the rotation is read again
        // and the next click is sent.
        for (int guard = 0; tile->rotation() != 0 && guard < 8; ++guard) {
            click(x, y, which);
            ++clicks;
            for (int frame = 0; frame < 200 && tile->state() != pr::PuzzleRotationElement::at_rest; ++frame)
                app->step();
        }
        EXPECT_EQ(tile->rotation(), 0);
    }
    EXPECT_GT(clicks, 0);
    app->step();
    app->step();
    EXPECT_TRUE(screen->completed());
    EXPECT_TRUE(screen->complete_handled());
    EXPECT_EQ(wins, 1);
    EXPECT_NE(std::dynamic_pointer_cast<flow::MiniGameCompleteScreen>(app->game_screen_system()->top()), nullptr);
    // A click after the win reaches no tile: none lifts.
    click(origin.x + 140, origin.y + 140, MouseButton::left);
    // The click at 140 is 100 + 80 / 2, the middle of the cell at column 0, row 0.
    EXPECT_EQ(game->elements()[0]->state(), pr::PuzzleRotationElement::at_rest);
    EXPECT_TRUE(game->complete());
    // The callback holds a reference to the local wins, while the app is a fixture member and
    // outlives this body, so the subscription has to end here.
    shell::session_controller()->session().packet_sender().unsubscribe(connection);
}

} // namespace
