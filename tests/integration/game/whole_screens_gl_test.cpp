// The main menu and the campaign map as a player meets them in the sample game, each
// read back whole from the GL device and drawn again by the software path (the same
// widgets through fw::Graphics on a memory image, at the same moment): the two pictures
// agree within the tolerance of the other GL tests. The menu is shown after the logos
// with a painted stroke on its board and a second one under way; the map after its
// first level, with the next levels' buttons fully faded in and a level's tooltip up.
#include "framework/widget_manager.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/campaign_progress.h"
#include "game/core/campaign/session.h"
#include "game/menu/campaign_screen.h"
#include "game/menu/level_button.h"
#include "game/menu/menu_screens.h"
#include "game/menu/painter.h"
#include "game/menu/player_screens.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/session_controller.h"
#include "engine/gui/text_button.h"
#include "engine/gui/tooltip.h"
#include "k/random.h"
#include "level_driver.h"
#include "platform/window/keys.h"
#include "sample_game_test.h"
#include "scripted_game.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

namespace menu = korvo::game::menu;
namespace shell = korvo::game::shell;
using korvo::test::GameFrame;
using korvo::test::ScriptedGame;
using platform::os::MessageType;

// The largest channel difference the GL tests allow between the device and the software path.
constexpr int tolerance = 3;

class WholeScreensGl : public korvo::test::SampleGameTest {
protected:
    // Every run from the same random sequence (the fixture gives the old one back).
    WholeScreensGl() { korvo::Random::global().seed(20270102); }

    // The game started, the logos clicked away, the first player named and the menu on
    // top, every change of screens done: the menu, or null (a failure added).
    menu::MainMenuScreen* start_to_main_menu()
    {
        app = std::make_unique<ScriptedGame>(program.string());
        if (!app->Init()) {
            ADD_FAILURE() << "the game did not start";
            return nullptr;
        }
        const bool asked = app->step_until(
            [&] {
                if (app->top<menu::NewPlayerScreen>())
                    return true;
                app->input.click(512, 384);
                return false;
            },
            600);
        if (!asked) {
            ADD_FAILURE() << "no question for the first player's name";
            return nullptr;
        }
        app->input.type("Ann");
        app->input.key(platform::os::vk::enter);
        if (!app->step_until([&] { return settled<menu::MainMenuScreen>() != nullptr; }, 200)) {
            ADD_FAILURE() << "no main menu after the name";
            return nullptr;
        }
        return app->top<menu::MainMenuScreen>();
    }

    // The Screen on top, active, with no change of screens waiting; else null.
    template <class Screen> Screen* settled() const
    {
        auto* screen = app->top<Screen>();
        return screen && screen->is_active() && app->game_screen_system()->changes_empty() ? screen : nullptr;
    }

    void move_mouse(int x, int y)
    {
        const platform::os::Point p = korvo::test::window_point_of_logical(*app, {x, y});
        app->input.mouse(MessageType::mouse_move, p.x, p.y);
    }
    void press(bool down)
    {
        const platform::os::Point p = app->widget_manager()->to_client(app->widget_manager()->last_mouse());
        app->input.mouse(down ? MessageType::button_down : MessageType::button_up, p.x, p.y);
    }

    // The frame the next step draws on the device, against the software path's drawing
    // of it; both are kept for the test's own looks.
    void expect_device_draws_as_software()
    {
        const auto read = app->frame();
        ASSERT_TRUE(read) << "no frame drawn";
        device = *read;
        software = app->software_frame();
        const korvo::test::FrameDifference difference = korvo::test::frame_difference(device, software, tolerance);
        EXPECT_LE(difference.worst, tolerance)
            << difference.over << " pixels differ by more, the first (device against software): " << difference.first;
    }

    std::unique_ptr<ScriptedGame> app;
    GameFrame device, software;
};

bool reddish(std::uint32_t argb) { return (argb >> 16 & 255) > 150 && (argb >> 8 & 255) < 90 && (argb & 255) < 90; }
bool bluish(std::uint32_t argb) { return (argb & 255) > 150 && (argb >> 16 & 255) < 90; }

