// A light source plays each flame for its random number of cycles before the next, the
// light's intensity follows the flame's curve, and a light switched off drops the flame
// at once and starts again from the first flame when switched on.
#include "game/scene/fire/obj_fire.h"

#include "game/scene/obj_interface.h"
#include "game/logic/data/light_source_data.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/level/position.h"
#include "game/logic/objects/shape.h"
#include "lamp_obj.h"
#include "scene_test_support.h"
#include "scene_fixture.h"
#include "skin_files.h"
#include "engine/button_fixture.h"
#include "support/cheating_switch.h"
#include "base/log_capture.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "game/gui/images_cache.h"
#include "engine/gui/animation_spot.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

namespace scene = korvo::game::scene;
namespace logic = korvo::game::logic;

TEST(FireCurve, IntensityIsInterpolatedAndHeldAtBothEnds)
{
    // The curve runs from 0.2 at time 0 to 1 at time 1, so 0.5 gives 0.2 + 0.5 × 0.8 = 0.6. Times
    // -1 and 2 lie outside the keys and take the value of the nearest one.
    const std::map<float, float> curve{{0, 0.2f}, {1, 1}};
    struct Case {
        float time, intensity;
    };
    for (const Case c : {Case{-1, 0.2f}, Case{0, 0.2f}, Case{0.5f, 0.6f}, Case{1, 1}, Case{2, 1}})
        EXPECT_FLOAT_EQ(scene::interpolate_curve(curve, c.time), c.intensity) << c.time;
    // An empty curve gives 0 here, although a flame without a curve burns at full intensity. The
    // drawer has to tell that case apart before it asks for the curve's value.
    EXPECT_EQ(scene::interpolate_curve({}, 3), 0);
}

using Lamp = korvo::test::LampObj;

// Each flame gets a play time of 1, so four updates of 0.25 make one cycle. Leaving out the curve
// leaves the key map empty.
logic::LightSourceAnimation flame(const char* file, logic::ValueTimeKeys curve = {})
{
    logic::LightSourceAnimation a;
    a.file_name = file;
    a.play_time = 1;
    a.lighting_animation = std::move(curve);
    return a;
}

TEST(ObjLightSource, EachFlamePlaysItsCyclesThenTheNextOne)
{
    korvo::test::ServedImages images;
    images.add("data\\Gui\\Objects/flame_a", 8, 8, 0xFFFFFFFFu);
    images.add("data\\Gui\\Objects/flame_b", 8, 8, 0xFFFFFFFFu);
    korvo::test::SeededRandom seeded(3);
    Lamp lamp;
    lamp.data->light_source_animations = {flame("flame_a", {{0, 0.2f}, {1, 1}}), flame("flame_b")};
    // The pairs go by index with the flames above and bound the random number of cycles: the first
    // flame plays exactly one, the second two or three.
    lamp.data->animations_changing = {{1, 1}, {2, 3}};
    scene::ObjLightSourceDrawer light;
    // The fire's finished cycles at each change of flame.
    std::vector<std::pair<int, std::uint32_t>> changes;
    // Eighty steps of 0.25 make 20 s. The longest round is 1 + 3 cycles of one second, so there is
    // time for several rounds and well over the five entries asked for below.
    for (int step = 0; step < 80; ++step) {
        light.update(lamp, 0.25f);
        // The first pass finds the list empty and records the starting flame. After that an entry
        // is added when the index differs from the last one noted.
        if (changes.empty() || changes.back().first != light.state_index())
            changes.push_back({light.state_index(), light.fire().cycles()});
    }
    ASSERT_GE(changes.size(), 5u);
    EXPECT_EQ(changes[0].first, 0);
    for (std::size_t i = 1; i < changes.size(); ++i) {
        // An entry is taken when its flame begins, so the difference between two neighbours is
        // what the earlier flame played. This relies on cycles() counting on across a change of
        // flame; a counter that started over would make the unsigned subtraction wrap.
        const std::uint32_t played = changes[i].second - changes[i - 1].second;
        if (changes[i - 1].first == 0)
            EXPECT_EQ(played, 1u) << "change " << i;
        else
            EXPECT_TRUE(played == 2 || played == 3) << "change " << i << ": " << played;
        EXPECT_NE(changes[i].first, changes[i - 1].first);
    }

    lamp.on = false;
    // The lamp is switched off in the middle of the run, and a single update must be enough to
    // drop the flame: no index, no light and no loaded picture.
    light.update(lamp, 0.25f);
    EXPECT_EQ(light.state_index(), -1);
    EXPECT_EQ(light.intensity(), 0);
    EXPECT_FALSE(light.fire().loaded());
    lamp.on = true;
    light.update(lamp, 0.25f);
    EXPECT_EQ(light.state_index(), 0);
    EXPECT_TRUE(light.fire().loaded());
    // One step of 0.25 into the curve gives 0.2 + 0.25 × 0.8 = 0.4. A value above 0.2 shows that
    // the flame has already moved on from its first key within the update that started it.
    EXPECT_GT(light.intensity(), 0.2f) << "the first flame's curve, a quarter into its cycle";
}

