// The game from its first screen to a level, as a person meets it: the logo ends on a
// click, the first start asks for the player's name, the menu's Play (Enter) opens the
// campaign, whose first level loads behind its loading screen with its objects; a level
// whose mission completes shows the complete screen, whose continue leads to the first
// level's mini-game and, once it is solved, to the next level.
//
// The whole campaign runs through the program's own game_main, played by the level
// driver through the window: one level is left half-way through
// the HUD's campaign button and resumed from its save, and the program ends after a
// confirmed close.
#include "engine/gui_app_fixture.h"
#include "engine/properties/property_registry.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/campaign_progress.h"
#include "game/core/campaign/profiles.h"
#include "game/core/campaign/session.h"
#include "game/level/game_desktop.h"
#include "game/level/desktop/level_end.h"
#include "game/level/level_lessons.h"
#include "game/level/minigame_lessons.h"
#include "game/flow/comics_screen.h"
#include "game/flow/empty_screen.h"
#include "game/flow/game_message_screen.h"
#include "game/flow/level_complete_screen.h"
#include "game/flow/records_screens.h"
#include "engine/gui/screen_control.h"
#include "framework/widget.h"
#include "game/flow/minigame_host/minigame_game_panels.h"
#include "game/flow/minigame_host/minigame_screen.h"
#include "game/flow/story/animation_a3d_screen.h"
#include "game/flow/story/dialog_screen.h"
#include "game/flow/story/scenario_action_screen.h"
#include "game/minigames/associations/associations.h"
#include "game/minigames/board_recovery/board_recovery.h"
#include "game/minigames/carving/carving.h"
#include "game/minigames/combination_lock/combination_lock.h"
#include "game/minigames/gears/gears.h"
#include "game/minigames/pick_lock/pick_lock.h"
#include "game/minigames/pick_lock/pick_lock_angles.h"
#include "game/minigames/puzzle/piece.h"
#include "game/minigames/puzzle/puzzle.h"
#include "game/minigames/pipe/pipe_connection.h"
#include "game/minigames/puzzle_rotation/puzzle_rotation.h"
#include "game/minigames/radio/radio.h"
#include "game/minigames/shifter/shifter.h"
#include "game/flow/flow_dialogs.h"
#include "game/minigames/restore_places/restore_places.h"
#include "game/minigames/pipe_move/pipe_move.h"
#include "game/minigames/pipe_move/pipe_move_element.h"
#include "game/minigames/walk/walk.h"
#include "game/minigames/walk/walk_hero.h"
#include "game/level/game_screen.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/tasklist/mission.h"
#include "game/logic/tasklist/task_list.h"
#include "game/logic/tasklist/task_list_analysis.h"
#include "choices/level_choices.h"
#include "game/menu/credits_screen.h"
#include "game/menu/diary_screen.h"
#include "game/menu/trophy_screen.h"
#include "game/menu/menu_screens.h"
#include "game/menu/level_button.h"
#include "game/menu/player_screens.h"
#include "engine/gui/list_box.h"
#include "game/menu/options_screen.h"
#include "engine/gui/check_button.h"
#include "data_access/config.h"
#include "game/shell/game_app.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/session_controller.h"
#include "k/io/file.h"
#include "k/random.h"
#include "platform/window/keys.h"
#include "platform/window/window.h"
#include "support/current_folder.h"
#include "support/env_var.h"
#include "support/sample_data_links.h"
#include "support/temp_dir.h"
#include "support/random_guard.h"
#include "data_access/pak_interface.h"
#include "base/log_capture.h"
#include "game/core/campaign/results.h"
#include "game/level/hud/interface.h"
#include "game/level/hud/task_list_interface.h"
#include "game/level/view/ambient_sounds.h"
#include "data_access/xml_attributes_reader.h"
#include "game/main/game_main.h"
#include "engine/gui/skin.h"
#include "engine/gui/control.h"
#include "engine/gui/image_spot.h"
#include "engine/gui/text_button.h"
#include "engine/gui/static_text.h"
#include "engine/gui/text_spot.h"
#include "game/shell/game_screens.h"
#include "imaging/images/memory_image.h"
#include "k/log_levels.h"
#include "level_driver.h"
#include "sample_game_test.h"
#include "scripted_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <vector>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>

