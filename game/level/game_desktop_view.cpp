// The level's view and the adapters of its parts: the cursor through pan and zoom, its
// speed, the camera's scrolling, the cursor's shape, the mirror cursor, the top list of
// renderers above the HUD, the keys, tips and hover hints; what the location changes and
// the level's end (desktop/desktop_locations.cpp, desktop/level_end.cpp) are given.
#include "game/level/game_desktop.h"
#include "game/level/game_interface_by_desktop.h"
#include "game/logic/game/game.h"

#include "data_access/config.h"
#include "engine/gui/events.h"
#include "engine/gui/screen_snapshot.h"
#include "engine/gui/skin.h"
#include "framework/graphics.h"
#include "game/core/campaign/session.h"
#include "game/flow/flow_dialogs.h"
#include "game/gui/cursor_manager.h"
#include "game/level/desktop/desktop_editor.h"
#include "game/level/desktop/desktop_locations.h"
#include "game/level/game_desktop_hosts.h"
#include "game/level/desktop/desktop_renderers.h"
#include "game/level/desktop/level_end.h"
#include "game/level/hud/interface.h"
#include "game/level/view/ambient_sounds.h"
#include "game/level/view/cursor_scroll.h"
#include "game/level/view/mirror_cursor.h"
#include "game/lib/cursor_type.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/map/objs_map.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/objects/shape.h"
#include "game/logic/tasklist/mission.h"
#include "game/scene/ghosts/ghost_renderer.h"
#include "game/scene/obj_renderer.h"
#include "game/shell/game_screens.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/session_controller.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"
#include "platform/os/message_box.h"
#include "platform/window/keys.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace korvo::game::level {

namespace ev = engine::events;
namespace vk = platform::os::vk;
using flow::create_confirm_level_restart_screen;
using logic::GameAction;

namespace {

engine::ConfigValueReadOnly<bool> cfg_cheating("debug/@cheating", false);

} // namespace

// ---- the adapters of the view's parts ----

void GameDesktop::PartHosts::Mirror::draw_cursor(fw::Graphics& graphics, const math::Point2<int>& at)
{
    if (gui::CursorManager* manager = d.m_cursor->cursors())
        manager->draw_cursor(graphics, at);
}

void GameDesktop::PartHosts::End::restore_level_start()
{
    if (d.has_level_info())
        d.m_saves->load_state_for_level_restart();
}

std::shared_ptr<fw::MemoryImage> GameDesktop::PartHosts::End::hud_snapshot()
{
    return d.m_interface ? d.m_interface->render_to_image() : nullptr;
}

void GameDesktop::make_upper_control()
{
    m_upper = std::make_unique<UpperControl>(this);
    // The top list is drawn above everything, but the control takes no pointer: a mask
    // without a visible pixel keeps every hit test below it.
    auto no_hits = std::make_shared<fw::MemoryImage>(1, 1);
    no_hits->Fill(0);
    m_upper->set_input_mask(no_hits);
    m_upper->set_draw_function([this](fw::Graphics& graphics) {
        m_renderers->draw_front_list(graphics);
        m_end->draw_effect(graphics);
    });
}

// ---- the cursor ----

void GameDesktop::set_zoom(float scale) { m_desktop_view->set_view({0.0f, 0.0f, scale, scale}); }
math::Point2<int> GameDesktop::cursor_pos() const { return m_desktop_view->cursor_pos(); }
math::Point2F GameDesktop::cursor_pos_f() const { return m_desktop_view->cursor_pos_f(); }

ScrollArea GameDesktop::PartHosts::View::scroll_area() const
{
    const math::RectI free = d.free_rect();
    return {free.left, free.top, free.right, free.bottom};
}

std::shared_ptr<logic::MaterialObj> GameDesktop::obj_under_cursor() const
{
    if (!m_game->created())
        return nullptr;
    return m_game->objs_map().find_obj(*m_game, cursor_pos_f());
}

