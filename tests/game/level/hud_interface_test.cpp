// The level's HUD: which clicks its panel image takes, what its clock and score show,
// when its buttons can be pressed, and how it leaves for the campaign.
#include "game/level/hud/interface.h"

#include "engine/button_fixture.h"
#include "base/log_capture.h"
#include "engine/gui/text_button.h"
#include "game/gui/images_cache.h"
#include "game/logic/level/contour.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/logic/tasklist/mission.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

using korvo::game::level::HudRect;
using korvo::game::level::Interface;
using korvo::game::level::InterfaceHost;
using korvo::game::gui::ImagesCache;
using korvo::math::Point2;
namespace logic = korvo::game::logic;

// The HUD's images by path for the test's scope, and the visible-pixel alpha.
struct HudImages {
    // Both settings are process-wide, so the destructor takes them back. The loader holds this
    // object by pointer: it must stay where it was made for as long as a HUD may ask for an image.
    explicit HudImages(float alpha)
    {
        logic::set_visible_pixel_alpha(alpha);
        // The map is searched at the moment of the call, so an image put in after construction is
        // still found. A path that is not there gives null, which is how a test gets a HUD without
        // its panel.
        ImagesCache::set_image_loader([this](const std::string& path, bool) -> ImagesCache::ImagePtr {
            auto it = images.find(path);
            return it == images.end() ? nullptr : it->second;
        });
    }
    ~HudImages()
    {
        // The loader goes before the map it reads does, so no later lookup can reach a destroyed
        // map.
        ImagesCache::set_image_loader(nullptr);
        logic::set_visible_pixel_alpha(-1.f);
    }
    std::map<std::string, std::shared_ptr<fw::Image>> images;
};

// Stands for the level around the HUD. A test writes the plain fields, the HUD reads them through
// the overrides, and whatever the HUD asks the level to do is counted instead of carried out.
struct FakeHost : InterfaceHost {
    explicit FakeHost(korvo::engine::Control& c) : parent(c) {}
    korvo::engine::Control& control() override { return parent; }
    logic::Game& game() override { return the_game; }
    std::string level_id() const override { return level; }
    float play_time() const override { return time; }
    int level_score() const override { return score; }
    Point2<int> cursor_pos() const override { return cursor; }
    bool game_paused() const override { return paused; }
    bool has_ghosts() const override { return ghost; }
    bool may_leave_level() const override { return may_leave; }
    bool owner_screen_on_top() const override { return true; }
    // Counts by action id. An id that was never sent starts from the zero that the map creates for
    // it.
    void send_packet(const logic::GameAction& action) override { ++sent[action.id()]; }
    void show_tip_on_objs(const logic::TipActions&) override { ++tips_shown; }
    void show_tip_not_available() override { ++tip_refusals; }
    void save_if_in_progress() override { ++saves; }
    void confirm_restart() override { ++restart_questions; }

    korvo::engine::Control& parent;
    logic::Game the_game;
    std::string level = "garden";
    float time = 0;
    int score = 0;
    Point2<int> cursor{0, 0};
    bool paused = false, ghost = false, may_leave = true;
    std::map<int, int> sent;
    int tips_shown = 0, tip_refusals = 0, saves = 0, restart_questions = 0;
};

