#pragma once
// The scene model of one animation file: objects with their meshes, morphs, materials
// and maps, named points, cameras, fog and sound cues.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics.h"
#include "k/math/matrix4.h"
#include "k/math/vector3.h"
#include "engine/a3d/controller.h"
#include "engine/a3d/interpolator.h"
#include "engine/a3d/media.h"
#include "engine/a3d/transformation.h"
#include "engine/a3d/values.h"

namespace korvo::engine::a3d {

using MapImagePtr = ImagePtr;
class AnimationLoaderBase;
struct RenderChunk;
struct RenderChunkUT;
// The vertex the triangle drawing takes: x, y, z, rhw, two pairs of texture coordinates
// and a 32-bit ARGB colour.
using RenderVertex = fw::TriVertex;

struct TextureFrame {
    std::string name; // image file stem
    float rect[4] = {0.f, 0.f, 0.f, 0.f}; // u, v at the corner (0, 0), then at (1, 1)
    std::int32_t offset[2] = {0, 0};      // x, y in pixels
    std::int32_t size[2] = {0, 0};        // width, height in pixels
    friend bool operator==(const TextureFrame& a, const TextureFrame& b);
};

class Mesh {
public:
    virtual ~Mesh() = default;
    std::vector<Vertex>& vertices() { return m_vertices; }
    const std::vector<Vertex>& vertices() const { return m_vertices; }
    std::vector<std::uint16_t>& indices() { return m_indices; }
    const std::vector<std::uint16_t>& indices() const { return m_indices; }
    const math::Vector3F& center() const { return m_center; }
    void set_center(const math::Vector3F& c) { m_center = c; }

private:
    std::vector<Vertex> m_vertices;
    std::vector<std::uint16_t> m_indices;
    math::Vector3F m_center;
};

class MeshMorph : public g::ControlledObj {
public:
    MeshMorph() = default;
    MeshMorph(const MeshMorph& other) = default; // clones the controllers
    MeshMorph& operator=(const MeshMorph& other) = default; // shares them
    void set_morph_time(float t) { m_morph_time = t; }
    float morph_time() const { return m_morph_time; }
    std::vector<std::vector<Vertex>>& frames() { return m_frames; }
    const std::vector<std::vector<Vertex>>& frames() const { return m_frames; }
    g::LinearIntTrack& frame_track() { return m_frame_track; }
    const g::LinearIntTrack& frame_track() const { return m_frame_track; }
    std::vector<std::uint16_t>& indices() { return m_indices; }
    const std::vector<std::uint16_t>& indices() const { return m_indices; }
    std::vector<math::Vector3F>& centers() { return m_centers; }
    const std::vector<math::Vector3F>& centers() const { return m_centers; }

private:
    std::vector<std::vector<Vertex>> m_frames;
    g::LinearIntTrack m_frame_track;
    std::vector<std::uint16_t> m_indices;
    std::vector<math::Vector3F> m_centers;
    float m_morph_time = 0.f;
};

class Map : public g::ControlledObj {
public:
    Map() = default;
    Map(const Map& other) = default;
    Map& operator=(const Map& other) = default;

    // frame_index = index, and the frame's image when images are loaded; an index
    // outside the frames changes nothing.
    void set_frame(std::int32_t index);
    void set_video_time(float time);
    void set_texture_matrix(const math::Matrix4& m) { m_texture_matrix = m; }
    void set_image(MapImagePtr image) { m_image = std::move(image); }

    // Attaches the map's image or images from the folder (which ends in '/' or is empty):
    // frame images, else a video named after the map, else the still image, the stills
    // through the texture cache. The name loses its extension.
    void load_texture(AnimationLoaderBase& loader, const std::string& folder, std::int32_t report_mode);
    // Takes the image when the name matches the map's (with or without its extension,
    // any case); a map with frames keeps its images.
    bool set_texture(const std::string& name, MapImagePtr image);
    // Replaces the map's video controller by one over the clip's length (when the image
    // is a video).
    void attach_video_controller(bool loop);

