// Animation files: every field round-trips, older versions load with their conversions,
// and damaged files are refused.
#include <algorithm>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "a3d_fixtures.h"
#include "k/io/registry.h"
#include "k/io/shared.h"
#include "engine/a3d/file_format.h"
#include "engine/a3d/names.h"
#include "base/log_capture.h"

namespace {

using namespace korvo;
using namespace korvo::test_a3d;

// Takes the common controlled base, so one call serves materials, maps and morphs alike. The tests
// use the result both as a truth value and as a pointer, null meaning that no controller of type T
// was found.
template <class T>
std::shared_ptr<T> first_controller(const g::ControlledObj& obj)
{
    return obj.find_controller<T>();
}

// Checks the copy twice over. Equal bytes alone would not reveal a field that the writer leaves
// out, because it would be absent from both outputs; the field checks against the fixture's
// literal values catch that case.
TEST(A3dFile, EveryFieldRoundTrips)
{
    auto original = full_animation();
    std::string bytes = file_bytes(*original);
    Animation read;
    ASSERT_TRUE(read_bytes(bytes, read));
    // Written again, the animation gives the same bytes: nothing was lost on the way.
    std::string again = file_bytes(read);
    EXPECT_EQ(bytes.size(), again.size());
    // mismatch returns the first differing position, or the end when there is none, so a perfect
    // match yields bytes.size(). A longer second output would also reach that end, which is why
    // the sizes are compared separately.
    EXPECT_EQ(std::mismatch(bytes.begin(), bytes.end(), again.begin(), again.end()).first - bytes.begin(),
              static_cast<std::ptrdiff_t>(bytes.size()))
        << "first difference at this offset";

    // Stops the test here if the count is wrong, since objects 0 and 1 are indexed below.
    ASSERT_EQ(2u, read.objects().size());
    const Object& quad = *read.objects()[0];
    EXPECT_EQ("quad", quad.name());
    EXPECT_EQ(-4, quad.z_order());
    EXPECT_EQ("anchor", quad.anchor_point());
    EXPECT_EQ(0.75f, quad.visibility());
    EXPECT_EQ(original->objects()[0]->mesh().vertices(), quad.mesh().vertices());
    EXPECT_EQ((std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}), quad.mesh().indices());
    EXPECT_EQ(math::Vector3F(32.f, 16.f, 0.f), quad.mesh().center());
    EXPECT_EQ(math::Matrix4::translation(math::Vector3F(4.f, -3.f, 1.f)), quad.transformation().base_matrix());
    const Material& m = quad.material();
    EXPECT_EQ(0.5f, m.alpha());
    EXPECT_EQ(2, m.draw_mode());
    EXPECT_EQ((Color{10, 20, 30, 255}), m.color());
    EXPECT_TRUE(m.two_sided());
    EXPECT_EQ("sheet.png", m.diffuse_map().name());
    EXPECT_FALSE(m.diffuse_map().wrap_u());
    EXPECT_EQ(original->objects()[0]->material().diffuse_map().frames(), m.diffuse_map().frames());
    EXPECT_EQ("mask", m.alpha_map().name());
    EXPECT_TRUE(first_controller<MapVideoTextureController>(m.alpha_map()));
    // The controller holds its animation through a more general type. The cast therefore also
    // proves that the concrete class came back from the file, not just some animation.
    auto switcher = std::dynamic_pointer_cast<TextureSwitcher>(
        first_controller<TextureAnimationController>(m.diffuse_map())->animation());
    ASSERT_TRUE(switcher);
    EXPECT_EQ((std::vector<std::string>{"sheet_1", "sheet_2"}), switcher->names());
    // The switcher has keys for frame 0 at time 0 and frame 1 at 0.5, so 0.7 lies past the second
    // key and gives 1.
    EXPECT_EQ(1, switcher->frame_at(0.7f));

    const Object& blob = *read.objects()[1];
    EXPECT_EQ(2u, blob.morph().frames().size());
    EXPECT_EQ(7, first_controller<MorphTimeController>(blob.morph())->loop_mode());
    // One track held by two controllers of two objects is one track again.
    auto a1 = first_controller<MaterialAlphaController>(quad.material());
    auto a2 = first_controller<MaterialAlphaController>(blob.material());
    ASSERT_TRUE(a1 && a2);
    // Compares pointers, not keys: two separate tracks with equal contents would fail here.
    EXPECT_EQ(a1->interpolator(), a2->interpolator());

