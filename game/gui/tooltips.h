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

namespace korvo::game::lib {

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

// Beside the point (x, y) inside the box, the tail offset from the point: above and
// to the left while it fits, otherwise pushed inside or mirrored below or to the right.
void place_in_box(engine::Tooltip& tooltip, int x, int y, int offset, const math::RectI& box);
// So that p lies at the fractions (kx, ky) of its size where it can, each axis fitted
// on its own; the frame's mirroring follows the axes.
void fit_tooltip(engine::Tooltip& tooltip, const math::Point2F& p, float kx, float ky, const math::RectI& box);

void set_control_size(engine::Control& control, const math::Dimensions2<int>& size);
void set_control_rect(engine::Control& control, const math::RectI& rect);

} // namespace korvo::game::lib
