#pragma once
// What a level screen supplies to a logic::Game, for a Game that runs without one: a
// cursor the caller places, the actions sent to a packet sender the caller owns (the
// creator answers game_action_get_packet_sender with it), the objects shown and removed, the sounds played,
// and the catalogue, campaign progress and level path the caller gives. The shapes and
// image params are functions the caller may replace; by default every object is the
// 128 x 128 box centred on its point that the level logic assumes for an unknown image.
// Making one installs the level logic (install_level_logic), as a program would at start-up.
//
//   HeadlessGameCreator creator;
//   creator.path = "data/logic/levels/study/titles";
//   creator.catalogue = ObjsDataManager(level_reader.data());
//   game.create(creator);
//   creator.cursor = {300, 200};
//   game.on_click();
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/game/game.h"

namespace korvo::game::headless {

class HeadlessGameCreator : public logic::GameCreator {
public:
    explicit HeadlessGameCreator(
        std::shared_ptr<logic::GamePacketSender> sender = std::make_shared<logic::GamePacketSender>());

    std::shared_ptr<logic::Mission> create_mission() override;
    ObjAddedHandler obj_added_handler() override;
    ObjDroppedHandler obj_dropped_handler() override;
    ObjRemovedHandler obj_removed_handler() override;
    ActionHandler action_handler() override;
    CursorFunction cursor_position_func() override;
    ShapeFunction obj_shape_func() override;
    ImageParamsFunction image_params_func() override;
    RegisterPresentationFunction register_presentation_func() override;
    RegisterObjDataFunction register_obj_data_func() override;
    logic::ObjsDataManager objs_data_manager() override { return catalogue; }
    logic::CampaignProgressData* campaign_data() override { return campaign; }
    std::string level_path() override { return path; }

    // The game's sounds are recorded from now on; a sound plays when its file exists.
    void record_sounds(logic::Game& game);

    // How often the action was sent.
    int count(int id) const;
    // The ids sent, in order, without the packet-sender queries (only while actions are kept).
    std::vector<int> action_ids() const;

    // ---- what the Game is given ----
    std::shared_ptr<logic::GamePacketSender> sender;
    bool give_sender = true;
    logic::ObjsDataManager catalogue;
    logic::CampaignProgressData* campaign = nullptr;
    std::string path;
    math::Point2F cursor{-1000.0f, -1000.0f};
    ShapeFunction shapes;
    ImageParamsFunction image_params;
    RegisterPresentationFunction register_presentation;
    RegisterObjDataFunction register_obj_data;

    // ---- what the Game did ----
    // Every action in order; off for long runs, the counts are kept regardless.
    bool keep_actions = true;
    std::vector<logic::GameAction> actions;
    std::map<int, int> counts;
    std::vector<const logic::Obj*> added;
    std::vector<const logic::Obj*> removed;
    // The sounds that played.
    std::vector<std::string> sounds;
};

// The box the level logic assumes for an object without image: 128 x 128 around its
// point, in the draw coordinates of the object's window and plane.
std::shared_ptr<logic::Shape> default_box_shape(logic::MaterialObj& obj);

} // namespace korvo::game::headless
