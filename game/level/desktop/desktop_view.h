#pragma once
// The level's view of its scene: the pan-and-zoom view (or one fixed by a tool or a
// test), the cursor through it, the cursor's smoothed speed, and the camera's scrolling
// by the arrow keys, by the cursor at an edge, or towards a tip's targets.
//
//   DesktopView view(host);               // host: the desktop, or a test's stand-in
//   view.make_pan_zoom(&desktop);         // on the screen; a tool fixes a view instead
//   view.update_mouse_from_source();      // every frame
//   view.cursor_pos();                    // the cursor in scene pixels
#include "game/level/view/cursor_scroll.h"
#include "k/math/vector2.h"

#include <functional>
#include <memory>

namespace fw {
class Graphics;
class MemoryImage;
} // namespace fw

namespace korvo::engine {
class Control;
}

namespace korvo::game::level {

class PanZoomControl;

// What the view is given by the desktop it shows the scene on.
class DesktopViewHost {
public:
    virtual ~DesktopViewHost() = default;
    // Where the desktop lies on the screen: the mouse comes in screen coordinates.
    virtual math::Point2<int> view_origin() const = 0;
    // The camera's scroll: the scene's planes move by dx.
    virtual void move_planes(float dx) = 0;
    // The desktop less the HUD panel, whose left and right edges scroll the camera.
    virtual ScrollArea scroll_area() const = 0;
};

class DesktopView {
public:
    using MouseSource = std::function<math::Point2<int>()>;
    using SceneDrawer = std::function<void(fw::Graphics& graphics)>;

    explicit DesktopView(DesktopViewHost& host);
    ~DesktopView();

    // The pan-and-zoom control, made on the desktop on the screen (a desktop without a
    // parent shows the scene as it is).
    void make_pan_zoom(engine::Control* desktop);
    // The view of the scene: drawn at (x, y), scaled by (w, h).
    ViewRect view() const;
    void set_view(const ViewRect& view);

    // The mouse in the desktop's own coordinates.
    math::Point2<int> mouse_pos() const { return m_cursor; }
    void set_mouse_pos(const math::Point2<int>& desktop_point) { m_cursor = desktop_point; }
    // Where the mouse is read every frame (tests); the framework's last mouse by default.
    void set_mouse_source(MouseSource source) { m_mouse_source = std::move(source); }
    void update_mouse_from_source();
    // The cursor in scene coordinates, whole pixels rounded half away from zero, or floats.
    math::Point2<int> cursor_pos() const;
    math::Point2F cursor_pos_f() const;
    float cursor_speed() const { return m_speed.speed(); }

    bool scroll_left_key() const { return m_scroll.left_key(); }
    bool scroll_right_key() const { return m_scroll.right_key(); }
    void set_left_key(bool held) { m_scroll.set_left_key(held); }
    void set_right_key(bool held) { m_scroll.set_right_key(held); }
    // Scrolls the scene by the distance over the next frames.
    void scroll_by(float distance) { m_scroll.scroll_by(distance); }

    // A level set up anew: the mouse read again, its speed measured from there, no
    // arrow key held.
    void start();
    void update_cursor_speed(float dt);
    // The camera's scrolling for this frame; it moves only while the level runs.
    void update_scroll(bool active, float dt);

    // The scene through the view on a desktop of that size: straight into the target
    // while the view shows it as it is, else drawn into a picture of the desktop's size
    // that is then drawn scaled.
    void draw(fw::Graphics& graphics, math::Point2<int> size, const SceneDrawer& draw_scene);

private:
    void draw_zoomed(fw::Graphics& graphics, math::Point2<int> size, const ViewRect& v, const SceneDrawer& draw_scene);

    DesktopViewHost& m_host;
    std::unique_ptr<PanZoomControl> m_pan_zoom;
    ViewRect m_fixed_view;
    bool m_has_fixed_view = false;
    math::Point2<int> m_cursor{-1000, -1000};
    MouseSource m_mouse_source;
    CursorSpeed m_speed;
    CameraScroll m_scroll;
    std::shared_ptr<fw::MemoryImage> m_zoom_image;
};

} // namespace korvo::game::level