    const std::string& name() const { return m_name; }
    void set_name(std::string name) { m_name = std::move(name); }
    const std::string& video_name() const { return m_video_name; }
    std::vector<TextureFrame>& frames() { return m_frames; }
    const std::vector<TextureFrame>& frames() const { return m_frames; }
    std::vector<MapImagePtr>& frame_images() { return m_frame_images; }
    const MapImagePtr& image() const { return m_image; }
    const std::string& folder() const { return m_folder; }
    std::int32_t frame_index() const { return m_frame_index; }
    bool wrap_u() const { return m_wrap_u != 0; }
    bool wrap_v() const { return m_wrap_v != 0; }
    void set_wrap(bool u, bool v)
    {
        m_wrap_u = u ? 1 : 0;
        m_wrap_v = v ? 1 : 0;
    }
    bool alpha_mode() const { return m_alpha_mode != 0; }
    void set_alpha_mode(bool on) { m_alpha_mode = on ? 1 : 0; }
    const math::Matrix4& texture_matrix() const { return m_texture_matrix; }
    std::size_t memory_size() const;

private:
    std::string m_name;
    std::string m_video_name;
    std::vector<TextureFrame> m_frames;
    std::vector<MapImagePtr> m_frame_images;
    MapImagePtr m_image;
    std::string m_folder;
    std::int32_t m_frame_index = 0;
    std::uint8_t m_wrap_v = 1;
    std::uint8_t m_wrap_u = 1;
    std::uint8_t m_alpha_mode = 0;
    math::Matrix4 m_texture_matrix;
};

class Material : public g::ControlledObj {
public:
    Material();
    Material(const Material& other) = default;
    Material& operator=(const Material& other) = default;

    // Own controllers, then the diffuse map's, then the alpha map's, at one time.
    void update(float time) override;
    void set_alpha(float a) { m_alpha = a; }
    float alpha() const { return m_alpha; }
    void set_diffuse_color(RgbaF c) { m_color = to_color(c); }
    const Color& color() const { return m_color; }
    void set_color(const Color& c) { m_color = c; }
    bool two_sided() const { return m_two_sided != 0; }
    void set_two_sided(bool on) { m_two_sided = on ? 1 : 0; }
    std::int32_t draw_mode() const { return m_draw_mode; }
    void set_draw_mode(std::int32_t mode) { m_draw_mode = mode; }
    Map& diffuse_map() { return m_diffuse_map; }
    const Map& diffuse_map() const { return m_diffuse_map; }
    Map& alpha_map() { return m_alpha_map; }
    const Map& alpha_map() const { return m_alpha_map; }
    // The diffuse map's texture, then the alpha map's.
    void load_textures(AnimationLoaderBase& loader, const std::string& folder, std::int32_t report_mode);
    // Puts the image on the diffuse map when its name matches; true when it took it.
    bool set_texture(const std::string& name, MapImagePtr image);
    std::size_t memory_size() const;

private:
    float m_alpha = 1.f;
    Color m_color{0, 0, 0, 255};
    std::uint8_t m_two_sided = 0;
    std::int32_t m_draw_mode = 0;
    Map m_diffuse_map;
    Map m_alpha_map;
};

class Camera : public g::ControlledObj {
public:
    Camera() = default;
    Camera(const Camera& other) = default;
    Camera& operator=(const Camera& other) = default;

    // The camera record; save writes version 1.
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    // Applies the controllers, then computes view and projection at the time.
    void update(float time) override;

    void set_fov(float fov)
    {
        m_fov = fov;
        m_fov2 = static_cast<float>(static_cast<double>(0.67f) * fov);
    }
    float fov() const { return m_fov; }
    float fov2() const { return m_fov2; }
    g::TransformationController& transformation() { return m_transformation; }
    const g::TransformationController& transformation() const { return m_transformation; }
    const math::Matrix4& view() const { return m_view; }
    const math::Matrix4& projection() const { return m_projection; }
    // left, top, right, bottom
    const float* viewport() const { return m_viewport; }
    void set_viewport(float left, float top, float right, float bottom);
    float far_plane() const { return m_far; }
    void set_planes(float near_z, float far_z)
    {
        m_near = near_z;
        m_far = far_z;
    }
    bool orthographic() const { return m_orthographic != 0; }
    void set_orthographic(bool on) { m_orthographic = on ? 1 : 0; }

private:
    g::TransformationController m_transformation;
    math::Matrix4 m_view;
    math::Matrix4 m_projection;
    float m_viewport[4] = {0.f, 0.f, 0.f, 0.f};
    float m_fov = 0.f;
    float m_fov2 = 0.f;
    float m_near = 0.f;
    float m_far = 0.f;
    std::uint8_t m_orthographic = 0;
};

class Fog : public g::ControlledObj {
public:
    Fog() = default;
    Fog(const Fog& other) = default;
    Fog& operator=(const Fog& other) = default;
    void set_density(float d) { m_density = d; }
    float density() const { return m_density; }
    void set_color(RgbaF c) { m_color = to_color(c); }
    void set_packed_color(const Color& c) { m_color = c; }
    const Color& color() const { return m_color; }
    bool enabled() const { return m_enabled != 0; }
    void set_enabled(bool on) { m_enabled = on ? 1 : 0; }

private:
    float m_density = 0.f;
    Color m_color{0, 0, 0, 255};
    std::uint8_t m_enabled = 0;
};

class Object : public g::ControlledObj {
public:
    enum Kind : std::int32_t { static_mesh = 0, morph_mesh = 1, sprite = 2, nothing = 3 };

