#pragma once
// The skinned buttons of a screen by name, each at the screen's node + "/" + its name,
// with what a click on each does; the screens around a level keep theirs so.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvo::engine {
class Control;
class ImageTextPushButton;
} // namespace korvo::engine

namespace korvo::game::flow {

class NamedButtons {
public:
    NamedButtons();
    ~NamedButtons();
    NamedButtons(const NamedButtons&) = delete;
    NamedButtons& operator=(const NamedButtons&) = delete;

    engine::ImageTextPushButton& add(engine::Control& parent, const std::string& node, const std::string& name,
                                     std::function<void()> on_click);
    // The button of that name, or null.
    engine::ImageTextPushButton* button(const std::string& name) const;
    // What a click on the named, enabled button does.
    void click(const std::string& name);

private:
    struct Button {
        std::string name;
        std::unique_ptr<engine::ImageTextPushButton> control;
        std::function<void()> on_click;
    };
    std::vector<Button> m_buttons;
};

} // namespace korvo::game::flow
