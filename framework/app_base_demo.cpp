// The application's demo recording: every run records unless told otherwise; a
// recording can be played back instead of the live input.
#include "framework/app_base.h"

#include "framework/d3d_interface.h"
#include "framework/widget_manager.h"

#include "k/log.h"
#include "k/random.h"
#include "platform/window/keys.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fw {

namespace {
korvo::LogChannel log_demo_app("fw.demo", korvo::log_kind_warning);

// The number is used as typed, with no padding: "-recnum 3" and "-playnum 3" both name fwapp3.dmo,
// so a numbered recording is found again by the same text.
std::string numbered_name(const std::string& number)
{
    return "fwapp" + number + ".dmo";
}
} // namespace

// Arguments are read left to right and a later switch overrides an earlier one: "-playnum 3
// -recnum 4" ends up recording to fwapp4.dmo. A switch that needs a value but stands last falls
// through the chain and is ignored, as is an unknown one.
void AppBase::ParseCommandLine(const std::vector<std::string>& arguments)
{
    m_command_line_parsed = true;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        const bool has_value = i + 1 < arguments.size();
        if (a == "-demofile" && has_value) {
            // The increment consumes the value, so a file name that looks like a switch is not
            // read as one on the next pass.
            m_demo_file_name = arguments[++i];
        } else if (a == "-play") {
            m_playing = true;
            m_recording = false;
        } else if (a == "-norecord") {
            m_recording = false;
        } else if (a == "-recnum" && has_value) {
            m_demo_file_name = numbered_name(arguments[++i]);
            m_recording = true;
            m_playing = false;
        } else if (a == "-playnum" && has_value) {
            m_demo_file_name = numbered_name(arguments[++i]);
            m_playing = true;
            m_recording = false;
        }
    }
}

// One earlier recording survives: the existing file is renamed to its previous_name before the new
// one is written. File system errors go into ec and are not reported, so a failed rename does not
// stop the save.
void AppBase::SaveDemoFile()
{
    if (!m_recording)
        return;
    std::error_code ec;
    if (std::filesystem::exists(m_demo_file_name, ec)) {
        const std::string kept = DemoRecording::previous_name(m_demo_file_name);
        // The older copy goes first, which frees its name for the rename.
        std::filesystem::remove(kept, ec);
        std::filesystem::rename(m_demo_file_name, kept, ec);
    }
    if (!m_demo.save(m_demo_file_name, m_product_version, m_update_count))
        log_demo_app.entry() << "cannot write the demo file " << m_demo_file_name << std::endl;
}

bool AppBase::LoadDemoFile(std::string& error)
{
    // The table of update times is derived from the loaded recording, so it is dropped before
    // another load, even one that fails; demo_times() builds it again on demand.
    m_demo_times.clear();
    if (!m_demo.load(m_demo_file_name, m_product_version, error))
        return false;
    // Seeding with the recorded number makes the random sequence start as it did in the recorded
    // run.
    korvo::srand(m_demo.seed);
    return true;
}

// The return value says whether text was replaced. While recording, the live text is stored under
// key (a repeated key keeps its last text) and false comes back. While playing, the stored text
// overwrites the live one; a key that was not recorded leaves text alone.
bool AppBase::mirror_demo_value(const std::string& key, std::string& text)
{
    if (m_recording) {
        m_demo.values[key] = text;
        return false;
    }
    if (m_playing) {
        auto it = m_demo.values.find(key);
        if (it != m_demo.values.end()) {
            text = it->second;
            return true;
        }
    }
    return false;
}

void AppBase::RecordDisplaySync()
{
    // The rate is refreshed before the recording check, so it also stays current in runs that do
    // not record. A renderer reporting zero leaves the last known rate in place.
    if (m_renderer && m_renderer->refresh_rate() > 0)
        m_refresh_rate = m_renderer->refresh_rate();
    if (!recording())
        return;
    DemoCommand sync = DemoCommand::make(DemoCommand::display_sync);
    sync.display.windowed = m_windowed;
    // The field holds one byte: a rate of 300 is stored as 255 here, where a bare cast would wrap
    // it to 44.
    sync.display.refresh_rate = uint8_t(std::clamp(m_refresh_rate, 0, 255));
    sync.display.full_width = m_full_width;
    sync.display.full_height = m_full_height;
    sync.display.width = m_width;
    sync.display.height = m_height;
    sync.display.offset_x = m_view_offset.x;
    sync.display.offset_y = m_view_offset.y;
    sync.display.narrowed = m_narrowed;
    m_demo.write(m_update_count, sync);
}

