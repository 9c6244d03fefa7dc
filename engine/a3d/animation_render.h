#pragma once
// One placed, timed showing of a shared animation: its time, position, scale, mirror flag,
// colour and draw modes, and the sounds its cues started.
//
//   AnimationRender render;
//   render.set_animation(korvo::engine::a3d::load_animation("data/anim/door.a3d", 2));
//   render.set_position(100, 200);
//   each frame: render.update(dt); render.render(graphics);
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/images/color.h"
#include "k/math/matrix4.h"
#include "k/math/vector2.h"
#include "engine/a3d/scene.h"

namespace fw {
class Graphics;
}

namespace korvo::engine::a3d {

// How a render plays its cues; the default goes to the sound layer.
class CuePlayer {
public:
    virtual ~CuePlayer() = default;
    virtual std::uint32_t play(int sound_id, bool loop);
    virtual void stop(std::uint32_t instance);
    // The volume rises (or falls, then stops) by step per sound update.
    virtual void fade_in(std::uint32_t instance, double step);
    virtual void fade_out(std::uint32_t instance, double step);
    virtual void set_position(std::uint32_t instance, float seconds);
    virtual float length(int sound_id);
    virtual bool is_playing(std::uint32_t instance);
    static std::shared_ptr<CuePlayer> sound_layer();
};

class AnimationRender {
public:
    struct PlayingSound {
        std::weak_ptr<Animation::SoundInfo> cue;
        std::uint32_t id = 0;
    };
    static constexpr double fade_step = 0.008;

    AnimationRender();
    ~AnimationRender();
    AnimationRender(const AnimationRender&) = delete;
    AnimationRender& operator=(const AnimationRender&) = delete;

    void set_animation(std::shared_ptr<Animation> animation) { m_animation = std::move(animation); }
    const std::shared_ptr<Animation>& animation() const { return m_animation; }
    bool has_animation() const { return m_animation != nullptr; }
    void set_position(float x, float y) { m_position = math::Point2<float>(x, y); }
    void set_position(const math::Point2<float>& p) { m_position = p; }
    const math::Point2<float>& position() const { return m_position; }
    void set_scale(float scale) { m_scale = scale; }
    float scale() const { return m_scale; }
    void set_mirrored(bool on) { m_mirrored = on; }
    bool mirrored() const { return m_mirrored; }
    void set_color(const fw::Color& c) { m_color = c; }
    const fw::Color& color() const { return m_color; }
    void set_draw_mode(std::int32_t mode) { m_draw_mode = mode; }
    std::int32_t draw_mode() const { return m_draw_mode; }
    void set_draw_mode_filter(std::int32_t filter) { m_draw_mode_filter = filter; }
    std::int32_t draw_mode_filter() const { return m_draw_mode_filter; }
    // Sounds go through this player from now on (the sound layer by default).
    void set_cue_player(std::shared_ptr<CuePlayer> player);

    float time() const { return m_time; }
    float play_time() const;
    bool is_finished() const;
    bool is_cyclic() const;

    // Advances the time by dt and starts and stops the cues it crosses.
    void update(float dt);
    // Jumps to t: stops every sound, then starts the cues that would be sounding at t.
    void set_time(float t);
    // Fades (step > 0) or cuts off every sound this render started, and forgets them.
    void stop_sounds(double step);

    math::Matrix4 get_transformation() const;
    // The picture's bounding box {left, top, right, bottom} at the current time, placed.
    std::array<float, 4> out_box() const;
    void render(fw::Graphics& graphics) const;
    // The ARGB colour drawn at the point, relative to the position and unscaled; 0 for none.
    std::uint32_t get_pixel(const math::Point2<int>& point) const;

    const std::vector<PlayingSound>& playing_sounds() const { return m_playing; }

private:
    float m_time = 0.f;
    math::Point2<float> m_position{0.f, 0.f};
    float m_scale = 1.f;
    fw::Color m_color{255, 255, 255, 255};
    bool m_mirrored = false;
    std::shared_ptr<Animation> m_animation;
    std::int32_t m_draw_mode = -1;
    std::int32_t m_draw_mode_filter = -1;
    std::vector<PlayingSound> m_playing;
    std::shared_ptr<CuePlayer> m_player;
};

} // namespace korvo::engine::a3d
