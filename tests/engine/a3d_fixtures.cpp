/*
 * Builds a scene of two objects, two points, two cameras and fog entirely in memory, as the known
 * input for the animation tests. Tracks are filled first and handed to controllers, which are then
 * attached to the object, material, map, morph, camera or fog they drive. One alpha track is
 * deliberately held by controllers of both objects, so that sharing can be checked after loading.
 * The tests compare against the literal values used here, so changing a number, a name or the
 * order of the objects means changing them too.
 */
#include "a3d_fixtures.h"

namespace korvo::test_a3d {

namespace {

// Assigns the members by name, so the fixture does not depend on their order in Vertex.
Vertex vertex(float x, float y, float z, float u, float v, std::uint32_t color)
{
    Vertex out;
    out.position = math::Vector3F(x, y, z);
    out.u = u;
    out.v = v;
    out.color = color;
    return out;
}

// Gives a transformation tracks, constant values and a matrix together, so that each of these
// parts has something to store. The z argument tells its users apart: 5 for the quad, 9 for the
// anchor point.
void place(g::TransformationController& t, float z)
{
    t.set_position(track_of<g::LinearVector3Track>(g::LinearKey<math::Vector3F>{{0.f, 0.f, z}, 0.f},
                                                   g::LinearKey<math::Vector3F>{{10.f, 5.f, z}, 2.f}));
    // Both rotations have unit length: 0.6 squared plus 0.8 squared is 0.36 + 0.64 = 1.
    t.set_rotation(track_of<g::LinearQuaternionTrack>(g::LinearKey<math::QuaternionF>{{0.f, 0.f, 0.f, 1.f}, 0.f},
                                                      g::LinearKey<math::QuaternionF>{{0.f, 0.f, 0.6f, 0.8f}, 1.5f}));
    t.set_position_value(math::Vector3F(1.f, 2.f, 3.f));
    t.set_scale_value(math::Vector3F(2.f, 2.f, 1.f));
    t.set_rotation_value(math::QuaternionF(0.f, 0.6f, 0.f, 0.8f));
    t.set_matrix(math::Matrix4::translation(math::Vector3F(4.f, -3.f, 1.f)));
    t.set_loop_mode(g::Controller::clamp);
    // Comes after the tracks are set, so that the range can take in both: position keys end at 2,
    // rotation keys at 1.5.
    t.update_time_range();
}

} // namespace

// Returns a newly built scene on each call, so a test may damage or rename parts of it without
// affecting another.
std::shared_ptr<Animation> full_animation()
{
    auto a = std::make_shared<Animation>();
    // Keys are written value first, then time: alpha goes from 1 at time 0 to 0.25 at time 3.
    auto shared_alpha = track_of<g::LinearFloatTrack>(g::LinearKey<float>{1.f, 0.f}, g::LinearKey<float>{0.25f, 3.f});

    auto quad = std::make_shared<Object>();
    quad->set_name("quad");
    quad->set_kind(Object::static_mesh);
    quad->set_z_order(-4);
    quad->set_anchor_point("anchor");
    quad->set_visibility(0.75f);
    quad->mesh().vertices() = {vertex(0, 0, 0, 0, 0, 0xFF102030u), vertex(64, 0, 0, 1, 0, 0x80FFFFFFu),
                               vertex(64, 32, 0, 1, 1, 0xFFFFFFFFu), vertex(0, 32, 0, 0, 1, 0x01020304u)};
    // Two triangles sharing the edge from 0 to 2. Index 3 is the last valid one for four vertices,
    // and the damage test relies on 4 being out of range.
    quad->mesh().indices() = {0, 1, 2, 0, 2, 3};
    quad->mesh().set_center(math::Vector3F(32.f, 16.f, 0.f));
    place(quad->transformation(), 5.f);
    Material& m = quad->material();
    m.set_alpha(0.5f);
    m.set_draw_mode(2);
    m.set_color(Color{10, 20, 30, 255});
    m.set_two_sided(true);
    auto alpha = std::make_shared<MaterialAlphaController>();
    alpha->set_interpolator(shared_alpha);
    alpha->update_time_range();
    m.add_controller(alpha);
    auto color = std::make_shared<MaterialColorController>();
    // A constant in place of a track, so that both ways of feeding a controller are stored.
    color->set_constant(RgbaF{1.f, 0.5f, 0.f, 1.f});
    color->update_time_range();
    m.add_controller(color);
    Map& d = m.diffuse_map();
    d.set_name("sheet.png");
    // The two flags differ, so swapping them on the way through the file would show.
    d.set_wrap(false, true);
    TextureFrame f1;
    f1.name = "sheet_1";
    f1.rect[0] = 0.f, f1.rect[1] = 0.f, f1.rect[2] = 0.5f, f1.rect[3] = 1.f;
    f1.size[0] = 32, f1.size[1] = 32, f1.offset[0] = -3, f1.offset[1] = 7;
    // Starts as a copy, so the second frame keeps the size, offset and vertical bounds; changing
    // the horizontal bounds moves it to the right half of the sheet.
    TextureFrame f2 = f1;
    f2.name = "sheet_2";
    f2.rect[0] = 0.5f, f2.rect[2] = 1.f;
    d.frames() = {f1, f2};
    auto switcher = std::make_shared<TextureSwitcher>();
    // Makes sure the list holds just the two keys added below, whatever a new switcher starts
    // with.
    switcher->clear_keys();
    switcher->add_key(0.f, 0);
    // Here the time comes first and the frame number second, the reverse of the track keys.
    switcher->add_key(0.5f, 1);
    switcher->set_texture_count(2);
    switcher->set_times(0.f, 1.f);
    switcher->names() = {"sheet_1", "sheet_2"};
    auto frames = std::make_shared<TextureAnimationController>();
    frames->set_animation(switcher);
    frames->set_begin(0.f);
    frames->set_end(1.f);
    d.add_controller(frames);
    auto scroll = std::make_shared<TextureTransformationController>();
    scroll->track(TextureTransformationController::u_offset).insert(g::LinearKey<float>{0.f, 0.f});
    scroll->track(TextureTransformationController::u_offset).insert(g::LinearKey<float>{1.f, 4.f});
    // One channel has keys and another a constant, which puts both forms into a single controller.
    scroll->set_constant(TextureTransformationController::angle, 0.3f);
    scroll->update_time_range();
    d.add_controller(scroll);
    Map& second = m.alpha_map();
    second.set_name("mask");
    auto video = std::make_shared<MapVideoTextureController>();
    video->set_end(9.f);
    second.add_controller(video);
    auto visibility = std::make_shared<VisibilityController>();
    visibility->set_interpolator(track_of<g::LinearVisibilityTrack>(g::LinearFloatKey{1.f, 0.f}, g::LinearFloatKey{0.f, 6.f}));
    visibility->update_time_range();
    quad->add_controller(visibility);
    a->objects().push_back(quad);

    auto blob = std::make_shared<Object>();
    blob->set_name("blob");
    blob->set_kind(Object::morph_mesh);
    MeshMorph& morph = blob->morph();
    // Two frames with the same three vertices in different places. The last argument runs from 1
    // to 6, so a vertex that changes place can be recognised.
    morph.frames() = {{vertex(0, 0, 0, 0, 0, 1), vertex(1, 0, 0, 1, 0, 2), vertex(0, 1, 0, 0, 1, 3)},
                      {vertex(0, 0, 1, 0, 0, 4), vertex(2, 0, 1, 1, 0, 5), vertex(0, 2, 1, 0, 1, 6)}};
    morph.indices() = {0, 1, 2};
    // One centre for each frame; the reader refuses a list of another length.
    morph.centers() = {math::Vector3F(0.5f, 0.5f, 0.f), math::Vector3F(1.f, 1.f, 1.f)};
    morph.frame_track().insert(g::LinearKey<std::int32_t>{0, 0.f});
    morph.frame_track().insert(g::LinearKey<std::int32_t>{1, 1.f});
    // The keys were inserted directly, without track_of, so the time range has to be set by hand.
    morph.frame_track().set_first_time(0.f);
    morph.frame_track().set_last_time(1.f);
    auto morph_time = std::make_shared<MorphTimeController>();
    morph_time->set_interpolator(
        track_of<g::LinearFloatTrack>(g::LinearKey<float>{0.f, 0.f}, g::LinearKey<float>{1.f, 8.f}));
    morph_time->update_time_range();
    morph_time->set_loop_mode(7); // ping-pong
    morph.add_controller(morph_time);
    auto second_alpha = std::make_shared<MaterialAlphaController>();
    second_alpha->set_interpolator(shared_alpha); // one track, two holders
    second_alpha->update_time_range();
    blob->material().add_controller(second_alpha);
    blob->material().diffuse_map().set_name("blob");
    a->objects().push_back(blob);

    g::TransformationController point;
    place(point, 9.f);
    a->points()["anchor"] = point;
    // A point with a constant position and no tracks, in contrast to the animated one above.
    g::TransformationController still;
    still.set_position_value(math::Vector3F(7.f, 8.f, 9.f));
    still.update_time_range();
    a->points()["still"] = still;

    auto camera = std::make_shared<Camera>();
    camera->set_viewport(0.f, 0.f, 800.f, 600.f);
    camera->set_fov(1.f);
    camera->set_planes(1.f, 1000.f);
    camera->transformation().set_position_value(math::Vector3F(0.f, 100.f, 0.f));
    auto fov = std::make_shared<CameraFovController>();
    // Differs from the camera's own angle of 1, so that the stored field and the controller's
    // constant cannot be mistaken for each other.
    fov->set_constant(0.9f);
    fov->update_time_range();
    camera->add_controller(fov);
    camera->transformation().update_time_range();
    a->cameras()["main"] = camera;
    auto top = std::make_shared<Camera>();
    top->set_orthographic(true);
    top->set_viewport(0.f, 0.f, 400.f, 300.f);
    top->set_planes(0.f, 10.f);
    top->transformation().update_time_range();
    a->cameras()["top"] = top;
    // The values are names of entries in the cameras map, so they must match the keys used above.
    a->set_camera_track(track_of<g::DiscreteStringTrack>(g::DiscreteKey<std::string>{"main", 0.f},
                                                        g::DiscreteKey<std::string>{"top", 2.f}));
    a->set_render_ut(true);
    // One positive and one negative number, which shows both a swap and a lost sign.
    a->set_extra(12, -7);
    Fog& fog = a->fog();
    fog.set_enabled(true);
    fog.set_density(0.125f);
    fog.set_packed_color(Color{255, 0, 0, 128});
    auto density = std::make_shared<FogDensityController>();
    density->set_constant(0.25f);
    density->update_time_range();
    fog.add_controller(density);
    auto fog_color = std::make_shared<FogColorController>();
    fog_color->set_interpolator(track_of<g::LinearColorTrack>(g::LinearKey<RgbaF>{RgbaF{0, 0, 0, 1}, 0.f},
                                                              g::LinearKey<RgbaF>{RgbaF{1, 1, 1, 1}, 1.f}));
    fog_color->update_time_range();
    fog.add_controller(fog_color);
    auto discrete_visibility = std::make_shared<DiscreteVisibilityController>();
    discrete_visibility->set_interpolator(
        track_of<g::DiscreteVisibilityTrack>(g::DiscreteFloatKey{1.f, 0.f}, g::DiscreteFloatKey{0.f, 3.f}));
    discrete_visibility->update_time_range();
    // The object is already in the scene's list, but that list shares ownership of the same
    // object, so what is added now is still part of the result.
    blob->add_controller(discrete_visibility);
    auto discrete_scroll = std::make_shared<DiscreteTextureTransformationController>();
    discrete_scroll->track(DiscreteTextureTransformationController::v_scale).insert(g::DiscreteKey<float>{2.f, 1.f});
    discrete_scroll->update_time_range();
    blob->material().diffuse_map().add_controller(discrete_scroll);
    auto sequence = std::make_shared<TextureSequence>();
    sequence->set(4, 0.5f, 0.25f);
    auto sequence_controller = std::make_shared<TextureAnimationController>();
    sequence_controller->set_animation(sequence);
    // Takes the range from the sequence itself, so the two stay in step if the sequence's numbers
    // change.
    sequence_controller->set_begin(sequence->begin_time());
    sequence_controller->set_end(sequence->end_time());
    blob->transformation().update_time_range();
    blob->material().diffuse_map().add_controller(sequence_controller);
    return a;
}

} // namespace korvo::test_a3d
