// The reader of ".a3d" animation bodies: every file version with its legacy conversions,
// and checks that counts, indices and frame numbers fit the data they index.
#include <algorithm>
#include <cmath>
#include <limits>

#include "k/io/file.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "k/log.h"
#include "engine/a3d/file_format.h"
#include "engine/a3d/names.h"
#include "engine/a3d/scene.h"
#include "engine/a3d/texture_controllers.h"

namespace korvo::engine::a3d {

LogChannel log_a3d("korvo.engine.a3d", log_kind_error);

namespace {

// Marks the body damaged: the stream fails and the reason is logged once.
bool refuse(io::IStream& in, const char* what)
{
    log_a3d.entry() << "a3d: " << what << (in.name().empty() ? "" : " in ") << in.name() << std::endl;
    in.setstate(io::Stream::failbit);
    return false;
}

// Texture and frame names are looked up in the animation's folder: a name that is absolute
// or climbs out of it is dropped, logged, and the map shows nothing in its place.
void keep_names_inside(io::IStream& in, Map& map)
{
    auto inside = [&](const std::string& name) {
        if (name.empty() || path_stays_in_root(name))
            return true;
        log_a3d.entry() << "a3d: texture name leaves the animation's folder and is dropped: " << name
                        << (in.name().empty() ? "" : " in ") << in.name() << std::endl;
        return false;
    };
    // The frames below keep their places with an empty name, because texture switch keys refer to
    // them by number; erasing one would shift the rest.
    if (!inside(map.name()))
        map.set_name({});
    for (TextureFrame& f : map.frames())
        if (!inside(f.name))
            f.name.clear();
}

bool read_indices(io::IStream& in, std::vector<std::uint16_t>& indices, bool legacy)
{
    indices.clear();
    std::int32_t count = 0;
    // The last argument is the least number of bytes an element takes, 4 for the old 32-bit
    // indices and 2 for the 16-bit ones, so the count is held against the data before memory is
    // reserved.
    if (!io::read_count(in, count, legacy ? 4 : 2))
        return false;
    indices.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        if (legacy) {
            std::int32_t v = 0;
            if (!in.read_pod(v))
                return false;
            // Keeps the low 16 bits: 7 stays 7 and -1 becomes 65535, which indices_fit accepts
            // only for a list of 65536 vertices.
            indices.push_back(static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) & 0xFFFFu));
        } else {
            std::uint16_t v = 0;
            if (!in.read_pod(v))
                return false;
            indices.push_back(v);
        }
    }
    return true;
}

bool read_vertices(io::IStream& in, std::vector<Vertex>& vertices)
{
    vertices.clear();
    std::int32_t count = 0;
    if (!io::read_count(in, count, values::vertex_bytes))
        return false;
    vertices.resize(static_cast<std::size_t>(count));
    for (Vertex& v : vertices)
        if (!values::read(in, v))
            return false;
    return true;
}

// The middle of the bounding box, not the average of the points: x values of 0, 1 and 10 give 5.
// Without vertices there is no first point to start from, so the default vector is returned.
math::Vector3F bounds_center(const std::vector<Vertex>& vertices)
{
    if (vertices.empty())
        return {};
    math::Vector3F lo = vertices.front().position, hi = lo;
    for (const Vertex& v : vertices) {
        lo = math::Vector3F(std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z));
        hi = math::Vector3F(std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z));
    }
    return math::Vector3F((lo.x + hi.x) / 2.f, (lo.y + hi.y) / 2.f, (lo.z + hi.z) / 2.f);
}

// An index equal to the vertex count is already too large: with 4 vertices 0 to 3 pass. An empty
// index list fits any count.
bool indices_fit(const std::vector<std::uint16_t>& indices, std::size_t vertex_count)
{
    return std::all_of(indices.begin(), indices.end(), [&](std::uint16_t i) { return i < vertex_count; });
}

