// The renderers' list between the frames that update it.
#include "game/level/game_desktop.h"
#include "game/logic/game/game.h"

#include "game/scene/renderers.h"

#include <memory>
#include <vector>

namespace korvo::game::gui {

void GameDesktop::drop_expired_renderers()
{
    // update_renderers drops them itself, and a renderer's update may be adding others.
    if (m_updating_renderers)
        return;
    // The dropped renderers die only once the list is whole again: a renderer's end may
    // reach back into the desktop (a person's gives the level its pause back).
    std::vector<std::shared_ptr<BasicGameRenderer>> dropped;
    for (auto it = m_renderers.begin(); it != m_renderers.end();) {
        if ((*it)->expired()) {
            dropped.push_back(std::move(*it));
            it = m_renderers.erase(it);
        } else {
            ++it;
        }
    }
    dropped.clear();
}

} // namespace korvo::game::gui
