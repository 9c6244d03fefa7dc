#pragma once
// Show and hide effects of a basic screen. The screen's create_show_effect or
// create_hide_effect gives one (the screen subclass owns it); while it runs, an effect
// control above the root control updates and draws it and swallows all input to the
// screens below, and the screen's step polls is_running to take it down.
#include "engine/gui/control.h"

namespace korvo::engine {

class BasicScreen;
class ScreenEffectControl;

class ScreenEffect {
public:
    explicit ScreenEffect(BasicScreen* screen) : m_screen(screen) {}
    virtual ~ScreenEffect() = default;
    // The effect is being taken down: release what start made.
    virtual void finish() {}
    virtual void start() {}
    // A bare effect ends at once.
    virtual bool is_running() { return false; }
    virtual void update(float seconds) {}
    virtual void draw(fw::Graphics& graphics) {}

    BasicScreen* screen() const { return m_screen; }
    ScreenEffectControl* control() const { return m_control; }
    void set_control(ScreenEffectControl* control) { m_control = control; }
    void set_active(bool active) { m_active = active; }
    bool is_active() const { return m_active; }

private:
    BasicScreen* m_screen;
    ScreenEffectControl* m_control = nullptr;
    bool m_active = false;
};

// The base of the game's push effects.
class PushScreenEffect : public ScreenEffect {
public:
    using ScreenEffect::ScreenEffect;
};

class ScreenEffectControl : public Control {
public:
    ScreenEffectControl() = default;
    void set_effect(ScreenEffect* effect) { m_effect = effect; }
    ScreenEffect* screen_effect() const { return m_effect; }

    EventResult on_pre_event(const events::Event&) override { return EventResult(true); }
    EventResult on_event(const events::Event&) override { return EventResult(true); }
    void on_update(float seconds) override
    {
        if (m_effect)
            m_effect->update(seconds);
    }
    void on_draw(fw::Graphics& graphics) override
    {
        if (m_effect)
            m_effect->draw(graphics);
    }

private:
    ScreenEffect* m_effect = nullptr;
};

} // namespace korvo::engine