    EXPECT_EQ(2u, read.points().size());
    EXPECT_EQ(math::Vector3F(7.f, 8.f, 9.f), read.points().at("still").position_value());
    ASSERT_EQ(2u, read.cameras().size());
    const Camera& main = *read.cameras().at("main");
    EXPECT_EQ(1000.f, main.far_plane());
    EXPECT_EQ(800.f, main.viewport()[2]);
    EXPECT_TRUE(read.cameras().at("top")->orthographic());
    ASSERT_TRUE(read.camera_track());
    // The track's keys are "main" at 0 and "top" at 2. Time 5 is past the last one, whose value
    // holds.
    EXPECT_EQ("top", read.camera_track()->evaluate(5.f));
    EXPECT_TRUE(read.render_ut());
    EXPECT_EQ(12, read.extra(0));
    EXPECT_EQ(-7, read.extra(1));
    EXPECT_TRUE(read.fog().enabled());
    EXPECT_EQ(0.125f, read.fog().density());
    EXPECT_EQ((Color{255, 0, 0, 128}), read.fog().color());
    EXPECT_EQ(2u, read.fog().controllers().size());
}

// Writes the body without calling write_header, while read_bytes still calls read_header, so the
// reader has to cope with input that starts directly with the body.
TEST(A3dFile, BodyWithoutStreamHeaderReadsTheSame)
{
    auto original = full_animation();
    io::MemStream body;
    io::Registry1 legacy; // old factory references, no object lengths
    // Registry and flags must be set before the write, because they decide how the object
    // references inside the body are encoded.
    body.set_registry(&legacy);
    body.set_flags(0);
    original->write(body);
    Animation read;
    ASSERT_TRUE(read_bytes(body.str(), read));
    // Both sides are written out afresh in the same current form, so the comparison does not
    // depend on the old encoding of references. Comparing inside EXPECT_TRUE also keeps two binary
    // strings out of the failure message.
    EXPECT_TRUE(file_bytes(*original) == file_bytes(read));
}

// ---- Older versions, written field by field -----------------------------------------------

class Body {
public:
    // Puts the stream header first, so bytes() can go straight to read_bytes. The writers return
    // the body itself, and a chain of calls therefore lays fields down in the order it is read.
    Body() { m_out.write_header(); }
    // The method chosen fixes the width in the stream: i32, u32 and f32 take four bytes, byte
    // takes one. One wrong choice shifts what the reader sees in the fields after it.
    Body& i32(std::int32_t v) { m_out.write_pod(v); return *this; }
    Body& u32(std::uint32_t v) { m_out.write_pod(v); return *this; }
    Body& f32(float v) { m_out.write_pod(v); return *this; }
    Body& byte(std::uint8_t v) { m_out.write_byte(v); return *this; }
    Body& str(const std::string& s) { m_out.write_string(s); return *this; }
    // Filler for bytes the reader should step over. The value is not zero, so taking them for a
    // count or a version gives an odd number instead of a plausible 0. A length of 0 writes
    // nothing.
    Body& raw(std::size_t n) { for (std::size_t i = 0; i < n; ++i) m_out.write_byte(0xAB); return *this; }
    // Comes to 28 bytes: a zero integer, three position floats, two zero floats and a word with
    // its bits all set.
    Body& vertex(float x, float y, float z) { return i32(0).f32(x).f32(y).f32(z).f32(0).f32(0).u32(0xFFFFFFFFu); }
    // This method and the transformation, discrete and reference writers below use the engine's
    // own saving code. Those parts are thus in the form the engine writes now, even inside a body
    // laid out by hand for an older version.
    Body& controllers(const g::ControllerList& list) { g::save_controllers(m_out, list); return *this; }
    Body& none() { return controllers({}); }
    Body& transformation(const g::TransformationController& t = {}) { t.save(m_out); return *this; }
    Body& discrete(const g::DiscreteTransformationController& t = {}) { t.save(m_out); return *this; }
    Body& object(const std::shared_ptr<io::Object>& o) { engine::a3d::write_ref(m_out, o); return *this; }
    template <class T>
    Body& ref(const std::shared_ptr<T>& o) { engine::a3d::write_ref(m_out, o); return *this; }
    // Empty mesh and morph records of a version.
    Body& empty_mesh(std::int32_t version) { i32(version).i32(0).i32(0); if (version >= 1) f32(0).f32(0).f32(0); return *this; }
    std::string bytes() const { return m_out.str(); }
    // Lets a test save an engine object directly into the middle of the body; the next chained
    // call continues right behind it.
    io::MemStream& out() { return m_out; }

private:
    io::MemStream m_out;
};

