#pragma once
// Input as typed events. The input processor makes one event per input of the
// framework, on the stack, and hands it to the screen system, which offers it to the
// controls in a capture pass and an event pass; the event dies when that returns, so
// a handler never keeps one.
//
// Handlers tell the kinds apart by their dynamic type:
//
//   if (auto* press = dynamic_cast<const SelectPressEvent*>(&event)) ...
//   else if (auto* key = dynamic_cast<const KeyPressEvent*>(&event)) ... key->key() ...
//
// Cursor events carry no position of their own: they read the live Input, which the
// input processor moves on every mouse move before it sends the position event, so a
// button or wheel event reports where the last mouse move left the cursor.
#include "k/math/vector2.h"

#include <array>
#include <cstdint>

namespace korvo::engine {

// The live input state every event reads: the cursor on the logical screen and the
// key table indexed by the framework's (Windows virtual-key) codes.
class Input {
public:
    Input();
    virtual ~Input();

    korvo::math::Point2<int> cursor_position() const { return m_cursor; }
    void set_cursor_position(korvo::math::Point2<int> point) { m_cursor = point; }
    void move_cursor(korvo::math::Point2<int> delta) { m_cursor += delta; }
    // Codes outside 0..255 are ignored (and are never down).
    void set_key(int key, bool down);
    bool is_key_down(int key) const;

private:
    korvo::math::Point2<int> m_cursor{0, 0};
    std::array<std::uint8_t, 256> m_keys{};
};

namespace events {

// Root of every event. The consumed-by mark names the first control that consumed the
// event in the event pass (an identity only, never dereferenced).
class Event {
public:
    Event() = default;
    Event(const Event&) = default;
    Event& operator=(const Event&) = default;
    virtual ~Event();

    bool is_consumed() const { return m_consumed_by != nullptr; }
    const void* consumed_by() const { return m_consumed_by; }
    // The screen system's: the pass marks the first consumer.
    void set_consumed_by(const void* consumer) const { m_consumed_by = consumer; }
    void clear_consumed() const { m_consumed_by = nullptr; }

private:
    mutable const void* m_consumed_by = nullptr;
};

class CursorEvent : public Event {};
class KeyboardEvent : public Event {};
class ActivatedEvent : public Event {
public:
    explicit ActivatedEvent(int value) : m_value(value) {}
    int value() const { return m_value; }

private:
    int m_value;
};
class CursorActivatedEvent : public ActivatedEvent {
public:
    using ActivatedEvent::ActivatedEvent;
};
class KeyboardActivatedEvent : public ActivatedEvent {
public:
    using ActivatedEvent::ActivatedEvent;
};

} // namespace events

// The second base of every concrete event: the Input it reads.
class BasicEvent {
public:
    explicit BasicEvent(const Input& input) : m_input(&input) {}
    const Input& input() const { return *m_input; }
    bool is_key_down(int key) const { return m_input->is_key_down(key); }
    // Shift, Control, Alt or either Windows key.
    bool any_modifier_down() const;
    // True when a key chosen by a set flag is down; the Windows flag takes either key.
    bool modifier_down(bool shift, bool control, bool alt, bool windows) const;

private:
    const Input* m_input;
};

class CursorEvent : public events::CursorEvent, public BasicEvent {
public:
    explicit CursorEvent(const Input& input) : BasicEvent(input) {}
    korvo::math::Point2<int> position() const { return input().cursor_position(); }
};

// One class per button transition; none carries data of its own.
#define KORVO_CURSOR_EVENT(Name)                                     \
    class Name : public CursorEvent {                                \
    public:                                                          \
        explicit Name(const Input& input) : CursorEvent(input) {}    \
    };
KORVO_CURSOR_EVENT(SelectPressEvent)
KORVO_CURSOR_EVENT(SelectReleaseEvent)
KORVO_CURSOR_EVENT(MiddlePressEvent)
KORVO_CURSOR_EVENT(MiddleReleaseEvent)
KORVO_CURSOR_EVENT(ContextPressEvent)
KORVO_CURSOR_EVENT(ContextReleaseEvent)
KORVO_CURSOR_EVENT(OpenEventA)      // left double click
KORVO_CURSOR_EVENT(ContextOpenEvent) // right double click
#undef KORVO_CURSOR_EVENT

class WheelEvent : public CursorEvent {
public:
    // Notches times 120.
    WheelEvent(const Input& input, int delta) : CursorEvent(input), m_delta(delta) {}
    int delta() const { return m_delta; }

private:
    int m_delta;
};

class PositionEvent : public CursorEvent {
public:
    // The movement since the previous position.
    PositionEvent(const Input& input, korvo::math::Point2<int> delta) : CursorEvent(input), m_delta(delta) {}
    korvo::math::Point2<int> delta() const { return m_delta; }

private:
    korvo::math::Point2<int> m_delta;
};

class KeyboardEvent : public events::KeyboardEvent, public BasicEvent {
public:
    explicit KeyboardEvent(const Input& input) : BasicEvent(input) {}
};

class KeyEvent : public KeyboardEvent {
public:
    int key() const { return m_key; }
    bool is_down() const { return m_down != 0; }

protected:
    KeyEvent(const Input& input, int key, int down) : KeyboardEvent(input), m_key(key), m_down(down) {}

private:
    int m_key;
    int m_down;
};

class KeyPressEvent : public KeyEvent {
public:
    KeyPressEvent(const Input& input, int key) : KeyEvent(input, key, 1) {}
};

class KeyReleaseEvent : public KeyEvent {
public:
    KeyReleaseEvent(const Input& input, int key) : KeyEvent(input, key, 0) {}
};

// A typed character: the whole UTF-16 code unit the platform delivered (a Cyrillic
// letter keeps its code, not just the low byte).
class CharEvent : public KeyboardEvent {
public:
    CharEvent(const Input& input, std::uint16_t character) : KeyboardEvent(input), m_character(character) {}
    std::uint16_t character() const { return m_character; }
    bool is_down() const { return true; }

private:
    std::uint16_t m_character;
};

// A control's answer: in the capture pass "give me the event", in the event pass
// "I consumed it".
class EventResult {
public:
    EventResult() = default;
    explicit EventResult(bool handled) : m_handled(handled) {}
    bool handled() const { return m_handled; }
    void set_handled(bool handled) { m_handled = handled; }
    explicit operator bool() const { return m_handled; }

private:
    bool m_handled = false;
};

} // namespace korvo::engine
