// A compound object draws its base picture and, over it, the parts its statistics mark
// as installed, each at its shift and mirrored with the object into a copy of the
// loaded picture; a part waiting for its flight is neither drawn nor hit; a part that
// comes in fades in with stars on its outline; the rectangle and the hit test answer
// nothing while the part tables disagree.
#include "game/scene/presentations/presentation_drawer_compound.h"

#include "a3d_source.h"
#include "base/log_capture.h"
#include "engine/a3d/animation_render.h"
#include "framework/graphics.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/level/position.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/obj_shape.h"
#include "game/scene/stars/star_effects.h"
#include "scene_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace scene = korvo::game::scene;
namespace logic = korvo::game::logic;
namespace math = korvo::math;
using korvo::test::image_of;

// The parts and the base have colours of their own, so one pixel tells which picture is on top
// there. White is kept for the marker column, and 0 means untouched background.
constexpr std::uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu;

// Opaque, with a marker column at x = 0 so that a mirror shows.
std::shared_ptr<fw::MemoryImage> marked(int w, int h, std::uint32_t colour)
{
    // Mirroring left to right moves the white column from x = 0 to x = w - 1, for the 10 wide lid
    // to x = 9. Mirroring top to bottom leaves it looking the same, so that direction has to be
    // checked by position.
    return image_of(w, h, [&](int x, int) { return x == 0 ? 0xFFFFFFFFu : colour; });
}

// A 40 x 30 red base with its junction at (20, 10); a 10 x 6 green lid shifted (5, -20)
// and a 6 x 6 blue handle shifted (-30, 0).
struct Vase {
    korvo::test::ObjectImages images;
    scene::GameInterfaceDummy level;
    std::shared_ptr<logic::PresentationData> data = std::make_shared<logic::PresentationData>();
    scene::PresentationDrawerCompound drawer;

    Vase()
    {
        images.images["vase"] = marked(40, 30, red);
        images.images["lid"] = marked(10, 6, green);
        images.images["handle"] = marked(6, 6, blue);
        data->set_id(logic::Name("vase"), "vase");
        data->set_junction_point({20, 10});
        data->out_type = logic::presentation_data::out_compound;
        // The order matters: entry 0 of the installed flags given to update() belongs to the lid,
        // entry 1 to the handle.
        data->compound_out_data.parts = {{"lid", {5, -20}}, {"handle", {-30, 0}}};
        drawer.presentation_data = data;
    }
    // The flags need one entry for each part; a list of another length is how a test makes the
    // tables disagree. The defaults give an unmirrored, unscaled box and let no time pass.
    void update(std::vector<bool> installed, const logic::ObjBox& box = {}, float dt = 0.f)
    {
        logic::PresentationStats stats;
        stats.compound_parts_stats = std::move(installed);
        drawer.update(level, dt, box, stats, nullptr);
    }
    // The object drawn at (100, 100) on a 200 x 200 picture, transparent or of one colour.
    std::shared_ptr<fw::MemoryImage> picture(std::uint32_t background = 0u)
    {
        // Every call draws on a new image, so nothing from an earlier picture can show through.
        auto image = std::make_shared<fw::MemoryImage>(200, 200);
        image->Fill(background);
        fw::Graphics g(image.get());
        drawer.draw(g, {100, 100});
        image->CommitBits();
        return image;
    }
};

