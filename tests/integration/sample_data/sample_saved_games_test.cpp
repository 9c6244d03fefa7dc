// The saved game of every level of the sample campaign, made with a fixed seed and a few
// frames of play: its bytes are those the game wrote when they were written down (the
// object streams under it must keep every stored file as it is), and the game restored
// from it saves the very same record.
#include <gtest/gtest.h>

#include "sample_campaign.h"
#include "support/random_guard.h"
#include "support/bytes_fingerprint.h"
#include "support/current_folder.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/campaign_graph.h"
#include "game/core/campaign/level_actions.h"
#include "game/core/objs_data_reader.h"
#include "game/logic/game/campaign_progress_data.h"
#include "game/logic/game/game.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/material_obj.h"
#include "headless_game_creator.h"
#include "k/io/stream.h"
#include "k/random.h"
#include "base/log_capture.h"

namespace {

using namespace korvo::game;

using sample::levels_dir;

struct Progress : logic::CampaignProgressData {
    logic::Inventory& inventory() override { return items; }
    logic::Inventory items;
};

class SampleSavedGames : public testing::Test {
protected:
    // The level's own objects over the common catalogue, as the level screen reads them.
    static void read_level_objs(core::ObjsDataReader& reader, const core::ObjsDataReader& common,
                                const std::string& base)
    {
        reader.assign(common);
        reader.try_load_level_objs(logic::LevelMarkingData::level_data_files(base));
    }
    // A creator for the level, as the level screen would make it.
    std::unique_ptr<headless::HeadlessGameCreator> creator_for(core::ObjsDataReader& reader, const std::string& base)
    {
        auto creator = std::make_unique<headless::HeadlessGameCreator>();
        creator->keep_actions = false;
        creator->path = base;
        creator->catalogue = logic::ObjsDataManager(reader.data());
        creator->campaign = &m_progress;
        auto callbacks = reader.description_callbacks();
        creator->register_obj_data = callbacks.first;
        creator->register_presentation = callbacks.second;
        return creator;
    }

    Progress m_progress;
    korvo::test::CurrentFolder m_folder{SAMPLE_DATA_ROOT};
};

// The saved games these levels gave when they were written down. A change of the
// sample levels or the catalogue changes them (write the new ones down then); a change
// of the streams alone must not.
TEST_F(SampleSavedGames, EveryLevelSavesThePinnedRecordAndRestoresToIt)
{
    const std::map<std::string, std::string> want{
        {"garden/differences", "28773:c79112dc0b96922b"}, {"garden/images", "48785:1a907b42b0019196"},
        {"kitchen/keys", "44694:9b88bde997852e9d"},        {"kitchen/pairs", "46486:ffe25d00810e37e2"},
        {"study/evening", "49217:58582cbdf88e0a83"},      {"study/titles", "50164:1cf4768d6bf998e8"},
    };
    core::ObjsDataReader common;
    common.reread(false);
    std::map<std::string, std::string> made;
    for (const std::string& name : sample::campaign_levels()) {
        SCOPED_TRACE(name);
        korvo::test::LogCapture log;
        const std::string base = core::level_file_path(name);
        core::ObjsDataReader reader;
        read_level_objs(reader, common, base);

        auto creator = creator_for(reader, base);
        logic::Game game;
        korvo::test::RandomStateGuard seeded(7);
        ASSERT_NO_THROW(game.create(*creator));
        ASSERT_TRUE(game.created());
        // A few frames, and a click on each of the first objects: some are taken, so the
        // record holds a task list part done.
        int clicks = 0;
        for (const logic::Game::ObjPtr& obj : std::vector<logic::Game::ObjPtr>(game.objs())) {
            auto* material = dynamic_cast<logic::MaterialObj*>(obj.get());
            if (!material || clicks == 6)
                continue;
            ++clicks;
            creator->cursor = material->position().point;
            game.on_click();
            game.update(0.05f);
        }
        for (int frame = 0; frame < 10; ++frame)
            game.update(0.05f);
        korvo::io::MemStream saved;
        game.save(saved);
        const std::string bytes = saved.str();
        made[name] = korvo::test::bytes_fingerprint(bytes);

        auto restored_creator = creator_for(reader, base);
        logic::Game restored;
        korvo::io::MemStream in(bytes);
        ASSERT_NO_THROW(restored.create(*restored_creator, &in));
        ASSERT_TRUE(restored.created());
        korvo::io::MemStream again;
        restored.save(again);
        EXPECT_TRUE(bytes == again.str()) << "the restored game saves another record (" << again.str().size()
                                          << " bytes against " << bytes.size() << ")";
    }
    EXPECT_EQ(want, made);
}

// Every level pays both end-of-level bonuses for a search without bad clicks and without
// tips, and neither once a click went wrong and a tip was used.
TEST_F(SampleSavedGames, EveryLevelOffersBothBonusesToACleanSearch)
{
    core::ObjsDataReader common;
    common.reread(false);
    for (const std::string& name : sample::campaign_levels()) {
        SCOPED_TRACE(name);
        const std::string base = core::level_file_path(name);
        core::ObjsDataReader reader;
        read_level_objs(reader, common, base);
        auto creator = creator_for(reader, base);
        logic::Game game;
        korvo::test::RandomStateGuard seeded(7);
        ASSERT_NO_THROW(game.create(*creator));
        const auto bonuses = [&] {
            auto clean = std::make_shared<logic::GameActionData_BonusGoodClicks>();
            game.send_action(logic::GameAction(logic::game_action_bonus_good_clicks_result, clean));
            auto untipped = std::make_shared<logic::GameActionData_BonusWithoutTips>();
            game.send_action(logic::GameAction(logic::game_action_bonus_without_tips_result, untipped));
            return std::pair{clean->result, untipped->result};
        };
        const auto [clean, untipped] = bonuses();
        EXPECT_GT(clean, 0);
        EXPECT_GT(untipped, 0);
        game.send_action(logic::GameAction(logic::game_action_bad_click));
        game.send_action(logic::GameAction(logic::game_action_tip_used));
        EXPECT_EQ(bonuses(), std::pair(0, 0));
    }
}

} // namespace
