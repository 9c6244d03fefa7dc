#pragma once
// The reveal of one board line under the player's trace: a round brush paints the line's
// picture into a working copy along the path the cursor takes, each pixel as bright as
// its nearness to the path allows (full on the path, nothing at the brush's rim), and
// every stroke reports how near the path came to a transparent or outside pixel, which
// is how the game knows that a trace left the line.
#include "game/lib/movement.h"
#include "k/math/vector2.h"

#include <memory>
#include <vector>

namespace fw {
class MemoryImage;
}

namespace korvo::board_recovery {

class LineBrushEffect {
public:
    // How the working copy starts: hidden (every pixel transparent) or as the picture.
    enum StartMode : int { start_hidden = 0, start_shown = 1 };

    LineBrushEffect();
    ~LineBrushEffect();
    LineBrushEffect(const LineBrushEffect&) = delete;
    LineBrushEffect& operator=(const LineBrushEffect&) = delete;

    // The picture and a working copy of it, which is what is drawn.
    void set_picture(std::shared_ptr<fw::MemoryImage> picture);
    void set_brush(const game::lib::SoftEdgeParams& brush) { m_brush = brush; }

    // A trace begins at the point on a hidden working copy.
    void start(const math::Point2F& point);
    // While a trace runs: the stroke from the last point to this one is painted; true when
    // a transparent or outside pixel lies within one pixel of it (the trace strayed).
    bool update(float dt, const math::Point2F& point);
    void stop() { m_active = false; }

    // The working copy hidden or shown again, and every pixel infinitely far from any trace.
    void reset_image(int mode);
    // Paints the segment and gives the least distance from it of a pixel that is outside
    // the picture or transparent in it (infinity when none lies within the brush).
    float stroke(const math::Point2I& from, const math::Point2I& to);

    const std::shared_ptr<fw::MemoryImage>& image() const { return m_image_curr; }
    const std::shared_ptr<fw::MemoryImage>& image_orig() const { return m_image_orig; }
    const game::lib::SoftEdgeParams& brush() const { return m_brush; }
    bool active() const { return m_active; }

private:
    std::shared_ptr<fw::MemoryImage> m_image_orig;
    std::shared_ptr<fw::MemoryImage> m_image_curr;
    std::vector<float> m_distances;
    int m_start_mode = start_hidden;
    bool m_active = false;
    math::Point2F m_last_point{0, 0};
    game::lib::SoftEdgeParams m_brush;
};

} // namespace korvo::board_recovery