namespace {

namespace fs = std::filesystem;
namespace level = korvo::game::level;
namespace shell = korvo::game::shell;
namespace flow = korvo::game::flow;
namespace menu = korvo::game::menu;
using platform::os::Message;
using platform::os::MessageType;

using korvo::test::ScriptedGame;

// The screens on the stack, bottom first, for a failure's message.
std::string stack_names(const ScriptedGame& app)
{
    std::string names;
    for (const auto& screen : app.game_screen_system()->stack()) {
        names += typeid(*screen).name();
        if (auto* level = dynamic_cast<level::GameScreen*>(screen.get()))
            names += "(" + level->data().level()->level_name + ")";
        names += " ";
    }
    return names;
}

// Clicks the middle of the window (which ends the logos) until a Screen is on top;
// false when none comes within the steps.
template <class Screen>
bool click_through_to(ScriptedGame& app, int steps)
{
    return app.step_until(
        [&] {
            if (app.top<Screen>())
                return true;
            app.input.click(512, 384);
            return false;
        },
        steps);
}

void click_control(ScriptedGame& app, const korvo::engine::Control& control)
{
    const auto at = control.absolute_position();
    const auto size = control.dimensions();
    const platform::os::Point p = korvo::test::window_point_of_logical(app, {at.x + size.x / 2, at.y + size.y / 2});
    app.input.click(p.x, p.y);
}

// The campaign map on top, its buttons faded in: a click on the button of the level
// (the first one without a name). False when no such button shows.
bool click_map_level(ScriptedGame& app, const std::string& level_id = {})
{
    korvo::game::menu::LevelButton* chosen = nullptr;
    const auto shown = [&] {
        auto* map = app.top<korvo::game::menu::CampaignScreen>();
        if (!map || !map->is_active() || !app.game_screen_system()->changes_empty())
            return false;
        const std::vector<std::string> levels = map->level_buttons();
        const auto& buttons = map->buttons();
        for (std::size_t i = 0; i < buttons.size() && i < levels.size(); ++i)
            if ((level_id.empty() || levels[i] == level_id) && buttons[i]->alpha() == 255.f) {
                chosen = buttons[i].get();
                return true;
            }
        return false;
    };
    if (!app.step_until(shown, 600))
        return false;
    const auto at = chosen->absolute_position();
    const auto size = chosen->dimensions();
    const platform::os::Point p = korvo::test::window_point_of_logical(app, {at.x + size.x / 2, at.y + size.y / 2});
    app.input.mouse(platform::os::MessageType::mouse_move, p.x, p.y);
    app.steps(2);
    app.input.click(p.x, p.y);
    return true;
}

// The question whether to go on with a saved game: its load button.
bool load_saved_game(ScriptedGame& app)
{
    if (!app.step_until([&] { return app.top<korvo::game::flow::ContinueSavedGameScreen>() != nullptr; }, 200))
        return false;
    const korvo::engine::Control* load = app.top<korvo::game::flow::ContinueSavedGameScreen>()->button("load-saved-game");
    if (!load)
        return false;
    click_control(app, *load);
    return true;
}

bool click_mini_game_lesson_ok(ScriptedGame& app);

// Steps a story page shows before it is clicked: past its fade and the half second
// within which a click would skip the story.
constexpr int story_reading_steps = 70;

// A story screen on top (a dialog or a scenario step) is read as a player reads it: the
// middle of the window clicked once the page has shown for a while. Whether one was.
// A scene animation on top is watched past the first second of each text fragment, within
// which a click would leave it, and then clicked on: to its next fragment, or, on its last
// one, out of it, as a player who has seen it. Whether it was clicked.
constexpr float scene_watch_seconds = 1.2f;
bool watch_scene_on_top(ScriptedGame& app)
{
    auto* scene = app.top<flow::AnimationA3D_Screen>();
    if (!scene || !scene->text() || scene->ended() || scene->current_fragment() >= scene->text_fragments().size())
        return false;
    const float life = scene->text_fragments()[scene->current_fragment()].life_time;
    if (life - scene->remaining_time() < scene_watch_seconds)
        return false;
    const platform::os::Point centre = korvo::test::window_point_of_logical(app, {512, 384});
    app.input.click(centre.x, centre.y);
    return true;
}

bool read_story_on_top(ScriptedGame& app)
{
    if (watch_scene_on_top(app))
        return true;
    if (!app.top<flow::DialogScreen>() && !app.top<flow::ScenarioActionScreen>())
        return false;
    app.steps(story_reading_steps);
    const platform::os::Point centre = korvo::test::window_point_of_logical(app, {512, 384});
    app.input.click(centre.x, centre.y);
    return true;
}

// Steps until done, reading what a player meets on the way: the "next" of a comics on top
// pressed every few steps (a new game opens with one), a story page clicked once it has
// shown a while.
bool step_reading_stories(ScriptedGame& app, const std::function<bool()>& done, int steps)
{
    int shown = 0;
    return app.step_until(
        [&] {
            if (auto* comics = app.top<flow::ComicsScreen>(); comics && ++shown % 8 == 0)
                click_control(app, comics->next_button());
            read_story_on_top(app);
            return done();
        },
        steps);
}

// The restore places as a player plays them: in each iteration, once the scraps have
// faded, a click through the window where each of them was, until every place is back.
// While the first iteration's marks show their verdict, the caller may keep a frame.
void restore_places(ScriptedGame& app, flow::MiniGameScreen& host, korvo::restore_places::RestorePlaces& game,
                    const std::function<void()>& while_marks_show = {})
{
    using Game = korvo::restore_places::RestorePlaces;
    for (int iteration = 0; iteration < 10 && game.state() != Game::game_complete; ++iteration) {
        ASSERT_TRUE(app.step_until([&] { return game.state() == Game::user_input; }, 400))
            << "the scraps fade and the game waits for the clicks, iteration " << iteration;
        const auto origin = host.control().absolute_position();
        for (const auto& item : game.items()) {
            const platform::os::Point p = korvo::test::window_point_of_logical(
                app, {origin.x + int(item->position().x), origin.y + int(item->position().y)});
            app.input.click(p.x, p.y);
            app.steps(2);
        }
        ASSERT_NE(Game::user_input, game.state()) << "the marks of iteration " << iteration << " are judged";
        EXPECT_EQ(game.iterations_successful(), game.iterations_played()) << "every mark on its scrap";
        if (iteration == 0 && while_marks_show) {
            app.steps(5);
            while_marks_show();
        }
        ASSERT_TRUE(app.step_until([&] { return game.state() != Game::iteration_complete; }, 400));
    }
    EXPECT_EQ(Game::game_complete, game.state()) << "every place of the picture restored";
    EXPECT_TRUE(game.points_from_a3d().empty());
}

// The way a player's eye follows a line of the board: from one pixel to the next, from
// the start to the goal, over pixels whose every neighbour within a few pixels is part of
// the line's picture, so that a trace along it never comes near its edge. Empty when
// there is none.
std::vector<korvo::math::Point2I> path_along_picture(const fw::MemoryImage& picture, korvo::math::Point2I start,
                                                     korvo::math::Point2I goal)
{
    constexpr int margin = 3;
    const int width = picture.GetWidth(), height = picture.GetHeight();
    auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < width && y < height; };
    auto safe = [&](int x, int y) {
        for (int dy = -margin; dy <= margin; ++dy)
            for (int dx = -margin; dx <= margin; ++dx)
                if (!inside(x + dx, y + dy) || (picture.GetBits()[(y + dy) * width + x + dx] >> 24) == 0)
                    return false;
        return true;
    };
    std::vector<int> came_from(std::size_t(width) * std::size_t(height), -1);
    auto index = [&](int x, int y) { return y * width + x; };
    if (!inside(start.x, start.y) || !inside(goal.x, goal.y) || !safe(start.x, start.y))
        return {};
    std::deque<korvo::math::Point2I> open{start};
    came_from[std::size_t(index(start.x, start.y))] = index(start.x, start.y);
    while (!open.empty() && came_from[std::size_t(index(goal.x, goal.y))] < 0) {
        const korvo::math::Point2I p = open.front();
        open.pop_front();
        for (const korvo::math::Point2I step : {korvo::math::Point2I{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int x = p.x + step.x, y = p.y + step.y;
            if (!inside(x, y) || came_from[std::size_t(index(x, y))] >= 0 || !safe(x, y))
                continue;
            came_from[std::size_t(index(x, y))] = index(p.x, p.y);
            open.push_back({x, y});
        }
    }
    std::vector<korvo::math::Point2I> path;
    if (came_from[std::size_t(index(goal.x, goal.y))] < 0)
        return path;
    for (int at = index(goal.x, goal.y);; at = came_from[std::size_t(at)]) {
        path.push_back({at % width, at / width});
        if (at == index(start.x, start.y))
            break;
    }
    std::reverse(path.begin(), path.end());
    return path;
}

// The board recovery as a player restores it: each line pressed on its first pad and,
// with the button held, traced through the window along its copper to the other pad in
// small moves, a frame for each, and let go there. Halfway along the last line the
// caller may keep a frame.
void trace_board(ScriptedGame& app, flow::MiniGameScreen& host, korvo::board_recovery::BoardRecovery& game,
                 const std::function<void()>& halfway_through_the_last = {})
{
    using Line = korvo::board_recovery::BoardRecoveryLine;
    constexpr std::size_t pixels_a_move = 3;
    const auto origin = host.control().absolute_position();
    auto window_point = [&](korvo::math::Point2I p) {
        return korvo::test::window_point_of_logical(app, {origin.x + p.x, origin.y + p.y});
    };
    const auto& pad = game.end_images().normal;
    ASSERT_NE(nullptr, pad) << "the pads' picture";
    auto pad_centre = [&](const Line& line, int end) {
        const korvo::math::Point2I at = line.end(end).position();
        return korvo::math::Point2I{at.x + pad->GetWidth() / 2, at.y + pad->GetHeight() / 2};
    };
    ASSERT_FALSE(game.lines().empty());
    for (const auto& line : game.lines()) {
        ASSERT_NE(nullptr, line->brush_effect().image_orig()) << "line " << line->index() << "'s picture";
        const auto path =
            path_along_picture(*line->brush_effect().image_orig(), pad_centre(*line, 0), pad_centre(*line, 1));
        ASSERT_FALSE(path.empty()) << "line " << line->index() << " runs from pad to pad";
        platform::os::Point p = window_point(path.front());
        app.input.move_mouse(p.x, p.y);
        app.steps(1);
        app.input.mouse(MessageType::button_down, p.x, p.y);
        app.steps(1);
        ASSERT_EQ(Line::state_process, line->state()) << "a press on line " << line->index() << "'s pad starts it";
        for (std::size_t i = pixels_a_move; line->state() == Line::state_process; i += pixels_a_move) {
            p = window_point(path[std::min(i, path.size() - 1)]);
            app.input.move_mouse(p.x, p.y);
            app.steps(1);
            if (line == game.lines().back() && i / pixels_a_move == path.size() / pixels_a_move / 2 &&
                halfway_through_the_last)
                halfway_through_the_last();
            ASSERT_LE(i, path.size() + pixels_a_move) << "line " << line->index() << " ends at its far pad";
        }
        app.input.mouse(MessageType::button_up, p.x, p.y);
        app.steps(1);
        ASSERT_EQ(Line::state_complete, line->state()) << "line " << line->index() << " traced without straying";
    }
}

// What a player would miss on the screen: a push button of a shared style without its
// picture, or whose caption has no font to be drawn with, and a dialog without its
// panel; empty when nothing is missing.
std::string missing_looks(const korvo::engine::BasicScreen& screen, bool dialog)
{
    std::string missing;
    const korvo::engine::Skin* skin = korvo::engine::skin();
    std::function<void(const fw::Widget*)> walk = [&](const fw::Widget* widget) {
        const auto* button = dynamic_cast<const korvo::engine::ImageTextPushButton*>(korvo::engine::Control::owner_of(widget));
        if (button && button->is_visible() && skin && skin->value_exist(button->skin_path(), "type")) {
            const auto& look = button->state_look(korvo::engine::ImageTextPushButton::state_normal);
            if (!look.image && !look.animation)
                missing += button->skin_path() + ": no picture; ";
            if (!button->caption().empty() && !look.font)
                missing += button->skin_path() + ": no font for its caption; ";
        }
        for (const fw::Widget* child : widget->children())
            walk(child);
    };
    walk(screen.control().widget());
    if (dialog && !screen.control().background_image())
        missing += screen.control().background_skin_path() + ": no panel; ";
    return missing;
}

class GameRun : public korvo::test::SampleGameTest {
protected:
    // A first run's new player, Ann, named and taken to Play: whether her first level
    // opened.
    static bool open_first_level(ScriptedGame& app)
    {
        if (!click_through_to<korvo::game::menu::NewPlayerScreen>(app, 600))
            return false;
        app.input.type("Ann");
        app.input.key(platform::os::vk::enter);
        if (!app.step_until([&] { return app.top<korvo::game::menu::MainMenuScreen>() != nullptr; }, 200))
            return false;
        app.input.key(platform::os::vk::enter);
        return step_reading_stories(
            app, [&] { return app.top<level::GameScreen>() && app.top<level::GameScreen>()->desktop(); }, 2000);
    }
    // Half of the open level taken, without bad clicks or tips.
    static bool drive_half_way(ScriptedGame& app, std::uint32_t seed)
    {
        korvo::test::LevelDriver driver(app, seed);
        korvo::test::DriveOptions half;
        half.stop_half_way = true;
        half.check_pixels = false;
        half.bad_click_every = 0;
        half.tip_every = 0;
        return driver.play(half).half_way;
    }
    // A later run of the game, its player known (no name is asked), taken to the main
    // menu's Play: the level it opened and started, or null.
    level::GameScreen* play_again(std::unique_ptr<ScriptedGame>& app)
    {
        korvo::test::reset_app_globals();
        korvo::game::menu::install_game_screens();
        app = std::make_unique<ScriptedGame>(program.string());
        if (!app->Init() || !click_through_to<korvo::game::menu::MainMenuScreen>(*app, 600))
            return nullptr;
        app->steps(30);
        app->input.key(platform::os::vk::enter);
        // A game begun is taken up where it was left.
        if (!load_saved_game(*app)) {
            ADD_FAILURE() << "no question about the saved game: " << stack_names(*app);
            return nullptr;
        }
        const auto started = [&] {
            auto* level = app->top<level::GameScreen>();
            return level && level->desktop() && level->desktop()->level_started();
        };
        if (!app->step_until(started, 2000)) {
            ADD_FAILURE() << "no level started: " << stack_names(*app);
            return nullptr;
        }
        return app->top<level::GameScreen>();
    }
};

TEST_F(GameRun, FromTheLogoThroughTheFirstPlayersNameToALevelAndOnToTheNext)
{
    auto app = std::make_unique<ScriptedGame>(program.string());
    ASSERT_TRUE(app->Init());
    ASSERT_TRUE(app->step_until([&] { return app->game_screen_system()->stack().size() >= 2; }, 200));
    // The logo ends on a click; the menu then asks for the first player.
    ASSERT_TRUE(click_through_to<korvo::game::menu::NewPlayerScreen>(*app, 400));
    // The dialog shows its panel, its question and its button: the first start asks for
    // a name a player can see.
    EXPECT_EQ("", missing_looks(*app->top<korvo::game::menu::NewPlayerScreen>(), true));
    EXPECT_FALSE(app->top<korvo::game::menu::NewPlayerScreen>()->title_text().empty());
    app->input.type("Ann");
    app->input.key(platform::os::vk::enter);
    ASSERT_TRUE(app->step_until([&] { return app->top<korvo::game::menu::MainMenuScreen>() != nullptr; }, 200));
    ASSERT_TRUE(shell::session_controller()->session().has_current_profile());
    EXPECT_EQ(shell::session_controller()->session().current_profile()->name(), "Ann");
    EXPECT_EQ("", missing_looks(*app->top<korvo::game::menu::MainMenuScreen>(), false));
    // The menu covers the whole screen: the closed dialog leaves nothing behind.
    EXPECT_TRUE(app->top<korvo::game::menu::MainMenuScreen>()->control().background_image());
    // Its Options opens the options over it; Esc goes back.
    app->top<korvo::game::menu::MainMenuScreen>()->open_options();
    ASSERT_TRUE(app->step_until([&] { return app->top<menu::OptionsScreen>() != nullptr; }, 200)) << stack_names(*app);
    app->input.key(platform::os::vk::escape);
    ASSERT_TRUE(app->step_until([&] { return app->top<korvo::game::menu::MainMenuScreen>() != nullptr; }, 200))
        << stack_names(*app);

    // Play: after the opening comics the campaign's first level opens behind its loading
    // screen, after its story.
    app->input.key(platform::os::vk::enter);
    ASSERT_TRUE(step_reading_stories(
        *app,
        [&] {
            // Not the level a dialog plays over: the campaign's own level.
            auto* level = app->top<level::GameScreen>();
            return level && level->desktop() && !level->desktop()->game().objs().empty() &&
                   !level->data().level()->level_name.empty();
        },
        2000))
        << "the first level's screen with its objects";
    for (int i = 0; i < 60; ++i)
        app->step();
    auto* first = app->top<level::GameScreen>();
    ASSERT_NE(nullptr, first) << "the level stays up";
    const std::string first_level = first->data().level()->level_name;
    EXPECT_EQ("", missing_looks(*first, false)) << "the HUD's buttons";

    // A wanted object on show, clicked through the window on its visible pixels, is taken.
    korvo::game::logic::Game& game = first->desktop()->game();
    ASSERT_TRUE(game.task_list()) << "the level has its task list";
    std::shared_ptr<korvo::game::logic::MaterialObj> wanted;
    std::optional<korvo::math::Point2F> at;
    for (std::uint32_t index : korvo::game::headless::shown_elements(*game.task_list()))
        for (const auto& variant : korvo::game::logic::objs_for_task_element(game, *game.task_list(), index, true))
            if (!wanted && !variant.empty())
                // Above the HUD's panel at the bottom of the window.
                if (auto point = korvo::game::headless::click_point(game, variant.front().first); point && point->y < 480) {
                    at = point;
                    wanted = variant.front().first;
                }
    ASSERT_TRUE(wanted && at) << "the level shows an object to find where it can be clicked";
    const std::uint32_t left = game.task_list()->num_not_expired_elements();
    app->input.click(static_cast<int>(at->x), static_cast<int>(at->y));
    for (int i = 0; i < 30; ++i)
        app->step();
    EXPECT_LT(game.task_list()->num_not_expired_elements(), left) << "clicked at " << at->x << "," << at->y;

    // The HUD's restart asks first: Esc keeps the level as it was, OK begins it anew with
    // every wanted object back on the list.
    const std::vector<korvo::engine::Control*>& hud_buttons = first->desktop()->interface()->controls();
    ASSERT_GE(hud_buttons.size(), 3u) << "menu, campaign and restart";
    const auto confirmation_on_top = [&] {
        return app->step_until([&] { return app->top<flow::ConfirmLevelRestartScreen>() != nullptr; }, 200);
    };
    click_control(*app, *hud_buttons[2]);
    ASSERT_TRUE(confirmation_on_top()) << stack_names(*app);
    EXPECT_EQ("", missing_looks(*app->top<flow::ConfirmLevelRestartScreen>(), true));
    app->input.key(platform::os::vk::escape);
    ASSERT_TRUE(app->step_until([&] { return app->top<level::GameScreen>() == first; }, 200)) << stack_names(*app);
    EXPECT_LT(game.task_list()->num_not_expired_elements(), left) << "the level goes on as it was";
    click_control(*app, *hud_buttons[2]);
    ASSERT_TRUE(confirmation_on_top()) << stack_names(*app);
    app->input.key(platform::os::vk::enter);
    ASSERT_TRUE(app->step_until(
        [&] {
            return app->top<level::GameScreen>() == first && game.task_list() &&
                   game.task_list()->num_not_expired_elements() == left;
        },
        2000))
        << "the level begun anew: " << stack_names(*app);

    // A message of the level shows over it, with its panel and button, and goes on OK.
    auto message = std::make_shared<korvo::game::logic::GameMessage>();
    message->text_skin_path = "menu/main/title";
    first->desktop()->send_packet(korvo::game::logic::GameAction(
        korvo::game::logic::game_action_show_message,
        std::make_shared<korvo::game::logic::GameActionData_ShowMessage>(message)));
    ASSERT_TRUE(app->step_until([&] { return app->top<flow::GameMessageScreen>() != nullptr; }, 200)) << stack_names(*app);
    EXPECT_EQ("", missing_looks(*app->top<flow::GameMessageScreen>(), true));
    ASSERT_NE(nullptr, app->top<flow::GameMessageScreen>()->button("ok"));
    click_control(*app, *app->top<flow::GameMessageScreen>()->button("ok"));
    ASSERT_TRUE(app->step_until([&] { return app->top<level::GameScreen>() == first; }, 200)) << stack_names(*app);

    // Esc opens the level's break screen, whose Options opens the options over it; a
    // change is written at once, Esc goes back to the break screen, and its Esc to the
    // level, which goes on.
    app->input.key(platform::os::vk::escape);
    ASSERT_TRUE(app->step_until([&] { return app->top<flow::GameBreakScreen>() != nullptr; }, 200)) << stack_names(*app);
    ASSERT_NE(nullptr, app->top<flow::GameBreakScreen>()->button("options"));
    click_control(*app, *app->top<flow::GameBreakScreen>()->button("options"));
    ASSERT_TRUE(app->step_until([&] { return app->top<menu::OptionsScreen>() != nullptr; }, 200)) << stack_names(*app);
    auto* options = app->top<menu::OptionsScreen>();
    ASSERT_TRUE(app->step_until([&] { return options->music_slider() != nullptr; }, 200));
    EXPECT_EQ("", missing_looks(*options, true));
    for (const auto* check : {options->full_screen_check(), options->custom_cursors_check()})
        EXPECT_TRUE(check->current_image()) << check->skin_path();
    options->on_music_volume_changed(30);
    options->on_custom_cursors_changed(false);
    EXPECT_EQ(30, korvo::engine::user_config().get_int(korvo::game::shell::OptionsSettings::key_music_volume, -1));
    EXPECT_FALSE(korvo::engine::user_config().get_bool(korvo::game::shell::OptionsSettings::key_custom_cursors, true));
    EXPECT_FALSE(app->game_screen_system()->custom_cursors_enabled());
    options->on_custom_cursors_changed(true);
    app->input.key(platform::os::vk::escape);
    ASSERT_TRUE(app->step_until([&] { return app->top<flow::GameBreakScreen>() != nullptr; }, 200)) << stack_names(*app);
    EXPECT_TRUE(first->desktop()->game_paused()) << "under the break screen";
    app->steps(5);
    app->input.key(platform::os::vk::escape);
    ASSERT_TRUE(app->step_until([&] { return app->top<level::GameScreen>() == first; }, 200)) << stack_names(*app);
    for (int i = 0; i < 5; ++i)
        app->step();
    EXPECT_FALSE(first->desktop()->game_paused()) << "the level goes on after the options";

    // The mission completes (as when the last wanted object is taken) through the
    // developer's complete key, which does not wait for the task cells still on show: the
    // complete screen shows, its continue leaves the level and the campaign opens the next one.
    first->desktop()->level_end().set_complete_allowed();
    first->desktop()->game().mission()->do_complete();
    ASSERT_TRUE(app->step_until([&] { return app->top<flow::LevelCompleteScreen>() != nullptr; }, 2000)) << stack_names(*app);
    EXPECT_EQ("", missing_looks(*app->top<flow::LevelCompleteScreen>(), true));
    // Its records cover the screen with their table and OK; Esc goes back to the results.
    app->top<flow::LevelCompleteScreen>()->click("records");
    ASSERT_TRUE(app->step_until([&] { return app->top<flow::LevelRecordsScreen>() != nullptr; }, 200)) << stack_names(*app);
    EXPECT_EQ("", missing_looks(*app->top<flow::LevelRecordsScreen>(), true));
    EXPECT_FALSE(app->top<flow::LevelRecordsScreen>()->rows().empty());
    {
        // The table stands on its panel, under its title, as a dialog's text does.
        const auto* records = app->top<flow::LevelRecordsScreen>();
        ASSERT_TRUE(records->panel()) << "the table's panel";
        ASSERT_TRUE(records->title()) << "the table's title";
        EXPECT_FALSE(records->title()->text().empty());
        const auto at = records->panel_position();
        const int right = at.x + records->panel()->GetWidth(), bottom = at.y + records->panel()->GetHeight();
        const auto title_at = records->title()->position();
        std::vector<korvo::math::Point2<int>> points;
        points.push_back(korvo::math::Point2<int>(int(title_at.x), int(title_at.y)));
        points.push_back(records->name_position(0));
        points.push_back(records->score_position(records->rows().size() - 1));
        for (const auto& point : points) {
            EXPECT_TRUE(point.x >= at.x && point.x < right && point.y >= at.y && point.y < bottom)
                << point.x << "," << point.y << " on the panel at " << at.x << "," << at.y;
        }
    }
    const auto records_size = app->top<flow::LevelRecordsScreen>()->control().dimensions();
    EXPECT_EQ(1024, records_size.x);
    EXPECT_EQ(768, records_size.y);
    app->input.key(platform::os::vk::escape);
    ASSERT_TRUE(app->step_until([&] { return app->top<flow::LevelCompleteScreen>() != nullptr; }, 200)) << stack_names(*app);
    app->top<flow::LevelCompleteScreen>()->click("continue");

    // The first level's next action is its rotation puzzle. The clicks that turn its tiles
    // are the flow bot test's; here every tile is put right through the game, the host
    // notices the win, and the complete screen's Enter goes on.
    ASSERT_TRUE(app->step_until(
        [&] {
            // A new player is told how the game is played first.
            click_mini_game_lesson_ok(*app);
            auto* host = app->top<flow::MiniGameScreen>();
            return host && host->is_active() && host->mini_game();
        },
        2000))
        << "the first level's mini-game: " << stack_names(*app);
    auto* host = app->top<flow::MiniGameScreen>();
    EXPECT_EQ("", missing_looks(*host, false)) << "the mini-game's buttons";
    EXPECT_FALSE(host->close_button().caption().empty()) << "the close button says what it does";
    EXPECT_FALSE(host->help_button().caption().empty()) << "the help button says what it does";
    auto* puzzle = dynamic_cast<korvo::puzzle_rotation::PuzzleRotation*>(host->mini_game());
    ASSERT_NE(nullptr, puzzle);
    ASSERT_FALSE(puzzle->elements().empty());
    for (const auto& tile : puzzle->elements())
        tile->set_rotation(0);
    ASSERT_TRUE(app->step_until([&] { return app->top<flow::MiniGameCompleteScreen>() != nullptr; }, 200))
        << "the solved puzzle's complete screen: " << stack_names(*app);
    // It says what happened in its title, the texts the host chose for the game.
    EXPECT_EQ(korvo::engine::skin()->text("menu/LockOpen/@title"), app->top<flow::MiniGameCompleteScreen>()->title_text());
    // The same texts close every mini-game but the jigsaw: a puzzle of tiles opened no lock.
    const std::wstring said = app->top<flow::MiniGameCompleteScreen>()->body_text();
    EXPECT_FALSE(said.empty());
    EXPECT_EQ(std::wstring::npos, said.find(L"lock")) << korvo::narrow(said);
    app->input.key(platform::os::vk::enter);

    // Then its restore places, played by clicks where the scraps were.
    ASSERT_TRUE(app->step_until(
        [&] {
            auto* next = app->top<flow::MiniGameScreen>();
            return next && next->is_active() &&
                   dynamic_cast<korvo::restore_places::RestorePlaces*>(next->mini_game());
        },
        2000))
        << "the first level's second mini-game: " << stack_names(*app);
    auto* places_host = app->top<flow::MiniGameScreen>();
    restore_places(*app, *places_host,
                   *dynamic_cast<korvo::restore_places::RestorePlaces*>(places_host->mini_game()));
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(app->step_until([&] { return app->top<flow::MiniGameCompleteScreen>() != nullptr; }, 400))
        << "the restored picture's complete screen: " << stack_names(*app);
    app->input.key(platform::os::vk::enter);

    // The first level done, the map offers the next ones.
    ASSERT_TRUE(click_map_level(*app)) << "the map's next level: " << stack_names(*app);
    ASSERT_TRUE(app->step_until(
        [&] {
            auto* level = app->top<level::GameScreen>();
            return level && level->data().level()->level_name != first_level && level->desktop() &&
                   !level->desktop()->game().objs().empty();
        },
        2000))
        << "the campaign's next level after " << first_level << ": " << stack_names(*app);
    bool results_saved = false;
    for (const auto& entry : fs::recursive_directory_iterator(home.path()))
        results_saved = results_saved || entry.path().filename() == "results.bin";
    EXPECT_TRUE(results_saved);
}

// The options' Credits on the shipped data: the credits cover the screen with their
// background, OK and the whole slide show, which moves on to its next slide while they
// are up without a complaint; OK and Esc go back to the options.
TEST_F(GameRun, TheOptionsCreditsShowTheShippedSlidesAndGoBackToTheOptions)
{
    auto app = std::make_unique<ScriptedGame>(program.string());
    ASSERT_TRUE(app->Init());
    ASSERT_TRUE(click_through_to<korvo::game::menu::NewPlayerScreen>(*app, 600));
    app->input.type("Ann");
    app->input.key(platform::os::vk::enter);
    ASSERT_TRUE(app->step_until([&] { return app->top<korvo::game::menu::MainMenuScreen>() != nullptr; }, 200));
    app->top<korvo::game::menu::MainMenuScreen>()->open_options();
    ASSERT_TRUE(app->step_until(
        [&] { return app->top<menu::OptionsScreen>() && app->top<menu::OptionsScreen>()->credits_button(); }, 200))
        << stack_names(*app);
    auto* options = app->top<menu::OptionsScreen>();
    EXPECT_EQ("", missing_looks(*options, true));
    const auto open_credits = [&]() -> menu::CreditsScreen* {
        click_control(*app, *options->credits_button());
        app->step_until([&] { return app->top<menu::CreditsScreen>() && app->top<menu::CreditsScreen>()->ok_button(); },
                        200);
        return app->top<menu::CreditsScreen>();
    };

    korvo::test::LogCapture log;
    menu::CreditsScreen* credits = open_credits();
    ASSERT_NE(nullptr, credits) << stack_names(*app);
    EXPECT_EQ("", missing_looks(*credits, false));
    EXPECT_TRUE(credits->background());
    ASSERT_NE(nullptr, credits->slides());
    EXPECT_EQ(6, credits->slides()->slide_count());
    for (int slide = 0; slide < credits->slides()->slide_count(); ++slide)
        EXPECT_TRUE(credits->slides()->text_image(slide)) << "slide " << slide;
    EXPECT_TRUE(app->step_until([&] { return credits->slides()->current_slide() == 1; }, 2000))
        << "the first slide gives way to the second";
    EXPECT_EQ(std::string::npos, log.text().find("EXPECT: ")) << log.text();
    click_control(*app, *credits->ok_button());
    ASSERT_TRUE(app->step_until([&] { return app->top<menu::OptionsScreen>() == options; }, 200)) << stack_names(*app);

    ASSERT_NE(nullptr, open_credits()) << stack_names(*app);
    app->input.key(platform::os::vk::escape);
    ASSERT_TRUE(app->step_until([&] { return app->top<menu::OptionsScreen>() == options; }, 200)) << stack_names(*app);
    app->input.key(platform::os::vk::escape);
    EXPECT_TRUE(app->step_until([&] { return app->top<korvo::game::menu::MainMenuScreen>() != nullptr; }, 200))
        << stack_names(*app);
}

// ---- the whole campaign through the program's main ----

// Soft checks a run of the sample campaign is known to log, each with its reason; any
// other soft check, and any other line logged as an error, fails the run.
const std::vector<std::string>& allowed_soft_checks()
{
    static const std::vector<std::string> allowed = {
        // The sample catalogue's candlestick names no object that lights it.
        "EXPECT: Не идентифицирован объект, зажигающий свечи",
    };
    return allowed;
}

std::vector<std::string> soft_checks_outside_allowance(const std::string& log)
{
    std::vector<std::string> found;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        std::size_t at = line.find("EXPECT: ");
        if (at == std::string::npos)
            at = line.find("] error: ");
        if (at == std::string::npos)
            continue;
        const std::string check = line.substr(at) + "\n";
        const auto& allowed = allowed_soft_checks();
        if (std::none_of(allowed.begin(), allowed.end(),
                         [&](const std::string& a) { return check.find(a) != std::string::npos; }))
            found.push_back(check);
    }
    return found;
}

// The player's own file of that name in the per-user "saves" folder (the restart copies
// of a level lie deeper).
std::optional<fs::path> find_save(const fs::path& root, const std::string& name)
{
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename() == name && entry.path().parent_path().filename() == "saves")
            return entry.path();
    return std::nullopt;
}