TEST(ObjLightSource, AFlameWithoutCurveLightsFullyAndOneWithoutFileLoadsNothing)
{
    korvo::test::ServedImages images;
    images.add("data\\Gui\\Objects/flame_a", 8, 8, 0xFFFFFFFFu);
    Lamp lamp;
    lamp.data->light_source_animations = {flame("flame_a")};
    scene::ObjLightSourceDrawer light;
    light.update(lamp, 0.1f);
    EXPECT_EQ(light.intensity(), 1);
    EXPECT_EQ(light.state_index(), 0);
    // Two more seconds take the flame past the end of its cycle, where a change would come if
    // there were one.
    for (int i = 0; i < 20; ++i)
        light.update(lamp, 0.1f);
    EXPECT_EQ(light.state_index(), 0) << "one flame and no changes: it stays";

    Lamp missing;
    // No picture is served under this name, and the update has to get through that without a
    // flame.
    missing.data->light_source_animations = {flame("nowhere")};
    scene::ObjLightSourceDrawer dark;
    dark.update(missing, 0.1f);
    EXPECT_FALSE(dark.fire().loaded());
}

// A flame's picture holds its frames one row each: a 4-row picture plays four frames of a
// quarter of its height, through the desktop's images cache; the flame's box is where its
// frame is drawn.
TEST(ObjLightSource, AFlamesRowsAreItsFrames)
{
    korvo::test::ObjectImages images;
    images.images["torch"] = korvo::test::image_of(10, 40, [](int, int) { return 0xFFFFFFFFu; });
    // images_cache() is const but hands out a pointer to a cache that can be changed, hence the
    // mutable member. The desktop is made anew for each case, so no picture cut for one row count
    // is left for the next.
    struct Desktop : korvo::test::SceneDesktop {
        korvo::game::gui::ImagesCache* images_cache() const override { return &cache; }
        mutable korvo::game::gui::ImagesCache cache;
    };
    struct Case {
        int rows;
        int frames, frame_h;
    };
    // The picture is 40 high, so four rows give frames of 40 / 4 = 10, and one row gives a single
    // frame of the full 40.
    for (const Case c : {Case{4, 4, 10}, Case{1, 1, 40}}) {
        SCOPED_TRACE(c.rows);
        images.loads.clear();
        Desktop desktop;
        Lamp first, second;
        for (Lamp* lamp : {&first, &second}) {
            auto torch = flame("torch");
            torch.num_rows = c.rows;
            lamp->data->light_source_animations = {torch};
        }
        scene::ObjLightSourceDrawer one(&desktop), two(&desktop);
        one.update(first, 0.1f);
        // The second lamp asks the same cache for the same picture after the first has used it.
        // Its frame count must come out equal, so using a picture once must not alter what the
        // next flame gets.
        two.update(second, 0.1f);
        const auto& spot = one.fire().spot();
        ASSERT_TRUE(spot);
        EXPECT_EQ(spot->frame_count(), c.frames);
        EXPECT_EQ(spot->frame_rect().height, c.frame_h);
        ASSERT_TRUE(two.fire().spot());
        EXPECT_EQ(two.fire().spot()->frame_count(), c.frames);
        // The box has the size of one frame and not of the whole picture: the full width of 10 and
        // the height of one row.
        const korvo::math::RectF box = one.fire().box();
        EXPECT_FLOAT_EQ(box.right - box.left, 10.f);
        EXPECT_FLOAT_EQ(box.bottom - box.top, float(c.frame_h));
    }
    EXPECT_EQ(scene::ObjFireDrawer().box(), korvo::math::RectF()) << "no flame: no box";
}

} // namespace
