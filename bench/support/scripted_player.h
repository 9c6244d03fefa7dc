#pragma once
// A player for the benchmarks that run the game through its window: the logo clicked
// away and a first player named, the comics' "next" pressed, the story pages clicked
// once they have shown a while and the next level chosen on the campaign map, and, for the runs that only need the levels, a
// mini-game closed as won by the developer key (the game's own benchmark times its frames).
#include "level_driver.h"
#include "scripted_game.h"

#include "data_access/config.h"
#include "engine/gui/control.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/text_button.h"
#include "game/flow/comics_screen.h"
#include "game/flow/empty_screen.h"
#include "game/flow/level_complete_screen.h"
#include "game/flow/minigame_host/minigame_screen.h"
#include "game/flow/story/dialog_screen.h"
#include "game/flow/story/scenario_action_screen.h"
#include "game/level/game_desktop.h"
#include "game/level/game_screen.h"
#include "game/logic/game/game.h"
#include "game/menu/campaign_screen.h"
#include "game/menu/level_button.h"
#include "game/menu/menu_screens.h"
#include "game/menu/player_screens.h"
#include "game/shell/game_screen_system.h"
#include "platform/window/keys.h"

#include <algorithm>
#include <functional>

namespace korvo::bench {

namespace level = korvo::game::level;
namespace flow = korvo::game::flow;
using korvo::test::ScriptedGame;

// The level's screen with its objects, when it is on top.
inline level::GameScreen* level_on_top(ScriptedGame& app)
{
    auto* level = app.top<level::GameScreen>();
    return level && level->desktop() && level->desktop()->game().task_list() &&
                   !level->desktop()->game().objs().empty()
               ? level
               : nullptr;
}

// The level's screen with its objects anywhere on the stack: loaded and drawn under
// whatever story it opens with.
inline level::GameScreen* level_in_stack(ScriptedGame& app)
{
    if (!app.game_screen_system())
        return nullptr;
    for (const auto& screen : app.game_screen_system()->stack())
        if (auto* level = dynamic_cast<level::GameScreen*>(screen.get());
            level && level->desktop() && level->desktop()->game().task_list() &&
            !level->desktop()->game().objs().empty())
            return level;
    return nullptr;
}

inline flow::MiniGameScreen* mini_game_on_top(ScriptedGame& app) { return app.top<flow::MiniGameScreen>(); }

// The logo clicked away, the player named when there is none, the menu on top.
inline bool to_menu(ScriptedGame& app)
{
    for (int i = 0; i < 2000; ++i) {
        if (app.top<korvo::game::menu::MainMenuScreen>())
            return true;
        if (app.top<korvo::game::menu::NewPlayerScreen>()) {
            app.input.type("Ann");
            app.input.key(platform::os::vk::enter);
            continue;
        }
        if (app.game_screen_system() && app.game_screen_system()->stack().size() >= 2)
            app.input.click(512, 384);
        else
            app.step();
    }
    return false;
}

inline void click_control(ScriptedGame& app, const korvo::engine::Control& control)
{
    const auto at = control.absolute_position();
    const auto size = control.dimensions();
    const platform::os::Point p = korvo::test::window_point_of_logical(app, {at.x + size.x / 2, at.y + size.y / 2});
    app.input.click(p.x, p.y);
}

// Mini-games are closed as won with the developer key (the cheating switch on).
inline void let_mini_games_be_skipped()
{
    korvo::engine::app_config().set_bool("debug/@cheating", true);
    korvo::engine::app_config().sync_values();
}

// The campaign map on top with its level buttons faded in: a click on the first open
// level's button, as the player goes on from the map. False when no button shows yet.
inline bool click_first_map_level(ScriptedGame& app)
{
    auto* map = app.top<korvo::game::menu::CampaignScreen>();
    if (!map || !map->is_active() || !app.game_screen_system()->changes_empty())
        return false;
    const std::size_t levels = map->level_buttons().size();
    const auto& buttons = map->buttons();
    for (std::size_t i = 0; i < buttons.size() && i < levels; ++i) {
        if (buttons[i]->alpha() != 255.f)
            continue;
        const auto at = buttons[i]->absolute_position();
        const auto size = buttons[i]->dimensions();
        const platform::os::Point p =
            korvo::test::window_point_of_logical(app, {at.x + size.x / 2, at.y + size.y / 2});
        app.input.mouse(platform::os::MessageType::mouse_move, p.x, p.y);
        app.steps(2);
        app.input.click(p.x, p.y);
        return true;
    }
    return false;
}

// Whether a comics or a story page is on top: the frames a player spends reading.
inline bool reading_on_top(ScriptedGame& app)
{
    return app.top<flow::ComicsScreen>() || app.top<flow::DialogScreen>() || app.top<flow::ScenarioActionScreen>();
}

// Steps until done() holds, answering what shows on the way as a reading player does;
// false after limit steps. reading, when given, is told before each step whether the
// step is one of reading (a start-up timer leaves those out).
inline bool step_reading(ScriptedGame& app, const std::function<bool()>& done, int limit,
                         const std::function<void(bool)>& reading = {})
{
    int shown = 0;
    const flow::MiniGameScreen* skipped = nullptr;
    for (int i = 0; i < limit; ++i) {
        if (done()) {
            if (reading)
                reading(false);
            return true;
        }
        if (reading)
            reading(reading_on_top(app));
        ++shown;
        if (auto* comics = app.top<flow::ComicsScreen>()) {
            if (shown % 4 == 0)
                click_control(app, comics->next_button());
        } else if (app.top<flow::DialogScreen>() || app.top<flow::ScenarioActionScreen>()) {
            // Past the page's fade and the half second in which a click skips the story.
            if (shown % 70 == 0) {
                const platform::os::Point centre = korvo::test::window_point_of_logical(app, {512, 384});
                app.input.click(centre.x, centre.y);
            }
        } else if (auto* host = mini_game_on_top(app); host && host != skipped && host->mini_game()) {
            app.input.key(platform::os::vk::letter_a + ('C' - 'A'));
            skipped = host;
        } else if (app.top<korvo::game::menu::CampaignScreen>()) {
            // The map between levels: the next open level is chosen on it.
            if (shown % 10 == 0)
                click_first_map_level(app);
        } else if (app.top<flow::MiniGameCompleteScreen>() || app.top<flow::EmptyScreen>()) {
            if (shown % 20 == 0)
                app.input.key(platform::os::vk::enter);
        }
        app.step();
    }
    if (reading)
        reading(false);
    return done();
}

} // namespace korvo::bench
