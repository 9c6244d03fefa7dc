// An installed part's image flies from where the part stood onto the part's place in
// the compound object as the object's drawer shows it; the object leaves the part out
// until the image has landed, then lets it fade in while the image rests on it, and
// the object, its part's item and the level wait for the flight.
#include "game/level/tasks/compound_part_flight.h"

#include "game/logic/data/obj_reaction.h"
#include "game/logic/objects/game_action.h"
#include "game/scene/effects/gui_payloads.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/presentations/compound_out_part_drawer.h"
#include "game/scene/presentations/presentation_drawer_compound.h"
#include "game/scene/scene_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace level = korvo::game::level;
namespace scene = korvo::game::scene;
namespace logic = korvo::game::logic;
namespace math = korvo::math;
using korvo::test::image_of;

// A vase at (300, 200), its 40 x 30 picture's junction at (20, 10), lacking a 10 x 6 lid
// shifted (5, -20); the lid's supplier, an 8 x 8 shard, stands at (50, 60).
struct PartFlight : ::testing::Test {
    korvo::test::CompoundDrawersScope registered;
    korvo::test::ObjectImages images;
    korvo::test::VisibleThreshold threshold{128u};
    // Members are destroyed in reverse order, so the renderers and objects declared below go
    // before the desktop they were made with.
    korvo::test::SceneDesktop desktop;
    std::shared_ptr<logic::StaticObj> vase, shard;
    std::shared_ptr<scene::ObjRenderer> vase_renderer, shard_renderer;
    // Tests change these settings before install(), which passes this same object on to the
    // flight.
    std::shared_ptr<logic::ObjActionDataCompoundSetPart> data = std::make_shared<logic::ObjActionDataCompoundSetPart>();

    PartFlight()
    {
        images.images["vase"] = image_of(40, 30, [](int, int) { return 0xFFFF0000u; });
        images.images["lid"] = image_of(10, 6, [](int, int) { return 0xFF00FF00u; });
        images.images["shard"] = image_of(8, 8, [](int, int) { return 0xFF0000FFu; });
        auto whole = desktop.add_presentation("vase", "vase", {20, 10});
        whole->out_type = logic::presentation_data::out_compound;
        // With the vase at (300, 200) the shift puts the lid's corner at (305, 180); half of 10 x
        // 6 more gives the middle, (310, 183), where the image must land.
        whole->compound_out_data.parts = {{"lid", {5, -20}}};
        desktop.add_presentation("shard", "shard", {0, 0});
        vase = desktop.add_static("Vase", "vase", {300, 200}, 10);
        shard = desktop.add_static("Shard", "shard", {50, 60}, 12);
        // An 8 x 8 box at (50, 60) has its middle at (54, 64), the expected start of the flight.
        shard->edit_position().image_box = korvo::test::box_for(8, 8, 0, 0);
        vase_renderer = std::make_shared<scene::ObjRenderer>(desktop, vase);
        shard_renderer = std::make_shared<scene::ObjRenderer>(desktop, shard);
        // The flight finds the shard through this list; a test that leaves the shard's renderer
        // out gets a flight that cannot start.
        desktop.shown = {vase_renderer, shard_renderer};
        // A frame of no length updates both renderers once, before a test asks for lid() or builds
        // a flight on them.
        frame(0.f);
        data->part_index = 0;
        data->need_appear_compound_part_and_disappear_obj = true;
    }
    // Updates the scene's objects alone. Tests update the flight after it, so the flight sees the
    // lid as it stands in the same frame.
    void frame(float dt)
    {
        vase_renderer->update(dt);
        shard_renderer->update(dt);
    }
    std::unique_ptr<level::SetCompoundPartRenderer> install()
    {
        // The logic gets the part first and the flight is built before any further frame, so the
        // lid has no frame in which it could show ahead of its image.
        vase->set_compound_part(0);
        return std::make_unique<level::SetCompoundPartRenderer>(desktop,
                                                              logic::GameActionData_SetCompoundPart(vase, shard, data));
    }
    // Looks the drawer up anew at each call, because the vase's part drawers can be replaced, as
    // one test forces, and a stored reference would then dangle.
    scene::CompoundOutPartDrawer& lid()
    {
        auto compound = std::dynamic_pointer_cast<scene::PresentationDrawerCompound>(
            vase_renderer->drawer().presentation_drawer_curr());
        EXPECT_TRUE(compound);
        return compound->parts().at(0);
    }
    // Each question goes out with the answer true and a listener may turn it to false, so true
    // means that nobody objected. The payload is read right after sending, which relies on the
    // listeners answering during the call.
    bool answer(int id)
    {
        if (id == logic::game_action_scene_idle_query) {
            auto idle = std::make_shared<logic::GameActionData_Bool>(true);
            desktop.sender->send_packet(logic::GameAction(id, idle));
            return idle->value;
        }
        if (id == logic::game_action_compound_obj_part_query) {
            auto part = std::make_shared<scene::GameAction_CompoundObjPart_Bool>(vase.get(), 0, true);
            desktop.sender->send_packet(logic::GameAction(id, part));
            return part->flag;
        }
        // The questions about taking the object and about changing its state share this payload,
        // so every id not handled above ends here.
        auto takeable = std::make_shared<logic::GameActionData_IsObjTakeable>(std::make_pair(vase.get(), true));
        desktop.sender->send_packet(logic::GameAction(id, takeable));
        return takeable->value.second;
    }
    // Frames of the scene and the flight until the image has landed (at most 30 s).
    void fly(level::SetCompoundPartRenderer& flight)
    {
        for (int i = 0; i < 3000 && !flight.spot().arrived(); ++i) {
            frame(0.01f);
            flight.update(0.01f);
        }
        // ASSERT returns from fly() only; the test that called it carries on.
        ASSERT_TRUE(flight.spot().arrived());
    }
};

