#pragma once
// Controllers of what a map and an object show over time: texture coordinates, the
// texture in use, video time and visibility.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "k/math/matrix4.h"
#include "engine/a3d/controller.h"
#include "engine/a3d/interpolator.h"

namespace korvo::engine::a3d {

// The texture matrix of five channels: u and v offset, u and v scale, rotation angle
// (radians). Coordinates are moved by minus the offsets, turned by minus the angle and
// scaled about the texture centre.
math::Matrix4 texture_matrix(const float v[5]);

template <class ChannelTrack>
class BasicTextureTransformationController : public g::Controller {
public:
    static constexpr int channel_count = 5;
    enum Channel { u_offset = 0, v_offset = 1, u_scale = 2, v_scale = 3, angle = 4 };

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    void apply(float time) override;
    math::Matrix4 matrix_at(float local) const;

    ChannelTrack& track(int channel) { return m_tracks[channel]; }
    const ChannelTrack& track(int channel) const { return m_tracks[channel]; }
    float constant(int channel) const { return m_constants[channel]; }
    void set_constant(int channel, float v) { m_constants[channel] = v; }
    const math::Matrix4& matrix() const { return m_matrix; }
    void update_time_range();

protected:
    ChannelTrack m_tracks[channel_count];
    float m_constants[channel_count] = {0.f, 0.f, 1.f, 1.f, 0.f};
    math::Matrix4 m_matrix;
};

class TextureTransformationController : public BasicTextureTransformationController<g::LinearFloatTrack> {};
class DiscreteTextureTransformationController
    : public BasicTextureTransformationController<g::DiscreteFloatTrack> {};

// A source of a texture index over time.
class TextureAnimation : public io::Object {
public:
    void save(io::OStream&) const override {}
    void load(io::IStream&) override {}
    virtual std::int32_t frame_at(float time) const = 0;
    virtual float begin_time() const = 0;
    virtual float end_time() const = 0;
};

// Textures one after another at a fixed rate.
class TextureSequence : public TextureAnimation {
public:
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    std::int32_t frame_at(float time) const override;
    float begin_time() const override { return m_start_time; }
    float end_time() const override { return static_cast<float>(m_frame_count) * m_frame_time + m_start_time; }

    std::int32_t frame_count() const { return m_frame_count; }
    float frame_time() const { return m_frame_time; }
    float start_time() const { return m_start_time; }
    void set(std::int32_t frame_count, float frame_time, float start_time)
    {
        m_frame_count = frame_count;
        m_frame_time = frame_time;
        m_start_time = start_time;
    }

private:
    std::int32_t m_frame_count = 0;
    float m_frame_time = 0.033f;
    float m_start_time = 0.f;
};

// Textures chosen by a keyed track.
class TextureSwitcher : public TextureAnimation {
public:
    static constexpr std::uint8_t version_current = 1;

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    std::int32_t frame_at(float time) const override;
    float begin_time() const override { return m_begin_time; }
    float end_time() const override { return m_end_time; }

    void clear_keys();
    void add_key(float time, std::int32_t index);
    std::int32_t texture_count() const { return m_texture_count; }
    void set_texture_count(std::int32_t n) { m_texture_count = n; }
    void set_times(float begin, float end)
    {
        m_begin_time = begin;
        m_end_time = end;
    }
    const g::DiscreteIntTrack& track() const { return m_track; }
    std::vector<std::string>& names() { return m_names; }
    const std::vector<std::string>& names() const { return m_names; }

private:
    std::vector<std::string> m_names;
    std::int32_t m_texture_count = 0;
    g::DiscreteIntTrack m_track;
    float m_end_time = 999999995904.f;
    float m_begin_time = 0.f;
};

class TextureAnimationController : public g::Controller {
public:
    TextureAnimationController() = default;
    TextureAnimationController(const TextureAnimationController& other);
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    void apply(float time) override;
    const std::shared_ptr<TextureAnimation>& animation() const { return m_animation; }
    void set_animation(std::shared_ptr<TextureAnimation> a) { m_animation = std::move(a); }

private:
    std::shared_ptr<TextureAnimation> m_animation;
};

template <class VisibilityTrack>
class BasicVisibilityController : public g::Controller {
public:
    BasicVisibilityController() = default;
    BasicVisibilityController(const BasicVisibilityController& other);
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    void apply(float time) override;
    const std::shared_ptr<VisibilityTrack>& interpolator() const { return m_interpolator; }
    void set_interpolator(std::shared_ptr<VisibilityTrack> t) { m_interpolator = std::move(t); }
    void update_time_range();

private:
    std::shared_ptr<VisibilityTrack> m_interpolator;
};

class VisibilityController : public BasicVisibilityController<g::LinearVisibilityTrack> {};
class DiscreteVisibilityController : public BasicVisibilityController<g::DiscreteVisibilityTrack> {};

// Moves a video texture to the animation's time; always runs, whatever its range.
class MapVideoTextureController : public g::Controller {
public:
    void apply(float time) override;
};

} // namespace korvo::engine::a3d
