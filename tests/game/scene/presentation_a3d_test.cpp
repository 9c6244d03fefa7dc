// A scene animation holds back the end of the level only until it has played for the
// level's minimum time, counted across its loops: a loop shorter than the minimum must
// not hold the level for ever.
#include "game/scene/presentations/presentation_drawer_a3d.h"

#include "a3d_source.h"
#include "game/scene/game_interface.h"
#include "game/gui/images_cache.h"
#include "game/logic/data/presentation_data.h"
#include "engine/a3d/animation_render.h"
#include "engine/a3d/scene.h"
#include "base/log_capture.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/obj_shape.h"
#include "game/logic/objects/game_action.h"
#include "scene_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace scene = korvo::game::scene;
namespace a3d = korvo::engine::a3d;

// The object's x runs from 0 at time 0 to 10 at time 2, which makes the animation two seconds
// long; the two variants differ only in the loop attribute. A source that does not parse is a
// non-fatal failure here and the pointer is still returned, so a caller that needs the animation
// has to check it.
std::shared_ptr<a3d::Animation> two_second_animation(bool looping)
{
    // The first piece leaves the object's opening tag unclosed, so that the choice below can close
    // it with or without the loop attribute.
    const std::string xml = std::string(R"(<animation><object name="q" texture="t" width="16" height="16")")
                            + (looping ? R"( loop="repeat">)" : ">") +
                            R"(<position time="0" x="0" y="0"/><position time="2" x="10" y="0"/></object></animation>)";
    std::string error;
    auto animation = korvo::tools::animation_from_source(xml, error);
    EXPECT_TRUE(animation) << error;
    return animation;
}

// The loader is static in ImagesCache and so shared by all tests. The destructor takes it out
// again, or it would go on using a destroyed object. It sets null, not the former loader, so two
// of these must not be alive at once.
struct ServedAnimation {
    explicit ServedAnimation(bool looping) : animation(two_second_animation(looping))
    {
        // Every path gets the same animation, whatever file name the presentation has. The
        // function keeps this, so the object must stay where it was built.
        korvo::game::gui::ImagesCache::set_animation_loader([this](const std::string&) { return animation; });
    }
    ~ServedAnimation() { korvo::game::gui::ImagesCache::set_animation_loader(nullptr); }
    std::shared_ptr<a3d::Animation> animation;
};

struct LevelWithMinimum : scene::GameInterfaceDummy {
    float level_marking_value() const override { return 5; }
};

