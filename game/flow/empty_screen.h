#pragma once
// The dark overlay of a lesson: a modal screen without controls of its own that dims
// the screens below it, except inside the regions its tooltips carry, shows the
// tooltips and closes itself once they are all closed. The common skin chooses the
// dimming ("fading_screen_below_type" of "menu/empty_screen"): a black sheet of the
// fader alpha with the regions cut out, or, with "fading_to_black_and_white", a fade of
// the picture below to grey in which the regions keep their colours. A click, Enter or
// Esc after the overlay has been up for more than two seconds closes every tooltip.
//
//   auto overlay = std::make_shared<EmptyScreen>([&] { tutor.on_lesson_closed(); }, 150);
//   overlay->add_tooltip(tooltip);
//   push_modal_screen(overlay);
#include "game/shell/game_screens.h"
#include "k/math/vector2.h"

#include <functional>
#include <memory>
#include <vector>

namespace fw {
class Image;
class MemoryImage;
} // namespace fw

namespace korvo::game::gui {
class TutorTooltip;
}

namespace korvo::game::flow {

// The sheet's alpha becomes alpha × (255 − mask alpha) / 255 under the mask placed at
// position; pixels outside the sheet are skipped.
void cut_region_from_darkening(fw::MemoryImage& darkening, const math::Point2<int>& position, fw::Image& mask);
// Where the mask placed at position lies over the grey picture, the colours of the
// picture below come back in the measure of the mask's alpha. Pictures of different
// sizes are logged and left.
void copy_region_colours(fw::MemoryImage& grey, const fw::MemoryImage& below, const math::Point2<int>& position,
                         fw::Image& mask);

class EmptyScreen : public shell::BasicModalScreen {
public:
    static constexpr const char* node = "menu/empty_screen";
    static constexpr float click_guard_seconds = 2.0f;
    enum FadingType { black_sheet = 0, fading_to_black_and_white = 1 };

    // closed: told once, when the overlay queues its own removal.
    EmptyScreen(std::function<void()> closed, int fader_alpha);
    ~EmptyScreen() override;

    // Before the overlay is pushed: the tooltip becomes a child of the overlay and its
    // region is spared from the dimming.
    void add_tooltip(const std::shared_ptr<gui::TutorTooltip>& tooltip);
    void close_tooltips();

    const std::vector<std::shared_ptr<gui::TutorTooltip>>& tooltips() const { return m_tooltips; }
    const std::shared_ptr<fw::MemoryImage>& darkening_image() const { return m_darkening; }
    float grey_alpha() const { return m_grey_alpha; }
    bool close_requested() const { return m_need_pop; }
    bool closed() const { return m_closed; }

    void on_select() override;
    void on_forward() override { on_select(); }
    void on_escape() override { on_select(); }
    void on_screen_control_draw(fw::Graphics& graphics) override;

protected:
    void on_activated() override;
    void on_calculate() override;

private:
    void make_below_pictures();
    bool on_top_of_future_stack() const;

    std::function<void()> m_closed_notify;
    float m_activation_time;
    std::vector<std::shared_ptr<gui::TutorTooltip>> m_tooltips;
    bool m_need_pop = false;
    bool m_closed = false;
    FadingType m_fading_type = black_sheet;
    float m_fading_time = 1.0f;
    math::Point2<int> m_below_position{0, 0};
    std::shared_ptr<fw::MemoryImage> m_darkening;
    std::shared_ptr<fw::MemoryImage> m_grey;
    std::shared_ptr<fw::MemoryImage> m_below;
    float m_grey_alpha = 0.0f;
};

} // namespace korvo::game::flow