void read_mesh(io::IStream& in, Mesh& mesh)
{
    std::int32_t version = 0;
    if (!in.read_pod(version))
        return;
    read_indices(in, mesh.indices(), version <= 1);
    read_vertices(in, mesh.vertices());
    if (version >= 1) {
        math::Vector3F c;
        if (values::read(in, c))
            mesh.set_center(c);
    } else {
        // Version 0 stores no centre, so it is worked out from the vertices just read.
        mesh.set_center(bounds_center(mesh.vertices()));
    }
    if (!in.fail() && !indices_fit(mesh.indices(), mesh.vertices().size()))
        refuse(in, "mesh index past its vertices");
}

void read_morph(io::IStream& in, MeshMorph& morph)
{
    std::int32_t version = 0;
    // A record of version 0 ends after its number. The morph then stays as read_object's reset
    // left it.
    if (!in.read_pod(version) || version <= 0)
        return;
    auto& frames = morph.frames();
    frames.clear();
    std::int32_t count = 0;
    if (io::read_count(in, count, 4)) {
        for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
            frames.emplace_back();
            read_vertices(in, frames.back());
        }
    }
    morph.frame_track().load(in);
    // The change to 16-bit indices comes one version later than in read_mesh: a morph of version 2
    // still has 32-bit ones.
    read_indices(in, morph.indices(), version <= 2);
    auto& centers = morph.centers();
    centers.clear();
    if (version >= 2) {
        if (io::read_count(in, count, 12)) {
            centers.resize(static_cast<std::size_t>(count));
            for (math::Vector3F& c : centers)
                if (!values::read(in, c))
                    break;
        }
    } else {
        for (auto it = frames.rbegin(); it != frames.rend(); ++it)
            centers.push_back(bounds_center(*it));
    }
    morph.load(in);
    if (in.fail())
        return;
    // One index list serves all frames, so it has to fit each of them, the smallest included.
    for (const auto& frame : frames)
        if (!indices_fit(morph.indices(), frame.size()))
            return void(refuse(in, "morph index past the vertices of a frame"));
    // Without frames the loop above has nothing to compare, so this case needs its own test.
    if (!morph.indices().empty() && frames.empty())
        return void(refuse(in, "morph indices without frames"));
    if (centers.size() != frames.size())
        return void(refuse(in, "morph centres do not match its frames"));
    // The track's values are frame numbers: with 3 frames only 0, 1 and 2 are accepted.
    for (const auto& key : morph.frame_track().keys())
        if (key.value < 0 || static_cast<std::size_t>(key.value) >= frames.size())
            return void(refuse(in, "morph frame number past its frames"));
}

void read_frame_names(io::IStream& in, std::vector<TextureFrame>& frames)
{
    std::vector<std::string> names;
    io::read_string_vector(in, names);
    frames.clear();
    for (std::string& n : names) {
        frames.emplace_back();
        frames.back().name = std::move(n);
    }
}

void read_map(io::IStream& in, Map& map)
{
    std::int32_t version = 0;
    if (!in.read_pod(version))
        return;
    std::string name;
    in.read_string(name);
    map.set_name(std::move(name));
    auto& frames = map.frames();
    if (version >= 2) {
        frames.clear();
        std::int32_t count = 0;
        // A frame takes at least 40 bytes: 4 for its version, 4 for the name's length, 16 for the
        // rectangle and 16 for size and offset together.
        if (io::read_count(in, count, 4 + 4 + 16 + 16)) {
            for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
                TextureFrame f;
                std::int32_t frame_version = 0;
                in.read_pod(frame_version);
                in.read_string(f.name);
                in.read_pod(f.rect);
                in.read_pod(f.size);
                in.read_pod(f.offset);
                // Frames of version 1 carry 16 more bytes. They are not used but must be read, or
                // the next frame would start inside them.
                if (frame_version == 1) {
                    std::uint8_t extra[16];
                    in.read_pod(extra);
                }
                if (!in.fail())
                    frames.push_back(std::move(f));
            }
        }
    } else {
        read_frame_names(in, frames);
    }
    if (version >= 1) {
        std::uint8_t u = 1, v = 1;
        in.read_byte(u);
        in.read_byte(v);
        map.set_wrap(u != 0, v != 0);
    } else {
        map.set_wrap(true, true);
    }
    map.load(in);
}

