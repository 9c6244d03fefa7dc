/*
 * Registers the state factories of both search modes and connects a mode to its game and to the
 * packets that announce takes.
 */
#include "game/logic/modes/mode_binding.h"

#include "game/logic/modes/mode_search_differences.h"
#include "game/logic/modes/mode_search_pairs.h"
#include "k/factory.h"

#include "k/log.h"

namespace korvo::game::logic {

void install_search_modes()
{
    factory_of<ModeSearchPairs>();
    factory_of<ModeSearchDifferences>();
}

void attach_play_mode(Game*& mode_game, GamePacketClient& client, Game& game, GamePacketHandler on_take)
{
    soft_check(!mode_game, "!m_game");
    // Set before the sender check, so a mode without a sender can still reach the game when
    // clicked.
    mode_game = &game;
    GamePacketSender* sender = game.packet_sender();
    if (!soft_check(sender != nullptr, "game_packet_sender_"))
        return;
    client.set_sender(sender);
    client.subscribe(game_action_take_obj, std::move(on_take));
}

} // namespace korvo::game::logic