// The share of the HUD image's opaque pixels that the frame shows at the same place.
double hud_pixels_in_place(const korvo::test::GameFrame& frame, const fw::MemoryImage& hud)
{
    int opaque = 0, same = 0;
    const std::uint32_t* bits = const_cast<fw::MemoryImage&>(hud).GetBits();
    for (int y = 0; y < hud.GetHeight() && y < frame.height; ++y)
        for (int x = 0; x < hud.GetWidth() && x < frame.width; ++x) {
            const std::uint32_t p = bits[std::size_t(y) * std::size_t(hud.GetWidth()) + std::size_t(x)];
            if ((p >> 24) != 255)
                continue;
            ++opaque;
            const std::uint32_t q = frame.at(x, y);
            int diff = 0;
            for (int shift : {0, 8, 16})
                diff = std::max(diff, std::abs(int((p >> shift) & 255) - int((q >> shift) & 255)));
            same += diff <= 8;
        }
    return opaque ? double(same) / opaque : 0.0;
}

// A campaign level on top with its objects; the level a dialog plays over (which has no
// name: it is shown, not played) is none.
level::GameScreen* level_on_top(ScriptedGame& app)
{
    auto* level = app.top<level::GameScreen>();
    return level && level->desktop() && level->desktop()->game().task_list() &&
                   !level->desktop()->game().objs().empty() && !level->data().level()->level_name.empty()
               ? level
               : nullptr;
}

// Every wanted object of the sample levels shows above the HUD's panel: a level the
// driver cannot finish through the window fails the run.
korvo::test::DriveOptions every_object_clicked()
{
    korvo::test::DriveOptions options;
    options.complete_out_of_reach = false;
    return options;
}

flow::MiniGameScreen* mini_game_on_top(ScriptedGame& app)
{
    auto* host = app.top<flow::MiniGameScreen>();
    return host && host->is_active() && host->mini_game() ? host : nullptr;
}

// A lesson's overlay over a mini-game.
flow::EmptyScreen* mini_game_lesson_on_top(ScriptedGame& app)
{
    const auto& stack = app.game_screen_system()->stack();
    auto* overlay = app.top<flow::EmptyScreen>();
    return overlay && stack.size() >= 2 && dynamic_cast<flow::MiniGameScreen*>(stack[stack.size() - 2].get()) ? overlay
                                                                                                           : nullptr;
}

// A lesson's overlay over a level.
flow::EmptyScreen* level_lesson_on_top(ScriptedGame& app)
{
    const auto& stack = app.game_screen_system()->stack();
    auto* overlay = app.top<flow::EmptyScreen>();
    return overlay && stack.size() >= 2 && dynamic_cast<level::GameScreen*>(stack[stack.size() - 2].get()) ? overlay
                                                                                                       : nullptr;
}

// Clicks the OK of the open tooltip of the lesson's overlay, as a player closes it; false
// when there is none.
bool click_lesson_ok(ScriptedGame& app, flow::EmptyScreen* overlay)
{
    if (!overlay)
        return false;
    const auto open = std::find_if(overlay->tooltips().begin(), overlay->tooltips().end(),
                                   [](const auto& t) { return t && !t->closed(); });
    if (open == overlay->tooltips().end())
        return false;
    click_control(app, (*open)->button());
    return true;
}

// Clicks the OK of the open tooltip of a lesson over a mini-game; false when there is none.
bool click_mini_game_lesson_ok(ScriptedGame& app) { return click_lesson_ok(app, mini_game_lesson_on_top(app)); }

std::string describe(const korvo::test::DriveReport& r)
{
    std::ostringstream out;
    out << r.takes << " take(s), " << r.missed << " missed, " << r.bad_clicks << " bad click(s) (" << r.bad_clicks_that_took
        << " took), " << r.tip_clicks << " tip click(s) (" << r.tips_not_used << " unused), " << r.fairies_caught << " fair(ies) caught, "
        << r.takes_without_change
        << " take(s) without a change of pixels, " << r.takes_not_compared << " not compared, " << r.cells_left
        << " cell(s) left, " << r.cells_stayed << " stayed";
    for (const auto& name : r.dismissed)
        out << ", dismissed " << name;
    if (!r.failure.empty())
        out << "; " << r.failure;
    return out.str();
}

// Every level of the sample has its ambience, found by the level's name as the level
// screen finds it, and every sound it names is there to play.
TEST(SampleAmbience, EveryLevelNamesSoundsThatExist)
{
    korvo::test::CurrentFolder folder{SAMPLE_DATA_ROOT};
    std::set<std::string> levels;
    // A level is a description in its scene's folder, beside its own lists ("_objs", ...).
    for (const auto& scene : fs::directory_iterator("data/Logic/levels")) {
        if (!scene.is_directory())
            continue;
        for (const auto& entry : fs::directory_iterator(scene.path())) {
            const std::string stem = entry.path().stem().string();
            if (entry.path().extension() == ".xml" && stem.find('_') == std::string::npos)
                levels.insert(stem);
        }
    }
    ASSERT_FALSE(levels.empty());
    for (const std::string& level : levels) {
        SCOPED_TRACE(level);
        const std::vector<level::SoundInfo> sounds =
            level::read_level_sounds_file(std::string(level::AmbientSounds::folder) + level + ".xml", true);
        EXPECT_FALSE(sounds.empty());
        for (const level::SoundInfo& sound : sounds)
            EXPECT_TRUE(korvo::engine::data_file_exists(level::AmbientSounds::folder + sound.fname + ".ogg"))
                << sound.fname;
    }
}

// The program folder holds nothing but the packed data: the game names itself, finds its
// players and shows its first level from the pak alone.
TEST(PackedGameRun, StartsFromThePakAloneToTheFirstLevel)
{
    korvo::test::TempDir dir, home;
    const fs::path program = (fs::create_directories(dir / "program"), dir / "program");
    fs::create_symlink(fs::path(SAMPLE_DATA_ROOT) / "main.pak", program / "main.pak");
    korvo::test::EnvVar video{"SDL_VIDEODRIVER", "offscreen"};
    korvo::test::EnvVar audio{"SDL_AUDIODRIVER", "dummy"};
    korvo::test::EnvVar data_home{"XDG_DATA_HOME", home.str().c_str()};
    korvo::test::CurrentFolder folder{fs::current_path()};
    korvo::engine::PropertyManagerSelecterGuard selecter{korvo::engine::PropertyManagerSelecter::instance()};
    korvo::test::RandomStateGuard random;
    struct Globals {
        Globals() { reset(); }
        ~Globals()
        {
            shell::set_main_menu_maker({});
            reset();
            paklib::default_interface().UnmountAll();
        }
        static void reset()
        {
            korvo::test::reset_app_globals();
            korvo::game::menu::install_game_screens();
            korvo::game::menu::MainMenuScreen::reset_debug_start_for_tests();
        }
    } globals;

    ScriptedGame* app = nullptr;
    std::string product;
    bool level_shown = false, closed = false;
    korvo::game::GameMainHooks hooks;
    hooks.make_app = [&](const std::string& folder, long) {
        auto made = std::make_unique<ScriptedGame>(folder);
        app = made.get();
        return std::unique_ptr<korvo::game::shell::GameApp>(std::move(made));
    };
    hooks.run = [&](korvo::game::shell::GameApp&) {
        product = app->product_name();
        const bool menu = click_through_to<korvo::game::menu::NewPlayerScreen>(*app, 600);
        if (!menu)
            return;
        app->input.type("Ann");
        app->input.key(platform::os::vk::enter);
        if (!app->step_until([&] { return app->top<korvo::game::menu::MainMenuScreen>() != nullptr; }, 200))
            return;
        app->input.key(platform::os::vk::enter);
        level_shown = step_reading_stories(*app, [&] { return level_on_top(*app) != nullptr; }, 3000);
        app->steps(10);
        app->input.close();
        if (app->step_until([&] { return app->top<shell::ConfirmCloseGameScreen>() != nullptr; }, 100)) {
            app->input.key(platform::os::vk::enter);
            closed = app->step_until([&] { return app->should_quit(); }, 600);
        }
    };
    const std::string where = program.string();
    const char* argv[] = {"korvo_game", "--data", where.c_str()};
    EXPECT_EQ(0, korvo::game::game_main(3, argv, hooks));
    ASSERT_NE(nullptr, app) << "the game was made";
    EXPECT_FALSE(product.empty()) << "the product's name comes from the pak";
    EXPECT_TRUE(level_shown) << "the first level with its objects";
    EXPECT_TRUE(closed);
    EXPECT_TRUE(find_save(home.path(), "profiles.dat")) << "the new player is saved";
}

// What the run saw, checked after the program ended.
// The new player's name as typed through the window (Latin-1 characters) and as the
// name box should hold it.
const char* const accented_name_typed = "Zo\xEB \xDCnal";
const wchar_t* const accented_name = L"Zo\u00EB \u00DCnal";

struct CampaignRun {
    // Scene animations watched to their ends, and whether the first dialog showed its level.
    int scenes_watched = 0;
    bool dialog_over_its_level = false;
    std::vector<std::string> levels;
    std::map<std::string, korvo::test::DriveReport> reports;
    int bad_clicks = 0, tip_clicks = 0;
    int mini_games_solved = 0;
    int comics_read = 0;
    int cells_left_half_way = 0;
    int tips_spent_half_way = 0;
    bool resumed_checked = false;
    // The proof frames: a bad click's mark, a mini-game paused and then solved, the level
    // resumed with no lesson shown again, the new player's name with its accents.
    bool bad_click_frame_kept = false;
    bool pause_frames_kept = false;
    bool resumed_without_lessons = false;
    std::wstring name_typed;
    bool closed = false;
    // The levels picked on the map (the chapters' own first levels start by themselves).
    int map_levels_chosen = 0;
    bool map_frame_kept = false;
    int story_pages_read = 0;
    std::size_t diary_records = 0;
    // Lesson overlays met in the whole run and in the first level.
    int lessons = 0, first_level_lessons = 0;
    bool lesson_frame_kept = false;
    // Shows of the HUD's lessons so far, and whether a frame of one was kept.
    int hud_lesson_shows = 0;
    bool hud_lesson_frame_kept = false;
    // Lesson overlays met over the mini-games, and whether a frame of one was kept.
    int mini_game_lessons = 0;
    bool mini_game_lesson_frame_kept = false;
};

