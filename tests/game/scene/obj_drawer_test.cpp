// The drawing state of an object: which drawer is current and when drawers are told they
// became current or stopped being it, and the hit rule the logic's shape answers with:
// the alpha (or, for additive presentations, the brightness) of the pixel under a
// point against the skin's threshold, through mirrors and rotations.
#include "game/scene/obj_drawer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "k/random.h"
#include "support/random_guard.h"

#include "base/log_capture.h"
#include "framework/graphics.h"
#include "game/scene/obj_shape.h"
#include "game/scene/presentation_drawer.h"
#include "game/scene/presentation_drawer_image.h"
#include "scene_fixture.h"

namespace {

using namespace korvo::test;
using korvo::math::Point2F;
using korvo::math::RectF;

class ObjDrawerTest : public ::testing::Test {
protected:
    // Uses dt 0 and no images cache, so the object is placed without time passing. With the
    // default position and a junction at (0, 0), picture pixel (x, y) has its centre at scene
    // point (100.5 + x, 100.5 + y).
    void set(const char* presentation, const logic::ObjBox& box, Point2F at = {100, 100})
    {
        drawer.set_presentation(logic::Name(presentation), at, box, logic::PresentationStats(), 0.f, nullptr);
    }

    std::shared_ptr<scene::PresentationDrawer> drawer_of_current() const { return drawer.presentation_drawer_curr(); }

    ObjectImages images;
    SceneDesktop desktop;
    // Declared after desktop, which it is constructed from; members are destroyed in reverse
    // order, so the drawer goes first.
    scene::ObjDrawer drawer{desktop};
};

TEST_F(ObjDrawerTest, TheThresholdDecidesAHit)
{
    // One pixel of each alpha in a row: alpha 127 at x = 0, 128 at x = 1, 255 at x = 2.
    images.images["row.png"] = image_of(3, 1, [](int x, int) {
        // Unsigned 32-bit values, because 255 << 24 does not fit a signed int. The shift binds
        // tighter than the |, so 127 becomes 0x7FFFFFFF.
        const std::uint32_t alpha[] = {127, 128, 255};
        return alpha[x] << 24 | 0xFFFFFFu;
    });
    desktop.add_presentation("row", "row.png");
    set("row", box_for(3, 1, 0, 0));
    struct Case {
        unsigned threshold;
        float x;
        bool hit;
    };
    // The threshold is inclusive: at 128 the pixel of alpha 127 misses and the one of 128 hits. A
    // threshold of 256 lies above the largest alpha, 255, so nothing can hit. The points 99.5 and
    // 103.5 lie just outside the picture, which spans x from 100 to 103.
    const Case cases[] = {
        {128, 100.5f, false}, {128, 101.5f, true}, {128, 102.5f, true}, {0, 100.5f, true},
        {256, 102.5f, false}, {128, 99.5f, false}, {128, 103.5f, false},
    };
    for (const Case& c : cases) {
        VisibleThreshold threshold(c.threshold);
        EXPECT_EQ(drawer.contains({c.x, 100.5f}), c.hit) << "threshold " << c.threshold << " at " << c.x;
    }
}

TEST_F(ObjDrawerTest, AMissingThresholdIsLoggedOnceAndEveryShownPixelHits)
{
    images.images["dot.png"] = transparent_with(4, 4, 1, 1, 0x01FFFFFFu);
    desktop.add_presentation("dot", "dot.png");
    set("dot", box_for(4, 4, 0, 0));
    VisibleThreshold from_skin(std::nullopt); // no common skin in this test program
    korvo::test::LogCapture log;
    EXPECT_TRUE(drawer.contains({101.5f, 101.5f})) << "alpha 1 shows";
    EXPECT_FALSE(drawer.contains({102.5f, 101.5f}));
    const std::string text = log.text();
    const std::string check = "visible_pixel_alpha";
    const std::size_t first = text.find(check);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.find(check, first + check.size()), std::string::npos) << "logged once";
}

