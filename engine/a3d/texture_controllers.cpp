#include "engine/a3d/texture_controllers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "k/clone.h"
#include "k/io/stream.h"
#include "engine/a3d/names.h"
#include "engine/a3d/scene.h"

namespace korvo::engine::a3d {

math::Matrix4 texture_matrix(const float v[5])
{
    math::Matrix4 m;
    m.m[2][0] = -v[0] - 0.5f;
    m.m[2][1] = -v[1] - 0.5f;
    if (v[4] != 0.f) {
        float a = -v[4];
        float c = std::cos(a), s = std::sin(a);
        for (auto& row : m.m) {
            float x = row[0], y = row[1];
            row[0] = c * x - s * y;
            row[1] = s * x + c * y;
        }
    }
    if (v[2] != 1.f || v[3] != 1.f)
        for (auto& row : m.m) {
            row[0] *= v[2];
            row[1] *= v[3];
        }
    m.m[2][0] += 0.5f;
    m.m[2][1] += 0.5f;
    return m;
}

template <class Track>
void BasicTextureTransformationController<Track>::save(io::OStream& out) const
{
    g::Controller::save(out);
    for (const Track& t : m_tracks)
        t.save(out);
    for (float c : m_constants)
        out.write_pod(c);
}

template <class Track>
void BasicTextureTransformationController<Track>::load(io::IStream& in)
{
    g::Controller::load(in);
    for (Track& t : m_tracks)
        t.load(in);
    for (float& c : m_constants)
        in.read_pod(c);
    update_time_range();
}

template <class Track>
math::Matrix4 BasicTextureTransformationController<Track>::matrix_at(float local) const
{
    float v[channel_count];
    for (int c = 0; c < channel_count; ++c)
        v[c] = m_tracks[c].key_count() ? m_tracks[c].evaluate(local) : m_constants[c];
    return texture_matrix(v);
}

template <class Track>
void BasicTextureTransformationController<Track>::apply(float time)
{
    if (!enabled())
        return;
    m_matrix = matrix_at(local_time(time));
    if (auto* map = dynamic_cast<Map*>(target()))
        map->set_texture_matrix(m_matrix);
}

template <>
void BasicTextureTransformationController<g::LinearFloatTrack>::update_time_range()
{
    float lo = 100000.f, hi = 0.f;
    for (const auto& t : m_tracks)
        if (t.key_count()) {
            lo = std::min(lo, t.first_time());
            hi = std::max(hi, t.last_time());
        }
    set_begin(lo);
    set_end(hi);
}

template <>
void BasicTextureTransformationController<g::DiscreteFloatTrack>::update_time_range()
{
    // Every track counts, keyed or not: an empty one lowers nothing.
    float lo = 100000.f, hi = 0.f;
    for (const auto& t : m_tracks) {
        lo = std::min(lo, t.first_time());
        hi = std::max(hi, t.last_time());
    }
    set_begin(lo);
    set_end(hi);
}

template class BasicTextureTransformationController<g::LinearFloatTrack>;
template class BasicTextureTransformationController<g::DiscreteFloatTrack>;

void TextureSequence::save(io::OStream& out) const
{
    out.write_pod(std::int32_t(0));
    out.write_pod(m_frame_time);
    out.write_pod(m_start_time);
    out.write_pod(m_frame_count);
}

void TextureSequence::load(io::IStream& in)
{
    std::int32_t ignored = 0;
    in.read_pod(ignored);
    in.read_pod(m_frame_time);
    in.read_pod(m_start_time);
    in.read_pod(m_frame_count);
}

std::int32_t TextureSequence::frame_at(float time) const
{
    if (m_frame_count <= 1)
        return 0;
    float steps = (time - m_start_time) / m_frame_time;
    // A damaged frame time may give no number at all or one past any index.
    if (!(std::fabs(steps) < 2147483520.f))
        return m_frame_count - 1;
    std::int32_t i = std::abs(static_cast<std::int32_t>(steps));
    return i >= m_frame_count ? m_frame_count - 1 : i;
}

void TextureSwitcher::save(io::OStream& out) const
{
    out.write_byte(version_current);
    out.write_pod(m_end_time);
    io::write_count(out, m_names.size());
    for (const std::string& n : m_names)
        out.write_string(n);
    m_track.save(out);
    out.write_pod(m_texture_count);
    out.write_pod(m_begin_time);
}

void TextureSwitcher::load(io::IStream& in)
{
    std::uint8_t version = 0;
    if (!in.read_byte(version))
        return;
    in.read_pod(m_end_time);
    io::read_string_vector(in, m_names);
    m_track.load(in);
    in.read_pod(m_texture_count);
    if (version >= 1)
        in.read_pod(m_begin_time);
    else
        m_begin_time = 0.f;
}

std::int32_t TextureSwitcher::frame_at(float time) const
{
    if (!m_track.key_count())
        return 0;
    std::int32_t i = m_track.evaluate(time);
    if (i >= m_texture_count)
        return m_texture_count - 1;
    return i < 0 ? 0 : i;
}

void TextureSwitcher::clear_keys()
{
    m_texture_count = 0;
    m_track.clear_keys();
    m_track.set_first_time(0.f);
    m_track.set_last_time(0.f);
}

void TextureSwitcher::add_key(float time, std::int32_t index)
{
    m_track.insert(g::DiscreteKey<std::int32_t>{index, time});
    m_track.set_last_time(time);
    m_track.set_first_time(m_track.key_at(0).time);
}

TextureAnimationController::TextureAnimationController(const TextureAnimationController& other)
    : g::Controller(other), m_animation(clone_shared(other.m_animation))
{
}

void TextureAnimationController::save(io::OStream& out) const
{
    g::Controller::save(out);
    write_ref(out, m_animation);
}

void TextureAnimationController::load(io::IStream& in)
{
    g::Controller::load(in);
    read_ref(in, m_animation);
    if (m_animation) {
        set_begin(m_animation->begin_time());
        set_end(m_animation->end_time());
    }
}

void TextureAnimationController::apply(float time)
{
    if (!enabled() || !m_animation)
        return;
    std::int32_t index = m_animation->frame_at(local_time(time));
    if (auto* map = dynamic_cast<Map*>(target()))
        map->set_frame(index);
}

template <class Track>
BasicVisibilityController<Track>::BasicVisibilityController(const BasicVisibilityController& other)
    : g::Controller(other), m_interpolator(clone_shared(other.m_interpolator))
{
}

template <class Track>
void BasicVisibilityController<Track>::save(io::OStream& out) const
{
    g::Controller::save(out);
    out.write_pod(std::int32_t(0));
    write_ref(out, m_interpolator);
}

template <class Track>
void BasicVisibilityController<Track>::load(io::IStream& in)
{
    g::Controller::load(in);
    std::int32_t ignored = 0;
    in.read_pod(ignored);
    read_ref(in, m_interpolator);
    update_time_range();
}

template <class Track>
void BasicVisibilityController<Track>::update_time_range()
{
    float lo = 100000.f, hi = 0.f;
    if (m_interpolator) {
        if (m_interpolator->first_time() < lo)
            lo = m_interpolator->first_time();
        if (m_interpolator->last_time() > hi)
            hi = m_interpolator->last_time();
    }
    set_begin(lo);
    set_end(hi);
}

template <class Track>
void BasicVisibilityController<Track>::apply(float time)
{
    if (!enabled())
        return;
    float l = local_time(time);
    if (!m_interpolator || !m_interpolator->key_count())
        return;
    if (auto* object = dynamic_cast<a3d::Object*>(target()))
        object->set_visibility(m_interpolator->evaluate(l));
}

template class BasicVisibilityController<g::LinearVisibilityTrack>;
template class BasicVisibilityController<g::DiscreteVisibilityTrack>;

void MapVideoTextureController::apply(float time)
{
    if (auto* map = dynamic_cast<Map*>(target()))
        map->set_video_time(time);
}

} // namespace korvo::engine::a3d
