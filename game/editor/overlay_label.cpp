#include "game/editor/overlay_label.h"

#include "engine/gui/skin.h"
#include "framework/font.h"
#include "framework/graphics.h"

namespace korvo::game::editor {

namespace {

// The plate reaches this far beyond the text on every side.
constexpr int plate_margin = 2;
const fw::Color plate_colour(255, 255, 255, 200);
const fw::Color text_colour(0, 0, 0, 255);

} // namespace

void draw_overlay_label(fw::Graphics& graphics, std::wstring_view text, const math::Point2I& top_left)
{
    const engine::Skin* skin = engine::skin();
    const std::shared_ptr<fw::Font> font = skin ? skin->font_no_throw("DebugFont") : nullptr;
    if (!font)
        return;
    graphics.SetColor(plate_colour);
    graphics.FillRect(top_left.x - plate_margin, top_left.y - plate_margin, font->string_width(text) + 2 * plate_margin,
                      font->height() + 2 * plate_margin);
    graphics.SetFont(font);
    graphics.SetColor(text_colour);
    // The text stands on its baseline: a label at the screen's top edge is still seen whole.
    graphics.DrawString(text, top_left.x, top_left.y + font->ascent());
}

math::Point2I overlay_point(const std::string& node, const math::Point2I& fallback)
{
    const engine::Skin* skin = engine::skin();
    std::string given;
    if (!skin || !skin->try_string(node, "position", given))
        return fallback;
    return skin->position(node);
}

} // namespace korvo::game::editor
