// Transformations, scene controllers, and animations evaluated over time.
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "a3d_fixtures.h"
#include "imaging/images/memory_image.h"

namespace {

using namespace korvo;
using namespace korvo::test_a3d;
using g::LinearKey;

// Compares all sixteen elements within 1e-5, because composed matrices come out of several float
// products and rarely match bit for bit. The checks don't abort, so one run lists each differing
// element by its row and column.
void expect_near(const math::Matrix4& a, const math::Matrix4& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5f) << r << "," << c;
}

// A texture the map shows, for the steps that skip untextured objects.
using StillImage = fw::MemoryImage;

TEST(A3dScene, TransformationsComposeScaleRotationAndPlace)
{
    g::TransformationController t;
    math::Matrix4 base = math::Matrix4::translation(math::Vector3F(1.f, 2.f, 3.f));
    t.set_matrix(base);
    t.set_scale_value(math::Vector3F(2.f, 3.f, 4.f));
    const float a = 0.6f;
    // The quaternion for a turn by a about z holds the half angle, so a = 0.6 gives z = sin(0.3)
    // and w = cos(0.3).
    t.set_rotation_value(math::QuaternionF(0.f, 0.f, std::sin(a / 2.f), std::cos(a / 2.f)));
    t.set_position_value(math::Vector3F(10.f, 0.f, 0.f));
    t.update_time_range();
    // Without tracks the update finds no key times and leaves an inverted range, begin 100000
    // after end 0.
    EXPECT_EQ(100000.f, t.begin());
    EXPECT_EQ(0.f, t.end());
    // Vectors are rows here, so the leftmost factor acts first: the base is undone, then come
    // scale, rotation and translation. The quaternion's turn by a matches this matrix helper's
    // turn by -a; a positive angle here would turn the other way.
    math::Matrix4 expected = math::Matrix4::inverse(base) * math::Matrix4::diagonal(2.f, 3.f, 4.f, 1.f) *
                             math::Matrix4::from_matrix3(math::Matrix3::rotation(math::Vector3F(0.f, 0.f, 1.f), -a)) *
                             math::Matrix4::translation(math::Vector3F(10.f, 0.f, 0.f));
    t.apply(0.f);
    expect_near(expected, t.matrix());

    g::DiscreteTransformationController d;
    d.set_matrix(base);
    d.set_scale_value(math::Vector3F(2.f, 3.f, 4.f));
    d.set_rotation_value(t.rotation_value());
    d.set_position_value(math::Vector3F(10.f, 0.f, 0.f));
    // The discrete controller's evaluate carries one more factor than the result checked above:
    // the base is multiplied back on at the right.
    expect_near(expected * base, d.evaluate(0.f));

    // An older record with the marker of discrete tracks carries three more references.
    register_classes();
    io::MemStream out;
    t.set_position(track_of<g::LinearVector3Track>(LinearKey<math::Vector3F>{{0, 0, 0}, 1.f},
                                                   LinearKey<math::Vector3F>{{4, 0, 0}, 3.f}));
    t.save(out);
    std::string bytes = out.str();
    // The controller's own record takes the first 28 bytes, so index 28 is the low byte of the
    // marker that follows it.
    bytes[28] = '\x01'; // marker 0xFFFFFF01
    io::MemStream extra;
    for (int i = 0; i < 3; ++i)
        write_ref(extra, std::shared_ptr<g::DiscreteVector3Track>());
    // The references follow the three linear ones, before the constant values.
    std::size_t values_at = bytes.size() - (12 + 16 + 12 + 64);
    // The values at the end take 12 + 16 + 12 + 64 = 104 bytes: two vectors, a quaternion and a
    // matrix. The extra references are spliced in just before them.
    std::string record = bytes.substr(0, values_at) + extra.str() + bytes.substr(values_at);
    io::MemStream in(record);
    g::TransformationController read;
    read.load(in);
    EXPECT_FALSE(in.fail());
    ASSERT_TRUE(read.position());
    // No update_time_range call follows set_position above, so 1 and 3 show that the range has
    // been taken from the keys and not from the earlier 100000 and 0.
    EXPECT_EQ(1.f, read.begin());
    EXPECT_EQ(3.f, read.end());
    // The base matrix is the last value in the record. It matches only if the reader consumed
    // exactly the three extra references.
    EXPECT_EQ(base, read.base_matrix());
}