void read_material(io::IStream& in, Material& material)
{
    std::int32_t version = 0;
    if (!in.read_pod(version))
        return;
    Map& first = material.diffuse_map();
    // Up to version 5 the texture name lies in the material record itself, joined from version 2
    // by frame names. From version 6 both maps follow as records of their own.
    if (version <= 5) {
        std::string name;
        in.read_string(name);
        first.set_name(std::move(name));
    }
    float alpha = material.alpha();
    if (in.read_pod(alpha))
        material.set_alpha(alpha);
    if (version >= 1) {
        std::int32_t mode = 0;
        if (in.read_pod(mode)) {
            // Up to version 2 a mode outside 0 to 2, say 7, becomes 0; later versions keep the
            // number as it is.
            if (version <= 2 && (mode < 0 || mode > 2))
                mode = 0;
            material.set_draw_mode(mode);
        }
    }
    if (version >= 2 && version <= 5)
        read_frame_names(in, first.frames());
    material.load(in);
    if (version >= 4) {
        // Four numbers are stored. The first is read to keep the stream in step but not used, and
        // the colour's alpha is set to 255.
        std::int32_t rgb[4] = {0, 255, 255, 255};
        in.read_pod(rgb);
        material.set_color(Color{rgb[1], rgb[2], rgb[3], 255});
    } else {
        material.set_color(Color{255, 255, 255, 255});
    }
    if (version >= 5) {
        std::uint8_t two_sided = 0;
        in.read_byte(two_sided);
        material.set_two_sided(two_sided != 0);
    } else {
        material.set_two_sided(true);
    }
    if (version >= 6) {
        read_map(in, first);
        read_map(in, material.alpha_map());
        keep_names_inside(in, material.alpha_map());
    } else {
        // Texture controllers of older materials belong to the first map.
        auto& list = material.controllers();
        // erase returns the next element, so the iterator advances by hand only when nothing was
        // moved. The map takes the controller before the list lets go of it.
        for (auto it = list.begin(); it != list.end();) {
            g::Controller* c = it->get();
            if (dynamic_cast<TextureTransformationController*>(c) || dynamic_cast<TextureAnimationController*>(c) ||
                dynamic_cast<DiscreteTextureTransformationController*>(c)) {
                first.add_controller(*it);
                it = list.erase(it);
            } else {
                ++it;
            }
        }
    }
    // This has to happen before convert_legacy_sprite, which copies these names into the frames it
    // builds.
    keep_names_inside(in, first);
}

