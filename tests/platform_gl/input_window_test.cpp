/*
 * Feeds hand-made SDL events, posted messages and a fake clock into a window and checks the
 * messages it gives back. The fixture's helpers push an event onto SDL's queue, and nothing is
 * checked until the window's queue is read, which takes the message out. Time moves only when a
 * test changes the clock variable, so hover, timer and double-click limits can be hit to the
 * millisecond. Because reading is also when an event gets its time and its mapped position, a test
 * must read before it moves the clock or changes the mapping. Cursor state and routing between two
 * windows are tested outside the fixture.
 */
#include "platform/window/keys.h"
#include "platform/window/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace platform::os;

// A window on the offscreen driver with its own clock, fed synthetic SDL events.
class InputWindow : public ::testing::Test {
protected:
    // Leaves an empty queue behind, since the tests count messages exactly and a new window starts
    // with messages of its own, such as its first size.
    void SetUp() override
    {
        WindowOptions options;
        options.title = "input test";
        options.width = 800;
        options.height = 600;
        // The hover tests are built on this number: 399 ms of rest must give nothing and 400 ms a
        // hover.
        options.hover_time_ms = 400;
        // Input needs no GL context (and Mesa's EGL leaks a little on the offscreen driver).
        options.opengl = false;
        window = Window::create(options);
        ASSERT_NE(nullptr, window);
        // The lambda reads the fixture's variable at the moment of the call, so a plain assignment
        // in a test is enough to move the window's time.
        window->set_clock([this] { return now; });
        drain();
    }

    // Besides emptying the queue, this makes the window take in what was pushed so far at the
    // present clock time. The hover tests need that before they advance the clock.
    void drain()
    {
        Message m;
        while (window->peek_message(m)) {
        }
    }

    // Empties the queue and keeps the order. A second call returns only what has come since the
    // first.
    std::vector<Message> messages()
    {
        std::vector<Message> out;
        Message m;
        while (window->peek_message(m))
            out.push_back(m);
        return out;
    }

    // Reads the whole queue and drops the messages of other types for good. A test that needs two
    // types, or their order, must call messages() once and sort them out itself.
    std::vector<Message> of_type(MessageType type)
    {
        std::vector<Message> out;
        for (const Message& m : messages()) {
            if (m.type == type)
                out.push_back(m);
        }
        return out;
    }

    // The modifiers travel in the event itself, so a test can claim Alt or Control without
    // pressing it first. Num Lock is on by default, which matters to the keypad keys.
    void key(bool down, SDL_Scancode scancode, uint16_t mod = KMOD_NUM, bool repeat = false)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = window->id();
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }

    void text(const char* utf8)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = window->id();
        // The copy stops one byte short of the buffer and the event starts zeroed, so the text is
        // terminated whatever its length.
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        SDL_PushEvent(&e);
    }

    void motion(int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window->id();
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }

    void button(bool down, uint8_t which, int x, int y)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = window->id();
        e.button.button = which;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;  // SDL's own count is not what decides double clicks
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }

    // Takes whole notches and the precise amount separately, so a test can send a fraction with no
    // whole notch, or a notch with no precise value.
    void wheel(int y, float precise)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = window->id();
        e.wheel.y = y;
        e.wheel.preciseY = precise;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        SDL_PushEvent(&e);
    }

    void window_event(uint8_t event)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window->id();
        e.window.event = event;
        SDL_PushEvent(&e);
    }

    // Milliseconds. It starts above zero and is declared before the window, so it outlives the
    // window whose clock reads it.
    uint64_t now = 1000;
    std::unique_ptr<Window> window;
};