TEST_F(WholeScreensGl, TheMainMenuWithItsPaintBoardAndButtons)
{
    menu::MainMenuScreen* main_menu = start_to_main_menu();
    ASSERT_NE(nullptr, main_menu);
    menu::Painter* painter = main_menu->painter();
    ASSERT_NE(nullptr, painter) << "the sample menu has its paint board";
    const menu::Painter::Box board = painter->box();
    const int row = board.top + board.ly() / 3, column = board.left + board.lx() / 2;
    // A red stroke across the board, laid and let go; then a blue one down it, still
    // under way, so that both the board's picture and the stroke layer are drawn.
    move_mouse(board.left + 20, row);
    press(true);
    for (int x = board.left + 40; x <= board.right - 20; x += 20)
        move_mouse(x, row);
    press(false);
    ASSERT_GE(painter->tube_buttons().size(), 2u);
    const auto& blue_tube = *painter->tube_buttons()[1];
    const auto at = blue_tube.absolute_position();
    move_mouse(at.x + blue_tube.dimensions().x / 2, at.y + blue_tube.dimensions().y / 2);
    press(true);
    press(false);
    move_mouse(column, board.top + 15);
    press(true);
    for (int y = board.top + 30; y <= board.bottom - 15; y += 15)
        move_mouse(column, y);
    // The cursor rests beside the board, the stroke still held.
    move_mouse(board.right + 20, board.bottom - 15);
    app->steps(5);
    ASSERT_TRUE(painter->painting());

    expect_device_draws_as_software();
    EXPECT_TRUE(reddish(device.at(board.left + 60, row))) << std::hex << device.at(board.left + 60, row);
    EXPECT_TRUE(bluish(device.at(column, board.bottom - 40))) << std::hex << device.at(column, board.bottom - 40);
}

TEST_F(WholeScreensGl, TheCampaignMapWithItsLevelButtonsAndATooltip)
{
    namespace core = korvo::game::core;
    menu::MainMenuScreen* main_menu = start_to_main_menu();
    ASSERT_NE(nullptr, main_menu);
    // The first level played to its end, so that the map offers the next ones.
    core::Session& session = shell::session_controller()->session();
    const core::CampaignPlayerPtr player = session.current_player();
    ASSERT_TRUE(player);
    player->mode_choice = false;
    const core::CampaignProgressPtr progress = player->campaign_progress();
    ASSERT_TRUE(progress);
    const korvo::StrDup first = progress->levels_active().front();
    progress->set_level_curr(first);
    for (int i = 0; i < 20 && progress->levels_active().front() == first; ++i)
        progress->complete_level_action(first, progress->level_action_curr_index(first));
    progress->leave_level_curr(first);
    ASSERT_NE(first, progress->levels_active().front());
    main_menu->start_game();

    menu::CampaignScreen* map = nullptr;
    const bool shown = app->step_until(
        [&] {
            map = settled<menu::CampaignScreen>();
            if (!map || map->buttons().empty())
                return false;
            for (const auto& button : map->buttons())
                if (button->alpha() != 255.f)
                    return false;
            return true;
        },
        600);
    ASSERT_TRUE(shown) << "the map with its level buttons faded in";
    ASSERT_GE(map->buttons().size(), 2u);
    const menu::LevelButton& button = *map->buttons().front();
    const auto at = button.absolute_position();
    move_mouse(at.x + button.dimensions().x / 2, at.y + button.dimensions().y / 2);
    ASSERT_TRUE(app->step_until([&] { return app->game_screen_system()->shown_tooltip() != nullptr; }, 200))
        << "the level's tooltip under the resting cursor";
    app->steps(30);
    const auto tooltip = app->game_screen_system()->shown_tooltip();
    ASSERT_NE(nullptr, tooltip) << "the tooltip stays up";
    // A line or two of words, not a column of letters, framed: the text keeps clear of
    // the frame's edges.
    EXPECT_GT(tooltip->dimensions().x, tooltip->dimensions().y);
    ASSERT_TRUE(tooltip->content());
    const auto text_at = tooltip->content()->position();
    const auto text_size = tooltip->content()->dimensions();
    EXPECT_GT(text_at.x, 0);
    EXPECT_GT(text_at.y, 0);
    EXPECT_LT(text_at.x + text_size.x, tooltip->dimensions().x);
    EXPECT_LT(text_at.y + text_size.y, tooltip->dimensions().y);

    expect_device_draws_as_software();
}

} // namespace