// Steps until a Screen is on top; false when none comes.
template <class Screen>
bool comes_on_top(ScriptedGame& app)
{
    return app.step_until([&] { return app.top<Screen>() != nullptr; }, 200);
}

// The players through the window: the first player's name has OK alone; the menu's
// Players lists them on their panel, New player makes one that the list then selects,
// Remove asks first and takes the player off the list and the profiles file (leaving
// them logged in), and a double click on a line logs its player in.
TEST_F(GameRun, ThePlayersAreMadeRemovedAndChosenThroughTheWindow)
{
    namespace menu = korvo::game::menu;
    namespace vk = platform::os::vk;
    // Every log level the program changes comes back after it; inside, every channel is open.
    korvo::test::LogCapture log;
    auto app = std::make_unique<ScriptedGame>(program.string());
    ASSERT_TRUE(app->Init());
    korvo::test::LogCapture::open_all(korvo::log_gate());
    korvo::test::LogCapture::open_all(korvo::log_default_levels());
    ASSERT_TRUE(click_through_to<menu::NewPlayerScreen>(*app, 600));
    auto* first = app->top<menu::NewPlayerScreen>();
    EXPECT_EQ("", missing_looks(*first, true));
    EXPECT_FALSE(first->prompt_text().empty()) << "the prompt over the box";
    EXPECT_FALSE(first->cancel_button()->is_visible()) << "nobody to go back to";
    app->input.type("Ann");
    app->input.key(vk::enter);
    ASSERT_TRUE(app->step_until([&] { return app->top<menu::MainMenuScreen>() != nullptr; }, 200));
    auto* main_menu = app->top<menu::MainMenuScreen>();
    ASSERT_NE(nullptr, main_menu->players_button());
    app->steps(30);

    click_control(*app, *main_menu->players_button());
    ASSERT_TRUE(comes_on_top<menu::SelectPlayerScreen>(*app)) << stack_names(*app);
    auto* list = app->top<menu::SelectPlayerScreen>();
    app->steps(5);
    EXPECT_EQ("", missing_looks(*list, true));
    EXPECT_FALSE(list->title_text().empty());
    ASSERT_NE(nullptr, list->list_box()) << "the list has its font";
    EXPECT_TRUE(list->list_box()->background()) << "the list's panel";
    EXPECT_EQ(std::vector<std::wstring>{L"Ann"}, list->lines());
    EXPECT_EQ(0, list->selected_line());

    click_control(*app, *list->new_player_button());
    ASSERT_TRUE(comes_on_top<menu::NewPlayerScreen>(*app)) << stack_names(*app);
    auto* ask = app->top<menu::NewPlayerScreen>();
    EXPECT_EQ("", missing_looks(*ask, true));
    EXPECT_TRUE(ask->cancel_button()->is_visible());
    app->input.type("Bo");
    app->input.key(vk::enter);
    ASSERT_TRUE(app->step_until([&] { return app->top<menu::SelectPlayerScreen>() == list; }, 200)) << stack_names(*app);
    EXPECT_EQ((std::vector<std::wstring>{L"Ann", L"Bo"}), list->lines());
    EXPECT_EQ(1, list->selected_line());
    korvo::game::core::Session& session = shell::session_controller()->session();
    EXPECT_EQ("Bo", session.current_profile()->name());

    app->steps(5);
    click_control(*app, *list->remove_player_button());
    ASSERT_TRUE(comes_on_top<menu::ConfirmRemovePlayerScreen>(*app)) << stack_names(*app);
    auto* remove = app->top<menu::ConfirmRemovePlayerScreen>();
    EXPECT_EQ("", missing_looks(*remove, true));
    EXPECT_EQ(L"Bo", remove->shown_name());
    app->input.key(vk::enter);
    ASSERT_TRUE(app->step_until([&] { return app->top<menu::SelectPlayerScreen>() == list; }, 200)) << stack_names(*app);
    EXPECT_EQ(std::vector<std::wstring>{L"Ann"}, list->lines());
    EXPECT_FALSE(session.has_current_profile()) << "the removed player is logged out";
    const auto profiles = find_save(home.path(), "profiles.dat");
    ASSERT_TRUE(profiles);
    {
        korvo::game::core::ProfilesList on_disk;
        ASSERT_TRUE(on_disk.load(profiles->string()));
        ASSERT_EQ(1u, on_disk.size());
        EXPECT_EQ("Ann", on_disk.at(0)->name());
    }

    // A double click on Ann's line.
    app->steps(5);
    int x = 0, y = 0;
    list->list_box()->absolute_position(x, y);
    const platform::os::Point line = korvo::test::window_point_of_logical(*app, {x + 40, y + 8});
    app->input.move_mouse(line.x, line.y);
    for (int clicks : {1, 2})
        for (const MessageType type : {MessageType::button_down, MessageType::button_up}) {
            app->window()->post_message(
                korvo::test::button_message(type, platform::os::MouseButton::left, clicks, line.x, line.y));
            app->step();
        }
    ASSERT_TRUE(app->step_until([&] { return app->top<menu::MainMenuScreen>() == main_menu; }, 200)) << stack_names(*app);
    EXPECT_EQ("Ann", session.current_profile()->name());
    // Nothing the screens need is missing: no error and no soft check logged on the way.
    for (const std::string& check : soft_checks_outside_allowance(log.text()))
        ADD_FAILURE() << check;
}

// A level the player was in when the game was closed goes on at the next start: the
// menu's Play opens it again from its saved game, with the objects taken before still
// gone, rather than leaving the campaign's empty screen up for good.
TEST_F(GameRun, ALevelInPlayWhenTheGameWasClosedGoesOnAfterTheNextPlay)
{
    std::string level_name;
    std::uint32_t left = 0;
    {
        auto app = std::make_unique<ScriptedGame>(program.string());
        ASSERT_TRUE(app->Init());
        ASSERT_TRUE(open_first_level(*app)) << stack_names(*app);
        ASSERT_TRUE(drive_half_way(*app, 11));
        app->steps(60); // the last take's flight ends
        auto* level = app->top<level::GameScreen>();
        ASSERT_NE(nullptr, level);
        level_name = level->data().level()->level_name;
        left = level->desktop()->game().task_list()->num_not_expired_elements();
        app->input.close();
        ASSERT_TRUE(app->step_until([&] { return app->top<shell::ConfirmCloseGameScreen>() != nullptr; }, 100))
            << stack_names(*app);
        app->input.key(platform::os::vk::enter);
        ASSERT_TRUE(app->step_until([&] { return app->should_quit(); }, 600));
    }
    std::unique_ptr<ScriptedGame> app;
    level::GameScreen* again = play_again(app);
    ASSERT_NE(nullptr, again) << "the level opens again";
    EXPECT_EQ(level_name, again->data().level()->level_name);
    EXPECT_FALSE(again->desktop()->new_level()) << "restored from its saved game";
    EXPECT_EQ(left, again->desktop()->game().task_list()->num_not_expired_elements());
}

// The level's objects as they lie: each one's kind, name and place.
std::vector<std::string> layout_of(level::GameDesktop& desktop)
{
    std::vector<std::string> layout;
    for (const auto& obj : desktop.game().objs())
        if (const auto* material = dynamic_cast<const korvo::game::logic::MaterialObj*>(obj.get())) {
            std::ostringstream line;
            line << material->obj_data_id().str() << " " << material->name().str() << " at "
                 << material->position().point.x << "," << material->position().point.y;
            layout.push_back(line.str());
        }
    return layout;
}

// Everything in the folder replaced by what the copy holds.
void put_back(const fs::path& folder, const fs::path& copy)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        fs::remove_all(entry.path());
    fs::copy(copy, folder, fs::copy_options::recursive);
}

// A run that ends in the middle of a level without its exit (a crash, a kill) loses
// nothing of the level: the next Play resumes the layout it had, with the objects taken
// before still gone and their coins in the level's score. The kill is the player's files
// as they stood in the middle of the level, put back after the run. Before, the level's
// saved game was written only when the level was left, so the level was generated anew
// and every object was wanted again.
TEST_F(GameRun, ALevelInPlayWhenTheGameWasKilledGoesOnAfterTheNextPlay)
{
    korvo::test::TempDir killed;
    std::string level_name;
    std::vector<std::string> layout;
    std::wstring score;
    std::uint32_t left = 0, at_start = 0;
    {
        auto app = std::make_unique<ScriptedGame>(program.string());
        ASSERT_TRUE(app->Init());
        ASSERT_TRUE(open_first_level(*app)) << stack_names(*app);
        at_start = app->top<level::GameScreen>()->desktop()->game().task_list()->num_not_expired_elements();
        ASSERT_TRUE(drive_half_way(*app, 5));
        app->steps(60); // the last take's flight ends
        auto* level = app->top<level::GameScreen>();
        ASSERT_NE(nullptr, level);
        level_name = level->data().level()->level_name;
        left = level->desktop()->game().task_list()->num_not_expired_elements();
        ASSERT_LT(left, at_start);
        layout = layout_of(*level->desktop());
        ASSERT_NE(nullptr, level->desktop()->interface());
        score = level->desktop()->interface()->score_text();
        fs::copy(home.path(), killed.path(), fs::copy_options::recursive);
    }
    put_back(home.path(), killed.path());
    std::unique_ptr<ScriptedGame> app;
    level::GameScreen* again = play_again(app);
    ASSERT_NE(nullptr, again) << "the level opens again";
    EXPECT_EQ(level_name, again->data().level()->level_name);
    EXPECT_FALSE(again->desktop()->new_level()) << "restored from its saved game";
    EXPECT_EQ(left, again->desktop()->game().task_list()->num_not_expired_elements());
    EXPECT_EQ(layout, layout_of(*again->desktop()));
    app->steps(5); // the HUD's score text follows the frames drawn
    ASSERT_NE(nullptr, again->desktop()->interface());
    EXPECT_EQ(score, again->desktop()->interface()->score_text()) << "the coins of the objects taken";
}

class Campaign : public GameRun {
protected:
    // The program's configuration. The level runs at its own speed: the run's steps and
    // its lessons, which come by the level's clock, are counted for it.
    void write_config()
    {
        fs::create_directories(program / "config");
        std::ofstream(program / "config" / "config.cfg.xml") << R"(<root><data path="data/"/></root>)";
    }
    fs::path shot(const std::string& name) const { return fs::path(SAMPLE_DATA_ROOT) / ("game_run_" + name + ".png"); }
    void keep_frame(ScriptedGame& app, const std::string& name)
    {
        const auto frame = app.frame();
        ASSERT_TRUE(frame) << name;
        EXPECT_TRUE(korvo::test::write_frame_png(shot(name).string(), *frame)) << name;
    }

    // How often the player has been shown the lessons of the HUD.
    static int hud_lesson_shows()
    {
        namespace lessons = korvo::game::level;
        const auto player = shell::session_controller()->session().current_player();
        int shows = 0;
        for (int id : {lessons::lesson_tasks_list_by_title, lessons::lesson_tasks_list_pairs,
                       lessons::lesson_tasks_list_differences, lessons::lesson_tasks_list_by_image, lessons::lesson_tip,
                       lessons::lesson_candlestick, lessons::lesson_candle, lessons::lesson_match, lessons::lesson_time,
                       lessons::lesson_score, lessons::lesson_task_element_hint_image,
                       lessons::lesson_task_element_compound_complete, lessons::lesson_task_element_place_objects})
            shows += player ? player->tutor_lesson_count(std::size_t(id)) : 0;
        return shows;
    }

    // The driver closes each lesson's overlay by its OK; the first one met is kept as a frame.
    korvo::test::DriveOptions with_lessons(korvo::test::DriveOptions options, ScriptedGame& app, CampaignRun& run)
    {
        options.on_lesson = [this, &app, &run] {
            if (!run.lesson_frame_kept)
                keep_frame(app, "lesson");
            run.lesson_frame_kept = true;
            // The first lesson of the HUD met is kept as well.
            const int hud_shows = hud_lesson_shows();
            if (hud_shows > run.hud_lesson_shows && !run.hud_lesson_frame_kept) {
                keep_frame(app, "lesson_hud");
                run.hud_lesson_frame_kept = true;
            }
            run.hud_lesson_shows = hud_shows;
        };
        options.on_bad_click = [this, &app, &run] {
            if (run.bad_click_frame_kept)
                return;
            keep_frame(app, "bad_click");
            run.bad_click_frame_kept = true;
        };
        return options;
    }

    void check_hud(ScriptedGame& app, level::GameScreen& level)
    {
        level::Interface* hud = level.desktop()->interface();
        ASSERT_NE(nullptr, hud) << "the level has its HUD";
        const korvo::engine::Skin* skin = korvo::engine::skin();
        ASSERT_NE(nullptr, skin);
        const auto origin = skin->position(level::Interface::default_skin_path);
        EXPECT_EQ(origin.x, hud->origin().x);
        EXPECT_EQ(origin.y, hud->origin().y);
        // Drawn there: the window shows the HUD's own picture where the skin puts it
        // (the pointer stays in the scene, off the panel).
        app.input.move_mouse(500, 200);
        const auto picture = hud->render_to_image();
        const auto frame = app.frame();
        ASSERT_TRUE(picture && frame);
        EXPECT_GT(hud_pixels_in_place(*frame, *picture), 0.9) << "the HUD's pixels in the frame";
    }

    // A comics read through its "next" button as a player reads it; with keep_frames, a
    // frame of the second picture shown alone with its text typed, and one of the whole
    // page.
    void read_comics(ScriptedGame& app, std::size_t pictures, bool keep_frames)
    {
        ASSERT_TRUE(app.step_until([&] { return app.top<flow::ComicsScreen>() != nullptr; }, 200))
            << "a comics: " << stack_names(app);
        flow::ComicsScreen* comics = app.top<flow::ComicsScreen>();
        ASSERT_EQ(pictures, comics->fragments().size()) << "the sample story's pictures";
        bool shown_kept = !keep_frames, page_kept = !keep_frames;
        for (int press = 0; press < 40 && app.top<flow::ComicsScreen>() == comics; ++press) {
            if (!shown_kept && comics->fragment_index() == 1 && comics->phase() == flow::ComicsScreen::showing) {
                ASSERT_TRUE(app.step_until(
                    [&] { return comics->alpha() == 255 && comics->text().is_typewriter_finished(); }, 600));
                EXPECT_NE(comics->text().text().rfind(L"menu/", 0), 0u) << "the comics shows its text, not its key";
                EXPECT_FALSE(comics->text().text().empty());
                keep_frame(app, "comics");
                shown_kept = true;
            }
            if (!page_kept && comics->phase() == flow::ComicsScreen::finished) {
                app.steps(5);
                keep_frame(app, "comics_page");
                page_kept = true;
            }
            click_control(app, comics->next_button());
            app.steps(3);
        }
        EXPECT_TRUE(shown_kept && page_kept);
        ASSERT_FALSE(app.top<flow::ComicsScreen>()) << "the last next closes the comics: " << stack_names(app);
    }

