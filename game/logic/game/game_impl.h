#pragma once
// The private part of the Game, shared by its source files.
#include <memory>
#include <string>
#include <vector>

#include "game/logic/game/game.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/map/objs_map.h"

namespace korvo::game::logic {

class ObjsTooltipsManager;

struct Game::Impl {
    explicit Impl(Game& g) : game(g) {}

    // Packets 58 and 78: the marking's dynamic-object records over the live objects.
    void reapply_dyn_objs();
    // Packet 69: what the shown element needs appears.
    void on_task_element_shown(const GameAction& action);
    // The developer check that every task object can be clicked (debug switch).
    void check_complete_ability();

    Game& game;
    LevelObjsMap objs_map;
    std::string cursor = "pointer";
    bool complete_ability_checked = false;
    std::vector<std::weak_ptr<TaskElementManagerBase>> managers;
    std::vector<TaskElementProgressPair> kept_progress;
    std::weak_ptr<ObjsTooltipsManager> tooltips;
    LevelMarkingData marking;
    // Refilled by every task_elements_progress call.
    mutable std::vector<TaskElementProgressPair> progress;
};

} // namespace korvo::game::logic
