// Leaving a level sideways: which zone of the playfield the cursor is in, which
// neighbour on the campaign map it leads to, its tooltip, and what a click there does.
#include "game/level/view/change_location.h"

#include "engine/button_fixture.h"
#include "engine/gui/skin.h"
#include "game/logic/objects/game_action.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using korvo::game::level::ChangeLocationManager;
using korvo::math::Point2;
namespace logic = korvo::game::logic;
using Dir = ChangeLocationManager::Direction;

// The level and campaign map as the manager sees them. Tests set the plain fields and call
// update() to let the manager read the new cursor; what it does in return is gathered in backs,
// went_to, open and tooltips.
struct Map : ChangeLocationManager::Host {
    // With the skin's offsets of 10 and 12 this rectangle puts the edges of the zones at x below
    // 10, x from 1014 (1024 - 10) and y from 676 (688 - 12). The rows of the zone test depend on
    // these numbers.
    std::array<int, 4> free_rect() const override { return {0, 0, 1024, 688}; }
    Point2<int> cursor_pos() const override { return cursor; }
    bool clicks_reach_objs() const override { return clicks; }
    std::string level_id() const override { return level; }
    bool campaign_screen_exists() const override { return true; }
    std::vector<std::string> level_buttons() const override { return buttons; }
    std::wstring level_tooltip_text(const std::string& id) const override
    {
        // Widens the id character by character, which is enough for the plain ASCII ids used here.
        return L"To " + std::wstring(id.begin(), id.end());
    }
    bool has_hud() const override { return true; }
    bool campaign_button_enabled() const override { return campaign_enabled; }
    std::wstring campaign_button_tooltip() const override { return L"Back to the map"; }
    bool back_to_campaign() override
    {
        // Counted before the result is known, so a refused attempt shows up in backs as well.
        ++backs;
        return back_succeeds;
    }
    void go_to_level(const std::string& id) override { went_to.push_back(id); }
    // The caller closes a tooltip by calling the function it gets back. That makes open the number
    // showing now, while tooltips keeps each one ever opened. The function holds this object's
    // address, so the map must outlive the manager.
    std::function<void()> open_tooltip(const ChangeLocationManager::Tooltip& t) override
    {
        tooltips.push_back(t);
        ++open;
        return [this] { --open; };
    }

    Point2<int> cursor{500, 300};
    bool clicks = true, campaign_enabled = true, back_succeeds = true;
    std::string level = "garden";
    // The order matters: neighbours are taken from the positions in this list.
    std::vector<std::string> buttons{"garden", "kitchen", "study"};
    int backs = 0, open = 0;
    std::vector<std::string> went_to;
    std::vector<ChangeLocationManager::Tooltip> tooltips;
};

class ChangeLocation : public korvo::test::ButtonScreen {
protected:
    // The previous file name is saved in the initializer, before the body replaces it. The skin
    // file must be written and named before the skin is created from it.
    ChangeLocation() : previous(korvo::engine::common_skin_file())
    {
        dir.write_file("program/common.xml",
                       "<menu><game><ChangeLocationManager left_right_offset=\"10\" down_offset=\"12\">"
                       "<tooltip_left offset_absolute_custom_cursor=\"5;6\" offset_relative=\"0.5;1\"/>"
                       "</ChangeLocationManager></game></menu>");
        korvo::engine::set_common_skin_file("common.xml");
        korvo::engine::create_common_skin();
    }
    ~ChangeLocation() override
    {
        // The common skin and its file name are shared beyond this fixture, so both are undone
        // here; otherwise the next test would start with this one's values.
        korvo::engine::destroy_common_skin();
        korvo::engine::set_common_skin_file(previous);
    }
    std::string previous;
    logic::GamePacketSender sender;
    Map map;
};

TEST_F(ChangeLocation, finds_the_zone_and_the_neighbour_under_the_cursor)
{
    struct Row {
        const char* what;
        const char* level;
        Point2<int> cursor;
        std::vector<std::string> buttons;
        bool campaign_enabled;
        // Holds a Direction value; the cursor type beside it is -1 where no zone applies, and 19,
        // 20 and 21 for left, right and down.
        int direction;
        int cursor_type;
    };
    const std::vector<std::string> three{"garden", "kitchen", "study"};
    // The pairs at 9 and 10 and at 676 and 675 pin the edges to the pixel. In the last row the
    // cursor is in both the left and the bottom zone: the left one wins, and having no neighbour
    // there it gives none instead of falling through to the map.
    const Row rows[] = {
        {"middle", "garden", {500, 300}, three, true, Dir::none, -1},
        {"left edge", "garden", {0, 300}, three, true, Dir::left, 19},
        {"last pixel of the left zone", "garden", {9, 300}, three, true, Dir::left, 19},
        {"right of the left zone", "garden", {10, 300}, three, true, Dir::none, -1},
        {"right zone", "garden", {1014, 300}, three, true, Dir::right, 20},
        {"bottom zone", "kitchen", {500, 676}, three, true, Dir::down, 21},
        {"bottom zone, campaign button disabled", "kitchen", {500, 676}, three, false, Dir::none, -1},
        {"above the bottom zone", "kitchen", {500, 675}, three, true, Dir::none, -1},
        {"one button: no neighbours", "garden", {0, 300}, {"garden"}, true, Dir::none, -1},
        {"left corner without neighbour is not the bottom", "garden", {0, 680}, {"garden"}, true, Dir::none, -1},
    };
    for (const Row& row : rows) {
        map.level = row.level;
        map.cursor = row.cursor;
        map.buttons = row.buttons;
        map.campaign_enabled = row.campaign_enabled;
        // A fresh manager for each row, made after the map is set, so no direction or tooltip
        // carries over from the row before.
        ChangeLocationManager manager(map, &sender);
        // Without this check the rows that expect none would also pass with a manager that is
        // switched off.
        ASSERT_TRUE(manager.enabled());
        manager.update();
        EXPECT_EQ(row.direction, manager.direction()) << row.what;
        EXPECT_EQ(row.cursor_type, manager.cursor_type()) << row.what;
    }
}

