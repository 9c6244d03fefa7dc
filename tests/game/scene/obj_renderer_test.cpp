// The object renderer: it follows its object's plane, level and presentation, checks
// the level range, fades the object in, runs and stops its tip stars, answers the
// logic through the shape, and gives the light parts an interface that falls back to
// empty answers once the object is gone. Also the contour pictures' names and layout.
#include "game/scene/obj_renderer.h"

#include <gtest/gtest.h>

#include <optional>

#include "base/log_capture.h"
#include "framework/graphics.h"
#include "game/logic/objects/game_action.h"
#include "game/scene/obj_contours.h"
#include "game/scene/obj_shape.h"
#include "scene_fixture.h"
#include "skin_files.h"
#include "game/logic/objects/dynamic_obj.h"

namespace {

using namespace korvo::test;
using korvo::math::Point2F;

// Tip stars that stand in the scene and do nothing, for tests that only count them.
struct QuietStars : scene::BasicGameRenderer {
    using BasicGameRenderer::BasicGameRenderer;
    // The stars never expire by themselves, so a count of bursts cannot change because one ran out
    // in the middle of a test.
    bool expired() const override { return false; }
    void draw(fw::Graphics&) override {}
    void draw_shadow(fw::Graphics&) override {}
    void update(float) override {}
    bool visible_while_paused() const override { return false; }
};

class ObjRendererTest : public ::testing::Test {
protected:
    // The cup is 8 by 8 pixels: columns 0 to 3 are opaque red, columns 4 to 7 fully transparent.
    // The tests use the two halves to tell a hit or a drawn pixel from an empty one.
    ObjRendererTest()
    {
        images.images["cup.png"] = image_of(8, 8, [](int x, int) { return x < 4 ? 0xFFFF0000u : 0u; });
        desktop.add_presentation("cup", "cup.png", {0, 0});
    }

    // The box has its pivot at the picture's top left, so a cup at the default place covers x 50
    // to 57 and y 60 to 67. A pixel such as (51, 61) is then in the red half and (55, 61) in the
    // transparent one.
    std::shared_ptr<logic::StaticObj> add_cup(int level = 10, Point2F at = {50, 60})
    {
        auto obj = desktop.add_static("cup_kind", "cup", at, level);
        obj->edit_position().image_box = box_for(8, 8, 0, 0);
        return obj;
    }