AmbientSounds* GameDesktop::ambient_sounds() const { return m_ambient.get(); }
DesktopLocations& GameDesktop::locations() const { return *m_locations; }
LevelEnd& GameDesktop::level_end() const { return *m_end; }

int GameDesktop::PartHosts::Cursor::screen_cursor_number() const
{
    shell::ScreenSystem* system = shell::screen_system();
    return system ? system->cursor_number() : 0;
}

int GameDesktop::PartHosts::Cursor::hud_cursor_type() const
{
    return d.m_interface ? d.m_interface->hovered() : lib::no_cursor_type;
}

int GameDesktop::PartHosts::Cursor::location_cursor_type() const { return d.m_locations->cursor_type(); }

bool GameDesktop::PartHosts::Cursor::hittable_ghost_under_cursor() const
{
    const math::Point2<int> at = d.cursor_pos();
    const math::Point2F point{float(at.x), float(at.y)};
    for (const auto& ghost : d.living_ghosts())
        if (ghost->is_clickable() && ghost->hit_test(point))
            return true;
    return false;
}

bool GameDesktop::PartHosts::Cursor::fouls_hide_cursor() const
{
    return d.m_session && d.m_session->fouls().type == core::FoulsSettings::cursor_hide;
}

// ---- the frame ----

void GameDesktop::start_view_parts()
{
    m_end->reset();
    m_desktop_view->start();
    m_locations->start(has_level_info());
    m_tips->reset();
}

void GameDesktop::update_view(bool run_logic, float dt)
{
    m_desktop_view->update_mouse_from_source();
    if (run_logic) {
        m_desktop_view->update_cursor_speed(dt);
        m_locations->update();
        m_tips->update_hover_tip();
    }
    m_desktop_view->update_scroll(run_logic, dt);
    m_cursor->update(run_logic);
    m_ambient->update(run_logic);
    m_end->update_effect(dt);
}

void GameDesktop::draw_zoomed(fw::Graphics& graphics, const ViewRect& v)
{
    // The scene draws into a picture of the desktop's size in memory, which is then drawn
    // scaled into the target: the same on the device and in software. Only the part of
    // the scene that lands on the desktop is drawn, cleared and stretched, so a magnified
    // frame costs little more than a plain one.
    const int width = dimensions().x, height = dimensions().y;
    const auto clamp_to = [](float value, int limit) { return std::clamp(static_cast<int>(value), 0, limit); };
    const int left = clamp_to(std::floor(-v.x / v.w), width);
    const int top = clamp_to(std::floor(-v.y / v.h), height);
    const int right = clamp_to(std::ceil((float(width) - v.x) / v.w), width);
    const int bottom = clamp_to(std::ceil((float(height) - v.y) / v.h), height);
    if (right <= left || bottom <= top)
        return;
    if (!m_zoom_image || m_zoom_image->GetWidth() != width || m_zoom_image->GetHeight() != height)
        m_zoom_image = std::make_shared<fw::MemoryImage>(width, height);
    std::uint32_t* bits = m_zoom_image->GetBits();
    for (int y = top; y < bottom; ++y)
        std::fill_n(bits + std::size_t(y) * std::size_t(width) + std::size_t(left), right - left, 0u);
    {
        fw::Graphics target(m_zoom_image.get());
        target.SetClipRect(left, top, right - left, bottom - top);
        draw_renderers(target);
    }
    m_zoom_image->BitsChanged();
    const auto rounded = [](float value) { return static_cast<int>(std::floor(value + 0.5f)); };
    const int x0 = rounded(v.x + float(left) * v.w), y0 = rounded(v.y + float(top) * v.h);
    const int x1 = rounded(v.x + float(right) * v.w), y1 = rounded(v.y + float(bottom) * v.h);
    graphics.DrawImage(m_zoom_image.get(), fw::Rect(x0, y0, x1 - x0, y1 - y0),
                       fw::Rect(left, top, right - left, bottom - top));
}