// The old object record stores no kind, so it has to follow from which index list has entries:
// morph indices give morph_mesh, and two empty lists give nothing. The remaining checks cover
// values the old layout has no field for.
TEST(A3dFile, OldestObjectsDeriveTheirKindAndDefaults)
{
    // File version 1: objects of version 0 (mesh with legacy indices, version-0 centre),
    // points, and nothing else.
    struct Case {
        bool mesh_indices;
        bool morph_indices;
        std::int32_t kind;
    };
    // Each case builds its own body and animation, so nothing carries over from one pass to the
    // next.
    for (Case c : {Case{true, false, Object::static_mesh}, Case{false, true, Object::morph_mesh},
                   Case{false, false, Object::nothing}}) {
        Body b;
        // File version 1, then an object count of 1.
        b.i32(1).u32(1);
        b.i32(0); // object version
        b.i32(0);  // mesh version 0: legacy int32 indices, no centre
        if (c.mesh_indices)
            b.i32(3).i32(0).i32(70000).i32(1);
        else
            b.i32(0);
        b.i32(2).vertex(-2, 4, 0).vertex(6, 8, 2);
        // Morph version 1: frames, track, legacy indices, centres computed.
        b.i32(1).i32(2).i32(1).vertex(0, 0, 0).i32(1).vertex(4, 4, 4);
        // A track without keys still takes up its record in the stream, and the reader expects it
        // between the morph frames and the morph indices.
        g::LinearIntTrack frame_track;
        frame_track.save(b.out());
        if (c.morph_indices)
            b.i32(3).i32(0).i32(0).i32(0);
        else
            b.i32(0);
        b.none();
        // Material version 0: texture name, alpha, controllers.
        b.i32(0).str("old_texture").f32(0.5f).none();
        b.transformation();
        // Points list.
        b.i32(1).str("p").transformation();
        Animation a;
        if (c.mesh_indices) {
            // 70000 keeps its low 16 bits, 4464: past the two vertices, so refused.
            EXPECT_FALSE(read_bytes(b.bytes(), a));
            // Reads an object after a refused load: what was read before the refusal stays in the
            // animation, and this check relies on it.
            EXPECT_EQ(4464, a.objects()[0]->mesh().indices()[1]);
            continue;
        }
        ASSERT_TRUE(read_bytes(b.bytes(), a));
        const Object& o = *a.objects()[0];
        EXPECT_EQ(c.kind, o.kind());
        // The vertices are (-2, 4, 0) and (6, 8, 2), so x gives (-2 + 6) / 2 = 2, y gives 6 and z
        // gives 1. With two vertices the average and the middle of the bounding box are the same
        // point.
        EXPECT_EQ(math::Vector3F(2.f, 6.f, 1.f), o.mesh().center());
        // Centres of a version-1 morph run from the last frame to the first.
        ASSERT_EQ(2u, o.morph().centers().size());
        EXPECT_EQ(math::Vector3F(4.f, 4.f, 4.f), o.morph().centers()[0]);
        EXPECT_EQ(1.f, o.visibility());
        EXPECT_TRUE(o.name().empty());
        EXPECT_EQ("old_texture", o.material().diffuse_map().name());
        EXPECT_EQ((Color{255, 255, 255, 255}), o.material().color());
        EXPECT_TRUE(o.material().two_sided());
        EXPECT_TRUE(a.point_exists("p"));
        // The body ends after the points. Cameras, the render flag, the extra numbers and fog must
        // therefore show their defaults, which for an extra number is -1.
        EXPECT_TRUE(a.cameras().empty());
        EXPECT_FALSE(a.render_ut());
        EXPECT_EQ(-1, a.extra(0));
        EXPECT_FALSE(a.fog().enabled());
    }
}