// A presentation whose picture is missing draws nothing and takes no clicks; the game
// updates it at every frame, and the log tells of the missing picture once, not at
// every frame.
TEST_F(ObjDrawerTest, AMissingPictureIsLoggedOnceWhileItsObjectIsUpdatedEveryFrame)
{
    desktop.add_presentation("gone", "gone.png"); // no such image
    korvo::test::LogCapture log;
    for (int frame = 0; frame < 20; ++frame)
        drawer.set_presentation(logic::Name("gone"), {100, 100}, box_for(4, 4, 0, 0), {}, 0.05f, nullptr);
    EXPECT_FALSE(drawer.contains({101.5f, 101.5f}));
    fw::MemoryImage target(8, 8);
    fw::Graphics g(&target);
    // Drawing runs under the same capture, so the count below covers updates, the hit test and
    // drawing together. A drawer exists even though its picture is missing.
    drawer_of_current()->draw(g, {100, 100});
    const std::string text = log.text();
    // These are the texts of failed conditions as the log prints them, so rewording either
    // condition in the tested code breaks this test.
    for (const std::string check : {"res->image && res->animation_orig_data",
                                    "m_image_cache && m_image_cache->image && m_image_cache->animation_orig_data"}) {
        const std::size_t first = text.find(check);
        ASSERT_NE(first, std::string::npos) << check;
        EXPECT_EQ(text.find(check, first + check.size()), std::string::npos) << check << " logged once:\n" << text;
    }
}

TEST_F(ObjDrawerTest, HitsFollowTheJunctionMirrorsAndAdditiveBrightness)
{
    VisibleThreshold threshold(128u);
    // An opaque pixel at (1, 0) of a 4 x 2 image; the junction point at (2, 1).
    images.images["mark.png"] = transparent_with(4, 2, 1, 0, 0xFF102030u);
    // Alpha is 0 and each colour channel is 0xC0, or 192. By alpha this pixel would miss at
    // threshold 128, so a hit shows that brightness was used.
    images.images["glow.png"] = transparent_with(4, 2, 1, 0, 0x00C0C0C0u);
    desktop.add_presentation("mark", "mark.png", {2, 1});
    desktop.add_presentation("glow", "glow.png", {2, 1})->additive = true;
    struct Case {
        const char* what;
        const char* presentation;
        bool mirror_x, mirror_y;
        Point2F hit;
    };
    // The centre of pixel (1, 0) is (1.5, 0.5), which is (-0.5, -0.5) from the junction (2, 1),
    // and the junction sits at (100, 100). That gives (99.5, 99.5); each mirror flips the sign of
    // one offset.
    const Case cases[] = {
        {"plain: the pixel one left and one up of the junction", "mark", false, false, {99.5f, 99.5f}},
        {"mirrored across: at the junction's column", "mark", true, false, {100.5f, 99.5f}},
        {"mirrored down: the lower row", "mark", false, true, {99.5f, 100.5f}},
        {"both mirrors", "mark", true, true, {100.5f, 100.5f}},
        {"additive: brightness 192 of a transparent pixel hits", "glow", false, false, {99.5f, 99.5f}},
    };
    for (const Case& c : cases) {
        scene::ObjDrawer fresh(desktop);
        logic::ObjBox box = box_for(4, 2, 2, 1);
        box.mirror_x = c.mirror_x;
        box.mirror_y = c.mirror_y;
        fresh.set_presentation(logic::Name(c.presentation), {100, 100}, box, logic::PresentationStats(), 0.f, nullptr);
        int hits = 0;
        // Tries the pixel centres of a 9 by 5 area. The picture spans x 98 to 102 and y 99 to 101
        // under every mirror, as its junction is its middle, so the area leaves a margin around
        // it. Exactly one hit rules out stray ones.
        for (int y = 98; y < 103; ++y)
            for (int x = 96; x < 105; ++x)
                hits += fresh.contains({x + 0.5f, y + 0.5f});
        EXPECT_EQ(hits, 1) << c.what;
        EXPECT_TRUE(fresh.contains(c.hit)) << c.what;
    }
}

