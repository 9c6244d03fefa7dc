// The desktop's part in the scene's task renderers: the place of every object to be put
// in place, which draws and sounds through the desktop itself.
#include "game/level/game_desktop.h"
#include "game/level/game_interface_by_desktop.h"

#include "game/level/tasks/place_obj_renderer.h"
#include "game/logic/tasks/obj_moving.h"

namespace korvo::game::level {

void GameDesktop::play_scene_sound(const std::string& name, bool random_variant) const
{
    play_sound(name, random_variant);
}

bool GameDesktop::add_task_place_renderer(const std::shared_ptr<logic::Obj>& obj)
{
    auto manager = std::dynamic_pointer_cast<logic::TaskPlaceObjManager>(obj);
    if (!manager)
        return false;
    add_renderer(std::make_shared<TaskPlaceObjectRenderer>(*this, manager));
    return true;
}

} // namespace korvo::game::level
