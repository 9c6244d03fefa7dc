// A light source plays each flame for its random number of cycles before the next, the
// light's intensity follows the flame's curve, and a light switched off drops the flame
// at once and starts again from the first flame when switched on.
#include "game/scene/fire/obj_fire.h"

#include "game/scene/obj_interface.h"
#include "game/logic/data/light_source_data.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/level/position.h"
#include "game/logic/objects/shape.h"
#include "scene_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

namespace gui = korvo::game::gui;
namespace logic = korvo::game::logic;

TEST(FireCurve, IntensityIsInterpolatedAndHeldAtBothEnds)
{
    const std::map<float, float> curve{{0, 0.2f}, {1, 1}};
    struct Case {
        float time, intensity;
    };
    for (const Case c : {Case{-1, 0.2f}, Case{0, 0.2f}, Case{0.5f, 0.6f}, Case{1, 1}, Case{2, 1}})
        EXPECT_FLOAT_EQ(gui::interpolate_curve(curve, c.time), c.intensity) << c.time;
    EXPECT_EQ(gui::interpolate_curve({}, 3), 0);
}

// One light-source object whose catalogue answers are set by the test.
class Lamp : public gui::ObjInterface {
public:
    Lamp()
    {
        presentation->light_source = std::make_shared<logic::presentation_data::LightSource>();
        presentation->light_source->draw_order = logic::presentation_data::draw_above_obj;
    }
    bool expired() const override { return false; }
    korvo::StrDup obj_data_id() const override { return {}; }
    korvo::StrDup presentation_curr_name() const override { return {}; }
    korvo::StrDup shadow_data_id() const override { return {}; }
    const logic::Position& position() const override { return m_position; }
    const std::shared_ptr<logic::Shape>& obj_shape() const override { return m_shape; }
    bool light_source_on() const override { return on; }
    float animation_cycle_time() const override { return 0; }
    float animation_time() const override { return 0; }
    std::shared_ptr<logic::PresentationData> presentation_data() const override { return presentation; }
    std::shared_ptr<logic::LightSourcePresentationData> light_source_data() const override { return data; }
    const logic::ObjsDataManager* objs_data_manager() const override { return nullptr; }

    bool on = true;
    std::shared_ptr<logic::PresentationData> presentation = std::make_shared<logic::PresentationData>();
    std::shared_ptr<logic::LightSourcePresentationData> data = std::make_shared<logic::LightSourcePresentationData>();

private:
    logic::Position m_position;
    std::shared_ptr<logic::Shape> m_shape;
};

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
    lamp.data->animations_changing = {{1, 1}, {2, 3}};
    gui::ObjLightSourceDrawer light;
    // The fire's finished cycles at each change of flame.
    std::vector<std::pair<int, std::uint32_t>> changes;
    for (int step = 0; step < 80; ++step) {
        light.update(lamp, 0.25f);
        if (changes.empty() || changes.back().first != light.state_index())
            changes.push_back({light.state_index(), light.fire().cycles()});
    }
    ASSERT_GE(changes.size(), 5u);
    EXPECT_EQ(changes[0].first, 0);
    for (std::size_t i = 1; i < changes.size(); ++i) {
        const std::uint32_t played = changes[i].second - changes[i - 1].second;
        if (changes[i - 1].first == 0)
            EXPECT_EQ(played, 1u) << "change " << i;
        else
            EXPECT_TRUE(played == 2 || played == 3) << "change " << i << ": " << played;
        EXPECT_NE(changes[i].first, changes[i - 1].first);
    }

    lamp.on = false;
    light.update(lamp, 0.25f);
    EXPECT_EQ(light.state_index(), -1);
    EXPECT_EQ(light.intensity(), 0);
    EXPECT_FALSE(light.fire().loaded());
    lamp.on = true;
    light.update(lamp, 0.25f);
    EXPECT_EQ(light.state_index(), 0);
    EXPECT_TRUE(light.fire().loaded());
    EXPECT_GT(light.intensity(), 0.2f) << "the first flame's curve, a quarter into its cycle";
}

TEST(ObjLightSource, AFlameWithoutCurveLightsFullyAndOneWithoutFileLoadsNothing)
{
    korvo::test::ServedImages images;
    images.add("data\\Gui\\Objects/flame_a", 8, 8, 0xFFFFFFFFu);
    Lamp lamp;
    lamp.data->light_source_animations = {flame("flame_a")};
    gui::ObjLightSourceDrawer light;
    light.update(lamp, 0.1f);
    EXPECT_EQ(light.intensity(), 1);
    EXPECT_EQ(light.state_index(), 0);
    for (int i = 0; i < 20; ++i)
        light.update(lamp, 0.1f);
    EXPECT_EQ(light.state_index(), 0) << "one flame and no changes: it stays";

    Lamp missing;
    missing.data->light_source_animations = {flame("nowhere")};
    gui::ObjLightSourceDrawer dark;
    dark.update(missing, 0.1f);
    EXPECT_FALSE(dark.fire().loaded());
}

} // namespace
