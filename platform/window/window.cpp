/*
 * Wraps SDL windows in a message queue of the kind Windows programs use. peek_message() drains
 * SDL's event queue, each event is routed by window id to its window's Impl, and the translate
 * methods there turn it into messages on that window's own queue. When that queue is empty, hover
 * and timer messages are made on the spot from stored times. The list of live windows, the cursor
 * state and the fallback clipboard are shared by the whole process, without locks. Each window
 * holds one start of SDL's video subsystem, taken in create() and given back in the destructor.
 */
#include "platform/window/window.h"

#include "platform/window/keys.h"
#include "platform/window/message_box_screen.h"
#include "platform/os/log_sink.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>

namespace platform::os {
namespace {

constexpr const char* k_channel = "platform.os";

// Every live window, the first one being the main window: SDL has one event
// queue for the process, so whichever window pumps it hands each event to the
// window it belongs to (events of no window go to the main one).
std::vector<Window*> g_windows;

// A counter rather than a flag: the pointer shows while it is 0 or more, so two hides need two
// shows. It changes even when there's no video subsystem.
int g_cursor_count = 0;
// The number last given to set_system_cursor(), kept within 0 to 12.
int g_cursor_number = 0;
// System cursors made so far, indexed by SDL shape. A slot is filled on first use and stays owned
// here until the last window goes.
SDL_Cursor* g_cursors[SDL_NUM_SYSTEM_CURSORS] = {};

// Brings SDL in line with the two globals above. It does nothing before video starts, which is why
// create() calls it again for changes made earlier.
void apply_cursor_visibility()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    // Numbers 11 and 12 have no picture, so they hide the pointer whatever the counter says.
    const bool shape_none = g_cursor_number == 11 || g_cursor_number == 12;
    SDL_ShowCursor(g_cursor_count >= 0 && !shape_none ? SDL_ENABLE : SDL_DISABLE);
}

void free_cursors()
{
    for (SDL_Cursor*& cursor : g_cursors) {
        if (cursor)
            SDL_FreeCursor(cursor);
        // Cleared so that a window made later creates its cursors anew instead of using freed
        // ones.
        cursor = nullptr;
    }
}

// UTF-8 text to UTF-16 code units; malformed bytes are skipped.
std::vector<uint16_t> utf16_units(const char* text)
{
    std::vector<uint16_t> units;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        uint32_t cp = 0;
        int extra = 0;
        if (*p < 0x80) {
            cp = *p;
        } else if ((*p & 0xE0) == 0xC0) {
            cp = *p & 0x1F;
            extra = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            cp = *p & 0x0F;
            extra = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            cp = *p & 0x07;
            extra = 3;
        } else {
            // A stray continuation byte or a byte of 0xF8 and above can't start a character; one
            // byte is skipped and decoding resumes at the next.
            ++p;
            continue;
        }
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i) {
            // The byte that breaks a sequence isn't consumed, so it gets its own turn as a
            // possible first byte. The terminating zero fails this test too, which keeps a cut-off
            // sequence from reading past the end of the text.
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC starts as 0x02, becomes 0x82 and ends
            // as 0x20AC.
            cp = (cp << 6) | (*p & 0x3F);
            ++p;
        }
        // Surrogate values may not be encoded in UTF-8 on their own, and nothing above 0x10FFFF
        // would fit in a surrogate pair.
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            continue;
        if (cp >= 0x10000) {
            // Above 0xFFFF a character takes two units. For 0x1F600 the rest is 0xF600, whose
            // upper ten bits are 0x3D and lower ten 0x200, giving 0xD83D and 0xDE00.
            cp -= 0x10000;
            units.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<uint16_t>(cp));
        }
    }
    return units;
}

// The window id sits in a different union member for each event type, so a newly handled window
// event needs a case here as well as in Impl::translate(). Without one it gives 0, and route()
// sends it to the main window.
uint32_t event_window_id(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_WINDOWEVENT: return e.window.windowID;
    case SDL_KEYDOWN: case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    case SDL_DROPBEGIN: case SDL_DROPFILE: case SDL_DROPTEXT: case SDL_DROPCOMPLETE: return e.drop.windowID;
    default: return 0;
    }
}

// Side buttons become none, which translate_button() takes as a sign to drop the event.
MouseButton button_of(uint8_t sdl_button)
{
    switch (sdl_button) {
    case SDL_BUTTON_LEFT: return MouseButton::left;
    case SDL_BUTTON_RIGHT: return MouseButton::right;
    case SDL_BUTTON_MIDDLE: return MouseButton::middle;
    default: return MouseButton::none;
    }
}