// Older sprite objects: a mesh quad moved and scaled by a discrete track becomes a
// sprite whose frames carry each key's size, offset and texture rectangle.
void convert_legacy_sprite(Object& object, g::DiscreteTransformationController& d)
{
    object.set_kind(Object::sprite);
    const auto& vertices = object.mesh().vertices();
    float minx = 0.f, miny = 0.f, maxx = 0.f, maxy = 0.f;
    if (!vertices.empty()) {
        minx = maxx = vertices.front().position.x;
        miny = maxy = vertices.front().position.y;
        for (const Vertex& v : vertices) {
            minx = std::min(minx, v.position.x);
            maxx = std::max(maxx, v.position.x);
            miny = std::min(miny, v.position.y);
            maxy = std::max(maxy, v.position.y);
        }
    }
    float w = maxx - minx, h = maxy - miny;
    g::TransformationController& t = object.transformation();
    // Row 3 of the base matrix holds the translation. ax and ay run from the quad's low corner to
    // that point: a quad from -32 to 32 with a translation of 100 gives 100 + 32 = 132.
    float tx = t.base_matrix().m[3][0], ty = t.base_matrix().m[3][1];
    math::Vector3F s = t.scale_value();
    float ax = tx - minx, ay = ty - miny;
    float sign = s.y > 0.f ? 1.f : (s.y < 0.f ? -1.f : 0.f);

    Map& m1 = object.material().diffuse_map();
    std::shared_ptr<TextureAnimationController> a;
    std::shared_ptr<TextureSwitcher> w_switch;
    std::shared_ptr<DiscreteTextureTransformationController> x;
    for (const g::ControllerPtr& c : m1.controllers()) {
        if (!a)
            if (auto found = std::dynamic_pointer_cast<TextureAnimationController>(c)) {
                a = found;
                w_switch = std::dynamic_pointer_cast<TextureSwitcher>(a->animation());
            }
        if (!x)
            x = std::dynamic_pointer_cast<DiscreteTextureTransformationController>(c);
        if (a && w_switch && x)
            break;
    }

    static const std::vector<g::DiscreteKey<math::Vector3F>> no_keys;
    const auto& p_keys = d.position() ? d.position()->keys() : no_keys;
    const auto& s_keys = d.scale() ? d.scale()->keys() : no_keys;
    // Position and scale keys are paired by place, so the shorter track sets the number of frames:
    // 5 and 3 keys give 3.
    std::size_t n = std::min(p_keys.size(), s_keys.size());
    std::vector<TextureFrame> frames;
    frames.reserve(n);
    auto trunc_int = [](float v) {
        // Converting a float outside the integer's range is undefined, so such values become 0.
        // The negated test catches NaN as well, for which every ordered comparison is false.
        if (!(std::fabs(v) < 2147483520.f))
            return 0;
        return static_cast<std::int32_t>(v);
    };
    for (std::size_t i = 0; i < n; ++i) {
        const auto& p = p_keys[i];
        const auto& sc = s_keys[i];
        TextureFrame f;
        // Adding 0.5 before the cut rounds a positive size to the nearest whole number: a quad 64
        // wide at scale 0.52 gives 33.28 + 0.5 = 33.78, so 33.
        std::int32_t fw = trunc_int(sc.value.x * w + 0.5f);
        std::int32_t fh = trunc_int(sc.value.y * h + 0.5f);
        f.size[0] = fw;
        f.size[1] = fh;
        // With ax = 132, a width of 32 and a key at x = 10 this is 132 - 16 - 10 + 0.5 = 106.5,
        // cut to 106 and stored as -106. The vertical offset is not negated but follows the sign
        // of the scale.
        f.offset[0] = -trunc_int(ax - static_cast<float>(fw / 2) - p.value.x + 0.5f);
        f.offset[1] = trunc_int((ay - static_cast<float>(fh / 2) - p.value.y) * sign + 0.5f);
        if (a) {
            // Takes the picture the old switcher showed at the key's time, or frame 0 without a
            // switcher. A number outside the old frames leaves the name empty.
            std::int32_t k = w_switch ? w_switch->frame_at(p.time) : 0;
            if (k >= 0 && static_cast<std::size_t>(k) < m1.frames().size())
                f.name = m1.frames()[static_cast<std::size_t>(k)].name;
        } else {
            f.name = m1.name();
        }
        // The texture corners (0,0) and (1,1) go through the transformation as it stood at the
        // key's time and become the two corners of the frame's rectangle.
        math::Matrix4 tm = x ? x->matrix_at(p.time) : math::Matrix4();
        math::Vector4F c0 = math::Vector4F(0.f, 0.f, 1.f, 1.f) * tm;
        math::Vector4F c1 = math::Vector4F(1.f, 1.f, 1.f, 1.f) * tm;
        f.rect[0] = c0.x;
        f.rect[1] = c0.y;
        f.rect[2] = c1.x;
        f.rect[3] = c1.y;
        frames.push_back(std::move(f));
    }
    t.set_scale_value(math::Vector3F(s.x, s.y, std::fabs(s.y)));
    // Only a map without a texture animation gets a new controller and switcher. After this block
    // a is set on both paths, while w_switch is still null if the animation found is of another
    // class.
    if (!a && !w_switch) {
        m1.add_controller(std::make_shared<TextureAnimationController>());
        a = m1.find_controller<TextureAnimationController>();
        w_switch = std::make_shared<TextureSwitcher>();
        a->set_animation(w_switch);
    }
    a->set_loop_mode(d.loop_mode());
    a->set_begin(d.begin());
    a->set_end(d.end());
    if (w_switch) {
        w_switch->clear_keys();
        // Key i shows frame i from the time of position key i, which turns the old movement into a
        // change of frames.
        for (std::size_t i = 0; i < n; ++i)
            w_switch->add_key(p_keys[i].time, static_cast<std::int32_t>(i));
        w_switch->set_texture_count(static_cast<std::int32_t>(frames.size()));
        // The controller takes its range from its switcher when the animation is read
        // again, so the switcher keeps the same range or the copy written plays another.
        w_switch->set_times(d.begin(), d.end());
    }
    // The old frames are replaced only now, because the loop that built the new ones looked up
    // names in them.
    m1.frames() = std::move(frames);
    // Its effect now lies in each frame's rectangle; left on the map it would act a second time.
    if (x)
        m1.remove_controller(x.get());
    const float half = std::sqrt(0.5f); // sin and cos of 45 degrees
    t.set_rotation_value(math::QuaternionF(half, 0.f, 0.f, half));
}