// The screen, skin, host and packet sender that a HUD needs. No HUD is made here: a test first
// picks its panel, skin and host state and then calls make_hud.
class Hud : public korvo::test::ButtonScreen {
protected:
    Hud()
    {
        root().set_dimensions({1024, 768});
        manifest.add_font("hud", std::make_shared<korvo::test::BoxFont>());
        // The first document lays the HUD out and the second holds its texts. A text_path names an
        // entry below buttons: "map" has a tooltip and "again" has none, and the tooltip test
        // relies on that difference. The panel's origin, 100;600, is the base of the coordinates
        // in the click tests.
        make_skin("<menu><game><interface position=\"100;600\" background=\"hud/panel\">"
                  "<menu dimensions=\"20;20\" position=\"0;0\"/>"
                  "<campaign dimensions=\"20;20\" position=\"30;0\" text_path=\"map\"/>"
                  "<restart dimensions=\"20;20\" position=\"60;0\" text_path=\"again\"/>"
                  "<close_dyn_obj dimensions=\"20;20\"/>"
                  "<task_element_dialog dimensions=\"20;20\" position=\"80;0\"/>"
                  "<score position=\"500;700\"><font id=\"hud\"/></score>"
                  "<time position=\"800;700\"><font id=\"hud\"/></time></interface></game></menu>",
                  "<menu><game><interface><score>Score: %value%</score></interface></game>"
                  "<buttons><map>Map<tooltip>Back to the map</tooltip></map><again>Again</again></buttons></menu>");
    }
    // A panel of 4 by 2 pixels whose top row has the alphas of the row, the bottom one
    // opaque.
    void panel(std::initializer_list<std::uint32_t> top_alphas)
    {
        // Both rows start opaque and just the top one is changed, so the bottom row takes clicks
        // at any threshold up to 255. The image is four pixels wide, so a row has four alphas.
        auto image = korvo::test::solid_image(4, 2, 0xFF808080u);
        int x = 0;
        for (std::uint32_t alpha : top_alphas)
            image->SetPixel(x++, 0, (alpha << 24) | 0x808080u);
        // The key has to equal the skin's background attribute. This must run before the HUD is
        // made for the tests that need a panel.
        images.images["hud/panel"] = image;
    }
    std::unique_ptr<Interface> make_hud() { return std::make_unique<Interface>(host, &sender); }
    // The target is thrown away: the tests look at what drawing updates in the HUD, namely its
    // clock, score and button states. The step dt is in seconds, and 0 refreshes them without
    // letting time pass.
    void draw(Interface& hud, float dt)
    {
        auto target = korvo::test::solid_image(1024, 768, 0);
        fw::Graphics g(target.get());
        hud.draw(g, dt);
    }

    // The threshold of 77 is what the alphas 76 and 77 in the click test sit on either side of.
    HudImages images{77.f};
    logic::GamePacketSender sender;
    // Declared after the sender and the images, and the HUDs are locals of the tests, so a HUD is
    // gone before the host, the sender and the image loader it uses.
    FakeHost host{root()};
};