TEST_F(ObjDrawerTest, ARotatedObjectIsHitWhereItsBoxPutsTheOpaqueTexel)
{
    VisibleThreshold threshold(128u);
    // Opaque 4 x 4 blocks at two corners of a 40 x 20 image, the rest transparent.
    images.images["flag.png"] = image_of(40, 20, [](int x, int y) {
        return (x < 4 && y < 4) || (x >= 36 && y >= 16) ? 0xFF808080u : 0u;
    });
    desktop.add_presentation("flag", "flag.png", {20, 10});
    for (const float angle : {std::numbers::pi_v<float> / 2, std::numbers::pi_v<float> / 6, -1.f}) {
        scene::ObjDrawer fresh(desktop);
        logic::ObjBox box = box_for(40, 20, 20, 10);
        ASSERT_TRUE(box.set_angle(angle));
        fresh.set_presentation(logic::Name("flag"), {200, 200}, box, logic::PresentationStats(), 0.f, nullptr);
        // Where the box says the centres of the two blocks and of the empty middle go.
        const Point2F block0 = box.transform_point({2.f / 40, 2.f / 20}, {40, 20}) + Point2F(200, 200);
        // transform_point takes fractions of the size, here 38 / 40 = 0.95 and 18 / 20 = 0.9. Its
        // result is an offset, to which the object's position is added.
        const Point2F block1 = box.transform_point({38.f / 40, 18.f / 20}, {40, 20}) + Point2F(200, 200);
        const Point2F middle = box.transform_point({0.5f, 0.5f}, {40, 20}) + Point2F(200, 200);
        EXPECT_TRUE(fresh.contains(block0)) << "angle " << angle;
        EXPECT_TRUE(fresh.contains(block1)) << "angle " << angle;
        EXPECT_FALSE(fresh.contains(middle)) << "angle " << angle;
        // The opposite mapping, from texel to scene. A further half turn would only swap the two
        // blocks and leave the hits above unchanged, but it would move texel (2, 2).
        EXPECT_NEAR(fresh.texel_pos({2, 2}).x, block0.x, 0.01f);
    }
}

TEST_F(ObjDrawerTest, WithoutAPresentationNothingHitsAndTheShapeIsEmpty)
{
    const auto shape = drawer.create_shape();
    // Started after create_shape, so the message looked for at the end comes from the shape's
    // queries and not from making it.
    korvo::test::LogCapture log;
    EXPECT_FALSE(shape->shape_is_inited());
    EXPECT_EQ(shape->bounding_rect(), RectF());
    EXPECT_FALSE(shape->contains({0, 0}));
    EXPECT_EQ(shape->texel_pos({3, 3}), Point2F(0, 0));
    EXPECT_NE(log.text().find("!m_presentation_last.expired() && obj_position_inited()"), std::string::npos);
}

TEST_F(ObjDrawerTest, ResettingThePresentationWaitsForTheNextUpdate)
{
    images.images["dot.png"] = transparent_with(4, 4, 1, 1, 0xFFFFFFFFu);
    desktop.add_presentation("dot", "dot.png");
    set("dot", box_for(4, 4, 0, 0));
    // One shape serves the whole test. The later set goes to the drawer, and the shape reports
    // ready again, so it follows the drawer's state instead of a snapshot.
    const auto shape = drawer.create_shape();
    EXPECT_TRUE(shape->ready());
    EXPECT_EQ(shape->bounding_rect(), RectF(100, 100, 104, 104));
    shape->reset();
    EXPECT_FALSE(shape->ready());
    EXPECT_EQ(shape->bounding_rect(), RectF());
    set("dot", box_for(4, 4, 0, 0));
    EXPECT_TRUE(shape->ready());
}

// A drawer kind that counts what the drawing state tells it.
struct CountingDrawer : scene::PresentationDrawer {
    RectF rect(const Point2F&) override { return {}; }
    int pixel_alpha(const Point2F&) override { return 0; }
    Point2F texel_pos_out(const Point2F&) override { return {}; }
    void on_activated() override { ++activated; }
    void on_deactivated() override { ++deactivated; }
    void on_update(scene::GameInterface&, float dt, gui::ImagesCache*) override { updates_dt.push_back(dt); }
    int activated = 0, deactivated = 0;
    std::vector<float> updates_dt;
};

// Registers a factory for the out_cyclic kind while the object lives. The lambda captures this, so
// the object must not be copied or moved: new drawers would still be recorded in the first one.
struct CountingKind {
    CountingKind()
    {
        scene::register_presentation_drawer(logic::presentation_data::out_cyclic, -1,
                                            [this](const logic::PresentationData&) {
                                                made.push_back(std::make_shared<CountingDrawer>());
                                                return made.back();
                                            });
    }
    // A destructor's body runs before its members are destroyed, so the factory is unregistered
    // while the vector it writes to still exists.
    ~CountingKind() { scene::reset_presentation_drawers(); }
    std::vector<std::shared_ptr<CountingDrawer>> made;
};