TEST_F(PartFlight, TheImageLandsOnTheMiddleOfThePartsPlaceInTheObject)
{
    ASSERT_EQ(vase->presentation_curr_stats().compound_parts_stats.size(), 1u);
    auto flight = install();
    ASSERT_TRUE(flight->spot().started());
    EXPECT_EQ(flight->spot().start(), math::Point2F(54, 64)) << "from the shard's middle";
    EXPECT_EQ(flight->get_plane(), shard_renderer->get_plane());
    // No item answers for the part here, so the plain level applies. A flight to an item is drawn
    // at flight_level_over_items instead.
    EXPECT_EQ(flight->get_level(), level::SetCompoundPartRenderer::flight_level);
    // The lid's picture lies at (305, 180) to (315, 186).
    EXPECT_EQ(flight->target(), math::Point2F(310, 183));
    fly(*flight);
    EXPECT_EQ(flight->spot().position(), math::Point2F(310, 183));
}

TEST_F(PartFlight, AGivenShiftReplacesThePartsPlace)
{
    // The shift counts from the vase's own position, not from the lid's place: (300 - 7, 200 + 4)
    // gives (293, 204).
    data->has_pos_shift_dst = true;
    data->pos_shift_dst = {-7, 4};
    auto flight = install();
    fly(*flight);
    EXPECT_EQ(flight->spot().position(), math::Point2F(293, 204));
}