    // The menu's Diary opens the player's diary over it, and its Back goes back.
    void open_diary_from_menu(ScriptedGame& app)
    {
        auto* main_menu = app.top<korvo::game::menu::MainMenuScreen>();
        ASSERT_NE(nullptr, main_menu);
        ASSERT_NE(nullptr, main_menu->diary_button()) << "the sample menu has a Diary";
        click_control(app, *main_menu->diary_button());
        ASSERT_TRUE(app.step_until(
            [&] {
                auto* diary = app.top<menu::DiaryScreen>();
                return diary && diary->back_button();
            },
            200))
            << "the menu's Diary: " << stack_names(app);
        menu::DiaryScreen* diary = app.top<menu::DiaryScreen>();
        EXPECT_EQ("", missing_looks(*diary, false));
        EXPECT_TRUE(diary->control().background_image()) << "the diary's book";
        EXPECT_EQ(2u, diary->chapter_buttons().size()) << "a button for each chapter";
        app.steps(10);
        keep_frame(app, "diary");
        click_control(app, *diary->back_button());
        ASSERT_TRUE(app.step_until([&] { return app.top<korvo::game::menu::MainMenuScreen>() == main_menu; }, 200))
            << "Back closes the diary: " << stack_names(app);
    }

    // The menu's Trophies opens the room of the player's chapter to look at, and its
    // Back goes back.
    void open_trophy_room_from_menu(ScriptedGame& app)
    {
        auto* main_menu = app.top<korvo::game::menu::MainMenuScreen>();
        ASSERT_NE(nullptr, main_menu);
        ASSERT_NE(nullptr, main_menu->trophy_room_button()) << "the sample menu has Trophies";
        click_control(app, *main_menu->trophy_room_button());
        ASSERT_TRUE(app.step_until(
            [&] {
                auto* room = app.top<menu::TrophyScreen>();
                return room && room->back_button();
            },
            200))
            << "the menu's Trophies: " << stack_names(app);
        menu::TrophyScreen* room = app.top<menu::TrophyScreen>();
        EXPECT_EQ("", missing_looks(*room, false));
        EXPECT_TRUE(room->control().background_image()) << "the chapter's room";
        EXPECT_EQ(menu::TrophyScreen::Mode::view, room->mode());
        app.steps(10);
        keep_frame(app, "trophy_room");
        click_control(app, *room->back_button());
        ASSERT_TRUE(app.step_until([&] { return app.top<korvo::game::menu::MainMenuScreen>() == main_menu; }, 200))
            << "Back closes the trophy room: " << stack_names(app);
    }

    // Plays the first level half-way, leaves it through the HUD's campaign button, which
    // leads to the menu, and checks the menu's Play opens it again as it was left.
    void leave_half_way_and_resume(ScriptedGame& app, korvo::test::LevelDriver& driver, CampaignRun& run)
    {
        level::GameScreen* level = level_on_top(app);
        ASSERT_NE(nullptr, level);
        const std::string name = level->data().level()->level_name;
        korvo::test::DriveOptions half = with_lessons(every_object_clicked(), app, run);
        half.stop_half_way = true;
        // A new player reads the task list before the first click: its lesson comes once the
        // list's first line has appeared, and its OK closes it.
        EXPECT_TRUE(app.step_until([&] { return app.top<flow::EmptyScreen>() != nullptr; }, 600))
            << "the task list's lesson: " << stack_names(app);
        if (const flow::EmptyScreen* overlay = app.top<flow::EmptyScreen>(); overlay && !overlay->tooltips().empty()) {
            app.steps(10);
            half.on_lesson();
            ++run.lessons;
            ++run.first_level_lessons;
            click_control(app, overlay->tooltips().front()->button());
            EXPECT_TRUE(app.step_until([&] { return app.top<flow::EmptyScreen>() == nullptr; }, 200))
                << "the lesson's OK closes it";
        }
        const korvo::test::DriveReport report = driver.play(half);
        ASSERT_TRUE(report.half_way) << describe(report);
        run.lessons += report.lessons;
        run.first_level_lessons += report.lessons;
        run.bad_clicks += report.bad_clicks;
        run.tip_clicks += report.tip_clicks;
        run.cells_left_half_way = report.cells_left;
        run.tips_spent_half_way = report.tip_clicks - report.tips_not_used;
        EXPECT_EQ(0, report.cells_stayed) << "half-way: " << describe(report);
        app.steps(10);
        keep_frame(app, "half_way");
        level = level_on_top(app);
        ASSERT_NE(nullptr, level);
        const auto& list = *level->desktop()->game().task_list();
        const int asked = korvo::game::headless::objs_asked(list);
        const std::uint32_t left = list.num_not_expired_elements();
        const float played = level->desktop()->game().play_time();
        const std::weak_ptr<level::GameDesktop> was = level->desktop();
        // The chapter's own first level cannot be left for the map; the in-game menu's
        // Exit leaves it for the main menu, where it stays the player's current level.
        EXPECT_FALSE(level->desktop()->interface()->campaign_button().is_enabled())
            << "the map is no way on from the chapter's own level";
        app.input.key(platform::os::vk::escape);
        ASSERT_TRUE(app.step_until([&] { return app.top<flow::GameBreakScreen>() != nullptr; }, 200))
            << "the in-game menu: " << stack_names(app);
        app.steps(10);
        ASSERT_NE(nullptr, app.top<flow::GameBreakScreen>()->button("exit"));
        click_control(app, *app.top<flow::GameBreakScreen>()->button("exit"));
        ASSERT_TRUE(app.step_until(
            [&] { return app.top<korvo::game::menu::MainMenuScreen>() != nullptr && !level_on_top(app); }, 3000))
            << "the menu after the in-game menu's exit: " << stack_names(app);
        app.steps(10);
        ASSERT_NE(nullptr, app.top<korvo::game::menu::MainMenuScreen>()) << "the menu stays: " << stack_names(app);
        keep_frame(app, "menu");
        open_diary_from_menu(app);
        if (HasFatalFailure())
            return;
        open_trophy_room_from_menu(app);
        if (HasFatalFailure())
            return;
        app.input.key(platform::os::vk::enter);
        ASSERT_TRUE(load_saved_game(app)) << "Play asks about the saved game: " << stack_names(app);
        ASSERT_TRUE(app.step_until(
            [&] {
                level::GameScreen* again = level_on_top(app);
                return again && again->desktop() != was.lock() && again->data().level()->level_name == name;
            },
            3000))
            << "the level opens again from the menu's Play: " << stack_names(app);
        app.steps(30);
        level = level_on_top(app);
        ASSERT_NE(nullptr, level);
        const auto& resumed = *level->desktop()->game().task_list();
        EXPECT_EQ(asked, korvo::game::headless::objs_asked(resumed)) << "the objects still asked for";
        EXPECT_EQ(left, resumed.num_not_expired_elements()) << "the elements left";
        EXPECT_GE(level->desktop()->game().play_time(), played) << "the play time goes on from the save";
        run.resumed_checked = true;
        // What was taught before the level was left is not taught again: for a while of
        // play no lesson's overlay comes up over the resumed level.
        const int taught = hud_lesson_shows();
        run.resumed_without_lessons = !app.step_until([&] { return app.top<flow::EmptyScreen>() != nullptr; }, 240);
        EXPECT_TRUE(run.resumed_without_lessons) << "a lesson came back on the resumed level: " << stack_names(app);
        EXPECT_EQ(taught, hud_lesson_shows());
        keep_frame(app, "resumed");
    }

    // The associations as a player solves them: each question clicked and then its right
    // answer, through the window, and the Check button once every answer has landed.
    void pair_associations(ScriptedGame& app, flow::MiniGameScreen& host, korvo::associations::Associations& game)
    {
        auto click_element = [&](const korvo::associations::AssociationElement& element) {
            const auto origin = host.control().absolute_position();
            const platform::os::Point p = korvo::test::window_point_of_logical(
                app, {origin.x + element.position().x + 4, origin.y + element.position().y + 4});
            app.input.click(p.x, p.y);
            app.steps(3);
        };
        const std::vector<std::int32_t>& right = game.settings().answers_right;
        ASSERT_EQ(game.questions().size(), right.size());
        for (std::size_t n = 0; n < right.size(); ++n) {
            click_element(*game.questions()[n]);
            click_element(*game.answers().at(std::size_t(right[n])));
            ASSERT_TRUE(app.step_until([&] { return !game.answers()[std::size_t(right[n])]->moving(); }, 400));
            EXPECT_EQ(game.answers()[std::size_t(right[n])]->question_index(), std::int32_t(n)) << "question " << n;
        }
        ASSERT_TRUE(host.test_button().is_visible()) << "the associations' Check button";
        keep_frame(app, "associations");
        click_control(app, host.test_button());
    }

    // The carving as a player carves it: each instrument's button, then a click through
    // the window on every cut of its pattern, scaled from the original to the surface.
    // Half way, with the instrument over the surface, a frame is kept.
    void carve_panel(ScriptedGame& app, flow::MiniGameScreen& host, korvo::carving::Carving& game)
    {
        const korvo::carving::CarvingSettings& settings = game.settings();
        const auto original = korvo::engine::skin()->get_image(settings.graphics_dir + "/original");
        ASSERT_TRUE(original && game.layer_upper()) << "the carving's original and surface";
        const float sx = float(game.layer_upper()->GetWidth()) / float(original->GetWidth());
        const float sy = float(game.layer_upper()->GetHeight()) / float(original->GetHeight());
        ASSERT_EQ(game.instrument_buttons().size(), game.instrument_count());
        const auto origin = host.control().absolute_position();
        for (int n = 0; n < int(game.instrument_count()); ++n) {
            click_control(app, *game.instrument_buttons()[std::size_t(n)]);
            app.steps(2);
            ASSERT_EQ(n, game.current_instrument()) << "instrument " << n << " picked by its button";
            const auto& cuts = game.target_points(n);
            for (std::size_t c = 0; c < cuts.size(); ++c) {
                const platform::os::Point p = korvo::test::window_point_of_logical(
                    app, {origin.x + settings.layers_pos.x + int(float(cuts[c].x) * sx),
                          origin.y + settings.layers_pos.y + int(float(cuts[c].y) * sy)});
                app.input.click(p.x, p.y);
                app.steps(2);
                if (n == 0 && c + 1 == cuts.size())
                    keep_frame(app, "carving");
            }
            EXPECT_EQ(cuts.size(), game.mark_count(n)) << "every cut of instrument " << n;
        }
    }

    // The combination lock as a player opens it: each roller clicked through the window
    // until it shows its digit of the code, then the Check button.
    void open_combination_lock(ScriptedGame& app, flow::MiniGameScreen& host,
                               korvo::combination_lock::CombinationLock& lock)
    {
        const std::wstring code = korvo::engine::skin()->text(lock.settings().lang_xml_path);
        ASSERT_EQ(code.size(), lock.rollers().size()) << "a digit of the code for each roller";
        for (std::size_t n = 0; n < code.size(); ++n) {
            const korvo::combination_lock::CombinationLockRoller& roller = *lock.rollers()[n];
            const std::wstring digits = lock.roller_text(int(n));
            const auto frame = roller.frame_rect();
            const auto origin = host.control().absolute_position();
            const platform::os::Point p = korvo::test::window_point_of_logical(
                app, {origin.x + (frame.left + frame.right) / 2, origin.y + (frame.top + frame.bottom) / 2});
            for (std::size_t clicks = 0; digits.at(std::size_t(roller.symbol_index())) != code[n]; ++clicks) {
                ASSERT_LT(clicks, digits.size()) << "roller " << n << " never shows its digit";
                app.input.click(p.x, p.y);
                ASSERT_TRUE(app.step_until([&] { return !roller.idle(); }, 50)) << "roller " << n << " turns";
                ASSERT_TRUE(app.step_until([&] { return roller.idle(); }, 400)) << "roller " << n << " stops";
            }
        }
        ASSERT_TRUE(host.test_button().is_visible()) << "the lock's Check button";
        keep_frame(app, "combination_lock");
        click_control(app, host.test_button());
    }

