// The members the desktop builds after its HUD that are not parts of their own: the
// marking editor (a developer's tool) and the tutor; and the editor's switch to another
// level.
#include "game/level/game_desktop.h"
#include "game/level/game_interface_by_desktop.h"
#include "game/level/desktop/desktop_looks.h"

#include "data_access/config.h"
#include "game/core/campaign/session.h"
#include "game/editor/editor_context.h"
#include "game/level/desktop/desktop_editor.h"
#include "game/level/hud/interface.h"
#include "game/level/level_tutor.h"
#include "game/logic/game/game.h"
#include "k/log.h"

namespace korvo::game::level {

namespace {

// The marking editor is a developer's tool.
engine::ConfigValueReadOnly<bool> cfg_cheating_editor("debug/@cheating", false);

} // namespace

// The members the desktop builds after its HUD: the marking editor (a developer's tool),
// the tutor, the lighting on the desktop.
void GameDesktop::make_looks_members()
{
    make_editor();
    m_tutor = std::make_unique<Tutor>(*this);
    m_looks->make_lighting(this);
}

// The level editor exists only for a developer; the bridge to its dialog always, so that
// F5 can show the dialog before the editor is entered.
void GameDesktop::make_editor()
{
    if (!cfg_cheating_editor.get())
        return;
    editor::EditorHost host{*this, *m_scene, [this](int id) { send_simple_packet(id); },
                    [this] {
                        if (m_interface)
                            m_interface->update_panels(0.0f);
                    },
                    [this] { return m_level_info; }};
    host.objs_data_reader = [this] { return m_objs_data_reader.get(); };
    host.update_renderers = [this](float seconds) { update_renderers(seconds); };
    host.campaign = [this]() -> core::CampaignBase* { return m_session ? m_session->campaign() : nullptr; };
    host.switch_level = [this](std::shared_ptr<const shell::LevelPath> level) { editor_switch_level(level); };
    m_editor->make_editor(std::move(host));
}

void GameDesktop::editor_switch_level(const std::shared_ptr<const shell::LevelPath>& level)
{
    if (!soft_check(m_game->mode() == logic::Game::editor, "m->game.mode() == Game::editor"))
        return;
    if (!soft_check(level && level->folder_path != m_level_info.folder_path,
                    "level_info && *level_info != game_stage()"))
        return;
    // The level is set up anew as a restart does, from the other level's data; the
    // game keeps its editor mode, so no saved game of the level is restored.
    reset_level();
    m_level_info = *level;
    shell::GameScreenData data(level);
    data.load();
    set_level(data);
}

scene::Lighting* GameDesktop::lighting() const { return m_looks->lighting(); }

} // namespace korvo::game::level