TEST_F(PartFlight, ThePartStaysOutUntilTheImageLandsThenFadesInUnderIt)
{
    auto flight = install();
    EXPECT_EQ(lid().state(), scene::CompoundOutPartDrawer::waiting);
    frame(0.1f);
    EXPECT_FALSE(vase_renderer->drawer().contains({310, 183})) << "the lid is not drawn while it flies";
    for (int id : {logic::game_action_scene_idle_query, logic::game_action_compound_obj_part_query,
                   logic::game_action_is_obj_takeable, logic::game_action_may_change_obj_state})
        EXPECT_FALSE(answer(id)) << id;
    fly(*flight);
    // The spot arrives within one update and the flight acts on it in the next. fly() stops
    // between the two, so the part is still held back here.
    EXPECT_FALSE(answer(logic::game_action_compound_obj_part_query)) << "until the frame after landing";
    // Emptied so that the count below covers only what the landing adds.
    desktop.added.clear();
    flight->update(0.01f);
    EXPECT_TRUE(flight->arrived());
    EXPECT_TRUE(answer(logic::game_action_compound_obj_part_query));
    EXPECT_EQ(lid().state(), scene::CompoundOutPartDrawer::appearing);
    ASSERT_EQ(desktop.added.size(), 1u) << "the stars along the lid's outline";
    EXPECT_EQ(desktop.added[0]->get_level(), 11) << "one level above the vase";

    // The image rests on the lid until the lid is more than 150 of 255 in view, and
    // only then fades (at 255 a second): the flight ends no sooner than 150 / 255 + 1 s
    // after landing.
    float after_landing = 0.f;
    // Set when the image has finished while the lid is still at alpha 150 or less. The time check
    // alone could not tell whether the two fades ran in the right order.
    bool faded_while_dim = false;
    for (int i = 0; i < 400 && !flight->expired(); ++i) {
        frame(0.01f);
        flight->update(0.01f);
        after_landing += 0.01f;
        if (lid().appearance() && lid().appearance()->alpha() <= 150.f && flight->spot().finished())
            faded_while_dim = true;
        // About 0.21 s after landing the lid has reached an alpha near 54, well under 150, so the
        // image must still be resting and the level waiting.
        if (i == 20) {
            EXPECT_FALSE(answer(logic::game_action_scene_idle_query)) << "the level waits for the image";
        }
    }
    EXPECT_FALSE(faded_while_dim);
    // 150 / 255 is about 0.59 s, which with the one-second fade makes 1.59 s; the 0.05 taken off
    // allows for the steps of 0.01 s.
    EXPECT_GT(after_landing, 150.f / 255.f + 1.f - 0.05f);
    EXPECT_TRUE(flight->expired());
    EXPECT_TRUE(answer(logic::game_action_scene_idle_query));
    EXPECT_TRUE(answer(logic::game_action_is_obj_takeable));
    // From here the vase is updated without the flight, whose end must not hide the lid again.
    flight.reset();
    for (int i = 0; i < 100; ++i)
        frame(0.01f);
    EXPECT_TRUE(lid().is_shown()) << "the fade ran to its end";
    EXPECT_TRUE(vase_renderer->drawer().contains({310, 183}));
}

TEST_F(PartFlight, APartMadeAnewWhileTheImageRestsOnItDoesNotHoldTheImageForEver)
{
    auto flight = install();
    fly(*flight);
    flight->update(0.01f);
    ASSERT_EQ(lid().state(), scene::CompoundOutPartDrawer::appearing);
    // New drawing parameters make the vase's part drawers again, shown and with no fade.
    vase->edit_position().image_box.brightness = 0.2f;
    frame(0.01f);
    // A lid shown without a fade has no alpha that could climb past 150, so a flight waiting for
    // that number alone would rest here for ever.
    ASSERT_TRUE(lid().is_shown());
    // Three seconds leave ample room for the image's fade of one second.
    for (int i = 0; i < 300 && !flight->expired(); ++i) {
        frame(0.01f);
        flight->update(0.01f);
    }
    EXPECT_TRUE(flight->expired()) << "the image fades and the level may end";
    EXPECT_TRUE(answer(logic::game_action_scene_idle_query));
}

TEST_F(PartFlight, WithoutTheAppearanceThePartShowsWhenTheFlightEnds)
{
    data->need_appear_compound_part_and_disappear_obj = false;
    auto flight = install();
    fly(*flight);
    flight->update(0.01f);
    EXPECT_TRUE(flight->expired()) << "it ends on landing, without fading";
    EXPECT_TRUE(desktop.added.empty()) << "no stars";
    EXPECT_EQ(lid().state(), scene::CompoundOutPartDrawer::waiting);
    // The flight's destruction releases the part, not its expiry: the lid is still waiting on the
    // line above and shown on the line below.
    flight.reset();
    EXPECT_TRUE(lid().is_shown());
    frame(0.f);
    EXPECT_TRUE(vase_renderer->drawer().contains({310, 183}));
}

TEST_F(PartFlight, AFlightThatCannotStartHoldsNothingBackAndHidesNothing)
{
    // Without a renderer for the shard the flight has nothing to start from. It must count as
    // expired at once, and the lid, already set in the logic, must stay visible.
    desktop.shown = {vase_renderer};
    auto flight = install();
    EXPECT_FALSE(flight->spot().started());
    EXPECT_TRUE(flight->expired());
    EXPECT_TRUE(lid().is_shown());
    for (int id : {logic::game_action_scene_idle_query, logic::game_action_compound_obj_part_query,
                   logic::game_action_is_obj_takeable})
        EXPECT_TRUE(answer(id)) << id;
}

} // namespace