// The bit under which Impl::buttons records a held button; 0 leaves that mask as it was.
int button_flag(MouseButton button)
{
    switch (button) {
    case MouseButton::left: return key_state::left_button;
    case MouseButton::right: return key_state::right_button;
    case MouseButton::middle: return key_state::middle_button;
    default: return 0;
    }
}

} // namespace

// Packs button and click count into one signed number: left is positive, right negative, and a
// double press doubles it. A right double click thus gives -2 for its second press and -1 for the
// release. Middle is 3 in both directions, and other messages give 0.
int click_code(const Message& message)
{
    if (message.type == MessageType::button_down) {
        const bool twice = message.clicks == 2;
        switch (message.button) {
        case MouseButton::left: return twice ? 2 : 1;
        case MouseButton::right: return twice ? -2 : -1;
        case MouseButton::middle: return 3;
        default: return 0;
        }
    }
    if (message.type == MessageType::button_up) {
        switch (message.button) {
        case MouseButton::left: return 1;
        case MouseButton::right: return -1;
        case MouseButton::middle: return 3;
        default: return 0;
        }
    }
    return 0;
}

// The state behind one Window and the translation of its events. Methods named translate or push
// append to the queue, while note_motion() and left_window() keep the pointer state that hover and
// leave messages depend on.
struct Window::Impl {
    SDL_Window* window = nullptr;
    bool has_icon = false;
    uint32_t id = 0;
    // Messages waiting for peek_message(), oldest at the front. Hover and timer messages aren't
    // stored here by this class; they are made when asked for.
    std::deque<Message> queue;

    struct Timer {
        int id;
        int period;
        // The time of the next message, in milliseconds of now().
        uint64_t due;
    };
    std::vector<Timer> timers;

    // While false, map() and unmap() return their point unchanged and the two rectangles aren't
    // looked at.
    bool mapped = false;
    Rect logical;
    Rect presentation;

    // When set, it replaces SDL's tick count for message times, timers, hover and double clicks
    // alike.
    std::function<uint64_t()> clock;

    int hover_time = 400;
    // Both requests are used up by the message they ask for, and track_mouse() has to arm them
    // again.
    bool hover_armed = false;
    bool leave_armed = false;
    // When and where the pointer last came to rest; note_motion() moves both together.
    uint64_t rest_since = 0;
    Point rest_point;
    bool inside = false;
    Point last_client;

    // Held buttons as key_state bits, built up from press and release events.
    int buttons = 0;
    // SDL's modifier bits as of the last key event; mouse and text events read this copy.
    uint16_t mods = 0;
    bool capture = false;

    int double_click_ms = 500;
    int double_click_distance = 4;
    MouseButton last_down = MouseButton::none;
    uint64_t last_down_time = 0;
    Point last_down_point;
    // Keeps a quick third press from counting as another double click.
    bool last_was_double = false;

    // The part of a wheel notch not yet reported, between -1 and 1 and carrying its sign.
    double wheel_rest = 0.0;
    // True between a drop's begin and complete events, while its file names are being collected.
    bool dropping = false;
    std::vector<std::string> dropped;

    // Times already stored aren't converted when the clock is replaced, so timers and rest times
    // set under the old clock are compared with the new one.
    uint64_t now() const { return clock ? clock() : SDL_GetTicks64(); }

    bool shift() const { return (mods & KMOD_SHIFT) != 0; }
    bool ctrl() const { return (mods & KMOD_CTRL) != 0; }
    bool alt() const { return (mods & KMOD_ALT) != 0; }

    // Joins the held buttons with Shift and Control. Alt isn't part of this mask.
    int mouse_key_state() const
    {
        return buttons | (shift() ? key_state::shift : 0) | (ctrl() ? key_state::control : 0);
    }

    Point map(Point c) const { return mapped ? map_to_logical(logical, presentation, c) : c; }
    Point unmap(Point l) const { return mapped ? map_to_client(logical, presentation, l) : l; }

    Message make(MessageType type) const
    {
        Message m;
        m.type = type;
        m.time = now();
        return m;
    }

    // Carries the point twice, in client pixels and in logical coordinates. The button mask is
    // read here, so callers must update it first.
    Message mouse_message(MessageType type, Point client) const
    {
        Message m = make(type);
        m.client = client;
        m.position = map(client);
        m.key_state = mouse_key_state();
        return m;
    }

    Point client_size() const
    {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return {w, h};
    }

    void push_size(SizeState state)
    {
        Message m = make(MessageType::size);
        m.size_state = state;
        // A minimized window reports no size, so width and height keep the message's defaults.
        if (state != SizeState::minimized) {
            const Point s = client_size();
            m.width = s.x;
            m.height = s.y;
        }
        queue.push_back(m);
    }

