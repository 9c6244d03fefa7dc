// Buying a tip: the ok button is off while the level's score is below the price, a
// purchase takes the price from the level's score once and fills the charge, and a
// cancel or a score too small takes nothing.
#include "game/shell/game_app_fixture.h"

#include "game/core/campaign/campaign_graph.h"
#include "game/core/campaign/campaign_progress.h"
#include "game/core/campaign_fixture.h"
#include "game/flow/flow_dialogs.h"
#include "game/logic/game/game.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/session_controller.h"
#include "k/str_dup.h"
#include "engine/gui/text_button.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using namespace korvo::game::shell;
using namespace korvo::game::flow;
namespace core = korvo::game::core;
namespace logic = korvo::game::logic;

constexpr int key_enter = 13;
constexpr int key_escape = 27;

// The logic's tip prices for one test: 50 for the first tip, 80 for every later one.
struct Prices {
    Prices()
    {
        logic::set_game_skin_reader([](const std::string& node, const std::string& key) -> std::optional<float> {
            if (node != "menu/game/tips/buy")
                return std::nullopt;
            if (key == "cost0")
                return 50.f;
            if (key == "cost1")
                return 80.f;
            return std::nullopt;
        });
    }
    ~Prices() { logic::set_game_skin_reader(nullptr); }
};

struct TipBuy : korvo::test::GameFixture {
    void SetUp() override
    {
        app = start();
        app->step();
        app->step();
        screens = app->game_screen_system();
    }
    void press(int key)
    {
        app->window()->post_message(korvo::test::key_message(platform::os::MessageType::key_down, key));
        app->step();
        app->window()->post_message(korvo::test::key_message(platform::os::MessageType::key_up, key));
        app->step();
    }
    // A player in the campaign's first level with that level score, and the dialog for
    // `game` on top.
    std::shared_ptr<TipBuyScreen> offer(logic::Game& game, int score)
    {
        progress = campaign.create_progress();
        progress->start_campaign(campaign);
        progress->set_level_curr(korvo::StrDup("0;0"));
        progress->inc_score(score, 0);
        auto screen = std::make_shared<TipBuyScreen>(game, progress.get());
        push_modal_screen(screen);
        app->step();
        EXPECT_EQ(screen, screens->top());
        return screen;
    }

    Prices prices;
    std::unique_ptr<korvo::test::TestGame> app;
    ScreenSystem* screens = nullptr;
    core::CampaignGraph campaign{korvo::test::campaign_reader("graph.xml")};
    std::shared_ptr<core::CampaignProgressBase> progress;
};

TEST_F(TipBuy, ATipIsBoughtForItsPriceOnlyWhenTheLevelsScoreCoversIt)
{
    struct Case {
        const char* name;
        int score;
        int key;
        bool ok_enabled;
        int score_after;
        float charge_after;
    };
    const Case cases[] = {
        {"Enter buys: 50 of 120 paid, the charge full", 120, key_enter, true, 70, 1.f},
        {"exactly the price", 50, key_enter, true, 0, 1.f},
        {"too little: nothing paid", 49, key_enter, false, 49, 0.25f},
        {"Esc takes nothing", 120, key_escape, true, 120, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logic::Game game;
        game.set_tip_progress(0.25f);
        const auto screen = offer(game, c.score);
        ASSERT_NE(nullptr, screen->button("ok"));
        EXPECT_EQ(c.ok_enabled, screen->button("ok")->is_enabled());
        press(c.key);
        EXPECT_NE(screen, screens->top()) << "the dialog closes either way";
        EXPECT_EQ(c.score_after, progress->score(0));
        EXPECT_FLOAT_EQ(c.charge_after, game.tip_progress());
    }
}

TEST_F(TipBuy, TwoConfirmationsInOneFramePayOnce)
{
    logic::Game game;
    game.set_tip_progress(0.f);
    const auto screen = offer(game, 200);
    screen->click("ok");
    screen->click("ok");
    screen->on_forward();
    app->step();
    EXPECT_EQ(150, progress->score(0));
    EXPECT_FLOAT_EQ(1.f, game.tip_progress());
}

} // namespace