    // Members are built in this order and destroyed in reverse, so the images and the threshold
    // are there before the desktop and outlast it.
    ObjectImages images;
    VisibleThreshold threshold{128u};
    SceneDesktop desktop;
};

TEST_F(ObjRendererTest, FollowsTheObjectsPlaneLevelAndPresentation)
{
    auto obj = add_cup(10);
    scene::ObjRenderer renderer(desktop, obj);
    // The constructor already takes the level over; the later changes to the position are checked
    // only after an update.
    EXPECT_EQ(renderer.level, 10);
    obj->edit_position().plane = 2;
    obj->edit_position().set_level(300);
    renderer.update(0.1f);
    EXPECT_EQ(renderer.plane, 2);
    EXPECT_EQ(renderer.level, 300);
    // With the object at (50, 60), the first point is 1.5 pixels into the picture, in the red
    // half. The second is 5.5 pixels in, inside the box but over transparent pixels, so it must
    // not count as a hit.
    EXPECT_TRUE(renderer.drawer().contains({51.5f, 61.5f}));
    EXPECT_FALSE(renderer.drawer().contains({55.5f, 61.5f}));
}

TEST_F(ObjRendererTest, LevelsAboveTheObjectRangeAreReportedButUsed)
{
    struct Case {
        int level;
        int reports;
    };
    // The capture below starts after the constructor has run, so the two reports for 500'000'000
    // both come from the single update call.
    const Case cases[] = {
        {scene::levels_drawing::obj_max, 0}, {scene::levels_drawing::caustic_lighting, 0}, {500'000'000, 2}};
    // This is the text of the failed condition as it appears in the log. It has to match the
    // expression in the renderer letter by letter, so rewording that condition means changing this
    // string too.
    const std::string check = "level() <= levels_drawing::obj_max || level() == levels_drawing::caustic_lighting";
    for (const Case& c : cases) {
        auto obj = add_cup(c.level);
        scene::ObjRenderer renderer(desktop, obj);
        korvo::test::LogCapture log;
        renderer.update(0.f);
        const std::string text = log.text();
        int n = 0;
        // Each search starts one character after the last match, which counts every occurrence
        // instead of finding the first one again.
        for (std::size_t at = text.find(check); at != std::string::npos; at = text.find(check, at + 1))
            ++n;
        EXPECT_EQ(n, c.reports) << c.level;
        // The report does not clamp the level: even 500'000'000 is taken over as it is.
        EXPECT_EQ(renderer.level, c.level);
    }
}

TEST_F(ObjRendererTest, AHiddenObjectIsNotDrawnButItsDrawerFollows)
{
    auto obj = add_cup();
    obj->edit_position().active = false;
    scene::ObjRenderer renderer(desktop, obj);
    renderer.update(0.f);
    fw::MemoryImage target(200, 200);
    // The target starts as all zero, so one pixel touched by either the shadow or the object pass
    // fails the loop below.
    target.Clear();
    {
        fw::Graphics g(&target);
        renderer.draw_shadow(g);
        renderer.draw(g);
    }
    for (std::size_t i = 0; i < target.PixelCount(); ++i)
        ASSERT_EQ(target.GetBits()[i], 0u);
    // Being hidden stops the drawing only. The update still has to give the drawer its current
    // presentation, so that the object can be shown again or asked about.
    EXPECT_TRUE(renderer.drawer().presentation_drawer_curr());
}

TEST_F(ObjRendererTest, TheFadeInShowsTheObjectThroughItsAlphaAndThenNormally)
{
    auto obj = add_cup();
    scene::ObjRenderer renderer(desktop, obj);
    renderer.update(0.f);
    // The alpha climbs by 510 a second towards 255, so the fade lasts 255 / 510 = 0.5 s. After the
    // 0.25 s update the alpha is 0.25 * 510 = 127.5, which over black leaves a red of about 127.
    renderer.start_appearance({255.f, 510.f});
    EXPECT_EQ(renderer.mode(), scene::ObjRenderer::appearing);
    renderer.update(0.25f); // half way
    fw::MemoryImage target(100, 100);
    target.Fill(0xFF000000u);
    {
        fw::Graphics g(&target);
        renderer.draw(g);
    }
    EXPECT_NEAR(int(target.GetPixel(51, 61) >> 16 & 255), 127, 2) << "half the red over black";
    EXPECT_EQ(target.GetPixel(55, 61), 0xFF000000u) << "the transparent half";
    // In total 0.75 s have passed, beyond the 0.5 s of the fade, so the mode has to be back to
    // normal.
    renderer.update(0.5f);
    EXPECT_EQ(renderer.mode(), scene::ObjRenderer::normal);
}

TEST_F(ObjRendererTest, ClickingTheObjectStopsTheStarsStillToCome)
{
    auto obj = add_cup();
    auto other = add_cup(10, {200, 200});
    scene::ObjRenderer renderer(desktop, obj);
    int made = 0;
    // The factory is shared by all renderers, not set on one of them. The lambda refers to locals
    // of this test, so it must be taken out again before they go.
    scene::ObjRenderer::set_tip_stars_factory([&](scene::GameInterface&, scene::ObjRenderer&, std::int32_t level) {
        ++made;
        EXPECT_EQ(level, scene::levels_drawing::tip_stars);
        return std::make_shared<QuietStars>(desktop, -1, level);
    });
    // Declared after the counter, this is destroyed before it, so the factory is removed while
    // what it refers to still exists. It also works when the test is left early.
    struct Restore {
        ~Restore() { scene::ObjRenderer::set_tip_stars_factory(nullptr); }
    } restore;
    renderer.start_tip();
    // Starting a tip only sets the count; the first star is made by the next update, which brings
    // the remaining count from 3 to 2.
    EXPECT_EQ(renderer.tip_stars_remaining(), 3) << "the skin's default";
    renderer.update(0.f);
    EXPECT_EQ(made, 1);
    // The desktop's clock is moved by hand along with the update. At 0.5 s the second star, due
    // one second after the first, must not come yet.
    desktop.time = 0.5f;
    renderer.update(0.5f);
    EXPECT_EQ(made, 1) << "a second apart";
    // The click of another object reaches the renderer through the same sender, so it has to
    // compare the object in the packet with its own before stopping anything.
    desktop.sender->send_packet(logic::GameAction(logic::game_action_obj_click,
                                                  std::make_shared<logic::GameActionData_ObjClick>(*other)));
    EXPECT_EQ(renderer.tip_stars_remaining(), 2) << "another object's click";
    desktop.sender->send_packet(logic::GameAction(logic::game_action_obj_click,
                                                  std::make_shared<logic::GameActionData_ObjClick>(*obj)));
    EXPECT_EQ(renderer.tip_stars_remaining(), 0);
    // Five seconds are well past the one second between stars, so a star still pending would be
    // made by this update.
    desktop.time = 5.f;
    renderer.update(0.1f);
    EXPECT_EQ(made, 1);
}

TEST_F(ObjRendererTest, TheInterfaceFallsBackOnceTheObjectIsGone)
{
    auto obj = add_cup();
    auto renderer = std::make_unique<scene::ObjRenderer>(desktop, obj);
    renderer->update(0.f);
    // The view is a reference into the renderer, so the renderer has to outlive it; the object
    // does not.
    const scene::ObjInterface& view = renderer->obj_interface();
    EXPECT_FALSE(view.expired());
    EXPECT_EQ(view.obj_data_id().str(), "cup_kind");
    EXPECT_EQ(view.presentation_curr_name().str(), "cup");
    EXPECT_TRUE(view.obj_data());
    EXPECT_NE(view.objs_data_manager(), nullptr);

    // The name is taken while the object lives. It must not turn empty or dangle when the object's
    // data go, because callers may hold on to it.
    const korvo::StrDup kept = view.obj_data_id();
    desktop.logic_game.reset();
    // The test's own pointer has to go as well, since holding it would keep the object alive after
    // the game is reset.
    obj.reset();
    EXPECT_TRUE(renderer->expired());
    EXPECT_TRUE(view.expired());
    EXPECT_EQ(kept.str(), "cup_kind") << "a name answered earlier stays what it was";
    EXPECT_TRUE(view.obj_data_id().empty());
    EXPECT_FALSE(view.obj_data());
    EXPECT_FALSE(view.light_source_data());
    EXPECT_EQ(view.objs_data_manager(), nullptr);
    EXPECT_FALSE(view.light_source_on());
    // The fallback position is recognised by its plane of -1.
    EXPECT_EQ(view.position().plane, -1);
    fw::MemoryImage target(10, 10);
    fw::Graphics g(&target);
    renderer->draw(g); // safe after expiry
}

// A taken object lives on a while outside its level (its renderer still fades it or flies
// it to the task list): its look is no longer asked of the level it left, and the light
// parts that ask each frame get nothing, without a line in the log.
TEST_F(ObjRendererTest, TheInterfaceOfAnObjectThatLeftItsLevelAsksNothingOfIt)
{
    auto obj = add_cup();
    auto renderer = std::make_unique<scene::ObjRenderer>(desktop, obj);
    renderer->update(0.f);
    const scene::ObjInterface& view = renderer->obj_interface();
    EXPECT_TRUE(view.presentation_data());

    // The test still holds the object, so the interface is not expired here. This is the state
    // between living in a level and being gone: the object exists, but there is no level to ask.
    obj->detach(); // as the level lets a taken object go
    korvo::test::LogCapture log;
    EXPECT_FALSE(view.expired());
    EXPECT_FALSE(view.presentation_data());
    EXPECT_FALSE(view.light_source_data());
    // The update of a detached object must be as quiet as the queries before it, since the log is
    // searched after both.
    renderer->update(0.1f);
    EXPECT_EQ(log.text().find("EXPECT"), std::string::npos) << log.text();
}

// The id becomes part of a file path, so one holding a slash, a backslash or a colon, or being
// just two dots, gives no path at all. Spaces and underscores are kept as they are: cup_01 becomes
// !contours/cup_01.png.
TEST(ObjContours, OnlyPlainIdsNameAPicture)
{
    struct Case {
        const char* id;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"cup_01", "!contours/cup_01.png"},
        {"Vase old", "!contours/Vase old.png"},
        {"", std::nullopt},
        {"../saves/player", std::nullopt},
        {"..", std::nullopt},
        {"a/b", std::nullopt},
        {"a\\b", std::nullopt},
        {"c:cup", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scene::contour_picture_path(c.id), c.path) << c.id;
}

// With these sizes the object takes columns 0 to 99 and the outline columns 150 to 259, which
// makes 260 in all. The height is the larger of the two, 50, so the object of 40 rows starts at
// (50 - 40) / 2 = 5 and ends at row 44.
TEST(ObjContours, TheObjectAndItsOutlineStandSideBySideCentred)
{
    const auto obj = image_of(100, 40, [](int, int) { return 0xFF0000FFu; });
    const auto contour = image_of(110, 50, [](int, int) { return 0xFFFF0000u; });
    const auto picture = scene::contour_picture(*obj, *contour);
    // The size is asserted first, because the pixel checks below name fixed coordinates that need
    // a picture this large.
    ASSERT_EQ(picture->GetWidth(), 260);
    ASSERT_EQ(picture->GetHeight(), 50);
    EXPECT_EQ(picture->GetPixel(0, 4), 0u);
    EXPECT_EQ(picture->GetPixel(0, 5), 0xFF0000FFu);
    EXPECT_EQ(picture->GetPixel(99, 44), 0xFF0000FFu);
    EXPECT_EQ(picture->GetPixel(99, 45), 0u);
    EXPECT_EQ(picture->GetPixel(149, 0), 0u);
    EXPECT_EQ(picture->GetPixel(150, 0), 0xFFFF0000u);
}

TEST(ObjContours, TipStarTimingDefaultsWithoutASkin)
{
    // These are the values the renderer tests count on when they expect three stars, one second
    // apart.
    EXPECT_EQ(scene::tip_stars_times(), 3);
    EXPECT_FLOAT_EQ(scene::tip_stars_dtime(), 1.f);
    EXPECT_FALSE(scene::create_task_list_contours_enabled());
}

} // namespace

