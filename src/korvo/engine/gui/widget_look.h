#pragma once
// Reading the looks of the engine's framework widgets (edit box, list box, scroll and
// slide bars) from the skin, with checks: a value that cannot be right is logged as an
// error with its node and replaced by a sane one.
#include "framework/color.h"

#include <optional>
#include <string>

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

// Moves a widget into its container (none: it stays where it is).
void add_to(fw::Widget* parent, fw::Widget* widget);

} // namespace korvo::engine::impl
