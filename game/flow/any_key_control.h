#pragma once
// A transparent child control that runs its notify on a select press on it or on the
// Space key: the "click anywhere to go on" of the pause and message screens.
#include "engine/gui/control.h"

#include <functional>

namespace korvo::game::gui {

class AnyKeyControl : public engine::Control {
public:
    static constexpr int space_key = 32;
    explicit AnyKeyControl(engine::Control* parent);
    void set_notify(std::function<void()> notify) { m_notify = std::move(notify); }
    // Covers the parent from its top-left corner.
    void cover_parent();
    // Presses and keys reach only the controls that take them in the first pass.
    engine::EventResult on_pre_event(const engine::events::Event& event) override;
    engine::EventResult on_event(const engine::events::Event& event) override;

private:
    std::function<void()> m_notify;
};

} // namespace korvo::game::gui