namespace {

// A shadow's left edge is the object's x less the junction's distance from that edge. With the
// object at x 50, a shadow 10 wide and the junction at 2, that is 48. Mirrored, the junction lies
// at 10 - 2 = 8, so the left edge is 42 and the dark column comes last, at 42 + 9 = 51.
TEST_F(ObjRendererTest, TheShadowsJunctionPointLandsOnTheObjectsPoint)
{
    auto shadow = std::make_shared<logic::ShadowData>();
    shadow->junction_point = {2, 1};
    desktop.data->shadows[logic::Name("cup_shadow")] = shadow;
    // A dark left column marks which way the shadow is turned.
    desktop.shadows["cup_shadow"] = image_of(10, 4, [](int x, int) { return x == 0 ? 0xFF000000u : 0xFF808080u; });
    struct Case {
        // The place's own junction of 5 gives a left edge of 50 - 5 = 45. Mirroring leaves it
        // there, because 10 - 5 is 5 again, and only the dark column moves, from 45 to 54.
        const char* what;
        bool mirror;
        std::optional<Point2F> own; // the place's own junction point
        int left, dark_x;
    };
    const Case cases[] = {
        {"plain", false, std::nullopt, 48, 48},
        {"mirrored: the junction mirrors too", true, std::nullopt, 42, 51},
        {"the place's own junction point", false, Point2F{5, 1}, 45, 45},
        {"the place's own, mirrored", true, Point2F{5, 1}, 45, 54},
    };
    for (const Case& c : cases) {
        auto obj = add_cup();
        if (c.own) {
            logic::ObjPlaceData place(obj->creation_data());
            // The place gets the object's present position, so that applying it changes the
            // junction point and leaves the object where it stood.
            place.positions = {obj->position()};
            place.shadow_offset = c.own;
            obj->set_from_place_data(place, nullptr);
        }
        // The shadow's name and mirroring are set after the place data, so that applying the place
        // cannot overwrite them.
        obj->edit_position().set_name("cup_shadow");
        obj->edit_position().shadow_box.mirror_x = c.mirror;
        scene::ObjRenderer renderer(desktop, obj);
        renderer.update(0.f);
        fw::MemoryImage target(100, 100);
        target.Fill(0xFFFFFFFFu);
        {
            fw::Graphics g(&target);
            renderer.draw_shadow(g);
        }
        // Row 60 cuts through the shadow, whose top is at 60 - 1 = 59. The pixel before the left
        // edge must still be white and the edge itself not, which pins the position to one pixel.
        EXPECT_EQ(target.GetPixel(c.left - 1, 60), 0xFFFFFFFFu) << c.what;
        EXPECT_NE(target.GetPixel(c.left, 60), 0xFFFFFFFFu) << c.what;
        // The mask drops the alpha, so only the colour of the marked column has to be black.
        EXPECT_EQ(target.GetPixel(c.dark_x, 60) & 0xFFFFFFu, 0u) << c.what;
    }
}

} // namespace

