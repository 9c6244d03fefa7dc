#pragma once
// The level editor's counters and names over the level: black text in the skin's
// "DebugFont" on a pale plate, so that it reads over any scene. A label is placed by its
// top-left corner; a skin point the skin does not give falls back to the editor's own.
//
//   draw_overlay_label(graphics, L"Places: 3", {600, 500});
//   const math::Point2I at = overlay_point("menu/editor-interface/planes_info", {600, 520});
#include "k/math/vector2.h"

#include <string>
#include <string_view>

namespace fw {
class Graphics;
}

namespace korvo::game::editor {

// Nothing without the font.
void draw_overlay_label(fw::Graphics& graphics, std::wstring_view text, const math::Point2I& top_left);
// The skin's "position" of the node, or the fallback when the skin has none.
math::Point2I overlay_point(const std::string& node, const math::Point2I& fallback);

} // namespace korvo::game::editor
