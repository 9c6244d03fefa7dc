// The campaign map's level button under input from the window's queue: what it shows
// and answers while hidden, fading in, shown, hovered, pressed and disabled; the opaque
// pixels of a state's animation taking the cursor beyond the button's rectangle; a
// render two states share advancing once; missing art reported once per name.
#include "game/menu/level_button.h"

#include "a3d_source.h"
#include "base/log_capture.h"
#include "engine/a3d/animation_render.h"
#include "engine/a3d/scene.h"
#include "engine/button_fixture.h"
#include "framework/graphics.h"
#include "game/gui/images_cache.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

namespace gui = korvo::game::gui;
namespace a3d = korvo::engine::a3d;
using korvo::game::menu::LevelButton;
using korvo::test::solid_image;

// Pixels are ARGB with alpha in the top byte. All three colours are fully opaque, so any darkening
// seen in a test comes from the button's own fade.
constexpr std::uint32_t red = 0xFFFF0000u;
constexpr std::uint32_t blue = 0xFF0000FFu;
constexpr std::uint32_t black = 0xFF000000u;

// A 16 by 16 square of one colour at the scene's origin.
std::shared_ptr<a3d::Animation> square_animation(std::uint32_t argb)
{
    std::string error;
    auto animation = korvo::tools::animation_from_source(
        R"(<animation><object name="q" texture="t" width="16" height="16"/></animation>)", error);
    // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
    // value. A failed parse is recorded and the null animation goes back to the caller.
    EXPECT_TRUE(animation) << error;
    if (animation)
        for (const a3d::ObjectPtr& o : animation->objects())
            o->material().diffuse_map().set_texture("t", solid_image(16, 16, argb));
    return animation;
}

// Fixture holding the art the button may find and a journal of what it plays and reports. Both
// maps start empty, and a test must fill them before calling make(), since the button looks its
// art up while being constructed.
struct LevelButtons : korvo::test::ButtonScreen {
    // Art by path: images by their exact path, animations by their lower-cased one.
    std::map<std::string, std::shared_ptr<fw::Image>> images;
    std::map<std::string, std::shared_ptr<a3d::Animation>> animations;
    std::vector<std::string> journal;

    LevelButtons()
    {
        // The loaders belong to the class, not to an object, and they capture this fixture. A path
        // absent from the map yields null, which is how a test stands for missing art.
        gui::ImagesCache::set_image_loader([this](const std::string& path, bool) -> gui::ImagesCache::ImagePtr {
            const auto found = images.find(path);
            return found == images.end() ? nullptr : found->second;
        });
        gui::ImagesCache::set_animation_loader([this](const std::string& path) -> gui::ImagesCache::AnimationPtr {
            const auto found = animations.find(path);
            return found == animations.end() ? nullptr : found->second;
        });
        // Names already reported are remembered beyond the life of one button. Without this reset,
        // repeating the tests in one process would find no report the second time.
        LevelButton::forget_reported_for_tests();
        make_skin(R"(<menu><campaign><level-button>
            <mill image="mill" position="20,20"/>
            <well image="well" position="200,100"><normal><animation_3d position="0,0"/></normal></well>
            <cellar image="cellar" position="20,20"/>
            </level-button></campaign></menu>)");
        root().set_dimensions({400, 300});
    }
    ~LevelButtons() override
    {
        // Runs before the maps are destroyed, so no loader is left holding a pointer to a dead
        // fixture.
        gui::ImagesCache::set_image_loader(nullptr);
        gui::ImagesCache::set_animation_loader(nullptr);
    }
    std::unique_ptr<LevelButton> make(const std::string& name)
    {
        auto button = std::make_unique<LevelButton>(&root(), "menu/campaign/level-button/" + name, name, 7);
        // Sounds and clicks go into the same journal, so a test can check their order relative to
        // each other. Both callbacks capture the fixture, so the button must not outlive it.
        button->set_sound_player([this](const std::string& sound) { journal.push_back(sound); });
        button->set_on_click([this] { journal.push_back("click"); });
        return button;
    }
    // The button's own drawing into a black picture of the screen's size.
    std::shared_ptr<fw::MemoryImage> drawn(LevelButton& button)
    {
        auto target = solid_image(400, 300, black);
        fw::Graphics g(target.get());
        button.draw(g);
        return target;
    }
};

