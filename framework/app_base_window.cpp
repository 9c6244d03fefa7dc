// The application's main window: making it over the renderer, screen modes, the
// window's messages and the cursor.
#include "framework/app_base.h"

#include "framework/d3d_image.h"
#include "framework/d3d_interface.h"
#include "framework/widget_manager.h"

#include "k/log.h"
#include "platform/window/keys.h"
#include "platform/os/message_box.h"
#include "platform/window/system_info.h"

#include <algorithm>
#include <numeric>

namespace fw {

namespace {
korvo::LogChannel log_window("fw.app", korvo::log_kind_info);
namespace vk = platform::os::vk;
// Set while the renderer is made again at the window's size (main thread only).
bool g_refitting_renderer = false;
} // namespace

bool AppBase::is_widescreen() const
{
    const int g = std::gcd(m_width, m_height);
    return g == 0 || m_width / g != 4 || m_height / g != 3;
}

void AppBase::drop_window()
{
    m_widget_manager->set_target_image(nullptr);
    {
        std::lock_guard lock(m_renderer_lock);
        if (m_renderer)
            m_renderer->release_device();
        m_renderer.reset();
    }
    m_window.reset();
}

bool AppBase::MakeWindow()
{
    if (m_window)
        drop_window();
    if (m_full_width > 0) {
        m_width = m_full_width;
        m_height = m_full_height;
        m_full_width = m_full_height = 0;
    }
    m_view_offset = {};
    if (m_narrowed && m_view_width > 0 && m_view_height > 0) {
        m_full_width = m_width;
        m_full_height = m_height;
        m_view_offset = {(m_full_width - m_view_width) / 2, (m_full_height - m_view_height) / 2};
        m_width = m_view_width;
        m_height = m_view_height;
    }

    platform::os::WindowOptions options;
    options.title = m_title;
    options.width = m_width;
    options.height = m_height;
    options.opengl = m_want_device;
    // The renderer never asks its device for a depth buffer, so the window has none.
    options.depth_bits = 0;
    const bool windowed = m_windowed || m_playing;
    options.fullscreen = !windowed;
    if (windowed) {
        const platform::os::Rect work = platform::os::work_area();
        // A window dragged partly off the screen has a negative place: that is pulled
        // inside too; -1 alone means none.
        if (m_preferred_x != -1 && m_preferred_y != -1 && work.width > 0) {
            // Kept 4 pixels inside the work area on every side.
            options.x = std::clamp(m_preferred_x, work.x + 4, std::max(work.x + 4, work.x + work.width - m_width - 4));
            options.y = std::clamp(m_preferred_y, work.y + 4, std::max(work.y + 4, work.y + work.height - m_height - 4));
        } else if (work.width > 0) {
            options.x = work.x + (work.width - m_width) / 2;
            options.y = work.y + int((work.height - m_height) * 0.382);
        }
    }
    m_window = platform::os::Window::create(options);
    m_physically_windowed = windowed;
    if (!m_window || !InitDeviceInterface()) {
        if (m_shutdown)
            return false;
        // Nothing of the failed attempt stays: no full-screen window over the message.
        drop_window();
        // A device that fails in one mode may work in the other: try it once, unless a
        // mode is forced or a playback fixes it.
        if (++m_device_failures == 1 && !m_force_fullscreen && !m_force_windowed && !m_playing) {
            log_window.entry() << "The device cannot be made " << (windowed ? "in a window" : "full screen")
                               << "; trying " << (windowed ? "full screen" : "a window") << std::endl;
            m_windowed = !windowed;
            return MakeWindow();
        }
        m_device_failures = 0;
        m_force_windowed = true;
        m_windowed = true;
        platform::MessageBoxRequest box;
        box.title = "You need 3D Acceleration";
        box.text = "This application requires 3D Acceleration to run.";
        platform::show_message_box(box);
        Shutdown();
        return false;
    }
    m_device_failures = 0;
    m_active = m_window->is_active();
    m_physically_minimized = false;
    if (m_minimized)
        m_minimized = false;
    m_widget_manager->MarkAllDirty();
    // The window's timers, hover rest and double clicks run on the application's clock.
    if (m_clock)
        m_window->set_clock(m_clock);
    m_window->set_timer(main_timer_id, std::max(1, m_frame_time));
    return true;
}

bool AppBase::InitDeviceInterface()
{
    const platform::os::Point client = m_window->client_size();
    if (m_want_device) {
        auto renderer = std::make_shared<D3DInterface>(this);
        const platform::os::Point drawable = m_window->drawable_size();
        if (!renderer->init_window(m_window->native(), m_physically_windowed, drawable.x, drawable.y))
            return false;
        {
            // A loader thread letting an image go reads it under this lock.
            std::lock_guard lock(m_renderer_lock);
            m_renderer = renderer;
        }
        m_refresh_rate = renderer->refresh_rate() > 0 ? renderer->refresh_rate() : m_refresh_rate;
        m_widget_manager->set_target_image(renderer->screen_image());
    }
    RecordDisplaySync();
    update_presentation();
    (void)client;
    return true;
}

// The mapping of window pixels onto the logical screen: the renderer's presentation
// rectangle (back-buffer pixels) scaled to the client size, or without a renderer the
// logical screen fitted into the client area the way the renderer fits it.
//
// A window need not have the size it was asked for: an X server without a window
// manager does not grant full screen, and the window stays as it was. The back buffer
// then no longer matches the drawable, so the frame would be cut off (or stretched out
// of shape) and clicks would land beside what they aim at: the renderer is made again
// at the drawable's real size, and letterboxes the logical screen inside it.
void AppBase::update_presentation()
{
    if (!m_window)
        return;
    const platform::os::Point client = m_window->client_size();
    if (client.x < 1 || client.y < 1)
        return;
    const Rect fitted = fw::presentation_rect(m_width, m_height, client.x, client.y);
    platform::os::Rect presentation{fitted.x, fitted.y, fitted.width, fitted.height};
    if (m_renderer) {
        const platform::os::Point drawable = m_window->drawable_size();
        if (!g_refitting_renderer && drawable.x >= 1 && drawable.y >= 1 &&
            (drawable.x != m_renderer->client_width() || drawable.y != m_renderer->client_height())) {
            log_window.entry() << "The window's drawable is " << drawable.x << "x" << drawable.y
                               << ", the frame was " << m_renderer->client_width() << "x"
                               << m_renderer->client_height() << ": the renderer is made again at the window's size"
                               << std::endl;
            // Making the renderer sets the mapping through here again, at the new size.
            g_refitting_renderer = true;
            m_widget_manager->set_target_image(nullptr);
            {
                std::lock_guard lock(m_renderer_lock);
                m_renderer->release_device();
                m_renderer.reset();
            }
            const bool made = InitDeviceInterface();
            g_refitting_renderer = false;
            if (!made) {
                // The device refuses the new size: the window is made again, with the
                // fallbacks of a device that cannot be made.
                MakeWindow();
                return;
            }
            m_widget_manager->MarkAllDirty();
            ApplyCursor();
            return;
        }
        const Rect& p = m_renderer->presentation_rect();
        const int bw = m_renderer->client_width(), bh = m_renderer->client_height();
        if (bw < 1 || bh < 1)
            return;
        presentation = {int(int64_t(p.x) * client.x / bw), int(int64_t(p.y) * client.y / bh),
                        int(int64_t(p.width) * client.x / bw), int(int64_t(p.height) * client.y / bh)};
    }
    m_widget_manager->set_mapping({0, 0, m_width, m_height}, presentation);
}

void AppBase::SwitchScreenMode(bool windowed, bool accelerated, bool force)
{
    if (m_shutdown)
        return;
    log_window.entry() << "AppBase::SwitchScreenMode(" << windowed << ", " << accelerated << ", " << force << ")"
                       << std::endl;
    if (m_force_fullscreen)
        windowed = false;
    if (m_force_windowed)
        windowed = true;
    if (windowed == m_windowed && !force && m_window)
        return;
    if (m_playing)
        windowed = true;
    m_windowed = windowed;
    if (!MakeWindow())
        return;
    m_window->show(true);
}

void AppBase::ToggleNarrowedView()
{
    m_narrowed = !m_narrowed;
    SwitchScreenMode(m_windowed, true, true);
}

void AppBase::window_proc(const platform::os::Message& message)
{
    using platform::os::MessageType;
    switch (message.type) {
    case MessageType::size:
        update_presentation();
        break;
    case MessageType::paint:
        if (m_initialized) {
            m_widget_manager->MarkAllDirty();
            DrawDirtyStuff();
        }
        break;
    case MessageType::activate:
        if (!playing())
            m_active = message.active;
        queue_message(message);
        break;
    case MessageType::key_down:
    case MessageType::key_up: {
        // Handlers that run at reading (the subclasses' window_proc) see the keys as read.
        const bool down = message.type == MessageType::key_down;
        if (message.key == vk::control)
            m_ctrl_down = m_read_keys.ctrl = down;
        if (message.key == vk::alt)
            m_alt_down = m_read_keys.alt = down;
        if (message.key == vk::shift)
            m_shift_down = m_read_keys.shift = down;
        queue_message(message);
        break;
    }
    case MessageType::drop_files:
        break; // the game takes no dropped files
    default:
        queue_message(message);
        break;
    }
}

void AppBase::queue_message(const platform::os::Message& message)
{
    m_queued.push_back({message, m_read_keys});
}

bool AppBase::DispatchQueuedMessages(bool single)
{
    // Playback dialogs closed by their own buttons during the last pass go now.
    drop_closed_demo_dialogs();
    while (!m_queued.empty()) {
        const QueuedMessage queued = std::move(m_queued.front());
        m_queued.pop_front();
        const platform::os::Message& message = queued.message;
        if (recording() && !m_shutdown)
            record_message(message);
        if (message.type == platform::os::MessageType::close || message.type == platform::os::MessageType::quit) {
            m_close_requested = true;
            Shutdown();
        } else if (!playing()) {
            // A playback keeps the keys its commands press; live input sees its own.
            m_ctrl_down = queued.keys.ctrl;
            m_alt_down = queued.keys.alt;
            m_shift_down = queued.keys.shift;
            apply_message(message);
        } else if (demo_dialog()) {
            apply_demo_dialog_message(message);
        } else if (message.type == platform::os::MessageType::character) {
            HandlePlaybackKey(message.character);
        }
        if (single)
            break;
    }
    return !m_queued.empty();
}

void AppBase::apply_message(const platform::os::Message& m)
{
    using platform::os::MessageType;
    WidgetManager& wm = *m_widget_manager;
    switch (m.type) {
    case MessageType::move:
        if (m_windowed && m_window) {
            m_minimized = !m_window->is_visible() || m_window->is_minimized();
            if (!m_minimized) {
                const platform::os::Rect outer = m_window->outer_rect();
                m_preferred_x = outer.x;
                m_preferred_y = outer.y;
            }
        }
        break;
    case MessageType::size:
        if (!m_shutdown) {
            const bool minimized = m_shutdown ? m_minimized : m_window && m_window->is_minimized();
            if (minimized != m_minimized) {
                m_minimized = minimized;
                if (!minimized)
                    wm.MarkAllDirty();
            }
            if (m.size_state == platform::os::SizeState::maximized && m_windowed)
                SwitchScreenMode(false, true, false);
        }
        break;
    case MessageType::display_change:
        wm.MarkAllDirty();
        break;
    case MessageType::activate:
        if (!m_active)
            wm.LostFocus();
        else if (!m_windowed)
            wm.MarkAllDirty();
        break;
    case MessageType::key_down:
        if (m.system && m.key == vk::enter) {
            if (!m_force_fullscreen && !m_force_windowed) {
                SwitchScreenMode(!m_windowed, true, false);
                wm.LostFocus();
            }
            // The new window never hears the release of the keys held for the switch.
            m_alt_down = m_ctrl_down = m_read_keys.alt = m_read_keys.ctrl = false;
            break;
        }
        if (m_ctrl_down && m_alt_down && m.key == vk::enter && !(m_recording && m_demo_suspended))
            ToggleNarrowedView();
        if (m_ctrl_down && m_alt_down && m.key == vk::letter_a + ('D' - 'A')) {
            m_debug_keys = !m_debug_keys;
            if (recording()) {
                m_demo.write(m_update_count, DemoCommand::make(DemoCommand::idle));
                SaveDemoFile();
            }
        }
        if (m_debug_keys && HandleDebugKey(m.key))
            break;
        wm.KeyDown(m.key);
        break;
    case MessageType::key_up:
        wm.KeyUp(m.key);
        break;
    case MessageType::character:
        wm.KeyChar(m.character);
        break;
    case MessageType::timer:
        if (m.timer_id == main_timer_id && m_window) {
            const bool in = m_window->mouse_in_client();
            if (in != m_mouse_in)
                on_mouse_in_changed(in);
        }
        break;
    case MessageType::mouse_move:
    case MessageType::button_down:
    case MessageType::button_up: {
        const platform::os::Point p = wm.to_logical(m.client);
        if (!m_mouse_in)
            on_mouse_in_changed(true);
        wm.MouseMove(p.x, p.y);
        if (m_renderer)
            m_renderer->set_cursor_pos(p.x, p.y);
        const int code = platform::os::click_code(m);
        if (m.type == MessageType::button_down && code != 0) {
            if (m_window)
                m_window->set_capture(true);
            wm.MouseDown(p.x, p.y, code);
        } else if (m.type == MessageType::button_up && code != 0) {
            const int held = m.key_state & (platform::os::key_state::left_button | platform::os::key_state::right_button |
                                            platform::os::key_state::middle_button);
            if (m_window && held == 0)
                m_window->set_capture(false);
            wm.MouseUp(p.x, p.y, code == 2 ? 1 : code == -2 ? -1 : code);
        }
        break;
    }
    case MessageType::wheel:
        wm.MouseWheel(m.wheel_delta / 120);
        break;
    case MessageType::hover: {
        const platform::os::Point p = wm.to_logical(m.client);
        wm.MouseHover(p.x, p.y);
        break;
    }
    case MessageType::leave:
        wm.MouseHoverEnd();
        break;
    default:
        break;
    }
}

void AppBase::on_mouse_in_changed(bool in)
{
    if (!in)
        m_widget_manager->MouseLeave();
    m_mouse_in = in;
    if (recording())
        m_demo.write(m_update_count, DemoCommand::make(in ? DemoCommand::mouse_enter : DemoCommand::mouse_leave));
    ApplyCursor();
}

void AppBase::set_cursor(int number)
{
    if (number == m_cursor_number)
        return;
    m_cursor_number = number;
    ApplyCursor();
}

void AppBase::set_hand_cursor(bool on)
{
    if (on)
        set_cursor(hand_cursor_number);
    else if (hand_cursor())
        set_cursor(0);
}

void AppBase::set_cursor_image(int number, std::shared_ptr<Image> image)
{
    if (number >= 0 && number < int(m_cursor_images.size()))
        m_cursor_images[std::size_t(number)] = std::move(image);
}

void AppBase::ApplyCursor()
{
    if (!m_mouse_in) {
        platform::os::set_system_cursor(0);
        return;
    }
    const int n = m_cursor_number;
    std::shared_ptr<Image> image = n >= 0 && n < int(m_cursor_images.size()) ? m_cursor_images[std::size_t(n)] : nullptr;
    if (image && (playing() || m_custom_cursors || n == 12)) {
        if (m_renderer)
            m_renderer->set_cursor_image(image);
        platform::os::set_system_cursor(playing() ? 4 : 11);
        return;
    }
    platform::os::set_system_cursor(n);
    if (m_renderer)
        m_renderer->set_cursor_image(nullptr);
}

} // namespace fw
