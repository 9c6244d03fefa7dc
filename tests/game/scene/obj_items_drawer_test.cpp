// The items drawer: the looks' table, an item's life from flying out to completion,
// its placement around the origin and the hit tests.
#include "game/scene/items/obj_items_drawer.h"

#include "a3d_source.h"
#include "engine/a3d/scene.h"
#include "game/gui/images_cache.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>

namespace scene = korvo::game::scene;
namespace items = korvo::game::scene::obj_items;
namespace gui = korvo::game::gui;
namespace a3d = korvo::engine::a3d;
using korvo::math::Point2F;

namespace {

constexpr float flight = 40.f;
constexpr float passage_time = 0.5f;

std::shared_ptr<fw::MemoryImage> plain(int w, int h, std::uint32_t argb)
{
    auto image = std::make_shared<fw::MemoryImage>(w, h);
    image->Fill(argb);
    image->BitsChanged();
    return image;
}

// Gives null when the source does not parse. The expectation records the error without stopping
// the test, so a caller that uses the result must check it.
std::shared_ptr<a3d::Animation> from_source(const std::string& xml)
{
    std::string error;
    auto animation = korvo::tools::animation_from_source(xml, error);
    EXPECT_TRUE(animation) << error;
    return animation;
}

// A flight of one second along x, out or back.
std::shared_ptr<a3d::Animation> movement(bool out)
{
    const float from = out ? 0.f : flight, to = out ? flight : 0.f;
    return from_source("<animation><point name=\"position\"><position time=\"0\" x=\"" + std::to_string(from) +
                       "\" y=\"0\"/><position time=\"1\" x=\"" + std::to_string(to) +
                       "\" y=\"0\"/></point></animation>");
}

// A 16-pixel square showing the item's picture; passages last half a second.
std::shared_ptr<a3d::Animation> look(bool passage)
{
    std::string xml = R"(<animation><object name="q" texture="CONTENT" width="16" height="16">)";
    // Two keys at the same place give the look a length of 0.5 s without moving it. A steady look
    // gets no keys and so sets no time at which it ends.
    if (passage)
        xml += "<position time=\"0\" x=\"0\" y=\"0\"/><position time=\"" + std::to_string(passage_time) + "\" x=\"0\" y=\"0\"/>";
    xml += R"(</object><point name="content"/></animation>)";
    auto animation = from_source(xml);
    if (animation)
        animation->set_texture("CONTENT", plain(16, 16, 0xFF2080C0u));
    return animation;
}

bool is_passage(int state)
{
    // The phase alone is not enough: active_selection, active_deselection and completion have the
    // steady phase, yet each plays through and gives way to another look, so they are listed by
    // name.
    return items::presentation_phase(state) != items::phase_steady || state == items::active_selection ||
           state == items::active_deselection || state == items::completion;
}

// The animations of the folder "items", served by path for one test.
struct ItemsDrawer : ::testing::Test {
    std::map<std::string, std::shared_ptr<a3d::Animation>> files;
    gui::ImagesCache images;
    // Declared after images, which it is constructed from, so it is destroyed first.
    scene::ObjItemsDrawer drawer{images};
    std::shared_ptr<fw::MemoryImage> picture = plain(8, 8, 0xFFFFFFFFu);

    ItemsDrawer()
    {
        files["items/appearing.a3d"] = movement(true);
        files["items/disappearing.a3d"] = movement(false);
        for (int s = 0; s < items::presentation_states_num; ++s)
            files[std::string("items/") + items::presentation_state_name(s) + ".a3d"] = look(is_passage(s));
        // The loader is static, so it is shared by every cache in the program. It captures this
        // and must not outlive the fixture, which is why the destructor removes it. A path not in
        // files gives null, as for a missing file.
        gui::ImagesCache::set_animation_loader([this](const std::string& path) -> gui::ImagesCache::AnimationPtr {
            auto it = files.find(path);
            return it == files.end() ? nullptr : it->second;
        });
    }
    ~ItemsDrawer() override { gui::ImagesCache::set_animation_loader(nullptr); }

