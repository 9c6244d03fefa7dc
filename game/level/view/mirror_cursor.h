#pragma once
// The differences play mode shows two pictures side by side; the mirror cursor finds the
// cursor's place in one picture and shows a second cursor at the same place in the
// other. The mode has exactly two pictures: with any other number of boxes the mirror
// stays inactive rather than guess a partner picture.
//
// UpperControl draws above its parent: an invisible full-screen child whose only job is
// to call a drawing function after the parent has drawn itself.
#include "engine/gui/control.h"
#include "game/logic/level/plane.h"
#include "k/math/vector2.h"

#include <functional>
#include <optional>

namespace fw {
class Graphics;
}

namespace korvo::game::level {

class MirrorCursor {
public:
    // What the mirror reads of the level, so that it does not know the desktop.
    class Source {
    public:
        virtual ~Source() = default;
        virtual int play_mode() const = 0;
        virtual const logic::WindowBoxes& picture_boxes() const = 0;
        virtual bool editor() const = 0;
        // Clicks currently reach the level's objects (not while one moves to its place).
        virtual bool clicks_reach_objs() const = 0;
        virtual bool screen_on_top() const = 0;
        // The cursor in scene coordinates.
        virtual math::Point2<float> cursor() const = 0;
        // Draws the current cursor image at the point (the cursor manager's own drawing).
        virtual void draw_cursor(fw::Graphics& graphics, const math::Point2<int>& at) = 0;
    };

    explicit MirrorCursor(Source& source) : m_source(source) {}

    // In the differences mode, with the cursor in one of its two pictures.
    bool is_active() const;
    // The cursor's place in the other picture; (0, 0) when the cursor is in neither.
    math::Point2<float> mirrored_point() const;
    // Draws the second cursor while the mode, the editor, the clicks and the screen let it.
    void draw(fw::Graphics& graphics);

private:
    // The index of the picture under the cursor, none outside both or without two.
    std::optional<int> box_under_cursor() const;

    Source& m_source;
};

class UpperControl : public engine::Control {
public:
    using DrawFunction = std::function<void(fw::Graphics&)>;
    // At (0, 0), as large as the configuration's screen ("screen/@lx", "screen/@ly").
    explicit UpperControl(engine::Control* parent);

    void set_draw_function(DrawFunction f) { m_draw = std::move(f); }
    void on_draw(fw::Graphics& graphics) override;

private:
    DrawFunction m_draw;
};

} // namespace korvo::game::level