    // The shifter as a player solves it: a row or column of the board dragged through the
    // window to where one of its elements lines up with two alike across it, and dropped
    // there, until enough are taken; a board without a move is shuffled when the host asks.
    void slide_shifter(ScriptedGame& app, flow::MiniGameScreen& host, korvo::shifter::Shifter& game)
    {
        using korvo::math::Vector2I;
        const auto origin = host.control().absolute_position();
        const Vector2I cell = game.cell_size();
        auto window_point = [&](const Vector2I& place, const Vector2I& cells) {
            const Vector2I at = game.cell_position(place);
            return korvo::test::window_point_of_logical(
                app, {origin.x + at.x + cell.x / 2 + cells.x * cell.x, origin.y + at.y + cell.y / 2 + cells.y * cell.y});
        };
        // The first element, row after row, whose row or column slid by some cells stands
        // it between or beside others of its kind across the slide: its place and the slide.
        auto find_move = [&](Vector2I& from, Vector2I& slide) {
            const int rows = int(game.settings().rows), cols = int(game.settings().cols);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c) {
                    const auto element = game.element_static({c, r});
                    if (!element)
                        continue;
                    from = {c, r};
                    for (int k = 0; k < cols; ++k)
                        if (k != c && !game.run_through({k, r}, element->kind(), {0, 1}).empty()) {
                            slide = {k - c, 0};
                            return true;
                        }
                    for (int k = 0; k < rows; ++k)
                        if (k != r && !game.run_through({c, k}, element->kind(), {1, 0}).empty()) {
                            slide = {0, k - r};
                            return true;
                        }
                }
            return false;
        };
        bool frame_kept = false;
        for (int moves = 0; !game.complete() && moves < 60; ++moves) {
            ASSERT_TRUE(app.step_until(
                [&] {
                    return app.top<flow::ShifterNeedShuffleScreen>() ||
                           (mini_game_on_top(app) && !game.paused() &&
                            ((!game.lines_off_board() && !game.disappearing()) || game.complete()));
                },
                600))
                << "the board at rest: " << stack_names(app);
            if (app.top<flow::ShifterNeedShuffleScreen>()) {
                app.input.key(platform::os::vk::enter);
                continue;
            }
            if (game.complete())
                break;
            Vector2I from, slide;
            if (!find_move(from, slide))
                continue; // the host sees it too and asks to shuffle
            const platform::os::Point start = window_point(from, {0, 0});
            app.input.move_mouse(start.x, start.y);
            app.input.mouse(platform::os::MessageType::button_down, start.x, start.y);
            const int steps = 4;
            for (int i = 1; i <= steps; ++i) {
                const platform::os::Point at = window_point(from, {0, 0});
                const platform::os::Point to = window_point(from, slide);
                app.input.move_mouse(at.x + (to.x - at.x) * i / steps, at.y + (to.y - at.y) * i / steps);
            }
            app.steps(2);
            EXPECT_FALSE(game.candidate_cells().empty()) << "the run is lit before the drop";
            if (!frame_kept && !game.candidate_cells().empty()) {
                keep_frame(app, "shifter");
                frame_kept = true;
            }
            const platform::os::Point to = window_point(from, slide);
            const unsigned before = game.consumed_count();
            app.input.mouse(platform::os::MessageType::button_up, to.x, to.y);
            ASSERT_TRUE(app.step_until([&] { return game.consumed_count() > before; }, 400))
                << "the dropped line takes its run";
        }
        EXPECT_TRUE(game.complete()) << game.consumed_count() << " taken";
        EXPECT_TRUE(frame_kept);
    }

    // The loose gears and free axes, in order from the start, whose teeth link the start
    // gear to the finish gear by the game's own mesh test; empty when there is none.
    static std::vector<std::pair<korvo::gears::Gear*, int>> gears_chain(const korvo::gears::Gears& game)
    {
        const korvo::gears::GearsSettings& s = game.settings();
        std::vector<std::pair<korvo::gears::Gear*, int>> chain;
        std::vector<bool> gear_used(game.gears().size(), false);
        std::function<bool(int, int)> extend = [&](int axis, int kind) {
            if (game.meshes(kind, s.finish_gear, game.axis_point(axis), game.axis_point(s.finish_point)))
                return true;
            for (std::size_t g = 2; g < game.gears().size(); ++g)
                for (int next = 0; next < int(game.axes().size()); ++next) {
                    korvo::gears::Gear& gear = *game.gears()[g];
                    const bool taken = std::any_of(chain.begin(), chain.end(), [&](auto& link) { return link.second == next; });
                    if (gear_used[g] || taken || !game.axes()[std::size_t(next)].is_free() ||
                        !game.meshes(kind, gear.kind(), game.axis_point(axis), game.axis_point(next)))
                        continue;
                    gear_used[g] = true;
                    chain.emplace_back(&gear, next);
                    if (extend(next, gear.kind()))
                        return true;
                    chain.pop_back();
                    gear_used[g] = false;
                }
            return false;
        };
        if (!extend(s.start_point, s.start_gear))
            chain.clear();
        return chain;
    }

    // The gears as a player solves them: each gear of the chain taken from the column with
    // the button held, carried through the window onto its axis and let go there.
    void place_gears(ScriptedGame& app, flow::MiniGameScreen& host, korvo::gears::Gears& game)
    {
        using platform::os::MessageType;
        const auto chain = gears_chain(game);
        ASSERT_FALSE(chain.empty()) << "a chain of loose gears that links the ends";
        const auto origin = host.control().absolute_position();
        auto window_point = [&](const korvo::math::Point2F& p) {
            return korvo::test::window_point_of_logical(app, {origin.x + int(p.x), origin.y + int(p.y)});
        };
        for (const auto& [gear, axis] : chain) {
            const platform::os::Point from = window_point(gear->position()), to = window_point(game.axis_point(axis));
            app.input.move_mouse(from.x, from.y);
            app.input.mouse(MessageType::button_down, from.x, from.y);
            ASSERT_TRUE(gear->is_caught()) << "a press on the gear's hub takes it";
            for (int step = 1; step <= 4; ++step)
                app.input.move_mouse(from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4);
            app.steps(2);
            // The last gear, held over its axis, is the one that wins the board at once.
            if (gear == chain.back().first)
                keep_frame(app, "gears");
            app.input.mouse(MessageType::button_up, to.x, to.y);
            ASSERT_TRUE(app.step_until([&] { return gear->is_attached(); }, 400)) << "the gear lands on axis " << axis;
            EXPECT_EQ(game.axis_of(*gear), axis);
        }
    }

    // The pipe move as a player lays it: one loose piece after another that fits an open
    // joint of the pipe laid so far, taken through the window, carried to lie near its
    // place and let go, and once every piece is welded on, the box that lets the water in.
    void lay_the_pipe(ScriptedGame& app, flow::MiniGameScreen& host, korvo::pipe_move::PipeMove& game)
    {
        using platform::os::MessageType;
        using Element = korvo::pipe_move::PipeMoveElement;
        const auto origin = host.control().absolute_position();
        auto window_point = [&](const korvo::math::Point2I& p) {
            return korvo::test::window_point_of_logical(app, {origin.x + p.x, origin.y + p.y});
        };
        // A loose piece with a joint of the colour of a free joint of a welded piece.
        auto next_piece = [&]() -> Element* {
            for (const auto& loose : game.elements()) {
                if (loose->attached())
                    continue;
                for (const auto& welded : game.elements())
                    if (welded->attached())
                        for (const auto& side : welded->sides())
                            for (const auto& free : side.joints)
                                for (const auto& own_side : loose->sides())
                                    for (const auto& own : own_side.joints)
                                        if (!free.linked() && own.colour == free.colour)
                                            return loose.get();
            }
            return nullptr;
        };
        // A point on the piece's pipe that no piece lying over it covers, found from the
        // pictures: the loose pieces are scattered at random and may overlap.
        auto grip_of = [&](const Element& piece) {
            for (int y = 2; y + 2 < piece.height(); ++y)
                for (int x = 2; x + 2 < piece.width(); ++x) {
                    const korvo::math::Point2I at = piece.position() + korvo::math::Point2I{x, y};
                    bool solid = true;
                    for (const korvo::math::Point2I d : {korvo::math::Point2I{-2, -2}, {2, 2}, {2, -2}, {-2, 2}})
                        solid = solid && piece.hit(at + d);
                    if (solid && game.element_under_point(at).get() == &piece)
                        return std::optional<korvo::math::Point2I>(korvo::math::Point2I{x, y});
                }
            return std::optional<korvo::math::Point2I>();
        };
        int laid = 0;
        while (Element* piece = next_piece()) {
            const std::optional<korvo::math::Point2I> found_grip = grip_of(*piece);
            ASSERT_TRUE(found_grip) << "a piece wholly under others, piece " << laid;
            const korvo::math::Point2I grip = *found_grip;
            const platform::os::Point from = window_point(piece->position() + grip);
            const platform::os::Point to = window_point(piece->cut_position() + grip + korvo::math::Point2I{6, -5});
            app.input.move_mouse(from.x, from.y);
            app.input.mouse(MessageType::button_down, from.x, from.y);
            app.steps(1);
            ASSERT_TRUE(piece->is_catched()) << "a press on the piece's pipe takes it";
            for (int step = 1; step <= 6; ++step) {
                app.input.move_mouse(from.x + (to.x - from.x) * step / 6, from.y + (to.y - from.y) * step / 6);
                app.steps(1);
            }
            app.steps(2);
            if (++laid == 4)
                keep_frame(app, "pipe_move");
            app.input.mouse(MessageType::button_up, to.x, to.y);
            ASSERT_TRUE(app.step_until([&] { return piece->attached() && !game.any_element_busy(); }, 400))
                << "the piece slides into place and is welded on, piece " << laid;
            EXPECT_EQ(piece->position(), piece->cut_position());
        }
        for (const auto& piece : game.elements())
            ASSERT_TRUE(piece->attached()) << "every piece welded into the pipe";
        EXPECT_GE(laid, 5);
        ASSERT_TRUE(host.test_check_button().is_visible());
        EXPECT_TRUE(host.test_check_button().current_image()) << "the box that lets the water in has its picture";
        click_control(app, host.test_check_button());
        ASSERT_TRUE(app.step_until([&] { return game.complete(); }, 100)) << "the water runs through a whole pipe";
    }

    // The pick lock as a player opens it: the key taken with the left button and dragged
    // through the window, round at its depth to each iteration's angle and then in or out
    // along that angle to its depth, in small moves, and let go once the last step clicks.
    void pick_the_lock(ScriptedGame& app, flow::MiniGameScreen& host, korvo::pick_lock::PickLock& game)
    {
        using platform::os::MessageType;
        const korvo::pick_lock::PickLockSettings& s = game.settings();
        const auto origin = host.control().absolute_position();
        constexpr float grab_distance = 100; // from the keyhole along the key
        double angle = s.key_angle_initial;
        float depth = s.key_depth_initial;
        const float reach = grab_distance + depth;
        auto pointer = [&](MessageType type) {
            const float distance = reach - depth;
            const platform::os::Point p = korvo::test::window_point_of_logical(
                app, {origin.x + int(std::lround(s.keyhole_pos.x + std::cos(angle) * distance)),
                      origin.y + int(std::lround(s.keyhole_pos.y + std::sin(angle) * distance))});
            app.input.mouse(type, p.x, p.y);
            app.steps(1);
        };
        pointer(MessageType::mouse_move);
        pointer(MessageType::button_down);
        ASSERT_EQ(korvo::pick_lock::PickLockKey::held, game.key().state()) << "the key taken";
        for (std::size_t i = 0; i < s.pick_iterations.size(); ++i) {
            const double turn = korvo::pick_lock::angle_difference(angle, s.pick_iterations[i].angle_xoy);
            const int turns = int(std::ceil(std::fabs(turn) / 0.02));
            const double from = angle;
            for (int n = 1; n <= turns; ++n) {
                angle = from + turn * n / turns;
                pointer(MessageType::mouse_move);
            }
            ASSERT_EQ(korvo::pick_lock::PickLockKey::pushing, game.key().step()) << "iteration " << i << " turned";
            if (i == 0)
                keep_frame(app, "pick_lock");
            const float start_depth = depth, push = s.pick_iterations[i].depth;
            const int pushes = int(std::ceil(std::fabs(push) / 2));
            for (int n = 1; n <= pushes; ++n) {
                depth = start_depth + push * float(n) / float(pushes);
                pointer(MessageType::mouse_move);
            }
            ASSERT_EQ(i + 1, game.key().iteration()) << "iteration " << i << " pushed";
        }
        pointer(MessageType::button_up);
    }

    // The jigsaw as a player puts it together: each loose piece taken where it is opaque,
    // carried through the window with the button held by as much as it lies from its place
    // and let go there. The last piece in the list lies on top, so the pieces go from the
    // last to the first and each is the one a press takes.
    void assemble_puzzle(ScriptedGame& app, flow::MiniGameScreen& host, korvo::puzzle::Puzzle& game)
    {
        using platform::os::MessageType;
        ASSERT_FALSE(game.pieces().empty()) << "the painting is cut into pieces";
        const auto origin = host.control().absolute_position();
        auto window_point = [&](const korvo::math::Vector2I& p) {
            return korvo::test::window_point_of_logical(app, {origin.x + p.x, origin.y + p.y});
        };
        for (auto it = game.pieces().rbegin(); it != game.pieces().rend(); ++it) {
            korvo::puzzle::Piece& piece = **it;
            if (piece.attached())
                continue;
            const korvo::math::Vector2I grip = opaque_point_near_middle(piece);
            const korvo::math::Vector2I at{piece.position().x + grip.x, piece.position().y + grip.y};
            const korvo::math::Vector2I home{piece.target().x + grip.x, piece.target().y + grip.y};
            const platform::os::Point from = window_point(at), to = window_point(home);
            app.input.move_mouse(from.x, from.y);
            app.input.mouse(MessageType::button_down, from.x, from.y);
            ASSERT_TRUE(piece.dragging()) << "a press on the piece takes it";
            for (int step = 1; step <= 4; ++step)
                app.input.move_mouse(from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4);
            app.steps(2);
            if (it + 1 == game.pieces().rend())
                keep_frame(app, "puzzle");
            app.input.mouse(MessageType::button_up, to.x, to.y);
            ASSERT_TRUE(piece.attached()) << "let go by its place, the piece attaches";
            ASSERT_TRUE(app.step_until([&] { return piece.placed(); }, 400)) << "the piece flies into its place";
        }
    }
    // The opaque pixel of the piece's picture nearest its middle.
    static korvo::math::Vector2I opaque_point_near_middle(const korvo::puzzle::Piece& piece)
    {
        const fw::MemoryImage& image = *piece.image();
        const int cx = image.GetWidth() / 2, cy = image.GetHeight() / 2;
        korvo::math::Vector2I best{cx, cy};
        long best_distance = -1;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) {
                const long d = long(x - cx) * (x - cx) + long(y - cy) * (y - cy);
                if (fw::alpha_of(image.GetPixel(x, y)) == 255 && (best_distance < 0 || d < best_distance)) {
                    best = {x, y};
                    best_distance = d;
                }
            }
        return best;
    }

    // The radio as a player works it: the wave buttons clicked through the window until the
    // player's wave lies on the station's, then the message keyed on the transmitter's key,
    // each symbol held down as long as a dot or a dash takes.
    void work_the_radio(ScriptedGame& app, flow::MiniGameScreen& host, korvo::radio::Radio& radio)
    {
        using korvo::radio::Radio;
        using Panel = flow::RadioScreen;
        using platform::os::MessageType;
        Panel* panel = host.radio_screen();
        ASSERT_NE(nullptr, panel) << "the radio's buttons";
        const korvo::radio::RadioSettings& s = radio.settings();
        for (int clicks = 0; radio.state() == Radio::tuning; ++clicks) {
            ASSERT_LT(clicks, 200) << "the waves never match";
            const float length_off = radio.target_length() - radio.wave_user().params.length;
            const float amplitude_off = radio.target_amplitude() - radio.wave_user().params.amplitude;
            if (std::fabs(length_off) >= 0.5f * s.changing_length.step_abs)
                click_control(app, panel->button(length_off > 0 ? Panel::inc_wave_length : Panel::dec_wave_length));
            else if (std::fabs(amplitude_off) >= 0.5f * s.changing_amplitude.step_abs)
                click_control(app, panel->button(amplitude_off > 0 ? Panel::inc_amplitude : Panel::dec_amplitude));
            app.steps(1);
        }
        ASSERT_TRUE(app.step_until([&] { return radio.state() == Radio::transmitting; }, 600))
            << "the transmitter after the match";
        app.steps(1);
        const korvo::engine::ImageTextPushButton& key = panel->button(Panel::transmitter_switch);
        ASSERT_TRUE(key.is_visible()) << "the transmitter's key";
        const auto at = key.absolute_position();
        const platform::os::Point p =
            korvo::test::window_point_of_logical(app, {at.x + key.dimensions().x / 2, at.y + key.dimensions().y / 2});
        app.input.move_mouse(p.x, p.y);
        const korvo::radio::Transmitter& transmitter = radio.transmitter();
        bool frame_kept = false;
        for (const wchar_t character : s.message) {
            for (const char symbol : transmitter.code_of(character)) {
                const float pressed_at = radio.total_time();
                app.input.mouse(MessageType::button_down, p.x, p.y);
                if (symbol == '-') {
                    ASSERT_TRUE(app.step_until([&] { return radio.total_time() > pressed_at + 2 * s.click_short_time; },
                                               200));
                }
                app.input.mouse(MessageType::button_up, p.x, p.y);
                app.steps(1);
                ASSERT_EQ(0, transmitter.mistakes()) << "the symbol " << symbol << " of " << char(character);
            }
            if (!frame_kept) {
                app.steps(10); // the letter sent shows big
                keep_frame(app, "radio");
                frame_kept = true;
            }
        }
        EXPECT_TRUE(radio.complete()) << "the whole message sent";
    }

    // The pipes as a player lays them: the turns that join every pair are found on a copy
    // of the board, and each free piece is clicked round to its turn through the window, a
    // left click for each quarter clockwise or one right click for a quarter back, the
    // next click once the piece has settled.
    void lay_pipes(ScriptedGame& app, flow::MiniGameScreen& host, korvo::pipe::PipeConnection& game)
    {
        using korvo::pipe::PipeElement;
        const korvo::pipe::PipeSettings& s = *game.settings();
        korvo::pipe::PipeConnection probe;
        {
            // The copy's own shuffle leaves the run's random numbers as they were.
            korvo::test::RandomStateGuard random_kept;
            probe.create(std::make_shared<korvo::pipe::PipeSettings>(s), nullptr);
        }
        std::vector<std::size_t> free;
        for (std::size_t i = 0; i < probe.elements().size(); ++i)
            if (probe.elements()[i]->rotatable())
                free.push_back(i);
        ASSERT_LE(free.size(), 10u) << "few enough free pieces to try every turn of each";
        auto clicks_to = [](int from, int to) {
            const int clockwise = ((to - from) % 4 + 4) % 4;
            return clockwise == 3 ? 1 : clockwise;
        };
        std::vector<int> best;
        int best_clicks = 0;
        for (std::uint32_t code = 0; code < (1u << (2 * free.size())); ++code) {
            std::vector<int> turns;
            int clicks = 0;
            for (std::size_t n = 0; n < free.size(); ++n) {
                turns.push_back(int((code >> (2 * n)) & 3));
                probe.elements()[free[n]]->set_rotation(turns.back());
                clicks += clicks_to(game.elements()[free[n]]->rotation(), turns.back());
            }
            if (probe.complete() && (best.empty() || clicks < best_clicks)) {
                best = turns;
                best_clicks = clicks;
            }
        }
        ASSERT_FALSE(best.empty()) << "the board can be joined";
        const auto origin = host.control().absolute_position();
        auto press = [&](const PipeElement& piece, bool right) {
            const platform::os::Point at = korvo::test::window_point_of_logical(
                app, {origin.x + s.board_pos.x + piece.x() * s.element_size.x + s.element_size.x / 2,
                      origin.y + s.board_pos.y + piece.y() * s.element_size.y + s.element_size.y / 2});
            if (!right) {
                app.input.click(at.x, at.y);
                return;
            }
            app.input.move_mouse(at.x, at.y);
            for (auto type : {platform::os::MessageType::button_down, platform::os::MessageType::button_up}) {
                platform::os::Message m;
                m.type = type;
                m.client = m.position = {at.x, at.y};
                m.button = platform::os::MouseButton::right;
                m.clicks = 1;
                m.key_state = type == platform::os::MessageType::button_down ? platform::os::key_state::right_button : 0;
                app.input.post(m);
                app.steps(1);
            }
        };
        // Each click: the piece and whether it turns back. A frame is kept in the last
        // turn, the water standing in the rest of the way.
        std::vector<std::pair<std::size_t, bool>> clicks;
        for (std::size_t n = 0; n < free.size(); ++n) {
            const int to = best[n], from = game.elements()[free[n]]->rotation();
            const int clockwise = ((to - from) % 4 + 4) % 4;
            for (int k = 0; k < clicks_to(from, to); ++k)
                clicks.emplace_back(free[n], clockwise == 3);
        }
        ASSERT_FALSE(clicks.empty()) << "the board starts unjoined";
        for (std::size_t k = 0; k < clicks.size(); ++k) {
            const PipeElement& piece = *game.elements()[clicks[k].first];
            press(piece, clicks[k].second);
            if (k + 1 == clicks.size()) {
                app.steps(3);
                EXPECT_NE(PipeElement::at_rest, piece.state()) << "the last piece turning";
                keep_frame(app, "pipe");
            }
            ASSERT_TRUE(app.step_until([&] { return piece.state() == PipeElement::at_rest; }, 200))
                << "the piece settles";
        }
        for (std::size_t n = 0; n < free.size(); ++n)
            EXPECT_EQ(best[n], game.elements()[free[n]]->rotation()) << "free piece " << n;
        EXPECT_TRUE(game.complete()) << "the well feeds every bed";
    }

    // A level's mini-game after its complete screen: the sample campaign's rotation puzzle,
    // whose tiles are put right through the game (as in the first-level run above), its
    // associations, paired by clicks, and its pick lock, dragged open; the host sees the win
    // and its complete screen's Enter goes on with the campaign.
    // The garden walk as a player walks it: the left button held with the pointer ahead of
    // the walker, along the gravel walk below the long hedge and then up behind its corner
    // to the gate, where no gardener's view reaches; let go once each leg is walked.
    void walk_to_the_gate(ScriptedGame& app, flow::MiniGameScreen& host, korvo::walk::Walk& game)
    {
        using platform::os::MessageType;
        const auto origin = host.control().absolute_position();
        const std::vector<korvo::math::Point2I> legs = {{920, 620}, {920, 84}};
        for (std::size_t leg = 0; leg < legs.size(); ++leg) {
            const platform::os::Point p =
                korvo::test::window_point_of_logical(app, {origin.x + legs[leg].x, origin.y + legs[leg].y});
            app.input.mouse(MessageType::mouse_move, p.x, p.y);
            app.steps(1);
            app.input.mouse(MessageType::button_down, p.x, p.y);
            const auto arrived = [&] {
                const korvo::walk::WalkHero* hero = game.hero();
                const korvo::math::Vector2F d =
                    hero->position() - korvo::math::Point2F{float(legs[leg].x), float(legs[leg].y)};
                return game.state() != korvo::walk::Walk::running || dot(d, d) < 16;
            };
            ASSERT_TRUE(app.step_until(arrived, 600)) << "leg " << leg << " walked";
            if (leg == 0)
                keep_frame(app, "walk");
            app.input.mouse(MessageType::button_up, p.x, p.y);
            app.steps(1);
            ASSERT_NE(korvo::walk::Walk::spotted, game.state()) << "leg " << leg << " unseen";
        }
        EXPECT_TRUE(game.complete()) << "the walker stands at the gate";
    }

    // A level's mini-game after its complete screen, solved as a player solves it (the
    // rotation puzzle's tiles are put right through the game, as in the first-level run
    // above); the host sees the win and its complete screen's Enter goes on with the campaign.
    // A lesson over a mini-game closed as a player closes it, by the OK of each of its
    // tooltips once it has been read; the first one met is kept as a frame. Whenever the
    // game is played its lessons may come (how to play it, the pick lock's events, the
    // radio's steps), so the helper also runs after every step of the solvers.
    void close_mini_game_lesson(ScriptedGame& app, CampaignRun& run)
    {
        if (m_closing_lesson || !mini_game_lesson_on_top(app))
            return;
        m_closing_lesson = true;
        app.steps(10);
        if (!run.mini_game_lesson_frame_kept)
            keep_frame(app, "lesson_mini_game");
        run.mini_game_lesson_frame_kept = true;
        ++run.mini_game_lessons;
        for (int tooltip = 0; tooltip < 8 && click_mini_game_lesson_ok(app); ++tooltip)
            app.steps(3);
        EXPECT_TRUE(app.step_until([&] { return !mini_game_lesson_on_top(app); }, 200))
            << "the lesson's OK closes it: " << stack_names(app);
        m_closing_lesson = false;
    }
    bool m_closing_lesson = false;

    void solve_mini_game(ScriptedGame& app, CampaignRun& run)
    {
        close_mini_game_lesson(app, run);
        ASSERT_TRUE(app.step_until([&] { return mini_game_on_top(app) != nullptr; }, 200)) << stack_names(app);
        app.after_step = [&] { close_mini_game_lesson(app, run); };
        struct StepHookReset {
            ScriptedGame& app;
            ~StepHookReset() { app.after_step = nullptr; }
        } hook_reset{app};
        flow::MiniGameScreen* host = mini_game_on_top(app);
        ASSERT_NE(nullptr, host);
        auto* puzzle = dynamic_cast<korvo::puzzle_rotation::PuzzleRotation*>(host->mini_game());
        auto* associations = dynamic_cast<korvo::associations::Associations*>(host->mini_game());
        auto* lock = dynamic_cast<korvo::combination_lock::CombinationLock*>(host->mini_game());
        auto* shifter = dynamic_cast<korvo::shifter::Shifter*>(host->mini_game());
        auto* gears = dynamic_cast<korvo::gears::Gears*>(host->mini_game());
        auto* pick_lock = dynamic_cast<korvo::pick_lock::PickLock*>(host->mini_game());
        auto* places = dynamic_cast<korvo::restore_places::RestorePlaces*>(host->mini_game());
        auto* jigsaw = dynamic_cast<korvo::puzzle::Puzzle*>(host->mini_game());
        auto* radio = dynamic_cast<korvo::radio::Radio*>(host->mini_game());
        auto* board = dynamic_cast<korvo::board_recovery::BoardRecovery*>(host->mini_game());
        auto* carving = dynamic_cast<korvo::carving::Carving*>(host->mini_game());
        auto* pipes = dynamic_cast<korvo::pipe::PipeConnection*>(host->mini_game());
        auto* pipe_move = dynamic_cast<korvo::pipe_move::PipeMove*>(host->mini_game());
        auto* walk = dynamic_cast<korvo::walk::Walk*>(host->mini_game());
        ASSERT_TRUE(puzzle || associations || lock || shifter || gears || pick_lock || places || jigsaw || radio ||
                    board || carving || pipes || pipe_move || walk)
            << "the sample campaign's mini-games";
        ASSERT_TRUE(!puzzle || !puzzle->elements().empty());
        // Its Help tells how to play it over the game, and its OK goes back to the game.
        ASSERT_TRUE(host->help_button().is_visible());
        app.after_step = nullptr;
        click_control(app, host->help_button());
        ASSERT_TRUE(app.step_until([&] { return mini_game_lesson_on_top(app) != nullptr; }, 200))
            << "the mini-game's help: " << stack_names(app);
        const flow::EmptyScreen* help = mini_game_lesson_on_top(app);
        ASSERT_FALSE(help->tooltips().empty());
        const std::wstring help_text = help->tooltips().front()->text_control().text();
        EXPECT_FALSE(help_text.empty());
        EXPECT_NE(help_text.rfind(L"menu/", 0), 0u) << "the lesson shows its text, not its key";
        close_mini_game_lesson(app, run);
        ASSERT_TRUE(app.step_until([&] { return mini_game_on_top(app) != nullptr; }, 200))
            << "the OK closes the help: " << stack_names(app);
        app.after_step = [&] { close_mini_game_lesson(app, run); };
        if (!run.pause_frames_kept) {
            // The first mini-game is paused with Space and goes on with Space again; the
            // solve after the pause still ends in its complete screen (kept below).
            app.input.key(platform::os::vk::space);
            EXPECT_TRUE(app.step_until([&] { return host->mini_game()->paused(); }, 100)) << stack_names(app);
            app.steps(20);
            keep_frame(app, "mini_game_paused");
            app.input.key(platform::os::vk::space);
            EXPECT_TRUE(app.step_until([&] { return !host->mini_game()->paused() && mini_game_on_top(app) == host; }, 200))
                << "Space again goes on: " << stack_names(app);
        }
        if (puzzle) {
            for (const auto& tile : puzzle->elements())
                tile->set_rotation(0);
        } else if (lock) {
            open_combination_lock(app, *host, *lock);
            if (HasFatalFailure())
                return;
        } else if (shifter) {
            slide_shifter(app, *host, *shifter);
            if (HasFatalFailure())
                return;
        } else if (gears) {
            place_gears(app, *host, *gears);
            if (HasFatalFailure())
                return;
        } else if (pick_lock) {
            pick_the_lock(app, *host, *pick_lock);
            if (HasFatalFailure())
                return;
        } else if (radio) {
            work_the_radio(app, *host, *radio);
        } else if (carving) {
            carve_panel(app, *host, *carving);
            if (HasFatalFailure())
                return;
        } else if (places) {
            restore_places(app, *host, *places, [&] { keep_frame(app, "restore_places"); });
            if (HasFatalFailure())
                return;
        } else if (jigsaw) {
            assemble_puzzle(app, *host, *jigsaw);
            if (HasFatalFailure())
                return;
        } else if (board) {
            trace_board(app, *host, *board, [&] { keep_frame(app, "board_recovery"); });
            if (HasFatalFailure())
                return;
        } else if (pipes) {
            lay_pipes(app, *host, *pipes);
            if (HasFatalFailure())
                return;
        } else if (pipe_move) {
            lay_the_pipe(app, *host, *pipe_move);
            if (HasFatalFailure())
                return;
        } else if (walk) {
            walk_to_the_gate(app, *host, *walk);
            if (HasFatalFailure())
                return;
        } else {
            pair_associations(app, *host, *associations);
            if (HasFatalFailure())
                return;
        }
        ASSERT_TRUE(app.step_until([&] { return app.top<flow::MiniGameCompleteScreen>() != nullptr; }, 400))
            << "the solved mini-game's complete screen: " << stack_names(app);
        if (!run.pause_frames_kept) {
            app.steps(30);
            keep_frame(app, "mini_game_solved_after_pause");
            run.pause_frames_kept = true;
        }
        ++run.mini_games_solved;
        // Held weakly, so that the next mini-game of the level, opened at once, is not
        // taken for this one.
        std::weak_ptr<korvo::screens::Screen> solved;
        for (const auto& screen : app.game_screen_system()->stack())
            if (screen.get() == host)
                solved = screen;
        const auto solved_on_stack = [&] {
            const auto alive = solved.lock();
            const auto& stack = app.game_screen_system()->stack();
            return alive && std::find(stack.begin(), stack.end(), alive) != stack.end();
        };
        app.input.key(platform::os::vk::enter);
        ASSERT_TRUE(app.step_until([&] { return !app.top<flow::MiniGameCompleteScreen>() && !solved_on_stack(); }, 400))
            << "the mini-game's complete screen closes: " << stack_names(app);
    }

    // A chapter's opening scene animation as a player watches it: each text fragment seen
    // past its first second and clicked on, the last one out of the scene. With keep_frames,
    // a frame of the first fragment once its text is typed.
    void watch_scene_animation(ScriptedGame& app, CampaignRun& run, bool keep_frames)
    {
        ASSERT_TRUE(app.step_until([&] { return app.top<flow::AnimationA3D_Screen>() != nullptr; }, 2000))
            << "a scene animation: " << stack_names(app);
        flow::AnimationA3D_Screen* scene = app.top<flow::AnimationA3D_Screen>();
        ASSERT_TRUE(app.step_until([&] { return scene->text() != nullptr; }, 200)) << "the scene's controls";
        EXPECT_TRUE(scene->animation()) << scene->animation_name() << ": its animation file";
        ASSERT_FALSE(scene->text_fragments().empty()) << scene->animation_name() << ": its texts";
        if (keep_frames) {
            ASSERT_TRUE(app.step_until([&] { return scene->text()->is_typewriter_finished(); }, 400));
            EXPECT_FALSE(scene->text()->text().empty()) << "the scene types its text";
            keep_frame(app, "scene_animation");
        }
        int clicks = 0;
        while (app.top<flow::AnimationA3D_Screen>() == scene && clicks < 10) {
            if (!app.step_until([&] { return app.top<flow::AnimationA3D_Screen>() != scene || watch_scene_on_top(app); },
                                400))
                break;
            ++clicks;
            app.steps(2);
        }
        ASSERT_NE(app.top<flow::AnimationA3D_Screen>(), scene) << "the scene ends: " << stack_names(app);
        ++run.scenes_watched;
    }

    // The first level's story before its game, as a player reads it: the dialog paged
    // through by clicks on the window, each page shown well past the half second that
    // would count as skipping, then the scenario step clicked away. The dialog files its
    // diary page in the player's progress.
    void read_first_story(ScriptedGame& app, CampaignRun& run)
    {
        ASSERT_TRUE(app.step_until(
            [&] {
                auto* dialog = app.top<flow::DialogScreen>();
                return dialog && dialog->page() && dialog->page()->ready();
            },
            2000))
            << "the first level's dialog: " << stack_names(app);
        flow::DialogScreen* dialog = app.top<flow::DialogScreen>();
        ASSERT_NE(nullptr, dialog->dialog());
        const std::size_t pages = dialog->dialog()->pages();
        ASSERT_GT(pages, 1u);
        EXPECT_EQ("", missing_looks(*dialog, true)) << "the dialog's panel and buttons";
        // The dialog plays over its own level, shown in full colour under it.
        const auto& stack = app.game_screen_system()->stack();
        if (stack.size() >= 2)
            if (auto* under = dynamic_cast<level::GameScreen*>(stack[stack.size() - 2].get())) {
                run.dialog_over_its_level = under->data().level()->folder_path.ends_with("dialogs/study");
                EXPECT_TRUE(under->control().inactive_drawer_disabled());
            }
        for (std::size_t page = 0; page < pages; ++page) {
            ASSERT_EQ(dialog, app.top<flow::DialogScreen>()) << "page " << page << ": " << stack_names(app);
            app.steps(story_reading_steps);
            const auto& shown = *dialog->page();
            EXPECT_EQ(page, shown.current_index());
            const std::wstring text = shown.phrase_text().text();
            EXPECT_FALSE(text.empty()) << "page " << page;
            EXPECT_NE(text.rfind(L"menu/", 0), 0u) << "page " << page << " shows its text, not its key";
            EXPECT_FALSE(shown.talker_name().text().empty()) << "page " << page << " names its talker";
            EXPECT_TRUE(shown.talker_image().image()) << "page " << page << " shows its talker";
            EXPECT_EQ(shown.ok().is_visible(), page + 1 == pages) << "page " << page;
            if (page == 0)
                keep_frame(app, "dialog");
            const platform::os::Point centre = korvo::test::window_point_of_logical(app, {512, 384});
            app.input.click(centre.x, centre.y);
            ++run.story_pages_read;
        }
        ASSERT_TRUE(app.step_until([&] { return app.top<flow::ScenarioActionScreen>() != nullptr; }, 400))
            << "the scenario step after the dialog: " << stack_names(app);
        flow::ScenarioActionScreen* step = app.top<flow::ScenarioActionScreen>();
        EXPECT_TRUE(step->picture().image()) << "the step's picture";
        EXPECT_NE(step->text().text().rfind(L"menu/", 0), 0u);
        app.steps(story_reading_steps);
        keep_frame(app, "scenario");
        click_control(app, step->next());
        ASSERT_TRUE(app.step_until([&] { return !app.top<flow::ScenarioActionScreen>(); }, 400)) << stack_names(app);
        const auto player = shell::session_controller()->session().current_player();
        ASSERT_TRUE(player && player->campaign_progress());
        run.diary_records = player->campaign_progress()->diary_records(0).size();
    }

    void play_campaign(ScriptedGame& app, CampaignRun& run)
    {
        ASSERT_TRUE(app.step_until([&] { return app.game_screen_system()->stack().size() >= 2; }, 200));
        keep_frame(app, "logo");
        ASSERT_TRUE(click_through_to<korvo::game::menu::NewPlayerScreen>(app, 400));
        // A name in the player's own alphabet: its accented letters are typed as the
        // window's characters and shown in the box.
        app.input.type(accented_name_typed);
        app.steps(10);
        if (auto* naming = app.top<korvo::game::menu::NewPlayerScreen>())
            run.name_typed = naming->name();
        EXPECT_EQ(accented_name, run.name_typed) << "every letter of the name is taken";
        keep_frame(app, "name_accents");
        app.input.key(platform::os::vk::enter);
        ASSERT_TRUE(app.step_until([&] { return app.top<korvo::game::menu::MainMenuScreen>() != nullptr; }, 200));
        // The lessons of the mini-games' own events come in the middle of a move (a set pin
        // while the key is held, a leaking test, the radio's first transmitting frame),
        // which the solvers' scripted moves do not pick up again: they are taken as known,
        // and taught in the lessons' own tests. How to play each game, and its Help, show.
        if (const auto player = shell::session_controller()->session().current_player())
            for (int lesson :
                 {korvo::game::level::lesson_pipe_test, korvo::game::level::lesson_pick_lock_warning_angle,
                  korvo::game::level::lesson_pick_lock_warning_depth,
                  korvo::game::level::lesson_pick_lock_iteration_success, korvo::game::level::lesson_pick_lock_foul,
                  korvo::game::level::lesson_radio_transmitting})
                player->set_tutor_lesson_done(std::size_t(lesson));
        app.input.key(platform::os::vk::enter);
        // A new game opens with its comics, and the first chapter with its scene animation.
        read_comics(app, 4, true);
        watch_scene_animation(app, run, true);
        if (HasFatalFailure())
            return;
        read_first_story(app, run);
        if (HasFatalFailure())
            return;

        korvo::test::LevelDriver driver(app, 20261229);
        for (int index = 0; index < 12; ++index) {
            const auto map_on_top = [&] {
                auto* map = app.top<korvo::game::menu::CampaignScreen>();
                return map && map->is_active() && !map->level_buttons().empty();
            };
            const auto next_shown = [&] {
                return level_on_top(app) || level_lesson_on_top(app) || mini_game_on_top(app) ||
                       mini_game_lesson_on_top(app) || app.top<korvo::game::menu::MainMenuScreen>() ||
                       app.top<flow::ComicsScreen>() || map_on_top() || app.top<flow::AnimationA3D_Screen>();
            };
            ASSERT_TRUE(app.step_until(next_shown, 4000))
                << "a level or the menu after " << run.levels.size() << " level(s): " << stack_names(app);
            // The level's mini-games after it, and the next level's comics before it, as
            // they come.
            while (app.top<flow::ComicsScreen>() || app.top<flow::AnimationA3D_Screen>() || mini_game_on_top(app) ||
                   mini_game_lesson_on_top(app) || map_on_top()) {
                if (map_on_top()) {
                    // The map offers the open levels: the first of them is played.
                    if (!run.map_frame_kept) {
                        app.steps(70);
                        keep_frame(app, "map");
                        run.map_frame_kept = true;
                    }
                    ASSERT_TRUE(click_map_level(app)) << "a level of the map: " << stack_names(app);
                    ++run.map_levels_chosen;
                } else if (app.top<flow::AnimationA3D_Screen>()) {
                    // The second chapter opens with its scene animation.
                    watch_scene_animation(app, run, false);
                    if (HasFatalFailure())
                        return;
                } else if (app.top<flow::ComicsScreen>()) {
                    // The second chapter's first level tells its story first.
                    read_comics(app, 2, false);
                    if (HasFatalFailure())
                        return;
                    ++run.comics_read;
                } else {
                    solve_mini_game(app, run);
                    if (HasFatalFailure())
                        return;
                }
                ASSERT_TRUE(app.step_until(next_shown, 4000))
                    << "a level, a mini-game or the menu: " << stack_names(app);
            }
            // A lesson due as soon as the level is there (a piece of the candle set among
            // its objects) is read and closed first.
            for (int lesson = 0; lesson < 4 && level_lesson_on_top(app); ++lesson) {
                app.steps(30);
                ASSERT_TRUE(click_lesson_ok(app, level_lesson_on_top(app))) << stack_names(app);
                app.step_until([&] { return !level_lesson_on_top(app); }, 400);
            }
            if (!level_on_top(app))
                break;
            app.steps(20);
            level::GameScreen* level = level_on_top(app);
            ASSERT_NE(nullptr, level);
            const std::string name = level->data().level()->level_name;
            run.levels.push_back(name);
            // A text missing from the language file shows as its key.
            for (const auto& cell : level->desktop()->interface()->task_list_interface().elements())
                EXPECT_NE(cell->text().rfind(L"menu/", 0), 0u)
                    << name << ": the task list shows a raw key: " << std::string(cell->text().begin(), cell->text().end());
            if (index == 0) {
                keep_frame(app, "start");
                check_hud(app, *level);
                leave_half_way_and_resume(app, driver, run);
                if (HasFatalFailure())
                    return;
            }
            korvo::test::DriveOptions options = with_lessons(every_object_clicked(), app, run);
            // A new player clicking about: the lesson of wrong clicks comes before a foul does.
            if (index == 0)
                options.bad_clicks_at_start = 2;
            const korvo::test::DriveReport report = driver.play(options);
            run.lessons += report.lessons;
            if (index == 0)
                run.first_level_lessons += report.lessons;
            run.bad_clicks += report.bad_clicks;
            run.tip_clicks += report.tip_clicks;
            run.reports[name] = report;
            ASSERT_TRUE(report.complete) << name << ": " << describe(report);
            if (index == 0) {
                app.steps(30);
                keep_frame(app, "complete");
            }
            auto* complete = app.top<flow::LevelCompleteScreen>();
            ASSERT_NE(nullptr, complete);
            ASSERT_NE(nullptr, complete->button("continue"));
            click_control(app, *complete->button("continue"));
            ASSERT_TRUE(app.step_until([&] { return !app.top<flow::LevelCompleteScreen>(); }, 400))
                << "the complete screen's continue";
        }
        EXPECT_NE(nullptr, app.top<korvo::game::menu::MainMenuScreen>()) << "the campaign ends in the menu";

        // Play on the finished campaign begins it anew, with its opening comics.
        app.input.key(platform::os::vk::enter);
        ASSERT_TRUE(app.step_until([&] { return app.top<flow::ComicsScreen>() != nullptr; }, 100)) << stack_names(app);
        const auto player = shell::session_controller()->session().current_player();
        ASSERT_TRUE(player && player->campaign_progress());
        EXPECT_FALSE(player->campaign_progress()->levels_active().empty()) << "the campaign begun anew";

        // The window's close box asks first; Enter confirms and the program ends.
        app.input.close();
        ASSERT_TRUE(app.step_until([&] { return app.top<shell::ConfirmCloseGameScreen>() != nullptr; }, 100))
            << stack_names(app);
        app.input.key(platform::os::vk::enter);
        run.closed = app.step_until([&] { return app.should_quit(); }, 600);
    }
};

