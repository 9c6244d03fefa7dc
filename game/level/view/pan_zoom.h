#pragma once
// Pan and zoom of the level's scene: two pointers pinch to magnify it up to two times
// about their midpoint, one pointer drags the magnified scene, and a released drag glides
// on and stops half a second later. The view is kept as an offset and a scale, so that
// a screen point s shows the scene point (s - (x, y)) / (w, h); the magnified scene
// always covers the area it is shown in.
//
// PanZoom is the gesture state on its own (fed pointer positions and frame times);
// PanZoomControl is the desktop's child control that feeds it from the input events
// without ever consuming one, so every click still reaches the desktop.
#include "engine/gui/control.h"
#include "k/math/vector2.h"

#include <vector>

namespace korvo::game::level {

struct ViewRect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 1.0f;
    float h = 1.0f;
    bool is_identity() const { return x == 0.0f && y == 0.0f && w == 1.0f && h == 1.0f; }
    friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

class PanZoom {
public:
    using PointF = math::Point2<float>;
    static constexpr int scene_width = 1024;
    static constexpr int scene_height = 688;
    static constexpr float zoom_min = 1.0f;
    static constexpr float zoom_max = 2.0f;
    // The fastest a glide starts, in pixels per second.
    static constexpr float speed_max = 1000.0f;

    // The area the scene is shown in: its position and size on the screen.
    PanZoom(const PointF& position, const PointF& size);

    void pointer_moved(int id, const PointF& at);
    void pointer_pressed(int id, const PointF& at);
    void pointer_released(int id);
    // The glide: estimates the speed from the movement since the last update and, while
    // no pointer is down, moves the view on, slowing to a stop.
    void update(float dt);

    const ViewRect& view() const { return m_view; }
    float zoom() const { return m_zoom; }
    PointF velocity() const { return m_velocity; }
    int pointers_down() const { return int(m_pointers.size()); }

private:
    struct Pointer {
        PointF start;
        PointF current;
        int id = 0;
    };
    Pointer* find(int id);
    PointF clamp(PointF offset) const;
    void pan(const PointF& delta);
    void zoom_to(float zoom, const PointF& about);

    PointF m_position;
    PointF m_size;
    ViewRect m_view;
    std::vector<Pointer> m_pointers;
    float m_zoom = 1.0f;
    float m_gesture_start_zoom = 1.0f;
    PointF m_anchor{0.0f, 0.0f};
    PointF m_velocity{0.0f, 0.0f};
    PointF m_drag{0.0f, 0.0f};
    float m_deceleration = 0.0f;
};

// With a mouse the second pointer is the left button pressed while Control is held. It
// asks the capture pass for every pointer event and consumes none.
class PanZoomControl : public engine::Control {
public:
    // As wide as the application and 80 pixels less high, at the parent's origin.
    explicit PanZoomControl(engine::Control* parent);

    const ViewRect& view_rect() const { return m_gestures.view(); }
    const PanZoom& gestures() const { return m_gestures; }

    engine::EventResult on_pre_event(const engine::events::Event& event) override;
    engine::EventResult on_event(const engine::events::Event& event) override;
    void on_update(float seconds) override;

private:
    PanZoom m_gestures;
};

} // namespace korvo::game::level
