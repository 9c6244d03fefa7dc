#pragma once
// The level's cursor through the scene's pan and zoom, its smoothed speed (which some
// object animations follow), and the camera's horizontal scrolling: towards a tip's
// targets by itself, while an arrow key is held, or while the cursor rests in the
// playfield's left or right edge zone.
#include "game/level/view/pan_zoom.h"

#include "k/math/vector2.h"

#include <functional>

namespace korvo::game::level {

// The scene point shown at a screen point: (screen - (x, y)) / (w, h).
math::Point2<float> scene_point(const math::Point2<int>& screen, const ViewRect& view);
// The same point in whole pixels, each coordinate rounded half away from zero.
math::Point2<int> scene_pixel(const math::Point2<int>& screen, const ViewRect& view);
// The inverse: where a scene point shows on the desktop, in whole pixels.
math::Point2<int> screen_pixel(const math::Point2<float>& scene, const ViewRect& view);

// A weighted mean of the cursor's speed in scene pixels per second, in which each
// frame's measurement weighs its duration and the mean so far weighs 1.
class CursorSpeed {
public:
    void update(const math::Point2<int>& cursor, float dt);
    float speed() const { return m_speed; }
    // A new level: no speed, measured from the cursor's place now.
    void reset(const math::Point2<int>& cursor);

private:
    math::Point2<int> m_last{0, 0};
    float m_speed = 0.0f;
};

// Left and top included, right and bottom excluded.
struct ScrollArea {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool contains(const math::Point2<int>& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
};

class CameraScroll {
public:
    struct Settings {
        float camera_speed = 100.0f; // scene pixels per second
        int zone_width = 200;        // pixels of each edge zone
    };
    // The configuration's "game/@camera_speed" and "game/@scrolling_zone_width".
    static Settings configured();

    using ScrollFunction = std::function<void(float dx)>;
    CameraScroll(Settings settings, ScrollFunction scroll);

    void set_left_key(bool held) { m_left_key = held; }
    void set_right_key(bool held) { m_right_key = held; }
    bool left_key() const { return m_left_key; }
    bool right_key() const { return m_right_key; }
    // Scrolls by the signed distance over the next frames, at the camera's speed.
    void scroll_by(float distance);
    bool scrolling_by_itself() const { return m_pending; }

    // One frame. Inactive (paused, another screen on top) lets go of the keys. A scroll
    // under way takes the whole frame; otherwise the held keys and the edge zones of the
    // free area scroll, left first, so that left and right together cancel out.
    void update(bool active, float dt, const math::Point2<int>& cursor, const ScrollArea& free_area);

private:
    Settings m_settings;
    ScrollFunction m_scroll;
    bool m_left_key = false;
    bool m_right_key = false;
    bool m_pending = false;
    float m_remaining = 0.0f;
};

} // namespace korvo::game::level