void AppBase::set_demo_suspended(bool suspended)
{
    // A repeated call must do nothing: suspending twice would overwrite the saved random state
    // with one already advanced by the suspended stretch.
    if (suspended == m_demo_suspended)
        return;
    m_demo_suspended = suspended;
    // Time gathered so far is discarded and the clock restarts, so the change of state is not
    // followed by a burst of catch-up updates.
    m_accumulator = 0;
    m_last_time = now_ms();
    if (suspended) {
        m_saved_random_state = korvo::Random::global().state();
    } else {
        // The random state and the update count both return to where the recording stands, so
        // draws and updates made while suspended leave no trace in it.
        korvo::Random::global().set_state(m_saved_random_state);
        m_update_count = m_demo.last_update();
    }
}

// Playback only moves forward. A target at or before the current update changes nothing, not even
// the pause, so callers may pass a computed target without checking it first.
void AppBase::run_demo_to(int32_t update, bool pause_there)
{
    if (update <= m_update_count)
        return;
    m_demo_run_to = update;
    m_demo_pause_at_target = pause_there;
    m_paused = false;
}

// True means the key was a playback control and has been used up; false leaves it to the caller.
bool AppBase::HandlePlaybackKey(uint16_t character)
{
    if (!playing())
        return false;
    // toupper is defined only for small character values, so anything from 128 up becomes '\0' and
    // ends in the default case. Lower-case letters work like capitals.
    const char c = character < 128 ? char(std::toupper(int(character))) : '\0';
    // Seconds before the end that "4" to "9" run to.
    static constexpr int32_t before_end_ms[] = {120000, 90000, 60000, 30000, 10000, 5000};
    const int32_t frame = m_frame_time > 0 ? m_frame_time : 10;
    switch (c) {
    case '+':
        m_update_multiplier *= 1.5;
        break;
    case '-':
        m_update_multiplier /= 1.5;
        break;
    case '=':
        m_update_multiplier = 1.0;
        break;
    case '0':
        run_demo_to(m_demo.length, false);
        break;
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
        // The digit indexes the table and the milliseconds become updates: with a 10 ms frame, '6'
        // gives 60000 / 10 = 6000 updates before the end. If that point is already past,
        // run_demo_to ignores it.
        run_demo_to(m_demo.length - before_end_ms[c - '4'] / frame, false);
        break;
    case 'M': {
        // Markers are kept in the order they were set; the nearest one ahead wins.
        int32_t next = -1;
        // The whole list is scanned: at update 100 with markers at 50, 400 and 250, next becomes
        // 400 and then 250. It stays -1 when no marker lies ahead.
        for (const auto& [name, update] : m_demo.markers)
            if (update > m_update_count && (next < 0 || update < next))
                next = update;
        if (next >= 0)
            run_demo_to(next, false);
        break;
    }
    case 'N':
        // A single step: run one update, then pause again.
        run_demo_to(m_update_count + 1, true);
        break;
    case 'P':
        m_paused = !m_paused;
        // Changing the pause by hand also gives up a run to a target that is still under way.
        m_demo_run_to = -1;
        break;
    case 'S':
        set_muted(!muted());
        break;
    case 'J':
        ShowDemoJumpDialog();
        break;
    case 'L':
        ShowDemoMarkerList();
        break;
    default:
        return false;
    }
    return true;
}

void AppBase::record_message(const platform::os::Message& m)
{
    using platform::os::MessageType;
    // Commands are stamped with the current update count; playback hands them out against the same
    // count.
    const int u = m_update_count;
    switch (m.type) {
    case MessageType::activate: {
        DemoCommand c = DemoCommand::make(DemoCommand::activate);
        c.flag = m.active;
        m_demo.write(u, c);
        break;
    }
    case MessageType::size: {
        DemoCommand c = DemoCommand::make(DemoCommand::size);
        c.flag = m.size_state == platform::os::SizeState::minimized;
        m_demo.write(u, c);
        break;
    }
    case MessageType::close:
    case MessageType::quit:
        m_demo.write(u, DemoCommand::make(DemoCommand::close));
        break;
    case MessageType::key_down:
    case MessageType::key_up:
        m_demo.write(u, DemoCommand::key(m.type == MessageType::key_down ? DemoCommand::key_down : DemoCommand::key_up,
                                         m.key));
        break;
    case MessageType::character:
        m_demo.write(u, DemoCommand::key(DemoCommand::character, m.character));
        break;
    case MessageType::mouse_move:
    case MessageType::button_down:
    case MessageType::button_up: {
        // Positions are stored in logical coordinates, which play_command can pass straight to the
        // widget manager whatever the window size is then.
        const platform::os::Point p = m_widget_manager->to_logical(m.client);
        int code = platform::os::click_code(m);
        // A release carries the plain button code, so the double-click codes 2 and -2 become 1 and
        // -1.
        if (m.type == MessageType::button_up)
            code = code == 2 ? 1 : code == -2 ? -1 : code;
        m_demo.write_mouse(u, p.x, p.y, m.type == MessageType::mouse_move ? 0 : code,
                           m.type == MessageType::button_down);
        break;
    }
    case MessageType::wheel:
        // Integer division: a delta of 240 is stored as 2 and -120 as -1, the value MouseWheel
        // gets in playback.
        m_demo.write(u, DemoCommand::key(DemoCommand::wheel, m.wheel_delta / 120));
        break;
    case MessageType::hover: {
        const platform::os::Point p = m_widget_manager->to_logical(m.client);
        DemoCommand c = DemoCommand::make(DemoCommand::hover);
        c.x = p.x, c.y = p.y;
        m_demo.write(u, c);
        break;
    }
    case MessageType::leave:
        m_demo.write(u, DemoCommand::make(DemoCommand::hover_end));
        break;
    default:
        break;
    }
}