TEST_F(Campaign, EveryLevelInOrderThroughTheWindowAndTheProgramEndsAfterAConfirmedClose)
{
    write_config();
    // Every log level the program changes comes back after it; inside, every channel is open.
    korvo::test::LogCapture log;
    ScriptedGame* app = nullptr;
    CampaignRun run;
    korvo::game::GameMainHooks hooks;
    hooks.make_app = [&](const std::string& folder, long) {
        korvo::test::LogCapture::open_all(korvo::log_gate());
        korvo::test::LogCapture::open_all(korvo::log_default_levels());
        auto made = std::make_unique<ScriptedGame>(folder);
        app = made.get();
        return std::unique_ptr<korvo::game::shell::GameApp>(std::move(made));
    };
    std::vector<std::string> tops;
    hooks.run = [&](korvo::game::shell::GameApp&) {
        play_campaign(*app, run);
        tops = app->tops_shown();
    };
    const std::string folder = program.string();
    const char* argv[] = {"korvo_game", "--data", folder.c_str()};
    EXPECT_EQ(0, korvo::game::game_main(3, argv, hooks));

    // The sample campaign's six levels, each once, the first level first.
    EXPECT_EQ(6u, run.levels.size());
    EXPECT_EQ(run.levels.size(), std::set<std::string>(run.levels.begin(), run.levels.end()).size());
    EXPECT_TRUE(run.resumed_checked);
    EXPECT_EQ(4, run.map_levels_chosen) << "every level but the chapters' own first ones";
    EXPECT_TRUE(run.map_frame_kept);
    EXPECT_EQ(3, run.story_pages_read) << "the first level's dialog, every page read";
    EXPECT_EQ(1u, run.diary_records) << "the dialog's diary page is filed";
    EXPECT_TRUE(run.bad_click_frame_kept);
    EXPECT_TRUE(run.pause_frames_kept);
    EXPECT_TRUE(run.resumed_without_lessons);
    EXPECT_EQ(accented_name, run.name_typed);
    EXPECT_TRUE(run.closed) << "the program ends after the confirmed close";
    EXPECT_GE(run.first_level_lessons, 1) << "a new player is taught in the first level";
    EXPECT_TRUE(run.lesson_frame_kept);
    EXPECT_TRUE(run.hud_lesson_frame_kept) << "the task list is taught in the first level";
    EXPECT_TRUE(run.mini_game_lesson_frame_kept);
    EXPECT_GT(run.mini_game_lessons, run.mini_games_solved) << "how to play each new game, and each game's help";
    EXPECT_GT(run.bad_clicks, 0);
    EXPECT_GT(run.tip_clicks, 0) << "the HUD's tip button was pressed when charged";
    // Every level is played to its end through the window: nothing is left out of reach.
    for (const auto& [name, report] : run.reports) {
        EXPECT_EQ("", report.out_of_reach) << name;
        EXPECT_GT(report.takes, 0) << name;
    }
    int cells_left = run.cells_left_half_way;
    // A charged tip keeps its charge when the element it picks has nothing to point at
    // (the bonus element, an object out of view): the presses that find one spend it.
    int tips_spent = run.tips_spent_half_way;
    for (const auto& [name, report] : run.reports) {
        EXPECT_EQ(0, report.bad_clicks_that_took) << name << ": " << describe(report) << ", " << report.lessons << " lesson(s)";
        tips_spent += report.tip_clicks - report.tips_not_used;
        EXPECT_EQ(0, report.takes_without_change) << name << ": " << describe(report);
        EXPECT_LE(report.missed * 4, report.takes) << name << ": " << describe(report);
        EXPECT_EQ(0, report.cells_stayed) << name << ": a done element's cell leaves the task list";
        if (report.windows == 2) {
            EXPECT_EQ((std::set<int>{0, 1}), report.windows_that_took)
                << name << ": clicks in both pictures take differences";
            EXPECT_GT(report.differences_found, 0) << name;
            EXPECT_EQ(report.differences_found, report.difference_marks) << name << ": every found difference is ringed";
            EXPECT_TRUE(report.marks_on_both_pictures) << name << ": on both pictures";
        }
        cells_left += report.cells_left;
    }
    EXPECT_GT(cells_left, 0) << "the takes' cells leave the task list";
    EXPECT_GT(tips_spent, 0) << "a charged tip's press spends the charge";

    // Each level's mini-game comes after the level's complete screen.
    EXPECT_EQ(14, run.mini_games_solved);
    EXPECT_EQ(1, run.comics_read) << "the garden's story before the second chapter";
    EXPECT_EQ(2, run.scenes_watched) << "each chapter opens with its scene animation";
    EXPECT_TRUE(run.dialog_over_its_level) << "the first dialog plays over the study";
    // The screens in the order a person meets them.
    const std::vector<std::string> expected = {
        "NewPlayerScreen",         "MainMenuScreen", "ComicsScreen",        "AnimationA3D_Screen", "DialogScreen",
        "ScenarioActionScreen",    "GameScreen",     "GameBreakScreen",     "MainMenuScreen",
        "DiaryScreen",             "MainMenuScreen", "ContinueSavedGameScreen", "GameScreen",
        "LevelCompleteScreen",     "MiniGameScreen", "MiniGameCompleteScreen",  "CampaignScreen",
        "GameScreen",              "MainMenuScreen", "ComicsScreen",        "ConfirmCloseGameScreen"};
    auto at = tops.begin();
    for (const std::string& name : expected) {
        at = std::find(at, tops.end(), name);
        EXPECT_NE(tops.end(), at) << name << " in order among the top screens";
    }
    EXPECT_EQ(int(run.levels.size()) + 1, int(std::count(tops.begin(), tops.end(), "LevelCompleteScreen")) + 1)
        << "one complete screen per level";

    // The player's files: one result per level, and the profiles.
    const auto results_file = find_save(home.path(), "results.bin");
    ASSERT_TRUE(results_file);
    korvo::game::core::ResultsManager results(results_file->string(), 10);
    EXPECT_TRUE(results.load());
    // Beside the ten made-up results to beat that every level starts with.
    EXPECT_EQ(run.levels.size(), results.level_results().size());
    for (const auto& [level, entries] : results.level_results())
        EXPECT_EQ(1, std::count_if(entries.begin(), entries.end(),
                                   [](const auto& entry) { return entry->player_name().view() == korvo::narrow(accented_name); }))
            << level.view();
    EXPECT_TRUE(find_save(home.path(), "profiles.dat")) << "the profiles are saved";
    // Every level was completed, the one left half-way among them: none keeps a saved game
    // in the player's folder (the restart copies lie deeper).
    for (const auto& entry : fs::recursive_directory_iterator(home.path()))
        if (entry.path().filename().string().rfind("level_", 0) == 0 &&
            entry.path().parent_path().parent_path().filename() == "autosave")
            ADD_FAILURE() << "a completed level's saved game stays: " << entry.path();

    for (const std::string& check : soft_checks_outside_allowance(log.text()))
        ADD_FAILURE() << check;
    for (const char* name :
         {"scene_animation", "dialog", "scenario", "start", "half_way", "complete", "comics", "comics_page", "diary"})
        EXPECT_TRUE(fs::exists(shot(name))) << name;
}

} // namespace
