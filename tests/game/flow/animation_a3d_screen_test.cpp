// The scene-animation screen in a headless game on the test clock: its text fragments come
// and go by their life times over an animation stretched to its play time, a click moves
// on or leaves, the close button leaves, the text is typed at the scene's speed, and every
// ending reports once whether the player skipped the scene.
#include "game/shell/game_app_fixture.h"

#include "a3d_source.h"
#include "base/log_capture.h"
#include "engine/a3d/animation_render.h"
#include "engine/a3d/scene.h"
#include "engine/gui/static_text.h"
#include "game/flow/story/animation_a3d_screen.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/screen_data.h"
#include "game/shell/screen_factory.h"
#include "game/shell/session_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace shell = korvo::game::shell;
namespace flow = korvo::game::flow;
using korvo::test::GameFixture;
using Screen = flow::AnimationA3D_Screen;

// "scene": three fragments of 2, 3 and 4 seconds; "slow": one of 2 seconds over its
// animation stretched to 12 seconds, typed a letter every 0.05 seconds; "gap": no
// fragment 0; "bare": a fragment, no animation file.
const char* const skin_file = R"(<menu><confirm-close-game type="question"/>
  <AnimationA3D_Screen position="0,0" dimensions="1024,768">
    <close position="900,700" dimensions="100,40"/><text color="255,255,255,255"/>
  </AnimationA3D_Screen>
  <level_actions><animation_a3d>
    <scene>
      <text_fragment_0 position="10,20" dimensions="300,40" life_time="2"/>
      <text_fragment_1 position="40,50" dimensions="200,60" life_time="3"/>
      <text_fragment_2 position="0,0" dimensions="100,30" life_time="4"/>
    </scene>
    <slow><animation play_time="12"/><text char_appear_speed="0.05"/>
      <text_fragment_0 position="0,0" dimensions="300,40" life_time="2"/></slow>
    <gap><text_fragment_1 position="0,0" dimensions="300,40" life_time="2"/></gap>
    <bare><text_fragment_0 position="0,0" dimensions="300,40" life_time="2"/></bare>
  </animation_a3d></level_actions>
</menu>)";

// The nodes follow the same path as in the skin, level_actions, animation_a3d, then the scene's
// name. The scene's third fragment is left out here on purpose: the first test expects it to load
// with an empty text.
const char* const language_file = R"(<menu><window_name>Hidden</window_name>
  <level_actions><animation_a3d><scene>
    <text_fragment_0>Morning</text_fragment_0><text_fragment_1>Noon</text_fragment_1>
  </scene><slow><text_fragment_0>Slowly</text_fragment_0></slow></animation_a3d></level_actions>
</menu>)";

// A quad that moves for six seconds: the animation's own length.
const char* const six_seconds = R"(<animation><object name="sun" texture="sun" width="10" height="10">
  <position time="0" x="0" y="0" z="0"/><position time="6" x="100" y="0" z="0"/></object></animation>)";

// The scene time that run_for counts for one step of the app. It must match what the test clock
// adds per step, or the waits in seconds drift: 0.5 seconds gives lround(31.25) = 31 steps.
constexpr float step_seconds = 0.016f;

// Starts a game over the skin and language texts above and collects what the screens report when
// they end. The maker is declared before the app, so it is registered before the game starts and
// goes after the game is destroyed.
struct AnimationScreenFixture : GameFixture {
    shell::ScreenMakerRegistration maker{shell::screen_data_animation, flow::animation_a3d_screen_maker()};
    std::unique_ptr<korvo::test::TestGame> app;
    std::vector<bool> reports; // each end's skipped flag

