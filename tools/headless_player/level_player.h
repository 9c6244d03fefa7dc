#pragma once
// Plays one level through a logic::Game the way a player at the screen would: it
// reads what the task list shows, finds the objects that complete the shown elements,
// puts the cursor on a visible pixel of one of them and clicks; now and then it clicks
// beside every wanted object or asks for a tip and follows it; half-way through it
// saves the game, drops it and goes on in a Game restored from the record.
#include <cstdint>
#include <memory>
#include <string>

#include "game/logic/game/game.h"
#include "headless_game_creator.h"
#include "headless_images.h"
#include "k/random.h"

namespace korvo::game::headless {

struct PlayOptions {
    float frame_time = 0.05f;
    // A bad click after this many good ones (0: none), spaced so as not to commit fouls.
    int bad_click_every = 2;
    // A tip whenever one is charged after this many good clicks (0: none).
    int tip_every = 4;
    bool save_midway = true;
    // Frames without progress before the level counts as stuck.
    int stuck_frames = 2000;
};

struct PlayResult {
    bool complete = false;
    // Why the level could not be completed; empty when it was.
    std::string failure;
    int play_mode = logic::Game::play_mode_none;
    int clicks = 0;
    int bad_clicks = 0;
    // Clicks on a wanted object that the game did not take.
    int missed_clicks = 0;
    int tips = 0;
    int fouls = 0;
    int saves = 0;
    int sounds = 0;
    std::int32_t points = 0;
    float play_time = 0.0f;
};

// What the level is played on; it outlives the player.
struct LevelSetup {
    std::string level_path;
    logic::ObjsDataManager catalogue;
    logic::GameCreator::RegisterObjDataFunction register_obj_data;
    logic::GameCreator::RegisterPresentationFunction register_presentation;
    logic::CampaignProgressData* campaign = nullptr;
    ImageCatalogue* images = nullptr;
    std::shared_ptr<logic::GamePacketSender> sender;
};

class LevelPlayer {
public:
    LevelPlayer(const LevelSetup& setup, PlayOptions options) : m_setup(setup), m_options(options) {}

    // Generates the level with the seed and plays it to its end.
    PlayResult play(std::uint32_t seed);

private:
    struct Run;
    std::unique_ptr<HeadlessGameCreator> make_creator() const;

    const LevelSetup& m_setup;
    PlayOptions m_options;
};

} // namespace korvo::game::headless