TEST_F(InputWindow, KeysArriveWithTheirVirtualKeyNumbersAndFlags)
{
    struct Step {
        bool down;
        SDL_Scancode scancode;
        uint16_t mod;
        // The virtual key expected. Left and right Shift or Control share one number, and keypad 4
        // is the left arrow without Num Lock but the digit 4 with it.
        int key;
        // True for Alt itself, on its release too, for a key pressed with Alt, and for F10 alone.
        // Control held along with Alt makes it an ordinary key again, as the F4 row shows.
        bool system;
        // Tells apart keys that share a number: the right Control and the separate Delete key have
        // it, while the keypad's left arrow and the right Shift do not.
        bool extended;
    } steps[] = {
        {true, SDL_SCANCODE_A, KMOD_NUM, 'A', false, false},
        {false, SDL_SCANCODE_A, KMOD_NUM, 'A', false, false},
        {true, SDL_SCANCODE_RSHIFT, KMOD_NUM | KMOD_RSHIFT, vk::shift, false, false},
        {true, SDL_SCANCODE_RCTRL, KMOD_NUM | KMOD_RCTRL, vk::control, false, true},
        {true, SDL_SCANCODE_KP_4, KMOD_NONE, vk::left, false, false},
        {true, SDL_SCANCODE_KP_4, KMOD_NUM, vk::numpad_0 + 4, false, false},
        {true, SDL_SCANCODE_LALT, KMOD_NUM | KMOD_LALT, vk::alt, true, false},
        {true, SDL_SCANCODE_RETURN, KMOD_NUM | KMOD_LALT, vk::enter, true, false},
        {true, SDL_SCANCODE_F4, KMOD_LALT | KMOD_LCTRL, vk::f1 + 3, false, false},
        {false, SDL_SCANCODE_LALT, KMOD_NUM, vk::alt, true, false},
        {true, SDL_SCANCODE_F10, KMOD_NUM, vk::f1 + 9, true, false},
        {true, SDL_SCANCODE_DELETE, KMOD_NUM, vk::del, false, true},
        {true, SDL_SCANCODE_LGUI, KMOD_NUM | KMOD_LGUI, vk::left_windows, false, true},
    };
    for (const Step& s : steps)
        key(s.down, s.scancode, s.mod);
    // Keys such as Enter can bring character messages as well, so only the key messages are kept
    // to line up with the rows by index.
    std::vector<Message> keys;
    for (const Message& m : messages()) {
        if (m.type == MessageType::key_down || m.type == MessageType::key_up)
            keys.push_back(m);
    }
    ASSERT_EQ(std::size(steps), keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        const Step& s = steps[i];
        const char* name = SDL_GetScancodeName(s.scancode);
        EXPECT_EQ(s.down ? MessageType::key_down : MessageType::key_up, keys[i].type) << i << ' ' << name;
        EXPECT_EQ(s.key, keys[i].key) << i << ' ' << name;
        EXPECT_EQ(s.system, keys[i].system) << i << ' ' << name;
        EXPECT_EQ(s.extended, keys[i].extended) << i << ' ' << name;
        EXPECT_EQ(int(s.scancode), keys[i].scancode) << i << ' ' << name;
    }
}

TEST_F(InputWindow, CharactersAreUtf16UnitsAfterTheirKeyAndControlKeysTypeTheirCodes)
{
    key(true, SDL_SCANCODE_A);
    text("a");
    key(true, SDL_SCANCODE_RETURN);
    key(true, SDL_SCANCODE_BACKSPACE);
    key(true, SDL_SCANCODE_ESCAPE);
    key(true, SDL_SCANCODE_TAB, KMOD_NUM | KMOD_LCTRL);
    key(true, SDL_SCANCODE_C, KMOD_NUM | KMOD_LCTRL);
    text("c");                           // typed with Control: only the control code
    // Control is let go here, so the text that follows counts as plain typing again.
    key(false, SDL_SCANCODE_LCTRL, KMOD_NUM);
    text("\xD0\x96\xF0\x9F\x98\x80");  // U+0416 and U+1F600
    key(true, SDL_SCANCODE_X, KMOD_NUM | KMOD_LALT);
    text("x");                           // typed with Alt: a system key, no character
    key(true, SDL_SCANCODE_E, KMOD_NUM | KMOD_RALT);
    text("\xE2\x82\xAC");                // AltGr composes the euro sign
    key(true, SDL_SCANCODE_A, KMOD_NUM, true);
    text("a");

    std::vector<uint16_t> typed;
    std::vector<MessageType> order;
    for (const Message& m : messages()) {
        order.push_back(m.type);
        if (m.type == MessageType::character)
            typed.push_back(m.character);
    }
    // The one character beyond 16 bits becomes two units: 0x1F600 - 0x10000 = 0xF600, whose upper
    // ten bits give 0xD83D and lower ten bits 0xDE00. The last 'a' comes from the repeated key, so
    // a held key goes on typing.
    const std::vector<uint16_t> expected{'a', 13, 8, 27, 9, 3, 0x0416, 0xD83D, 0xDE00, 0x20AC, 'a'};
    EXPECT_EQ(expected, typed);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(MessageType::key_down, order[0]);
    EXPECT_EQ(MessageType::character, order[1]) << "the character follows its key";
}

