// The credits: the slide show is as long as its numbered pictures go without a gap, each
// slide fades in over the one before and gives way after its time, its text centred in
// the skin's rectangle; the options screen's Credits opens the screen, and its OK and
// Esc close it again.
#include "game/menu/credits_screen.h"

#include "base/log_capture.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_button.h"
#include "framework/graphics.h"
#include "game/menu/options_screen.h"
#include "game/shell/game_app_fixture.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/game_screens.h"
#include "game/shell/session_controller.h"
#include "imaging/images/memory_image.h"
#include "platform/window/keys.h"
#include "support/tga_image.h"
#include "support/window_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace shell = korvo::game::shell;
namespace menu = korvo::game::menu;

// The path of the show's node in the skin and of its slide texts in the language file; the font's
// id in the resource list begins with it as well.
constexpr const char* show_node = "menu/credits/slides";
// Colours are ARGB with alpha in the top byte, so 0xFFFF0000 is opaque red and a pixel shifted
// right by 24 gives its alpha.
constexpr std::uint32_t red = 0xFFFF0000u;
constexpr std::uint32_t blue = 0xFF0000FFu;
constexpr std::uint32_t green = 0xFF00FF00u;
constexpr std::uint32_t grey = 0xFF808080u;
constexpr std::uint32_t black = 0xFF000000u;

// Where the test's show puts its pictures and texts.
constexpr int picture_x = 100, picture_y = 50, picture_width = 40, picture_height = 30;
// The rectangle lies wholly below the picture, which ends at row 80, so a test can measure picture
// and text apart by splitting the rows at text_top.
constexpr int text_left = 200, text_top = 300, text_right = 600, text_bottom = 360;

// With exclusive right and bottom edges a single pixel at (3, 4) is {3, 4, 4, 5}, which cannot be
// mistaken for the empty box of zeros.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom exclusive; empty: all 0
    bool operator==(const Box&) const = default;
};

// Lets gtest print a box in a failed comparison; it is found through Box's namespace, so the two
// have to stay together.
std::ostream& operator<<(std::ostream& out, const Box& box)
{
    return out << "(" << box.left << ", " << box.top << ") - (" << box.right << ", " << box.bottom << ")";
}

// The pixels with any alpha in the rows from from_y to before to_y (-1: the last).
Box visible_box(const fw::MemoryImage& image, int from_y = 0, int to_y = -1)
{
    Box box;
    bool any = false;
    for (int y = from_y; y < (to_y < 0 ? image.GetHeight() : to_y); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            if ((image.GetPixel(x, y) >> 24) == 0)
                continue;
            // The first visible pixel sets the box outright. Growing from the zeros would pin left
            // and top to 0: pixels (100, 50) and (139, 79) must give (100, 50) - (140, 80), not a
            // box from the corner.
            if (!any)
                box = {x, y, x + 1, y + 1};
            any = true;
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                   std::max(box.bottom, y + 1)};
        }
    return box;
}

