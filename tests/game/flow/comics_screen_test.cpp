// The comics: its fragments are its numbered pictures up to the first missing one, each
// with the texts its language keys give in order; each fragment fades in alone while
// its texts are typed, flies to its place on "next" and stays there; the last "next"
// closes the page and runs the close notify once; a story without pictures, or with the
// skip switch on, closes as soon as it shows; only the "next" button moves it on.
#include "game/flow/comics_screen.h"

#include "game/flow/flow_dialogs.h"
#include "game/gui/input_control.h"

#include "base/log_capture.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/static_text.h"
#include "engine/gui/text_button.h"
#include "framework/graphics.h"
#include "game/shell/game_app_fixture.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/session_controller.h"
#include "imaging/images/memory_image.h"
#include "platform/window/keys.h"
#include "support/tga_image.h"
#include "support/window_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace gui = korvo::game::gui;
namespace shell = korvo::game::shell;
namespace flow = korvo::game::flow;
using Comics = flow::ComicsScreen;

constexpr const char* images_folder = "data/story";
constexpr const char* fragments_path = "menu/story";
constexpr std::uint32_t red = 0xFFFF0000u;
constexpr std::uint32_t green = 0xFF00FF00u;
constexpr std::uint32_t blue = 0xFF0000FFu;
constexpr std::uint32_t black = 0xFF000000u;

// Each picture is this large; the page shows it alone at shown_y, centred on the page.
constexpr int picture_width = 200, picture_height = 100, shown_y = 150;
constexpr int page_width = 1024, page_height = 768;
constexpr int shown_left = (page_width - picture_width) / 2;