TEST_F(InputWindow, MousePositionsMapFromTheStretchedClientToLogicalPixels)
{
    // 1024 x 768 logical screen shown in a 2048 x 1536 client area, and a
    // presentation rectangle with borders left and right.
    // Positions are mapped when the queue takes the event in.
    std::vector<Message> moves;
    // Reads after every single motion, because the mapping changes between the moves. Motions left
    // queued would all be mapped with the last one.
    auto move = [&](int x, int y) {
        motion(x, y);
        for (const Message& m : of_type(MessageType::mouse_move))
            moves.push_back(m);
    };
    // The client is twice the logical size, so 2000, 1500 halves to 1000, 750.
    window->set_logical_mapping({0, 0, 1024, 768}, {0, 0, 2048, 1536});
    move(2000, 1500);
    // The second rectangle is x, y, width, height. For 400, 225: (400 - 100) * 1024 / 600 = 512
    // and 225 * 768 / 450 = 384. Points in the borders are held to the logical screen: 50 would
    // give a negative x and becomes 0, and 700 would give 1024 and becomes 1023.
    window->set_logical_mapping({0, 0, 1024, 768}, {100, 0, 600, 450});
    move(50, 10);
    move(700, 449);
    move(400, 225);
    // Without a mapping the position equals the client point and is not clamped, so -5, 900 comes
    // through although it lies outside the window.
    window->clear_logical_mapping();
    move(-5, 900);
    ASSERT_EQ(5u, moves.size());
    const Point expected[] = {{1000, 750}, {0, 17}, {1023, 766}, {512, 384}, {-5, 900}};
    const Point client[] = {{2000, 1500}, {50, 10}, {700, 449}, {400, 225}, {-5, 900}};
    for (size_t i = 0; i < moves.size(); ++i) {
        EXPECT_EQ(expected[i].x, moves[i].position.x) << "move " << i;
        EXPECT_EQ(expected[i].y, moves[i].position.y) << "move " << i;
        EXPECT_EQ(client[i].x, moves[i].client.x) << "move " << i;
        EXPECT_EQ(client[i].y, moves[i].client.y) << "move " << i;
    }
    // The way back: 100 + 512 * 600 / 1024 = 400 and 384 * 450 / 768 = 225.
    window->set_logical_mapping({0, 0, 1024, 768}, {100, 0, 600, 450});
    EXPECT_EQ((Point{400, 225}), window->to_client({512, 384}));
}

TEST_F(InputWindow, ButtonsGiveTheFrameworkClickCodesWithWindowsDoubleClicks)
{
    struct Step {
        uint64_t at;
        bool down;
        uint8_t which;
        int x, y;
        // Left is 1 and 2 for a double click, right -1 and -2, and middle 3 even for a quick
        // second press. A release gives the single code, also after a double click.
        int code;
    } steps[] = {
        {1000, true, SDL_BUTTON_LEFT, 10, 10, 1},   {1010, false, SDL_BUTTON_LEFT, 10, 10, 1},
        {1100, true, SDL_BUTTON_LEFT, 12, 11, 2},   {1110, false, SDL_BUTTON_LEFT, 12, 11, 1},
        {1200, true, SDL_BUTTON_LEFT, 12, 11, 1},   // a third click starts again
        {1250, true, SDL_BUTTON_LEFT, 12, 11, 2},
        {2000, true, SDL_BUTTON_LEFT, 12, 11, 1},
        {2600, true, SDL_BUTTON_LEFT, 12, 11, 1},   // too late
        {2700, true, SDL_BUTTON_LEFT, 40, 11, 1},   // too far
        {2750, true, SDL_BUTTON_RIGHT, 40, 11, -1}, {2760, false, SDL_BUTTON_RIGHT, 40, 11, -1},
        {2800, true, SDL_BUTTON_RIGHT, 40, 11, -2}, {2810, false, SDL_BUTTON_RIGHT, 40, 11, -1},
        {2900, true, SDL_BUTTON_LEFT, 40, 11, 1},   // another button in between
        {2950, true, SDL_BUTTON_MIDDLE, 40, 11, 3}, {2960, false, SDL_BUTTON_MIDDLE, 40, 11, 3},
        {2970, true, SDL_BUTTON_MIDDLE, 40, 11, 3},
    };
    // Halves the positions, while the distances in the steps are given in client pixels.
    window->set_logical_mapping({0, 0, 400, 300}, {0, 0, 800, 600});
    std::vector<Message> got;
    for (const Step& s : steps) {
        // The clock is set before the push and the queue read right after it, so the message
        // carries this step's time and the double-click check sees the true gap, such as 100 ms
        // between the first two presses.
        now = s.at;
        button(s.down, s.which, s.x, s.y);
        for (const Message& m : messages())
            got.push_back(m);
    }
    // One message per step exactly: a button event must not bring an extra move with it.
    ASSERT_EQ(std::size(steps), got.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(steps[i].code, click_code(got[i])) << "step " << i;
        EXPECT_EQ(steps[i].x / 2, got[i].position.x) << "step " << i;
        EXPECT_EQ(steps[i].at, got[i].time) << "step " << i;
    }
    EXPECT_EQ(key_state::left_button, got[0].key_state & key_state::left_button) << "held during its down";
    EXPECT_EQ(0, got[1].key_state & key_state::left_button) << "released on its up";
}