TEST_F(ObjDrawerTest, SwitchingPresentationsKeepsTheDrawersAndTellsThemOnce)
{
    CountingKind kind;
    desktop.add_presentation("a", "a")->out_type = logic::presentation_data::out_cyclic;
    desktop.add_presentation("b", "b")->out_type = logic::presentation_data::out_cyclic;
    const logic::ObjBox box;
    // The order a, a, b, a gives the expected counts: a becomes current at the first and fourth
    // calls and stops at the third, while b becomes current at the third and stops at the fourth.
    // The second call is no new activation.
    drawer.set_presentation(logic::Name("a"), {0, 0}, box, {}, 0.5f, nullptr);
    drawer.set_presentation(logic::Name("a"), {0, 0}, box, {}, 0.5f, nullptr);
    drawer.set_presentation(logic::Name("b"), {0, 0}, box, {}, 0.5f, nullptr);
    drawer.set_presentation(logic::Name("a"), {0, 0}, box, {}, 0.5f, nullptr);
    ASSERT_EQ(kind.made.size(), 2u) << "one drawer per presentation";
    const CountingDrawer& a = *kind.made[0];
    const CountingDrawer& b = *kind.made[1];
    EXPECT_EQ(a.activated, 2);
    EXPECT_EQ(a.deactivated, 1);
    EXPECT_EQ(b.activated, 1);
    EXPECT_EQ(b.deactivated, 1);
    EXPECT_EQ(b.updates_dt, std::vector<float>{0.f}) << "a new drawer's first update runs with dt 0";
    // Coming back to a uses the full 0.5, so dt 0 belongs to a drawer's first update and not to
    // each activation. The outer parentheses keep the macro from splitting its arguments at the
    // commas.
    EXPECT_EQ(a.updates_dt, (std::vector<float>{0.f, 0.5f, 0.5f}));
    EXPECT_EQ(drawer.presentation_drawer_curr(), kind.made[0]);
}

TEST_F(ObjDrawerTest, APresentationWithoutADrawerKindLeavesTheObjectInvisible)
{
    auto p = desktop.add_presentation("masked", "masked.png");
    // No drawer kind matches this mask type. The unregistered picture is not the cause, since a
    // missing picture alone still yields a drawer, as the test with gone.png shows.
    p->out_mask_type = 7;
    korvo::test::LogCapture log;
    set("masked", logic::ObjBox());
    set("missing", logic::ObjBox());
    EXPECT_FALSE(drawer.presentation_drawer_curr());
    EXPECT_FALSE(drawer.contains({100, 100}));
    EXPECT_EQ(drawer.cached_presentations(), 0u);
    const std::string text = log.text();
    // Two separate failures are reported. The second condition can fail only for "missing",
    // because "masked" was added above.
    EXPECT_NE(text.find("EXPECT: cache"), std::string::npos);
    EXPECT_NE(text.find("objs_data_manager().presentation_exists(presentation_id)"), std::string::npos);
}

TEST_F(ObjDrawerTest, TheShadowIsRebuiltOnlyWhenItsNameOrParametersChange)
{
    desktop.data->shadows[logic::Name("vase_shadow")] = std::make_shared<logic::ShadowData>();
    desktop.shadows["vase_shadow"] = image_of(6, 3, [](int, int) { return 0x80000000u; });
    logic::ObjBox params;
    drawer.update_shadow(logic::Name("vase_shadow"), params, 0.f);
    const auto first = drawer.shadow_image();
    ASSERT_TRUE(first);
    drawer.update_shadow(logic::Name("vase_shadow"), params, 0.1f);
    // Compares the image object, not its pixels, so a rebuild with equal content would fail too.
    EXPECT_EQ(drawer.shadow_image(), first) << "same name and parameters";
    // The name stays the same, and one changed parameter is enough for a rebuild. The alpha 0x80
    // is 128, and 128 * (1 - 0.5) = 64.
    params.alpha_factor = -0.5f;
    drawer.update_shadow(logic::Name("vase_shadow"), params, 0.1f);
    ASSERT_TRUE(drawer.shadow_image());
    EXPECT_NE(drawer.shadow_image(), first);
    EXPECT_EQ(drawer.shadow_image()->GetPixel(0, 0) >> 24, 64u) << "the alpha adjustment applied";

    korvo::test::LogCapture log;
    // An unknown name also clears the shadow shown before. Unlike the missing picture above, this
    // failure is reported again when the same name comes back.
    drawer.update_shadow(logic::Name("gone"), params, 0.f);
    drawer.update_shadow(logic::Name("gone"), params, 0.f);
    EXPECT_FALSE(drawer.shadow_image());
    const std::string text = log.text(), missing = "ShadowData with name = \"gone\" does not exists";
    const std::size_t at = text.find(missing);
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(text.find(missing, at + 1), std::string::npos) << "logged again at the next update";
}

} // namespace