TEST(PresentationA3D, AnAnimationHoldsTheLevelUntilItEndsOrHasPlayedTheMinimumAcrossItsLoops)
{
    struct Step {
        float until;
        bool holds;
    };
    struct Case {
        const char* name;
        bool looping;
        std::vector<Step> steps;
    };
    // The two-second loop passes its end at 2 and 4 without letting go, because the played time is
    // added up over the loops. The single run lets go just after 2, although the minimum is 5: it
    // has ended and there is nothing more to wait for.
    const std::vector<Case> cases = {
        {"a loop shorter than the minimum", true, {{1, true}, {3, true}, {4.9f, true}, {5.1f, false}, {13, false}}},
        {"a single run shorter than the minimum", false, {{1, true}, {1.9f, true}, {2.1f, false}, {6, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServedAnimation served(c.looping);
        ASSERT_TRUE(served.animation);
        auto data = std::make_shared<korvo::game::logic::PresentationData>();
        data->file_name = "lamp";
        data->out_type = korvo::game::logic::presentation_data::out_animation_3d;
        scene::PresentationDrawerA3D drawer;
        drawer.presentation_data = data;
        LevelWithMinimum level;
        float now = 0;
        for (const Step& step : c.steps) {
            // The times in until count from the start and now is not reset, so going from 1 to 3
            // takes twenty more updates. Steps of 0.1 do not add up exactly in float; the small
            // tolerance keeps a sum just under the goal from causing one update too many.
            while (now < step.until - 1e-4f) {
                drawer.on_update(level, 0.1f, nullptr);
                now += 0.1f;
            }
            ASSERT_TRUE(drawer.animation());
            EXPECT_EQ(drawer.holds_level_end(), step.holds) << "after " << now << " s";
        }
        // The last step of both cases left the drawer no longer holding the level, so a true
        // answer after this call can only come from the restart.
        drawer.on_activated();
        EXPECT_TRUE(drawer.holds_level_end()) << "shown again, it plays again";
    }
}

} // namespace

namespace {

TEST(PresentationA3D, ATorchDependentAnimationShowsAsMuchAsTheTorchCoversItsObject)
{
    using korvo::math::RectF;
    struct Case {
        const char* what;
        RectF obj, torch;
        bool additive;
        fw::Color color;
    };
    const RectF obj{0, 0, 300, 200};
    // The share is not taken of the object's area: a torch inside covers 10000 of its 60000 square
    // units and still gives the full 255. Half over the edge, 5000 of the torch's own 10000 lie on
    // the object, and half of 255 is cut to 127. Plain drawing puts the share into alpha and keeps
    // white; additive drawing puts it into the colour channels and keeps alpha at 255.
    const Case cases[] = {
        {"the torch inside the object", obj, {50, 50, 150, 150}, false, fw::Color(255, 255, 255, 255)},
        {"half over the edge", obj, {250, 50, 350, 150}, false, fw::Color(255, 255, 255, 127)},
        {"half over the edge, additive", obj, {250, 50, 350, 150}, true, fw::Color(127, 127, 127, 255)},
        {"apart", obj, {400, 50, 500, 150}, false, fw::Color(255, 255, 255, 0)},
        {"an object of no size", {10, 10, 10, 10}, {0, 0, 100, 100}, false, fw::Color(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        const fw::Color got = scene::torch_overlap_color(c.obj, c.torch, c.additive);
        EXPECT_EQ(got.ToInt(), c.color.ToInt()) << c.what;
    }
}


TEST(PresentationA3D, WithoutTheNamedObjectATorchDependentAnimationStaysInvisible)
{
    ServedAnimation served(true);
    auto data = std::make_shared<korvo::game::logic::PresentationData>();
    // The dependence names a chest that this level does not have. The animation itself is served
    // as usual, so it is the missing object that makes the colour fully transparent.
    data->color_dependence = std::make_shared<korvo::game::logic::presentation_data::ColorDependence>();
    data->color_dependence->obj_data_id = korvo::StrDup("chest");
    scene::PresentationDrawerA3D drawer;
    drawer.presentation_data = data;
    scene::GameInterfaceDummy level; // it has no object of that name
    drawer.on_update(level, 0.1f, nullptr);
    EXPECT_EQ(drawer.color().ToInt(), fw::Color(0, 0, 0, 0).ToInt());

    // The test and the drawer share the data, so the drawer sees the dependence go. The colour is
    // worked out anew at the update and does not stay at its earlier zero.
    data->color_dependence.reset();
    drawer.on_update(level, 0.1f, nullptr);
    EXPECT_EQ(drawer.color().ToInt(), fw::Color(255, 255, 255, 255).ToInt()) << "no dependence: white";
}

// A level with a chest drawn at (50, 60), 8 x 8, and a torch the test places.
struct TorchOverChest : korvo::test::SceneDesktop {
    // Null is the answer for any other name, and also for "chest" until the renderer has been set.
    // The pointer belongs to that renderer and is good only as long as the level keeps it.
    scene::ObjDrawer* obj_drawer(korvo::StrDup name) const override
    {
        return name.str() == "chest" && chest ? &chest->drawer() : nullptr;
    }
    LightSourceImage light_source_image() const override { return torch; }
    std::shared_ptr<scene::ObjRenderer> chest;
    LightSourceImage torch;
};

TEST(PresentationA3D, ATorchDependentAnimationFollowsTheTorchOverItsObject)
{
    korvo::test::ObjectImages images;
    korvo::test::VisibleThreshold threshold{128u};
    images.images["chest.png"] = korvo::test::image_of(8, 8, [](int, int) { return 0xFF806040u; });
    TorchOverChest level;
    level.add_presentation("chest", "chest.png");
    auto chest = level.add_static("chest", "chest", {50, 60});
    chest->edit_position().image_box = korvo::test::box_for(8, 8, 0, 0);
    level.chest = std::make_shared<scene::ObjRenderer>(level, chest);
    level.chest->update(0.f);

    ServedAnimation served(true);
    auto data = std::make_shared<korvo::game::logic::PresentationData>();
    data->color_dependence = std::make_shared<korvo::game::logic::presentation_data::ColorDependence>();
    data->color_dependence->obj_data_id = korvo::StrDup("chest");
    scene::PresentationDrawerA3D drawer;
    drawer.presentation_data = data;

    level.torch.image = std::make_shared<fw::MemoryImage>(8, 8);
    level.torch.size = {8, 8};
    // The chest covers x from 50 to 58 and the torch 54 to 62, both 8 high from y 60. They share 4
    // x 8 = 32 of the torch's 64 pixels, half of it, hence the alpha of 127.
    level.torch.position = {54, 60}; // over the chest's right half
    drawer.on_update(level, 0.1f, nullptr);
    EXPECT_EQ(drawer.color().ToInt(), fw::Color(255, 255, 255, 127).ToInt());

    // Size and position stay as they were, so the missing image alone has to make the colour zero.
    // The log is opened after the first update, so the message can come only from the second.
    level.torch.image.reset();
    korvo::test::LogCapture log;
    drawer.on_update(level, 0.1f, nullptr);
    EXPECT_EQ(drawer.color().ToInt(), fw::Color(0, 0, 0, 0).ToInt()) << "no torch: nothing shows";
    EXPECT_NE(log.text().find("torch.image"), std::string::npos);
}

} // namespace

namespace {

// The timing an a3d look answers is its animation's, as an image look's is its frames': the
// length, the time and whether it has played. An object whose a3d look has played tells the
// logic so (its reactions wait for it), and a flame that follows the object reads the same
// clock through the object's interface.
TEST(PresentationA3D, ItsTimingIsItsAnimationsAndAnObjectWhoseAnimationPlayedSaysSo)
{
    korvo::test::VisibleThreshold threshold{128u};
    // The registration is shared by all tests, so it is undone on leaving. Being declared before
    // the level and the renderer, this object is destroyed after them, and the drawers stay
    // registered for as long as anything here may use them.
    struct A3dDrawersScope {
        A3dDrawersScope() { scene::register_a3d_presentation_drawer(); }
        ~A3dDrawersScope() { scene::reset_presentation_drawers(); }
    } registered;
    ServedAnimation served(false); // two seconds, played once
    korvo::test::SceneDesktop level;
    auto look = level.add_presentation("swing", "swing");
    look->out_type = korvo::game::logic::presentation_data::out_animation_3d;
    auto lamp = level.add_static("lamp", "swing", {100, 100});
    auto renderer = std::make_shared<scene::ObjRenderer>(level, lamp);
    level.shown.push_back(renderer);
    int played = 0;
    korvo::game::logic::GamePacketClient listener(level.sender.get());
    // The subscription comes before the first update, so no action can be missed. The function
    // writes to played, which is declared before the listener and so outlives it.
    listener.subscribe(korvo::game::logic::game_action_obj_animation_played,
                       [&](const korvo::game::logic::GameAction&) { ++played; });

    struct Step {
        float until;
        float time;
        bool has_played;
    };
    // Quarter-second frames add up exactly: at 2 s the animation is at its end, not past it.
    const Step steps[] = {{0.5f, 0.5f, false}, {1.75f, 1.75f, false}, {2.0f, 2.0f, false}, {2.5f, 2.5f, true}};
    float now = 0;
    renderer->update(0.f);
    for (const Step& s : steps) {
        while (now < s.until - 1e-4f) {
            renderer->update(0.25f);
            now += 0.25f;
        }
        SCOPED_TRACE(now);
        const auto drawer = renderer->drawer().presentation_drawer_curr();
        // The cast shows that the registered a3d drawer was chosen for this output type; the
        // timing read below is then that drawer's.
        ASSERT_TRUE(std::dynamic_pointer_cast<scene::PresentationDrawerA3D>(drawer));
        EXPECT_FLOAT_EQ(scene::presentation_animation_length(*drawer), 2.f);
        EXPECT_NEAR(scene::presentation_animation_time(*drawer), s.time, 1e-3f);
        EXPECT_EQ(scene::presentation_animation_has_played(*drawer), s.has_played);
        EXPECT_NEAR(renderer->obj_interface().animation_time(), s.time, 1e-3f) << "what a flame on the lamp follows";
        EXPECT_FLOAT_EQ(renderer->obj_interface().animation_cycle_time(), 2.f);
        // The action is tested only for having been sent, not for how often.
        EXPECT_EQ(played > 0, s.has_played) << "the played action";
    }
}

TEST(PresentationA3D, AnA3dLookWithoutItsAnimationCountsAsPlayedOnceItTriedToLoad)
{
    // The loader is in place but answers null for every path, which is how a missing animation
    // looks to the drawer.
    struct NoAnimations {
        NoAnimations()
        {
            korvo::game::gui::ImagesCache::set_animation_loader(
                [](const std::string&) { return std::shared_ptr<a3d::Animation>(); });
        }
        ~NoAnimations() { korvo::game::gui::ImagesCache::set_animation_loader(nullptr); }
    } none;
    auto data = std::make_shared<korvo::game::logic::PresentationData>();
    data->file_name = "gone";
    data->out_type = korvo::game::logic::presentation_data::out_animation_3d;
    scene::PresentationDrawerA3D drawer;
    drawer.presentation_data = data;
    korvo::test::LogCapture log;
    // Before the first update nothing has tried to load, so the answer must be no: a yes here
    // would end the wait for an animation that may still come.
    EXPECT_FALSE(scene::presentation_animation_has_played(drawer)) << "not loaded yet";
    scene::GameInterfaceDummy level;
    drawer.on_update(level, 0.1f, nullptr);
    // One update is enough to find that the animation is missing. From then on it counts as played
    // with a length of 0, so whatever waits for its end is not held for ever.
    EXPECT_TRUE(scene::presentation_animation_has_played(drawer)) << "nothing is left to wait for";
    EXPECT_EQ(scene::presentation_animation_length(drawer), 0.f);
}

} // namespace