TEST(A3dScene, TextureControllersMoveFramesAndCoordinates)
{
    // The five numbers are the offset in u and v, the scale in u and v, and the angle. No offset,
    // unit scale and no turn must give the exact identity, hence no tolerance.
    const float still[5] = {0.f, 0.f, 1.f, 1.f, 0.f};
    EXPECT_EQ(math::Matrix4(), texture_matrix(still));
    const float moved[5] = {0.25f, 0.f, 2.f, 1.f, std::numbers::pi_v<float>};
    math::Matrix4 m = texture_matrix(moved);
    // The texture centre moves by minus the offset, turned half way round and scaled in u.
    math::Vector4F centre = math::Vector4F(0.5f, 0.5f, 1.f, 1.f) * m;
    // Traced in u: 0.5 - 0.25 = 0.25, the half turn about 0.5 makes it 0.75, and doubling the
    // distance from 0.5 gives 1.0.
    EXPECT_NEAR(0.5f + 2.f * 0.25f, centre.x, 1e-6f);
    EXPECT_NEAR(0.5f, centre.y, 1e-6f);

    TextureSequence sequence;
    sequence.set(4, 0.5f, 0.f);
    // Times beyond the last frame and below zero must still give an index from 0 to 3.
    for (auto [t, frame] : {std::pair{0.6f, 1}, std::pair{5.f, 3}, std::pair{-1.2f, 2}})
        EXPECT_EQ(frame, sequence.frame_at(t)) << t;
    sequence.set(1, 0.5f, 0.f);
    EXPECT_EQ(0, sequence.frame_at(3.f));

    TextureSwitcher switcher;
    // Only the two keys added next may count, since the first and last times are checked below.
    switcher.clear_keys();
    switcher.add_key(1.f, 2);
    // Texture 9 lies past the four textures set next, so the answer at 2.5 is limited to the last
    // index, 3. Times before the first key give that key's texture, 2.
    switcher.add_key(2.f, 9);
    switcher.set_texture_count(4);
    EXPECT_EQ(2, switcher.frame_at(0.f));
    EXPECT_EQ(3, switcher.frame_at(2.5f));
    EXPECT_EQ(1.f, switcher.track().first_time());
    EXPECT_EQ(2.f, switcher.track().last_time());
    io::MemStream out;
    switcher.save(out);
    std::string v0 = out.str();
    // The first byte holds the version and the last four the begin time. An older record is made
    // by clearing the one and cutting the other; the reader must then fall back to 0.
    v0[0] = 0;
    v0.resize(v0.size() - 4); // version 0 has no begin time
    io::MemStream in(v0);
    TextureSwitcher read;
    read.load(in);
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(0.f, read.begin_time());
    EXPECT_EQ(4, read.texture_count());

    Map map;
    map.frames().resize(3);
    auto controller = std::make_shared<TextureAnimationController>();
    auto s = std::make_shared<TextureSequence>();
    s->set(3, 1.f, 0.f);
    controller->set_animation(s);
    map.add_controller(controller);
    // The time goes from the map through the controller to the sequence, and the frame comes back
    // into the map: 2.5 at one unit a frame gives index 2.
    map.update(2.5f);
    EXPECT_EQ(2, map.frame_index());
    map.set_frame(7); // past the frames: nothing changes
    EXPECT_EQ(2, map.frame_index());
}