// The constructor writes a full set of data files, and a test replaces those it needs before it
// starts a game. Pictures are not among them: without write_picture the show has no slides.
struct CreditsFixture : korvo::test::GameFixture {
    CreditsFixture()
    {
        // A font of one letter: "A", 8 pixels wide, an opaque box 8 by 12.
        write("data/fonts/sheet.tga", korvo::test::solid_tga(16, 16, 0xFFFFFFFFu));
        // The space has a width but no image, so by these widths "AA AA" takes 8 + 8 + 4 + 8 + 8 =
        // 36 pixels with a gap in the middle.
        write("data/fonts/main.txt", "SetDefaultPointSize 12\nCreateLayer Main\nLayerSetImage Main \"sheet.tga\"\n"
                                     "LayerSetAscent Main 10\nLayerSetCharWidths Main [\"A\" \" \"] [8 4]\n"
                                     "LayerSetImageMap Main [\"A\"] [[0 0 8 12]]\n"
                                     "LayerSetCharOffsets Main [\"A\"] [[0 -10]]\n");
        // The options screen's sliders take their pictures from its group.
        write("data/gui/knob.tga", korvo::test::solid_tga(8, 8, grey));
        write("data/resources.xml",
              R"(<ResourceManifest><Resources id="Init"/>
                 <Resources id="options_screen"><SetDefaults path="data/gui/" idprefix="menu/options-screen/"/>
                   <Image id="music/thumb" path="knob"/><Image id="music/track" path="knob"/>
                   <Image id="sound/thumb" path="knob"/><Image id="sound/track" path="knob"/></Resources>
                 <Resources id="credits"><Font id="menu/credits/slides/text/font" path="data/fonts/main.txt"/></Resources>
                 </ResourceManifest>)");
        write("data/resources_en.xml", "<ResourceManifest/>");
        write("data/skin_en.xml", R"(<menu><confirm-close-game type="question"/>
            <options-screen position="302,204" dimensions="420,360">
              <ok position="70,308" dimensions="120,36"/><credits position="230,308" dimensions="120,36"/>
            </options-screen>
            <credits position="0,0" dimensions="1024,768"><ok position="452,688" dimensions="120,36"/></credits>
            </menu>)");
        // There are six texts, more than any case has slides, so the count must come from the
        // pictures: counted by texts, the first case below would give 6 and not 4.
        write("data/en.xml", "<menu><window_name>Hidden</window_name><credits><slides>"
                             "<slide0>AAAA</slide0><slide1>AA AA</slide1><slide2>A</slide2><slide3>AAA</slide3>"
                             "<slide4>AA</slide4><slide5>A</slide5></slides></credits></menu>");
        // The default show: a slide takes one second to fade in and stays two seconds in all, the
        // fade included.
        write_show(R"(alpha_inc_time="1" slide_time="2")");
    }
    // The show's node with these attributes besides its folder, picture and text.
    void write_show(const std::string& attributes)
    {
        // The skin takes a width and a height, not a right and bottom edge: the text rectangle
        // becomes "400,60" from 600 - 200 and 360 - 300. The call rewrites the whole common skin,
        // so the last one before the start counts.
        const auto pair = [](int a, int b) { return std::to_string(a) + "," + std::to_string(b); };
        write("data/common_skin.xml",
              "<menu><credits><slides images_dir=\"data/credits\" " + attributes + ">" + "<image position=\"" +
                  pair(picture_x, picture_y) + "\"/>" + "<text position=\"" + pair(text_left, text_top) +
                  "\" dimensions=\"" + pair(text_right - text_left, text_bottom - text_top) +
                  "\" color=\"255,255,255,255\" id=\"menu/credits/slides/text/font\"/>" + "</slides></credits></menu>");
    }
    // The number in the name is the slide's place in the show, counted from 0.
    void write_picture(int slide, std::uint32_t argb)
    {
        write("data/credits/slide" + std::to_string(slide) + ".tga",
              korvo::test::solid_tga(picture_width, picture_height, argb));
    }
    // Started, the logo taken away: the shell's menu on top.
    std::unique_ptr<korvo::test::TestGame> start_past_logo()
    {
        auto app = start();
        app->step();
        app->step();
        // This pops whatever is on top, so the two steps before it must have brought the logo up.
        shell::pop_screen();
        app->step();
        app->step();
        return app;
    }
    // The show made as the credits screen makes it, its font's group loaded.
    static std::unique_ptr<menu::Slides> make_show()
    {
        // The font has to be there for the text images; without it the show comes up with pictures
        // alone, as ASlideWithoutItsTextStillShowsItsPicture checks.
        korvo::engine::common_skin()->load_resources(menu::CreditsScreen::resource_group_name);
        return std::make_unique<menu::Slides>(show_node);
    }
    // Drawn over a clear screen, or one of the colour given.
    static std::shared_ptr<fw::MemoryImage> drawn(menu::Slides& show, std::uint32_t under = 0)
    {
        // On the default transparent ground whatever has alpha was drawn by the show, which is
        // what visible_box counts. A test that reads blended colours passes an opaque ground
        // instead.
        auto target = std::make_shared<fw::MemoryImage>(1024, 768);
        target->Fill(under);
        fw::Graphics graphics(target.get());
        show.draw(graphics);
        return target;
    }
    // Unlike a wait, this runs no frame. It gives null for a screen of another type, and the
    // pointer is good only while the screen system keeps that screen.
    template <class Screen> static Screen* top_as(korvo::test::TestGame& app)
    {
        return dynamic_cast<Screen*>(app.game_screen_system()->top().get());
    }
};

