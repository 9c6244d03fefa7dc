#pragma once
// The game's two tooltip controls, over the GUI layer's tooltips, and the two rules by
// which the game places a tooltip next to a point inside a box, mirroring the tooltip's
// frame when it does not fit.
#include "engine/gui/control.h"
#include "engine/gui/tooltip.h"
#include "k/math/rect.h"
#include "k/math/vector2.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fw {
class MemoryImage;
}

namespace korvo::game::gui {

// A control without a look of its own that shows a text tooltip while the cursor
// rests on it.
class TooltipController : public engine::Control {
public:
    TooltipController(engine::Control* parent, const std::string& skin_path, const std::wstring& text);
    ~TooltipController() override;
    const std::shared_ptr<engine::TextTooltip>& text_tooltip() const { return m_tooltip; }

private:
    std::shared_ptr<engine::TextTooltip> m_tooltip;
};

// A tooltip of a language text over a button, both from the skin node p: the button
// "p/button", the text "p/text" in the font "p/font" (a 14-point system font when the
// skin has none) and the colour of "p/text".
class Tooltip_Text_Button : public engine::Tooltip {
public:
    explicit Tooltip_Text_Button(const std::string& skin_path);
    ~Tooltip_Text_Button() override;

    void set_text(const std::wstring& text);
    // Pixels the text wraps at; 0: a third of the application's width.
    void set_text_width(int width);
    void set_notify(std::function<void()> notify);
    void relayout();

    const engine::StaticText& text_control() const;
    engine::Control& button() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// A part of the screen that a lesson's dark overlay leaves bright: the mask's alpha says
// how strongly each pixel is spared; position is the mask's top-left corner on the screen.
struct RegionWithoutDark {
    math::Point2<int> position{0, 0};
    std::shared_ptr<fw::MemoryImage> mask;
};

// A lesson's tooltip: a text with an OK button below it. It may carry a region the
// overlay leaves bright, and it keeps whatever it was given to hold (the owner's pause,
// a lit point of a dark level) until it closes. It closes once: by its OK button, by the
// overlay closing all of its tooltips, or by the lesson.
class TutorTooltip : public Tooltip_Text_Button {
public:
    enum OkMode { close_tooltip = 0, close_all = 1, no_button = 2 };
    static constexpr const char* plain_path = "menu/tutor/tooltip";
    static constexpr const char* with_pointer_path = "menu/tutor/tooltip_with_pointer";

    TutorTooltip(const std::string& skin_path, OkMode ok_mode);
    ~TutorTooltip() override;

    OkMode ok_mode() const { return m_ok_mode; }
    void set_region(RegionWithoutDark region) { m_region = std::move(region); }
    const RegionWithoutDark& region() const { return m_region; }
    void set_on_close(std::function<void()> on_close) { m_on_close = std::move(on_close); }
    // Called now; release is called once when the tooltip closes.
    void hold_until_closed(std::function<void()> take, std::function<void()> release);
    // What the OK button of a close_all tooltip closes besides the tooltip itself.
    void set_close_all(std::function<void()> close_all) { m_close_all = std::move(close_all); }
    void on_ok();
    // Lets go of what it holds, runs on_close, and is disabled, hidden and detached.
    void close();
    bool closed() const { return m_closed; }

private:
    OkMode m_ok_mode;
    RegionWithoutDark m_region;
    std::function<void()> m_on_close;
    std::function<void()> m_close_all;
    std::vector<std::function<void()>> m_releases;
    bool m_closed = false;
};

std::shared_ptr<TutorTooltip> make_tutor_tooltip(const std::string& skin_path, const std::wstring& text,
                                                 TutorTooltip::OkMode ok_mode);
// Centred in the rectangle.
std::shared_ptr<TutorTooltip> make_tooltip_in_rect(const std::wstring& text, const math::RectI& rect,
                                                   TutorTooltip::OkMode ok_mode);
// Pointing at the point from above and to the left, mirrored where it would leave the
// screen; one that still leaves the screen goes to its corner.
std::shared_ptr<TutorTooltip> make_tooltip_with_pointer(const std::wstring& text, const math::Point2<int>& point,
                                                        RegionWithoutDark region, TutorTooltip::OkMode ok_mode);

// Beside the point (x, y) inside the box, the tail offset from the point: above and
// to the left while it fits, otherwise pushed inside or mirrored below or to the right.
void place_in_box(engine::Tooltip& tooltip, int x, int y, int offset, const math::RectI& box);
// So that p lies at the fractions (kx, ky) of its size where it can, each axis fitted
// on its own; the frame's mirroring follows the axes.
void fit_tooltip(engine::Tooltip& tooltip, const math::Point2F& p, float kx, float ky, const math::RectI& box);

void set_control_size(engine::Control& control, const math::Dimensions2<int>& size);
void set_control_rect(engine::Control& control, const math::RectI& rect);

} // namespace korvo::game::gui