    Object() = default;
    Object(const Object& other) = default;
    Object& operator=(const Object& other) = default;
    // Back to the state of a new object.
    void reset() { *this = Object(); }

    float visibility() const { return m_visibility; }
    void set_visibility(float v) { m_visibility = v; }
    g::TransformationController& transformation() { return m_transformation; }
    const g::TransformationController& transformation() const { return m_transformation; }
    Material& material() { return m_material; }
    const Material& material() const { return m_material; }
    Mesh& mesh() { return m_mesh; }
    const Mesh& mesh() const { return m_mesh; }
    MeshMorph& morph() { return m_morph; }
    const MeshMorph& morph() const { return m_morph; }
    std::int32_t z_order() const { return m_z_order; }
    void set_z_order(std::int32_t z) { m_z_order = z; }
    const std::string& anchor_point() const { return m_anchor_point; }
    void set_anchor_point(std::string name) { m_anchor_point = std::move(name); }
    const std::string& name() const { return m_name; }
    void set_name(std::string name) { m_name = std::move(name); }
    std::int32_t kind() const { return m_kind; }
    void set_kind(std::int32_t kind) { m_kind = kind; }
    std::size_t memory_size() const;

private:
    float m_visibility = 1.f;
    g::TransformationController m_transformation;
    Material m_material;
    Mesh m_mesh;
    MeshMorph m_morph;
    std::int32_t m_z_order = 0;
    std::string m_anchor_point;
    std::string m_name;
    std::int32_t m_kind = nothing;
};

using ObjectPtr = std::shared_ptr<Object>;
using CameraPtr = std::shared_ptr<Camera>;

class Animation {
public:
    // One sound cue: a name, the sounds one of which plays, and when.
    struct SoundInfo {
        std::string name;
        std::vector<SoundPtr> sounds;
        std::uint8_t fade_in = 0;
        std::uint8_t loop = 0;
        float time = 0.f;
        float stop_time = 0.f; // 0: no stop
    };

    Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // Reads an animation body (after the stream header). Answers false, logged, for a
    // damaged or truncated body or one whose counts, indices or frame numbers do not fit
    // its data; what was read stays.
    bool read(io::IStream& in);
    // Writes the body in the newest layout the reader reads.
    void write(io::OStream& out) const;
    // Loads the file at path (pak or disk) with its textures and sound cues. False when
    // there is no such file or its body is damaged (what was read stays).
    bool load(const std::string& path, std::int32_t report_mode, AnimationLoaderBase& loader);
    // Reads a ".snd" cue file (after its stream header) into the cues and the loop flag.
    void read_sound_cues(io::IStream& in);
    // Writes the cues and the loop flag as a ".snd" body in the newest layout.
    void write_sound_cues(io::OStream& out) const;
    // Attaches every object's diffuse, then alpha map.
    void load_textures(AnimationLoaderBase& loader, const std::string& folder, std::int32_t report_mode);
    // Shows the image on every object's diffuse map of that name (the loupe and other
    // screens put their own pictures on named maps); true when any map took it.
    bool set_texture(const std::string& name, const MapImagePtr& image);