TEST_F(InputWindow, WheelNotchesAreUnitsOf120AndFinerScrollsAddUp)
{
    // Gives the window a last mouse position, which the wheel messages are expected to carry.
    motion(300, 200);
    drain();
    wheel(1, 1.0f);
    wheel(-2, -2.0f);
    // Half a notch gives no message yet; the second half completes 120. So five wheel events make
    // four messages.
    wheel(0, 0.5f);
    wheel(0, 0.5f);
    wheel(1, 0.0f);  // a driver without precise values
    const auto wheels = of_type(MessageType::wheel);
    ASSERT_EQ(4u, wheels.size());
    const int expected[] = {120, -240, 120, 120};
    for (size_t i = 0; i < wheels.size(); ++i) {
        EXPECT_EQ(expected[i], wheels[i].wheel_delta) << i;
        EXPECT_EQ((Point{300, 200}), wheels[i].position) << "at the last mouse position";
    }
}

TEST_F(InputWindow, HoverComesOnceAfterTheRestTimeAndLeaveOncePerRequest)
{
    motion(100, 100);
    drain();
    // The first flag asks for a hover, the second for a leave. The two requests are used up
    // separately: the leave asked for here is still waiting after the hover has come.
    window->track_mouse(true, true);
    now += 399;
    EXPECT_TRUE(of_type(MessageType::hover).empty()) << "not before the rest time";
    motion(101, 101);  // within the hover rectangle: still resting
    drain();
    // 399 + 1 = 400 ms since the request. Had the one-pixel move restarted the rest, no hover
    // would come here.
    now += 1;
    auto hovers = of_type(MessageType::hover);
    ASSERT_EQ(1u, hovers.size());
    EXPECT_EQ((Point{101, 101}), hovers[0].position);
    now += 1000;
    EXPECT_TRUE(of_type(MessageType::hover).empty()) << "once per request";

    window->track_mouse(true, false);
    now += 300;
    motion(150, 150);  // moved: the rest starts again
    drain();
    // 600 ms after the request but only 300 after the move, so nothing is due. The next 100 ms
    // complete the rest.
    now += 300;
    EXPECT_TRUE(of_type(MessageType::hover).empty());
    now += 100;
    EXPECT_EQ(1u, of_type(MessageType::hover).size());

    window_event(SDL_WINDOWEVENT_LEAVE);
    window_event(SDL_WINDOWEVENT_ENTER);
    window_event(SDL_WINDOWEVENT_LEAVE);
    EXPECT_EQ(1u, of_type(MessageType::leave).size()) << "one leave per request";
    // The last window event left the pointer outside, so there is no later crossing to wait for.
    window->track_mouse(false, true);
    EXPECT_EQ(1u, of_type(MessageType::leave).size()) << "asked while outside: at once";
}

