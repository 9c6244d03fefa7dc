#pragma once
// A game creator for tests: 20 x 20 box shapes around an object's point, a catalogue
// in memory, a campaign progress with a configurable foul count (or none at all), and
// the headless creator's own packet sender and records of actions and objects.
// write_empty_level writes, in the current folder, a level description with one
// title play mode that asks for no object (each value as its absence read, so that the
// pinned bytes of its saved games stay) and no places, and points the creator at it.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/game/campaign_progress_data.h"
#include "game/logic/game/game.h"
#include "game/logic/objects/shape.h"
#include "game/logic/tasklist/mission.h"
#include "headless_game_creator.h"
#include "objects_game_double.h"

namespace korvo::test {

using namespace korvo::game::logic;

class TestCampaign : public FakeCampaign {
public:
    std::int32_t num_fouls(std::int32_t) const override { return fouls; }
    std::vector<TakenObjInfo>& taken_objs_info_curr_location() override { return taken; }
    std::int32_t fouls = 3;
    std::vector<TakenObjInfo> taken;
};

// The headless creator with the tests' own catalogue, campaign and box shapes.
class TestGameCreator : public korvo::game::headless::HeadlessGameCreator {
public:
    TestGameCreator()
    {
        catalogue = ObjsDataManager(data);
        shapes = [](MaterialObj& obj) { return std::make_shared<FakeShape>(obj); };
    }
    CampaignProgressData* campaign_data() override { return with_campaign ? &campaign : nullptr; }

    void write_empty_level()
    {
        std::filesystem::create_directories("levels");
        std::ofstream("levels/empty.xml") << "<root><level prize=\"1\"><results-default result_default=\"0\" "
                                             "result_default_delta=\"0\"/><play_params play_mode=\"by_title\" "
                                             "not_everpresent_objects_percentage=\"0\"><necessary_objects "
                                             "num=\"0\" output_group=\"0\"/></play_params>"
                                             "<window0 position=\"0;0\" dimensions=\"1024;768\"/></level></root>";
        path = "levels/empty";
    }

    ObjsDataManager::DataPtr data = std::make_shared<ObjsDataManager::Data>();
    TestCampaign campaign;
    bool with_campaign = true;
};

} // namespace korvo::test