namespace {

// A test's stand-in for the star burst of one tip step, remembering whom it ran round.
struct TipStarsSeen {
    // The factory keeps a pointer to this object, so a copy would not be the one that receives the
    // bursts. Only one factory is set at a time, so a second instance would replace the first
    // one's.
    TipStarsSeen()
    {
        scene::ObjRenderer::set_tip_stars_factory(
            [this](scene::GameInterface& desktop, scene::ObjRenderer& target, std::int32_t level) {
                round.push_back(&target);
                return std::make_shared<QuietStars>(desktop, -1, level);
            });
    }
    ~TipStarsSeen() { scene::ObjRenderer::set_tip_stars_factory(nullptr); }
    // One entry is added for each burst made. The pointers own nothing and serve only for
    // comparison.
    std::vector<scene::ObjRenderer*> round;
};

// What a tip shows is the skin's to say: the first tip on an object takes the first tip
// data, later tips the second when the skin has one. A loupe is asked for only over an
// object small enough for its fragment; a larger one gets the stars.
TEST_F(ObjRendererTest, TheSkinsTipDataDecideBetweenStarsAndTheLoupe)
{
    images.images["wardrobe.png"] = image_of(300, 300, [](int, int) { return 0xFFFFFFFFu; });
    desktop.add_presentation("wardrobe", "wardrobe.png", {0, 0});
    enum Shown { stars, loupe, nothing };
    struct Case {
        const char* tips; // the skin's tip data
        bool large;
        Shown first, second;
    };
    // With a single tip data, the second tip uses it again. An unknown type such as sparkles shows
    // neither stars nor loupe and has to leave a line in the log instead.
    const Case cases[] = {
        {"", false, stars, stars},
        {R"(<tip_data_0 type="loupe"/>)", false, loupe, loupe},
        {R"(<tip_data_0 type="loupe"/>)", true, stars, stars},
        {R"(<tip_data_0 type="stars_by_contour"/><tip_data_1 type="loupe"/>)", false, stars, loupe},
        {R"(<tip_data_0 type="loupe"/><tip_data_1 type="stars_by_contour"/>)", false, loupe, stars},
        {R"(<tip_data_0 type="sparkles"/>)", false, nothing, nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tips) + (c.large ? " large" : " small"));
        // The skin holds for one case only; it is declared before the object and the renderer, so
        // it is in place when they are made and when the tips start.
        SkinFileScope skin{SkinFileScope::common, std::string("<menu><game><tip>") + c.tips + "</tip></game></menu>"};
        TipStarsSeen seen;
        auto obj = c.large ? desktop.add_static("wardrobe_kind", "wardrobe", {10, 10}, 10) : add_cup();
        if (c.large)
            obj->edit_position().image_box = box_for(300, 300, 0, 0);
        // The renderer is held by a shared pointer because the tip hands it back as one when it is
        // to be magnified.
        auto renderer = std::make_shared<scene::ObjRenderer>(desktop, obj);
        desktop.shown = {renderer};
        renderer->update(0.f);
        for (const Shown expected : {c.first, c.second}) {
            korvo::test::LogCapture log;
            // Bursts of the first tip stay in the list, so the second tip is judged by the growth
            // since this point. The clock stands still, so no later star of the first tip falls
            // due in between.
            const std::size_t bursts = seen.round.size();
            const std::shared_ptr<scene::ObjRenderer> magnified = renderer->start_tip();
            renderer->update(0.f);
            // A tip answers with the renderer to magnify for the loupe, and with null when it
            // shows stars or nothing.
            EXPECT_EQ(magnified, expected == loupe ? renderer : nullptr);
            EXPECT_EQ(seen.round.size() > bursts, expected == stars);
            EXPECT_EQ(log.text().find("tip_types_num") != std::string::npos, expected == nothing);
        }
    }
}

