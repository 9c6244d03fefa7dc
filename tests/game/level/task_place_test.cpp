// The place of an object to put in place, on the level's desktop: its outline where the
// object belongs, the answers to the place question, the tip's bursts and cursor, and the
// fade once the object is in place, the object's picture gliding onto its place while the
// level waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "desktop_fixture.h"
#include "game/level/desktop/desktop_renderers.h"
#include "game/fixtures/visible_alpha_scope.h"
#include "game/level/tasks/place_obj_renderer.h"
#include "game/logic/data/obj_data.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/objects/kinds.h"
#include "game/logic/tasks/obj_moving.h"
#include "game/logic/tasks/task_analysis.h"
#include "game/logic/tasks/task_element.h"
#include "game/scene/effects/gui_payloads.h"
#include "game/scene/obj_contours.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/stars/tip_stars.h"
#include "game/scene/scene_fixture.h"
#include "imaging/images/memory_image.h"
#include "base/log_capture.h"

namespace {

using namespace korvo::test;
using korvo::math::Point2F;

// A 20 x 20 vase (opaque but for a clear 4 x 4 corner at its top left) to carry from
// (100, 100) to the shelf's place at (300, 200); each picture's corner on its point.
class PlaceOnDesktop : public LevelDesktop {
protected:
    // The order matters: the picture is registered before the kinds that name it, both objects
    // exist before the manager that pairs them, and the manager is in the game before the place is
    // looked for. If no place was made by then, the pointer stays null, which each test checks
    // first.
    PlaceOnDesktop()
    {
        open();
        // Pixels (0, 0) to (3, 3) are fully transparent and the rest opaque white, so a hit test
        // that used only the picture's box would give a different answer in that corner.
        images.images["vase.png"] = image_of(20, 20, [](int x, int y) { return x < 4 && y < 4 ? 0u : 0xFFFFFFFFu; });
        vase = add_object("vase", {100.f, 100.f}, true);
        // Starts inactive: it marks where the vase belongs and becomes active only in
        // put_in_place().
        shelf_vase = add_object("shelf_vase", {300.f, 200.f}, false);
        element->items.push_back({});
        manager = std::make_shared<logic::TaskPlaceObjManager>(element, vase, shelf_vase);
        desktop->game().add_obj(manager);
        place = find_place();
        desktop->update_renderers(0.f);
    }
    // Registers a kind under the object's own name, so the vase and the shelf's vase are two kinds
    // sharing one picture. The object is fully set up before it joins the game.
    std::shared_ptr<logic::StaticObj> add_object(const std::string& name, Point2F at, bool active)
    {
        const logic::Name kind = korvo::test::add_one_look_kind(*desktop, name, name, "vase.png");
        auto obj = std::make_shared<logic::StaticObj>();
        obj->set_obj_data_id(kind);
        obj->set_name(korvo::StrDup(name));
        obj->set_position(logic::Position(0, 0, at, 10, active));
        obj->edit_position().image_box = box_for(20.f, 20.f, 10.f, 10.f);
        desktop->game().add_obj(obj);
        return obj;
    }
    // Returns the first place in the desktop's list, which is enough with a single pair, or null
    // when there is none.
    std::shared_ptr<level::TaskPlaceObjectRenderer> find_place() const
    {
        for (const auto& r : desktop->renderers().list())
            if (auto p = std::dynamic_pointer_cast<level::TaskPlaceObjectRenderer>(r))
                return p;
        return nullptr;
    }
    template <class T> int count_of() const { return korvo::test::count_renderers<T>(desktop->renderers().list()); }
    // Sends the question and reads the answer from the same query object, so the answer has to be
    // written before send_packet returns. Left unanswered, the weak pointer locks to null. With
    // both names empty, the point decides.
    std::shared_ptr<scene::BasicGameRenderer> ask(const char* appear, const char* moving, Point2F point = {0.f, 0.f})
    {
        auto query = std::make_shared<scene::GameAction_GetTaskPlaceObjRenderer>(korvo::StrDup(appear),
                                                                                 korvo::StrDup(moving));
        query->point = point;
        session->packet_sender().send_packet(logic::GameAction(logic::game_action_get_task_place_obj_renderer, query));
        return query->renderer.lock();
    }
    bool level_may_end()
    {
        // The value starts as true and the packet's receivers may change it, so if nobody objects
        // the level may end.
        auto idle = std::make_shared<logic::GameActionData_Bool>(true);
        session->packet_sender().send_packet(logic::GameAction(logic::game_action_scene_idle_query, idle));
        return idle->value;
    }
    // The object put in place, as the pair's manager does it.
    void put_in_place()
    {
        // The position is copied, changed and set back whole, so the shelf's vase appears at its
        // own point and not where the vase was dropped.
        auto appear_position = shelf_vase->position();
        appear_position.active = true;
        shelf_vase->set_position(appear_position);
        desktop->game().remove_obj(*vase);
        desktop->game().remove_obj(*manager);
        desktop->game().update(0.f); // the level lets them go
        // The fixture gives up its own references too; after this call a test must not use vase or
        // manager.
        vase.reset();
        manager.reset();
    }