TEST_F(CreditsFixture, TheShowHasASlideForEachPictureUpToTheFirstMissingOne)
{
    struct Case {
        const char* what;
        std::vector<int> pictures;
        const char* attributes;
        int slides;
    };
    // The last three cases give no show for different reasons: a missing picture 0 ends the search
    // at once, although 1 and 2 exist, while a missing or unreadable slide time empties the show
    // in spite of its three pictures.
    const Case cases[] = {
        {"pictures 0 to 3, none 4: four slides, 5 never looked for",
         {0, 1, 2, 3, 5},
         R"(alpha_inc_time="1" slide_time="2")",
         4},
        {"one picture", {0}, R"(alpha_inc_time="1" slide_time="2")", 1},
        {"no first picture: no show", {1, 2}, R"(alpha_inc_time="1" slide_time="2")", 0},
        {"no slide time: no show", {0, 1, 2}, R"(alpha_inc_time="1")", 0},
        {"a slide time that is no number: no show", {0, 1, 2}, R"(alpha_inc_time="1" slide_time="soon")", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Pictures of the case before would be counted too: "one picture" would still find slides
        // 1 to 3.
        std::filesystem::remove_all(program / "data/credits");
        for (int slide : c.pictures)
            write_picture(slide, red);
        write_show(c.attributes);
        // The game is started afresh for each case, after the skin is written, so that it reads
        // this case's attributes. The show is declared after the game and so is destroyed before
        // it.
        auto app = start_past_logo();
        auto show = make_show();
        EXPECT_EQ(c.slides, show->slide_count());
        for (int slide = 0; slide < c.slides; ++slide)
            EXPECT_TRUE(show->text_image(slide)) << "a text image for each slide: " << slide;
        // slide_count() is one past the last index, and asking for it must give an empty pointer,
        // also in an empty show where it is 0.
        EXPECT_FALSE(show->text_image(c.slides)) << "none past the last slide";
        // An empty show neither moves nor draws.
        show->update(10.0f);
        if (c.slides == 0) {
            EXPECT_EQ(0.0f, show->slide_alpha());
            EXPECT_EQ(Box{}, visible_box(*drawn(*show)));
        }
    }
}

TEST_F(CreditsFixture, EachSlideFadesInAndGivesWayAfterItsTime)
{
    // The steps are fed to update() one by one, and the other fields are the state after the last
    // of them. A previous of -1 means that no slide came before; alpha runs from 0 to 255.
    struct Case {
        const char* what;
        const char* attributes;
        std::vector<float> steps; // seconds
        int current;
        int previous;
        float alpha;
        bool fade_cut_short;
    };
    // Alpha grows by 255 / alpha_inc_time a second: 0.5 s of a 1 s fade gives 127.5, and 1.25 s
    // stops at 255. A slide gives way only when its time is exceeded, so 1 + 1 of 2 s keeps it. At
    // 1.5 + 0.75 = 2.25 s the next begins at 0; the 0.25 s left over is not put into its fade. In
    // the last case 1.2 s of a 2 s fade reaches only 153, so the change is logged but still made.
    const Case cases[] = {
        {"half the fade-in", R"(alpha_inc_time="1" slide_time="4")", {0.5f}, 0, -1, 127.5f, false},
        {"opaque after the fade-in, no more",
         R"(alpha_inc_time="1" slide_time="4")",
         {0.5f, 0.75f},
         0,
         -1,
         255.0f,
         false},
        {"the slide's time is not over at its end",
         R"(alpha_inc_time="1" slide_time="2")",
         {1.0f, 1.0f},
         0,
         -1,
         255.0f,
         false},
        {"after its time the next slide fades in from nothing",
         R"(alpha_inc_time="1" slide_time="2")",
         {1.5f, 0.75f},
         1,
         0,
         0.0f,
         false},
        {"after the last slide the first",
         R"(alpha_inc_time="0.5" slide_time="1")",
         {1.5f, 1.5f, 1.5f},
         0,
         2,
         0.0f,
         false},
        {"no fade time: each slide whole at once", R"(slide_time="2")", {0.1f}, 0, -1, 255.0f, false},
        {"a slide shorter than its fade", R"(alpha_inc_time="2" slide_time="1")", {0.6f, 0.6f}, 1, 0, 0.0f, true},
    };
    // All cases use the same three pictures, so they are written once; only the show's attributes
    // change from case to case.
    for (int slide = 0; slide < 3; ++slide)
        write_picture(slide, red);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_show(c.attributes);
        auto app = start_past_logo();
        auto show = make_show();
        ASSERT_EQ(3, show->slide_count());
        // Opened once the show is made, and anew for each case, so the text holds only what these
        // updates log.
        korvo::test::LogCapture log;
        for (float dt : c.steps)
            show->update(dt);
        EXPECT_EQ(c.current, show->current_slide());
        EXPECT_EQ(c.previous, show->previous_slide());
        EXPECT_FLOAT_EQ(c.alpha, show->slide_alpha());
        // The complaint must be there exactly when expected. A single 1.5 s step over a 1 s slide
        // with a 0.5 s fade logs none, so alpha is raised before the slide's end is checked.
        EXPECT_EQ(c.fade_cut_short, log.text().find("EXPECT: m_slide_alpha == 255") != std::string::npos) << log.text();
    }
}

