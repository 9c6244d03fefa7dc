// The writer of ".a3d" animation bodies in the newest layout the reader reads.
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "engine/a3d/file_format.h"
#include "engine/a3d/names.h"
#include "engine/a3d/scene.h"

namespace korvo::engine::a3d {
namespace {

// The count goes first because the vertices carry no end mark; an empty list is a count alone.
// With vertex_bytes at 28, three vertices take 84 bytes after the count. The mesh and each morph
// frame share this form.
void write_vertices(io::OStream& out, const std::vector<Vertex>& vertices)
{
    io::write_count(out, vertices.size());
    for (const Vertex& v : vertices)
        values::write(out, v);
}

// Indices follow their count as raw 16-bit values, so three of them take 6 bytes.
void write_indices(io::OStream& out, const std::vector<std::uint16_t>& indices)
{
    io::write_count(out, indices.size());
    for (std::uint16_t i : indices)
        out.write_pod(i);
}

void write_map(io::OStream& out, const Map& map)
{
    out.write_pod(file_format::map_version);
    out.write_string(map.name());
    io::write_count(out, map.frames().size());
    for (const TextureFrame& f : map.frames()) {
        out.write_pod(file_format::frame_version);
        out.write_string(f.name);
        out.write_pod(f.rect);
        out.write_pod(f.size);
        out.write_pod(f.offset);
    }
    // The wrap flags are stored as one byte each, 1 or 0, so the layout does not rest on the size
    // of a bool.
    out.write_byte(map.wrap_u() ? 1 : 0);
    out.write_byte(map.wrap_v() ? 1 : 0);
    map.save(out);
}

// Nested parts open with their own version number, written just before the part. The sequence of
// writes is the layout itself: moving one shifts all that follows it in the stream.
void write_object(io::OStream& out, const Object& object)
{
    out.write_pod(file_format::object_version);

    const Mesh& mesh = object.mesh();
    out.write_pod(file_format::mesh_version);
    write_indices(out, mesh.indices());
    write_vertices(out, mesh.vertices());
    values::write(out, mesh.center());

    const MeshMorph& morph = object.morph();
    out.write_pod(file_format::morph_version);
    io::write_count(out, morph.frames().size());
    for (const auto& frame : morph.frames())
        write_vertices(out, frame);
    morph.frame_track().save(out);
    write_indices(out, morph.indices());
    io::write_count(out, morph.centers().size());
    for (const math::Vector3F& c : morph.centers())
        values::write(out, c);
    morph.save(out);

    const Material& material = object.material();
    out.write_pod(file_format::material_version);
    out.write_pod(material.alpha());
    out.write_pod(material.draw_mode());
    material.save(out);
    // Four int32 values, 16 bytes, with a zero ahead of the channels: red 255, green 128 and blue
    // 0 go out as 0, 255, 128, 0. The alpha was written separately above.
    const std::int32_t rgb[4] = {0, material.color().m_red, material.color().m_green, material.color().m_blue};
    out.write_pod(rgb);
    out.write_byte(material.two_sided() ? 1 : 0);
    write_map(out, material.diffuse_map());
    write_map(out, material.alpha_map());

    object.transformation().save(out);
    out.write_pod(object.z_order());
    out.write_string(object.anchor_point());
    out.write_string(object.name());
    out.write_pod(object.kind());
    out.write_pod(object.visibility());
    // The qualified name picks the save of the base class, which writes only that part of the
    // object.
    object.g::ControlledObj::save(out);
}

} // namespace

void Animation::write(io::OStream& out) const
{
    // Registration comes ahead of the write_ref calls below, which store the cameras and the
    // camera track.
    register_classes();
    out.write_pod(file_format::version_current);
    out.write_pod(static_cast<std::uint32_t>(m_objects.size()));
    // A null entry is written as a default object, so the number of records matches the count
    // above: two entries, one of them null, still give two records.
    static const Object empty;
    for (const ObjectPtr& object : m_objects)
        write_object(out, object ? *object : empty);
    io::write_count(out, m_points.size());
    for (const auto& [name, point] : m_points) {
        out.write_string(name);
        point.save(out);
    }
    io::write_count(out, m_cameras.size());
    for (const auto& [name, camera] : m_cameras) {
        out.write_string(name);
        write_ref(out, camera);
    }
    write_ref(out, m_camera_track);
    out.write_byte(m_render_ut);
    out.write_pod(m_extra);
    out.write_pod(file_format::fog_version);
    m_fog.save(out);
    out.write_byte(m_fog.enabled() ? 1 : 0);
    out.write_pod(m_fog.density());
    out.write_pod(m_fog.color().ToInt());
}

} // namespace korvo::engine::a3d
