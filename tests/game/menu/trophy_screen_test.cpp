// The trophy room: it shows the bought trophies of the progress's current chapter, sells
// that chapter's trophies for coins (once each, never on credit, free ones taken by
// themselves), keeps the purchase with the player's profile, slides its shop away and
// back, and in its two modes offers either Back or Play and Menu (the view selling too when
// the skin says so). Missing art and skin values are logged and left out.
#include "game/menu/trophy_screen.h"
#include "game/menu/menu_fixture.h"

#include "base/log_capture.h"
#include "engine/gui/basic_screen.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/text_button.h"
#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/campaign_progress.h"
#include "game/core/campaign/profiles.h"
#include "game/core/campaign/session.h"
#include "game/flow/empty_screen.h"
#include "game/flow/flow_dialogs.h"
#include "game/gui/tooltips.h"
#include "game/level/minigame_lessons.h"
#include "game/scene/effects/trophy_renderer.h"
#include "game/shell/screen_data.h"
#include "game/shell/screen_factory.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "support/tga_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace core = korvo::game::core;
namespace scene = korvo::game::scene;
namespace shell = korvo::game::shell;
namespace flow = korvo::game::flow;
namespace menu = korvo::game::menu;
using korvo::StrDup;
using Mode = menu::TrophyScreen::Mode;
using State = menu::TrophyScreen::BuyInterface::State;

// Chapter 0 has one level; chapter 1 opens when it is done.
const char* const campaign_file = R"(<root><campaign type="graph" num_fouls_for_level="3">
    <chapter0 background="map0.png" start_level_auto="0">
      <level0 level_button_id="a"><action0 type="game" fname="study"/></level0></chapter0>
    <chapter1 background="map1.png" start_level_auto="0">
      <level0 level_button_id="b"><action0 type="game" fname="garden"/></level0></chapter1>
    </campaign></root>)";

// The panel's hidden place.
constexpr int hidden_x = -300;
// Slot 0 of each shop: its rectangle.
constexpr int slot_left = 20, slot_top = 100, slot_size = 100;
// Slot 1 of chapter 0 lies below slot 0.
constexpr int second_slot_top = 220;
// The vase's picture in the room, at its place.
constexpr std::uint32_t vase_colour = 0xFFC02020u;
// The same numbers stand as pos="400;300" in shop_skin, so both change together. Tests look two
// pixels further in, at 402;302, a point the 8 by 8 picture covers.
constexpr int vase_x = 400, vase_y = 300;

// The campaign is loaded through a free function and outlives whoever loaded it, so this scope
// puts an empty one in its place at the end. Without that, a later test in the same process would
// start with these two chapters.
struct CampaignScope {
    korvo::test::TempDir dir;
    CampaignScope()
    {
        dir.write_file("campaign.xml", campaign_file);
        // EXPECT rather than ASSERT, because ASSERT returns from the function, which gtest does
        // not allow in a constructor.
        EXPECT_TRUE(core::load_campaign_xml((dir / "campaign.xml").string()));
    }
    ~CampaignScope()
    {
        // The folder is still there at this point: a member is destroyed after the destructor's
        // body has run.
        dir.write_file("empty.xml", "<root><campaign type=\"empty\"/></root>");
        core::load_campaign_xml((dir / "empty.xml").string());
    }
};

// Chapter 0 sells "vase" (10 coins) and "clock" (25) in slot 0 and "lamp" (5) in slot 1;
// chapter 1 has no room of its own, so the shop without chapter sells "globe" (7).
std::string shop_skin(const std::string& extra = {})
{
    // With the constants above this reads pos="20;100" size="100;100". The tests aim the pointer
    // with the same constants, so skin and pointer cannot drift apart.
    const std::string slot0 = "pos=\"" + std::to_string(slot_left) + ";" + std::to_string(slot_top) + "\" size=\"" +
                              std::to_string(slot_size) + ";" + std::to_string(slot_size) + "\"";
    const std::string slot1 = "pos=\"" + std::to_string(slot_left) + ";" + std::to_string(second_slot_top) +
                              "\" size=\"" + std::to_string(slot_size) + ";" + std::to_string(slot_size) + "\"";
    // The raw strings break off inside attributes: the first ends just after the opening quote of
    // position_hide_x and the next begins with its closing quote, giving position_hide_x="-300".
    // What the caller passes as extra lands inside trophy-room, after both shops.
    return R"(<menu><trophy-room><BuyInterface position_hide_x=")" + std::to_string(hidden_x) +
           R"("><Slot text_position_center="50;90"/></BuyInterface>
        <chapter0 background="data/gui/trophy/room0"><items_sell>
          <slot0 )" + slot0 + R"(><trophy0 fname="vase" price="10" pos="400;300" depth="5" group="shelf"/>
            <trophy1 fname="clock" price="25" pos="410;300" depth="5" group="shelf"/></slot0>
          <slot1 )" + slot1 + R"(><trophy0 fname="lamp" price="5" pos="600;200" depth="3"/></slot1>
        </items_sell></chapter0>
        <items_sell><slot0 )" + slot0 + R"(><trophy0 fname="globe" price="7" pos="500;500"/></slot0></items_sell>
        )" + extra + "</trophy-room></menu>";
}