std::optional<math::Point2F> GameDesktop::mirror_cursor_point() const
{
    if (!m_mirror->is_active())
        return std::nullopt;
    return m_mirror->mirrored_point();
}

// ---- keys ----

bool GameDesktop::on_view_key(const ev::Event& event)
{
    if (event.is_consumed())
        return false;
    if (const auto* release = dynamic_cast<const engine::KeyReleaseEvent*>(&event)) {
        if (release->key() == vk::left)
            m_desktop_view->set_left_key(false);
        else if (release->key() == vk::right)
            m_desktop_view->set_right_key(false);
        return false;
    }
    const auto* press = dynamic_cast<const engine::KeyPressEvent*>(&event);
    if (!press)
        return false;
    // The level editor's keys first: in editor mode some letters are the editor's.
    if (m_editor->on_key(press->key()))
        return true;
    switch (press->key()) {
    case vk::escape:
        if (!m_show_break_notify)
            return false;
        m_show_break_notify();
        return true;
    case vk::space:
        if (m_show_pause_notify)
            m_show_pause_notify();
        return false;
    case vk::left: m_desktop_view->set_left_key(true); return false;
    case vk::right: m_desktop_view->set_right_key(true); return false;
    default: m_developer_keys->on_key_press(press->key(), press->is_key_down(vk::control)); return false;
    }
}

bool GameDesktop::PartHosts::Keys::developer_keys_on() const { return cfg_cheating.get(); }

bool GameDesktop::PartHosts::Keys::complete_level_now()
{
    if (d.m_game->mode() != logic::Game::game || !d.m_game->mission())
        return false;
    d.m_game->mission()->do_complete();
    d.m_end->set_complete_allowed();
    return true;
}

bool GameDesktop::PartHosts::Keys::fail_level_now()
{
    // The letter is the editor's redo in editor mode; in play it fails the level, for
    // trying the mission-failed screens without losing every foul.
    if (!d.m_editor->editor() || d.m_game->mode() != logic::Game::game || !d.m_game->mission())
        return false;
    d.m_game->mission()->set_state_3();
    return true;
}

bool GameDesktop::PartHosts::Keys::editor_control_focused() const { return d.m_editor->control_focused(); }

void GameDesktop::PartHosts::Keys::save_texts()
{
    platform::MessageBoxRequest box;
    box.title = "Message";
    box.text = "Texts has been saved.";
    platform::show_message_box(box);
    if (const engine::Skin* skin = engine::skin())
        skin->save_texts();
}

// ---- the level's end ----

void GameDesktop::set_level_complete_notify(Notify n) { m_end->set_level_complete_notify(std::move(n)); }
void GameDesktop::set_mission_failed_notify(Notify n) { m_end->set_mission_failed_notify(std::move(n)); }
void GameDesktop::set_leave_level_notify(Notify n) { m_end->set_leave_level_notify(std::move(n)); }

// ---- tips and hover hints ----

void GameDesktop::show_tip_not_available() { m_tips->show_tip_not_available(); }
void GameDesktop::show_tip_on_objs(const logic::TipActions& objs) { m_tips->show_tip_on_objs(objs); }

// ---- the level's end ----

std::shared_ptr<fw::MemoryImage> GameDesktop::snapshot()
{
    auto image = std::make_shared<fw::MemoryImage>(std::max(1, dimensions().x), std::max(1, dimensions().y));
    image->Fill(0);
    {
        fw::Graphics target(image.get());
        draw_scene(target, false);
    }
    image->BitsChanged();
    return image;
}

void GameDesktop::confirm_level_restart()
{
    // The dialog closes itself and restarts the level through the view's restarter.
    push_modal_screen(create_confirm_level_restart_screen(&m_hosts->end));
}

} // namespace korvo::game::level
