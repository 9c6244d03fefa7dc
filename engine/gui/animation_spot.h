#pragma once
// A spot that plays a 2D frame animation: an image cut into frames by the frame data
// the skin keeps for it, timed in whole milliseconds, looped or not, forward or
// backward, drawn with a tint, additive blending, mirror, rotation, scale, a sub-pixel
// position and an optional extra 4 by 4 transform.
//
//   korvo::engine::AnimationSpot sparkle;
//   sparkle.set_animation(skin()->image("sparkle"));
//   sparkle.set_play_time(0.8f);
//   sparkle.set_loop(true);
//   sparkle.play();
//   ... sparkle.update(seconds); sparkle.draw(g);
//
// A spot is idle (never drawn) until play or stop; a run that ends without loop stops
// it on its first frame, and a stopped spot is drawn only with hide-when-stopped off.
#include "imaging/images/color.h"
#include "imaging/images/image.h"
#include "k/math/matrix4.h"
#include "k/math/rect.h"
#include "engine/gui/basic_spot.h"

#include <memory>
#include <string>

namespace korvo::engine {

class AnimationData;
struct AnimationFrame;

class AnimationSpot : public BasicSpot {
public:
    enum Direction : int { forward = 0, backward = 1 };

    AnimationSpot() = default;
    AnimationSpot(const AnimationSpot&) = delete;
    AnimationSpot& operator=(const AnimationSpot&) = delete;
    ~AnimationSpot() override;

    // The frames become the skin's frame data of the image (a grid from the image
    // without a skin); the spot takes the full frame size.
    void set_animation(const std::shared_ptr<fw::Image>& image);
    void set_animation(const std::shared_ptr<fw::Image>& image, std::shared_ptr<AnimationData> frames);
    const std::shared_ptr<fw::Image>& image() const { return m_image; }
    const std::shared_ptr<AnimationData>& frames() const { return m_frames; }

    // Rounded to whole milliseconds; the frame duration follows from the frame count.
    void set_play_time(float seconds);
    int play_time_ms() const { return m_play_time; }
    int frame_duration_ms() const { return m_frame_duration; }
    void set_time(float seconds);
    int time_ms() const { return m_time; }

    void play();
    void stop();
    void pause() { m_paused = true; }
    void resume() { m_paused = false; }
    bool is_playing() const { return m_playing && !m_paused; }
    bool is_stopped() const { return m_stopped; }

    void set_loop(bool on) { m_loop = on; }
    bool is_looped() const { return m_loop; }
    void set_additive(bool on) { m_additive = on; }
    bool is_additive() const { return m_additive; }
    void set_hide_when_stopped(bool on) { m_hide_when_stopped = on; }
    bool hides_when_stopped() const { return m_hide_when_stopped; }
    // Anything but forward and backward fails at the next update.
    void set_direction(int direction) { m_direction = direction; }
    int direction() const { return m_direction; }
    void mirror(bool on) { m_mirror = on; }
    bool is_mirrored() const { return m_mirror; }
    void set_rotation(float radians) { m_rotation = radians; }
    float rotation() const { return m_rotation; }
    void set_scale(float scale) { m_scale = scale; }
    float scale() const { return m_scale; }
    void set_color(const fw::Color& color) { m_color = color; }
    const fw::Color& color() const { return m_color; }
    // 0..1, rounded to the alpha byte and clamped.
    void set_alpha(float alpha);
    int alpha() const { return m_color.m_alpha; }
    void set_transform(const korvo::math::Matrix4& m);
    const korvo::math::Matrix4& transform() const { return m_transform; }

    // The integer parts go through set_position (which clears the fraction), then the
    // fraction is kept.
    void set_position_f(const korvo::math::Point2F& p);
    korvo::math::Point2F position_f() const;

    int frame_count() const;
    // 0 while there is no frame duration, else time / duration, at most the last frame.
    int current_frame() const;
    // The shown frame (-1 before the first refresh) and its source rectangle.
    int shown_frame() const { return m_current; }
    const fw::Rect& frame_rect() const { return m_frame_rect; }
    // Where the frame's rectangle goes relative to the spot, mirrored or not.
    Point frame_offset() const;
    // The current frame's corners through the base and the user transform.
    korvo::math::RectF bounds() const;
    // The transform of the current frame's rectangle: its offset, the scale about the
    // centre of the full frame (mirrored: x negated), the rotation about -z, and the place.
    korvo::math::Matrix4 base_transform() const;

    // Stops this spot, then takes the other's animation, timing and placement (not
    // its mirror or tint colour: only its alpha).
    void copy_settings(const AnimationSpot& other);
    virtual std::unique_ptr<AnimationSpot> clone() const;
    // The node's skin image; "position", "play_time", "loop" and "additive" from the
    // skin that has them (the language skin first), else from the common property
    // manager. Reading leaves the node as it was for every later lookup.
    void load_from_properties(const std::string& node);

    void on_draw(fw::Graphics& g) override;
    // Advances playing, unpaused spots: true when the run ended or the frame changed.
    bool on_update(float seconds) override;
    void on_position_changed() override;

private:
    // Shows the frame the time points at; true when it changed.
    bool refresh_frame();
    void update_frame_duration();

    std::shared_ptr<fw::Image> m_image;
    std::shared_ptr<AnimationData> m_frames;
    int m_time = 0, m_play_time = 0, m_frame_duration = 0;
    int m_current = -1;
    fw::Rect m_frame_rect;
    bool m_playing = false, m_stopped = false, m_paused = false, m_loop = false, m_additive = false;
    bool m_hide_when_stopped = true;
    int m_direction = forward;
    fw::Color m_color = fw::Color::White;
    float m_rotation = 0.0f, m_scale = 1.0f;
    bool m_mirror = false;
    float m_fraction_x = 0.0f, m_fraction_y = 0.0f;
    korvo::math::Matrix4 m_transform;
    bool m_transform_is_identity = true;
};

} // namespace korvo::engine