    // Must run for each pointer position, since last_client also gives wheel, hover and drop
    // messages their place.
    void note_motion(Point client)
    {
        last_client = client;
        const Point s = client_size();
        // The far edges are outside: with a width of 800, x may run from 0 to 799.
        inside = client.x >= 0 && client.y >= 0 && client.x < s.x && client.y < s.y;
        // The hover rectangle: a mouse that stays within two pixels still rests.
        if (std::abs(client.x - rest_point.x) > 2 || std::abs(client.y - rest_point.y) > 2) {
            // The distance is measured from where the rest began, not from the previous position.
            // With a rest at x 100, moving to 102 keeps the time running, while 103 starts it
            // again, so a slow drift can't pass for a rest.
            rest_point = client;
            rest_since = now();
        }
    }

    void left_window()
    {
        inside = false;
        // The leave message also ends a pending hover request. Without an armed leave request just
        // the inside flag changes.
        if (leave_armed) {
            queue.push_back(make(MessageType::leave));
            leave_armed = false;
            hover_armed = false;
        }
    }

    void translate_window_event(const SDL_WindowEvent& w)
    {
        switch (w.event) {
        case SDL_WINDOWEVENT_EXPOSED:
            // Repeated expose events collapse into the paint message already waiting, as one
            // repaint answers them.
            if (std::none_of(queue.begin(), queue.end(),
                             [](const Message& m) { return m.type == MessageType::paint; }))
                queue.push_back(make(MessageType::paint));
            break;
        case SDL_WINDOWEVENT_MOVED: {
            Message m = make(MessageType::move);
            // For a move SDL gives the window's screen position. It goes into both fields as it
            // is, without the logical mapping.
            m.client = {w.data1, w.data2};
            m.position = m.client;
            queue.push_back(m);
            break;
        }
        // SDL sends this for changes made by the user and by the program. The narrower RESIZED
        // event falls to the default case, so one change isn't reported twice through it.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            push_size((SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) ? SizeState::maximized
                                                                          : SizeState::restored);
            break;
        case SDL_WINDOWEVENT_MINIMIZED: push_size(SizeState::minimized); break;
        case SDL_WINDOWEVENT_MAXIMIZED: push_size(SizeState::maximized); break;
        case SDL_WINDOWEVENT_RESTORED: push_size(SizeState::restored); break;
        case SDL_WINDOWEVENT_ENTER: inside = true; break;
        case SDL_WINDOWEVENT_LEAVE: left_window(); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST: {
            Message m = make(MessageType::activate);
            m.active = w.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            queue.push_back(m);
            break;
        }
        // Closing is only a request: the native window stays until the Window object is destroyed.
        case SDL_WINDOWEVENT_CLOSE: queue.push_back(make(MessageType::close)); break;
        default: break;
        }
    }

    void push_character(uint16_t unit, bool system)
    {
        Message m = make(MessageType::character);
        m.character = unit;
        m.system = system;
        queue.push_back(m);
    }

    // Queues the key message and, right behind it, the character for keys that text input doesn't
    // cover.
    void translate_key(const SDL_KeyboardEvent& k)
    {
        const bool down = k.type == SDL_KEYDOWN;
        // Comes first because alt(), ctrl() and the Num Lock test below read it.
        mods = k.keysym.mod;
        const int sc = k.keysym.scancode;
        Message m = make(down ? MessageType::key_down : MessageType::key_up);
        m.scancode = sc;
        m.key = virtual_key_from_scancode(sc, (mods & KMOD_NUM) != 0);
        m.extended = is_extended_scancode(sc);
        m.repeat = down && k.repeat != 0;
        // Alt makes a key a system key unless Control is held with it; F10 always is.
        const bool alt_held = alt() || m.key == vk::alt;
        // Alt's own release may arrive with the Alt bit already cleared, hence the test of the key
        // itself above. F10 is 0x70 + 9, 0x79.
        m.system = (alt_held && !ctrl()) || m.key == vk::f1 + 9;
        queue.push_back(m);
        // Releases and system keys give no character. For the rest, Control with a letter gives
        // its place in the alphabet, so Ctrl+C is 'C' - 'A' + 1 = 3, and Control turns Enter from
        // 13 into 10.
        if (!down || m.system)
            return;
        // Keys whose characters no text-input event reports.
        if (m.key == vk::enter)
            push_character(ctrl() ? 10 : 13, false);
        else if (m.key == vk::back)
            push_character(ctrl() ? 127 : 8, false);
        else if (m.key == vk::tab)
            push_character(9, false);
        else if (m.key == vk::escape)
            push_character(27, false);
        else if (ctrl() && !alt() && m.key >= 'A' && m.key <= 'Z')
            push_character(static_cast<uint16_t>(m.key - 'A' + 1), false);
    }

    void translate_text(const SDL_TextInputEvent& t)
    {
        // Characters typed with Alt (left Alt; AltGr composes text) or Control
        // come from the key messages or not at all.
        if ((mods & KMOD_LALT) || ctrl())
            return;
        for (uint16_t unit : utf16_units(t.text)) {
            // Control characters are left out because translate_key() has already queued those it
            // supports; letting them through could deliver one twice.
            if (unit >= 0x20 && unit != 0x7F)
                push_character(unit, false);
        }
    }

    void translate_button(const SDL_MouseButtonEvent& b)
    {
        const MouseButton button = button_of(b.button);
        if (button == MouseButton::none)
            return;
        const Point client{b.x, b.y};
        // Updates the rest point and inside flag before the message is made, as a press may arrive
        // without a motion event before it.
        note_motion(client);
        if (b.type == SDL_MOUSEBUTTONDOWN) {
            // Set before the message is built, so a press carries its own button in key_state. The
            // release below clears the bit first and so doesn't carry it.
            buttons |= button_flag(button);
            const uint64_t t = now();
            // The second press must use the same button, within the time and distance limits, and
            // mustn't follow a double itself. With a limit of 500 ms, presses at 1000, 1300, 1500
            // and 1800 count as 1, 2, 1 and 2.
            const bool twice = !last_was_double && last_down == button &&
                               t - last_down_time <= uint64_t(double_click_ms) &&
                               std::abs(client.x - last_down_point.x) <= double_click_distance &&
                               std::abs(client.y - last_down_point.y) <= double_click_distance;
            last_down = button;
            last_down_time = t;
            last_down_point = client;
            last_was_double = twice;
            Message m = mouse_message(MessageType::button_down, client);
            m.button = button;
            m.clicks = twice ? 2 : 1;
            queue.push_back(m);
        } else {
            buttons &= ~button_flag(button);
            Message m = mouse_message(MessageType::button_up, client);
            m.button = button;
            queue.push_back(m);
        }
    }

    void translate_wheel(const SDL_MouseWheelEvent& w)
    {
        // The whole-number field stands in when the precise one is zero.
        double notches = w.preciseY != 0.0f ? double(w.preciseY) : double(w.y);
        if (w.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        // Fine scrolls add up until they make whole notches, since the
        // application divides the delta by 120.
        wheel_rest += notches;
        // Truncating toward zero treats both directions alike. Three scrolls of 0.4 add up to 1.2:
        // the third sends a delta of 120 and leaves 0.2 for later.
        const int whole = static_cast<int>(std::trunc(wheel_rest));
        wheel_rest -= whole;
        const int delta = whole * 120;
        if (delta == 0)
            return;
        Message m = mouse_message(MessageType::wheel, last_client);
        m.wheel_delta = delta;
        queue.push_back(m);
    }

    // The single entry for SDL events. It takes over the strings of drop events, so an event must
    // be handed to one window and just once.
    void translate(const SDL_Event& e)
    {
        switch (e.type) {
        case SDL_QUIT: queue.push_back(make(MessageType::quit)); break;
        case SDL_WINDOWEVENT: translate_window_event(e.window); break;
        case SDL_DISPLAYEVENT: queue.push_back(make(MessageType::display_change)); break;
        case SDL_KEYDOWN: case SDL_KEYUP: translate_key(e.key); break;
        case SDL_TEXTINPUT: translate_text(e.text); break;
        case SDL_MOUSEMOTION: {
            const Point client{e.motion.x, e.motion.y};
            note_motion(client);
            queue.push_back(mouse_message(MessageType::mouse_move, client));
            break;
        }
        case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: translate_button(e.button); break;
        case SDL_MOUSEWHEEL: translate_wheel(e.wheel); break;
        case SDL_DROPBEGIN: dropping = true; dropped.clear(); break;
        case SDL_DROPFILE:
            // SDL allocates the name and leaves freeing it to the receiver; it is copied first.
            if (e.drop.file) {
                dropped.emplace_back(e.drop.file);
                SDL_free(e.drop.file);
            }
            // A file that comes without a begin event forms a drop of its own.
            if (!dropping)
                flush_drop();
            break;
        // Dropped text gives no message, but its string still has to be freed.
        case SDL_DROPTEXT:
            if (e.drop.file)
                SDL_free(e.drop.file);
            break;
        case SDL_DROPCOMPLETE: flush_drop(); break;
        default: break;
        }
    }

    void flush_drop()
    {
        dropping = false;
        // A drop that brought no files, such as one of text alone, ends without a message.
        if (dropped.empty())
            return;
        Message m = mouse_message(MessageType::drop_files, last_client);
        m.files = std::move(dropped);
        dropped.clear();
        queue.push_back(std::move(m));
    }

    // Messages the queue makes when nothing else waits: hover, then timers.
    bool generate_idle(Message& out)
    {
        const uint64_t t = now();
        // The hover test asks three things: it was requested, the pointer is inside, and it has
        // rested for the full hover time.
        if (hover_armed && inside && t - rest_since >= uint64_t(hover_time)) {
            hover_armed = false;
            out = mouse_message(MessageType::hover, last_client);
            return true;
        }
        // Picks the timer that is longest overdue; on a tie the one set earlier wins. One call
        // delivers one timer, and later calls bring the others.
        Timer* first = nullptr;
        for (Timer& timer : timers) {
            if (timer.due <= t && (!first || timer.due < first->due))
                first = &timer;
        }
        if (first) {
            // The next period starts now, not at the missed time, so delays don't pile up
            // messages. A timer of 100 ms due at 1000 but fetched at 1350 fires once and is next
            // due at 1450.
            first->due = t + uint64_t(first->period);
            out = make(MessageType::timer);
            out.timer_id = first->id;
            return true;
        }
        return false;
    }

    // Milliseconds until the queue makes a message of its own; -1 when never.
    int64_t next_idle_wait() const
    {
        const uint64_t t = now();
        int64_t wait = -1;
        auto consider = [&](uint64_t due) {
            // A time already past counts as 0; the test also keeps the unsigned subtraction from
            // wrapping around.
            const int64_t w = due > t ? int64_t(due - t) : 0;
            if (wait < 0 || w < wait)
                wait = w;
        };
        if (hover_armed && inside)
            consider(rest_since + uint64_t(hover_time));
        // The nearest time wins: at 1000, a hover due at 1400 and a timer due at 1250 give a wait
        // of 250.
        for (const Timer& timer : timers)
            consider(timer.due);
        return wait;
    }
};

