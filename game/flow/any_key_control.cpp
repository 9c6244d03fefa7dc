#include "any_key_control.h"

#include "engine/gui/events.h"

namespace korvo::game::gui {

AnyKeyControl::AnyKeyControl(engine::Control* parent) : engine::Control(parent, std::string()) {}

void AnyKeyControl::cover_parent()
{
    set_position({0, 0});
    if (const engine::Control* parent = this->parent())
        set_dimensions(parent->dimensions());
}

namespace {

bool wanted(const engine::events::Event& event)
{
    if (const auto* key = dynamic_cast<const engine::KeyPressEvent*>(&event))
        return key->key() == AnyKeyControl::space_key;
    return dynamic_cast<const engine::SelectPressEvent*>(&event) != nullptr;
}

} // namespace

engine::EventResult AnyKeyControl::on_pre_event(const engine::events::Event& event)
{
    return engine::EventResult(wanted(event));
}

engine::EventResult AnyKeyControl::on_event(const engine::events::Event& event)
{
    if (!wanted(event))
        return engine::Control::on_event(event);
    if (m_notify)
        m_notify();
    // Left for the controls below it too: a button under the pointer still takes its
    // press (a message's OK, which answers even while the message ignores other clicks).
    return engine::EventResult();
}

} // namespace korvo::game::gui
