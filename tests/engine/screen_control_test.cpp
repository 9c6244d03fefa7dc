// The root control of a screen: backgrounds from the skins, heat-map clicks, the grey
// overlay of a covered screen, and pictures of screens and of the window.
#include "a3d_source.h"
#include "framework/app_base.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "framework/resource_image.h"
#include "framework/widget.h"
#include "framework/widget_manager.h"
#include "engine/a3d/animation_render.h"
#include "engine/a3d/scene.h"
#include "engine/a3d_resource.h"
#include "engine/gui/basic_screen.h"
#include "engine/gui/engine_screen_system.h"
#include "engine/gui/events.h"
#include "engine/gui/inactive_screen_drawer.h"
#include "engine/gui/input_processor.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/screen_snapshot.h"
#include "engine/gui/skin.h"
#include "engine/properties/property_registry.h"
#include "resources/group_resource_manager.h"

#include "support/current_folder.h"
#include "support/temp_dir.h"
#include "support/tga_image.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace korvo::engine;

using korvo::test::solid_tga;

// Both are ARGB words with alpha in the top byte, so blue is opaque with its low byte full. white
// is also what draw_at fills the target with, so a white pixel means that nothing was drawn there.
constexpr std::uint32_t white = 0xFFFFFFFFu, blue = 0xFF0000FFu;

// The shift picks the byte: 16 gives red, 8 green, 0 blue. For 0xFFC86432 and 16 the shift leaves
// 0xFFC8, and the mask keeps 0xC8, which is 200.
std::uint32_t channel(std::uint32_t argb, int shift) { return (argb >> shift) & 255u; }

// Puts the skin slots back however the test ends.
struct SkinsGuard {
    // The body runs before the two strings are destroyed, so the kept names can still be read
    // here. The click reporter is cleared too, because the heat-map test installs a lambda that
    // refers to a vector local to that test.
    ~SkinsGuard()
    {
        destroy_common_skin();
        destroy_skin();
        set_common_skin_file(common);
        set_skin_file(app);
        set_heatmap_click_reporter(nullptr);
    }
    // Read when the guard is constructed. The fixture holds the guard as a member, so this happens
    // before the fixture's constructor body puts its own file names in place.
    std::string common = common_skin_file();
    std::string app = skin_file();
};

// A screen that fills its control with one colour.
struct ColourScreen : BasicScreen {
    ColourScreen(const std::string& path, fw::Color c) : BasicScreen(path), colour(c) {}
    void on_screen_control_draw(fw::Graphics& g) override
    {
        // The size is read at draw time, so the fill follows a control that was resized after the
        // screen was made. Pixels outside it keep what the target held.
        g.SetColor(colour);
        const auto size = control().dimensions();
        g.FillRect(0, 0, size.x, size.y);
    }
    void on_select() override { ++selects; }
    fw::Color colour;
    int selects = 0;
};

