#pragma once
// The level editor's overlay over the level: the places of the current plane, the
// selection with its handles, the counters, the mask's name, and the painting of the
// selected place's mask with a round brush along the cursor's path.
//
//   EditorOverlay overlay(context, selection, levels, panel);
//   overlay.draw_debug(graphics);   // every frame, after the level is drawn
#include "game/editor/editor_context.h"
#include "k/math/vector2.h"

#include <memory>

namespace fw {
class Graphics;
}

namespace korvo::engine {
class Control;
}

namespace korvo::game::core {
class MaskData;
}

namespace korvo::game::gui {
struct BrushMask;
}

namespace korvo::game::editor {

class EditorLevels;
class EditorSelection;

class EditorOverlay {
public:
    EditorOverlay(EditorContext& context, const EditorSelection& selection, EditorLevels& levels,
                  engine::Control& panel)
        : m_context(context), m_selection(selection), m_levels(levels), m_panel(panel)
    {
    }

    // The developer's overlay over the level, every frame after the level is drawn; in
    // the mask tool it also paints the selected place's mask along the cursor's path.
    void draw_debug(fw::Graphics& graphics);
    // The mask-painting brush of the dialog's brush size: pixel offsets with strengths.
    std::shared_ptr<gui::BrushMask> editor_brush() const;
    // The brush drawn in white at the cursor.
    void draw_brush_preview(fw::Graphics& graphics);
    // Paints the brush into the selected place's mask at every unit step from one scene
    // point to another, the end included: raise lifts each byte to the brush strength,
    // lower brings it down to 255 minus it (both: raised, then lowered).
    void paint_mask_stroke(const math::Point2F& from, const math::Point2F& to, bool raise, bool lower);

private:
    // The selected place's mask, or none.
    std::shared_ptr<core::MaskData> selected_mask() const;
    bool cursor_over_panel(const math::Point2I& cursor);
    void update_painting_cursor(fw::Graphics& graphics, const math::Point2I& cursor);
    void draw_corner_handles(fw::Graphics& graphics, const logic::Place& place, const logic::Position& position);
    void draw_mask_name(fw::Graphics& graphics);

    EditorContext& m_context;
    const EditorSelection& m_selection;
    EditorLevels& m_levels;
    engine::Control& m_panel;
    // The brush of the last size asked for.
    mutable std::shared_ptr<gui::BrushMask> m_brush;
    mutable float m_brush_size = 0.f;
    // The cursor of the frame before, in scene pixels: where the next painted stroke starts.
    math::Point2I m_previous_cursor{0, 0};
};

} // namespace korvo::game::editor