    AnimationScreenFixture()
    {
        // The files are written before start(), so that the game finds them when it loads.
        write("data/en.xml", language_file);
        write("data/skin_en.xml", skin_file);
        // "bare" is missing from the list on purpose: its scene has to open without an animation
        // file.
        for (const char* name : {"scene", "slow", "gap"})
            write_animation(name);
        app = start();
        app->step();
        app->step();
    }
    // Builds the six-second source into an animation file in the folder the screen loads from. A
    // failed ASSERT returns from this helper and not from the constructor that calls it, so the
    // remaining names are still written.
    void write_animation(const std::string& name)
    {
        std::string error;
        auto animation = korvo::tools::animation_from_source(six_seconds, error);
        ASSERT_TRUE(animation) << error;
        const std::filesystem::path path = program / Screen::animations_folder / name / "animation.a3d";
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(korvo::tools::write_animation_file(*animation, path.string()));
    }
    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            app->step();
    }
    // Steps for about that many seconds of the scene.
    void run_for(float seconds) { steps(int(std::lround(seconds / step_seconds))); }
    // Steps until the scene has played that long by its animation's clock (the animation
    // runs at that rate of the scene), or has ended.
    void step_until_scene_time(const Screen& screen, float seconds, float rate)
    {
        // Needs a screen with an animation, since it reads the animation's clock; the "bare" scene
        // is timed with run_for instead. At rate 0.5 a wait for 4 scene seconds stops once the
        // clock reaches 2. The limit of 2000 steps, about 32 seconds, keeps a clock that stands
        // still from hanging the test.
        for (int i = 0; i < 2000 && !screen.ended() && screen.animation()->time() < seconds * rate; ++i)
            app->step();
    }
    shell::ScreenSystem& screens() { return *app->game_screen_system(); }
    // Compares addresses, so the caller must still hold its shared pointer to the screen: a freed
    // screen's address could be taken by a new one.
    bool on_stack(const korvo::screens::Screen* screen)
    {
        for (const auto& s : screens().stack())
            if (s.get() == screen)
                return true;
        return false;
    }
    // The scene's screen from the factory, pushed; its first fragment shows from then on.
    std::shared_ptr<Screen> open(const std::string& name)
    {
        auto data = std::make_shared<shell::AnimationScreenData>(&screens(), name);
        auto screen = std::dynamic_pointer_cast<Screen>(shell::screens_background_creator().create_screen(data));
        EXPECT_TRUE(screen);
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // above and a null pointer goes back for the caller to check.
        if (!screen)
            return nullptr;
        // Set before the push, because some scenes end in the very first step and their report
        // would otherwise be missed.
        screen->set_complete_notify([this](bool skipped) { reports.push_back(skipped); });
        shell::push_screen(screen);
        steps(1);
        return screen;
    }
};

TEST_F(AnimationScreenFixture, FragmentsAreReadWithTheirTextsBoxesAndLifeTimes)
{
    const auto screen = open("scene");
    ASSERT_TRUE(screen && screen->text());
    const auto& fragments = screen->text_fragments();
    ASSERT_EQ(fragments.size(), 3u) << "the list ends at the first node without a life time";
    EXPECT_EQ(fragments[0].text, L"Morning");
    EXPECT_EQ(fragments[1].text, L"Noon");
    EXPECT_EQ(fragments[2].text, L"") << "no language text: an empty one";
    EXPECT_EQ(fragments[1].box.left, 40);
    EXPECT_EQ(fragments[1].box.top, 50);
    EXPECT_EQ(fragments[1].box.right, 240) << "the position plus the dimensions";
    EXPECT_EQ(fragments[1].box.bottom, 110);
    EXPECT_FLOAT_EQ(fragments[2].life_time, 4.0f);
    // The argument counts the fragments whose life times are added up: none gives 0, two give 2 +
    // 3 = 5, and all three give 2 + 3 + 4 = 9.
    EXPECT_FLOAT_EQ(screen->fragments_time(0), 0.0f);
    EXPECT_FLOAT_EQ(screen->fragments_time(2), 5.0f);
    EXPECT_FLOAT_EQ(screen->fragments_time(3), 9.0f);
    // An argument equal to the number of fragments is still valid, as the line before shows; 4 is
    // one too many, so the sum stays at 9 and the failed expectation goes to the log.
    korvo::test::LogCapture log;
    EXPECT_FLOAT_EQ(screen->fragments_time(4), 9.0f) << "at most all of them";
    EXPECT_NE(log.text().find("EXPECT: fragment_index <= m_text_fragments.size()"), std::string::npos);

    // The first fragment stands in its box with its text.
    EXPECT_EQ(screen->current_fragment(), 0u);
    EXPECT_EQ(screen->text()->position(), (korvo::math::Point2<int>{10, 20}));
    EXPECT_EQ(screen->text()->dimensions(), (korvo::math::Dimensions2<int>{300, 40}));
    EXPECT_EQ(screen->text()->text(), L"Morning");
    EXPECT_EQ(screen->resource_group(), "animation_a3d_screen_scene");
}

TEST_F(AnimationScreenFixture, FragmentsChangeByTheirLifeTimesAndTheSceneEndsWithTheLastOne)
{
    const auto screen = open("scene");
    ASSERT_TRUE(screen && screen->animation());
    EXPECT_FLOAT_EQ(screen->play_time(), 6.0f) << "no play time: the animation's own length";
    // What the screen must look like at one moment, given in seconds of the scene.
    struct Moment {
        float at;
        std::size_t fragment;
        bool text_shown;
        bool ended;
    };
    // The fragments change at 2 and 5 seconds, the text goes at 9; the animation has
    // finished at 6, so the screen closes with the text.
    const std::vector<Moment> timeline = {{1.8f, 0, true, false}, {2.2f, 1, true, false}, {4.8f, 1, true, false},
                                          {5.2f, 2, true, false}, {8.8f, 2, true, false}, {9.2f, 2, false, true}};
    for (const Moment& m : timeline) {
        // The scene's own clock: the animation at normal speed, which stops with the screen.
        step_until_scene_time(*screen, m.at, 1.0f);
        EXPECT_EQ(screen->current_fragment(), m.fragment) << "at " << m.at;
        EXPECT_EQ(screen->text()->is_visible(), m.text_shown) << "at " << m.at;
        EXPECT_EQ(screen->ended(), m.ended) << "at " << m.at;
    }
    EXPECT_EQ(reports, std::vector<bool>{false});
    // The screen has ended before it leaves the stack, so a few more steps are needed before
    // looking for it there.
    steps(2);
    EXPECT_FALSE(on_stack(screen.get())) << "closed";
    EXPECT_EQ(reports.size(), 1u) << "reported once";
}