// A data folder with a common skin and an application skin over it, a cache that
// loads images and a3d animations, and a screen system on its own widget manager.
class ScreenControls : public ::testing::Test {
protected:
    // The skins name their files by relative paths such as "data/bg.tga", while the files are
    // written under the temporary folder; that is why the current-folder member is built from that
    // folder's path.
    ScreenControls() : here(dir.path()), cache_guard(&cache)
    {
        fw::register_resource_loaders(cache);
        cache.register_loader(a3d_type(), std::make_shared<ResourceA3dLoader>());
        std::filesystem::create_directories(dir / "data");
        // The 4 x 2 size matters: it is the size that a control without one is expected to take
        // over.
        dir.write_file("data/bg.tga", solid_tga(4, 2, blue));
        std::string error;
        auto animation = korvo::tools::animation_from_source(R"(<animation>
  <object name="q" texture="t" width="16" height="8"><position time="0" x="0" y="0"/><position time="1" x="0" y="0"/></object>
</animation>)",
                                                             error);
        // The && keeps a failed parse from being dereferenced, and the error text is printed
        // instead. A fatal ASSERT cannot be used here, since it returns from the function and a
        // constructor does not allow that.
        EXPECT_TRUE(animation && korvo::tools::write_animation_file(*animation, (dir / "data/anim.a3d").string())) << error;
        // Each child of menu is one case, reached by a path such as "menu/covered". With an
        // alpha_inc_time of 0.05 the fade takes 50 ms, which is five frame updates of 10 ms;
        // "slow" leaves the attribute out so that the default can be seen.
        dir.write_file("common.xml", R"(<menu>
  <stretched><backgroundA3D-image path="data/bg.tga"/></stretched>
  <animated><backgroundA3D-image path="data/anim"/></animated>
  <covered><InactiveScreenDrawer><BlackAndWhite enabled="true" alpha_inc_time="0.05"/></InactiveScreenDrawer></covered>
  <slow><InactiveScreenDrawer><BlackAndWhite enabled="true"/></InactiveScreenDrawer></slow>
  <off><InactiveScreenDrawer><BlackAndWhite enabled="false"/></InactiveScreenDrawer></off>
</menu>)");
        dir.write_file("app.xml", R"(<menu><from_app><background-image path="bg.tga"/></from_app></menu>)");
        selecter->register_property_manager(common_property_manager_id, "");
        selecter->register_property_manager(lang_property_manager_id, "");
        // The two create calls below take no arguments, so the file names must be in place before
        // them.
        set_common_skin_file((dir / "common.xml").string());
        set_skin_file((dir / "app.xml").string());
        create_common_skin();
        create_skin();
    }

    // Repaints the whole target for each call, so no pixel is left from an earlier one. It draws
    // but does not advance anything: calculate and UpdateFrame have to be called first for a
    // change to show. x and y must lie within 0 to 15.
    std::uint32_t draw_at(int x, int y)
    {
        target.Fill(white);
        fw::Graphics g(&target);
        widgets.DrawWidgets(&g);
        return target.GetPixel(x, y);
    }

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse, so the folder exists before the cache and the skins use it and outlives them, and
    // the screen system goes before the widget manager it refers to.
    korvo::test::TempDir dir;
    korvo::test::CurrentFolder here;
    korvo::resources::GroupResourceManager cache;
    korvo::resources::ApplicationCacheGuard cache_guard;
    std::shared_ptr<PropertyManagerSelecter> selecter = std::make_shared<PropertyManagerSelecter>();
    PropertyManagerSelecterGuard guard{selecter};
    SkinsGuard skins;
    fw::WidgetManager widgets;
    ScreenSystem system{widgets};
    // Larger than the 8 x 8 controls the tests draw, so that a pixel outside a control can be
    // checked as well.
    fw::MemoryImage target{16, 16};
};

TEST_F(ScreenControls, backgrounds_come_from_the_skins_stretched_to_the_control_or_giving_it_their_size)
{
    struct Case {
        const char* path;
        korvo::math::Dimensions2<int> size; // before the background loads
        korvo::math::Dimensions2<int> expected_size;
        bool image, animation;
    };
    const Case cases[] = {
        {"menu/stretched", {8, 8}, {8, 8}, true, false},
        {"menu/stretched", {0, 0}, {4, 2}, true, false},  // a control without a size takes the image's
        {"menu/animated", {8, 8}, {8, 8}, false, true},   // "data/anim" is missing, "data/anim.a3d" is not
        {"menu/from_app", {0, 0}, {4, 2}, true, false},   // the application skin's node path
        {"menu/nothing", {0, 0}, {0, 0}, false, false},
    };
    // The background is loaded directly, with no screen system involved, so the outcome depends on
    // the skin node and on the size given beforehand.
    for (const Case& c : cases) {
        BasicScreen screen(c.path);
        ScreenControl& root = screen.control();
        // Has to come before load_background, which decides from the present size: {8, 8} is kept,
        // while {0, 0} is replaced by the image's {4, 2}.
        root.set_dimensions(c.size);
        root.load_background();
        EXPECT_EQ(c.image, root.background_image() != nullptr) << c.path;
        // The pointer is tested first because a screen with a plain image, or with no background
        // at all, may have no animation object to ask.
        EXPECT_EQ(c.animation, root.background_animation() && root.background_animation()->has_animation()) << c.path;
        EXPECT_EQ(c.expected_size, root.dimensions()) << c.path;
    }

    // Drawn: the 4 x 2 image stretched over the whole 8 x 8 control.
    auto screen = std::make_shared<BasicScreen>("menu/stretched");
    screen->control().set_dimensions({8, 8});
    system.push(screen);
    // push only asks for the change; the screen takes its place on the stack in calculate.
    system.calculate();
    // (7, 7) is the last pixel of the control. Drawn at its own size the image would end at (3, 1)
    // and leave this pixel white.
    EXPECT_EQ(blue, draw_at(7, 7));
    EXPECT_EQ(white, draw_at(8, 8));

    // An image set by the screen stays when the skin names no file.
    BasicScreen own("menu/nothing");
    auto image = std::make_shared<fw::MemoryImage>(3, 3);
    own.control().set_background_image(image);
    // The comparison below is of pointers, so an equal-looking image loaded in its place would
    // fail as well as a null one.
    own.control().load_background();
    EXPECT_EQ(image, own.control().background_image());
}