TEST(A3dScene, ValueControllersDriveTheirSetters)
{
    Material material;
    auto color = std::make_shared<MaterialColorController>();
    color->set_constant(RgbaF{1.f, 0.5f, 0.f, 0.f});
    material.add_controller(color);
    material.update(0.f);
    // 0.5 * 255 = 127.5 rounds up to 128. The constant's alpha of 0 is not taken over, and the
    // material stays opaque.
    EXPECT_EQ((Color{255, 128, 0, 255}), material.color());

    auto alpha = std::make_shared<MaterialAlphaController>();
    alpha->set_interpolator(track_of<g::LinearFloatTrack>(LinearKey<float>{0.2f, 1.f}, LinearKey<float>{0.6f, 3.f}));
    alpha->update_time_range();
    // Mode 0 holds the end values instead of repeating, so time 0 gives 0.2 and time 9 gives 0.6.
    // Halfway between the keys, time 2 gives 0.4.
    alpha->set_loop_mode(0);
    material.add_controller(alpha);
    for (auto [t, a] : {std::pair{0.f, 0.2f}, std::pair{2.f, 0.4f}, std::pair{9.f, 0.6f}}) {
        material.update(t);
        EXPECT_FLOAT_EQ(a, material.alpha()) << t;
    }
    alpha->set_enabled(false);
    material.set_alpha(0.9f);
    // An enabled controller would put 0.4 back here. The alpha set by hand survives because a
    // disabled one is not applied.
    material.update(2.f);
    EXPECT_EQ(0.9f, material.alpha());

    Camera camera;
    camera.set_fov(60.f);
    EXPECT_EQ(60.f, camera.fov());
    // The product is formed in double and then narrowed. The comparison is exact, so the expected
    // value must round in the same way.
    EXPECT_EQ(static_cast<float>(0.67f * 60.0), camera.fov2());

    auto empty_track = std::make_shared<FogColorController>();
    empty_track->set_interpolator(std::make_shared<g::LinearColorTrack>());
    empty_track->update_time_range();
    // A track without keys reports the largest float as its first time, and the controller passes
    // it on unchanged.
    EXPECT_EQ(3.4028235e38f, empty_track->begin());
}

TEST(A3dAnimation, SetTimeEvaluatesOnlyWhatIsShownAndOnce)
{
    Animation a;
    auto object = std::make_shared<Object>();
    object->material().diffuse_map().set_image(std::make_shared<StillImage>());
    // x runs from 0 to 10 over the times 0 to 10, so the x translation in m[3][0] reads directly
    // as the time last evaluated.
    object->transformation().set_position(track_of<g::LinearVector3Track>(
        LinearKey<math::Vector3F>{{0, 0, 0}, 0.f}, LinearKey<math::Vector3F>{{10, 0, 0}, 10.f}));
    object->transformation().update_time_range();
    object->transformation().set_loop_mode(0);
    auto visibility = std::make_shared<VisibilityController>();
    // Fully visible up to 4 and faded out at 5. With looping off, every later time stays hidden.
    visibility->set_interpolator(track_of<g::LinearVisibilityTrack>(g::LinearFloatKey{1.f, 0.f},
                                                                    g::LinearFloatKey{1.f, 4.f},
                                                                    g::LinearFloatKey{0.f, 5.f}));
    visibility->update_time_range();
    visibility->set_loop_mode(0);
    object->add_controller(visibility);
    a.objects().push_back(object);

    a.set_time(2.f);
    EXPECT_FLOAT_EQ(2.f, object->transformation().matrix().m[3][0]);
    // Planting an identity makes a second evaluation visible: it would put 2 back into m[3][0].
    object->transformation().set_result_matrix(math::Matrix4());
    a.set_time(2.f); // the same time again does nothing
    EXPECT_EQ(0.f, object->transformation().matrix().m[3][0]);
    // Besides the bounds this drops the remembered time, so the same time is evaluated again.
    a.invalidate_bounds();
    a.set_time(2.f);
    EXPECT_FLOAT_EQ(2.f, object->transformation().matrix().m[3][0]);
    a.set_time(6.f); // hidden: the transformation keeps its earlier state
    EXPECT_EQ(0.f, object->visibility());
    EXPECT_FLOAT_EQ(2.f, object->transformation().matrix().m[3][0]);
}