TEST_F(LevelButtons, answers_hover_and_press_only_once_fully_shown)
{
    images["data/Gui/Buttons/Levels/mill-normal"] = solid_image(40, 20, red);
    images["data/Gui/Buttons/Levels/mill-normal-active"] = solid_image(40, 20, blue);
    struct Case {
        const char* name;
        bool available;
        float seconds; // of fading before the cursor comes
        bool enabled;
        bool hover, press;
        int state;
        std::uint32_t pixel; // at the button's middle
        std::vector<std::string> journal;
    };
    // The art given above covers only the normal and normal-active pictures, so the disabled case
    // expects state 3 yet still the red normal picture. In the pressed case the state stays 1
    // after the release because the cursor is still over the button.
    const std::string level_sound = "data/gui/sound/level_button_";
    const std::vector<Case> cases = {
        {"hidden", false, 1.f, true, true, true, 0, black, {}},
        // The release of a level that is available is passed on all the same.
        {"fading", true, 0.5f, true, true, true, 0, 0xFF7F0000u, {level_sound + "deselected.ogg"}},
        {"normal", true, 1.f, true, false, false, 0, red, {}},
        {"hover", true, 1.f, true, true, false, 1, blue, {level_sound + "activated.ogg"}},
        {"pressed",
         true,
         1.f,
         true,
         true,
         true,
         1,
         blue,
         {level_sound + "activated.ogg", level_sound + "selected.ogg", "click", level_sound + "deselected.ogg"}},
        {"disabled", true, 1.f, false, true, true, 3, red, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        // The previous case may have left the cursor at 30,30, inside the place where the next
        // button appears. Moving it away first keeps that from counting as a hover.
        move(300, 250);
        auto button = make("mill");
        button->set_available(c.available);
        button->set_enabled(c.enabled);
        button->update(c.seconds);
        step();
        // The button takes the size of its picture when drawn.
        drawn(*button);
        if (c.hover)
            move(30, 30);
        if (c.press) {
            press(30, 30);
            release(30, 30);
        }
        EXPECT_EQ(c.state, button->shown_state());
        // The mill picture is 40 by 20 at 20,20, so its middle is 20 + 20, 20 + 10. Half a second
        // of fading gives alpha 127.5, and red over black comes out as 127 or 128, hence the
        // tolerance of 1 on red.
        const std::uint32_t pixel = drawn(*button)->GetPixel(40, 30);
        EXPECT_NEAR(int((pixel >> 16) & 0xFF), int((c.pixel >> 16) & 0xFF), 1);
        EXPECT_EQ(pixel & 0xFF, c.pixel & 0xFF);
        EXPECT_EQ(c.journal, journal);
    }
}

TEST_F(LevelButtons, leaving_a_hovered_button_is_passed_on_while_its_level_is_available)
{
    images["data/Gui/Buttons/Levels/mill-normal"] = solid_image(40, 20, red);
    auto button = make("mill");
    button->set_available(true);
    // Two seconds is longer than the full fade of one second, and alpha must stop at 255. The
    // value checked at the end, 255 - 63.75 = 191.25, depends on starting from there.
    button->update(2.f);
    drawn(*button);
    move(30, 30);
    // The level becomes unavailable while the cursor is still over the button, so the later move
    // away happens during the fade out. The state must return to 0 even though no deselected sound
    // is played.
    button->set_available(false);
    button->update(0.25f);
    move(300, 250);
    EXPECT_EQ(0, button->shown_state());
    EXPECT_EQ(std::vector<std::string>{"data/gui/sound/level_button_activated.ogg"}, journal)
        << "unavailable: the leave is not passed on";
    EXPECT_FLOAT_EQ(255.f - 255.f * 0.25f, button->alpha());
}

TEST_F(LevelButtons, the_opaque_pixels_of_a_state_animation_take_the_cursor)
{
    // An animation alone: the button has no rectangle to be hit by.
    animations["data/gui/buttons/levels/well-normal.a3d"] = square_animation(red);
    auto button = make("well");
    button->set_available(true);
    button->update(1.f);
    // Must be an ASSERT, since the render is dereferenced just below.
    ASSERT_TRUE(button->state_render(0));
    EXPECT_EQ(0, button->dimensions().x);
    const std::array<float, 4> box = button->state_render(0)->out_box();
    // The centre of the box is certain to lie on the opaque square. The square is 16 wide, so 40
    // further right is well past its edge.
    const int inside_x = int((box[0] + box[2]) / 2), inside_y = int((box[1] + box[3]) / 2);
    EXPECT_TRUE(button->is_point_inside({inside_x, inside_y}));
    EXPECT_FALSE(button->is_point_inside({inside_x + 40, inside_y}));
    // The selected state has no animation of its own and shares the normal one.
    EXPECT_EQ(button->state_render(0), button->state_render(2));
}

TEST_F(LevelButtons, a_render_two_states_share_advances_once_per_update)
{
    images["data/Gui/Buttons/Levels/mill-normal"] = solid_image(40, 20, red);
    animations["data/gui/buttons/levels/mill-normal.a3d"] = square_animation(red);
    animations["data/gui/buttons/levels/mill-active.a3d"] = square_animation(blue);
    auto button = make("mill");
    // The rest of the test means something only if the active and selected states really share one
    // render. Advancing once per state would then leave its time at 0.5 instead of 0.25. The
    // active render is expected to advance although nothing hovers over the button.
    ASSERT_EQ(button->state_render(1), button->state_render(2));
    button->update(0.25f);
    EXPECT_FLOAT_EQ(0.25f, button->state_render(1)->time());
    EXPECT_FLOAT_EQ(0.25f, button->state_render(0)->time());
}

TEST_F(LevelButtons, missing_art_is_reported_once_per_name)
{
    // Capture has to begin before the buttons are made, because the reports are written during
    // construction. Two buttons of the same name must together produce one report for each
    // picture.
    korvo::test::LogCapture log;
    auto first = make("cellar");
    auto second = make("cellar");
    const std::string text = log.text();
    const auto count = [&text](const std::string& part) {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    };
    // The newline is part of the search on purpose: cellar-normal is also the beginning of
    // cellar-normal-active, so without it this count would be 2.
    EXPECT_EQ(1, count("Could find neither image nor animation: data/Gui/Buttons/Levels/cellar-normal\n"));
    EXPECT_EQ(1, count("Could find neither image nor animation: data/Gui/Buttons/Levels/cellar-normal-active"));
    // Without art the button still works and draws nothing.
    first->set_available(true);
    first->update(1.f);
    EXPECT_EQ(black, drawn(*first)->GetPixel(30, 30));
}

TEST(LevelButtonStateName, names_the_four_states_and_nothing_else)
{
    // The numbers are those shown_state() and state_render() use. Values just outside the range, 4
    // and -1, must give an empty name.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "normal"}, {1, "active"}, {2, "selected"}, {3, "disabled"}, {4, ""}, {-1, ""}};
    for (const auto& [state, name] : cases)
        EXPECT_EQ(name, korvo::game::menu::level_button_state_name(state)) << state;
}

} // namespace
