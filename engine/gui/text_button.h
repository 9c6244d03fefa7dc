#pragma once
// The skinned push button of the menus and dialogs: per visual state (normal, active,
// selected, disabled) an image, an optional scene animation, a font and a colour, and
// an optional caption from the language texts drawn centred in the state's font.
//
//   ImageTextPushButton ok(&dialog, "menu/dialog/ok");
//   ok.set_on_click([&] { close(); });
//
// Skin: a node with a "type" takes its look from the shared style "menu/buttons/" +
// type (dimensions, "sound_path", images "/normal" ... "/disabled", fonts "/font" and
// "/<state>/font", animations "/<state>" "animation_3d_path"), but its colours from its
// own "/<state>" children when they have a "color", and its caption from its own
// "text_path" (the language text "menu/buttons/" + text_path).
//
// A button whose skin gives no size takes the size of its current image (else of its
// caption) at every draw and keeps its centre in place while the state changes.
#include "imaging/images/color.h"
#include "k/math/vector2.h"
#include "engine/gui/button.h"

#include <memory>
#include <string>

namespace fw {
class Font;
class Image;
} // namespace fw

namespace korvo::engine {

namespace a3d {
class AnimationRender;
}

class ImageTextPushButton : public BasicButton {
public:
    struct StateLook {
        std::shared_ptr<a3d::AnimationRender> animation;
        std::shared_ptr<fw::Image> image;
        std::shared_ptr<fw::Font> font;
        fw::Color colour{255, 255, 255, 255};
    };

    ImageTextPushButton(Control* parent, const std::string& skin_path);
    ~ImageTextPushButton() override;

    // Empty for a state outside normal .. disabled.
    std::shared_ptr<fw::Image> state_image(int state) const;
    // A state outside normal .. disabled is ignored.
    void set_state_image(const std::shared_ptr<fw::Image>& image, int state);
    // Measured and drawn at the next draw.
    void set_caption(const std::wstring& caption);
    const std::wstring& caption() const;
    const StateLook& state_look(int state) const;
    bool is_auto_sized() const;
    korvo::math::Point2<int> centre() const;

    bool is_point_inside(const korvo::math::Point2<int>& p) override;
    bool is_editable() override { return true; }
    void on_update(float seconds) override;
    void on_draw(fw::Graphics& graphics) override;
    void correct_position(korvo::math::Point2<int>& point) override;
    void on_pressed() override;
    void on_unpressed() override;
    void on_activated() override;
    void on_deactivated() override;

private:
    struct Impl;
    std::string resolve_skin_path() const;
    fw::Color state_color(const std::string& look_node, const std::string& state) const;
    std::shared_ptr<a3d::AnimationRender> load_state_animation(const std::string& look_node,
                                                               const std::string& state) const;
    std::string caption_key() const;
    const StateLook& current_look() const;
    korvo::math::Dimensions2<int> look_size() const;
    std::unique_ptr<Impl> m;
};

} // namespace korvo::engine