TEST_F(AnimationScreenFixture, APlayTimeStretchesTheAnimationAndTheSceneWaitsForIt)
{
    const auto screen = open("slow");
    ASSERT_TRUE(screen && screen->animation());
    EXPECT_FLOAT_EQ(screen->play_time(), 12.0f);
    run_for(1.0f);
    // The scene time so far is the fragment's life time less what remains of it, which holds only
    // while fragment 0 is showing; hence the wait of 1 second out of its 2. Six seconds of
    // animation over 12 of play time give 0.5.
    const float rate = screen->animation()->time() / (screen->text_fragments()[0].life_time - screen->remaining_time());
    EXPECT_NEAR(rate, 0.5f, 0.01f) << "half speed";
    step_until_scene_time(*screen, 4.0f, 0.5f);
    EXPECT_FALSE(screen->text()->is_visible()) << "the only fragment ran out at 2 seconds";
    EXPECT_FALSE(screen->ended()) << "the animation still plays";
    step_until_scene_time(*screen, 11.8f, 0.5f);
    EXPECT_FALSE(screen->ended());
    // The target is 12.2 * 0.5 = 6.1 on the animation's clock, just past its six seconds, and the
    // wait also stops as soon as the screen has ended.
    step_until_scene_time(*screen, 12.2f, 0.5f);
    EXPECT_TRUE(screen->ended()) << "at 12 seconds";
    EXPECT_EQ(reports, std::vector<bool>{false});
}

TEST_F(AnimationScreenFixture, AClickLeavesEarlyInAFragmentAndMovesOnLater)
{
    // One row of clicks and the state expected after the last of them; skipped matters only when
    // ends is set.
    struct Case {
        const char* what;
        float first_wait;  // into fragment 0
        bool go_to_last;   // then a click 1.5 s into each fragment up to the last one
        float last_wait;   // into the fragment clicked last
        bool ends;
        bool skipped;
        std::size_t fragment_after;
    };
    const std::vector<Case> cases = {
        {"half a second into the first", 0.5f, false, 0, true, true, 0},
        {"a second and a half into the first", 1.5f, false, 0, false, false, 1},
        {"a second and a half into the last, the animation not finished", 1.5f, true, 1.5f, true, false, 2},
    };
    for (const Case& c : cases) {
        // The close at the bottom of the loop can add a report of its own, which must not be
        // counted in the next case.
        reports.clear();
        const auto screen = open("scene");
        ASSERT_TRUE(screen && screen->animation()) << c.what;
        run_for(c.first_wait);
        screen->on_select();
        if (c.go_to_last) {
            ASSERT_EQ(screen->current_fragment(), 1u) << c.what;
            // Fragment 1 starts after the 2 seconds of fragment 0, although the click came at 1.5;
            // the next jump goes to 2 + 3 = 5 in the same way.
            EXPECT_NEAR(screen->animation()->time(), 2.0f, 0.01f) << "the animation jumps to the fragment's start";
            run_for(1.5f);
            screen->on_select();
            ASSERT_EQ(screen->current_fragment(), 2u) << c.what;
            EXPECT_NEAR(screen->animation()->time(), 5.0f, 0.01f);
            run_for(c.last_wait);
            screen->on_select();
        }
        EXPECT_EQ(screen->ended(), c.ends) << c.what;
        EXPECT_EQ(screen->current_fragment(), c.fragment_after) << c.what;
        EXPECT_EQ(reports, c.ends ? std::vector<bool>{c.skipped} : std::vector<bool>{}) << c.what;
        if (!c.ends) {
            EXPECT_NEAR(screen->animation()->time(), 2.0f, 0.01f) << c.what;
        }
        // The second case leaves its screen open, so it is closed here and given steps to leave
        // the stack before the next case opens another.
        screen->on_close();
        steps(3);
        EXPECT_FALSE(on_stack(screen.get())) << c.what;
    }
}

