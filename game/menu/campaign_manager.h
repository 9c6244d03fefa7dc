#pragma once
// The campaign's level-action runner. A campaign level is an ordered list of actions
// (story dialogs, scenario scenes, mini-games, the hidden-object game, comics, scene
// animations); playing the level is playing that list from the player's current
// action to its end. For the current level of the logged-in player the runner opens
// the screen of the current action, waits for that screen's notify, records the action
// in the player's progress and opens the next one; when the list is done it leaves the
// level and, in campaigns of level groups, starts the next unfinished level of the group.
//
// The campaign map and the trophy room each own one for their lifetime:
//
//   CampaignManager runner(controller);
//   runner.set_level_finished_notify([this] { refresh_map(); });
//   runner.start_level(level_id);
#include <cstdint>
#include <functional>
#include <memory>

#include "k/str_dup.h"

namespace korvo::game::core {
class CampaignProgressBase;
}
namespace korvo::game::shell {
class ScreensBackgroundCreator;
class SessionControllerBase;
} // namespace korvo::game::shell

namespace korvo::game::menu {

// How far the player's skipping reaches: actions whose rank is at most the runner's
// skip level are completed without their screen. Mini-games and games are never skipped.
int level_action_skip_rank(std::int32_t action_type);

class CampaignManager {
public:
    explicit CampaignManager(shell::SessionControllerBase& controller);
    ~CampaignManager();
    CampaignManager(const CampaignManager&) = delete;
    CampaignManager& operator=(const CampaignManager&) = delete;

    // Starts or resumes the level at its current action. An empty id is ignored.
    void start_level(StrDup level_id);
    // Run when a level's list is done and other levels remain playable.
    void set_level_finished_notify(std::function<void()> notify);
    // Run after a dialog reported a text.
    void set_dialog_text_notify(std::function<void()> notify);

    // The logged-in player's progress, or null (logged "player").
    core::CampaignProgressBase* campaign_progress() const;
    shell::ScreensBackgroundCreator& background_creator();
    int skip_level() const;
    // True once the player has left a level's screens for the map (the HUD's campaign
    // button, a mini-game's close) until a level starts again.
    bool level_left_by_player() const;

private:
    struct Impl;
    std::shared_ptr<Impl> m;
};

} // namespace korvo::game::menu