// While a slide fades in, the one before shows through it at the complementary alpha;
// once it is opaque only it is drawn. Its text is centred in the skin's rectangle.
TEST_F(CreditsFixture, TheSlideBeforeShowsThroughTheFadeAndTheTextIsCentred)
{
    write_picture(0, red);
    write_picture(1, blue);
    auto app = start_past_logo();
    auto show = make_show();
    ASSERT_EQ(2, show->slide_count());
    const auto picture_pixel = [&](const fw::MemoryImage& image) {
        return image.GetPixel(picture_x + picture_width / 2, picture_y + picture_height / 2);
    };

    // One step past the 2 s slide time: slide 1 is current at alpha 0 and slide 0 is the previous
    // one, drawn whole.
    show->update(2.5f); // the first slide whole and over
    ASSERT_EQ(1, show->current_slide());
    EXPECT_EQ(red, picture_pixel(*drawn(*show))) << "the new slide from nothing over the old one whole";

    show->update(0.5f); // half way in
    // The black ground makes the mix readable. With both slides at about half and the new one
    // drawn last, blue comes to about 0x80 and red, half covered again, to about 0x40; hence red's
    // lower bound of 0x30. Green is in neither picture and must stay 0.
    const std::uint32_t blend = picture_pixel(*drawn(*show, black));
    EXPECT_GT((blend >> 16) & 0xFF, 0x30u) << "the old slide shows through: " << std::hex << blend;
    EXPECT_GT(blend & 0xFF, 0x60u) << "the new one half there: " << std::hex << blend;
    EXPECT_LT(blend & 0xFF, 0xA0u) << "the new one half there: " << std::hex << blend;
    EXPECT_EQ(0u, (blend >> 8) & 0xFF) << std::hex << blend;

    // The fade is now 0.5 + 0.6 = 1.1 s long, past its one second but within the slide's two, so
    // slide 1 is opaque and still current. Alpha is capped, so it can be compared exactly.
    show->update(0.6f);
    ASSERT_EQ(255.0f, show->slide_alpha());
    const auto whole = drawn(*show);
    EXPECT_EQ(blue, picture_pixel(*whole)) << "the old slide is gone";
    // The rows above text_top hold the picture alone, which gives (100, 50) - (140, 80).
    EXPECT_EQ((Box{picture_x, picture_y, picture_x + picture_width, picture_y + picture_height}),
              visible_box(*whole, 0, text_top))
        << "the picture at the image's position";

    const std::shared_ptr<fw::MemoryImage>& text = show->text_image(1);
    ASSERT_TRUE(text);
    // The letters need not fill their image, so their box inside it is measured first and then
    // moved to where the image should be drawn.
    const Box inked = visible_box(*text);
    ASSERT_NE(Box{}, inked) << "the text image shows its letters";
    // The middle of the rectangle is (400, 330). An image 36 wide would start at 400 - 18 = 382;
    // an odd size is halved downwards, and the drawing has to round the same way to match to the
    // pixel.
    const int x = (text_left + text_right) / 2 - text->GetWidth() / 2;
    const int y = (text_top + text_bottom) / 2 - text->GetHeight() / 2;
    EXPECT_EQ((Box{x + inked.left, y + inked.top, x + inked.right, y + inked.bottom}), visible_box(*whole, text_top))
        << "the text centred in its rectangle";
}

// A text font the resource list does not have leaves the slides without texts: each
// picture still shows, and the missing text is told.
TEST_F(CreditsFixture, ASlideWithoutItsTextStillShowsItsPicture)
{
    write_picture(0, red);
    // The credits group is kept but has no font. The options screen's group is gone as well, which
    // does no harm here because that screen is not opened.
    write("data/resources.xml",
          R"(<ResourceManifest><Resources id="Init"/><Resources id="credits"/></ResourceManifest>)");
    auto app = start_past_logo();
    // Opened before the show is made, so that the complaint is caught whether it comes from
    // making, updating or drawing it.
    korvo::test::LogCapture log;
    auto show = make_show();
    ASSERT_EQ(1, show->slide_count());
    EXPECT_FALSE(show->text_image(0));
    // Two seconds finish the fade but do not exceed the slide time, so slide 0 is opaque and its
    // pixel is pure red.
    show->update(2.0f);
    const auto target = drawn(*show);
    EXPECT_EQ(red, target->GetPixel(picture_x, picture_y));
    EXPECT_EQ(Box{}, visible_box(*target, text_top)) << "no text drawn";
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: text_image")) << log.text();
}

