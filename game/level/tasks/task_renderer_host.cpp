/*
 * Gates an item's hint: item, game and host are tested before the charge, since that step calls
 * the game and its refusal the host.
 */
#include "game/level/tasks/task_renderer_host.h"

#include "game/logic/game/game.h"

namespace korvo::game::level {

TaskRendererHost* host_for_charged_hint(scene::GameInterface& scene, int item)
{
    logic::Game* game = scene.game();
    TaskRendererHost* host = task_renderer_host(scene);
    if (item < 0 || !game || !host)
        return nullptr;
    if (!game->tip_charged()) {
        host->show_tip_not_available();
        return nullptr;
    }
    return host;
}

} // namespace korvo::game::level
