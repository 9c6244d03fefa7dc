/*
 * Owns a set of skinned buttons together with their click handlers and looks both up by name. A
 * real click and click() run the same stored handler, so code can press a button without the
 * mouse.
 */
#include "game/flow/named_buttons.h"

#include "engine/gui/text_button.h"

namespace korvo::game::flow {

NamedButtons::NamedButtons() = default;
NamedButtons::~NamedButtons() = default;

engine::ImageTextPushButton& NamedButtons::add(engine::Control& parent, const std::string& node,
                                               const std::string& name, std::function<void()> on_click)
{
    Button entry{name, std::make_unique<engine::ImageTextPushButton>(&parent, node + "/" + name), std::move(on_click)};
    engine::ImageTextPushButton& button = *entry.control;
    // Taken before the push_back, so it is the slot this entry is about to fill.
    const std::size_t index = m_buttons.size();
    // By index: the list may grow (and move its entries) after this button is made.
    button.set_on_click([this, index] {
        if (m_buttons[index].on_click)
            m_buttons[index].on_click();
    });
    m_buttons.push_back(std::move(entry));
    return button;
}

engine::ImageTextPushButton* NamedButtons::button(const std::string& name) const
{
    for (const Button& entry : m_buttons)
        if (entry.name == name)
            return entry.control.get();
    return nullptr;
}

// Does not stop at the first match: with duplicate names each enabled one runs, while button()
// answers the first.
void NamedButtons::click(const std::string& name)
{
    for (const Button& entry : m_buttons)
        if (entry.name == name && entry.control->is_enabled() && entry.on_click)
            entry.on_click();
}

} // namespace korvo::game::flow