int count_of(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// The colour without its alpha: the software page's blending leaves the alpha of dimmed
// pixels below opaque.
std::uint32_t rgb(std::uint32_t argb) { return argb & 0xFFFFFFu; }

struct Place {
    int x, y, width, height;
};
// Where fragments 0, 1 and 2 end on the page.
constexpr Place places[] = {{20, 30, 300, 200}, {400, 30, 100, 50}, {20, 400, 500, 300}};

struct ComicsFixture : korvo::test::GameFixture {
    std::unique_ptr<korvo::test::TestGame> app;

    ComicsFixture()
    {
        write("data/skin_en.xml", R"(<menu><confirm-close-game type="question"/>
            <comics position="0,0" dimensions="1024,768">
              <next position="900,700" dimensions="100,40"/><text position="112,600" dimensions="800,80"/>
            </comics></menu>)");
        write_common_skin(R"(position_y="150")", R"(char_appear_speed="0.01")");
        write_texts(R"(text0="Once" text0_0="upon" text1="a time" text2="the end")");
        write_pictures({red, green, blue});
    }
    void write_common_skin(const std::string& screen_values, const std::string& text_values)
    {
        std::string story;
        for (std::size_t i = 0; i < std::size(places); ++i) {
            const Place& p = places[i];
            story += "<fragment" + std::to_string(i) + " position=\"" + std::to_string(p.x) + "," +
                     std::to_string(p.y) + "\" dimensions=\"" + std::to_string(p.width) + "," +
                     std::to_string(p.height) + "\"/>";
        }
        write("data/common_skin.xml", "<menu><comics " + screen_values + "><text " + text_values +
                                          "/></comics><story>" + story + "</story></menu>");
    }
    void write_texts(const std::string& attributes)
    {
        write("data/en.xml", "<menu><window_name>Hidden</window_name><story " + attributes + "/></menu>");
    }
    void write_pictures(const std::vector<std::uint32_t>& colours, std::vector<int> numbers = {})
    {
        std::filesystem::remove_all(program / images_folder);
        for (std::size_t i = 0; i < colours.size(); ++i) {
            const int number = numbers.empty() ? int(i) : numbers[i];
            write(std::string(images_folder) + "/image" + std::to_string(number) + ".tga",
                  korvo::test::solid_tga(picture_width, picture_height, colours[i]));
        }
    }
    // The developers' switch that skips every comics.
    void write_skip_comics(bool skip)
    {
        write("config/config.cfg.xml", std::string(R"(<root><data path="data/" music_playlist="data/playlist.txt"/>)") +
                                           "<debug skip_comics=\"" + (skip ? "1" : "0") + "\"/></root>");
    }

    // Started past the logo, the shell's menu on top.
    void start_game()
    {
        app = start();
        app->step();
        app->step();
        shell::pop_screen();
        app->step();
        app->step();
    }
    // The comics pushed over the menu; it counts the runs of its close notify.
    std::shared_ptr<Comics> show_comics(int* closes = nullptr)
    {
        auto comics = flow::create_comics_screen(images_folder, fragments_path, [closes] {
            if (closes)
                ++*closes;
        });
        shell::push_screen(comics);
        app->step();
        return comics;
    }
    bool on_top(const std::shared_ptr<Comics>& comics) const { return app->game_screen_system()->top() == comics; }
    // The page as the screen draws it.
    static std::shared_ptr<fw::MemoryImage> drawn(Comics& comics)
    {
        auto target = std::make_shared<fw::MemoryImage>(page_width, page_height);
        target->Fill(0);
        fw::Graphics graphics(target.get());
        comics.on_screen_control_draw(graphics);
        return target;
    }
    // One step of the game of that many milliseconds: the game's step is as long as the
    // time its clock moved on.
    void step(int ms)
    {
        *app->m_clock -= std::uint64_t(frame_ms - ms);
        app->step();
    }
    static constexpr int frame_ms = 16;
    // Steps of that length until the fragment flies no more; the number of steps it took.
    int steps_of_flight(const Comics& comics, int ms)
    {
        int steps = 0;
        while (comics.phase() == Comics::moving && steps < 1000) {
            step(ms);
            ++steps;
        }
        return steps;
    }
};

TEST_F(ComicsFixture, AFragmentsTextsAreItsKeyThenItsNumberedKeysUpToTheFirstMissingOne)
{
    struct Case {
        const char* what;
        const char* attributes;
        std::vector<std::wstring> texts;
    };
    const Case cases[] = {
        {"the key, then _0 and _1", R"(text0="a" text0_0="b" text0_1="c")", {L"a", L"b", L"c"}},
        {"no plain key: the numbered ones", R"(text0_0="b" text0_1="c")", {L"b", L"c"}},
        {"no _0: _1 is never read", R"(text0="a" text0_1="c")", {L"a"}},
        {"none (a key past the last fragment is not read)", R"(text3="x")", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_texts(c.attributes);
        korvo::test::LogCapture log;
        start_game();
        auto comics = show_comics();
        ASSERT_EQ(3u, comics->fragments().size());
        EXPECT_EQ(c.texts, comics->fragments()[0].texts);
        // Fragments 1 and 2 have no texts in any case: each is logged, and so is fragment 0
        // when it has none either.
        EXPECT_EQ(c.texts.empty() ? 3 : 2, count_of(log.text(), "EXPECT: !fragment.texts.empty()")) << log.text();
        if (!c.texts.empty()) {
            EXPECT_EQ(c.texts[0], comics->text().text()) << "the first text is typed first";
        }
        app.reset();
    }
}

TEST_F(ComicsFixture, TheFragmentsAreThePicturesUpToTheFirstMissingOneEachEndingAtItsPlace)
{
    struct Case {
        const char* what;
        std::vector<int> pictures;
        std::size_t fragments;
    };
    const Case cases[] = {
        {"pictures 0, 1 and 2", {0, 1, 2}, 3},
        {"no picture 2: picture 3 is never looked for", {0, 1, 3}, 2},
        {"no picture 0", {1, 2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_pictures(std::vector<std::uint32_t>(c.pictures.size(), red), c.pictures);
        start_game();
        EXPECT_TRUE(Comics::has_comics("data/nowhere", fragments_path)) << "the images folder is not looked at";
        EXPECT_FALSE(Comics::has_comics(images_folder, "menu/no_story"));
        auto comics = show_comics();
        ASSERT_EQ(c.fragments, comics->fragments().size());
        for (std::size_t i = 0; i < c.fragments; ++i) {
            const Place& p = places[i];
            EXPECT_EQ((korvo::math::RectI{p.x, p.y, p.x + p.width, p.y + p.height}), comics->fragments()[i].rect) << i;
        }
        app.reset();
    }
}

TEST_F(ComicsFixture, EachFragmentFadesInWhileItsTextsAreTypedAndNextFliesItToItsPlace)
{
    start_game();
    const int step_ms = 10;
    int closes = 0;
    auto comics = show_comics(&closes);
    ASSERT_TRUE(on_top(comics));
    ASSERT_EQ(Comics::showing, comics->phase());
    EXPECT_EQ(0u, comics->fragment_index());
    EXPECT_EQ(L"Once", comics->text().text());

    // The fade gains the same each step, the push's step the first: opaque after 128
    // steps, not before.
    EXPECT_GT(comics->alpha(), 0);
    int steps = 1;
    while (comics->alpha() < 255 && steps < 1000) {
        step(step_ms);
        ++steps;
    }
    EXPECT_EQ(128, steps) << "steps to full opacity";
    EXPECT_TRUE(comics->text().is_typewriter_finished()) << "four letters are typed by then";

    // The fragment shows alone, centred at the skin's height, over the black page.
    auto page = drawn(*comics);
    EXPECT_EQ(red, page->GetPixel(shown_left + 1, shown_y + 1));
    EXPECT_EQ(rgb(black), rgb(page->GetPixel(shown_left - 1, shown_y + 1)));
    EXPECT_EQ(rgb(black), rgb(page->GetPixel(shown_left + 1, shown_y + picture_height)));
    EXPECT_EQ(comics->current_fragment_rect(),
              (korvo::math::RectI{shown_left, shown_y, shown_left + picture_width, shown_y + picture_height}));

    // Next: the fragment's second text, typed anew.
    comics->on_next();
    EXPECT_EQ(Comics::showing, comics->phase());
    EXPECT_EQ(1u, comics->text_index());
    EXPECT_EQ(L"upon", comics->text().text());
    EXPECT_EQ(0, comics->text().shown_chars());

    // Next after its last text: the flight, which ends at the fragment's place and hands
    // over to the next fragment; the text is hidden meanwhile.
    comics->on_next();
    EXPECT_EQ(Comics::moving, comics->phase());
    for (int i = 0; i < 10; ++i)
        step(step_ms);
    EXPECT_FALSE(comics->text().is_visible());
    const korvo::math::RectI on_the_way = comics->current_fragment_rect();
    EXPECT_LT(on_the_way.left, shown_left);
    EXPECT_GT(on_the_way.width(), picture_width);
    steps_of_flight(*comics, step_ms);
    EXPECT_EQ(Comics::showing, comics->phase());
    EXPECT_EQ(1u, comics->fragment_index());
    EXPECT_EQ(0, comics->alpha()) << "the next fragment starts transparent";
    EXPECT_EQ(L"a time", comics->text().text());
    app->step();
    EXPECT_TRUE(comics->text().is_visible());

    // The placed fragment stays at its place, dimmed under the shown one.
    page = drawn(*comics);
    const Place& first = places[0];
    const std::uint32_t dimmed_red = page->GetPixel(first.x + 1, first.y + 1);
    EXPECT_NE(red, dimmed_red);
    EXPECT_GT((dimmed_red >> 16) & 0xFF, 0u) << "dimmed, not gone";
    EXPECT_EQ(0u, dimmed_red & 0xFFFF) << "still red";

    // Next during a flight skips to its end; during the last one it finishes the page
    // without closing it.
    comics->on_next();
    ASSERT_EQ(Comics::moving, comics->phase());
    comics->on_next();
    EXPECT_EQ(2u, comics->fragment_index());
    EXPECT_EQ(Comics::showing, comics->phase());
    comics->on_next();
    comics->on_next();
    EXPECT_EQ(Comics::finished, comics->phase());
    app->step();
    EXPECT_TRUE(on_top(comics)) << "the whole page stays for a last look";
    EXPECT_EQ(0, closes);
    EXPECT_FALSE(comics->text().is_visible());
    page = drawn(*comics);
    EXPECT_EQ(red, page->GetPixel(first.x + 1, first.y + 1)) << "undimmed once finished";
    EXPECT_EQ(green, page->GetPixel(places[1].x + 1, places[1].y + 1));
    EXPECT_EQ(blue, page->GetPixel(places[2].x + places[2].width - 1, places[2].y + places[2].height - 1));

    // The last next closes the page and runs its notify once, however often it is pressed.
    comics->on_next();
    comics->on_next();
    app->step();
    EXPECT_FALSE(on_top(comics));
    EXPECT_EQ(1, closes);
}

TEST_F(ComicsFixture, AFlightTakesTheSameTimeWhateverTheStepLength)
{
    struct Case {
        int step_ms;
        int steps;
    };
    // The fade, by contrast, gains the same each step, so it takes as many steps (above).
    for (const Case& c : {Case{10, 38}, Case{20, 29}}) {
        SCOPED_TRACE(c.step_ms);
        start_game();
        auto comics = show_comics();
        comics->on_next();
        comics->on_next();
        ASSERT_EQ(Comics::moving, comics->phase());
        EXPECT_EQ(c.steps, steps_of_flight(*comics, c.step_ms));
        app.reset();
    }
}

TEST_F(ComicsFixture, AStoryWithoutPicturesOrSkippedClosesAsSoonAsItShowsAndRunsItsNotify)
{
    struct Case {
        const char* what;
        std::vector<int> pictures;
        bool skip;
        const char* logged;
    };
    const Case cases[] = {
        {"no picture 0", {1}, false, "has no pictures"},
        {"skipped by the debug switch", {0, 1}, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_pictures(std::vector<std::uint32_t>(c.pictures.size(), red), c.pictures);
        write_skip_comics(c.skip);
        korvo::test::LogCapture log;
        start_game();
        int closes = 0;
        auto comics = show_comics(&closes);
        app->step();
        EXPECT_FALSE(on_top(comics));
        EXPECT_EQ(1, closes);
        if (c.logged) {
            EXPECT_NE(std::string::npos, log.text().find(c.logged)) << log.text();
        }
        app.reset();
    }
}

TEST_F(ComicsFixture, AFragmentWithoutTextsKeepsTheTextShownAndItsFirstNextFliesIt)
{
    write_texts(R"(text0="Once")");
    korvo::test::LogCapture log;
    start_game();
    auto comics = show_comics();
    ASSERT_EQ(3u, comics->fragments().size());
    comics->on_next();
    comics->on_next();
    ASSERT_EQ(1u, comics->fragment_index());
    EXPECT_NE(std::string::npos,
              log.text().find("EXPECT: fragment_text_index < m_fragments[m_fragment_index].texts.size()"))
        << log.text();
    EXPECT_EQ(L"Once", comics->text().text()) << "the text it had";
    comics->on_next();
    EXPECT_EQ(Comics::moving, comics->phase());
}

// Esc skips the story wherever it is: the page closes and the notify runs once, however
// often Esc comes before the close is applied.
TEST_F(ComicsFixture, EscSkipsTheStoryAndRunsTheNotifyOnce)
{
    namespace vk = ::platform::os::vk;
    start_game();
    korvo::test::WindowInput input{[&] { return app->window(); }, [&] { app->step(); }, 0};
    int closes = 0;
    auto comics = show_comics(&closes);
    input.key(vk::escape);
    input.key(vk::escape);
    app->step();
    app->step();
    EXPECT_FALSE(on_top(comics));
    EXPECT_EQ(1, closes);
}

// The screen the game shows next, with a control that hears the raw presses and releases.
struct NextScreen : shell::BasicScreen {
    NextScreen() : shell::BasicScreen("menu/next-screen")
    {
        input.set_on_select_press([this] { ++presses; });
        input.set_on_select_release([this] { ++releases; });
        input.attach_to(control());
    }
    gui::InputControl input;
    int presses = 0;
    int releases = 0;
};

// A click that a screen took (the comics' last "next", which acts on its release; the
// pause, which goes on at the press) is over with that screen: neither its press nor its
// release reaches the screen shown next, whose own clicks come through as usual.
TEST_F(ComicsFixture, AClickTakenByOneScreenNeverReachesTheNextOne)
{
    struct Case {
        const char* name;
        int steps_after; // the game's steps after each message: 0 is a press and its release in one frame
        bool pause;
    } cases[] = {{"the comics, a slow click", 2, false},
                 {"the comics, a quick click", 0, false},
                 {"the pause, a slow click", 2, true},
                 {"the pause, a quick click", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_globals();
        start_game();
        korvo::test::WindowInput input{[&] { return app->window(); }, [&] { app->step(); }, c.steps_after};
        auto next = std::make_shared<NextScreen>();
        korvo::math::Point2<int> at;
        if (c.pause) {
            shell::push_screen(next);
            app->step();
            auto pause = flow::create_game_pause_screen();
            shell::push_modal_screen(pause);
            app->step();
            ASSERT_EQ(pause, app->game_screen_system()->top());
            at = pause->control().absolute_position() + korvo::math::Point2<int>{10, 10};
        } else {
            auto comics = flow::create_comics_screen(images_folder, fragments_path, [next] { shell::push_screen(next); });
            shell::push_screen(comics);
            app->step();
            at = comics->next_button().absolute_position() + korvo::math::Point2<int>{5, 5};
            input.move_mouse(at.x, at.y);
            // Every fragment placed: the next "next" closes the page.
            for (int press = 0; press < 8 && comics->phase() != Comics::finished; ++press)
                comics->on_next();
            ASSERT_EQ(Comics::finished, comics->phase());
            ASSERT_TRUE(on_top(comics));
        }
        input.click(at.x, at.y);
        for (int i = 0; i < 3; ++i)
            app->step();
        ASSERT_EQ(next, app->game_screen_system()->top());
        EXPECT_EQ(0, next->presses);
        EXPECT_EQ(0, next->releases);

        input.click(at.x, at.y);
        app->step();
        EXPECT_EQ(1, next->presses) << "the next screen's own click";
        EXPECT_EQ(1, next->releases);
        app.reset();
    }
}

TEST_F(ComicsFixture, OnlyTheNextButtonMovesTheStoryOn)
{
    namespace vk = ::platform::os::vk;
    start_game();
    korvo::test::WindowInput input{[&] { return app->window(); }, [&] { app->step(); }, 2};
    int closes = 0;
    auto comics = show_comics(&closes);
    for (int key : {vk::enter, vk::space})
        input.key(key);
    const auto centre = korvo::math::Point2<int>{page_width / 2, page_height / 2};
    input.click(centre.x, centre.y);
    EXPECT_TRUE(on_top(comics));
    EXPECT_EQ(0u, comics->text_index());
    EXPECT_EQ(Comics::showing, comics->phase());

    const auto click_next = [&] {
        const auto at = comics->next_button().absolute_position();
        const auto size = comics->next_button().dimensions();
        input.mouse(platform::os::MessageType::mouse_move, at.x + size.x / 2, at.y + size.y / 2);
        input.click(at.x + size.x / 2, at.y + size.y / 2);
    };
    click_next();
    EXPECT_EQ(1u, comics->text_index()) << "the button shows the next text";
    // Two texts, then three fragments' flights skipped, then the close.
    for (int press = 0; press < 8 && on_top(comics); ++press)
        click_next();
    app->step();
    EXPECT_FALSE(on_top(comics));
    EXPECT_EQ(1, closes);
}

} // namespace