Window::Window() : m_impl(std::make_unique<Impl>()) {}

Window::~Window()
{
    // Leaves the list first so that route() can't reach a window being torn down. If this was the
    // main window, the next in the list takes that role.
    g_windows.erase(std::remove(g_windows.begin(), g_windows.end(), this), g_windows.end());
    if (m_impl->capture)
        SDL_CaptureMouse(SDL_FALSE);
    if (m_impl->window)
        SDL_DestroyWindow(m_impl->window);
    // Must happen before the video subsystem is given back below, since that may shut SDL's
    // cursors down.
    if (g_windows.empty())
        free_cursors();
    // Gives back the start that create() made for this window.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Returns null after logging when video or the window can't be had, with the subsystem start
// undone. On success the caller owns the window, which is already listed for events and has a size
// message waiting.
std::unique_ptr<Window> Window::create(const WindowOptions& options)
{
    install_screen_message_boxes();
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The close box asks the application, which may ask the player; only a request to the
    // process itself (a termination signal) comes as a quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log(LogLevel::error, k_channel, "cannot start the video subsystem: %s", SDL_GetError());
        return nullptr;
    }
    // The depth asked for holds for this window only: SDL's attribute is put back once
    // the window (and with it its pixel format) is made.
    int depth_before = 16;
    if (options.opengl) {
        SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth_before);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, std::max(0, options.depth_bits));
    }
    // Runs with video started and the depth set but no window yet, the last moment at which a GL
    // attribute can still affect this window.
    if (options.before_create)
        options.before_create();
    uint32_t flags = 0;
    if (options.opengl)
        flags |= SDL_WINDOW_OPENGL;
    if (options.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    if (!options.visible)
        flags |= SDL_WINDOW_HIDDEN;
    if (options.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // A negative coordinate asks for centring on that axis, so it can't be used as a position.
    const int x = options.x < 0 ? int(SDL_WINDOWPOS_CENTERED) : options.x;
    const int y = options.y < 0 ? int(SDL_WINDOWPOS_CENTERED) : options.y;
    SDL_Window* native = SDL_CreateWindow(options.title.c_str(), x, y, std::max(1, options.width),
                                          std::max(1, options.height), flags);
    // Done before the failure check, so the old depth comes back whether or not a window was made.
    if (options.opengl)
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth_before);
    if (!native) {
        log(LogLevel::error, k_channel, "cannot create the window \"%s\" (%dx%d): %s", options.title.c_str(),
            options.width, options.height, SDL_GetError());
        // No Window object exists yet whose destructor would do this.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<Window> window(new Window());
    Impl& impl = *window->m_impl;
    impl.window = native;
    impl.id = SDL_GetWindowID(impl.window);
    impl.hover_time = std::max(1, options.hover_time_ms);
    impl.double_click_ms = std::max(0, options.double_click_ms);
    impl.double_click_distance = std::max(0, options.double_click_distance);
    // SDL places the client area at the coordinates it's given, while the options mean the outer
    // frame. The frame's size can be asked for once the window exists, so the position is
    // corrected here.
    if (!options.fullscreen && options.x >= 0 && options.y >= 0)
        window->move_outer(options.x, options.y);
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    SDL_EventState(SDL_DROPBEGIN, SDL_ENABLE);
    SDL_EventState(SDL_DROPCOMPLETE, SDL_ENABLE);
    // SDL sends text events only while text input is on, and translate_text() depends on them.
    SDL_StartTextInput();
    g_windows.push_back(window.get());
    apply_cursor_visibility();
    // As a new window's procedure is told its size before anything else.
    impl.push_size(SizeState::restored);
    return window;
}

SDL_Window* Window::native() const { return m_impl->window; }
uint32_t Window::id() const { return m_impl->id; }

Point Window::client_size() const { return m_impl->client_size(); }

// The drawing size in pixels, which can exceed the client size on high-density displays. An empty
// answer falls back to the client size.
Point Window::drawable_size() const
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_impl->window, &w, &h);
    if (w <= 0 || h <= 0)
        return client_size();
    return {w, h};
}