// In this version a single byte after the points says whether one unnamed camera follows. The
// loader must give it the name "camera_1" and build a track that selects it.
TEST(A3dFile, VersionTwoCameraFlagMakesTheFirstCamera)
{
    for (std::uint8_t flag : {0, 1}) {
        Body b;
        // Version 2 with no objects and no points, which puts the camera flag directly behind
        // three zero-cost fields.
        b.i32(2).u32(0).i32(0);
        b.byte(flag);
        if (flag) {
            Camera camera;
            camera.set_fov(1.5f);
            camera.save(b.out());
        }
        Animation a;
        ASSERT_TRUE(read_bytes(b.bytes(), a));
        // Without the flag there must be no track either, not a track with no keys.
        if (!flag) {
            EXPECT_TRUE(a.cameras().empty());
            EXPECT_FALSE(a.camera_track());
            continue;
        }
        // The count is asserted first because at() throws when the name is missing.
        ASSERT_EQ(1u, a.cameras().count("camera_1"));
        EXPECT_EQ(1.5f, a.cameras().at("camera_1")->fov());
        ASSERT_TRUE(a.camera_track());
        ASSERT_EQ(1u, a.camera_track()->key_count());
        EXPECT_EQ("camera_1", a.camera_track()->key_at(0).value);
        // A key at time 0 makes the camera the selected one from the start of the animation.
        EXPECT_EQ(0.f, a.camera_track()->key_at(0).time);
    }
}

// The old material has one controller list for itself and its texture. Loading must split it by
// controller type: the two texture controllers go to the diffuse map, and the alpha controller
// stays with the material.
TEST(A3dFile, VersionFiveMaterialHandsItsTextureControllersToTheFirstMap)
{
    Body b;
    b.i32(5).u32(1);
    b.i32(5).empty_mesh(2).i32(0); // object version 5, empty mesh, morph version 0
    // The material's own controller sits between the two texture ones, so moving just a leading or
    // trailing run of the list would not pass.
    g::ControllerList list{std::make_shared<TextureTransformationController>(),
                           std::make_shared<MaterialAlphaController>(),
                           std::make_shared<TextureAnimationController>()};
    for (auto& c : list)
        c->set_loop_mode(0);
    // Material version 5: name, alpha, mode, frame names, controllers, colour, two-sided.
    b.i32(5).str("tex").f32(1.f).i32(1).i32(-2).i32(2).str("f1").str("f2").controllers(list);
    // The colour comes from the 10, 20 and 30; the 9 in front does not appear in it, and alpha is
    // expected as 255. The closing byte is the two-sided flag.
    b.i32(9).i32(10).i32(20).i32(30).byte(0);
    b.transformation().discrete().byte(0);
    // A null reference still occupies its place in the stream. Leaving it out would shift the
    // fields that follow.
    b.ref(std::shared_ptr<VisibilityController>()); // versions 2 to 5: visibility reference
    b.i32(3).str("anchor").str("name").i32(Object::sprite);
    b.i32(0); // no points
    // No cameras and a null camera track, then the byte that render_ut() returns.
    b.i32(0).ref(std::shared_ptr<g::DiscreteStringTrack>()).byte(1);
    Animation a;
    ASSERT_TRUE(read_bytes(b.bytes(), a));
    const Material& m = a.objects()[0]->material();
    EXPECT_EQ((Color{10, 20, 30, 255}), m.color());
    EXPECT_FALSE(m.two_sided());
    // One controller left here and two in the map account for the three written: none was lost,
    // and none is held twice.
    ASSERT_EQ(1u, m.controllers().size());
    EXPECT_TRUE(first_controller<MaterialAlphaController>(m));
    EXPECT_EQ(2u, m.diffuse_map().controllers().size());
    EXPECT_TRUE(first_controller<TextureTransformationController>(m.diffuse_map()));
    ASSERT_EQ(2u, m.diffuse_map().frames().size());
    EXPECT_EQ("f2", m.diffuse_map().frames()[1].name);
    // This material version carries a single texture name, so the second map stays unnamed.
    EXPECT_TRUE(m.alpha_map().name().empty());
    EXPECT_EQ(Object::sprite, a.objects()[0]->kind());
    EXPECT_EQ("name", a.objects()[0]->name());
    EXPECT_TRUE(a.render_ut());
}

