/*
 * Passes the level's drawing, presses, keys and frame updates on to the editor overlay and the
 * dialog bridge. The constructor makes the bridge, and make_editor() later adds the overlay and
 * connects the two. Until then the calls meant for the overlay do nothing and the queries that
 * need it answer false, while on_key() and update() still reach the bridge.
 */
#include "game/level/desktop/desktop_editor.h"

#include "framework/graphics.h"
#include "game/editor/editor_dll.h"
#include "game/editor/editor_interface.h"
#include "game/logic/game/game.h"
#include "game/logic/level/plane.h"
#include "game/logic/map/objs_map.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/scene/renderers.h"

namespace korvo::game::level {

DesktopEditor::DesktopEditor(DesktopEditorHost& host) : m_host(host), m_dll(std::make_unique<editor::EditorDll>()) {}

// Defined here because the header only forward-declares the two owned classes, and unique_ptr
// needs the complete types to delete them.
DesktopEditor::~DesktopEditor() = default;

void DesktopEditor::make_editor(editor::EditorHost services)
{
    m_editor = std::make_unique<editor::EditorInterface>(std::move(services));
    m_editor->hide();
    m_editor->disable();
    m_dll->set_callbacks(m_editor->bind_callbacks());
}

bool DesktopEditor::editor_mode() const { return m_host.editor_game().mode() == logic::Game::editor; }

void DesktopEditor::fill_background(fw::Graphics& graphics) const
{
    if (!editor_mode())
        return;
    // The saved state keeps the grey, the draw mode and the colorize switch from carrying over
    // into what is drawn next.
    graphics.PushState();
    graphics.SetDrawMode(fw::DRAWMODE_NORMAL);
    graphics.SetColorizeImages(false);
    graphics.SetColor(fw::Color(200, 200, 200));
    graphics.FillRect(0, 0, int(logic::logical_screen_width()), int(logic::logical_screen_height()));
    graphics.PopState();
}

void DesktopEditor::draw_debug(fw::Graphics& graphics)
{
    if (m_editor)
        m_editor->draw_debug(graphics);
}

bool DesktopEditor::plane_drawn(std::int32_t plane) const
{
    return m_editor && scene::passes_editor_plane(plane, m_editor->current_plane());
}

bool DesktopEditor::press_on_level() const
{
    // The point test counts only while the panel is visible, so a hidden panel does not swallow
    // presses over its place.
    return m_editor && !(m_editor->is_visible() && m_editor->is_point_inside(m_host.editor_mouse()));
}

void DesktopEditor::context_click_at(const math::Point2F& point)
{
    if (!m_editor)
        return;
    logic::Game& game = m_host.editor_game();
    // The pointers are weak: an object already gone locks to null and is skipped, like one that is
    // not dynamic.
    for (const std::weak_ptr<logic::MaterialObj>& found : game.objs_map().find(game, point)) {
        const auto dyn = std::dynamic_pointer_cast<logic::DynamicObj>(found.lock());
        if (!dyn)
            continue;
        // A disabled object (one that waits for another) is enabled while the editor
        // takes the selection, so that it stands in its state's place.
        const bool was_disabled = dyn->disable_count() != 0;
        if (was_disabled)
            dyn->enable(true);
        m_editor->refresh_selection();
        if (was_disabled)
            dyn->enable(false);
    }
}

void DesktopEditor::on_select_press()
{
    if (m_editor)
        m_editor->on_select_press();
}

void DesktopEditor::on_select_release()
{
    if (m_editor)
        m_editor->on_select_release();
}

void DesktopEditor::on_context_press()
{
    if (m_editor)
        m_editor->on_context_press();
}

void DesktopEditor::on_context_release()
{
    if (m_editor)
        m_editor->on_context_release();
}

// The overlay goes as a pointer that may be null, so keys are still handled before make_editor().
bool DesktopEditor::on_key(int key) { return editor::handle_editor_key(key, m_editor.get(), *m_dll); }

bool DesktopEditor::control_focused() const { return m_editor && m_editor->control_focused(); }

void DesktopEditor::update() { m_dll->update(); }

} // namespace korvo::game::level
