#pragma once
// A person of the level who walks in with an image: drawn in front of the scene, it
// darkens the playfield while it stands and shows its speech in a tooltip with a button;
// the level waits (paused) until the player presses that button. Persons that open with
// a dialog are shown by their dialog, not here.
#include "game/scene/renderers.h"

#include <memory>

namespace fw {
class Graphics;
class Image;
} // namespace fw
namespace korvo::engine {
class Control;
}
namespace korvo::game::gui {
class Tooltip_Text_Button;
}
namespace korvo::game::logic {
class Person;
}

namespace korvo::game::scene {

class PersonRenderer : public BasicGameRenderer {
public:
    // `control` is the desktop's control: it is darkened and carries the tooltip.
    PersonRenderer(GameInterface& desktop, engine::Control& control, std::weak_ptr<logic::Person> person);
    // A renderer dropped while its tooltip waits gives the level its pause back.
    ~PersonRenderer() override;

    bool expired() const override;
    void draw(fw::Graphics& g) override;
    void draw_shadow(fw::Graphics&) override {}
    void update(float dt) override;
    bool visible_while_paused() const override { return true; }

    // The tooltip shown while the person stands, or null.
    gui::Tooltip_Text_Button* tooltip() const { return m_tooltip.get(); }
    // The tooltip's button was pressed.
    void on_tooltip_answered();

    // The alpha of the black laid over the playfield while a person stands.
    static int dark_alpha();

private:
    const logic::Person& person() const;
    void show_tooltip(const logic::Person& person);
    void release_pause();

    engine::Control* m_control;
    std::weak_ptr<logic::Person> m_person;
    std::shared_ptr<fw::Image> m_image;
    std::shared_ptr<gui::Tooltip_Text_Button> m_tooltip;
    bool m_holds_pause = false;
};

} // namespace korvo::game::scene
