#pragma once
// The credits: a background with a slide show over it and an OK button. Each slide is
// a picture and a block of language text; one after another they stay a fixed time,
// and each fades in over the one before while that one fades out. OK or Esc closes the
// screen; the options screen opens it.
//
//   shell::push_screen(std::make_shared<menu::CreditsScreen>());
//
// The show is data: its node of the common skin names the pictures' folder
// ("images_dir", pictures "slide0", "slide1", ... up to the first missing one), the
// fade-in time ("alpha_inc_time") and the time a slide stays ("slide_time", seconds),
// where the pictures stand ("image") and the rectangle the texts are centred in
// ("text", with its colour and font "id"); the texts are the language texts of the
// node + "/slide" + the slide's number. A node without "slide_time" makes no show.
#include "game/gui/images_cache.h"
#include "game/shell/game_screens.h"
#include "k/math/rect.h"
#include "k/math/vector2.h"

#include <memory>
#include <string>
#include <vector>

namespace fw {
class Graphics;
class Image;
class MemoryImage;
} // namespace fw
namespace korvo::engine {
class ImageTextPushButton;
}

namespace korvo::game::menu {

class Slides : public gui::ImagesCache {
public:
    explicit Slides(const std::string& node);
    ~Slides();

    // Fades the current slide in and moves on after its time (seconds); nothing
    // without slides.
    void update(float dt);
    // The previous slide under the current one while the current one fades in.
    void draw(fw::Graphics& graphics);

    int slide_count() const { return int(m_text_images.size()); }
    int current_slide() const { return m_current; }
    // -1 before the first switch.
    int previous_slide() const { return m_previous; }
    // 0 (transparent) to 255 (opaque): the current slide's alpha.
    float slide_alpha() const { return m_slide_alpha; }
    const math::Point2<int>& image_position() const { return m_image_position; }
    // The slide's rendered text, or null (a slide out of range or a text without font).
    const std::shared_ptr<fw::MemoryImage>& text_image(int slide) const;

private:
    // The picture of the slide's number, loaded unchecked: the first missing one ends
    // the show.
    ImagePtr slide_image(int slide);
    std::shared_ptr<fw::MemoryImage> make_text_image(int slide) const;
    void draw_slide(fw::Graphics& graphics, int slide, int alpha) const;

    std::string m_node;
    std::string m_images_dir;
    float m_alpha_inc_time = 0;
    float m_slide_time = 0;
    math::Point2<int> m_image_position{0, 0};
    math::RectI m_text_rect;
    std::vector<ImagePtr> m_images;
    std::vector<std::shared_ptr<fw::MemoryImage>> m_text_images;
    int m_current = 0;
    int m_previous = -1;
    float m_slide_alpha = 0;
    float m_time_on_slide = 0;
};

class CreditsScreen : public shell::BasicScreen {
public:
    static constexpr const char* node = "menu/credits";
    static constexpr const char* resource_group_name = "credits";
    static constexpr const char* background_path = "data/Gui/Backgrounds/credits-background";

    CreditsScreen();
    ~CreditsScreen() override;

    void on_resources_ready() override;
    void on_escape() override;
    // OK is the screen's one button: Enter presses it.
    void on_forward() override { on_escape(); }
    void on_screen_control_draw(fw::Graphics& graphics) override;

    // Null until the resources are ready.
    engine::ImageTextPushButton* ok_button() const { return m_ok.get(); }
    Slides* slides() const { return m_slides.get(); }
    // Null when there is none.
    const std::shared_ptr<fw::Image>& background() const { return m_background; }

protected:
    void on_calculate() override;

private:
    std::unique_ptr<engine::ImageTextPushButton> m_ok;
    gui::ImagesCache m_images;
    std::unique_ptr<Slides> m_slides;
    std::shared_ptr<fw::Image> m_background;
    bool m_closing = false;
};

} // namespace korvo::game::menu