void read_object(io::IStream& in, Object& object)
{
    object.reset();
    std::int32_t version = 0;
    if (!in.read_pod(version))
        return;
    read_mesh(in, object.mesh());
    read_morph(in, object.morph());
    read_material(in, object.material());
    object.transformation().load(in);
    g::DiscreteTransformationController legacy;
    std::uint8_t sprite = 0;
    // Only versions 1 to 6 hold the old track and the sprite byte. Both must be read even when the
    // byte turns out to be 0, since the fields after them follow in file order.
    if (version >= 1 && version <= 6) {
        legacy.load(in);
        in.read_byte(sprite);
    }
    if (version >= 2 && version <= 5) {
        std::shared_ptr<VisibilityController> visibility;
        read_ref(in, visibility);
        if (visibility)
            object.add_controller(visibility);
    }
    if (version >= 3) {
        std::int32_t z = 0;
        if (in.read_pod(z))
            object.set_z_order(z);
        std::string anchor;
        in.read_string(anchor);
        object.set_anchor_point(std::move(anchor));
    }
    if (version >= 4) {
        std::string name;
        in.read_string(name);
        object.set_name(std::move(name));
    }
    if (version >= 5) {
        std::int32_t kind = Object::nothing;
        if (in.read_pod(kind))
            object.set_kind(kind);
    } else {
        // Versions below 5 store no kind, so the data decides: mesh indices win over morph
        // indices, and without either the object is nothing.
        object.set_kind(!object.mesh().indices().empty()    ? Object::static_mesh
                        : !object.morph().indices().empty() ? Object::morph_mesh
                                                            : Object::nothing);
    }
    if (version >= 6) {
        float visibility = 1.f;
        if (in.read_pod(visibility))
            object.set_visibility(visibility);
        object.g::ControlledObj::load(in);
    } else {
        object.set_visibility(1.f);
    }
    // Comes last because it needs the mesh, the material and the transformation, and because it
    // overrides the kind set above. A failed stream skips it, as those parts may be incomplete.
    if (version < 7 && sprite != 0 && !in.fail())
        convert_legacy_sprite(object, legacy);
}

} // namespace

