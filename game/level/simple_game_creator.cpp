/*
 * Answers the logic's requests for a game's surroundings by passing them on to the level's
 * desktop, and starts or restores that game with itself as the creator. The handlers that reach
 * the desktop capture this creator by pointer, so it has to live as long as they may be called.
 * Catalogue requests prefer the desktop's manager and fall back on the data of its reader.
 */
#include "game/level/simple_game_creator.h"

#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/session.h"
#include "game/core/objs_data_reader.h"
#include "game/level/game_desktop.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/tasklist/mission.h"
#include "game/scene/obj_shape.h"

namespace korvo::game::level {

using logic::GameAction;

std::shared_ptr<logic::Mission> SimpleGameCreator::create_mission() { return std::make_shared<logic::Mission>(); }

SimpleGameCreator::ObjAddedHandler SimpleGameCreator::obj_added_handler()
{
    return [this](std::weak_ptr<logic::Obj> obj) { m_desktop.add_obj_renderer(obj); };
}

SimpleGameCreator::ObjDroppedHandler SimpleGameCreator::obj_dropped_handler()
{
    return [this](logic::Obj* obj) { m_desktop.renew_obj_renderer(obj); };
}

SimpleGameCreator::ObjRemovedHandler SimpleGameCreator::obj_removed_handler()
{
    // An empty handler rather than a null one, so that it can be called like the others.
    return [](std::weak_ptr<logic::Obj>) {};
}

SimpleGameCreator::ActionHandler SimpleGameCreator::action_handler()
{
    return [this](const GameAction& action) { m_desktop.send_packet(action); };
}

SimpleGameCreator::CursorFunction SimpleGameCreator::cursor_position_func()
{
    return [this] { return m_desktop.cursor_pos_f(); };
}

SimpleGameCreator::ShapeFunction SimpleGameCreator::obj_shape_func()
{
    return [this](logic::MaterialObj& obj) { return m_desktop.obj_shape_function(obj); };
}

SimpleGameCreator::ImageParamsFunction SimpleGameCreator::image_params_func()
{
    // Measured through the desktop's images cache: the picture is the one the level then draws.
    return [this](const std::string& presentation) {
        if (const auto& manager = m_desktop.objs_data_manager())
            return scene::obj_image_params(manager.get(), presentation, *m_desktop.images_cache());
        // This catalogue lives for the one call only: its address must not be kept beyond the
        // return.
        const logic::ObjsDataManager catalogue(m_desktop.objs_data_reader().data());
        return scene::obj_image_params(&catalogue, presentation, *m_desktop.images_cache());
    };
}

SimpleGameCreator::RegisterPresentationFunction SimpleGameCreator::register_presentation_func()
{
    return m_desktop.objs_data_reader().description_callbacks().second;
}

SimpleGameCreator::RegisterObjDataFunction SimpleGameCreator::register_obj_data_func()
{
    return m_desktop.objs_data_reader().description_callbacks().first;
}

logic::ObjsDataManager SimpleGameCreator::objs_data_manager()
{
    const auto& manager = m_desktop.objs_data_manager();
    // The result is a value: with a manager it is a copy, so changes to it do not reach the
    // desktop's own.
    return manager ? *manager : logic::ObjsDataManager(m_desktop.objs_data_reader().data());
}

logic::CampaignProgressData* SimpleGameCreator::campaign_data()
{
    return core::current_progress_of(m_desktop.session());
}

std::string SimpleGameCreator::level_path() { return m_desktop.level_info().folder_path; }

void SimpleGameCreator::create_game()
{
    logic::Game& game = m_desktop.game();
    // The game is made before the player is looked up; without a player it keeps the values create
    // gave it and no record is touched.
    game.create(*this);
    const core::CampaignPlayerPtr player = core::current_player_of(m_desktop.session());
    if (!player)
        return;
    // Lives and points earned in the level before go on in this one.
    if (player->carry_over()) {
        game.set_lifes(player->carried_counters().lives);
        game.set_points(player->carried_counters().points);
    }
    // The mode's record of this level starts from what the player brings into it.
    core::GameStatistics& record =
        player->mode_statistics[std::size_t(player->game_mode) % player->mode_statistics.size()];
    // The reset comes before the setters, or it would wipe what they store. The remainder keeps
    // the mode inside the table: with 3 records, mode 4 would use record 1.
    record.reset();
    record.set_points(game.points());
    record.set_play_time(game.play_time());
}

// The stream is all that is added to the call; carried lives and the mode's record are left alone
// here.
void SimpleGameCreator::restore_game(io::IStream& in) { m_desktop.game().create(*this, &in); }

} // namespace korvo::game::level
