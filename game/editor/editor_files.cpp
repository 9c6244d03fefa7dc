// Writing the edited level back to its files, switching the editor to another level,
// the reactions of object states, and the placing of the editor's panel.
#include "game/editor/editor_interface.h"

#include "game/logic/level/level_info.h"
#include "game/logic/level/level_marking_data.h"
#include "game/shell/screen_data.h"

#include <algorithm>

namespace korvo::game::gui {

void EditorInterface::show_left() { not_built("left panel"); }

void EditorInterface::show_right() { not_built("right panel"); }

void EditorInterface::select_shadow_by_name(const std::string& name, bool push)
{
    const auto& names = m_callbacks.shadow_names;
    const auto found = std::find(names.begin(), names.end(), name);
    m_callbacks.shadow_index = found == names.end() ? -1 : int(found - names.begin());
    if (push)
        push_params();
}

logic::LevelDataFiles EditorInterface::level_data_files()
{
    const std::string folder = m_host.level_path ? m_host.level_path().folder_path : std::string();
    return logic::LevelMarkingData::level_data_files(folder);
}

} // namespace korvo::game::gui
