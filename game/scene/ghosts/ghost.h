#pragma once
// A ghost: an animated picture that wanders about a parallelogram of the level along
// smooth random paths timed by their length, may rest between paths, grows from the size
// of its previous picture to its own, can fade out and can be drawn with a horizontal
// wave. It is not a renderer: the HUD keeps small ones, one per foul the player may
// still commit, and a big ghost's renderer takes one of them over, so the same object
// flies on from where it was, growing into its new picture.
#include <cstdint>
#include <memory>

#include "engine/gui/animation_spot.h"
#include "k/g/cubic_interpolator.h"
#include "k/math/rect.h"
#include "k/math/vector2.h"

namespace fw {
class Graphics;
class Image;
class MemoryImage;
} // namespace fw

namespace korvo::game::logic {
class GameAction;
}

namespace korvo::game::scene {

// What a ghost needs of the level it flies in.
class GhostOwner {
public:
    virtual ~GhostOwner() = default;
    // The level's play time in seconds; it stops while the level is paused.
    virtual float game_time() const = 0;
    // The length of one step of the application, in seconds.
    virtual float step_seconds() const = 0;
    virtual void send_packet(const logic::GameAction& action) = 0;
};

class Ghost : public std::enable_shared_from_this<Ghost> {
public:
    Ghost(GhostOwner& owner, float grow_time);
    Ghost(const Ghost&) = delete;
    Ghost& operator=(const Ghost&) = delete;

    // Speed along the path in pixels per second, the bounds of a rest between paths (no
    // rests with a maximum of 0) and the points of a path, its start included.
    void set_motion(float speed, float rest_min, float rest_max, unsigned path_points);
    void set_speed(float speed);
    // k != 0: (k + 1) times the speed of set_motion, without rests; 0: back to it.
    void set_speed_up(float k);
    float speed_up() const { return m_speed_up; }

    // The picture's cels are its frames, played in play_time seconds (0: 100 ms each),
    // looped. The area is the parallelogram with corner a and edges a-b and a-d.
    void set_image(std::shared_ptr<fw::Image> picture, float play_time, const math::Point2F& a,
                   const math::Point2F& b, const math::Point2F& c, const math::Point2F& d);
    void set_image(std::shared_ptr<fw::Image> picture, float play_time, const math::Point2F& a,
                   const math::Point2F& b, const math::Point2F& c);
    // The picture fitted into the rectangle (shrunk to half of it when it does not fit
    // with room to spare), which is also the area.
    void set_image_in_rect(std::shared_ptr<fw::Image> picture, float play_time, float left, float top, float right,
                           float bottom);

    // The wave's values come from the skin's "menu/game/interface/fouls/ghost_big/wave".
    void enable_wave(bool on);
    bool wave_enabled() const { return m_wave; }

    void update(float dt);
    void draw(fw::Graphics& g);

    bool finished() const { return !m_image || m_alpha == 0.f; }
    void start_disappearing() { m_fading = true; }
    bool resting() const;

    float scale() const { return m_scale; }
    const math::Point2F& position() const { return m_position; }
    const std::shared_ptr<fw::Image>& picture() const { return m_image; }
    float alpha() const { return m_alpha; }
    // The cel size of the picture; (0, 0) without one.
    math::Dimensions2<float> cel_size() const;
    // Where the ghost is drawn now: its cel at its scale round its position.
    math::RectF box() const;
    const engine::AnimationSpot& spot() const { return m_spot; }

private:
    void set_area(const math::Point2F& a, const math::Point2F& b, const math::Point2F& c, const math::Point2F& d);
    math::Point2F random_point() const;
    void make_path();
    float path_end() const { return m_path.empty() ? 0.f : m_path.keys().back().time; }
    void move(float dt, float now);
    void grow(float dt);
    // The current frame at the current scale: the picture itself at scale 1 with one frame.
    std::shared_ptr<fw::Image> scaled_frame();

    GhostOwner& m_owner;
    bool m_no_area = true;
    math::Point2F m_a, m_b, m_c, m_d;
    std::shared_ptr<fw::Image> m_image;
    engine::AnimationSpot m_spot;
    float m_scale = 1.f;
    math::Point2F m_position{0.f, 0.f};
    float m_speed = 0.f;
    float m_scale_rate = 0.f;
    float m_grow_time;
    float m_rest_min = 0.f, m_rest_max = 0.f;
    float m_rest_start = 0.f, m_rest_end = 0.f;
    g::CubicInterpolator<math::Vector2F> m_path;
    float m_path_time = 0.f;
    unsigned m_path_points = 0;
    float m_saved_speed = 0.f, m_saved_rest_min = 0.f, m_saved_rest_max = 0.f;
    float m_speed_up = 0.f;
    bool m_wave = false;
    unsigned m_segment_height = 1;
    float m_wave_speed = 0.f, m_wave_amplitude_max = 0.f, m_wave_stretching = 0.f, m_wave_phase = 0.f;
    bool m_fading = false;
    float m_alpha = 255.f;
};

} // namespace korvo::game::scene
