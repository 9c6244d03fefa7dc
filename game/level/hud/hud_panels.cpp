#include "game/level/hud/hud_panels.h"

#include "game/logic/game/game.h"

namespace korvo::game::gui {

TaskListInterface::TaskListInterface(InterfaceHost& host, std::string skin_path)
    : m_host(host), m_skin_path(std::move(skin_path))
{
}

void TaskListInterface::on_task_list_set() { m_shown = m_host.game().task_list(); }

} // namespace korvo::game::gui
