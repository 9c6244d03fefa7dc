#pragma once
// The least input control (a listener): an invisible child of a screen's or desktop's control that
// hands key presses and select presses and releases to its owner.
#include "engine/gui/control.h"

#include <functional>

namespace korvo::game::gui {

class InputListener : public engine::Control {
public:
    std::function<void(int key)> on_key_press;
    std::function<void()> on_select_press;
    std::function<void()> on_select_release;

    // The screen system hands an event only to the controls that ask for it first.
    engine::EventResult on_pre_event(const engine::events::Event& event) override;
    engine::EventResult on_event(const engine::events::Event& event) override;
};

} // namespace korvo::game::gui