TEST_F(ScreenControls, select_presses_on_the_top_screen_are_reported_for_the_heat_map_only_with_names)
{
    std::vector<std::string> reported;
    // Writes each report as one string, for example "menu/lower@5,6", so that names, position and
    // number of reports can be compared in one go.
    set_heatmap_click_reporter([&](const std::string& first, const std::string& second, korvo::math::Point2<int> p) {
        reported.push_back(first + "/" + second + "@" + std::to_string(p.x) + "," + std::to_string(p.y));
    });
    auto lower = std::make_shared<ColourScreen>("", fw::Color(0, 0, 0));
    auto top = std::make_shared<ColourScreen>("", fw::Color(0, 0, 0));
    lower->control().set_dimensions({16, 16});
    top->control().set_dimensions({16, 16});
    // Only the lower screen gets names. The first press therefore has to stay unreported although
    // a named screen lies under the cursor.
    lower->control().set_heatmap_names("menu", "lower");
    system.push(lower);
    system.calculate();
    system.push_modal(top);
    system.calculate();
    Input input;
    // (5, 6) lies inside both 16 x 16 controls, so position cannot explain which screen gets the
    // press; the stack order must.
    input.set_cursor_position({5, 6});
    system.dispatch_event(SelectPressEvent(input));
    EXPECT_TRUE(reported.empty()) << "the named screen is not the top";
    // The press itself is delivered as usual; it is only the report that depends on the names.
    EXPECT_EQ(1, top->selects);
    EXPECT_EQ(0, lower->selects);

    top->close();
    // The close is carried out here and makes the named screen the top one, so the same input now
    // yields a report.
    system.calculate();
    system.dispatch_event(SelectPressEvent(input));
    // Sent with the same cursor position, so a report made for any event at that point would show
    // up as a second entry.
    system.dispatch_event(KeyPressEvent(input, 13));
    EXPECT_EQ((std::vector<std::string>{"menu/lower@5,6"}), reported) << "one select press, no key";
}