    // ---- drawing ----
    // Draws the animation at time t placed by M (rows are vectors), each material's
    // colour multiplied by colour; mode -1 keeps each material's draw mode, filter -1 draws
    // every material, otherwise only those of that draw mode.
    void render(fw::Graphics& graphics, const math::Matrix4& M, float t, const fw::Color& colour,
                std::int32_t mode = -1, std::int32_t filter = -1);
    void render_at(fw::Graphics& graphics, float x, float y, float t, float scale, const fw::Color& colour,
                   std::int32_t mode = -1);
    // The screen-space and the object-space paths.
    void render_t(fw::Graphics& graphics, const math::Matrix4& M, float t, const fw::Color& colour,
                  std::int32_t mode, std::int32_t filter);
    void render_ut(fw::Graphics& graphics, const math::Matrix4& M, float t, const fw::Color& colour,
                   std::int32_t mode, std::int32_t filter);
    // The triangle lists at t, rebuilt only when t changes.
    void get_render_chunks(float t);
    const std::vector<std::shared_ptr<RenderChunk>>& render_chunks() const { return m_chunks; }
    void get_render_chunks_ut(float t, const math::Matrix4& view);
    const std::vector<std::shared_ptr<RenderChunkUT>>& render_chunks_ut() const { return m_chunks_ut; }
    float reference_depth(const Object& object, const math::Vector3F& p, float t, const math::Matrix4& world);
    // The bounding box {left, top, right, bottom} of the picture at t in its own space.
    std::array<float, 4> dimensions(float t);
    // The colour the animation, drawn at scale with its origin at (0, 0), puts at q.
    std::uint32_t get_pixel(float qx, float qy, float t, float scale);
    // Clears cameras (and the current one and its name), camera track, objects, points
    // and cues, and the time cache; fog and flags stay.
    void reset();

    // Evaluates every controller of the scene at t and picks the active camera.
    void set_time(float t);
    // The latest end of any keyed controller, 0 without any.
    float play_time() const;
    bool is_cyclic() const;
    // The matrix that carries a named point's local coordinates into drawing space at t;
    // the identity for an unknown name.
    math::Matrix4 object_transformation(const std::string& point, float t);
    // Forgets the time of the last evaluation and the triangle lists, so that the next
    // drawing builds them anew (callers that edit objects call it).
    void invalidate_bounds();

    void find_objects(const std::string& name, std::vector<ObjectPtr>& out) const;
    bool point_exists(const std::string& name) const { return m_points.count(name) != 0; }
    std::size_t memory_size() const;

    std::vector<ObjectPtr>& objects() { return m_objects; }
    const std::vector<ObjectPtr>& objects() const { return m_objects; }
    std::map<std::string, g::TransformationController>& points() { return m_points; }
    const std::map<std::string, g::TransformationController>& points() const { return m_points; }
    std::map<std::string, CameraPtr>& cameras() { return m_cameras; }
    const std::map<std::string, CameraPtr>& cameras() const { return m_cameras; }
    const std::shared_ptr<g::DiscreteStringTrack>& camera_track() const { return m_camera_track; }
    void set_camera_track(std::shared_ptr<g::DiscreteStringTrack> t) { m_camera_track = std::move(t); }
    Camera* current_camera() const { return m_current_camera; }
    const std::string& current_camera_name() const { return m_current_camera_name; }
    Fog& fog() { return m_fog; }
    const Fog& fog() const { return m_fog; }
    bool render_ut() const { return m_render_ut != 0; }
    void set_render_ut(bool on) { m_render_ut = on ? 1 : 0; }
    std::int32_t extra(int i) const { return m_extra[i]; }
    void set_extra(std::int32_t a, std::int32_t b)
    {
        m_extra[0] = a;
        m_extra[1] = b;
    }
    std::vector<std::shared_ptr<SoundInfo>>& sound_cues() { return m_sound_cues; }
    const std::vector<std::shared_ptr<SoundInfo>>& sound_cues() const { return m_sound_cues; }
    bool sound_loop() const { return m_sound_loop != 0; }
    void set_sound_loop(bool on) { m_sound_loop = on ? 1 : 0; }

private:
    Camera* m_current_camera = nullptr;
    std::map<std::string, CameraPtr> m_cameras;
    std::shared_ptr<g::DiscreteStringTrack> m_camera_track;
    std::string m_current_camera_name;
    std::vector<ObjectPtr> m_objects;
    std::map<std::string, g::TransformationController> m_points;
    float m_time_cache = -1.f;
    std::uint8_t m_render_ut = 0;
    Fog m_fog;
    std::int32_t m_extra[2] = {-1, -1};
    std::vector<std::shared_ptr<SoundInfo>> m_sound_cues;
    std::uint8_t m_sound_loop = 0;
    // Drawing caches.
    float m_chunk_time = -1.f;
    std::vector<std::shared_ptr<RenderChunk>> m_chunks;
    float m_chunk_time_ut = -1.f;
    math::Matrix4 m_view_key;
    std::vector<std::shared_ptr<RenderChunkUT>> m_chunks_ut;
};

} // namespace korvo::engine::a3d
