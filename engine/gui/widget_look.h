#pragma once
// Reading the looks of the engine's framework widgets (edit box, list box, scroll and
// slide bars) from the skin, with checks: a value that cannot be right is logged as an
// error with its node and replaced by a sane one.
#include "imaging/images/color.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

namespace fw {
class Widget;
}

namespace korvo::engine {
class Skin;
}

namespace korvo::engine::impl {

// The application skin, or null after an error naming the widget kind and node.
Skin* look_skin(const char* kind, const std::string& node);

// The node's "position" and "dimensions"; a negative size becomes 0.
struct LookRect {
    int x = 0, y = 0, width = 0, height = 0;
};
LookRect look_rect(const Skin& skin, const std::string& node);
// The node's "dimensions" alone, checked the same way.
LookRect look_dimensions(const Skin& skin, const std::string& node);

// The node's "color" when it has one; channels outside 0..255 are brought inside.
std::optional<fw::Color> look_color(const Skin& skin, const std::string& node);

// A box widget's colours from its node: no fill or border where a background image
// covers the box, else the node's "background" and "border" colours; then each
// colour slot from its own sub-node, where given.
template <class BoxWidget>
void look_box_colors(BoxWidget& widget, const Skin& skin, const std::string& node, bool has_background_image,
                     std::initializer_list<std::pair<const char*, int>> slots)
{
    widget.SetColor(BoxWidget::COLOR_BKG, fw::Color(0, 0, 0, 0));
    widget.SetColor(BoxWidget::COLOR_OUTLINE, fw::Color(0, 0, 0, 0));
    if (!has_background_image) {
        if (auto c = look_color(skin, node + "/background"))
            widget.SetColor(BoxWidget::COLOR_BKG, *c);
        if (auto c = look_color(skin, node + "/border"))
            widget.SetColor(BoxWidget::COLOR_OUTLINE, *c);
    }
    for (const auto& [suffix, slot] : slots)
        if (auto c = look_color(skin, node + suffix))
            widget.SetColor(slot, *c);
}

// Moves a widget into its container (none: it stays where it is).
void add_to(fw::Widget* parent, fw::Widget* widget);

} // namespace korvo::engine::impl