TEST_F(ScreenControls, a_covered_screen_fades_to_a_grey_copy_and_looks_normal_again_when_uncovered)
{
    auto lower = std::make_shared<ColourScreen>("menu/covered", fw::Color(200, 100, 50));
    lower->control().set_dimensions({8, 8});
    auto plain = std::make_shared<ColourScreen>("menu/off", fw::Color(0, 0, 0));
    system.push(lower);
    system.calculate();
    // Without this frame there would be no overlay yet, and the check below would find a null
    // drawer.
    widgets.UpdateFrame(); // the root's first update makes the overlay
    ASSERT_NE(nullptr, lower->control().inactive_drawer());
    EXPECT_EQ(0xFFC86432u, draw_at(3, 3)) << "the top screen is drawn as it is";

    auto modal = std::make_shared<BasicScreen>();
    // The dimming under a modal screen would darken (3, 3) as well, and the pixel could no longer
    // be compared with the computed grey.
    modal->control().set_modal_dimming(false);
    modal->control().set_dimensions({2, 2}); // centred on the design area, far from (3, 3)
    // The push has to be modal: a plain screen would stop the lower one from being drawn, and
    // there would be no fade to see.
    system.push_modal(modal);
    system.calculate();
    widgets.UpdateFrame(); // captured, a fifth of the way in (10 ms of 50)
    const std::uint32_t fading = draw_at(3, 3);
    const std::uint32_t grey = 125; // 0.6 * 100 + 0.3 * 200 + 0.1 * 50
    // A fifth of the way from 200 to 125 puts red near 185. The test asks only that it lies
    // strictly between the two ends, so rounding does not matter.
    EXPECT_GT(channel(fading, 16), grey);
    EXPECT_LT(channel(fading, 16), 200u);
    // Five more updates make 60 ms in all, past the 50 ms of the fade, so this also shows that the
    // blend stops at full grey.
    for (int i = 0; i < 5; ++i)
        widgets.UpdateFrame();
    // The shifts bind tighter than the |, so 125, or 0x7D, lands in all three colour bytes and the
    // word is 0xFF7D7D7D.
    EXPECT_EQ(0xFF000000u | grey << 16 | grey << 8 | grey, draw_at(3, 3)) << "fully grey";
    EXPECT_EQ(white, draw_at(9, 9)) << "the overlay covers only the screen";

    modal->close();
    system.calculate();
    widgets.UpdateFrame();
    EXPECT_EQ(0xFFC86432u, draw_at(3, 3)) << "uncovered: the copy is dropped";

    // A skin that does not enable the overlay gets none, and the factory is not asked again.
    system.push(plain);
    system.calculate();
    widgets.UpdateFrame();
    EXPECT_EQ(nullptr, plain->control().inactive_drawer());

    // Without "alpha_inc_time" the grey copy takes one second.
    BasicScreen slow("menu/slow");
    // Calls the factory directly on a screen that was never pushed, since the duration can be read
    // without drawing.
    auto drawer = create_inactive_screen_drawer(slow);
    // The pointer is borrowed from drawer. The cast gives null both for a missing drawer and for
    // one of another kind, so the assertion below covers both.
    auto* black_and_white = dynamic_cast<InactiveScreenDrawer_BlackAndWhite*>(drawer.get());
    ASSERT_NE(nullptr, black_and_white);
    EXPECT_FLOAT_EQ(1.f, black_and_white->fade_in_seconds());
}

// A screen not drawn now (never shown, or covered by a plain one) is pictured as it
// would look; a hidden one is not, and each keeps its state.
// A control that counts its updates and presses.
struct CountingControl : Control {
    void on_update(float) override { ++updates; }
    void on_select_press(int, int) override { ++presses; }
    int updates = 0, presses = 0;
};