// The order of the members matters. They are destroyed from the last to the first, so the app goes
// while the maker it may call, the list that maker fills and the campaign are still alive.
struct TrophyRoom : korvo::test::MenuFixture {
    CampaignScope campaign;
    std::vector<std::shared_ptr<shell::GameScreenData>> levels_built;
    // Takes the place of the real level screen: it keeps the data the level was asked for with, so
    // a test can see which level was started and later call its notices.
    shell::ScreenMakerRegistration game_maker{shell::screen_data_game, [this](const shell::ScreenDataPtr& data) {
                                                // Data of another type would be recorded as a null
                                                // pointer, so the count still grows but the entry
                                                // must not be used.
                                                levels_built.push_back(
                                                    std::dynamic_pointer_cast<shell::GameScreenData>(data));
                                                return std::make_shared<korvo::engine::BasicScreen>();
                                            }};
    std::unique_ptr<korvo::test::TestGame> app;

    TrophyRoom()
    {
        // The vase alone gets a colour of its own, while the other pictures are white. This is
        // what lets drawn_colour tell the vase from everything around it.
        write("data/gui/trophy/vase.tga", korvo::test::solid_tga(8, 8, vase_colour));
        for (const char* name : {"room0", "clock", "lamp", "globe", "icons/vase", "icons/clock",
                                 "icons/lamp", "icons/globe", "slot_background", "buy_interface"})
            write(std::string("data/gui/trophy/") + name + ".tga", korvo::test::solid_tga(8, 8, 0xFFFFFFFFu));
        write("data/fonts/sheet.tga", korvo::test::solid_tga(16, 16, 0xFFFFFFFFu));
        // The font knows just five digits, and they are enough for shop_skin's prices 10, 25, 5
        // and 7. A new price there with another digit needs its character and width added here.
        write("data/fonts/price.txt", "SetDefaultPointSize 12\nCreateLayer Main\nLayerSetImage Main \"sheet.tga\"\n"
                                      "LayerSetAscent Main 12\nLayerSetCharWidths Main [\"0\" \"1\" \"2\" \"5\" \"7\"] "
                                      "[8 8 8 8 8]\n");
        // The id must match the font named under BuyInterface/price in write_skin.
        write("data/resources.xml", R"(<ResourceManifest><Resources id="Init">
            <Font id="menu/trophy-room/price" path="data/fonts/price.txt"/></Resources></ResourceManifest>)");
        write_skin();
        // These are the defaults. A test that needs another skin writes over the file before
        // start_with_player.
        write("data/common_skin.xml", shop_skin());
        write("data/en.xml", R"(<menu><window_name>Hidden</window_name><trophy-room><money>Coins: %value%</money>
            </trophy-room><trophies vase="Vase"/><TrophyBuyScreen text="Costs %cost%"/></menu>)");
    }
    // The argument goes inside the main node, so a test can give the main menu buttons of its own;
    // left empty, the node names none.
    void write_skin(const std::string& main_menu = {})
    {
        // Play and Done share one rectangle, and so do Menu and Back. They can, because
        // EachModeOffersItsOwnButtons checks that no two buttons of a pair are visible together.
        write("data/skin_en.xml", R"(<menu><confirm-close-game type="question"/>
            <main>)" + main_menu + R"(</main>
            <new-player position="302,284" dimensions="420,200"><edit position="90,88" dimensions="240,32"/>
              <ok position="60,144" dimensions="120,36"/><cancel position="240,144" dimensions="120,36"/></new-player>
            <trophy-room position="0,0" dimensions="1024,768">
              <play position="900,700" dimensions="100,40"/><done position="900,700" dimensions="100,40"/>
              <menu position="20,700" dimensions="100,40"/><back position="20,700" dimensions="100,40"/>
              <show_buy_interface position="130,20" dimensions="30,30"/>
              <money position="800,20" dimensions="200,30"/>
              <BuyInterface><price><font id="menu/trophy-room/price"/></price></BuyInterface>
            </trophy-room>
            <TrophyBuyScreen position="312,234" dimensions="400,300"><ok position="40,240" dimensions="120,36"/>
              <cancel position="240,240" dimensions="120,36"/><icon position="180,100"/></TrophyBuyScreen>
            </menu>)");
    }
    // Expects a save folder without players, since it names the first one. Loops that call it
    // again therefore remove save_root() after each case.
    void start_with_player()
    {
        app = start_past_logo();
        // A failed ASSERT leaves just this helper; the test that called it runs on.
        ASSERT_NE(nullptr, name_first_player(*app, L"Ann"));
    }
    // Looked up anew at each call, because the session belongs to the running app: a reference
    // kept across app.reset() would dangle.
    core::Session& session() { return app->game_screen_system()->session_controller()->session(); }
    // Dereferences without a check, so a player must be logged in before this, progress() or
    // coins() is called.
    core::CampaignPlayer& player() { return *session().current_player(); }
    core::CampaignProgressBase& progress() { return *player().campaign_progress(); }
    // Score 1 is where the coins paid in by give_coins are read back: after give_coins(10) a new
    // player has 10 here.
    int coins() { return progress().score(1); }
    // Adds to what the player has and does not set it: with 5 coins left, give_coins(100) makes
    // 105.
    void give_coins(int coins)
    {
        // Coins are paid during a level.
        progress().set_level_curr(StrDup("0;0"));
        progress().inc_score(coins, core::CampaignProgressBase::score_coin);
        // Leaving is not finishing: the level stays undone, so chapter 0 remains the current
        // chapter however often coins are given.
        progress().leave_level_curr(StrDup("0;0"));
    }
    // Returns null when the room does not come up, so callers check the result before using it.
    // The room is owned by the screen stack, not by the caller.
    menu::TrophyScreen* open_room(Mode mode)
    {
        shell::push_screen(mode == Mode::view ? menu::create_trophy_screen_view(false)
                                            : menu::create_trophy_screen_campaign(false));
        auto* room = step_to<menu::TrophyScreen>(*app);
        // The shop is not there as soon as the screen is, so the app steps until it appears, ten
        // times at most. A room that never gets one is returned all the same.
        for (int i = 0; i < 10 && room && !room->shop(); ++i)
            app->step();
        app->step();
        return room;
    }
    // The trophy a slot of the shop shows now, by its file name; empty for none.
    static std::string shown_in(menu::TrophyScreen& room, int slot)
    {
        // Asks at one pixel inside the slot's corner, 21;101 for slot 0 and 21;221 for any other
        // number. The point is fixed on the screen and does not follow the panel, so a shop that
        // has slid away gives an empty name.
        const auto trophy =
            room.shop()->trophy_at({slot_left + 1, (slot == 0 ? slot_top : second_slot_top) + 1});
        return trophy ? trophy->fname : std::string();
    }
    // Names the trophies in the order of the room's renderers, and the tests compare that order
    // too. Renderers of other kinds and expired ones are passed over.
    static std::vector<std::string> standing(const menu::TrophyScreen& room)
    {
        std::vector<std::string> names;
        for (const auto& renderer : room.renderers())
            if (auto* trophy = dynamic_cast<scene::TrophyAppearRenderer*>(renderer.get()); trophy && !trophy->expired())
                names.push_back(trophy->item().fname);
        return names;
    }
    static core::Trophy trophy_of(menu::TrophyScreen& room, int slot)
    {
        const auto trophy = room.shop()->trophy_at({slot_left + 1, (slot == 0 ? slot_top : second_slot_top) + 1});
        // A function that returns a value cannot use ASSERT, so an empty slot is reported here and
        // a default trophy handed back, which keeps the test from reading an empty optional.
        EXPECT_TRUE(trophy.has_value()) << "slot " << slot;
        return trophy.value_or(core::Trophy{});
    }
    // The colour the room draws at the point (its background is the root control's).
    static std::uint32_t drawn_colour(menu::TrophyScreen& room, int x, int y)
    {
        // As large as the trophy-room's dimensions in write_skin, so a place in the room is the
        // same place in the picture.
        fw::MemoryImage frame(1024, 768);
        // Cleared first, so that a pixel the room leaves alone has a known value.
        frame.Clear();
        {
            // The inner block ends the graphics object before the pixels of its image are read.
            fw::Graphics graphics(&frame);
            room.on_screen_control_draw(graphics);
        }
        // The pixels lie row after row, 1024 to a row: 402;302 is number 302 * 1024 + 402 =
        // 309650.
        return frame.GetBits()[static_cast<std::size_t>(y) * 1024 + x];
    }
    // Plays the open level's game through; its screen (a stand-in) then leaves as the
    // level's own does.
    void finish_level()
    {
        ASSERT_FALSE(levels_built.empty());
        // The level is reported complete before it is left, while it is still the open one. The
        // getter returns a callable, hence the second pair of parentheses.
        levels_built.back()->level_complete_notify()();
        levels_built.back()->leave_notify()();
        shell::pop_screen();
        for (int i = 0; i < 5; ++i)
            app->step();
    }
};