// Maps and frames carry version numbers of their own, so one file can mix them. Here a version 6
// material holds a version 0 map followed by a version 2 map, whose two frames differ in version
// as well.
TEST(A3dFile, OldMapsAndFramesAndColours)
{
    Body b;
    b.i32(7).u32(1);
    b.i32(7).empty_mesh(2).i32(0);
    b.i32(6).f32(1.f).i32(0).none().i32(9).i32(10).i32(20).i32(30).byte(1);
    // Map version 0: name, frame names, controllers; wrap flags default to set.
    b.i32(0).str("m0").i32(1).str("only").none();
    // Map version 2 with frames of versions 1 (16 extra bytes) and 2.
    b.i32(2).str("m2").i32(2);
    // If the 16 filler bytes at the end were not skipped, the version of the next frame would be
    // read out of them.
    b.i32(1).str("a").f32(0).f32(0).f32(1).f32(1).i32(8).i32(9).i32(1).i32(2).raw(16);
    b.i32(2).str("b").f32(0).f32(0).f32(1).f32(1).i32(3).i32(4).i32(5).i32(6);
    b.byte(0).byte(1).none();
    // Compared with the version 5 object above, the discrete transformation, its byte and the
    // visibility reference are gone, while a visibility value and a controller list now close the
    // record.
    b.transformation().i32(0).str("").str("").i32(0).f32(1.f).none();
    b.i32(0).i32(0).ref(std::shared_ptr<g::DiscreteStringTrack>()).byte(0).i32(-1).i32(-1);
    b.i32(0).none().byte(1).f32(0.5f).u32(0x80FF0000u);
    Animation a;
    ASSERT_TRUE(read_bytes(b.bytes(), a));
    const Material& m = a.objects()[0]->material();
    EXPECT_TRUE(m.diffuse_map().wrap_u() && m.diffuse_map().wrap_v());
    ASSERT_EQ(1u, m.diffuse_map().frames().size());
    // The old map stores just names for its frames, so the other members must equal those of a
    // frame built from a name alone.
    EXPECT_EQ(TextureFrame{"only"}, m.diffuse_map().frames()[0]);
    ASSERT_EQ(2u, m.alpha_map().frames().size());
    EXPECT_EQ(8, m.alpha_map().frames()[0].size[0]);
    EXPECT_EQ(2, m.alpha_map().frames()[0].offset[1]);
    EXPECT_EQ("b", m.alpha_map().frames()[1].name);
    EXPECT_FALSE(m.alpha_map().wrap_u());
    // The packed word 0x80FF0000 holds alpha in its top byte, then red, green and blue: 0x80 is
    // 128 and 0xFF is 255, which gives {255, 0, 0, 128}.
    EXPECT_EQ((Color{255, 0, 0, 128}), a.fog().color());
}