// A screen covered by a plain screen neither updates nor draws nor takes the mouse;
// uncovered, it does all again. Each activated screen puts the standard pointer back.
TEST_F(ScreenControls, a_screen_under_a_plain_screen_is_inert_until_uncovered)
{
    // Supplies the cursor that the steps set and read back.
    fw::AppBase app;
    auto lower = std::make_shared<ColourScreen>("", fw::Color(200, 100, 50));
    lower->control().set_dimensions({8, 8});
    CountingControl counting;
    counting.set_dimensions({8, 8});
    lower->control().add_child(&counting);
    auto upper = std::make_shared<ColourScreen>("", fw::Color(0, 0, 0));
    // Kept small so that its black does not reach (5, 5). That pixel then tells whether the lower
    // screen was drawn: its own colour if so, white if not.
    upper->control().set_dimensions({2, 2});

    struct Step {
        const char* name;
        std::function<void()> change;
        bool lower_runs;
    };
    // The steps share one stack and build on each other, so their order matters: the third closes
    // the screen that the second pushed.
    const Step steps[] = {
        {"shown", [&] { system.push(lower); }, true},
        {"under a plain screen", [&] { system.push(upper); }, false},
        {"uncovered", [&] { upper->close(); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Any number other than 0 would do. It makes sure that the 0 found after the step was set
        // by the step and is not left over from before.
        app.set_cursor(7);
        step.change();
        system.calculate();
        EXPECT_EQ(0, app.cursor()) << "the activated screen shows the standard pointer";
        // The counters run on through all steps, so each step is judged by their growth from here
        // and not by their values.
        const int updates = counting.updates, presses = counting.presses;
        widgets.UpdateFrame();
        // (5, 5) is inside the 8 x 8 counting control. The button is released again so that the
        // next step does not begin with it held.
        widgets.MouseDown(5, 5, 1);
        widgets.MouseUp(5, 5, 1);
        EXPECT_EQ(step.lower_runs, counting.updates > updates);
        EXPECT_EQ(step.lower_runs, counting.presses > presses);
        EXPECT_EQ(step.lower_runs ? 0xFFC86432u : white, draw_at(5, 5));
    }
}

TEST_F(ScreenControls, a_screen_the_manager_does_not_draw_is_pictured_and_a_hidden_one_is_not)
{
    auto lower = std::make_shared<ColourScreen>("", fw::Color(10, 20, 30));
    lower->control().set_dimensions({3, 2});
    // Works from the control alone: this screen has not been pushed, and the picture takes its
    // size, 3 x 2, from the control.
    const auto unshown = create_screen_image(*lower);
    ASSERT_EQ(3, unshown->GetWidth());
    ASSERT_EQ(2, unshown->GetHeight());
    // (2, 1) is the last pixel of the picture, and 10, 20, 30 are 0x0A, 0x14, 0x1E.
    EXPECT_EQ(0xFF0A141Eu, unshown->GetPixel(2, 1)) << "not yet shown";

    system.push(lower);
    system.calculate();
    auto upper = std::make_shared<ColourScreen>("", fw::Color(0, 0, 0));
    system.push(upper);
    system.calculate();
    // Establishes the state the next check is about. If the draw flag were still set, the picture
    // would prove nothing about covered screens.
    ASSERT_FALSE(lower->control().widget()->flags() & fw::widget_flag_draw) << "covered by a plain screen";
    EXPECT_EQ(0xFF0A141Eu, create_screen_image(*lower)->GetPixel(2, 1)) << "covered";
    // Taking the picture must leave the flag as it was, or the covered screen would show up in the
    // next frame.
    EXPECT_FALSE(lower->control().widget()->flags() & fw::widget_flag_draw) << "and still not drawn after";

    lower->control().set_visible(false);
    // A fully transparent pixel: the picture is still made at the control's size, but nothing is
    // drawn into it.
    EXPECT_EQ(0u, create_screen_image(*lower)->GetPixel(2, 1)) << "hidden";
    EXPECT_FALSE(lower->control().is_visible());
}

TEST_F(ScreenControls, the_window_picture_holds_what_the_widget_manager_draws)
{
    fw::AppBase app;
    // Sets the size of the picture, whose width is checked as 12, while the screen fills only the
    // 4 x 4 corner.
    app.set_logical_size(12, 10);
    ColourScreen screen("", fw::Color(10, 20, 30));
    screen.control().set_dimensions({4, 4});
    // No screen system pushes this screen, so the test does by hand what is needed to have it
    // drawn: start, flags, and adding the widget.
    screen.control().start();
    screen.control().widget()->set_flags_mod({fw::all_widget_flags, 0}); // as a shown screen's
    app.widget_manager()->AddWidget(screen.control().widget());
    // The function returns a more general image type. A result of another kind gives null and
    // stops the test before any pixel is read.
    const auto picture = std::dynamic_pointer_cast<fw::MemoryImage>(create_window_image());
    ASSERT_NE(nullptr, picture);
    EXPECT_EQ(12, picture->GetWidth());
    EXPECT_EQ(0xFF0A141Eu, picture->GetPixel(3, 3));
    EXPECT_EQ(0u, picture->GetPixel(4, 4));
    // The screen is declared after the application and is destroyed before it, so its widget has
    // to leave the manager first.
    app.widget_manager()->RemoveWidget(screen.control().widget());
}

// Without a design size of the skins the screens are laid out for the application's
// size; once the application names one, that one.
TEST(ScreenDesignSize, falls_back_to_the_application_size_until_one_is_set)
{
    // Keeps the design size in force and puts it back at the end. The value is copied because the
    // pointer refers to storage that the test changes; afterwards the pointer serves only to tell
    // whether a size had been set.
    struct BaseResolutionGuard {
        const korvo::math::Point2<int>* set = base_resolution();
        korvo::math::Point2<int> kept = set ? *set : korvo::math::Point2<int>{};
        ~BaseResolutionGuard()
        {
            if (set)
                set_base_resolution(kept.x, kept.y);
            else
                clear_base_resolution();
        }
    } guard;
    // Runs after the guard has read the old size, so the test starts without a design size
    // whatever ran before it.
    clear_base_resolution();
    fw::AppBase app;
    app.set_logical_size(800, 600);
    fw::WidgetManager widgets;
    ScreenSystem system{widgets};
    auto modal = std::make_shared<BasicScreen>();
    modal->control().set_modal_dimming(false);
    modal->control().set_dimensions({100, 50});
    system.push_modal(modal);
    system.calculate();
    EXPECT_EQ((korvo::math::Point2<int>{800, 600}), screen_design_size());
    // (800 - 100) / 2 is 350 and (600 - 50) / 2 is 275.
    EXPECT_EQ((korvo::math::Point2<int>{350, 275}), modal->control().position()) << "centred on the application";
    set_base_resolution(1024, 768);
    // Places the control again without another calculate. Against 1024 x 768 that gives (1024 -
    // 100) / 2 = 462 and (768 - 50) / 2 = 359.
    modal->place_control();
    EXPECT_EQ((korvo::math::Point2<int>{462, 359}), modal->control().position()) << "centred on the design size";
}

// The screen mode is switched when any part of the asked mode differs from the one
// in force (the device is always accelerated), and only then.
TEST(ScreenSystemMode, switches_when_either_half_of_the_mode_differs)
{
    // Records the request instead of switching anything, so the test can count the calls and
    // compare their arguments.
    struct ModeRecordingApp : fw::AppBase {
        void SwitchScreenMode(bool windowed, bool accelerated, bool force) override
        {
            switches.push_back({windowed, accelerated, force});
        }
        std::vector<std::array<bool, 3>> switches;
    };
    struct Case {
        const char* name;
        bool windowed, accelerated, switched;
    };
    const Case cases[] = {
        {"the mode in force", true, true, false},
        {"not accelerated", true, false, true},
        {"full screen", false, true, true},
        {"both", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new application for each case starts with an empty record, and no mode is carried over
        // from the case before.
        ModeRecordingApp app;
        app.set_windowed(true);
        fw::WidgetManager widgets;
        ScreenSystem system{widgets};
        system.set_screen_mode(c.windowed, c.accelerated);
        // Fatal on purpose: the check below reads the first entry, which must exist.
        ASSERT_EQ(c.switched ? 1u : 0u, app.switches.size());
        if (c.switched) {
            // The last value is the force argument: an ordinary change of mode does not force the
            // switch.
            EXPECT_EQ((std::array<bool, 3>{c.windowed, c.accelerated, false}), app.switches[0]);
        }
    }
}

TEST(ScreenSystemCursor, hiding_twice_keeps_the_number_shown_before_and_showing_gives_it_back)
{
    fw::AppBase app;
    fw::WidgetManager widgets;
    ScreenSystem system{widgets};
    system.set_cursor_number(3);
    system.show_cursor(false);
    EXPECT_EQ(ScreenSystem::no_cursor_number, app.cursor());
    // The point of the test: if this second call saved the number in force, it would save
    // no_cursor_number, and showing the pointer would bring that back in place of 3.
    system.show_cursor(false);
    system.show_cursor(true);
    EXPECT_EQ(3, system.cursor_number());
    system.enable_custom_cursors(false);
    // The setting is kept by the system and passed on to the application, so both are asked.
    EXPECT_FALSE(system.custom_cursors_enabled());
    EXPECT_FALSE(app.custom_cursors());
}

} // namespace