TEST(PresentationCompound, InstalledPartsAreDrawnAtTheirShiftOverTheBase)
{
    struct Case {
        const char* what;
        std::vector<bool> installed;
        std::uint32_t at_lid, at_handle;
    };
    // The two pixels read for the parts lie outside the base, at (108, 83) above it and at (73,
    // 103) to its left, so a part that is not installed leaves them at 0. Both are 3 columns into
    // their part, past the white marker.
    const std::vector<Case> cases = {
        {"nothing installed", {false, false}, 0u, 0u},
        {"the lid", {true, false}, green, 0u},
        {"both", {true, true}, green, blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vase vase;
        vase.update(c.installed);
        const auto shown = vase.picture();
        EXPECT_EQ(shown->GetPixel(100, 100), red) << "the base, its junction on the position";
        EXPECT_EQ(shown->GetPixel(80, 90), 0xFFFFFFFFu) << "the base's first column";
        EXPECT_EQ(shown->GetPixel(79, 90), 0u);
        EXPECT_EQ(shown->GetPixel(108, 83), c.at_lid) << "the lid at (105, 80)";
        EXPECT_EQ(shown->GetPixel(73, 103), c.at_handle) << "the handle at (70, 100), left of the base";
    }
}

TEST(PresentationCompound, APartsPictureMirrorsWithTheObject)
{
    struct Case {
        const char* what;
        bool hor, ver;
        math::Point2F image_pos; // with the object at (100, 100)
    };
    // The shift turns about the object's position together with the part's extent. The lid spans x
    // from 5 to 15 beside it; mirrored, that is -15 to -5, so its left edge is at 100 - 15 = 85.
    // In y it spans -20 to -14, which becomes 14 to 20, so its top is at 114.
    for (const Case c : {Case{"as it is", false, false, {105, 80}}, Case{"left to right", true, false, {85, 80}},
                         Case{"both ways", true, true, {85, 114}}}) {
        SCOPED_TRACE(c.what);
        Vase vase;
        logic::ObjBox box;
        box.mirror_x = c.hor;
        box.mirror_y = c.ver;
        vase.update({true, false}, box);
        const scene::CompoundOutPartDrawer& lid = vase.drawer.parts().at(0);
        const math::Point2F at = lid.image_pos({100, 100});
        EXPECT_FLOAT_EQ(at.x, c.image_pos.x);
        EXPECT_FLOAT_EQ(at.y, c.image_pos.y);
        ASSERT_TRUE(lid.image());
        // The part's own picture is looked at first and the drawn result after it, so a failure
        // tells whether the copy or its placing is wrong.
        EXPECT_EQ(lid.image()->GetPixel(c.hor ? 9 : 0, 2), 0xFFFFFFFFu) << "the marker column";
        const auto shown = vase.picture();
        EXPECT_EQ(shown->GetPixel(int(at.x) + (c.hor ? 9 : 0), int(at.y) + 2), 0xFFFFFFFFu);
        EXPECT_EQ(shown->GetPixel(int(at.x) + (c.hor ? 0 : 9), int(at.y) + 2), green);
        // The base mirrors about its junction: its marker column comes to the right.
        EXPECT_EQ(shown->GetPixel(c.hor ? 119 : 80, c.ver ? 109 : 90), 0xFFFFFFFFu);
    }
}

TEST(PresentationCompound, MirroringLeavesTheLoadedPicturesAsTheFileHasThem)
{
    Vase vase;
    // These are the very images that the loader hands out, not copies, so any change made to a
    // cached picture would be seen through them.
    const auto lid = std::dynamic_pointer_cast<fw::MemoryImage>(vase.images.images["lid"]);
    const auto base = std::dynamic_pointer_cast<fw::MemoryImage>(vase.images.images["vase"]);
    logic::ObjBox box;
    box.mirror_x = true;
    box.mirror_y = true;
    vase.update({true, true}, box);
    // Made again with other parameters: a part mirrored in place would be flipped back
    // or twice, and every other user of the cache would see it flipped.
    logic::ObjBox once_more = box;
    once_more.mirror_y = false;
    vase.update({true, true}, once_more);
    EXPECT_EQ(lid->GetPixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(lid->GetPixel(9, 5), green);
    EXPECT_EQ(base->GetPixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(base->GetPixel(39, 29), red);
    // Different pointers show that the part holds a copy of its own to mirror.
    EXPECT_NE(vase.drawer.parts().at(0).image().get(), lid.get());
    EXPECT_EQ(vase.drawer.parts().at(0).image()->GetPixel(9, 0), 0xFFFFFFFFu) << "mirrored left to right only";
}

TEST(PresentationCompound, TheRectangleAndHitTestCountInstalledShownPartsOnly)
{
    Vase vase;
    vase.update({true, true});
    const math::RectF all = vase.drawer.rect({100, 100});
    EXPECT_EQ(all, math::RectF(70, 80, 120, 120)) << "base (80, 90)-(120, 120), lid up to y 80, handle from x 70";
    // The hit test takes a point relative to the object's position. The handle spans x from -30 to
    // -24, so -27 falls on it and -31 just outside.
    EXPECT_EQ(vase.drawer.pixel_alpha({-27, 3}), 255) << "the handle";
    EXPECT_EQ(vase.drawer.pixel_alpha({-31, 3}), 0);
    // The base begins at x = -20, and the two points lie half a pixel on either side of that edge.
    // Point -20.5 is half a pixel before column 0; cutting it towards zero would land on column 0
    // and count a false hit, so the position has to be rounded down.
    EXPECT_EQ(vase.drawer.pixel_alpha({-19.5f, 3}), 255) << "the base's first column";
    EXPECT_EQ(vase.drawer.pixel_alpha({-20.5f, 3}), 0) << "just left of the base";

    // The handle alone reached left of x 80, so once it waits the left edge moves from 70 to 80
    // while the lid still keeps the top at 80.
    vase.drawer.parts().at(1).set_waiting();
    EXPECT_EQ(vase.drawer.rect({100, 100}), math::RectF(80, 80, 120, 120)) << "the handle waits for its flight";
    EXPECT_EQ(vase.drawer.pixel_alpha({-27, 3}), 0);
    EXPECT_EQ(vase.picture()->GetPixel(73, 103), 0u) << "and is not drawn";

    korvo::test::LogCapture log;
    // One flag for two parts makes the tables disagree. The rectangle is then empty and the hit
    // test answers 0 even on the base, though the base itself is still drawn; only the parts are
    // left out.
    vase.update({true});
    EXPECT_EQ(vase.drawer.rect({100, 100}), math::RectF());
    EXPECT_EQ(vase.drawer.pixel_alpha({0, 0}), 0);
    EXPECT_EQ(vase.picture()->GetPixel(108, 83), 0u) << "no part is drawn while the tables disagree";
    EXPECT_EQ(vase.picture()->GetPixel(100, 100), red);
    EXPECT_NE(log.text().find("parts.size() == presentation_stats().compound_parts_stats.size()"), std::string::npos);
}

TEST(PresentationCompound, TexelsMapAboutTheJunctionPointAndMirror)
{
    Vase vase;
    logic::ObjBox box;
    box.mirror_x = true;
    vase.update({false, false}, box);
    EXPECT_EQ(vase.drawer.texel_pos_out({20, 10}), math::Point2F(0, 0));
    // Texel (30, 14) is 10 right of and 4 below the junction (20, 10). The mirror turns the 10 to
    // -10 and leaves the 4 alone.
    EXPECT_EQ(vase.drawer.texel_pos_out({30, 14}), math::Point2F(-10, 4));
    EXPECT_EQ(vase.drawer.base_image_pos({100, 100}), math::Point2F(80, 90))
        << "a junction in the middle stays where it is";
}

// A compound on a smaller spot (the pairs level puts one among the scene's objects) is
// drawn at its box's scale: the base about its junction, each part at its scaled shift,
// and the hit test and the texels follow; nothing is logged for the scale.
TEST(PresentationCompound, AScaledBoxDrawsTheBaseAndItsPartsAtItsScale)
{
    Vase vase;
    logic::ObjBox box;
    // The scale is asserted first, since every number below depends on its being accepted.
    ASSERT_TRUE(box.set_scale(0.5f));
    korvo::test::LogCapture log;
    vase.update({true, false}, box);
    const auto shown = vase.picture();
    EXPECT_EQ(shown->GetPixel(100, 100), red) << "the base, its junction on the position";
    // At half size the base is 20 x 15 with its junction at (10, 5), so it begins at (90, 95).
    // Pixel (92, 104) lies in it, clear of the marker column at its left edge.
    EXPECT_EQ(shown->GetPixel(92, 104), red) << "the base from (90, 95) to (110, 110)";
    EXPECT_EQ(shown->GetPixel(80, 90), 0u) << "where the unscaled base began";
    // The shift (5, -20) is halved to (2.5, -10) and the 10 x 6 lid shrinks to 5 x 3, so it ends
    // at (107.5, 93) and (104, 91) lies inside it.
    EXPECT_EQ(shown->GetPixel(104, 91), green) << "the lid at (102.5, 90), half its size";
    EXPECT_EQ(shown->GetPixel(108, 83), 0u) << "where the unscaled lid stood";
    EXPECT_EQ(vase.drawer.pixel_alpha({-8, 3}), 255);
    EXPECT_EQ(vase.drawer.pixel_alpha({-15, 3}), 0) << "inside the unscaled base only";
    // The texel's distance from the junction, (10, 4), is halved in the same way.
    EXPECT_EQ(vase.drawer.texel_pos_out({30, 14}), math::Point2F(5, 2));
    EXPECT_EQ(log.text().find("scale() == 1"), std::string::npos) << log.text();
}

// Renderers given to the level are only collected, so a test can count the stars and read their
// plane and level.
struct Stars : scene::GameInterfaceDummy {
    void add_renderer(std::shared_ptr<scene::BasicGameRenderer> r) override { added.push_back(std::move(r)); }
    std::vector<std::shared_ptr<scene::BasicGameRenderer>> added;
};

TEST(PresentationCompound, APictureComesInByAFadeWithStarsOneLevelAboveTheObject)
{
    Vase vase;
    vase.update({true, false});
    // The reference is used across the updates that follow, so the drawer must keep its parts in
    // place as long as the table of parts stays the same.
    scene::CompoundOutPartDrawer& lid = vase.drawer.parts().at(0);
    lid.set_waiting();
    vase.update({true, false}, {}, 5.f);
    EXPECT_EQ(lid.state(), scene::CompoundOutPartDrawer::waiting) << "waiting does not end by itself";
    Stars desktop;
    // The second argument of the position is the plane and the fourth the drawing level: the stars
    // take over plane 2 and go one above 40, to 41, so that they show over the object.
    lid.start(desktop, logic::Position(0, 2, {100, 100}, 40, true));
    ASSERT_EQ(desktop.added.size(), 1u);
    EXPECT_EQ(desktop.added[0]->get_plane(), 2);
    EXPECT_EQ(desktop.added[0]->get_level(), 41);
    EXPECT_EQ(lid.state(), scene::CompoundOutPartDrawer::appearing);
    EXPECT_FALSE(lid.is_shown());
    vase.update({true, false}, {}, 0.5f);
    ASSERT_TRUE(lid.appearance());
    // Half a second brings alpha to the middle of 255, so the whole fade takes one second. The 0.6
    // seconds below add up to 1.1 and carry the part past its end.
    EXPECT_NEAR(lid.appearance()->alpha(), 127.5f, 0.5f);
    // An opaque black background makes the blend readable: the green channel, taken out by the
    // shift and the mask, is then the lid's share of the pixel.
    const std::uint32_t half = vase.picture(0xFF000000u)->GetPixel(108, 83);
    EXPECT_NEAR(int(half >> 8 & 255u), 127, 3) << "half the lid's green over black";
    // The lid would raise the top of the rectangle to 80; it stays at the base's 90 until the fade
    // is over.
    EXPECT_EQ(vase.drawer.rect({100, 100}).top, 90) << "an appearing part does not count yet";
    vase.update({true, false}, {}, 0.6f);
    EXPECT_TRUE(lid.is_shown());
    EXPECT_EQ(vase.picture()->GetPixel(108, 83), green);
}

// Nothing in the source asks for a loop, and the time of the last position sets the length. As in
// the other animation tests, a source that fails to parse is reported here and null is returned.
std::shared_ptr<korvo::engine::a3d::Animation> animation_of(float seconds)
{
    const std::string xml = R"(<animation><object name="q" texture="t" width="16" height="16">)"
                            R"(<position time="0" x="0" y="0"/><position time=")" +
                            std::to_string(seconds) + R"(" x="10" y="0"/></object></animation>)";
    std::string error;
    auto animation = korvo::tools::animation_from_source(xml, error);
    EXPECT_TRUE(animation) << error;
    return animation;
}

TEST(PresentationCompound, AnAnimatedPartRestartsWhenItComesInAndGivesTheObjectsCycle)
{
    // Both animations are built before the constructor's body sets the loader, so it never serves
    // an empty member. It looks for the name anywhere in the path; other names, such as "lid", get
    // null and so have no animation.
    struct Served {
        Served()
        {
            korvo::game::gui::ImagesCache::set_animation_loader([this](const std::string& path) {
                return path.find("gear") != std::string::npos    ? gear
                       : path.find("wheel") != std::string::npos ? wheel
                                                                 : nullptr;
            });
        }
        ~Served() { korvo::game::gui::ImagesCache::set_animation_loader(nullptr); }
        std::shared_ptr<korvo::engine::a3d::Animation> gear = animation_of(2.f), wheel = animation_of(3.f);
    } served;
    Vase vase;
    // The parts are replaced before the first update, so the drawer makes them from this table.
    // The lid is a still picture, which leaves the gear's two seconds as the cycle of the whole
    // object.
    vase.data->compound_out_data.parts = {{"lid", {5, -20}}, {"gear", {0, 0}}};
    vase.update({true, true});
    scene::CompoundOutPartDrawer& gear = vase.drawer.parts().at(1);
    ASSERT_TRUE(gear.has_animation());
    EXPECT_FLOAT_EQ(vase.drawer.play_time(), 2.f);
    EXPECT_FLOAT_EQ(scene::presentation_animation_length(vase.drawer), 2.f);
    vase.update({true, true}, {}, 0.5f);
    EXPECT_FLOAT_EQ(gear.animation_time(), 0.5f);
    gear.set_waiting();
    vase.update({true, true}, {}, 0.5f);
    EXPECT_FLOAT_EQ(gear.animation_time(), 0.5f) << "a waiting part's animation stands still";
    Stars desktop;
    gear.start(desktop, logic::Position(0, 0, {100, 100}, 40, true));
    // There is no fade for an animated part: it counts as shown as soon as it starts, with its
    // clock back at 0 from the 0.5 where it had stood while waiting.
    EXPECT_TRUE(gear.is_shown());
    EXPECT_FLOAT_EQ(gear.animation_time(), 0.f);
    EXPECT_TRUE(desktop.added.empty()) << "no stars for an animation";

    korvo::test::LogCapture log;
    // With two animated parts the object still has only one cycle to answer with. The wheel stands
    // second and gives 3; the gear's would be 2. The choice is also reported in the log.
    vase.data->compound_out_data.parts = {{"gear", {0, 0}}, {"wheel", {0, 0}}};
    // The box differs in brightness from those of the earlier updates, so this call brings new
    // drawing parameters as well as new parts.
    vase.update({true, true}, [] {
        logic::ObjBox b;
        b.brightness = 0.1f;
        return b;
    }());
    EXPECT_FLOAT_EQ(vase.drawer.play_time(), 3.f) << "the later part's cycle";
    EXPECT_NE(log.text().find("Более одного куска compound"), std::string::npos);
}

TEST(PresentationCompound, TheObjectDrawingMakesACompoundDrawerForCompoundPresentations)
{
    // Made before the desktop and the drawer, so the compound drawer stays registered until both
    // have been destroyed.
    const korvo::test::CompoundDrawersScope registered;
    korvo::test::SceneDesktop desktop;
    korvo::test::ObjectImages images;
    images.images["box"] = marked(20, 20, red);
    auto data = desktop.add_presentation("box", "box", {10, 10});
    // The output type is set before set_presentation(), which chooses the drawer from it.
    data->out_type = logic::presentation_data::out_compound;
    scene::ObjDrawer drawer(desktop);
    korvo::test::VisibleThreshold threshold(128);
    drawer.set_presentation(logic::Name("box"), {50, 50}, {}, {}, 0.f, nullptr);
    ASSERT_TRUE(std::dynamic_pointer_cast<scene::PresentationDrawerCompound>(drawer.presentation_drawer_curr()));
    // The junction (10, 10) of the 20 x 20 picture goes on the position (50, 50), so the picture
    // covers 40 to 60 both ways; x = 39 is the first column outside.
    EXPECT_EQ(drawer.bounding_rect(), math::RectF(40, 40, 60, 60));
    EXPECT_TRUE(drawer.contains({45, 45}));
    EXPECT_FALSE(drawer.contains({39, 45}));
}

} // namespace