// The old form animates a 20 by 10 quad through discrete position and scale keys. The loader must
// turn each key into a texture frame with its own size and offset, and add a controller that
// switches between them.
TEST(A3dFile, LegacySpriteBecomesFramesOfItsTrack)
{
    Body b;
    b.i32(6).u32(1);
    b.i32(6);
    b.i32(2).i32(6).raw(0);
    // The loop variable is 16 bits wide on purpose: write_pod writes the size of its argument, and
    // this mesh version stores two-byte indices. Plain int values would double the length.
    for (std::uint16_t i : {0, 1, 2, 0, 2, 3})
        b.out().write_pod(i);
    b.i32(4).vertex(0, 0, 0).vertex(20, 0, 0).vertex(20, 10, 0).vertex(0, 10, 0).f32(0).f32(0).f32(0);
    b.i32(0);
    b.i32(5).str("sprite_tex").f32(1.f).i32(0).i32(0).none().i32(0).i32(255).i32(255).i32(255).byte(0);
    g::TransformationController t;
    t.set_matrix(math::Matrix4::translation(math::Vector3F(30.f, 40.f, 0.f)));
    t.set_scale_value(math::Vector3F(1.f, -2.f, 1.f));
    b.transformation(t);
    g::DiscreteTransformationController d;
    // Position and scale have keys at the same two times, 0.25 and 1, which pair up into two
    // frames.
    d.set_position(track_of<g::DiscreteVector3Track>(g::DiscreteKey<math::Vector3F>{{30.f, 40.f, 0.f}, 0.25f},
                                                     g::DiscreteKey<math::Vector3F>{{35.f, 40.f, 0.f}, 1.f}));
    d.set_scale(track_of<g::DiscreteVector3Track>(g::DiscreteKey<math::Vector3F>{{1.f, 1.f, 1.f}, 0.25f},
                                                  g::DiscreteKey<math::Vector3F>{{2.f, 1.f, 1.f}, 1.f}));
    d.set_loop_mode(0);
    // A start other than 0 shows whether the range is really taken over, since a controller that
    // ignored it could otherwise pass by accident.
    d.set_begin(0.25f);
    d.set_end(1.f);
    b.discrete(d).byte(1);
    b.ref(std::shared_ptr<VisibilityController>());
    b.i32(0).str("").str("").i32(0).f32(1.f).none();
    b.i32(0).i32(0).ref(std::shared_ptr<g::DiscreteStringTrack>()).byte(0).i32(-1).i32(-1);
    Animation a;
    ASSERT_TRUE(read_bytes(b.bytes(), a));
    const Object& o = *a.objects()[0];
    EXPECT_EQ(Object::sprite, o.kind());
    const Map& m1 = o.material().diffuse_map();
    ASSERT_EQ(2u, m1.frames().size());
    EXPECT_EQ("sprite_tex", m1.frames()[0].name);
    // The quad is 20 wide and the scale keys have x = 1 and x = 2, so the widths are 20 and 40.
    // The height stays 10 because y is 1 in both keys.
    EXPECT_EQ(20, m1.frames()[0].size[0]);
    EXPECT_EQ(40, m1.frames()[1].size[0]);
    EXPECT_EQ(10, m1.frames()[0].size[1]);
    // ax = 30, ay = 40: offset x = -trunc(30 - 10 - 30 + 0.5) = 9, y = trunc((40 - 5 - 40) * -1 + 0.5) = 5.
    EXPECT_EQ(9, m1.frames()[0].offset[0]);
    EXPECT_EQ(5, m1.frames()[0].offset[1]);
    EXPECT_EQ(0.f, m1.frames()[0].rect[0]);
    EXPECT_EQ(1.f, m1.frames()[0].rect[2]);
    auto frames = first_controller<TextureAnimationController>(m1);
    ASSERT_TRUE(frames);
    EXPECT_EQ(0, frames->loop_mode());
    // Time 1.5 is past the second key at 1, so the second frame is showing.
    EXPECT_EQ(1, frames->animation()->frame_at(1.5f));
    // The scale went in as (1, -2, 1), so z alone changes, from 1 to 2.
    EXPECT_EQ(math::Vector3F(1.f, -2.f, 2.f), o.transformation().scale_value());
    // The square root of 0.5 is the sine of 45 degrees, the x part of a unit quaternion for a
    // quarter turn about the x axis.
    EXPECT_NEAR(std::sqrt(0.5f), o.transformation().rotation_value().x, 1e-7f);
    // The converted sprite plays over the legacy track's range, and so does the copy written.
    Animation again;
    ASSERT_TRUE(read_bytes(file_bytes(a), again));
    for (const Animation* animation : {&a, &again}) {
        auto controller = first_controller<TextureAnimationController>(animation->objects()[0]->material().diffuse_map());
        ASSERT_TRUE(controller);
        EXPECT_EQ(0.25f, controller->begin());
        EXPECT_EQ(1.f, controller->end());
    }
}

