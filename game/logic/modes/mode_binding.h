#pragma once
// What both search modes do to join their level: remember the game and hear every
// take announced on its packet sender; and find the level's task list as the kind
// the mode works with.
#include "game/logic/game/game.h"
#include "game/logic/objects/game_packets.h"
#include "k/log.h"

namespace korvo::game::logic {

// Registers the factories of the search modes' states, which the Game makes and reads
// back by their record names. Once per process, before a level of those modes.
void install_search_modes();

// Sets mode_game and subscribes on_take to game_action_take_obj; without a sender the
// mode stays deaf and "game_packet_sender_" is logged.
void attach_play_mode(Game*& mode_game, GamePacketClient& client, Game& game, GamePacketHandler on_take);

// The level's task list as List, or null with a logged check when there is no game or
// the list is of another kind.
template <class List>
List* play_mode_task_list(const Game* game)
{
    if (!soft_check(game != nullptr, "m_game"))
        return nullptr;
    auto* list = dynamic_cast<List*>(game->task_list().get());
    soft_check(list != nullptr, "tasks_list");
    return list;
}

} // namespace korvo::game::logic
