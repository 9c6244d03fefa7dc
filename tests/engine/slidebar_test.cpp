// The skinned slide bar: its percent reads back what was set, dragging, clicking and
// the wheel report the value in percent, and a bar without its thumb image is not
// built.
#include "engine/gui/slidebar.h"
#include "engine/gui/widget_registry.h"

#include "engine/gui_widget_fixture.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

using korvo::engine::Slidebar;

class SlidebarInput : public korvo::test::WidgetQueue {
public:
    SlidebarInput()
    {
        resources.add_image("options/sound/thumb", korvo::test::solid_image(20, 20, 0xFFFFFFFFu));
        resources.add_image("options/sound/track", korvo::test::solid_image(200, 4, 0xFF808080u));
        resources.add_image("options/music/thumb", korvo::test::solid_image(20, 20, 0xFFFFFFFFu));
        make_skin(R"(<options><sound position="100;200" dimensions="200;20"/><music dimensions="200;20"/>
                     <broken dimensions="200;20"/></options>)");
        bar = std::make_unique<Slidebar>(&root, "options/sound");
        bar->set_on_change([this](double percent) { reported.push_back(percent); });
    }
    ~SlidebarInput() override { bar.reset(); }

    // The screen x of the thumb's middle at a value: the thumb travels 180 pixels.
    static int thumb_middle(double value) { return 100 + int(std::lround(value * 180)) + 10; }

    std::unique_ptr<Slidebar> bar;
    std::vector<double> reported;
};

TEST_F(SlidebarInput, percent_reads_back_what_was_set_rounded_to_the_nearest)
{
    for (int n = 0; n <= 100; ++n) {
        bar->set_percent(n);
        EXPECT_EQ(n, bar->percent()) << n;
    }
    struct Case {
        double value;
        int percent;
    };
    const Case cases[] = {
        {0.349, 35}, {0.344, 34}, {0.29, 29}, {0.994, 99}, {0.996, 100}, {1.5, 100}, {-0.25, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        bar->set_value(float(c.value));
        EXPECT_EQ(c.percent, bar->percent()) << c.value;
    }
    bar->set_percent(135);
    EXPECT_EQ(100, bar->percent());
    bar->set_percent(-3);
    EXPECT_EQ(0, bar->percent());
    EXPECT_TRUE(reported.empty()) << "values set from code are not reported";
}

TEST_F(SlidebarInput, dragging_clicking_and_the_wheel_report_percent)
{
    ASSERT_EQ(100, bar->m_x);
    ASSERT_EQ(20, bar->thumb_width());
    // Held at the thumb's middle and dragged half the way.
    button(platform::os::MessageType::button_down, 1, thumb_middle(0), 210);
    move(thumb_middle(0.5), 215);
    button(platform::os::MessageType::button_up, 0, thumb_middle(0.5), 215);
    step();
    ASSERT_FALSE(reported.empty());
    EXPECT_DOUBLE_EQ(50.0, reported.back());
    EXPECT_EQ(50, bar->percent());
    // A click on the track makes the thumb jump under the mouse; past the end it stops at 100.
    click(295, 210);
    step();
    EXPECT_DOUBLE_EQ(100.0, reported.back());
    wheel(-2, 150, 210);
    step();
    EXPECT_EQ(90, bar->percent());
    // With the keyboard (the click gave it): Home and Left at 0 say nothing more.
    const std::size_t before = reported.size();
    press(platform::os::vk::home);
    press(platform::os::vk::left);
    step();
    EXPECT_EQ(before + 1, reported.size());
    EXPECT_DOUBLE_EQ(0.0, reported.back());
}

TEST_F(SlidebarInput, a_bar_without_its_thumb_is_not_built_and_leaves_no_id_behind)
{
    auto& registry = korvo::engine::impl::SlidebarRegistry::instance();
    const int next = registry.next_id();
    try {
        Slidebar broken(&root, "options/broken");
        ADD_FAILURE() << "built without a thumb";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("Image resource not found: options/broken/thumb"))
            << e.what();
    }
    EXPECT_EQ(next, registry.next_id());
    EXPECT_EQ(1u, root.children().size()) << "only the bar of the fixture is in the root";

    // Without a track it is built; it reads its place from the skin (none: the corner).
    Slidebar music(&root, "options/music");
    EXPECT_FALSE(music.track_image());
    EXPECT_EQ(0, music.m_x);
    EXPECT_EQ(200, music.m_width);
    // A value for a bar that is gone reaches nobody.
    const int gone = music.id() + 1;
    {
        Slidebar later(&root, nullptr, nullptr);
        EXPECT_EQ(gone, later.id());
        later.set_on_change([](double) { ADD_FAILURE() << "a gone bar heard a value"; });
    }
    registry.listener().SliderVal(gone, 0.5);
    registry.listener().SliderVal(bar->id(), 0.25);
    EXPECT_EQ(std::vector<double>{25.0}, reported);
}

} // namespace