bool Animation::read(io::IStream& in)
{
    // The reference records below name the class of their object, so the factories have to exist
    // before the first one is read.
    register_classes();
    reset();
    std::int32_t version = 0;
    std::uint32_t count = 0;
    if (!in.read_pod(version) || !in.read_pod(count))
        return refuse(in, "truncated animation header");
    if (version < 0 || version > file_format::version_current)
        return refuse(in, "unknown animation version");
    if (!in.check_count(static_cast<std::int64_t>(count), file_format::min_object_bytes))
        return refuse(in, "object count past the data");
    for (std::uint32_t i = 0; i < count && !in.fail(); ++i) {
        auto object = std::make_shared<Object>();
        // The object joins the list before it is read, so a damaged file leaves its last, partly
        // read object in place.
        m_objects.push_back(object);
        read_object(in, *object);
    }
    if (version >= 1) {
        std::int32_t points = 0;
        if (in.read_pod(points) && in.check_count(points, 4 + 28)) {
            for (std::int32_t i = 0; i < points && !in.fail(); ++i) {
                std::string name;
                g::TransformationController working;
                in.read_string(name);
                working.load(in);
                if (in.fail())
                    break;
                // A point cut short never gets here, and of two points with the same name the
                // later one stays.
                m_points[name] = working;
            }
        }
    }
    m_current_camera = nullptr;
    // Version 2 holds at most one camera, without a name. It is entered as camera_1 with a track
    // key at time 0 that names it, the form that later versions store outright.
    if (version == 2) {
        std::uint8_t flag = 0;
        if (in.read_byte(flag) && flag != 0) {
            auto camera = std::make_shared<Camera>();
            m_cameras["camera_1"] = camera;
            camera->load(in);
            if (!m_camera_track)
                m_camera_track = std::make_shared<g::DiscreteStringTrack>();
            m_camera_track->insert(g::DiscreteKey<std::string>{"camera_1", 0.f});
        }
    }
    if (version >= 3) {
        std::int32_t cameras = 0;
        if (in.read_pod(cameras) && in.check_count(cameras, 4 + 4)) {
            for (std::int32_t i = 0; i < cameras && !in.fail(); ++i) {
                std::string name;
                CameraPtr camera;
                in.read_string(name);
                read_ref(in, camera);
                if (in.fail())
                    break;
                m_cameras[name] = camera;
            }
        }
        std::shared_ptr<g::DiscreteStringTrack> track;
        read_ref(in, track);
        m_camera_track = std::move(track);
    }
    if (version >= 4) {
        std::uint8_t flag = 0;
        in.read_byte(flag);
        m_render_ut = flag != 0 ? 1 : 0;
    }
    invalidate_bounds();
    if (version >= 6) {
        std::int32_t extra[2] = {-1, -1};
        in.read_pod(extra);
        set_extra(extra[0], extra[1]);
    } else {
        set_extra(-1, -1);
    }
    if (version >= 7) {
        std::int32_t fog_version = 0;
        in.read_pod(fog_version);
        m_fog.load(in);
        std::uint8_t enabled = 0;
        in.read_byte(enabled);
        m_fog.set_enabled(enabled != 0);
        float density = 0.f;
        if (in.read_pod(density))
            m_fog.set_density(density);
        std::uint32_t packed = 0;
        // From the top byte down the number holds alpha, red, green and blue: 0x80FF4020 gives red
        // 255, green 64, blue 32 and alpha 128.
        if (in.read_pod(packed))
            m_fog.set_packed_color(Color{static_cast<int>((packed >> 16) & 0xFF), static_cast<int>((packed >> 8) & 0xFF),
                                         static_cast<int>(packed & 0xFF), static_cast<int>(packed >> 24)});
    } else {
        m_fog.set_enabled(false);
    }
    // Several reads above go untested; their failure stays in the stream and is found here.
    if (in.fail())
        return refuse(in, "damaged or truncated animation");
    return true;
}

} // namespace korvo::engine::a3d