    void add(bool active) { drawer.add_item({[this] { return picture; }, "items"}, active); }
    // Far from every item, so that nothing is hovered.
    void run(float seconds) { drawer.update({-1000.f, -1000.f}, seconds); }
};

TEST(ObjItemLooks, GroupPhaseAndSelectionOfEveryLook)
{
    struct Case {
        int state;
        const char* name;
        int group, phase, selection;
    };
    // Groups are 0 inactive, 1 active, 2 complete; phases are 0 appearing, 1 steady, 2
    // disappearing. The last two rows name no look: 13 and -1 are out of range and get an empty
    // name with the values of plain inactive.
    const Case cases[] = {
        {items::active, "active", 1, 1, 0},
        {items::active_appearing, "active_appearing", 1, 0, 0},
        {items::active_disappearing, "active_disappearing", 1, 2, 0},
        {items::active_selected, "active_selected", 1, 1, 1},
        {items::active_selection, "active_selection", 1, 1, 2},
        {items::active_deselection, "active_deselection", 1, 1, 3},
        {items::inactive, "inactive", 0, 1, 0},
        {items::inactive_appearing, "inactive_appearing", 0, 0, 0},
        {items::inactive_disappearing, "inactive_disappearing", 0, 2, 0},
        {items::completion, "completion", 2, 1, 0},
        {items::complete, "complete", 2, 1, 0},
        {items::complete_appearing, "complete_appearing", 2, 0, 0},
        {items::complete_disappearing, "complete_disappearing", 2, 2, 0},
        {13, "", 0, 1, 0},
        {-1, "", 0, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.name, items::presentation_state_name(c.state)) << c.state;
        EXPECT_EQ(c.group, items::presentation_group(c.state)) << c.state;
        EXPECT_EQ(c.phase, items::presentation_phase(c.state)) << c.state;
        EXPECT_EQ(c.selection, items::selection_phase(c.state)) << c.state;
    }
}

TEST_F(ItemsDrawer, AnItemFliesOutSettlesAndIsSelectedUnderTheCursor)
{
    drawer.set_position({100.f, 100.f});
    add(true);
    ASSERT_EQ(1, drawer.items_num());
    EXPECT_EQ(items::active_appearing, drawer.item_presentation_state(0));
    EXPECT_TRUE(drawer.all_items_shown());
    // Half of the one-second flight covers 20 of the 40 units. The next 0.6 s brings the total to
    // 1.1 s, past the end, so the item settles at x = 140.
    run(0.5f);
    EXPECT_NEAR(100.f + flight / 2, drawer.item_position(0).x, 0.01f) << "half way out";
    run(0.6f);
    EXPECT_EQ(items::active, drawer.item_presentation_state(0));
    const Point2F settled = drawer.item_position(0);
    EXPECT_NEAR(100.f + flight, settled.x, 0.01f);

    // With dt 0 only the cursor changes, so hovering starts the selection at once. The passage
    // itself needs time: 0.6 s is longer than its 0.5 s, so the item reaches active_selected.
    // Moving away goes through deselection in the same way.
    drawer.update(settled, 0.f);
    EXPECT_EQ(items::active_selection, drawer.item_presentation_state(0));
    drawer.update(settled, passage_time + 0.1f);
    EXPECT_EQ(items::active_selected, drawer.item_presentation_state(0));
    run(0.f);
    EXPECT_EQ(items::active_deselection, drawer.item_presentation_state(0));
    run(passage_time + 0.1f);
    EXPECT_EQ(items::active, drawer.item_presentation_state(0));
}

TEST_F(ItemsDrawer, ItemsBecomeActiveAndCompleteInThePhaseOfTheirFlight)
{
    struct Case {
        float flown;  // seconds after adding
        bool back;    // sent back before the change
        int entered;  // look after item_enter_state
        int left;     // look after item_leave_state
    };
    // A change of group keeps the phase of the flight: 0.2 s into the one-second flight the item
    // is still appearing, and after 2 s it has settled. Only the settled item goes through the
    // completion look when it leaves; one in flight goes straight to the complete look of its
    // phase.
    const Case cases[] = {
        {0.2f, false, items::active_appearing, items::complete_appearing},
        {2.f, false, items::active, items::completion},
        {0.2f, true, items::active_disappearing, items::complete_disappearing},
    };
    for (const Case& c : cases) {
        scene::ObjItemsDrawer d(images);
        d.add_item({[this] { return picture; }, "items"}, false);
        // The item first gets 2 s to settle, so it is sent back from the end of its flight. The
        // seconds in flown then count from that turn, and 0.2 s leaves it still on its way back.
        if (c.back) {
            d.update({-1000.f, -1000.f}, 2.f);
            d.play_second_movement();
        }
        d.update({-1000.f, -1000.f}, c.flown);
        EXPECT_EQ(items::group_inactive, d.item_group(0));
        d.item_enter_state(0);
        EXPECT_EQ(c.entered, d.item_presentation_state(0)) << c.flown << " back " << c.back;
        d.item_enter_state(0);
        EXPECT_EQ(c.entered, d.item_presentation_state(0)) << "only an inactive item enters";
        d.item_leave_state(0);
        EXPECT_EQ(c.left, d.item_presentation_state(0)) << c.flown << " back " << c.back;
        EXPECT_EQ(items::group_complete, d.item_group(0));
        d.item_leave_state(0);
        EXPECT_EQ(c.left, d.item_presentation_state(0)) << "a complete item stays as it is";
    }
}

TEST_F(ItemsDrawer, AnItemIsDoneOnceItsCompletionHasPlayed)
{
    add(true);
    run(2.f);
    EXPECT_FALSE(drawer.item_is_done(0));
    // Leaving puts the item in the complete group at once, but it counts as done only when the 0.5
    // s completion passage is over.
    drawer.item_leave_state(0);
    EXPECT_EQ(items::completion, drawer.item_presentation_state(0));
    EXPECT_FALSE(drawer.item_is_done(0)) << "the completion still plays";
    run(passage_time + 0.1f);
    EXPECT_EQ(items::complete, drawer.item_presentation_state(0));
    EXPECT_TRUE(drawer.item_is_done(0));
}

TEST_F(ItemsDrawer, ItemsFlyBackAndOutAndLateItemsJoinThemAway)
{
    add(true);
    run(2.f);
    drawer.play_second_movement();
    EXPECT_EQ(items::active_disappearing, drawer.item_presentation_state(0));
    EXPECT_TRUE(drawer.all_items_shown()) << "still flying back";
    run(1.5f);
    EXPECT_FALSE(drawer.all_items_shown());

    // Added after the first item was sent away, so it takes the way back too, and from its end: it
    // is not shown even before its first update.
    add(true);
    EXPECT_EQ(items::active_disappearing, drawer.item_presentation_state(1)) << "a late item starts away";
    EXPECT_FALSE(drawer.all_items_shown());

    drawer.play_movements();
    EXPECT_EQ(items::active_appearing, drawer.item_presentation_state(0));
    EXPECT_EQ(items::active_appearing, drawer.item_presentation_state(1));
    EXPECT_TRUE(drawer.all_items_shown());
}

TEST_F(ItemsDrawer, ItemsSettleByAngleAroundTheOrigin)
{
    const float first = 0.25f, step = std::numbers::pi_v<float> / 2;
    drawer.set_position({200.f, 150.f});
    drawer.place_by_angle(first, step);
    for (int i = 0; i < 3; ++i)
        add(true);
    run(2.f);
    for (int i = 0; i < 3; ++i) {
        // The flight along x is turned by the item's angle. Item 0 at 0.25 radians ends about
        // (38.8, 9.9) from the origin, and each further item a quarter turn on.
        const float a = first + step * float(i);
        const Point2F p = drawer.item_position(i);
        EXPECT_NEAR(200.f + flight * std::cos(a), p.x, 0.01f) << i;
        EXPECT_NEAR(150.f + flight * std::sin(a), p.y, 0.01f) << i;
    }
    // No update follows, so the new origin shows in the positions without one.
    drawer.set_position({0.f, 0.f});
    EXPECT_NEAR(flight * std::cos(first), drawer.item_position(0).x, 0.01f) << "items follow the origin";
}

TEST_F(ItemsDrawer, ItemsSettleByHeightOnTheEllipseOrStayUnturnedWhenTheyDoNotFit)
{
    struct Case {
        float first, step, sx, sy;
        bool on_ellipse;
    };
    // In the first row the heights are 40 - 10 = 30 and 40 - 30 = 10. In the second the half axes
    // are 80 across and 20 along, and the heights are 20 and -10. In the third, 40 - 100 = -60
    // lies beyond the end at -40; in the fourth the width is zero.
    const Case cases[] = {
        {10.f, 20.f, 1.f, 1.f, true},
        {0.f, 30.f, 2.f, 0.5f, true},
        {100.f, 0.f, 1.f, 1.f, false},  // below the ellipse's bottom
        {10.f, 10.f, 0.f, 1.f, false},  // no ellipse
    };
    for (const Case& c : cases) {
        scene::ObjItemsDrawer d(images);
        d.place_by_y(c.first, c.step, c.sx, c.sy);
        for (int i = 0; i < 2; ++i)
            d.add_item({[this] { return picture; }, "items"}, true);
        d.update({-1000.f, -1000.f}, 2.f);
        for (int i = 0; i < 2; ++i) {
            const Point2F p = d.item_position(i);
            if (c.on_ellipse) {
                // The height is measured along the flight's own axis (x here), the
                // ellipse's other axis across it.
                const float across = p.y / (flight * c.sx), along = p.x / (flight * c.sy);
                EXPECT_NEAR(1.f, across * across + along * along, 1e-3f) << c.first << " item " << i;
                const float height = flight * c.sy - c.first - c.step * float(i);
                EXPECT_NEAR(height, p.x, 0.01f) << c.first << " item " << i;
                // Two points of the ellipse share a height, one on either side, and the one with
                // positive y is expected. The slack covers the tip, where y is 0, as for item 0 of
                // the second row.
                EXPECT_GE(p.y, -0.01f) << "the right half";
            } else {
                EXPECT_NEAR(flight, p.x, 0.01f) << "unturned " << c.first;
                EXPECT_NEAR(0.f, p.y, 0.01f) << "unturned " << c.first;
            }
        }
    }
}

TEST_F(ItemsDrawer, HitTestsFindTheFirstItemUnderThePoint)
{
    EXPECT_EQ(-1, drawer.item_at({0.f, 0.f})) << "no items";
    EXPECT_EQ(0, drawer.max_alpha_at({0.f, 0.f}));
    drawer.place_by_angle(0.f, 0.f); // both items on one spot
    add(true);
    add(true);
    run(2.f);
    const Point2F spot = drawer.item_position(0);
    EXPECT_EQ(0, drawer.item_at(spot));
    EXPECT_EQ(255, drawer.max_alpha_at(spot));
    // The square is 16 wide and holds the spot, so a point 30 to the right is outside it wherever
    // in the square the spot lies.
    EXPECT_EQ(-1, drawer.item_at({spot.x + 30.f, spot.y}));
    EXPECT_EQ(0, drawer.max_alpha_at({spot.x + 30.f, spot.y}));
    // The rectangle is given by its edges, so the width is the right edge [2] minus the left edge
    // [0].
    const auto box = drawer.item_rect(0);
    EXPECT_NEAR(16.f, box[2] - box[0], 0.5f);
    EXPECT_LE(box[0], spot.x);
    EXPECT_GE(box[2], spot.x);
}

TEST_F(ItemsDrawer, BadIndicesAndMissingFilesGiveEmptyAnswers)
{
    add(true);
    // One item exists, so 1 is the first index past the end. The getters give neutral answers, and
    // the two state changes only have to return without harm.
    for (int bad : {-1, 1, 7}) {
        EXPECT_EQ(items::group_inactive, drawer.item_group(bad));
        EXPECT_EQ(0.f, drawer.item_position(bad).x);
        EXPECT_EQ((std::array<float, 4>{0, 0, 0, 0}), drawer.item_rect(bad));
        EXPECT_FALSE(drawer.item_is_done(bad));
        drawer.item_enter_state(bad);
        drawer.item_leave_state(bad);
    }
    // The loader has no path in this folder and gives null for each one asked for. The item is
    // still added and counted.
    drawer.add_item({[this] { return picture; }, "nowhere"}, true);
    run(1.f);
    EXPECT_EQ(2, drawer.items_num());
    EXPECT_EQ(0, drawer.max_alpha_at(drawer.item_position(1))) << "an item without files shows nothing";
}

} // namespace