// An object that is not shown has its tip shown on its parent, whose renderer the stars
// run round; a click on the hidden child leaves its parent's stars running. One without a
// parent has no target: it is told, and no stars come.
TEST_F(ObjRendererTest, AHiddenObjectsTipFallsBackToItsParent)
{
    TipStarsSeen seen;
    auto parent = std::make_shared<logic::DynamicObj>();
    parent->set_obj_data_id(logic::Name("cup_kind"));
    parent->set_position(logic::Position(0, 0, {200, 200}, 10, true));
    parent->edit_position().image_box = box_for(8, 8, 0, 0);
    // The parent is put into the game by hand, as it is not made by the fixture's helper.
    desktop.logic_game.add_obj(parent);
    auto child = add_cup();
    child->edit_position().active = false;
    child->set_parent(parent, {});
    auto parent_renderer = std::make_shared<scene::ObjRenderer>(desktop, parent);
    auto child_renderer = std::make_shared<scene::ObjRenderer>(desktop, child);
    desktop.shown = {parent_renderer, child_renderer};
    EXPECT_EQ(child_renderer->start_tip(), nullptr);
    child_renderer->update(0.f);
    ASSERT_EQ(seen.round.size(), 1u);
    EXPECT_EQ(seen.round.front(), parent_renderer.get());
    // For a visible object its own click would clear the remaining stars. Here the clicked child
    // is not what the stars run round, so the count must stay above zero.
    desktop.sender->send_packet(logic::GameAction(logic::game_action_obj_click,
                                                  std::make_shared<logic::GameActionData_ObjClick>(*child)));
    EXPECT_GT(child_renderer->tip_stars_remaining(), 0) << "its stars run round the parent";

    auto orphan = add_cup(12, {400, 400});
    orphan->edit_position().active = false;
    auto orphan_renderer = std::make_shared<scene::ObjRenderer>(desktop, orphan);
    desktop.shown.push_back(orphan_renderer);
    korvo::test::LogCapture log;
    orphan_renderer->start_tip();
    orphan_renderer->update(0.f);
    // The Russian text says that the object is invisible and has no parent.
    EXPECT_NE(log.text().find("а он невидим и не имеет parent"), std::string::npos);
    // The one entry is the burst round the parent from the first half of the test.
    EXPECT_EQ(seen.round.size(), 1u) << "no stars for a tip without a target";
}

} // namespace