TEST_F(ChangeLocation, the_neighbours_wrap_round_the_map)
{
    struct Row {
        const char* level;
        const char* left;
        const char* right;
    };
    // The list is treated as a ring: garden is at index 0, so its left neighbour is the last
    // entry, study, and study's right neighbour is garden again. No update is needed, as the
    // answer doesn't depend on the cursor.
    const Row rows[] = {{"garden", "study", "kitchen"}, {"kitchen", "garden", "study"}, {"study", "kitchen", "garden"}};
    for (const Row& row : rows) {
        map.level = row.level;
        ChangeLocationManager manager(map, &sender);
        EXPECT_EQ(row.left, manager.neighbour(Dir::left)) << row.level;
        EXPECT_EQ(row.right, manager.neighbour(Dir::right)) << row.level;
    }
}

TEST_F(ChangeLocation, names_the_neighbour_in_a_tooltip_closed_while_clicks_are_blocked)
{
    ChangeLocationManager manager(map, &sender);
    map.cursor = {3, 300};
    manager.update();
    ASSERT_EQ(1u, map.tooltips.size());
    EXPECT_EQ(L"To study", map.tooltips[0].text);
    EXPECT_EQ("menu/game/ChangeLocationManager/tooltip", map.tooltips[0].skin_path);
    // The cursor at (3, 300) plus the skin's absolute offset of (5, 6). The relative offset is
    // handed on unchanged for whoever opens the tooltip.
    EXPECT_EQ((Point2<int>{8, 306}), map.tooltips[0].position);
    EXPECT_EQ((Point2<float>{0.5f, 1.0f}), map.tooltips[0].relative_offset);
    manager.update();
    EXPECT_EQ(1u, map.tooltips.size()) << "the same zone keeps its tooltip";
    // Blocking clicks closes the tooltip on the next update but keeps the direction, so the two
    // must not be tied together.
    map.clicks = false;
    manager.update();
    EXPECT_EQ(0, map.open);
    EXPECT_EQ(Dir::left, manager.direction()) << "the direction survives blocked clicks";
}

TEST_F(ChangeLocation, a_click_in_a_side_zone_saves_and_goes_to_the_neighbour)
{
    ChangeLocationManager manager(map, &sender);
    map.cursor = {1020, 300};
    manager.update();
    // The click reaches the manager as a packet through the shared sender, to which it subscribed
    // when it was made. It acts on the direction found by the last update, so update() has to come
    // first.
    sender.send_packet(logic::GameAction(logic::game_action_bad_click));
    EXPECT_EQ(1, map.backs);
    EXPECT_EQ((std::vector<std::string>{"kitchen"}), map.went_to);

    // The direction is still right from before. Leaving the level comes first, and a refusal there
    // ends the click: backs grows to 2 while went_to stays at one entry.
    map.back_succeeds = false;
    sender.send_packet(logic::GameAction(logic::game_action_bad_click));
    EXPECT_EQ(2, map.backs);
    EXPECT_EQ(1u, map.went_to.size()) << "no move when the level could not be left";

    map.cursor = {500, 680};
    manager.update();
    sender.send_packet(logic::GameAction(logic::game_action_bad_click));
    EXPECT_EQ(3, map.backs) << "the bottom zone leads back to the map";
    EXPECT_EQ(1u, map.went_to.size());
}

TEST_F(ChangeLocation, stays_off_without_its_skin_values)
{
    // The fixture has already created a skin with the values, so it is destroyed before the file
    // is replaced and read again. The fixture's destructor then takes down this second skin.
    korvo::engine::destroy_common_skin();
    dir.write_file("program/common.xml", "<menu/>");
    korvo::engine::create_common_skin();
    ChangeLocationManager manager(map, &sender);
    EXPECT_FALSE(manager.enabled());
    map.cursor = {0, 300};
    manager.update();
    EXPECT_EQ(Dir::none, manager.direction());
    // A manager without its values doesn't subscribe at all, so bad clicks pass it by.
    EXPECT_EQ(0u, sender.subscribers(logic::game_action_bad_click));
}

} // namespace
