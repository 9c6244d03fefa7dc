// The application's start-up and main loop: messages, the fixed and the variable
// step, updates and drawing.
#include "framework/app_base.h"

#include "framework/d3d_image.h"
#include "framework/d3d_interface.h"
#include "framework/graphics.h"
#include "framework/sound_manager.h"
#include "framework/widget_manager.h"

#include "k/log.h"
#include "k/profiler.h"
#include "k/random.h"
#include "platform/os/message_box.h"
#include "platform/os/paths.h"
#include "platform/os/single_instance.h"
#include "platform/os/system.h"

#include <cmath>

namespace fw {

namespace {
korvo::LogChannel log_app("fw.app", korvo::log_kind_info);

// A name the user gave stays; a bare name goes into the per-user folder.
bool is_absolute_name(const std::string& name)
{
    // "/tmp/a", "\a" and "C:a" count as given by the user; "a" and "sub/a" do not and get the
    // folder put in front.
    return (!name.empty() && (name[0] == '/' || name[0] == '\\')) || (name.size() > 1 && name[1] == ':') ||
           (name.size() > 2 && name[2] == '\\');
}
} // namespace

// Settles whether this run records or plays back, and loads the recording. The work is done once;
// a later call only reports whether the application is still running.
bool AppBase::PrepareDemo()
{
    if (m_demo_prepared)
        return !m_shutdown;
    m_demo_prepared = true;
    // Recordings stay in this user's own folder: a folder shared by every user would let
    // one account plant a recording that another account's run then plays.
    if (!is_absolute_name(m_demo_file_name)) {
        const std::string base = platform::app_data_folder();
        if (!base.empty()) {
            std::string folder = base + "/";
            if (!m_company_name.empty())
                folder += m_company_name + "/";
            // With a base of "base", a company "A" and a product "B", the name "x" becomes
            // "base/A/B/x". An empty company or product drops its level, and an empty base leaves
            // the name as it was.
            if (!m_product_name.empty())
                folder += m_product_name + "/";
            m_demo_file_name = folder + m_demo_file_name;
        }
    }
    // Recording is the default, set before the parse so that the command line has the last word.
    // If the line was parsed earlier, its choices stand.
    if (!m_command_line_parsed) {
        m_recording = true;
        m_playing = false;
        ParseCommandLine(m_command_line);
    }
    if (m_playing) {
        std::string error;
        if (!LoadDemoFile(error)) {
            m_playing = false;
            platform::MessageBoxRequest box;
            box.title = m_title.empty() ? m_product_name : m_title;
            box.text = error;
            platform::show_message_box(box);
            log_app.entry() << error << std::endl;
            Shutdown();
            return false;
        }
    }
    return true;
}

// The order matters: PrepareDemo fixes m_recording and m_playing, which the seed, the recorded
// display and MakeWindow depend on. Steps that can shut the application down are followed by a
// test of m_shutdown, so a false return may come with some parts already made.
bool AppBase::Init()
{
    if (m_shutdown)
        return false;
    platform::keep_freed_memory();
    create_resource_manager();
    register_resource_loaders();
    if (!PrepareDemo())
        return false;

    // Without a product name there is no name for the mutex, so the check is skipped. A second
    // instance ends here only if AlreadyRunning shuts it down; otherwise start-up goes on.
    if (!m_product_name.empty()) {
        m_single_instance = std::make_unique<platform::os::SingleInstance>(m_product_name + "Mutex");
        if (m_single_instance->already_running())
            AlreadyRunning();
        if (m_shutdown)
            return false;
    }
    mount_main_pak();

    // Recording and playback start from the same fixed seed, so both draw the same random numbers.
    // An ordinary run, or one with its demo suspended, is seeded from the clock.
    const uint32_t seed = (m_recording || m_playing) && !m_demo_suspended ? 1u : uint32_t(now_ms());
    korvo::srand(seed);
    if (m_recording)
        m_demo.seed = seed;

    PreDisplayHook();

    if (m_playing) {
        // The first command of a recording is the display it was made on.
        if (auto first = m_demo.read(); first && first->kind == DemoCommand::display_sync) {
            m_windowed = first->display.windowed;
            if (first->display.refresh_rate)
                m_refresh_rate = first->display.refresh_rate;
            // MakeWindow takes a full size above zero in place of m_width and m_height, then
            // narrows it again if m_narrowed is set. These fields therefore have to be filled in
            // before it is called.
            m_full_width = first->display.full_width;
            m_full_height = first->display.full_height;
            if (first->display.width > 0 && first->display.height > 0) {
                m_width = first->display.width;
                m_height = first->display.height;
            }
            m_view_offset = {first->display.offset_x, first->display.offset_y};
            m_narrowed = first->display.narrowed;
        }
    }

    if (!MakeWindow() || m_shutdown)
        return false;

    if (!m_sound_manager)
        start_sound(!m_no_sound);

    // m_initialized is set only after the hook, because window_proc draws on a paint message once
    // it is true.
    InitHook();
    m_initialized = true;
    // Restarting the clock here keeps the time spent loading from counting as a backlog of steps.
    m_last_time = now_ms();
    return true;
}

// Each call runs one stage: messages, then PROCESS_1, then PROCESS_2, then DONE, which the next
// call turns back into messages. No window messages are read between the two process stages. The
// result is false only after shutdown; whether an update ran is told through updated.
bool AppBase::UpdateAppStep(bool& updated)
{
    korvo::ProfileScope scope("AppBase::UpdateAppStep");
    updated = false;
    if (m_shutdown)
        return false;
    if (m_update_state == UPDATESTATE_DONE)
        m_update_state = UPDATESTATE_MESSAGES;
    ++m_update_depth;
    if (m_update_state == UPDATESTATE_MESSAGES) {
        korvo::ProfileScope messages("AppBase::UpdateAppStep.UPDATESTATE_MESSAGES");
        platform::os::Message message;
        // Reading mostly queues the messages; DispatchQueuedMessages acts on them below. The
        // window is tested on each pass because a size message can lead to it being dropped and
        // made again.
        while (m_window && !m_shutdown && m_window->peek_message(message))
            window_proc(message);
        PlayDemoCommands();
        if (!DispatchQueuedMessages(false))
            m_update_state = UPDATESTATE_PROCESS_1;
    } else {
        korvo::ProfileScope process("AppBase::UpdateAppStep.Process");
        const int32_t before = m_update_count;
        Process(m_allow_sleep);
        updated = m_update_count != before;
    }
    --m_update_depth;
    return true;
}

bool AppBase::Process(bool allow_sleep)
{
    if (demo_dialog())
        return process_demo_dialog(allow_sleep);
    if (m_variable_step)
        return ProcessUnfixed(allow_sleep);
    korvo::ProfileScope scope("AppBase::Process");
    const double multiplier = m_update_multiplier;
    // The multiplier shortens the real time between steps, not the step itself: with a frame time
    // of 10 and a multiplier of 2, a step of 10 ms runs every 5 ms.
    const double frame = m_frame_time / (multiplier > 0 ? multiplier : 1.0);
    m_step_ms = m_frame_time;
    const uint64_t now = now_ms();
    if (!m_paused && multiplier > 0) {
        m_accumulator += double(now - m_last_time);
        m_last_time = now;
        // A playback running ahead takes each step at once.
        if (demo_fast_forward() && m_accumulator < frame)
            m_accumulator = frame;
        // This stage only decides that a step is due; the next call runs it. If too little time
        // has passed, control falls through to the pending draw or the sleep below.
        if (m_update_state == UPDATESTATE_PROCESS_1) {
            korvo::ProfileScope p1("AppBase::Process.UPDATESTATE_PROCESS_1");
            if (m_accumulator >= frame) {
                m_update_state = UPDATESTATE_PROCESS_2;
                ProcessSafeDeleteList();
                return true;
            }
        } else if (m_update_state == UPDATESTATE_PROCESS_2) {
            korvo::ProfileScope p2("AppBase::Process.UPDATESTATE_PROCESS_2");
            m_update_state = UPDATESTATE_DONE;
            PlayDemoCommands();
            if (DoUpdateFrames()) {
                m_widget_manager->UpdateFFrame(1.0f);
                m_draw_pending = true;
                ++m_updates_without_draw;
            }
            // The time is used up even when DoUpdateFrames held the update back.
            m_accumulator -= frame;
            // A backlog of more than ten steps is dropped rather than run in a burst.
            const double ceiling = std::ceil(10 * multiplier);
            if (m_accumulator >= frame * ceiling)
                m_accumulator = 0;
            // Catch up before drawing, but draw at least every tenth update.
            if (!demo_fast_forward() && (m_accumulator < frame || m_updates_without_draw >= ceiling)) {
                DrawDirtyStuff();
                m_updates_without_draw = 0;
            }
            ProcessSafeDeleteList();
            return true;
        }
    } else {
        // Time passed while paused is thrown away, so resuming does not set off a run of catch-up
        // steps.
        m_accumulator = 0;
        m_last_time = now;
    }
    m_update_state = UPDATESTATE_DONE;
    if (m_draw_pending && !demo_fast_forward()) {
        DrawDirtyStuff();
    } else {
        korvo::ProfileScope sleep("AppBase::Process.Sleep");
        // False tells a caller that forbids sleeping that there was nothing to do.
        if (!allow_sleep) {
            ProcessSafeDeleteList();
            return false;
        }
        sleep_ms(int(frame - m_accumulator));
    }
    ProcessSafeDeleteList();
    return true;
}

// Runs one update whose length is the time elapsed, scaled by the multiplier and capped at 1000
// ms, so a long stall becomes a single bounded step.
bool AppBase::ProcessUnfixed(bool allow_sleep)
{
    const uint64_t now = now_ms();
    m_accumulator += double(now - m_last_time) * m_update_multiplier;
    m_last_time = now;
    if (m_accumulator > 1000)
        m_accumulator = 1000;
    m_update_state = UPDATESTATE_DONE;
    // Waits until one refresh period has gathered: about 16.7 ms at 60 Hz, or 10 ms when the rate
    // is unknown.
    if (allow_sleep && !demo_fast_forward() && m_accumulator < 1000.0 / (m_refresh_rate > 0 ? m_refresh_rate : 100)) {
        korvo::ProfileScope sleep("AppBase::ProcessUnfixed.Sleep");
        sleep_ms(1);
        return true;
    }
    korvo::ProfileScope scope("AppBase::ProcessUnfixed");
    if (!playing()) {
        // Whole milliseconds only: of 16.7 gathered, 16 are stepped and 0.7 stays for the next
        // call. The length is recorded because playback does not measure it here.
        m_step_ms = int32_t(m_accumulator);
        if (recording() && m_step_ms > 0 && !m_paused) {
            DemoCommand frame = DemoCommand::make(DemoCommand::frame_time);
            frame.code = m_step_ms;
            m_demo.write(m_update_count, frame);
        }
    }
    m_accumulator -= m_step_ms;
    // In playback the step does not come from the accumulator and may exceed it.
    if (m_accumulator < 0)
        m_accumulator = 0;
    if (!m_paused && m_step_ms > 0) {
        if (DoUpdateFrames() && !m_shutdown && !(playing() && m_shift_down) && !demo_fast_forward())
            DrawDirtyStuff();
    }
    ProcessSafeDeleteList();
    return true;
}

bool AppBase::DoUpdateFrames()
{
    // A recorded command still waiting at the present count holds the update back, so that it is
    // played before the count moves on.
    if (playing()) {
        const auto next = m_demo.next_update();
        if (next && *next == m_update_count)
            return false;
    }
    if (recording())
        m_demo.write(m_update_count, DemoCommand::make(DemoCommand::update_tick));
    UpdateFrames();
    // A run to a target ends when the count reaches it or the playback stops; -1 means no target.
    if (m_demo_run_to >= 0 && (m_update_count >= m_demo_run_to || !playing())) {
        m_demo_run_to = -1;
        if (m_demo_pause_at_target)
            m_paused = true;
    }
    return true;
}

void AppBase::UpdateFrames()
{
    korvo::ProfileScope scope("UpdateFrames()");
    // The count goes on while minimized, since recorded commands are placed by it; only the
    // widgets stand still.
    ++m_update_count;
    if (!m_minimized)
        m_widget_manager->UpdateFrame();
}

bool AppBase::DrawDirtyStuff()
{
    korvo::ProfileScope scope("AppBase::DrawDirtyStuff");
    const uint64_t now = now_ms();
    Image* target = m_widget_manager->target_image();
    bool drawn = false;
    if (!m_minimized) {
        ++m_draw_pass_count;
        if (target) {
            Graphics g(target);
            m_widget_manager->DrawWidgets(&g);
            draw_overlay(g);
            FrameDrawn(g);
        }
        ++m_draw_count;
        drawn = true;
    }
    // Cleared even when minimized, or Process would keep trying to draw instead of sleeping.
    m_draw_pending = false;
    // A minimized window has nothing drawn but is still presented about once a second.
    if (drawn || now - m_last_present >= 1000) {
        Redraw();
        m_last_present = now;
        return true;
    }
    return false;
}

void AppBase::Redraw()
{
    korvo::ProfileScope scope("AppBase::Redraw");
    if (m_shutdown)
        return;
    if (m_renderer && m_renderer->present(0))
        ++m_present_count;
}

} // namespace fw