TEST_F(AnimationScreenFixture, TheCloseButtonReportsSkippedWhileTheAnimationPlays)
{
    auto screen = open("scene");
    ASSERT_TRUE(screen && screen->close_button());
    run_for(3.0f);
    screen->on_close();
    // The second press comes before any step, while the first is still closing the screen, and
    // must add no report.
    screen->on_close();
    EXPECT_EQ(reports, std::vector<bool>{true}) << "skipped, and reported once";

    // Past the animation's end the same button reports the scene as seen.
    reports.clear();
    steps(3);
    screen = open("scene");
    // Seven seconds is past the animation's six but inside the last fragment, which shows from 5
    // to 9, so the scene has not ended by itself and the report comes from the button.
    run_for(7.0f);
    ASSERT_TRUE(screen->animation()->is_finished());
    screen->on_close();
    EXPECT_EQ(reports, std::vector<bool>{false});
}

TEST_F(AnimationScreenFixture, TheTextIsTypedAtTheScenesSpeed)
{
    struct Case {
        const char* scene;
        float char_seconds;
    };
    // The skin sets a speed for "slow" alone; "scene" has no such node and falls back to the
    // screen's default.
    for (const Case& c : {Case{"slow", 0.05f}, Case{"scene", Screen::default_char_seconds}}) {
        const auto screen = open(c.scene);
        ASSERT_TRUE(screen && screen->text()) << c.scene;
        EXPECT_FLOAT_EQ(screen->char_seconds(), c.char_seconds) << c.scene;
        ASSERT_TRUE(screen->text()->is_typewriter_on()) << c.scene;
        // Opening the scene has already run a step, so the letters are counted from here and not
        // from zero.
        const int before = screen->text()->shown_chars();
        run_for(4 * c.char_seconds);
        const int typed = screen->text()->shown_chars() - before;
        // Four letters are due; one either way is allowed because the wait is rounded to whole
        // steps. Both texts, of six and seven letters, are long enough not to run out.
        EXPECT_GE(typed, 3) << c.scene;
        EXPECT_LE(typed, 5) << c.scene;
        screen->on_close();
        steps(3);
    }
}

TEST_F(AnimationScreenFixture, AScenesEndWithoutItsPlaying)
{
    struct Case {
        const char* what;
        const char* scene;
        const char* config;
        bool logs_no_fragments;
    };
    const std::vector<Case> cases = {
        {"no fragment 0", "gap", nullptr, true},
        {"the developers' switch", "scene", R"(<debug skip_actions_animation_a3d="true"/>)", false},
    };
    for (const Case& c : cases) {
        // The switch is in the config file, so each case needs a game started anew. The old one is
        // destroyed first; assigning the new one directly would start it while the old one was
        // still alive.
        app.reset();
        reports.clear();
        write("config/config.cfg.xml", std::string(R"(<root><data path="data/" music_playlist="data/playlist.txt"/>)") +
                                           (c.config ? c.config : "") + "</root>");
        app = start();
        steps(2);
        // Starts after the game is up, so that it holds just what opening and showing the scene
        // logs.
        korvo::test::LogCapture log;
        const auto screen = open(c.scene);
        ASSERT_TRUE(screen) << c.what;
        EXPECT_TRUE(screen->ended()) << c.what;
        EXPECT_EQ(reports, std::vector<bool>{false}) << c.what << ": as soon as it shows, not skipped";
        // Checks both directions: the line must be there for the scene without fragments and must
        // be absent when the switch ends a scene that has them.
        EXPECT_EQ(log.text().find("EXPECT: !m_text_fragments.empty()") != std::string::npos, c.logs_no_fragments)
            << c.what;
        steps(3);
        EXPECT_FALSE(on_stack(screen.get())) << c.what;
    }
}

TEST_F(AnimationScreenFixture, WithoutItsAnimationTheSceneEndsWithItsLastFragment)
{
    const auto screen = open("bare");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->animation(), nullptr);
    run_for(1.8f);
    EXPECT_FALSE(screen->ended());
    // Brings the total to about 2.2 seconds, just past the fragment's 2.
    run_for(0.4f);
    EXPECT_TRUE(screen->ended());
    EXPECT_EQ(reports, std::vector<bool>{false});

    // A click on a scene without its animation ends it at once.
    reports.clear();
    steps(3);
    const auto clicked = open("bare");
    // The click comes one step into the fragment. In a scene with its animation such an early
    // click reports skipped; here the report is false.
    clicked->on_select();
    EXPECT_EQ(reports, std::vector<bool>{false});
}

TEST_F(AnimationScreenFixture, ANameThatWouldLeaveTheAnimationsFolderLoadsNothing)
{
    // Created before the scene is opened, because the name is refused while the screen is being
    // opened. The screen itself is still made, just without an animation.
    korvo::test::LogCapture log;
    const auto screen = open("../scene");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->animation(), nullptr);
    EXPECT_NE(log.text().find("animation name refused"), std::string::npos);
}

} // namespace