TEST_F(Hud, takes_a_click_where_its_panel_pixel_is_visible)
{
    // With the origin at 100;600 these alphas belong to the points x = 100 to 103 at y = 600. The
    // comparison includes the threshold: 76 lets the click through and 77 takes it.
    panel({0, 76, 77, 255});
    auto hud = make_hud();
    struct Row {
        Point2<int> at;
        bool taken;
    };
    const Row rows[] = {
        {{100, 600}, false}, // transparent
        {{101, 600}, false}, // one below the visible alpha
        {{102, 600}, true},  // exactly the visible alpha
        {{103, 600}, true},
        {{100, 601}, true},
        {{99, 600}, false},  // left of the origin
        {{104, 600}, false}, // right of the image
        {{100, 602}, false}, // below the image
        {{0, 0}, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.taken, hud->contains_point(row.at)) << row.at.x << "," << row.at.y;
    // The right and bottom sides are one past the last pixel: 100 + 4 = 104 and 600 + 2 = 602. The
    // points 104;600 and 100;602 above are therefore outside.
    EXPECT_EQ((HudRect{100, 600, 104, 602}), hud->background_rect());
}

TEST_F(Hud, an_alpha_above_opaque_still_lets_opaque_pixels_take_clicks)
{
    // No pixel can reach 400, so a plain comparison would make the whole panel deaf to clicks. The
    // threshold acts as 255 instead: alpha 254 is refused and 255 accepted.
    logic::set_visible_pixel_alpha(400.f);
    panel({254, 255, 255, 255});
    auto hud = make_hud();
    EXPECT_FALSE(hud->contains_point({100, 600}));
    EXPECT_TRUE(hud->contains_point({101, 600}));
}

TEST_F(Hud, without_a_panel_image_no_click_is_taken)
{
    auto hud = make_hud();
    korvo::test::LogCapture log;
    EXPECT_FALSE(hud->contains_point({100, 600}));
    // The rectangle keeps the skin's position but has no width or height, so it contains no point,
    // not even its own origin.
    EXPECT_EQ((HudRect{100, 600, 100, 600}), hud->background_rect());
}

TEST(HudClock, shows_hours_minutes_and_seconds)
{
    struct Row {
        float seconds;
        const wchar_t* text;
    };
    // Fractions of a second are cut off, not rounded: 187.9 is 3 * 60 + 7 and 59.99 stays at 59.
    // Hours are padded to two digits but not limited to them, as 360000 / 3600 = 100 shows.
    const Row rows[] = {
        {0.f, L"00:00:00"},       {187.9f, L"00:03:07"},     {3725.f, L"01:02:05"},
        {36000.f, L"10:00:00"},   {360000.f, L"100:00:00"}, {59.99f, L"00:00:59"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.text, Interface::time_text(row.seconds)) << row.seconds;
}

TEST_F(Hud, the_clock_jumps_to_the_first_time_then_catches_up_no_faster_than_five_times)
{
    panel({255, 255, 255, 255});
    auto hud = make_hud();
    host.time = 100;
    // A step of 0 would allow no catching up at all, so the true time here can only come from the
    // jump on the first frame.
    draw(*hud, 0.f);
    EXPECT_EQ(L"00:01:40", hud->clock_text()) << "the first frame shows the true time";
    // The clock is now 60 seconds behind. At five seconds of clock per second of frame time it
    // stands at 100 + 11 * 5 = 155 after eleven frames, and the twelfth brings it to 160.
    host.time = 160;
    for (int second = 1; second <= 11; ++second)
        draw(*hud, 1.f);
    EXPECT_EQ(L"00:02:35", hud->clock_text()) << "11 seconds later it is 5 short";
    draw(*hud, 1.f);
    EXPECT_EQ(L"00:02:40", hud->clock_text()) << "caught up after 12 seconds";
    host.time = 30;
    // Five times 0.016 is 0.08 seconds, far less than the 130 the clock has to go back. The limit
    // therefore holds for running forward only.
    draw(*hud, 0.016f);
    EXPECT_EQ(L"00:00:30", hud->clock_text()) << "a jump back shows at once";
}

TEST_F(Hud, the_score_follows_the_record_only_while_the_mission_runs)
{
    panel({255, 255, 255, 255});
    auto hud = make_hud();
    // A mission just made counts as running, so the first draw takes the score from the host.
    auto mission = std::make_shared<logic::Mission>();
    host.the_game.set_mission(mission);
    host.score = 120;
    draw(*hud, 0.f);
    EXPECT_EQ(L"Score: 120", hud->score_text());
    // Ends the mission before the host's score changes, so the 500 below must not reach the text.
    mission->set_state_3();
    host.score = 500;
    draw(*hud, 0.f);
    EXPECT_EQ(L"Score: 120", hud->score_text()) << "the ended mission keeps the last score";
}

// The score and the clock stand centred on their position; the lessons that point at
// them take the box they are drawn in.
TEST_F(Hud, the_score_and_the_clock_boxes_are_where_their_texts_are_drawn)
{
    panel({255, 255, 255, 255});
    auto hud = make_hud();
    auto mission = std::make_shared<logic::Mission>();
    host.the_game.set_mission(mission);
    host.score = 120;
    host.time = 100;
    // The boxes depend on the texts, and drawing is what brings the host's score and time into
    // them.
    draw(*hud, 0.f);
    // Six pixels a character with the spot's ten to either side, ten high: "Score: 120"
    // and "00:01:40", each centred on its position.
    struct Row {
        const char* what;
        HudRect box;
        HudRect expected;
    };
    // Ten characters make 10 * 6 + 20 = 80, so the score spans 500 - 40 to 500 + 40. Eight make 8
    // * 6 + 20 = 68, so the clock spans 800 - 34 to 800 + 34. The centring is horizontal; the
    // position's y is the top of the box.
    const Row rows[] = {{"score", hud->score_rect(), {460, 700, 540, 710}},
                        {"clock", hud->time_rect(), {766, 700, 834, 710}}};
    for (const Row& row : rows) {
        EXPECT_EQ(row.expected.left, row.box.left) << row.what;
        EXPECT_EQ(row.expected.top, row.box.top) << row.what;
        EXPECT_EQ(row.expected.right, row.box.right) << row.what;
        EXPECT_EQ(row.expected.bottom, row.box.bottom) << row.what;
    }
}

TEST_F(Hud, its_buttons_follow_the_level_state)
{
    panel({255, 255, 255, 255});
    auto hud = make_hud();
    auto& campaign = hud->campaign_button();
    // Gives one character per control in the order of controls(): '-' for hidden, 'E' for usable,
    // 'd' for shown but disabled. The HUD refreshes these states while drawing, so each reading
    // needs a draw before it.
    auto enabled = [&] {
        std::string states;
        for (auto* c : hud->controls())
            states += !c->is_visible() ? '-' : c->is_enabled() ? 'E' : 'd';
        return states;
    };
    // menu, campaign, restart, close, dialog: the close button shows only over an opened
    // object, the dialog button only for an element with a dialog.
    draw(*hud, 0.f);
    EXPECT_EQ("EEE-d", enabled());
    host.ghost = true;
    draw(*hud, 0.f);
    EXPECT_EQ("Edd-d", enabled()) << "a ghost leaves the menu alone usable";
    host.ghost = false;
    host.paused = true;
    draw(*hud, 0.f);
    EXPECT_EQ("ddd-d", enabled());
    host.paused = false;
    logic::GamePacketClient campaign_screen(&sender);
    // The action carries a bool that subscribers may turn to false, and the HUD reads it back
    // after sending. The subscription lasts to the end of the test.
    campaign_screen.subscribe(logic::game_action_dyn_obj_window_shown, [](const logic::GameAction& a) {
        a.data<logic::GameActionData_Value<bool>>()->value = false;
    });
    draw(*hud, 0.f);
    EXPECT_FALSE(campaign.is_enabled()) << "a subscriber forbids going back";
    EXPECT_EQ("EdE-d", enabled());
    hud->set_shown(false);
    draw(*hud, 0.f);
    EXPECT_EQ("-----", enabled()) << "a hidden HUD hides every button";
    // Shown again first, so that the editor mode alone accounts for the hidden buttons below.
    hud->set_shown(true);
    host.the_game.set_editor_mode(logic::Game::editor);
    draw(*hud, 0.f);
    EXPECT_EQ("-----", enabled()) << "nothing of the HUD in the editor";
}

TEST_F(Hud, renders_itself_into_an_image_up_to_the_panels_far_corner)
{
    panel({255, 255, 255, 255});
    auto hud = make_hud();
    korvo::test::LogCapture log;
    const auto image = hud->render_to_image();
    ASSERT_NE(nullptr, image);
    // The image starts at the screen's corner, not at the panel's: it is as wide as the panel's
    // right side, 100 + 4, and as high as its bottom, 600 + 2. Screen coordinates can be used on
    // it unchanged.
    EXPECT_EQ(104, image->GetWidth());
    EXPECT_EQ(602, image->GetHeight());
    EXPECT_EQ(0xFF808080u, image->GetPixel(101, 601)) << "the panel at the HUD's origin";
    EXPECT_EQ(0u, image->GetPixel(50, 300) >> 24) << "nothing where the HUD has nothing";
    EXPECT_EQ(std::string::npos, log.text().find("не помещается")) << "every button lies inside";
}

TEST_F(Hud, a_button_outside_the_rendered_image_is_reported)
{
    panel({255, 255, 255, 255});
    // Replaces the fixture's skin before the HUD is made. With the panel at 0;0 the image is just
    // 4 by 2, and a button from x = 200 to 220 cannot fit in it.
    make_skin("<menu><game><interface position=\"0;0\" background=\"hud/panel\">"
              "<menu dimensions=\"20;20\" position=\"200;0\"/></interface></game></menu>");
    auto hud = make_hud();
    korvo::test::LogCapture log;
    // A button that does not fit is reported in the log, but the image is still made.
    ASSERT_NE(nullptr, hud->render_to_image());
    EXPECT_NE(std::string::npos,
              log.text().find("Control (skin_path = \"menu/game/interface/menu\" box = \"200; 0; 220; 20\") "
                              "не помещается на целевую картинку (box = \"0; 0; 4; 2\")"));
}

TEST_F(Hud, renders_no_image_without_a_panel)
{
    auto hud = make_hud();
    // The panel's far corner gives the image its size, so without a panel there is nothing to size
    // it by and the answer is null.
    EXPECT_EQ(nullptr, hud->render_to_image());
}

TEST_F(Hud, goes_back_to_the_campaign_only_when_it_may_and_saves_first)
{
    auto hud = make_hud();
    // Permission is asked before anything else: a refusal leaves the game unsaved.
    host.may_leave = false;
    EXPECT_FALSE(hud->back_to_campaign());
    EXPECT_EQ(0, host.saves);
    host.may_leave = true;
    {
        korvo::test::LogCapture log;
        EXPECT_FALSE(hud->back_to_campaign()) << "no notification set";
        EXPECT_NE(std::string::npos, log.text().find("on_back_to_campaign_notify"));
    }
    // The save comes before the notification is looked at, so the attempt that failed for want of
    // one has saved all the same. The successful one makes it two.
    EXPECT_EQ(1, host.saves);
    int went = 0;
    hud->set_on_back_to_campaign_notify([&] { ++went; });
    EXPECT_TRUE(hud->back_to_campaign());
    EXPECT_EQ(1, went);
    EXPECT_EQ(2, host.saves);
}

TEST_F(Hud, no_tip_button_without_its_common_skin_position)
{
    auto hud = make_hud();
    EXPECT_EQ(nullptr, hud->tip_button());
    EXPECT_EQ(HudRect{}, hud->tip_button_rect());
    // Half a charge and a press would count as a refusal if there were a button, as the HudTip
    // tests show. Without one, no press can land on it.
    host.the_game.set_tip_progress(0.5f);
    sender.send_packet(logic::GameAction(logic::game_action_select_press));
    EXPECT_EQ(0, host.tip_refusals);
}

TEST_F(Hud, once_disconnected_it_hears_no_presses)
{
    auto hud = make_hud();
    // The sender belongs to this test alone, so the counts are the HUD's own. The sum proves four
    // subscriptions in all, not how they are divided among the actions.
    EXPECT_EQ(4u, sender.subscribers(logic::game_action_select_press) + sender.subscribers(logic::game_action_context_press) +
                      sender.subscribers(logic::game_action_task_list_set) +
                      sender.subscribers(logic::game_action_level_action_loading));
    hud->disconnect_packets();
    EXPECT_EQ(0u, sender.subscribers(logic::game_action_select_press));
}

// The common skin of a file of the test's own for the test's scope.
struct CommonSkin {
    // The old file name is kept before the body replaces it. The file has to be written and named
    // before the skin is created from it. It is written below program/ but named without that
    // folder.
    CommonSkin(korvo::test::TempDir& dir, const std::string& xml) : previous(korvo::engine::common_skin_file())
    {
        dir.write_file("program/common.xml", xml);
        korvo::engine::set_common_skin_file("common.xml");
        korvo::engine::create_common_skin();
    }
    // The skin goes first and then the old name returns. No skin is built from that name here.
    ~CommonSkin()
    {
        korvo::engine::destroy_common_skin();
        korvo::engine::set_common_skin_file(previous);
    }
    std::string previous;
};

// A press at the point with the tip charged so far; the refusals it drew and whether the
// tip button is usable afterwards.
struct TipPress {
    // The share of a full tip: 1 is fully charged, 0.5 half way.
    float charge;
    Point2<int> press;
    int refusals;
    bool button_enabled;
};

class HudTip : public Hud {
protected:
    void check(const std::string& tip_buy, std::initializer_list<TipPress> rows)
    {
        // The button needs its position in the common skin as well as its entry in the screen's
        // skin. The tip_buy attribute decides whether a press below full charge is refused.
        CommonSkin common(dir, "<menu><game tip_buy=\"" + tip_buy +
                                   "\"><interface><tip position=\"636;708\"/></interface></game></menu>");
        make_skin("<menu><game><interface><tip position=\"636;708\" dimensions=\"40;40\"/></interface></game></menu>");
        for (const TipPress& row : rows)
            check_row(row);
    }
    // A HUD, host and sender of its own for each row keep refusals from adding up and let one HUD
    // alone hear the press. They hide the fixture's members of the same purpose.
    void check_row(const TipPress& row)
    {
        SCOPED_TRACE(testing::Message() << "charge " << row.charge << " at " << row.press.x);
        FakeHost host(root());
        logic::GamePacketSender packets;
        Interface hud(host, &packets);
        ASSERT_NE(nullptr, hud.tip_button());
        EXPECT_EQ((HudRect{636, 708, 676, 748}), hud.tip_button_rect());
        // Charge and cursor are set before the press is sent, because the HUD judges the press by
        // what the game and the host say at that moment.
        host.the_game.set_tip_progress(row.charge);
        host.cursor = row.press;
        packets.send_packet(logic::GameAction(logic::game_action_select_press));
        EXPECT_EQ(row.refusals, host.tip_refusals);
        // Whether the button is usable is refreshed by drawing, so the draw has to come before the
        // check.
        draw(hud, 0.f);
        EXPECT_EQ(row.button_enabled, hud.tip_button()->is_enabled());
    }
};

TEST_F(HudTip, a_press_on_the_tip_button_without_a_tip_says_there_is_none)
{
    // The third press is at x = 600, left of the button that starts at 636. It draws no refusal
    // although the tip is no more charged than in the first row.
    check("false", {{0.5f, {640, 710}, 1, false}, {1.0f, {640, 710}, 0, true}, {0.5f, {600, 710}, 0, false}});
}

TEST_F(Hud, the_coins_area_is_the_parallelogram_of_the_skins_three_corners)
{
    EXPECT_TRUE(make_hud()->coins_area().empty) << "no corners in the skin";
    CommonSkin common(dir, "<menu><game><interface><rectangle_for_coins p0=\"10;100\" p1=\"10;20\" "
                           "p2=\"200;30\"/></interface></game></menu>");
    const auto area = make_hud()->coins_area();
    EXPECT_FALSE(area.empty);
    EXPECT_EQ((Point2<float>{10, 100}), area.a);
    EXPECT_EQ((Point2<float>{10, 20}), area.b);
    EXPECT_EQ((Point2<float>{200, 30}), area.c);
    // The skin gives three corners and the fourth follows as a + c - b: 10 + 200 - 10 = 200 and
    // 100 + 30 - 20 = 110.
    EXPECT_EQ((Point2<float>{200, 110}), area.d);
}

TEST_F(HudTip, tips_for_sale_keep_the_button_usable_while_it_charges)
{
    check("true", {{0.5f, {640, 710}, 0, true}});
}

TEST_F(HudTip, with_tips_for_sale_a_click_below_full_charge_offers_one_instead_of_spending_it)
{
    CommonSkin common(dir, "<menu><game tip_buy=\"true\"><interface><tip position=\"636;708\"/></interface></game></menu>");
    make_skin("<menu><game><interface><tip position=\"636;708\" dimensions=\"40;40\"/></interface></game></menu>");
    struct Row {
        float charge;
        int tips_shown;
    };
    const Row rows[] = {{0.5f, 0}, {1.0f, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "charge " << row.charge);
        FakeHost host(root());
        logic::GamePacketSender packets;
        Interface hud(host, &packets);
        host.the_game.set_tip_progress(row.charge);
        // Drawn once before the click so that the button already has the state that belongs to
        // this charge. The click at 650;720 lies inside its box, 636 to 676 by 708 to 748.
        draw(hud, 0.f);
        click(650, 720);
        EXPECT_EQ(row.tips_shown, host.tips_shown);
    }
}

TEST_F(Hud, the_campaign_and_restart_buttons_get_the_tooltips_their_captions_have)
{
    auto hud = make_hud();
    // A button answers its tooltip only while hovered: ask the control itself.
    EXPECT_NE(nullptr, hud->campaign_button().Control::tooltip());
    // Index 2 is the restart button, after the menu and the campaign. Its caption "again" has no
    // tooltip child in the texts.
    EXPECT_EQ(nullptr, hud->controls()[2]->Control::tooltip()) << "no text below the restart caption";
}

} // namespace
