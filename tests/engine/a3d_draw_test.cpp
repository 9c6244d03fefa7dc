// Drawing animations: the screen-space path into software images and through recording
// destinations (batches, filters, colours, bounds, the pixel probe, the caches), the
// object-space path's calls, and morph colours.
#include <gtest/gtest.h>

#include "a3d_media.h"
#include "framework/graphics.h"
#include "engine/a3d/render_chunks.h"
#include "engine/a3d/render_source.h"

namespace {

using namespace korvo::test_a3d;

// A destination that keeps every triangle call instead of drawing.
class CallImage : public fw::MemoryImage {
public:
    // One recorded triangle call. Vertices, colour and world matrix are copied, because the
    // caller's arrays and Graphics may be gone when a test looks at them. The two image pointers
    // are borrowed and serve for comparison by address.
    struct Call {
        fw::Image* texture;
        int count;
        fw::Color colour;
        int mode;
        bool three_d;
        fw::Matrix4x4 world;
        bool fog;
        fw::Image* second;
        std::vector<fw::TriVertex> vertices;
    };
    CallImage() : fw::MemoryImage(200, 200) {}
    std::vector<Call> calls;

    // Neither override calls the base class, so the pixels of this image stay untouched and only
    // the record counts.
    void BltTrianglesTex(fw::Image* source, const fw::TriVertex (*t)[3], int count, const fw::DrawState& s) override
    {
        keep(source, t, count, s, false);
    }
    void BltTrianglesTex3D(fw::Image* source, const fw::TriVertex (*t)[3], int count, const fw::DrawState& s) override
    {
        keep(source, t, count, s, true);
    }

private:
    void keep(fw::Image* source, const fw::TriVertex (*t)[3], int count, const fw::DrawState& s, bool three_d)
    {
        // The values follow the order in which Call declares its fields; moving a field there
        // means moving its value here.
        Call c{source, count, s.color, s.mode, three_d, s.graphics->world, s.graphics->fog_enabled,
               s.graphics->mask, {}};
        // Flattens the triangles: corner k of triangle i ends up at vertices[3 * i + k].
        for (int i = 0; i < count; ++i)
            c.vertices.insert(c.vertices.end(), t[i], t[i] + 3);
        calls.push_back(std::move(c));
    }
};

// Parses an inline animation and reports the parser's message on failure. The check is an EXPECT
// because ASSERT cannot be used in a function that returns a value.
std::shared_ptr<Animation> from_source(const std::string& xml)
{
    std::string error;
    auto a = korvo::tools::animation_from_source(xml, error);
    EXPECT_TRUE(a) << error;
    return a;
}

// Every map named `name` shows the image.
void give(Animation& a, const std::string& name, const ImagePtr& image)
{
    for (const ObjectPtr& o : a.objects())
        o->material().diffuse_map().set_texture(name, image);
}

const fw::Color white(255, 255, 255, 255);

TEST(A3dDraw, a_quad_lands_where_its_scene_position_says_with_its_bounds)
{
    auto a = from_source(R"(<animation><object name="q" texture="red" width="16" height="16" x="4" y="2"/></animation>)");
    give(*a, "red", plain_image(16, 0xFFFF0000));
    const std::array<float, 4> box = a->dimensions(0.f);
    // The quad is 16 wide around x 4: 4 - 8 - 0.5 = -4.5 and 4 + 8 - 0.5 = 11.5. Scene y 2 becomes
    // -2 on the screen, which gives -10.5 and 5.5.
    EXPECT_EQ((std::array<float, 4>{-4.5f, -10.5f, 11.5f, 5.5f}), box) << "scene y points up, pixel centres at .5";

    fw::MemoryImage target(64, 64);
    {
        fw::Graphics g(&target);
        a->render_at(g, 32.f, 32.f, 0.f, 1.f, white);
    }
    // Drawn at 32, the box spans 27.5 to 43.5 across and 21.5 to 37.5 down. The first and last
    // covered pixels are therefore 28 and 43, and 22 and 37; the checks for 0 look one pixel
    // further out.
    EXPECT_EQ(0xFFFF0000u, target.GetPixel(28, 22));
    EXPECT_EQ(0xFFFF0000u, target.GetPixel(43, 37));
    EXPECT_EQ(0u, target.GetPixel(27, 22));
    EXPECT_EQ(0u, target.GetPixel(44, 37));
    EXPECT_EQ(0u, target.GetPixel(28, 38));

    EXPECT_EQ(0xFFFF0000u, a->get_pixel(0.f, 0.f, 0.f, 1.f));
    EXPECT_EQ(0u, a->get_pixel(box[2], 0.f, 0.f, 1.f)) << "the right edge is outside";
    EXPECT_EQ(0u, a->get_pixel(0.f, box[3], 0.f, 1.f)) << "the bottom edge is outside";
}

TEST(A3dDraw, chunks_are_built_once_per_time)
{
    auto a = from_source(R"(<animation><object name="q" texture="t" width="8" height="8">
  <position time="0" x="0" y="0"/><position time="1" x="10" y="0"/></object></animation>)");
    give(*a, "t", plain_image(16, 0xFFFFFFFF));
    a->get_render_chunks(0.5f);
    ASSERT_EQ(1u, a->render_chunks().size());
    const std::shared_ptr<RenderChunk> first = a->render_chunks()[0]; // held: no new chunk reuses its place
    a->dimensions(0.5f);
    EXPECT_EQ(first, a->render_chunks()[0]) << "the same time reuses the list";
    // The next representable float after 0.5 is enough to rebuild the list: times are compared
    // exactly, with no tolerance.
    a->get_render_chunks(std::nextafter(0.5f, 1.f));
    EXPECT_NE(first, a->render_chunks()[0]);
    const float x = a->render_chunks()[0]->vertices[0].x;
    // Drops the built lists. By time 1 the object has moved from about 5 to 10, so the fresh
    // vertices must lie further right than the x saved above.
    a->invalidate_bounds();
    a->get_render_chunks(1.f);
    EXPECT_GT(a->render_chunks()[0]->vertices[0].x, x);
}

TEST(A3dDraw, batches_join_only_chunks_of_one_texture_and_state)
{
    const char* two = R"(<animation>
  <object name="a" texture="t" width="8" height="8" x="10"/>
  <object name="b" texture="t" width="8" height="8" x="30" ALPHA/>
</animation>)";
    // Both quads use one texture. Two calls are expected once alpha 0.5 gives the second its own
    // colour, or when the texture is 100 wide and so cannot be batched even with equal state.
    struct Case {
        const char* what;
        std::string alpha;
        int image_width;
        std::size_t calls;
    } cases[] = {
        {"same state, power-of-two texture", "", 16, 1},
        {"different alpha, so different colour", "alpha=\"0.5\"", 16, 2},
        {"a texture that is no power of two", "", 100, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string xml = two;
        // ALPHA is a placeholder of 5 characters in the source, replaced by the attribute of the
        // row or by nothing.
        xml.replace(xml.find("ALPHA"), 5, c.alpha);
        auto a = from_source(xml);
        auto image = std::make_shared<fw::MemoryImage>(c.image_width, 64);
        give(*a, "t", image);
        CallImage target;
        {
            fw::Graphics g(&target);
            a->render_at(g, 50.f, 50.f, 0.f, 1.f, white);
        }
        ASSERT_EQ(c.calls, target.calls.size());
        EXPECT_EQ(image.get(), target.calls[0].texture);
        EXPECT_FALSE(target.calls[0].three_d);
    }
}

TEST(A3dDraw, modes_filters_colours_and_alpha)
{
    auto a = from_source(R"(<animation>
  <object name="normal" texture="t" width="8" height="8" x="10"/>
  <object name="additive" texture="u" width="8" height="8" x="30" draw_mode="1"/>
  <object name="faint" texture="t" width="8" height="8" x="50" alpha="0.003"/>
</animation>)");
    give(*a, "t", plain_image(16, 0xFFFFFFFF));
    give(*a, "u", plain_image(16, 0xFF00FF00));
    // For mode, -1 keeps the draw mode of each object and any other value here overrides it. For
    // filter, -1 lets all objects through, while 1 passes only those whose own mode is 1.
    auto draw = [&](int mode, int filter, fw::Color colour) {
        CallImage target;
        fw::Graphics g(&target);
        korvo::math::Matrix4 M = korvo::math::Matrix4::translation(korvo::math::Vector3F(50.f, 50.f, 0.f));
        a->render(g, M, 0.f, colour, mode, filter);
        return target.calls;
    };
    auto calls = draw(-1, -1, white);
    // 0.003 * 255 is 0.765, which becomes 0, and a chunk with no alpha is left out altogether.
    // That is why three objects give two calls.
    ASSERT_EQ(2u, calls.size()) << "alpha 0.003 at 255 truncates to 0";
    EXPECT_EQ(0, calls[0].mode);
    EXPECT_EQ(1, calls[1].mode);
    calls = draw(-1, 1, white);
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(1, calls[0].mode);
    calls = draw(1, -1, white);
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(1, calls[0].mode);
    EXPECT_EQ(1, calls[1].mode);
    calls = draw(-1, -1, fw::Color(128, 64, 255, 100));
    ASSERT_EQ(2u, calls.size());
    // The object adds no tint of its own, so the colour passed to render() arrives unchanged.
    EXPECT_EQ(fw::Color(128, 64, 255, 100), calls[0].colour);
    EXPECT_TRUE(draw(-1, -1, fw::Color(255, 255, 255, 0)).empty());
}

TEST(A3dDraw, a_chunk_above_the_batch_size_is_not_drawn)
{
    auto a = from_source(R"(<animation><object name="q" texture="t" width="8" height="8"/></animation>)");
    give(*a, "t", plain_image(16, 0xFFFFFFFF));
    Mesh& mesh = a->objects()[0]->mesh();
    // This must be a copy, since the index list it comes from is cleared on the next line.
    const auto quad = mesh.indices(); // two triangles
    mesh.indices().clear();
    // Each pass adds a quad of two triangles, which reaches exactly max_batch_triangles when that
    // number is even. The half quad added afterwards goes one above the limit, and the assertion
    // confirms the total.
    for (std::size_t tri = 0; tri < max_batch_triangles; tri += 2)
        mesh.indices().insert(mesh.indices().end(), quad.begin(), quad.end());
    mesh.indices().insert(mesh.indices().end(), quad.begin(), quad.begin() + 3);
    ASSERT_EQ((max_batch_triangles + 1) * 3, mesh.indices().size());
    // The mesh was edited directly, so lists built from the old indices have to be dropped before
    // drawing.
    a->invalidate_bounds();
    CallImage target;
    {
        fw::Graphics g(&target);
        a->render_at(g, 50.f, 50.f, 0.f, 1.f, white);
    }
    EXPECT_TRUE(target.calls.empty());
}

TEST(A3dDraw, morph_colours_blend_per_channel)
{
    using render_source::blend_colour;
    // Alpha halfway between 0 and 255 is 127.5 and is cut to 127, or 0x7F. The next check has
    // equal ends and must not drift by rounding; the last one, at factor 1, must give the second
    // colour exactly.
    EXPECT_EQ(0x7FFFFFFFu, blend_colour(0x00FFFFFFu, 0xFFFFFFFFu, 0.5f)) << "alpha changes, colour stays";
    EXPECT_EQ(0x12345678u, blend_colour(0x12345678u, 0x12345678u, 0.3f));
    EXPECT_EQ(0xFF000000u, blend_colour(0xFF0000FFu, 0xFF000000u, 1.f));
}

TEST(A3dDraw, the_object_space_path_draws_far_to_near_with_each_objects_matrices)
{
    auto a = from_source(R"(<animation render_ut="1">
  <object name="near" texture="t" width="8" height="8" x="10" z_order="0"/>
  <object name="far" texture="u" width="8" height="8" x="30" z_order="5"/>
  <fog density="0.25" color="ff0000"/>
</animation>)");
    auto t = plain_image(16, 0xFFFFFFFF), u = plain_image(16, 0xFF00FF00);
    give(*a, "t", t);
    give(*a, "u", u);
    CallImage target;
    {
        fw::Graphics g(&target);
        a->render_at(g, 50.f, 50.f, 0.f, 1.f, white);
        // Checked while g still exists: rendering switches the fog on for its own calls, as the
        // recorded flag shows, and must restore the state of the caller.
        EXPECT_FALSE(g.fog_enabled) << "the fog goes back";
    }
    ASSERT_EQ(2u, target.calls.size());
    EXPECT_TRUE(target.calls[0].three_d);
    EXPECT_EQ(u.get(), target.calls[0].texture) << "the larger key is farther and drawn first";
    EXPECT_EQ(t.get(), target.calls[1].texture);
    // Element 12 is the x translation. It is 30 and not 80, so the 50 passed to render_at() is not
    // part of the world matrix.
    EXPECT_EQ(30.f, target.calls[0].world[12]) << "the object's own place is its world matrix";
    EXPECT_TRUE(target.calls[0].fog);
    EXPECT_EQ(2, target.calls[0].count);
    // The object is 8 wide around its own origin, so its left edge is at -4 whatever its x in the
    // scene.
    EXPECT_EQ(-4.f, target.calls[1].vertices[0].x) << "vertices stay in object space";

    // The shared pointer keeps the old chunk alive, so a rebuilt one could not appear at the same
    // address and pass as equal. The second render changes place and scale but not the time.
    const std::shared_ptr<RenderChunkUT> first = a->render_chunks_ut()[0];
    {
        fw::Graphics g(&target);
        a->render_at(g, 80.f, 10.f, 0.f, 2.f, white);
    }
    EXPECT_EQ(first, a->render_chunks_ut()[0]) << "moving the render does not rebuild the list";

    // Software images draw no object-space triangles; the pixel test answers by the bounds
    // so that controls showing such animations can be hovered.
    fw::MemoryImage software(64, 64);
    {
        fw::Graphics g(&software);
        a->render_at(g, 32.f, 32.f, 0.f, 1.f, white);
    }
    EXPECT_EQ(0u, software.GetPixel(32, 32));
    // The point lies inside the near object, around x 10, and the bounds alone make the answer
    // nonzero although the software image stayed empty there. At -100 no object is near.
    EXPECT_NE(0u, a->get_pixel(10.f, 0.f, 0.f, 1.f));
    EXPECT_EQ(0u, a->get_pixel(-100.f, 0.f, 0.f, 1.f));
}

} // namespace
