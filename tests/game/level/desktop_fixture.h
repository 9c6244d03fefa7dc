/*
 * Gives level tests a desktop that runs on a real session and records what happens on it. The
 * constructor sizes the root, starts the session, writes the empty level and subscribes to the
 * session's actions; a test then calls open() to build the desktop. Action ids gather in seen and
 * sound names in sounds, and open() clears both once the desktop is up, so they hold only what the
 * test itself causes. The desktop works on the session, so it is taken down first.
 */
#pragma once
// A level desktop on a headless application's screen, with a session whose player is
// logged in, an empty level description in the program folder, and every game action
// that reaches the session's subscribers recorded in order.
#include "engine/button_fixture.h"
#include "game/core/campaign/session.h"
#include "game/fixtures/level_desktop.h"
#include "game/level/game_desktop.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace korvo::test {

namespace level = korvo::game::level;
namespace shell = korvo::game::shell;
namespace logic = korvo::game::logic;
namespace core = korvo::game::core;

class LevelDesktop : public ButtonScreen {
protected:
    LevelDesktop()
    {
        root().set_dimensions({1024, 768});
        session = start_level_session(profiles, (dir / "saves/profiles.dat").string(), save_root + "/");
        write_level("levels/empty");
        // Subscribes once per id from 0 up to and including this one; an action with a greater id
        // would not be recorded.
        for (int id = 0; id <= logic::game_action_click_on_objs_enabled; ++id)
            connections.push_back(session->packet_sender().subscribe(id, [this](const logic::GameAction& a) {
                // The request for the packet sender is left out, so it does not show between the
                // actions a test compares.
                if (a.id() != logic::game_action_get_packet_sender)
                    seen.push_back(a.id());
                // With veto_clicks set, the fixture answers the query as a subscriber would, by
                // writing false into its payload; a query without one is left alone.
                if (a.id() == logic::game_action_click_allowed_query && veto_clicks)
                    if (auto* allowed = a.data<logic::GameActionData_ClickAllowed>())
                        allowed->value = false;
            }));
    }
    ~LevelDesktop() override
    {
        // The handlers capture this fixture and the sender belongs to the session, so they are
        // unsubscribed after the desktop is gone and before the session is.
        desktop.reset();
        for (const auto& c : connections)
            session->packet_sender().unsubscribe(c);
        session.reset();
    }
    static void write_level(const std::string& path) { write_empty_level(path); }
    shell::GameScreenData level_data(const std::string& name = "empty", const std::string& folder = "levels/empty")
    {
        return empty_level_data(name, folder);
    }
    // A desktop on the screen's root with the level set up.
    level::GameDesktop& open(const std::string& name = "empty", const std::string& folder = "levels/empty")
    {
        // The old desktop goes before the new one is built, so two never share the root and the
        // session. A reference from an earlier open() is dead from here on.
        desktop.reset();
        desktop = open_level_desktop(&root(), *session, level_data(name, folder), {1024, 768},
                                     [this](const std::string& name) { sounds.push_back(name); });
        seen.clear();
        sounds.clear();
        return *desktop;
    }
    std::string saved_game_path(const char* level_id = "empty") { return session->saved_game_path(StrDup(level_id)); }

    std::string save_root = (dir / "saves_root").string();
    core::ProfilesList profiles;
    std::unique_ptr<core::SingleSession> session;
    std::unique_ptr<level::GameDesktop> desktop;
    std::vector<logic::GamePacketConnection> connections;
    std::vector<int> seen;
    std::vector<std::string> sounds;
    bool veto_clicks = false;
};

} // namespace korvo::test
