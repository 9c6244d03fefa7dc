/*
 * Answers the dummy's request for a data manager with a failed check and an empty pointer.
 */
#include "game/scene/game_interface.h"

#include "game/logic/data/objs_data_manager.h"
#include "k/log.h"

namespace korvo::game::scene {

const std::shared_ptr<logic::ObjsDataManager>& GameInterfaceDummy::objs_data_manager() const
{
    // Static because the caller gets a reference, which must outlive the call.
    static const std::shared_ptr<logic::ObjsDataManager> none;
    soft_check_failed("false");
    return none;
}

} // namespace korvo::game::scene
