#include "game/level/hud/hud_panels.h"

#include "game/logic/game/game.h"
#include "game/logic/tasklist/task_list.h"

namespace korvo::game::gui {

TaskListInterface::TaskListInterface(InterfaceHost& host, std::string skin_path)
    : m_host(host), m_skin_path(std::move(skin_path))
{
}

void TaskListInterface::on_task_list_set() { m_shown = m_host.game().task_list(); }

void TaskListInterface::update()
{
    if (const std::shared_ptr<logic::TaskList> list = m_host.game().task_list())
        list->fill_output_group_0();
}

} // namespace korvo::game::gui