    LogCapture log; // the test's skin gives no outline parameters
    ObjectImages images;
    VisibleAlphaScope alpha{128.f};
    std::shared_ptr<logic::TaskElementPlaceObjects> element = std::make_shared<logic::TaskElementPlaceObjects>();
    std::shared_ptr<logic::StaticObj> vase, shelf_vase;
    std::shared_ptr<logic::TaskPlaceObjManager> manager;
    // A shared reference, so a test can still read the place's state after the desktop has dropped
    // it.
    std::shared_ptr<level::TaskPlaceObjectRenderer> place;
};

TEST_F(PlaceOnDesktop, TheOutlineSurroundsTheObjectsPictureAtItsPlace)
{
    ASSERT_TRUE(place) << "every pair to put in place gets its place";
    ASSERT_TRUE(place->initialized());
    ASSERT_TRUE(place->contour_image());
    const int width = 3; // the outline's width when the skin has none
    // 20 + 2 * 3 = 26 pixels each way, which puts the outline image's corner at (297, 197).
    EXPECT_EQ(place->contour_image()->GetWidth(), 20 + 2 * width);
    EXPECT_EQ(place->contour_image()->GetHeight(), 20 + 2 * width);
    // The vase's picture on the shelf's point, the outline around it.
    EXPECT_EQ(place->target_position(), (Point2F{300.f - width, 200.f - width}));
    EXPECT_EQ(place->get_level(), level::TaskPlaceObjectRenderer::drawing_level);
    EXPECT_FALSE(place->expired());
    EXPECT_TRUE(level_may_end()) << "an open place holds nothing back";

    struct Case {
        const char* what;
        Point2F point;
        bool outline, with_picture;
    };
    // The band left of the picture covers x from 297 to 300, so 298.5 is on it. The point in the
    // clear corner is 3.5 pixels from the nearest opaque pixels, just beyond the outline's 3.
    const Case cases[] = {
        {"on the band left of the picture", {298.5f, 210.f}, true, true},
        {"on the picture's opaque middle", {310.f, 210.f}, false, true},
        {"in the picture's clear corner, away from the band", {300.5f, 200.5f}, false, false},
        {"well outside", {250.f, 200.f}, false, false},
        {"where the vase stands now", {110.f, 110.f}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(place->hit(c.point, false), c.outline);
        // With true, the picture's opaque pixels count as well as the outline.
        EXPECT_EQ(place->hit(c.point, true), c.outline || c.with_picture);
        // The question by point counts the outline only.
        EXPECT_EQ(ask("", "", c.point) == place, c.outline);
    }
}

TEST_F(PlaceOnDesktop, ThePlaceAnswersForItsOwnPairOnly)
{
    // Needed before the comparisons below: with a null place, an unanswered question would compare
    // equal and look like an answer.
    ASSERT_TRUE(place);
    struct Case {
        const char* appear;
        const char* moving;
        bool answers;
    };
    // An empty appear name leaves that side open, while the moving name must be that of the
    // carried object. The last row shows that the shelf's own name does not pass for it.
    const Case cases[] = {
        {"", "vase", true},
        {"shelf_vase", "vase", true},
        {"other_shelf", "vase", false},
        {"", "cup", false},
        {"shelf_vase", "shelf_vase", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.appear) + " / " + c.moving);
        EXPECT_EQ(ask(c.appear, c.moving) == place, c.answers);
    }
    // No renderer update follows, so the place must stop answering as soon as its pair is done.
    // The fixture still holds the place, so null here means no answer, not a destroyed renderer.
    put_in_place();
    EXPECT_EQ(ask("", "vase"), nullptr) << "a place whose pair is done is no answer";
}

TEST_F(PlaceOnDesktop, ATipBurstsStarsOnTheOutlineThenShowsTheTipCursorOverIt)
{
    ASSERT_TRUE(place);
    // Over the picture's opaque middle, so the cursor is on the place throughout.
    move(310, 210);
    desktop->game().set_play_time(0.f);
    desktop->show_tip_on_objs({{vase, logic::move_obj_action}});
    EXPECT_EQ(place->tip_bursts_left(), scene::tip_stars_times());
    // Weak pointers keep finished bursts countable without keeping them alive, and a new burst at
    // a reused address is not mistaken for an old one.
    std::vector<std::weak_ptr<scene::BasicGameRenderer>> bursts;
    const auto note_new_bursts = [&] {
        for (const auto& r : desktop->renderers().list()) {
            auto* stars = dynamic_cast<scene::TipStarsByContourRenderer*>(r.get());
            if (!stars || stars->for_object())
                continue; // the vase's own bursts
            bool known = false;
            for (const auto& b : bursts)
                known = known || b.lock() == r;
            if (!known)
                bursts.push_back(r);
        }
    };
    float t = 0.f;
    std::vector<std::string> cursors;
    // 26 steps of 0.1 s take the play time from 0 to 2.5, enough for bursts at about 0, 1 and 2
    // seconds.
    for (int step = 0; step <= 25; ++step) {
        desktop->game().set_play_time(t);
        // Reset before each update, so a cursor left by an earlier step cannot pass for this
        // step's.
        desktop->game().set_cursor(-1);
        desktop->update_renderers(0.1f);
        note_new_bursts();
        cursors.push_back(desktop->game().cursor());
        t += 0.1f;
    }
    EXPECT_EQ(int(bursts.size()), 3) << "one a second";
    // Step 15 is at 1.5 s, between the second burst and the third.
    EXPECT_NE(cursors[15], "hint") << "no tip cursor while bursts are still to come";
    EXPECT_EQ(cursors.back(), "hint");
    // With the tip only half charged, the same spot gives the other cursor.
    desktop->game().set_tip_progress(0.5f);
    desktop->game().set_cursor(-1);
    desktop->update_renderers(0.1f);
    EXPECT_EQ(desktop->game().cursor(), "hint_not_avail");
}

TEST_F(PlaceOnDesktop, AClickOnThePlaceShowsTheTipOnTheObjectToMoveOrSaysNoneIsAvailable)
{
    ASSERT_TRUE(place);
    struct Case {
        const char* what;
        float charge;
        int x, y;
        bool no_tip_tooltip, tip_shown;
    };
    // The point (310, 210) is inside the outline but not on it, so a click counts the picture too,
    // unlike the question by point. A click elsewhere gives neither tooltip nor tip.
    const Case cases[] = {
        {"charged, on the picture inside the outline", 1.f, 310, 210, false, true},
        {"half charged", 0.5f, 310, 210, true, false},
        {"charged, elsewhere", 1.f, 600, 600, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set for each row, so no row depends on the charge the previous click left.
        desktop->game().set_tip_progress(c.charge);
        move(c.x, c.y);
        desktop->update_renderers(0.f);
        // Cleared after the move and the update, so only what the click causes is checked.
        seen.clear();
        sounds.clear();
        session->packet_sender().send_packet(logic::GameAction(logic::game_action_scene_click));
        EXPECT_EQ(std::find(seen.begin(), seen.end(), int(logic::game_action_create_tooltip)) != seen.end(),
                  c.no_tip_tooltip);
        EXPECT_EQ(std::find(sounds.begin(), sounds.end(), "data/sound/game/tip") != sounds.end(), c.tip_shown);
    }
}

TEST_F(PlaceOnDesktop, ThePlacedObjectsPictureGlidesOntoItsPlaceAndFadesWhileTheLevelWaits)
{
    ASSERT_TRUE(place);
    // Dropped 12 pixels left of and 5 above the spot, well within the drop radius.
    auto at = vase->position();
    at.point = {288.f, 195.f};
    vase->set_position(at);
    // The place has to see the vase at its drop point now, because the vase is gone from the game
    // before the glide starts.
    desktop->update_renderers(0.f);
    desktop->update_renderers(0.f);
    sounds.clear();
    put_in_place();
    desktop->update_renderers(0.f);
    ASSERT_TRUE(place->disappearing());
    EXPECT_EQ(sounds, std::vector<std::string>{level::TaskPlaceObjectRenderer::disappearance_sound});
    EXPECT_EQ(place->moving_image_position(), (Point2F{288.f, 195.f})) << "where the vase was dropped";
    EXPECT_FALSE(level_may_end()) << "the picture is on its way";

    desktop->update_renderers(0.5f);
    const Point2F half = place->moving_image_position();
    // Half way after 0.5 s: 288 + 12 / 2 = 294 across and 195 + 5 / 2 = 197.5 down.
    EXPECT_NEAR(half.x, 294.f, 0.1f);
    EXPECT_NEAR(half.y, 197.5f, 0.1f);
    EXPECT_FALSE(level_may_end());
    EXPECT_EQ(sounds.size(), 1u) << "the sound plays once";

    // 1.1 s in total, past the end of the glide; the picture must stop exactly on its place and
    // not overshoot.
    desktop->update_renderers(0.6f);
    EXPECT_EQ(place->moving_image_position(), (Point2F{300.f, 200.f})) << "on its place";
    EXPECT_TRUE(place->expired());
    EXPECT_EQ(count_of<level::TaskPlaceObjectRenderer>(), 0) << "the desktop lets the place go";
    EXPECT_TRUE(level_may_end());
}

} // namespace
