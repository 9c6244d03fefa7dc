#pragma once
// A game creator for tests: 20 x 20 box shapes around an object's point, a catalogue
// in memory, a campaign progress with a configurable foul count (or none at all), a
// packet sender of its own, and a record of every action and removed object.
// write_empty_level writes, in the current folder, a level description with one
// title play mode and no places, and points the creator at it.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/game/game.h"
#include "game/logic/tasklist/mission.h"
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

class TestGameCreator : public GameCreator {
public:
    std::shared_ptr<Mission> create_mission() override { return std::make_shared<Mission>(); }
    ObjAddedHandler obj_added_handler() override
    {
        return [this](std::weak_ptr<Obj> obj) { added.push_back(obj.lock().get()); };
    }
    ObjDroppedHandler obj_dropped_handler() override { return [](Obj*) {}; }
    ObjRemovedHandler obj_removed_handler() override
    {
        return [this](std::weak_ptr<Obj> obj) { removed.push_back(obj.lock().get()); };
    }
    ActionHandler action_handler() override
    {
        return [this](const GameAction& action) {
            sender->send_packet(action);
            actions.push_back(action);
            if (action.id() == game_action_get_packet_sender && give_sender)
                action.data<GameActionData_GamePacketSender>()->sender = sender;
        };
    }
    CursorFunction cursor_position_func() override
    {
        return [this] { return cursor; };
    }
    ShapeFunction obj_shape_func() override
    {
        return [](MaterialObj& obj) { return std::make_shared<FakeShape>(obj); };
    }
    ImageParamsFunction image_params_func() override
    {
        return [](const std::string&) { return ImageParams{}; };
    }
    RegisterPresentationFunction register_presentation_func() override
    {
        return [](const std::string&, const std::string&, const std::string&) { return std::string(); };
    }
    RegisterObjDataFunction register_obj_data_func() override
    {
        return [](const std::string&, const std::string&) { return std::string(); };
    }
    ObjsDataManager objs_data_manager() override { return ObjsDataManager(data); }
    CampaignProgressData* campaign_data() override { return with_campaign ? &campaign : nullptr; }
    std::string level_path() override { return path; }

    void write_empty_level()
    {
        std::filesystem::create_directories("levels");
        std::ofstream("levels/empty.xml") << "<root><level prize=\"1\"><results-default result_default=\"0\" "
                                             "result_default_delta=\"0\"/><play_params play_mode=\"by_title\"/>"
                                             "<window0 position=\"0;0\" dimensions=\"1024;768\"/></level></root>";
        path = "levels/empty";
    }

    int count(int id) const
    {
        int n = 0;
        for (const GameAction& a : actions)
            n += a.id() == id ? 1 : 0;
        return n;
    }
    std::vector<int> action_ids() const
    {
        std::vector<int> ids;
        for (const GameAction& a : actions)
            if (a.id() != game_action_get_packet_sender)
                ids.push_back(a.id());
        return ids;
    }

    std::shared_ptr<GamePacketSender> sender = std::make_shared<GamePacketSender>();
    ObjsDataManager::DataPtr data = std::make_shared<ObjsDataManager::Data>();
    TestCampaign campaign;
    bool with_campaign = true;
    bool give_sender = true;
    std::string path;
    math::Point2F cursor{-1000.0f, -1000.0f};
    std::vector<GameAction> actions;
    std::vector<const Obj*> added;
    std::vector<const Obj*> removed;
};

} // namespace korvo::test