void Window::set_client_size(int width, int height)
{
    SDL_SetWindowSize(m_impl->window, std::max(1, width), std::max(1, height));
}

// Widens the client rectangle by the frame. A client area of 800x600 at (100, 130) with borders of
// 8 and a top of 30 gives (92, 100) and 816x638. With unknown borders it is the client rectangle
// itself.
Rect Window::outer_rect() const
{
    int x = 0, y = 0, top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowPosition(m_impl->window, &x, &y);
    if (SDL_GetWindowBordersSize(m_impl->window, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    const Point size = client_size();
    return {x - left, y - top, size.x + left + right, size.y + top + bottom};
}

// The reverse of outer_rect() for the position: with those borders, (92, 100) puts the client area
// at (100, 130).
void Window::move_outer(int x, int y)
{
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(m_impl->window, &top, &left, &bottom, &right) != 0)
        top = left = 0;
    SDL_SetWindowPosition(m_impl->window, x + left, y + top);
}

bool Window::is_fullscreen() const
{
    // SDL's desktop fullscreen flag contains this bit, so the test covers that mode as well as
    // true fullscreen.
    return (SDL_GetWindowFlags(m_impl->window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Window::set_title(const std::string& title) { SDL_SetWindowTitle(m_impl->window, title.c_str()); }

// Expects width * height pixels packed without gaps, as the row length is taken to be width * 4
// bytes.
bool Window::set_icon(const std::uint32_t* argb, int width, int height)
{
    if (!m_impl->window || !argb || width <= 0 || height <= 0)
        return false;
    // SDL only reads the pixels while it copies them into the window's icon.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(argb), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return false;
    SDL_SetWindowIcon(m_impl->window, surface);
    SDL_FreeSurface(surface);
    m_impl->has_icon = true;
    return true;
}

bool Window::has_icon() const { return m_impl->has_icon; }

void Window::show(bool activate)
{
    SDL_ShowWindow(m_impl->window);
    if (activate)
        SDL_RaiseWindow(m_impl->window);
}

void Window::hide() { SDL_HideWindow(m_impl->window); }
void Window::restore() { SDL_RestoreWindow(m_impl->window); }

bool Window::is_visible() const { return (SDL_GetWindowFlags(m_impl->window) & SDL_WINDOW_SHOWN) != 0; }

bool Window::is_minimized() const
{
    const uint32_t flags = SDL_GetWindowFlags(m_impl->window);
    // A hidden window counts as minimized too, so false means that it is shown.
    return (flags & SDL_WINDOW_MINIMIZED) != 0 || (flags & SDL_WINDOW_SHOWN) == 0;
}

bool Window::is_active() const
{
    return (SDL_GetWindowFlags(m_impl->window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

// Scales a client point into the logical area. With 640x480 shown as 1280x960 at (320, 60), the
// client point (960, 540) becomes (320, 240). The products are made in 64 bits so that large
// coordinates don't overflow.
Point map_to_logical(const Rect& logical, const Rect& presentation, Point c)
{
    if (presentation.width <= 0 || presentation.height <= 0 || logical.width <= 0 || logical.height <= 0)
        return c;
    const int64_t x = int64_t(c.x - presentation.x) * logical.width / presentation.width + logical.x;
    const int64_t y = int64_t(c.y - presentation.y) * logical.height / presentation.height + logical.y;
    // A point on the border beside the picture lands on the nearest edge: client x 100 gives -110
    // in that example and becomes 0.
    return {int(std::clamp<int64_t>(x, 0, logical.width - 1)), int(std::clamp<int64_t>(y, 0, logical.height - 1))};
}

// The opposite scaling, without a clamp, so points outside the logical area stay outside.
// Whole-number division loses detail: client x 961 maps to logical 320, which comes back as 960.
Point map_to_client(const Rect& logical, const Rect& presentation, Point l)
{
    if (logical.width <= 0 || logical.height <= 0)
        return l;
    const int64_t x = int64_t(l.x - logical.x) * presentation.width / logical.width + presentation.x;
    const int64_t y = int64_t(l.y - logical.y) * presentation.height / logical.height + presentation.y;
    return {int(x), int(y)};
}

// Applies to messages made from now on; those already queued keep the position they were given.
void Window::set_logical_mapping(const Rect& logical, const Rect& presentation)
{
    m_impl->mapped = true;
    m_impl->logical = logical;
    m_impl->presentation = presentation;
}

void Window::clear_logical_mapping() { m_impl->mapped = false; }
Point Window::to_logical(Point client) const { return m_impl->map(client); }
Point Window::to_client(Point logical) const { return m_impl->unmap(logical); }

namespace {

// Hands an SDL event to the window it belongs to. Events of no window go to the
// main window; events of a window that is gone (the application makes its main
// window anew on every screen-mode switch) are dropped.
void route(const SDL_Event& e, Window::Impl* fallback, Window::Impl* (*impl_of)(Window*))
{
    const uint32_t id = event_window_id(e);
    // With no window listed, the window doing the pumping takes the event itself.
    if (id == 0) {
        (g_windows.empty() ? fallback : impl_of(g_windows.front()))->translate(e);
        return;
    }
    for (Window* w : g_windows) {
        Window::Impl* impl = impl_of(w);
        if (impl->id == id) {
            impl->translate(e);
            return;
        }
    }
    // No window will translate this event, so its string has to be freed here.
    if (e.type == SDL_DROPFILE || e.type == SDL_DROPTEXT)
        SDL_free(e.drop.file);
}

} // namespace

Window::Impl* Window::impl_of(Window* window) { return window->m_impl.get(); }

// Fetches the next message without waiting and returns false when there is none. It serves as the
// pump for all windows, so their queues fill even when only one of them is asked.
bool Window::peek_message(Message& out)
{
    // Hand every waiting SDL event to its window first, so the order within
    // each window's queue is the order SDL saw them in.
    SDL_Event e;
    while (SDL_PollEvent(&e))
        route(e, m_impl.get(), &Window::impl_of);
    // Queued messages go before hover and timers, so timers hold still as long as the queue
    // doesn't run empty.
    if (!m_impl->queue.empty()) {
        out = std::move(m_impl->queue.front());
        m_impl->queue.pop_front();
        return true;
    }
    return m_impl->generate_idle(out);
}

void Window::post_message(const Message& message)
{
    m_impl->queue.push_back(message);
    // A mouse message the program posts (a test, a played recording) moves the queue's
    // pointer as a real one does, so hover and leave follow it; leaving the client area
    // stands in for the system's leave notice.
    switch (message.type) {
    case MessageType::mouse_move:
    case MessageType::button_down:
    case MessageType::button_up: {
        // Read before note_motion() overwrites it, as the step from inside to outside is what
        // produces the leave message.
        const bool was_inside = m_impl->inside;
        m_impl->note_motion(message.client);
        if (was_inside && !m_impl->inside)
            m_impl->left_window();
        break;
    }
    default: break;
    }
}

// Setting an id that exists restarts that timer with the new period. The first message comes one
// full period from now.
void Window::set_timer(int id, int period_ms)
{
    // A period of 0 would keep the timer due forever, so the least is 1 ms.
    const int period = std::max(1, period_ms);
    const uint64_t due = m_impl->now() + uint64_t(period);
    for (Impl::Timer& timer : m_impl->timers) {
        if (timer.id == id) {
            timer.period = period;
            timer.due = due;
            return;
        }
    }
    m_impl->timers.push_back({id, period, due});
}

// Timer messages are made on demand rather than queued, so none from this timer is left waiting
// afterwards. An unknown id changes nothing.
void Window::kill_timer(int id)
{
    auto& timers = m_impl->timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [id](const Impl::Timer& t) { return t.id == id; }),
                 timers.end());
}

void Window::track_mouse(bool hover, bool leave)
{
    if (hover) {
        m_impl->hover_armed = true;
        // Resting counts from the request, even if the pointer has been still for longer.
        m_impl->rest_since = m_impl->now();
        m_impl->rest_point = m_impl->last_client;
    }
    if (leave) {
        m_impl->leave_armed = true;
        // With the pointer already outside no leave event would come, so the message is queued at
        // once. That also cancels a hover armed in the same call.
        if (!m_impl->inside)
            m_impl->left_window();
    }
}

// Also affects a hover already armed, as the limit is read when the hover is tested.
void Window::set_hover_time(int ms) { m_impl->hover_time = std::max(1, ms); }

void Window::set_capture(bool capture)
{
    // A repeated request is dropped, so a single release undoes any number of captures.
    if (capture == m_impl->capture)
        return;
    m_impl->capture = capture;
    SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

bool Window::has_capture() const { return m_impl->capture; }
bool Window::mouse_in_client() const { return m_impl->inside; }
Point Window::last_mouse_client() const { return m_impl->last_client; }
bool Window::under_cursor() const { return SDL_GetMouseFocus() == m_impl->window; }

Point Window::cursor_client_position() const
{
    int x = 0, y = 0;
    if (SDL_GetMouseFocus() == m_impl->window) {
        SDL_GetMouseState(&x, &y);
        return {x, y};
    }
    int wx = 0, wy = 0;
    // Outside the window the position is worked out from screen coordinates, so it may be negative
    // or lie beyond the client size.
    SDL_GetGlobalMouseState(&x, &y);
    SDL_GetWindowPosition(m_impl->window, &wx, &wy);
    return {x - wx, y - wy};
}

void Window::warp_pointer(Point client) { SDL_WarpMouseInWindow(m_impl->window, client.x, client.y); }

void Window::set_clock(std::function<uint64_t()> clock) { m_impl->clock = std::move(clock); }

// Returns the new count. From 0, two hides give -2; the next show gives -1 with the pointer still
// hidden, and one more brings it back at 0.
int show_cursor(bool show)
{
    g_cursor_count += show ? 1 : -1;
    apply_cursor_visibility();
    return g_cursor_count;
}

int cursor_display_count() { return g_cursor_count; }

void set_system_cursor(int number)
{
    // Unknown numbers fall back to the arrow.
    if (number < 0 || number > 12)
        number = 0;
    g_cursor_number = number;
    apply_cursor_visibility();
    // The shape table below ends at number 10, so 11 and 12 must return before it is read.
    if (number == 11 || number == 12 || SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    static const SDL_SystemCursor shapes[] = {
        SDL_SYSTEM_CURSOR_ARROW,   SDL_SYSTEM_CURSOR_HAND,     SDL_SYSTEM_CURSOR_HAND,
        SDL_SYSTEM_CURSOR_IBEAM,   SDL_SYSTEM_CURSOR_NO,       SDL_SYSTEM_CURSOR_SIZEALL,
        SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZENS,  SDL_SYSTEM_CURSOR_SIZENWSE,
        SDL_SYSTEM_CURSOR_SIZEWE,  SDL_SYSTEM_CURSOR_WAIT,
    };
    const SDL_SystemCursor shape = shapes[number];
    // Cached by shape, not by number, so numbers 1 and 2 share one hand cursor.
    if (!g_cursors[shape])
        g_cursors[shape] = SDL_CreateSystemCursor(shape);
    // If SDL couldn't make the shape, the present cursor stays and the next call tries again.
    if (g_cursors[shape])
        SDL_SetCursor(g_cursors[shape]);
}

// The two numbers without a picture are reported as one, 11.
int current_system_cursor() { return g_cursor_number == 12 ? 11 : g_cursor_number; }

namespace {

// Without a video subsystem (headless runs, tools) the clipboard lives in the process.
std::string& memory_clipboard()
{
    static std::string text;
    return text;
}

} // namespace

bool set_clipboard_text(const std::string& text)
{
    // Kept even when SDL has a clipboard, because clipboard_text() falls back on this copy.
    memory_clipboard() = text;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_SetClipboardText(text.c_str());
    return true;
}

std::string clipboard_text()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return memory_clipboard();
    char* text = SDL_GetClipboardText();
    if (!text)
        return memory_clipboard();
    // Copied before SDL's buffer is freed.
    std::string result(text);
    SDL_free(text);
    // SDL answers an empty text when its own clipboard failed to take ours.
    return result.empty() ? memory_clipboard() : result;
}

} // namespace platform::os