TEST_F(CreditsFixture, TheOptionsCreditsOpenTheCreditsAndOkEscOrEnterCloseThem)
{
    namespace vk = ::platform::os::vk;
    write_picture(0, red);
    write_picture(1, green);
    // No resource list names this picture, so it can be found only by its path.
    write("data/Gui/Backgrounds/credits-background.tga", korvo::test::solid_tga(8, 8, grey));
    auto app = start_past_logo();
    // The window is asked for again through the first function, and the second lets the game run
    // between messages. Both hold app by reference, so input is declared after it and goes first.
    korvo::test::WindowInput input{[&] { return app->window(); }, [&] { app->step(); }, 2};
    shell::push_modal_screen(std::make_shared<menu::OptionsScreen>(shell::screen_system()));
    app->step();
    auto* options = top_as<menu::OptionsScreen>(*app);
    ASSERT_NE(nullptr, options);
    // Positions must be absolute, since the skin places a button inside its screen: Credits at
    // 230,308 in a screen at 302,204 is at 532,512, and the click lands on its centre, 592,530.
    // The mouse is moved there before it is pressed.
    const auto click = [&](const korvo::engine::Control& control) {
        const auto at = control.absolute_position();
        const auto size = control.dimensions();
        input.mouse(platform::os::MessageType::mouse_move, at.x + size.x / 2, at.y + size.y / 2);
        input.click(at.x + size.x / 2, at.y + size.y / 2);
    };
    // The button may come some frames after its screen, so it is waited for, up to 20 steps.
    // ASSERT macros cannot be used in a lambda that returns a value, hence ADD_FAILURE and null.
    const auto open_credits = [&]() -> menu::CreditsScreen* {
        for (int i = 0; i < 20 && !options->credits_button(); ++i)
            app->step();
        if (!options->credits_button()) {
            ADD_FAILURE() << "no Credits on the options screen";
            return nullptr;
        }
        click(*options->credits_button());
        // Waits for both the screen and its OK button. When the steps run out, the result is null
        // or a screen still without the button, so a caller that clicks OK checks for it first.
        for (int i = 0; i < 20 && !(top_as<menu::CreditsScreen>(*app) && top_as<menu::CreditsScreen>(*app)->ok_button());
             ++i)
            app->step();
        return top_as<menu::CreditsScreen>(*app);
    };

    menu::CreditsScreen* credits = open_credits();
    ASSERT_NE(nullptr, credits) << "Credits opens the credits";
    ASSERT_NE(nullptr, credits->ok_button());
    EXPECT_TRUE(credits->background()) << "the background is loaded by its path";
    ASSERT_NE(nullptr, credits->slides());
    EXPECT_EQ(2, credits->slides()->slide_count());
    // Alpha can only grow while slide 0 is fading in, so the frames run since the screen came up
    // must total less than the one-second fade.
    const float before = credits->slides()->slide_alpha();
    app->step();
    EXPECT_GT(credits->slides()->slide_alpha(), before) << "the show runs while the screen is up";
    click(*credits->ok_button());
    app->step();
    // The same options object must be on top again, not a new one; it stayed below the credits all
    // along, which keeps the options pointer valid.
    EXPECT_EQ(options, top_as<menu::OptionsScreen>(*app)) << "OK goes back to the options";

    credits = open_credits();
    // The earlier credits pointer is dead once its screen is closed, so it is replaced at each
    // opening.
    ASSERT_NE(nullptr, credits) << "and opens them again";
    input.key(vk::escape);
    app->step();
    EXPECT_EQ(options, top_as<menu::OptionsScreen>(*app)) << "Esc goes back to the options";

    credits = open_credits();
    ASSERT_NE(nullptr, credits);
    input.key(vk::enter);
    app->step();
    EXPECT_EQ(options, top_as<menu::OptionsScreen>(*app)) << "Enter presses OK, the one button";
    // Esc and Enter end at the credits screen; neither goes on to close the game.
    EXPECT_FALSE(app->exiting());
}

} // namespace