// Each pass saves a current controller under an old class name and expects the reader to create
// the current class from it.
TEST(A3dFile, OldClassNamesLoadAsTheCurrentClasses)
{
    register_classes();
    // The two literals join into one string. It must match the stored name character for
    // character, including the member function's signature.
    const std::string old_color =
        "class korvo::g::MethodLinearController<class korvo::engine::a3d::Material,struct korvo::g::RgbaF,"
        "{public: void __thiscall korvo::engine::a3d::Material::set_diffuse_color(struct korvo::g::RgbaF),0}>";
    // Each lambda has a type of its own; std::function gives them a common one, so that they fit
    // in one list.
    for (const auto& [name, check] : std::vector<std::pair<std::string, std::function<bool(io::Object*)>>>{
             {old_color, [](io::Object* o) { return dynamic_cast<MaterialColorController*>(o) != nullptr; }},
             {"class korvo::g::VisibilityController",
              [](io::Object* o) { return dynamic_cast<VisibilityController*>(o) != nullptr; }},
             {"class korvo::graphics::DiscreteVisibilityController",
              [](io::Object* o) { return dynamic_cast<DiscreteVisibilityController*>(o) != nullptr; }}}) {
        io::MemStream out;
        out.write_header();
        MaterialColorController color;
        VisibilityController visibility;
        DiscreteVisibilityController discrete;
        // The object saved has to match the class the name stands for, since that class will read
        // the record. The casts give the branches of the conditional a common type.
        const io::Object* source = name == old_color ? static_cast<const io::Object*>(&color)
                                   : name.find("Discrete") != std::string::npos ? static_cast<const io::Object*>(&discrete)
                                                                                : static_cast<const io::Object*>(&visibility);
        out.write_object(source, name);
        io::MemStream in(out.str());
        in.read_header();
        std::shared_ptr<io::Object> read = io::adopt_shared(in, in.read_object_or_skip());
        // A null result fails as well, because dynamic_cast of a null pointer gives null.
        EXPECT_TRUE(check(read.get())) << name;
        EXPECT_FALSE(in.fail());
    }
}

// ---- Damaged files ----------------------------------------------------------------------------

TEST(A3dFile, TruncatedFilesAreRefusedAtEveryLength)
{
    // Must exist before the reads, so that their messages are captured.
    test::LogCapture log;
    std::string bytes = file_bytes(*full_animation());
    // Runs through lengths 0, 7, 14 and so on, so the empty file is included and the complete one
    // is not. Because 7 is odd, the cuts fall at changing positions within four-byte fields.
    for (std::size_t n = 0; n < bytes.size(); n += 7) {
        Animation a;
        EXPECT_FALSE(read_bytes(bytes.substr(0, n), a)) << n;
    }
    EXPECT_NE(std::string::npos, log.text().find("a3d: "));
}

TEST(A3dFile, IndicesAndFrameNumbersPastTheirDataAreRefused)
{
    test::LogCapture log;
    // Each entry breaks one rule by the smallest step. The quad has 4 vertices, so index 4 is the
    // first bad one; the morph has 3 per frame, so index 3 is. With 2 frames, frame numbers 2 and
    // -1 lie just outside, and one centre fewer no longer matches the frames.
    std::vector<std::function<void(Animation&)>> damage = {
        [](Animation& a) { a.objects()[0]->mesh().indices().push_back(4); },
        [](Animation& a) { a.objects()[1]->morph().indices().push_back(3); },
        [](Animation& a) { a.objects()[1]->morph().frame_track().insert(g::LinearKey<std::int32_t>{2, 5.f}); },
        [](Animation& a) { a.objects()[1]->morph().frame_track().insert(g::LinearKey<std::int32_t>{-1, 5.f}); },
        [](Animation& a) { a.objects()[1]->morph().centers().pop_back(); },
    };
    for (std::size_t i = 0; i < damage.size(); ++i) {
        // Built anew for each case, so that one kind of damage cannot hide behind another.
        auto original = full_animation();
        damage[i](*original);
        Animation a;
        EXPECT_FALSE(read_bytes(file_bytes(*original), a)) << "case " << i;
    }
    EXPECT_NE(std::string::npos, log.text().find("past"));
    // A count far beyond the data is refused before anything is made for it.
    Body b;
    // Announces over two billion objects with nothing behind the count.
    b.i32(7).u32(0x7FFFFFFF);
    Animation a;
    EXPECT_FALSE(read_bytes(b.bytes(), a));
    EXPECT_TRUE(a.objects().empty());
    Body newer;
    // One above the newest known version must be refused, whatever the body holds.
    newer.i32(file_format::version_current + 1).u32(0);
    EXPECT_FALSE(read_bytes(newer.bytes(), a));
}

