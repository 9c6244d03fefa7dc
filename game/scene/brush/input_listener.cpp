/*
 * Lets a control's owner react to key presses, select presses and select releases through three
 * optional callbacks, without taking the input away from other controls: on_pre_event asks for
 * just these events, and on_event calls the matching callback and still reports the event as
 * unhandled.
 */
#include "game/scene/brush/input_listener.h"

#include "engine/gui/events.h"

namespace korvo::game::gui {

engine::EventResult InputListener::on_pre_event(const engine::events::Event& event)
{
    return engine::EventResult(dynamic_cast<const engine::KeyPressEvent*>(&event) ||
                               dynamic_cast<const engine::SelectPressEvent*>(&event) ||
                               dynamic_cast<const engine::SelectReleaseEvent*>(&event));
}

// The events go on to the controls around: the owner only listens.
engine::EventResult InputListener::on_event(const engine::events::Event& event)
{
    if (const auto* key = dynamic_cast<const engine::KeyPressEvent*>(&event)) {
        // An unset callback has to be skipped, because calling an empty std::function throws.
        if (on_key_press)
            on_key_press(key->key());
        return engine::EventResult(false);
    }
    if (dynamic_cast<const engine::SelectPressEvent*>(&event)) {
        if (on_select_press)
            on_select_press();
        return engine::EventResult(false);
    }
    if (dynamic_cast<const engine::SelectReleaseEvent*>(&event)) {
        if (on_select_release)
            on_select_release();
        return engine::EventResult(false);
    }
    return engine::EventResult(false);
}

} // namespace korvo::game::gui