namespace {

TEST_F(ObjDrawerTest, TheOutlineSurroundsTheVisiblePixels)
{
    VisibleThreshold threshold(128u);
    // The block is black and so is the target, so a pixel with colour can come only from the
    // outline.
    images.images["box.png"] = image_of(12, 12, [](int x, int y) {
        return x >= 4 && x < 8 && y >= 4 && y < 8 ? 0xFF000000u : 0u;
    });
    desktop.add_presentation("box", "box.png");
    set("box", box_for(12, 12, 0, 0), {20, 20});
    // Hides the fixture's member of the same name: from here on it means the presentation drawer,
    // which has draw_contour.
    const auto drawer = drawer_of_current();
    fw::MemoryImage target(60, 60);
    target.Fill(0xFF000000u);
    {
        // Scoped so that the Graphics is gone before the target's pixels are read.
        fw::Graphics g(&target);
        drawer->draw_contour(g, {20, 20});
    }
    // The block covers scene pixels 24 to 27; the outline lies around it.
    auto lit = [&](int x, int y) { return (target.GetPixel(x, y) & 0xFFFFFFu) != 0; };
    EXPECT_TRUE(lit(23, 25)) << "just left of the block";
    EXPECT_TRUE(lit(28, 25)) << "just right of the block";
    EXPECT_FALSE(lit(40, 40)) << "far away";
}

} // namespace

namespace {

TEST_F(ObjDrawerTest, ALoopedAnimationWithAPauseRestartsWithinItsInterval)
{
    images.images["blink.png"] = image_of(4, 8, [](int, int) { return 0xFFFFFFFFu; });
    auto blink = desktop.add_presentation("blink", "blink.png");
    blink->num_rows = 2;
    blink->play_time = 0.2f;
    blink->animation_looped = true;
    blink->animation_cycles_interval = {2.f, 5.f};
    korvo::test::RandomStateGuard seed(3);
    auto step = [&] {
        desktop.time += 0.05f;
        drawer.set_presentation(logic::Name("blink"), {100, 100}, box_for(4, 4, 0, 0), {}, 0.05f, nullptr);
    };
    set("blink", box_for(4, 4, 0, 0));
    const auto current = std::dynamic_pointer_cast<scene::PresentationDrawerImage>(drawer_of_current());
    ASSERT_TRUE(current && current->is_animation());
    std::vector<float> stops, starts;
    // It has to be playing at this point for the pairing below to hold: the first change is then a
    // stop, and starts[i] ends the pause that stops[i] began.
    bool playing = current->animation_drawer().is_playing();
    // 600 steps of 0.05 s make 30 s. The longest cycle is 0.2 + 5 = 5.2 s, so five restarts fit
    // even then.
    for (int i = 0; i < 600; ++i) {
        step();
        const bool now = current->animation_drawer().is_playing();
        if (playing && !now)
            stops.push_back(desktop.time);
        if (!playing && now)
            starts.push_back(desktop.time);
        playing = now;
    }
    ASSERT_GE(starts.size(), 3u) << "it restarted";
    for (std::size_t i = 0; i < starts.size() && i < stops.size(); ++i) {
        const float pause = starts[i] - stops[i];
        // Changes are noticed only at steps of 0.05 s, so a measured pause can be off by about one
        // step; 0.06 covers that and rounding.
        EXPECT_GE(pause, 2.f - 0.06f) << i;
        EXPECT_LE(pause, 5.f + 0.06f) << i;
    }
}

} // namespace
