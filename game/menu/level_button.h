#pragma once
// A level on the campaign map: a button that shows the level as a picture, as a scene
// animation per button state, or both, and fades in over one second once its level is
// available. It answers hover and press only when fully shown, so a button still fading
// in can neither light up nor start its level; leaving and releasing still count while
// the level is available. Where a state has an animation, the opaque pixels of that
// animation take the cursor as well as the button's rectangle.
//
// Art by the skin's "image" name N under the button's node:
//   "data/Gui/Buttons/Levels/" N "-normal"         the picture
//   "data/Gui/Buttons/Levels/" N "-normal-active"  the picture under the cursor
//   "data/Gui/Buttons/Levels/" N "-" state ".a3d"  a state's animation (normal, active,
//                                                  selected, disabled)
// and the node's "/" state "/animation_3d" "position" shifts that state's animation.
// The map calls update and draw itself; the button's own widget draws nothing.
#include "engine/gui/button.h"

#include <array>
#include <memory>
#include <string>

namespace fw {
class Graphics;
class Image;
} // namespace fw
namespace korvo::engine::a3d {
class AnimationRender;
}
namespace korvo::game::gui {
class ImagesCache;
}

namespace korvo::game::menu {

// "normal", "active", "selected", "disabled" for 0 to 3; empty for anything else.
std::string level_button_state_name(int state);

class LevelButton : public engine::BasicButton {
public:
    static constexpr const char* art_folder = "data/Gui/Buttons/Levels/";
    static constexpr const char* sound_pattern = "data/gui/sound/level_button_%state%.ogg";

    // The images come through the cache when one is given (the map's), else through a
    // cache of the button's own.
    LevelButton(engine::Control* parent, const std::string& skin_path, std::string button_id,
                std::uint32_t button_key, gui::ImagesCache* images = nullptr);
    ~LevelButton() override;

    void set_available(bool available);
    bool available() const { return m_available; }
    float alpha() const { return m_alpha; }
    const std::string& button_id() const { return m_button_id; }
    std::uint32_t button_key() const { return m_button_key; }

    // Fades toward the availability and advances the state animations.
    void update(float seconds);
    void draw(fw::Graphics& graphics);

    // The state's animation, or null.
    const std::shared_ptr<engine::a3d::AnimationRender>& state_render(int state) const;
    const std::shared_ptr<fw::Image>& normal_image() const { return m_normal; }

    bool is_point_inside(const korvo::math::Point2<int>& p) override;
    bool is_editable() override { return true; }
    void on_pressed() override;
    void on_unpressed() override;
    void on_activated() override;
    void on_deactivated() override;
    void on_click() override;

    // The state the button shows: the hover and the press it has taken, which a button
    // still fading in has not.
    int shown_state() const;

    // Forgets which missing art names have been reported (each is logged once a run).
    static void forget_reported_for_tests();

private:
    void load_look(gui::ImagesCache& images);
    bool fully_shown() const;

    std::string m_button_id;
    std::uint32_t m_button_key;
    std::shared_ptr<fw::Image> m_normal, m_hover;
    std::array<std::shared_ptr<engine::a3d::AnimationRender>, 4> m_renders;
    bool m_available = false;
    // The hover and the press passed on while fully shown.
    bool m_lit = false;
    bool m_held = false;
    float m_alpha = 0.f;
};

} // namespace korvo::game::menu