// A controller record whose (never used) target record is a controller record, and so on.
struct NestedController : io::Object {
    // Number of further records nested inside this one: depth 3 writes four records in total.
    int depth = 0;
    void save(io::OStream& out) const override
    {
        out.write_pod(std::uint16_t(0xFF02));
        out.write_byte(1);
        out.write_byte(0);
        // save calls itself through write_object until depth 0, where a zero integer stands in
        // place of a nested record. The fields after it are written on the way back out, so they
        // follow the inner records.
        if (depth > 0) {
            NestedController inner;
            inner.depth = depth - 1;
            out.write_object(&inner, "class korvo::engine::a3d::MapVideoTextureController", true);
        } else {
            out.write_pod(std::int32_t(0));
        }
        out.write_pod(std::int32_t(1));
        for (float f : {0.f, 1.f, 0.f, 1.f})
            out.write_pod(f);
    }
    // Stays empty because the records are written under another class's name, so the reader
    // creates that class and not this one.
    void load(io::IStream&) override {}
};

TEST(A3dFile, EndlesslyNestedRecordsAreRefused)
{
    register_classes();
    test::LogCapture log;
    // The shallow case proves that the handmade records are well formed, so a refusal of the deep
    // one is due to its depth.
    for (int depth : {3, 5000}) {
        Body b;
        b.i32(7).u32(0).i32(0).i32(0).ref(std::shared_ptr<g::DiscreteStringTrack>()).byte(0).i32(-1).i32(-1);
        // The 1 is the controller count of the fog record; the handmade record follows as its
        // single entry.
        b.i32(0).i32(1);
        NestedController top;
        top.depth = depth;
        b.out().write_object(&top, "class korvo::engine::a3d::MapVideoTextureController");
        b.byte(0).f32(0.f).u32(0);
        Animation a;
        // The 10 just separates the two test depths and says nothing about where the reader's
        // limit lies.
        EXPECT_EQ(depth < 10, read_bytes(b.bytes(), a)) << depth;
    }
}

// An unacceptable name does not fail the load: it is emptied and logged, and the rest of the file
// is kept. A relative name with ".." in it stays as written if it never climbs above its starting
// folder.
TEST(A3dFile, TextureNamesStayInTheAnimationFolder)
{
    test::LogCapture log;
    auto original = full_animation();
    Map& map = original->objects()[0]->material().diffuse_map();
    map.frames()[0].name = "../../etc/passwd";
    map.frames()[1].name = "sub/../sheet_2";
    original->objects()[0]->material().alpha_map().set_name("/abs/mask");
    original->objects()[1]->material().diffuse_map().set_name("C:\\\\blob");
    Animation a;
    // The bad names pass through the setters and the writer unchanged, so it is the reading side
    // that is tested here.
    ASSERT_TRUE(read_bytes(file_bytes(*original), a));
    const Material& m = a.objects()[0]->material();
    EXPECT_TRUE(m.diffuse_map().frames()[0].name.empty());
    EXPECT_EQ("sub/../sheet_2", m.diffuse_map().frames()[1].name);
    EXPECT_EQ("sheet.png", m.diffuse_map().name());
    EXPECT_TRUE(m.alpha_map().name().empty());
    EXPECT_TRUE(a.objects()[1]->material().diffuse_map().name().empty());
    EXPECT_NE(std::string::npos, log.text().find("../../etc/passwd"));
}

TEST(A3dFile, ReloadPicksTheCameraAgain)
{
    auto original = full_animation();
    std::string bytes = file_bytes(*original);
    Animation a;
    ASSERT_TRUE(read_bytes(bytes, a));
    a.set_time(0.f);
    ASSERT_TRUE(a.current_camera());
    EXPECT_EQ("main", a.current_camera_name());
    // Reads into the animation already in use. The remembered camera name must be cleared, as the
    // cameras it was chosen from are replaced.
    ASSERT_TRUE(read_bytes(bytes, a));
    EXPECT_TRUE(a.current_camera_name().empty());
    a.set_time(0.f);
    // Compares addresses, so a pointer kept from before the reload would not match the new camera.
    EXPECT_EQ(a.cameras().at("main").get(), a.current_camera());
}

} // namespace