void AppBase::PlayDemoCommands()
{
    if (!playing())
        return;
    // At the end of the recording the live input takes over, once the update of the
    // last command (with its recorded step length) has run.
    if (!m_demo.next_update()) {
        // Strictly greater: at the last command's own update the count is equal, and that update
        // must still run as a playback one.
        if (m_update_count > m_demo.last_update()) {
            m_playing = false;
            m_demo_run_to = -1;
        }
        return;
    }
    // A played close command calls Shutdown(), so the flag is tested before each further command.
    // Otherwise the loop ends when the next command belongs to a later update.
    while (!m_shutdown) {
        const auto command = m_demo.take_if_due(m_update_count);
        if (!command)
            break;
        play_command(*command);
    }
}

void AppBase::play_command(const DemoCommand& c)
{
    WidgetManager& wm = *m_widget_manager;
    namespace vk = platform::os::vk;
    // Moves and buttons take their position from the recording's running mouse position, not from
    // the command; hover carries its own.
    const int x = m_demo.last_mouse_x(), y = m_demo.last_mouse_y();
    switch (c.kind) {
    case DemoCommand::relative_move:
    case DemoCommand::mouse_position:
        wm.MouseMove(x, y);
        if (m_renderer)
            m_renderer->set_cursor_pos(x, y);
        break;
    case DemoCommand::button:
        if (c.flag)
            wm.MouseDown(x, y, c.code);
        else
            wm.MouseUp(x, y, c.code);
        break;
    case DemoCommand::activate:
        m_active = c.flag;
        if (!m_active)
            wm.LostFocus();
        break;
    case DemoCommand::size:
        m_minimized = c.flag;
        break;
    case DemoCommand::key_down:
        if (c.code == vk::control)
            m_ctrl_down = true;
        if (c.code == vk::alt)
            m_alt_down = true;
        // Both flags are updated above this test, so Control and Alt may have gone down in either
        // order. The Enter key is still passed on to the widgets.
        if (m_ctrl_down && m_alt_down && c.code == vk::enter)
            ToggleNarrowedView();
        wm.KeyDown(c.code);
        break;
    case DemoCommand::key_up:
        if (c.code == vk::control)
            m_ctrl_down = false;
        if (c.code == vk::alt)
            m_alt_down = false;
        wm.KeyUp(c.code);
        break;
    case DemoCommand::character:
        wm.KeyChar(uint16_t(c.code));
        break;
    case DemoCommand::close:
        m_close_requested = true;
        Shutdown();
        break;
    case DemoCommand::mouse_enter:
    case DemoCommand::mouse_leave:
        m_mouse_in = c.kind == DemoCommand::mouse_enter;
        if (!m_mouse_in)
            wm.MouseLeave();
        ApplyCursor();
        break;
    case DemoCommand::update_tick:
        m_loading_complete = true;
        break;
    case DemoCommand::wheel:
        wm.MouseWheel(c.code);
        break;
    // Only the full size, the view offset and the narrowed flag are taken over; the recorded
    // window mode, size and refresh rate do not change the live window.
    case DemoCommand::display_sync:
        m_full_width = c.display.full_width;
        m_full_height = c.display.full_height;
        m_view_offset = {c.display.offset_x, c.display.offset_y};
        m_narrowed = c.display.narrowed;
        break;
    case DemoCommand::hover:
        wm.MouseHover(c.x, c.y);
        break;
    case DemoCommand::hover_end:
        wm.MouseHoverEnd();
        break;
    case DemoCommand::frame_time:
        // The recorded step length replaces the current one, so a run with variable steps advances
        // by the same amounts again.
        m_step_ms = c.code;
        break;
    default:
        break;
    }
}

} // namespace fw
