#pragma once
// What the level's logic is given by the level screen's desktop when it makes or restores
// its game: the desktop's handlers, its catalogue and the player's campaign progress.
#include "game/logic/game/game.h"

#include <string>

namespace korvo::io {
class IStream;
}

namespace korvo::game::level {

class GameDesktop;

class SimpleGameCreator : public logic::GameCreator {
public:
    explicit SimpleGameCreator(GameDesktop& desktop) : m_desktop(desktop) {}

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
    logic::ObjsDataManager objs_data_manager() override;
    logic::CampaignProgressData* campaign_data() override;
    std::string level_path() override;

    // A fresh game. It takes the lives and points the player carries over from the level
    // before, and the player's record of the current mode begins again from them and the
    // game's clock.
    void create_game();
    // The game of a saved record; stream errors throw (the caller resets the game).
    void restore_game(io::IStream& in);

private:
    GameDesktop& m_desktop;
};

} // namespace korvo::game::level