TEST(A3dAnimation, CamerasFollowTheirTrack)
{
    Animation a;
    auto camera = std::make_shared<Camera>();
    camera->set_viewport(0.f, 0.f, 200.f, 100.f);
    camera->set_planes(1.f, 100.f);
    camera->set_fov(1.f);
    a.cameras()["main"] = camera;
    // No camera is stored under "gone", so from 1 to 2 the track names one that can't be found and
    // the current camera must be null, not the previous one.
    a.set_camera_track(track_of<g::DiscreteStringTrack>(g::DiscreteKey<std::string>{"main", 0.f},
                                                       g::DiscreteKey<std::string>{"gone", 1.f},
                                                       g::DiscreteKey<std::string>{"main", 2.f}));
    for (auto [t, present] : {std::pair{0.5f, true}, std::pair{1.5f, false}, std::pair{2.5f, true}}) {
        a.set_time(t);
        EXPECT_EQ(present ? camera.get() : nullptr, a.current_camera()) << t;
    }
    // A camera at the origin looking down -y: the view turns -y into +z.
    math::Vector3F ahead = math::Vector3F(0.f, -10.f, 0.f) * camera->view();
    EXPECT_NEAR(10.f, ahead.z, 1e-5f);
    // The ratio of the two scales is the viewport's aspect, 200 / 100 = 2.
    EXPECT_FLOAT_EQ(2.f, camera->projection().m[1][1] / camera->projection().m[0][0]);
}

TEST(A3dAnimation, PlayTimeCycleAndPoints)
{
    Animation empty;
    EXPECT_EQ(0.f, empty.play_time());
    EXPECT_FALSE(empty.is_cyclic());

    Animation a;
    auto object = std::make_shared<Object>();
    auto alpha = std::make_shared<MaterialAlphaController>();
    alpha->set_interpolator(track_of<g::LinearFloatTrack>(LinearKey<float>{0.f, 2.f}, LinearKey<float>{1.f, 5.f}));
    alpha->update_time_range();
    alpha->set_loop_mode(0);
    object->material().add_controller(alpha);
    // Controllers repeat unless told otherwise, and the object's own transformation would then
    // make the animation cyclic.
    object->transformation().set_loop_mode(0);
    object->transformation().update_time_range(); // no tracks: 100000 to 0, as loaded
    a.objects().push_back(object);
    EXPECT_EQ(5.f, a.play_time()); // the latest end, not the span
    EXPECT_FALSE(a.is_cyclic());

    // A repeating controller on a camera the track does not end on is not a cycle.
    auto early = std::make_shared<Camera>();
    auto late = std::make_shared<Camera>();
    early->add_controller(std::make_shared<CameraFovController>()); // repeats by default
    late->transformation().set_loop_mode(0);
    a.cameras()["early"] = early;
    a.cameras()["late"] = late;
    // The last key names "late", so that camera decides whether the animation is a cycle.
    a.set_camera_track(track_of<g::DiscreteStringTrack>(g::DiscreteKey<std::string>{"early", 0.f},
                                                       g::DiscreteKey<std::string>{"late", 1.f}));
    EXPECT_FALSE(a.is_cyclic());
    late->add_controller(std::make_shared<CameraFovController>());
    EXPECT_TRUE(a.is_cyclic());

    // An unknown name yields the identity, not a failure.
    EXPECT_EQ(math::Matrix4(), a.object_transformation("missing", 0.f));
    g::TransformationController point;
    point.set_position_value(math::Vector3F(3.f, 4.f, 5.f));
    a.points()["hand"] = point;
    EXPECT_TRUE(a.point_exists("hand"));
    EXPECT_FALSE(a.point_exists("Hand"));
    math::Matrix4 m = a.object_transformation("hand", 0.f);
    EXPECT_FLOAT_EQ(3.f, m.m[3][0]);
    // y changes sign on the way out while x and z are kept: (3, 4, 5) becomes (3, -4, 5).
    EXPECT_FLOAT_EQ(-4.f, m.m[3][1]);
    EXPECT_FLOAT_EQ(5.f, m.m[3][2]);
}

} // namespace
