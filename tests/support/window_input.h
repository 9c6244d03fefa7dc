#pragma once
// Input given to a program through its window's message queue, as a person gives it:
// keys pressed and released, characters typed, the mouse moved, pressed and released
// with the left button. After each message group the program runs a few steps of its
// own, so that it has taken the input before the next one comes.
//
//   korvo::test::WindowInput input{[&] { return app.window(); }, [&] { app.step(); }, 1};
//   input.click(512, 384);
#include "platform/window/window.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace korvo::test {

class WindowInput {
public:
    using Message = platform::os::Message;
    using MessageType = platform::os::MessageType;

    // window answers the program's window at the time of posting (a mode switch makes a
    // new one); step runs one step of the program, steps_after times after each group.
    WindowInput(std::function<platform::os::Window*()> window, std::function<void()> step, int steps_after)
        : m_window(std::move(window)), m_step(std::move(step)), m_steps_after(steps_after)
    {
    }

    void post(const Message& m)
    {
        if (platform::os::Window* window = m_window())
            window->post_message(m);
    }

    void key(int key)
    {
        Message down;
        down.type = MessageType::key_down;
        down.key = key;
        post(down);
        Message up = down;
        up.type = MessageType::key_up;
        post(up);
        settle();
    }

    // A mouse message at a client point; the buttons' messages are the left button's.
    void mouse(MessageType type, int x, int y, int wheel = 0)
    {
        Message m;
        m.type = type;
        m.client = m.position = {x, y};
        if (type == MessageType::button_down || type == MessageType::button_up) {
            m.button = platform::os::MouseButton::left;
            m.clicks = 1;
            m.key_state = type == MessageType::button_down ? platform::os::key_state::left_button : 0;
        }
        m.wheel_delta = wheel;
        post(m);
        settle();
    }

    void move_mouse(int x, int y) { mouse(MessageType::mouse_move, x, y); }

    // Moves there first: a press where the pointer never was reaches no hovered control.
    void click(int x, int y)
    {
        move_mouse(x, y);
        mouse(MessageType::button_down, x, y);
        mouse(MessageType::button_up, x, y);
    }

    void type(const std::string& text)
    {
        for (char c : text) {
            Message m;
            m.type = MessageType::character;
            m.character = std::uint16_t(static_cast<unsigned char>(c));
            post(m);
        }
        settle();
    }

    // The window's close box.
    void close()
    {
        Message m;
        m.type = MessageType::close;
        post(m);
        settle();
    }

private:
    void settle()
    {
        for (int i = 0; i < m_steps_after; ++i)
            m_step();
    }

    std::function<platform::os::Window*()> m_window;
    std::function<void()> m_step;
    int m_steps_after;
};

} // namespace korvo::test
