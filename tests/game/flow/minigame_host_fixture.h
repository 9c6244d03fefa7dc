/*
 * Runs the mini-game host inside a test application with a fake game whose doings can be read
 * after it is gone. The constructor writes the registry and the skin, start_game() brings the
 * application up and subscribes to three packets, and open() pushes a screen and steps until its
 * game is in place. Settings and game write into one FakeRecord, which a test also uses to steer
 * them: setting won or cursor takes effect in the following steps. Files of a test's own must be
 * written before start_game().
 */
#pragma once
// The mini-game host's tests' fixture: a game application with a registry, a skin, a
// fake game registered for one type and the packets the host sent.
#include "game/flow/minigame_host/minigame_registry.h"
#include "game/flow/minigame_host/minigame_screen.h"
#include "game/flow/minigame_host/minigame_screen_data.h"

#include "data_access/xml_attributes_reader.h"
#include "game/core/campaign/session.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/minigames/frame/mini_game.h"
#include "game/minigames/frame/mini_game_factory.h"
#include "game/shell/game_app_fixture.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/session_controller.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korvo::test::mini_host {

namespace shell = korvo::game::shell;
namespace flow = korvo::game::flow;
namespace minigames = korvo::game::minigames;
namespace gui = korvo::game::gui;

// What every fake game did, kept past its end.
struct FakeRecord {
    int created = 0;
    int destroyed = 0;
    int presses = 0;
    bool won = false;
    std::string cursor; // asked for in every update
    std::string loaded_entry;
};

class FakeSettings : public minigames::MiniGameSettingsBase {
public:
    explicit FakeSettings(FakeRecord& record) : m_record(record) {}
    void load(const korvo::engine::XmlReader& reader, const std::string& entry) override
    {
        // The entry and one attribute joined show both which node was loaded and that it could be
        // read: entry fake_0 with colour='red' gives "fake_0:red".
        m_record.loaded_entry = entry + ":" + reader.value(entry + "/@colour");
    }

private:
    FakeRecord& m_record;
};

class FakeGame : public minigames::MiniGameBase {
public:
    explicit FakeGame(FakeRecord& record) : m_record(record) {}
    ~FakeGame() override { ++m_record.destroyed; }
    void create(const SettingsPtr&, const PrecomputePtr&) override { ++m_record.created; }
    void draw(fw::Graphics&) override {}
    bool complete() override { return m_record.won; }

protected:
    void on_update(float) override
    {
        // An empty cursor means that the game asks for none, which is the state a test starts in.
        if (!m_record.cursor.empty())
            set_cursor(m_record.cursor);
    }
    void on_select_press() override { ++m_record.presses; }
    void on_select_release() override {}
    void on_context_press() override {}
    void on_context_release() override {}

private:
    FakeRecord& m_record;
};

// The fake takes the walk's type, so whatever the host looks up by type, such as the help text, is
// the walk's.
constexpr int fake_type = minigames::mini_game_walk;

struct MiniGameHostFixture : korvo::test::GameFixture {
    flow::MiniGamesRegistryReset registry;
    // Must stay declared before fake and app: members die in reverse order, and a fake game still
    // held by the application counts its end in here.
    FakeRecord record;
    minigames::MiniGameTypeRegistration fake{fake_type, [this] { return std::make_unique<FakeGame>(record); },
                                             [this] { return std::make_shared<FakeSettings>(record); }};
    std::unique_ptr<korvo::test::TestGame> app;
    std::map<int, int> packets;
    std::vector<korvo::game::logic::GamePacketConnection> connections;

    MiniGameHostFixture()
    {
        write("data/logic/levels/mini_games.xml",
              "<mini_games><fake_0 screen_skin_name='FakeScreen' colour='red'/><bare_0/></mini_games>");
        write("data/skin_en.xml", "<menu><FakeScreen><mini_game_skip readiness_time='0.5'/></FakeScreen></menu>");
    }
    ~MiniGameHostFixture() override
    {
        // The handlers write into packets, which is destroyed before app, so they are taken off
        // first. A test that never called start_game() has no application and nothing to
        // unsubscribe.
        if (app)
            for (const auto& c : connections)
                session().packet_sender().unsubscribe(c);
    }
    korvo::game::core::Session& session() { return shell::session_controller()->session(); }
    void start_game()
    {
        app = start();
        app->step();
        for (int id : {korvo::game::logic::game_action_mini_game_complete, korvo::game::logic::game_action_mini_game_help,
                       korvo::game::logic::game_action_pipe_tutor_event})
            connections.push_back(
                session().packet_sender().subscribe(id, [this, id](const korvo::game::logic::GameAction&) {
                    // An id that was never sent reads as 0 through operator[], so tests can
                    // compare without a lookup.
                    ++packets[id];
                }));
    }
    // A screen on top of the stack, its resources ready.
    std::shared_ptr<flow::MiniGameScreen> open(int type, const std::string& id)
    {
        auto screen = std::make_shared<flow::MiniGameScreen>(*flow::make_mini_game_screen_data(type, id));
        shell::push_modal_screen(screen);
        steps(3);
        return screen;
    }
    void steps(int n) { app->steps(n); }
    shell::ScreenSystem& screens() { return *app->game_screen_system(); }
};

} // namespace korvo::test::mini_host
