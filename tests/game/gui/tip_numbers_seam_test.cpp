// With the engine's seams in place the level logic takes the tips' charge time and
// prices from the common skin; without them a tip costs nothing and never recharges.
#include "engine/gui/skin.h"
#include "engine/properties/property_registry.h"
#include "game/gui/engine_seams.h"
#include "game/logic/game/game.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

namespace {

namespace engine = korvo::engine;
using korvo::game::logic::Game;

// Runs the tip functions of the level logic against a common skin written for the test, with and
// without the engine seams that connect the two. CommonSkin puts a skin made from an XML string in
// place for its lifetime, and EngineSeams does the same for the seams. The functions under test
// are static and take no skin, so both objects work through process-wide state and must undo it
// when they go.
struct CommonSkin {
    explicit CommonSkin(const std::string& xml) : previous_file(engine::common_skin_file())
    {
        dir.write_file("common_skin.xml", xml);
        // The members are already built here, so the selecter is in place. The manager is
        // registered and the file path set before the skin is created from them.
        selecter->register_property_manager(engine::common_property_manager_id, "");
        engine::set_common_skin_file((dir / "common_skin.xml").string());
        engine::create_common_skin();
    }
    // The body runs before the members are destroyed, so the skin goes while its selecter and
    // folder still exist.
    ~CommonSkin()
    {
        engine::destroy_common_skin();
        engine::set_common_skin_file(previous_file);
    }
    std::string previous_file;
    korvo::test::TempDir dir;
    std::shared_ptr<engine::PropertyManagerSelecter> selecter = std::make_shared<engine::PropertyManagerSelecter>();
    // Initialised from selecter, so it must stay declared after it.
    engine::PropertyManagerSelecterGuard guard{selecter};
};

struct EngineSeams {
    EngineSeams() { korvo::game::gui::install_engine_seams(); }
    ~EngineSeams() { korvo::game::gui::remove_engine_seams(); }
};

TEST(TipNumbers, PricesAndTheChargeTimeComeFromTheCommonSkin)
{
    CommonSkin skin(R"(<menu><game tip_restore_time="30"><tips><buy cost0="40" cost1="90"/></tips></game></menu>)");
    {
        EngineSeams seams;
        struct Case {
            unsigned tips_used;
            int price;
        };
        // The number of tips used picks the price, and past the end of the list the last one
        // holds: 7 used still costs 90.
        for (const Case c : {Case{0, 40}, Case{1, 90}, Case{7, 90}})
            EXPECT_EQ(Game::tip_price(c.tips_used), c.price) << c.tips_used << " used";
        EXPECT_FLOAT_EQ(Game::tip_restore_time(), 30.f);
    }
    // The seams ended with the block above while the skin is still there, so the zero comes from
    // their absence.
    EXPECT_EQ(Game::tip_price(0), 0) << "no seams: no prices";
    EXPECT_EQ(Game::tip_restore_time(), std::numeric_limits<float>::infinity());
}

TEST(TipNumbers, AMalformedOrMissingValueIsNone)
{
    CommonSkin skin(R"(<menu><game tip_restore_time="soon"><tips><buy cost0="40" cost2="70"/></tips></game></menu>)");
    EngineSeams seams;
    EXPECT_EQ(Game::tip_restore_time(), std::numeric_limits<float>::infinity()) << "never recharges rather than guess";
    // cost1 is missing, so cost2 is not reached and 40 is the last price for any higher count, not
    // 70.
    EXPECT_EQ(Game::tip_price(5), 40) << "the list ends at its first gap";
}

} // namespace