TEST_F(TrophyRoom, ATrophyIsBoughtWhenTheCoinsReachItsPriceAndOnlyOnce)
{
    struct Case {
        const char* what;
        int coins;
        bool bought;
        int coins_after;
    };
    // The cases stand around the vase's price of 10: 15 leaves 5, 10 leaves 0, and 9 is refused
    // with the 9 untouched.
    const Case cases[] = {
        {"more coins than the price", 15, true, 5},
        {"the price exactly", 10, true, 0},
        {"one coin short", 9, false, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_with_player();
        give_coins(c.coins);
        menu::TrophyScreen* room = open_room(Mode::campaign);
        ASSERT_NE(nullptr, room);
        // A copy, so the same vase can be offered again further down, after the slot has gone on
        // to the clock.
        const core::Trophy vase = trophy_of(*room, 0);
        EXPECT_EQ("vase", vase.fname);
        EXPECT_EQ(c.bought, room->buy(vase, true));
        EXPECT_EQ(c.coins_after, coins());
        // The id reads chapter, slot, place in the slot: 0, 0, 0 is the vase, while the lamp in
        // slot 1 is 0, 1, 0.
        EXPECT_EQ(c.bought, player().has_trophy({0, 0, 0}));
        EXPECT_EQ(L"Coins: " + std::to_wstring(c.coins_after), room->coins_text());
        EXPECT_EQ(c.bought ? std::vector<std::string>{"vase"} : std::vector<std::string>{}, standing(*room));
        // The slot moves on to its next trophy once the vase is sold.
        EXPECT_EQ(c.bought ? "clock" : "vase", shown_in(*room, 0));
        // Now money is no obstacle in any case. A vase already bought can be refused just for
        // being owned, and the one that was a coin short is sold this time, so each case ends with
        // exactly one trophy.
        give_coins(100);
        EXPECT_EQ(!c.bought, room->buy(vase, false)) << "a second purchase of the same trophy";
        EXPECT_EQ(1u, player().trophies().size());
        // The app goes before its saves do, so nothing it writes while closing is left over. The
        // next case needs an empty folder to name a first player.
        app.reset();
        std::filesystem::remove_all(save_root());
    }
}

TEST_F(TrophyRoom, ThePurchaseScreenConfirmsOnlyWithEnoughCoins)
{
    start_with_player();
    give_coins(10);
    menu::TrophyScreen* room = open_room(Mode::campaign);
    ASSERT_NE(nullptr, room);
    struct Case {
        const char* what;
        int slot;
        bool ok_enabled;
        bool confirm;
        int coins_after;
        std::vector<std::string> standing;
    };
    // The cases share one room and build on each other, so their order counts: 10 coins stay 10
    // after the cancel, the lamp takes 5, and the remaining 5 are too few for the vase.
    const Case cases[] = {
        {"cancelled: nothing changes", 0, true, false, 10, {}},
        {"the lamp for 5 of 10", 1, true, true, 5, {"lamp"}},
        {"the vase for 10 of 5: Enter still asks, the room refuses", 0, false, true, 5, {"lamp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // on_select takes no position; it acts on the slot the pointer was last moved to, so the
        // move has to come first.
        room->on_cursor_move(slot_left + 1, (c.slot == 0 ? slot_top : second_slot_top) + 1);
        room->on_select();
        auto* question = step_to<menu::TrophyBuyScreen>(*app);
        // The screen can be on top before its buttons are made, so it gets up to five steps to
        // make them.
        for (int i = 0; i < 5 && question && !question->ok_button(); ++i)
            app->step();
        ASSERT_NE(nullptr, question);
        ASSERT_NE(nullptr, question->ok_button());
        EXPECT_EQ(c.ok_enabled, question->ok_button()->is_enabled());
        // Called directly, this goes past the disabled OK button. In the last case it is therefore
        // the room's own check of the coins that has to refuse.
        if (c.confirm)
            question->on_forward();
        else
            question->on_escape();
        // The same room object as before: the question was laid over it, and closing the question
        // uncovers it with its trophies still standing.
        EXPECT_EQ(room, step_to<menu::TrophyScreen>(*app));
        EXPECT_EQ(c.coins_after, coins());
        EXPECT_EQ(c.standing, standing(*room));
    }
}

TEST_F(TrophyRoom, ATrophyUnderThePointerIsPreviewedAtItsPlaceInTheRoom)
{
    struct Case {
        Mode mode;
        bool previewed;
    };
    for (const Case c : {Case{Mode::campaign, true}, Case{Mode::view, false}}) {
        SCOPED_TRACE(int(c.mode));
        start_with_player();
        menu::TrophyScreen* room = open_room(c.mode);
        ASSERT_NE(nullptr, room);
        EXPECT_NE(vase_colour, drawn_colour(*room, vase_x + 2, vase_y + 2)) << "not bought, not pointed at";
        room->on_cursor_move(slot_left + 1, slot_top + 1);
        // Compares two truth values: in campaign mode the pixel must have the vase's colour, in
        // view mode it must not.
        EXPECT_EQ(c.previewed, vase_colour == drawn_colour(*room, vase_x + 2, vase_y + 2))
            << "pointed at in the shop (the view has none)";
        // The slot spans x 20 to 119, so 20 + 100 = 120 is the first column outside, and pointing
        // there ends the preview.
        room->on_cursor_move(slot_left + slot_size, slot_top + 1);
        EXPECT_NE(vase_colour, drawn_colour(*room, vase_x + 2, vase_y + 2)) << "the slot's right edge is outside it";
        app.reset();
        std::filesystem::remove_all(save_root());
    }
}

TEST_F(TrophyRoom, FreeTrophiesAreTakenWhenTheRoomOpens)
{
    // Slot 0 holds two free trophies before a paid one, and slot 1 a single free one, so the
    // taking must go on within a slot and also empty one. The rectangles repeat the slot constants
    // as plain numbers, because shown_in aims at those.
    write("data/common_skin.xml",
          "<menu><trophy-room><BuyInterface position_hide_x=\"-300\"><Slot text_position_center=\"50;90\"/>"
          "</BuyInterface><chapter0 background=\"data/gui/trophy/room0\"><items_sell><slot0 pos=\"20;100\" "
          "size=\"100;100\"><trophy0 fname=\"vase\" price=\"0\" pos=\"1;1\"/><trophy1 fname=\"clock\" price=\"0\" "
          "pos=\"2;2\"/><trophy2 fname=\"lamp\" price=\"3\" pos=\"3;3\"/></slot0><slot1 pos=\"20;220\" "
          "size=\"100;100\"><trophy0 fname=\"globe\" price=\"0\" pos=\"4;4\"/></slot1></items_sell></chapter0>"
          "</trophy-room></menu>");
    start_with_player();
    menu::TrophyScreen* room = open_room(Mode::campaign);
    ASSERT_NE(nullptr, room);
    // Taken slot by slot, and in order within a slot: vase, clock, then globe. The lamp at 3 coins
    // ends the run in slot 0.
    EXPECT_EQ((std::vector<core::TrophyId>{{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}), player().trophies());
    EXPECT_EQ((std::vector<std::string>{"vase", "clock", "globe"}), standing(*room));
    EXPECT_EQ("lamp", shown_in(*room, 0));
    EXPECT_EQ("", shown_in(*room, 1)) << "the emptied slot shows nothing";
    // The player was given no coins, so a free trophy must neither need nor cost any.
    EXPECT_EQ(0, coins());
}

TEST_F(TrophyRoom, TheRoomShowsTheChapterOfTheProgress)
{
    start_with_player();
    // Enough for both purchases below: 20 - 5 for the lamp leaves 15, and the globe takes 7 of
    // those.
    give_coins(20);
    menu::TrophyScreen* room = open_room(Mode::campaign);
    ASSERT_NE(nullptr, room);
    EXPECT_EQ(0, room->shop()->chapter());
    EXPECT_NE(nullptr, room->control().background_image()) << "chapter 0's room";
    ASSERT_TRUE(room->buy(trophy_of(*room, 1), false));

    room->on_play();
    app->step();
    ASSERT_EQ(1u, levels_built.size()) << "Play starts the open level";
    // Completes the single level of chapter 0, and that is what opens chapter 1.
    finish_level();
    // Fetched again, because the room from before the level need not be the one that follows it.
    room = step_to<menu::TrophyScreen>(*app);
    ASSERT_NE(nullptr, room);
    EXPECT_EQ(-1, room->shop()->chapter()) << "chapter 1 has no room: the shop without chapter";
    EXPECT_EQ("globe", shown_in(*room, 0));
    EXPECT_EQ(std::vector<std::string>{}, standing(*room)) << "chapter 0's lamp stays in its room";
    ASSERT_TRUE(room->buy(trophy_of(*room, 0), false));
    // A trophy from the shop without chapter is kept under chapter -1, so its id cannot be
    // mistaken for one of chapter 0 or 1.
    EXPECT_EQ((std::vector<core::TrophyId>{{0, 1, 0}, {-1, 0, 0}}), player().trophies());
}

TEST_F(TrophyRoom, APurchaseIsReadBackWithTheProfileAfterARestart)
{
    start_with_player();
    give_coins(12);
    menu::TrophyScreen* room = open_room(Mode::campaign);
    ASSERT_NE(nullptr, room);
    ASSERT_TRUE(room->buy(trophy_of(*room, 0), false));
    ASSERT_TRUE(session().profiles().save());
    app.reset();

    // Starts without naming a player, since the save folder is still there and the profile is to
    // come from it.
    app = start_past_logo();
    ASSERT_TRUE(session().has_current_profile()) << "the last player logs in again";
    // 12 coins less the vase's 10: the payment was saved along with the trophy.
    EXPECT_EQ(2, coins());
    room = open_room(Mode::view);
    ASSERT_NE(nullptr, room);
    EXPECT_EQ(std::vector<std::string>{"vase"}, standing(*room));
}

TEST_F(TrophyRoom, MissingArtAndSkinValuesAreLoggedAndLeftOut)
{
    struct Case {
        const char* what;
        std::string common_skin;
        std::vector<const char*> removed;
        const char* logged;
        std::vector<std::string> standing;
    };
    // In the last case the vase is already owned, so slot 0 has moved on to the clock; that is why
    // it is the clock's icon that is removed. With no room in the skin, not even owned trophies
    // can be placed.
    const Case cases[] = {
        {"no skin node for the room", "<menu/>", {}, "position_hide_x", {}},
        {"no picture of a bought trophy", shop_skin(), {"data/gui/trophy/vase.tga"}, "EXPECT: image", {"lamp"}},
        {"no icon of the trophy the shop shows", shop_skin(), {"data/gui/trophy/icons/clock.tga"}, "Could not load image: ",
         {"vase", "lamp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("data/common_skin.xml", c.common_skin);
        for (const char* file : c.removed)
            std::filesystem::remove(program / file);
        // Set up before the app starts, so that messages from loading are caught too. Each case
        // has its own, and one case's text cannot satisfy the next.
        korvo::test::LogCapture log;
        start_with_player();
        // Given straight to the player, past the shop and without coins, and before the room
        // opens, so that the room finds them owned.
        player().add_trophy({0, 0, 0});
        player().add_trophy({0, 1, 0});
        menu::TrophyScreen* room = open_room(Mode::campaign);
        ASSERT_NE(nullptr, room);
        EXPECT_EQ(c.standing, standing(*room));
        shell::ScreenSystem* screens = app->game_screen_system();
        for (int i = 0; i < 3; ++i)
            app->step();
        // The colour does not matter here. The call makes the room draw itself once with the art
        // missing.
        drawn_colour(*room, 0, 0);
        EXPECT_EQ(room, screens->top().get()) << "the room stands";
        EXPECT_NE(std::string::npos, log.text().find(c.logged)) << log.text();
        app.reset();
        std::filesystem::remove_all(save_root());
        // Puts the files back for the next case. The vase returns white instead of in its own
        // colour, which does no harm here, as no pixel is compared in this test; other tests get a
        // new fixture with fresh files.
        for (const char* file : c.removed)
            write(file, korvo::test::solid_tga(8, 8, 0xFFFFFFFFu));
    }
}

TEST_F(TrophyRoom, TheToggleSlidesTheShopAwayAndBack)
{
    start_with_player();
    menu::TrophyScreen* room = open_room(Mode::campaign);
    ASSERT_NE(nullptr, room);
    menu::TrophyScreen::BuyInterface& shop = *room->shop();
    // Stops after 1000 steps, so a panel that never comes to rest fails the state check that
    // follows instead of hanging the test.
    const auto settle = [&] {
        for (int i = 0; i < 1000 && shop.is_moving(); ++i)
            app->step();
    };
    EXPECT_EQ(State::shown, shop.state());
    EXPECT_EQ("vase", shown_in(*room, 0));
    shop.toggle();
    EXPECT_EQ(State::disappearing, shop.state());
    EXPECT_FALSE(room->toggle_button()->is_visible()) << "hidden while the panel slides";
    settle();
    EXPECT_EQ(State::hidden, shop.state());
    EXPECT_EQ(float(hidden_x), shop.position().x);
    EXPECT_TRUE(room->toggle_button()->is_visible());
    EXPECT_EQ("", shown_in(*room, 0)) << "the slots went with the panel";
    // The slots move with the panel: the corner at 20 is now at 20 - 300, so the vase is found at
    // x -279, left of the screen.
    EXPECT_EQ("vase", shop.trophy_at({slot_left + hidden_x + 1, slot_top + 1}).value_or(core::Trophy{}).fname);
    shop.toggle();
    EXPECT_EQ(State::appearing, shop.state());
    settle();
    EXPECT_EQ(State::shown, shop.state());
    EXPECT_EQ(0.f, shop.position().x);
    EXPECT_EQ("vase", shown_in(*room, 0));
}

TEST_F(TrophyRoom, EachModeOffersItsOwnButtons)
{
    struct Case {
        Mode mode;
        bool play, menu, back, toggle;
        State shop;
        bool view_sells; // the skin lets the view sell
    };
    // The view has a shop object even when it does not sell; it just stays hidden, and its toggle
    // with it. The skin's word brings both out but leaves the buttons for leaving as they are.
    const Case cases[] = {
        {Mode::view, false, false, true, false, State::hidden, false},
        {Mode::view, false, false, true, true, State::shown, true},
        {Mode::campaign, true, true, false, true, State::shown, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        SCOPED_TRACE(c.view_sells);
        write("data/common_skin.xml", shop_skin(c.view_sells ? "<mode_view shop=\"true\"/>" : ""));
        start_with_player();
        menu::TrophyScreen* room = open_room(c.mode);
        ASSERT_NE(nullptr, room);
        EXPECT_EQ(c.play, room->play_button()->is_visible());
        EXPECT_EQ(c.menu, room->menu_button()->is_visible());
        EXPECT_EQ(c.back, room->back_button()->is_visible());
        EXPECT_EQ(c.toggle, room->toggle_button()->is_visible());
        EXPECT_FALSE(room->done_button()->is_visible());
        EXPECT_EQ(c.shop, room->shop()->state());
        // Esc closes the room in both modes.
        room->on_escape();
        EXPECT_NE(nullptr, step_to<menu::MainMenuScreen>(*app));
        app.reset();
        std::filesystem::remove_all(save_root());
    }
}

// Under its debug switch the room offers one Play-sized button per level that plays a
// game, captioned with the game's file name and stacked from x 200; a click starts that
// level at once, whether it is open yet or not.
TEST_F(TrophyRoom, TheDebugSwitchGivesEveryLevelAButtonThatStartsIt)
{
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "switched on" : "switched off");
        // Written before the start so that the app finds the switch when it reads its
        // configuration.
        write("config/config.cfg.xml", std::string(R"(<root><data path="data/" music_playlist="data/playlist.txt"/>)") +
                                           (on ? R"(<debug buttons_for_all_levels="true"/>)" : "") + "</root>");
        start_with_player();
        menu::TrophyScreen* room = open_room(Mode::view);
        ASSERT_NE(nullptr, room);
        if (on) {
            const auto& buttons = room->level_buttons();
            // One button for each of the two levels in campaign_file, captioned with the fname of
            // its action.
            ASSERT_EQ(2u, buttons.size());
            EXPECT_EQ(L"study", buttons[0]->caption());
            EXPECT_EQ(L"garden", buttons[1]->caption());
            const auto size = room->play_button()->dimensions();
            EXPECT_EQ((korvo::math::Point2<int>{200, 0}), buttons[0]->position());
            // Stacked by the height of Play: at 40 high in the skin, the second button lies at
            // 200;40.
            EXPECT_EQ((korvo::math::Point2<int>{200, size.y}), buttons[1]->position());
            EXPECT_TRUE(buttons[1]->is_visible()) << "shown in either mode";
            // Garden belongs to chapter 1, which a new player has not opened yet, so this shows
            // that the button does not wait for it. The press is acted on during the steps that
            // follow.
            buttons[1]->set_pressed(true);
            for (int i = 0; i < 5; ++i)
                app->step();
            ASSERT_EQ(1u, levels_built.size());
            EXPECT_EQ("garden", levels_built.back()->level()->level_name);
        } else {
            EXPECT_TRUE(room->level_buttons().empty());
        }
        app.reset();
        // The list belongs to the fixture and outlives the app, so it is emptied by hand to let
        // each case count from zero.
        levels_built.clear();
        std::filesystem::remove_all(save_root());
    }
}

// The hub greets a new player once: its lesson holds the room until its OK, is taught
// then, and the room opened again teaches nothing; the room only looked at never teaches.
TEST_F(TrophyRoom, TheHubsLessonGreetsANewPlayerOnceAndTheRoomLookedAtNever)
{
    start_with_player();
    // Put straight into the skin after the start, as the files written by the fixture have no text
    // for the lesson.
    korvo::engine::skin()->set_text("menu/tutor/TutorLesson_TrophyRoom", L"Your room.");
    const auto lesson = std::size_t(korvo::game::level::lesson_trophy_room);
    struct Case {
        const char* what;
        Mode mode;
        bool shows;
    };
    // One player goes through the cases in this order. Looking comes first, to show that it
    // neither teaches the lesson nor uses it up for the hub; the last case needs the lesson taught
    // by the one before.
    const Case cases[] = {
        {"looked at", Mode::view, false},
        {"the hub for a new player", Mode::campaign, true},
        {"the hub once taught", Mode::campaign, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The lesson's overlay comes over the room as soon as it is up.
        shell::push_screen(c.mode == Mode::view ? menu::create_trophy_screen_view(false)
                                              : menu::create_trophy_screen_campaign(false));
        // open_room is not used, because it waits for the room to be on top, and here the lesson
        // may cover it.
        for (int i = 0; i < 12; ++i)
            app->step();
        menu::TrophyScreen* room = nullptr;
        // Searches the whole stack, as the room can lie under the overlay.
        for (const auto& screen : app->game_screen_system()->stack())
            if (auto* found = dynamic_cast<menu::TrophyScreen*>(screen.get()))
                room = found;
        ASSERT_NE(nullptr, room);
        auto* overlay = top_as<flow::EmptyScreen>(*app);
        EXPECT_EQ(overlay != nullptr, c.shows);
        if (overlay) {
            ASSERT_EQ(overlay->tooltips().size(), 1u);
            // Two separate records: the count rises when the lesson is shown, and done is set
            // after its OK.
            EXPECT_EQ(player().tutor_lesson_count(lesson), 1);
            EXPECT_FALSE(player().tutor_lesson_done(lesson)) << "taught once it is read";
            overlay->tooltips().front()->on_ok();
            for (int i = 0; i < 3; ++i)
                app->step();
            EXPECT_EQ(room, top_as<menu::TrophyScreen>(*app));
            EXPECT_TRUE(player().tutor_lesson_done(lesson));
        }
        room->on_escape();
        EXPECT_NE(nullptr, step_to<menu::MainMenuScreen>(*app));
    }
    // Still 1 after the hub was opened a second time, so the lesson was not shown again.
    EXPECT_EQ(player().tutor_lesson_count(lesson), 1);
}

TEST_F(TrophyRoom, TheMenuOfTheHubLeavesOrGoesBackToTheRoom)
{
    struct Case {
        const char* what;
        int choice;
        bool room_stays;
    };
    const Case cases[] = {
        {"continue", flow::GameBreakScreen::id_continue, true},
        {"exit", flow::GameBreakScreen::id_exit, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_with_player();
        menu::TrophyScreen* room = open_room(Mode::campaign);
        ASSERT_NE(nullptr, room);
        room->on_menu();
        auto* break_menu = step_to<flow::GameBreakScreen>(*app);
        ASSERT_NE(nullptr, break_menu);
        // The table keeps the choice as a plain int, so it is turned back into the button's type
        // here.
        break_menu->on_button(flow::GameBreakScreen::ButtonId(c.choice));
        for (int i = 0; i < 3; ++i)
            app->step();
        if (c.room_stays)
            EXPECT_EQ(room, top_as<menu::TrophyScreen>(*app));
        else
            EXPECT_NE(nullptr, top_as<menu::MainMenuScreen>(*app));
        app.reset();
        std::filesystem::remove_all(save_root());
    }
}

TEST_F(TrophyRoom, TheMainMenuOpensTheRoomToLookAtAndTheHubWhenTheMapIsOff)
{
    write_skin("<trophy_room position=\"412,540\" dimensions=\"200,40\"/>"
               "<play position=\"412,480\" dimensions=\"200,40\"/>");
    // The first six characters are the opening menu tag. They are replaced by the same tag
    // followed by the switch that turns the campaign map off.
    write("data/common_skin.xml", shop_skin().replace(0, 6, "<menu><campaign enable=\"false\"/>"));
    start_with_player();
    auto* main_menu = top_as<menu::MainMenuScreen>(*app);
    ASSERT_NE(nullptr, main_menu);
    ASSERT_NE(nullptr, main_menu->trophy_room_button());
    main_menu->open_trophy_room();
    menu::TrophyScreen* room = step_to<menu::TrophyScreen>(*app);
    ASSERT_NE(nullptr, room);
    EXPECT_EQ(Mode::view, room->mode());
    room->on_escape();
    // Fetched again instead of reusing the earlier pointer, which need not be valid after the
    // visit to the room.
    main_menu = step_to<menu::MainMenuScreen>(*app);
    ASSERT_NE(nullptr, main_menu);
    // With the map off, Play leads to the room itself, this time as the hub.
    main_menu->play();
    room = step_to<menu::TrophyScreen>(*app);
    ASSERT_NE(nullptr, room);
    EXPECT_EQ(Mode::campaign, room->mode());
}

// A game whose hub is the map sells from the room the main menu opens when the skin says
// so: the player reaches it from the menu, points at a trophy, confirms, and the coins
// are spent and the trophy stands in the room; the same room without the word only shows.
TEST_F(TrophyRoom, TheRoomTheMenuOpensSellsWhenTheSkinSaysSo)
{
    write_skin("<trophy_room position=\"412,540\" dimensions=\"200,40\"/>");
    struct Case {
        const char* what;
        std::string common_skin;
        bool sells;
    };
    // The third case shows that the value is read and not just found: "often" counts the same as
    // no word at all.
    const Case cases[] = {
        {"the view sells", shop_skin("<mode_view shop=\"true\"/>"), true},
        {"the view only shows", shop_skin(), false},
        {"a word that is no yes", shop_skin("<mode_view shop=\"often\"/>"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("data/common_skin.xml", c.common_skin);
        start_with_player();
        give_coins(12);
        auto* main_menu = top_as<menu::MainMenuScreen>(*app);
        ASSERT_NE(nullptr, main_menu);
        ASSERT_NE(nullptr, main_menu->trophy_room_button());
        main_menu->open_trophy_room();
        menu::TrophyScreen* room = step_to<menu::TrophyScreen>(*app);
        // The same wait as in open_room, repeated here because the menu, not the test, opens the
        // room.
        for (int i = 0; i < 10 && room && !room->shop(); ++i)
            app->step();
        ASSERT_NE(nullptr, room);
        ASSERT_NE(nullptr, room->shop());
        EXPECT_EQ(Mode::view, room->mode());
        EXPECT_EQ(c.sells, room->sells());
        EXPECT_NE(vase_colour, drawn_colour(*room, vase_x + 2, vase_y + 2)) << "nothing bought yet";
        room->on_cursor_move(slot_left + 1, slot_top + 1);
        EXPECT_EQ(c.sells, vase_colour == drawn_colour(*room, vase_x + 2, vase_y + 2))
            << "the trophy pointed at is shown at its place";
        // Sent in every case. Where the room does not sell, the click must do nothing, and the
        // search for the question then comes back null.
        room->on_select();
        auto* question = step_to<menu::TrophyBuyScreen>(*app);
        for (int i = 0; i < 5 && question && !question->ok_button(); ++i)
            app->step();
        ASSERT_EQ(c.sells, question != nullptr) << "a click on the slot asks to buy";
        if (question) {
            ASSERT_NE(nullptr, question->ok_button());
            question->on_forward();
            EXPECT_EQ(room, step_to<menu::TrophyScreen>(*app));
        }
        // The vase costs 10 of the 12 coins; a room that only shows leaves all 12.
        EXPECT_EQ(c.sells ? 2 : 12, coins());
        EXPECT_EQ(c.sells, player().has_trophy({0, 0, 0}));
        EXPECT_EQ(c.sells ? std::vector<std::string>{"vase"} : std::vector<std::string>{}, standing(*room));
        room->on_escape();
        EXPECT_NE(nullptr, step_to<menu::MainMenuScreen>(*app)) << "Back to the menu";
        app.reset();
        std::filesystem::remove_all(save_root());
    }
}

} // namespace