TEST_F(InputWindow, PostedMouseMessagesMoveThePointerForHoverAndLeave)
{
    const auto post = [&](MessageType type, int x, int y) {
        Message m;
        m.type = type;
        // Posted messages skip the mapping of SDL events, so the test fills in both points itself.
        m.client = m.position = {x, y};
        window->post_message(m);
    };
    post(MessageType::mouse_move, 100, 100);
    // Checked before the queue is read: posting alone already moves the pointer.
    EXPECT_TRUE(window->mouse_in_client());
    EXPECT_EQ((Point{100, 100}), window->last_mouse_client());
    drain();
    window->track_mouse(true, true);
    EXPECT_TRUE(of_type(MessageType::leave).empty()) << "inside: no leave at once";
    now += 400;
    auto hovers = of_type(MessageType::hover);
    ASSERT_EQ(1u, hovers.size()) << "resting after a posted move";
    EXPECT_EQ((Point{100, 100}), hovers[0].client);

    // Renews only the hover. The leave asked for earlier stays pending and is answered by the move
    // out of the window below.
    window->track_mouse(true, false);
    now += 300;
    post(MessageType::button_down, 300, 200); // a press moves the pointer too: the rest starts again
    drain();
    now += 300;
    EXPECT_TRUE(of_type(MessageType::hover).empty());
    now += 100;
    EXPECT_EQ(1u, of_type(MessageType::hover).size());

    post(MessageType::mouse_move, 900, 100); // beyond the 800 pixels of the client area
    // Both types are needed in their order, so the queue is read once and whole.
    const auto after = messages();
    ASSERT_EQ(2u, after.size());
    EXPECT_EQ(MessageType::mouse_move, after[0].type);
    EXPECT_EQ(MessageType::leave, after[1].type) << "the leave follows the move out";
    EXPECT_FALSE(window->mouse_in_client());
    post(MessageType::mouse_move, 950, 100);
    EXPECT_TRUE(of_type(MessageType::leave).empty()) << "one leave per request";
}

TEST_F(InputWindow, TimersComeWhenDueOneAtATimeWithoutPilingUp)
{
    // Takes the timer's number, then its period in milliseconds. No event is pushed for timers:
    // they come out of reading the queue once the clock has passed their due time.
    window->set_timer(100, 16);
    window->set_timer(7, 50);
    now += 15;
    EXPECT_TRUE(of_type(MessageType::timer).empty());
    now += 1;
    auto timers = of_type(MessageType::timer);
    ASSERT_EQ(1u, timers.size());
    EXPECT_EQ(100, timers[0].timer_id);
    // Timer 100 fired at 1016 and is due next at 1032, timer 7 at 1050. By 2016 many periods have
    // passed, yet each gives one message, in the order of those due times.
    now += 1000;  // a long stall gives one message per timer, not a backlog
    timers = of_type(MessageType::timer);
    ASSERT_EQ(2u, timers.size());
    EXPECT_EQ(100, timers[0].timer_id) << "the earlier due first";
    EXPECT_EQ(7, timers[1].timer_id);
    window->kill_timer(100);
    now += 1000;
    timers = of_type(MessageType::timer);
    ASSERT_EQ(1u, timers.size());
    EXPECT_EQ(7, timers[0].timer_id);
}

