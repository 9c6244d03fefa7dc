/*
 * Keeps the scene's state in step with time and with its stored form. A material passes its time
 * on to its two maps, while a camera turns its transformation and lens values into the view and
 * projection matrices that drawing reads. Vertices and cameras are stored field by field, so each
 * writer and its reader must keep the same order. The animation owns the objects and cameras, and
 * its cached triangle lists have to be dropped whenever the objects behind them change.
 */
#include "engine/a3d/scene.h"

#include <cmath>
#include <cstring>

#include "k/io/stream.h"
#include "engine/a3d/names.h"

namespace korvo::engine::a3d {

Color to_color(const RgbaF& c)
{
    // Adding 0.5 before truncating rounds to nearest: 0.5 becomes 128. The source alpha is not
    // used; the result is opaque.
    auto channel = [](float v) { return static_cast<int>(std::trunc(v * 255.f + 0.5f)); };
    return Color{channel(c.r), channel(c.g), channel(c.b), 255};
}

namespace values {

void write(io::OStream& out, const Vertex& v)
{
    // Each vertex record starts with a 32-bit word that the reader skips; leaving it out on one
    // side would shift every field after it.
    out.write_pod(std::int32_t(0));
    write(out, v.position);
    out.write_pod(v.u);
    out.write_pod(v.v);
    out.write_pod(v.color);
}

bool read(io::IStream& in, Vertex& v)
{
    std::int32_t ignored = 0;
    in.read_pod(ignored);
    read(in, v.position);
    in.read_pod(v.u);
    in.read_pod(v.v);
    return in.read_pod(v.color);
}

} // namespace values

bool operator==(const TextureFrame& a, const TextureFrame& b)
{
    // The rectangle is compared by its bytes, so 0 and -0 count as different there, unlike in the
    // numeric comparisons.
    return a.name == b.name && std::memcmp(a.rect, b.rect, sizeof a.rect) == 0 && a.offset[0] == b.offset[0] &&
           a.offset[1] == b.offset[1] && a.size[0] == b.size[0] && a.size[1] == b.size[1];
}

void Map::set_frame(std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_frames.size())
        return;
    m_frame_index = index;
    // Before images are loaded only the index moves, and the current image stays.
    if (!m_frame_images.empty() && static_cast<std::size_t>(index) < m_frame_images.size())
        m_image = m_frame_images[static_cast<std::size_t>(index)];
}

void Map::set_video_time(float time)
{
    if (!m_image)
        return;
    std::shared_ptr<VideoSupport> videos = video_support();
    // A still image is left alone; only a video is moved to the time.
    if (videos->is_video(*m_image))
        videos->set_time(*m_image, time);
}

std::size_t Map::memory_size() const { return sizeof(Map) + m_name.size() + 1 + m_video_name.size() + 1; }

// A new map has alpha mode off, so the second map is switched here.
Material::Material() { m_alpha_map.set_alpha_mode(true); }

void Material::update(float time)
{
    g::ControlledObj::update(time);
    m_diffuse_map.update(time);
    m_alpha_map.update(time);
}

std::size_t Material::memory_size() const
{
    return sizeof(Material) + m_diffuse_map.memory_size() + m_alpha_map.memory_size();
}

std::size_t Object::memory_size() const
{
    return sizeof(Object) + m_material.memory_size() + m_anchor_point.size() + 1 + m_name.size() + 1;
}

void Camera::set_viewport(float left, float top, float right, float bottom)
{
    m_viewport[0] = left;
    m_viewport[1] = top;
    m_viewport[2] = right;
    m_viewport[3] = bottom;
}

void Camera::save(io::OStream& out) const
{
    // The view and projection are not stored, since update computes them again.
    out.write_byte(1);
    g::ControlledObj::save(out);
    m_transformation.save(out);
    out.write_pod(m_viewport);
    out.write_pod(m_fov);
    out.write_pod(m_fov2);
    out.write_pod(m_near);
    out.write_pod(m_far);
    out.write_byte(m_orthographic);
}

void Camera::load(io::IStream& in)
{
    std::uint8_t version = 0;
    // With no version byte to read, the camera stays unchanged.
    if (!in.read_byte(version))
        return;
    g::ControlledObj::load(in);
    m_transformation.load(in);
    in.read_pod(m_viewport);
    in.read_pod(m_fov);
    in.read_pod(m_fov2);
    in.read_pod(m_near);
    in.read_pod(m_far);
    // A version 0 record has no such byte; the flag is cleared so that a reused camera does not
    // keep its old value.
    if (version >= 1)
        in.read_byte(m_orthographic);
    else
        m_orthographic = 0;
}

void Camera::update(float time)
{
    g::ControlledObj::update(time);
    math::Matrix4 m = m_transformation.evaluate(m_transformation.local_time(time));
    // In its own space the camera sits at the origin, looks along -y and has +z up. Subtracting
    // the eye strips the translation from up: moved to (5, 0, 2), the up point (5, 0, 3) gives (0,
    // 0, 1).
    math::Vector3F eye = math::Vector3F(0.f, 0.f, 0.f) * m;
    math::Vector3F target = math::Vector3F(0.f, -1.f, 0.f) * m;
    math::Vector3F up = math::Vector3F(0.f, 0.f, 1.f) * m - eye;
    m_view = math::Matrix4::look_at(eye, target, up);
    // The viewport holds edges, so 100, 50, 900, 650 is 800 x 600. A perspective camera needs it
    // set first, as a new one would divide 0 by 0.
    float w = m_viewport[2] - m_viewport[0];
    float h = m_viewport[3] - m_viewport[1];
    m_projection = m_orthographic ? math::Matrix4::orthographic(m_near, m_far, w, h)
                                  : math::Matrix4::perspective(m_near, m_far, m_fov, w / h);
}

Animation::Animation() { register_classes(); }

void Animation::reset()
{
    m_cameras.clear();
    // This pointer does not own its camera, so it is cleared along with the map that does.
    m_current_camera = nullptr;
    // A reloaded animation must pick its camera again even when the track names the
    // camera chosen before.
    m_current_camera_name.clear();
    m_camera_track.reset();
    m_objects.clear();
    m_points.clear();
    m_sound_cues.clear();
    invalidate_bounds();
}

void Animation::invalidate_bounds()
{
    // The value -1 stands for no time, so a drawing at 0 or later builds its lists anew.
    m_time_cache = -1.f;
    m_chunk_time = -1.f;
    m_chunk_time_ut = -1.f;
    m_chunks.clear();
    m_chunks_ut.clear();
}

// Appends every match in scene order without clearing out first; several objects may share a name.
void Animation::find_objects(const std::string& name, std::vector<ObjectPtr>& out) const
{
    for (const ObjectPtr& o : m_objects)
        if (o && o->name() == name)
            out.push_back(o);
}

std::size_t Animation::memory_size() const
{
    std::size_t size = sizeof(Animation);
    for (const ObjectPtr& o : m_objects)
        if (o)
            size += o->memory_size();
    return size;
}

} // namespace korvo::engine::a3d
