// The level's location changes given a stand-in for the desktop: a level without an id
// has none; what the edges read of the campaign map and the HUD is passed through, and
// nothing when there is no map or no HUD; an edge's tooltip goes through the desktop's
// own tooltip action and its closer hides the tooltip the screen made.
#include "game/level/desktop/desktop_locations.h"

#include "base/log_capture.h"
#include "game/lib/cursor_type.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/tooltips.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace level = korvo::game::level;
namespace logic = korvo::game::logic;

struct FakeDesktop : level::DesktopLocationsHost {
    korvo::math::RectI locations_free_rect() const override { return {0, 40, 1024, 700}; }
    korvo::math::Point2<int> locations_cursor_pos() const override { return {5, 300}; }
    bool locations_clicks_reach_objs() const override { return true; }
    std::string locations_level_id() const override { return "level_2"; }
    level::Interface* locations_hud() const override { return nullptr; }
    void send_locations_action(const logic::GameAction& action) override
    {
        sent.push_back(action.id());
        auto* request = action.data<logic::GameActionCreateTooltip>();
        if (request && show_tooltips) {
            shown = std::make_shared<logic::TooltipInterface>([this] { ++hidden; });
            request->tooltip_interface = shown;
            texts.push_back(request->text);
        }
    }
    logic::GamePacketSender* locations_packets() const override { return nullptr; }

    bool show_tooltips = true;
    std::shared_ptr<logic::TooltipInterface> shown;
    std::vector<int> sent;
    std::vector<std::wstring> texts;
    int hidden = 0;
};

// The campaign map is a program-wide registration: each test that makes one takes it back.
struct MapScope {
    explicit MapScope(level::CampaignMapAccess access) { level::set_campaign_map_access(std::move(access)); }
    ~MapScope() { level::set_campaign_map_access(std::nullopt); }
};

TEST(DesktopLocations, OnlyALevelWithAnIdHasLocationChanges)
{
    FakeDesktop desktop;
    level::DesktopLocations locations(desktop);
    EXPECT_EQ(locations.manager(), nullptr);
    EXPECT_EQ(locations.cursor_type(), korvo::game::lib::no_cursor_type);
    locations.start(true);
    EXPECT_NE(locations.manager(), nullptr);
    locations.start(false);
    EXPECT_EQ(locations.manager(), nullptr) << "a level set up without an id drops the last level's";
    locations.update(); // nothing to step, nothing to fail
}

TEST(DesktopLocations, TheEdgesReadTheMapAndTheHudOrNothingWithoutThem)
{
    FakeDesktop desktop;
    level::DesktopLocations locations(desktop);
    level::ChangeLocationManager::Host& edges = locations;
    EXPECT_EQ(edges.free_rect(), (std::array<int, 4>{0, 40, 1024, 700}));
    EXPECT_EQ(edges.level_id(), "level_2");

    // Neither map nor HUD.
    EXPECT_FALSE(edges.campaign_screen_exists());
    EXPECT_TRUE(edges.level_buttons().empty());
    EXPECT_TRUE(edges.level_tooltip_text("level_1").empty());
    edges.go_to_level("level_1");
    EXPECT_FALSE(edges.has_hud());
    EXPECT_FALSE(edges.campaign_button_enabled());
    EXPECT_TRUE(edges.campaign_button_tooltip().empty());
    EXPECT_FALSE(edges.back_to_campaign());

    std::vector<std::string> went_to;
    MapScope map({[] { return std::vector<std::string>{"level_1", "level_3"}; },
                  [](const std::string& id) { return L"To " + std::wstring(id.begin(), id.end()); },
                  [&](const std::string& id) { went_to.push_back(id); }});
    EXPECT_TRUE(edges.campaign_screen_exists());
    EXPECT_EQ(edges.level_buttons(), (std::vector<std::string>{"level_1", "level_3"}));
    EXPECT_EQ(edges.level_tooltip_text("level_3"), L"To level_3");
    edges.go_to_level("level_3");
    EXPECT_EQ(went_to, std::vector<std::string>{"level_3"});

    // A map that answers only some of the questions.
    level::set_campaign_map_access(level::CampaignMapAccess{});
    EXPECT_TRUE(edges.campaign_screen_exists());
    EXPECT_TRUE(edges.level_buttons().empty());
    EXPECT_TRUE(edges.level_tooltip_text("level_3").empty());
    edges.go_to_level("level_1");
    EXPECT_EQ(went_to.size(), 1u);
}

TEST(DesktopLocations, AnEdgesTooltipGoesThroughTheDesktopAndItsCloserHidesIt)
{
    FakeDesktop desktop;
    level::DesktopLocations locations(desktop);
    level::ChangeLocationManager::Host& edges = locations;
    level::ChangeLocationManager::Tooltip tooltip{
        L"To level_1", "menu/game/ChangeLocationManager/tooltip", {5, 300}, {0.f, 0.f}};

    std::function<void()> close = edges.open_tooltip(tooltip);
    EXPECT_EQ(desktop.sent, std::vector<int>{logic::game_action_create_tooltip});
    EXPECT_EQ(desktop.texts, std::vector<std::wstring>{L"To level_1"});
    ASSERT_TRUE(close);
    close();
    EXPECT_EQ(desktop.hidden, 1);
    desktop.shown.reset();
    close(); // the tooltip has gone on its own: nothing to hide
    EXPECT_EQ(desktop.hidden, 1);

    // No screen made the tooltip: there is nothing to close.
    desktop.show_tooltips = false;
    korvo::test::LogCapture log;
    EXPECT_FALSE(edges.open_tooltip(tooltip));
    EXPECT_NE(log.text().find("!m_tooltip_interface.expired()"), std::string::npos);
}

} // namespace