TEST_F(InputWindow, WindowEventsAndDroppedFilesBecomeTheirMessages)
{
    // The drop events carry no position here, so the drop message is expected to take this last
    // mouse position.
    motion(10, 20);
    SDL_Event e{};
    e.type = SDL_DROPBEGIN;
    e.drop.windowID = window->id();
    SDL_PushEvent(&e);
    for (const char* file : {"/tmp/a level.xml", "/tmp/\xD0\xB6.ogg"}) {
        e.type = SDL_DROPFILE;
        // SDL hands the receiver of a drop event ownership of the name, to be released with
        // SDL_free, so it must come from SDL's allocator and not be a literal.
        e.drop.file = SDL_strdup(file);
        SDL_PushEvent(&e);
    }
    e.type = SDL_DROPCOMPLETE;
    // The event struct is reused and still points at the last name, which now belongs to the
    // receiver. Clearing it keeps the same pointer from being handed over twice.
    e.drop.file = nullptr;
    SDL_PushEvent(&e);
    window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    window_event(SDL_WINDOWEVENT_EXPOSED);
    window_event(SDL_WINDOWEVENT_EXPOSED);
    window_event(SDL_WINDOWEVENT_MINIMIZED);
    window_event(SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);

    std::vector<Message> got;
    for (const Message& m : messages()) {
        if (m.type != MessageType::mouse_move)
            got.push_back(m);
    }
    // Two files make one drop message and two exposures one paint, while losing and gaining focus
    // stay two messages.
    const MessageType expected[] = {MessageType::drop_files, MessageType::activate, MessageType::activate,
                                    MessageType::paint, MessageType::size, MessageType::close,
                                    MessageType::quit};
    ASSERT_EQ(std::size(expected), got.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(expected[i], got[i].type) << i;
    EXPECT_EQ((std::vector<std::string>{"/tmp/a level.xml", "/tmp/\xD0\xB6.ogg"}), got[0].files);
    EXPECT_EQ((Point{10, 20}), got[0].position);
    EXPECT_FALSE(got[1].active);
    EXPECT_TRUE(got[2].active);
    EXPECT_EQ(SizeState::minimized, got[4].size_state);
}

TEST_F(InputWindow, TheNativeWindowAndItsSizesAreThere)
{
    ASSERT_NE(nullptr, window->native());
    EXPECT_EQ(window->id(), SDL_GetWindowID(window->native()));
    EXPECT_EQ((Point{800, 600}), window->client_size());
    window->set_client_size(640, 480);
    EXPECT_EQ((Point{640, 480}), window->client_size());
}

TEST(Cursor, TheDisplayCountIsBalanced)
{
    // The count belongs to no window and may not start at zero, so all checks are relative to it.
    // show_cursor returns the count after its change.
    const int start = cursor_display_count();
    EXPECT_EQ(start - 1, show_cursor(false));
    EXPECT_EQ(start - 2, show_cursor(false));
    EXPECT_EQ(start - 1, show_cursor(true));
    EXPECT_EQ(start, show_cursor(true));
    set_system_cursor(3);
    EXPECT_EQ(3, current_system_cursor());
    set_system_cursor(99);
    EXPECT_EQ(0, current_system_cursor()) << "unknown numbers give the arrow";
    set_system_cursor(12);
    EXPECT_EQ(11, current_system_cursor()) << "12 is no cursor too";
    // Puts the arrow back, since the cursor number is shared and would stay set for later tests.
    set_system_cursor(0);
}

} // namespace

namespace {

TEST(InputWindows, ANewWindowIsToldItsSizeAndEventsReachTheWindowTheyBelongTo)
{
    using namespace platform::os;
    WindowOptions options;
    options.opengl = false;
    options.width = 320;
    options.height = 200;
    auto main_window = Window::create(options);
    ASSERT_NE(nullptr, main_window);
    options.width = 100;
    options.height = 50;
    auto second = Window::create(options);
    ASSERT_NE(nullptr, second);

    Message m;
    // Only the first size message is checked; later ones may follow and are just read away.
    bool sized = false;
    while (second->peek_message(m)) {
        if (m.type == MessageType::size && !sized) {
            sized = true;
            EXPECT_EQ(100, m.width);
            EXPECT_EQ(50, m.height);
        }
    }
    EXPECT_TRUE(sized) << "the first size message of a new window";
    // Empties the main window's queue too, so that its own start-up messages cannot mix with what
    // is checked below.
    while (main_window->peek_message(m)) {
    }

    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = second->id();
    e.motion.x = 7;
    e.motion.y = 8;
    SDL_PushEvent(&e);
    // The struct is reused with y still 8, hence the 9, 8 expected in the main window.
    e.motion.windowID = 0;  // of no window: the main window's
    e.motion.x = 9;
    SDL_PushEvent(&e);

    std::vector<Point> main_moves, second_moves;
    // The main window is read first on purpose: the other window's move must not show up here, nor
    // be lost, but wait until its own window is read.
    while (main_window->peek_message(m)) {
        if (m.type == MessageType::mouse_move)
            main_moves.push_back(m.client);
    }
    while (second->peek_message(m)) {
        if (m.type == MessageType::mouse_move)
            second_moves.push_back(m.client);
    }
    EXPECT_EQ((std::vector<Point>{{9, 8}}), main_moves);
    EXPECT_EQ((std::vector<Point>{{7, 8}}), second_moves);

    // A window made anew (as on a screen-mode switch) hears nothing of the old one.
    const uint32_t old_id = second->id();
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = old_id;
    // Pushed while the window still exists and read only after it is gone, so the event waits in
    // SDL's queue with the number of a dead window. Taken for the main window's, it would look
    // like a request to close that one.
    SDL_PushEvent(&close);
    second.reset();
    std::vector<MessageType> after;
    while (main_window->peek_message(m))
        after.push_back(m.type);
    EXPECT_TRUE(after.empty()) << "a late event of a destroyed window reached the main window";
}

} // namespace
