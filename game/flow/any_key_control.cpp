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

engine::EventResult AnyKeyControl::on_event(const engine::events::Event& event)
{
    bool wanted = dynamic_cast<const engine::SelectPressEvent*>(&event) != nullptr;
    if (const auto* key = dynamic_cast<const engine::KeyPressEvent*>(&event))
        wanted = key->key() == space_key;
    if (!wanted)
        return engine::Control::on_event(event);
    if (m_notify)
        m_notify();
    return engine::EventResult(true);
}

} // namespace korvo::game::gui
