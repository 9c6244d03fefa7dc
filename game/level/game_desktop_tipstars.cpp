// What a spent tip shows on the level's desktop: the loupe over a small target, the
// repeated star bursts round a larger one.
#include "game/level/game_desktop.h"
#include "game/logic/game/game.h"
#include "game/scene/game_interface.h"

#include "game/level/desktop/desktop_tips.h"
#include "game/logic/objects/material_obj.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/stars/tip_stars.h"

namespace korvo::game::level {
namespace {

// One burst of a tip's stars round the object that renderer draws, by the contour
// parameter of its current position.
std::shared_ptr<scene::BasicGameRenderer> tip_stars_burst(scene::GameInterface& desktop, scene::ObjRenderer& target,
                                                          std::int32_t)
{
    const std::shared_ptr<logic::MaterialObj> obj = target.material_obj().lock();
    if (!obj)
        return nullptr;
    auto shared = std::dynamic_pointer_cast<scene::ObjRenderer>(desktop.find_renderer(*obj));
    if (shared.get() != &target)
        return nullptr; // not (or no longer) in the desktop's list: nothing to follow
    return create_tip_stars_for_obj(desktop, shared, obj->position().image_box.alpha_factor);
}

} // namespace

void install_tip_effects() { scene::ObjRenderer::set_tip_stars_factory(tip_stars_burst); }

} // namespace korvo::game::level
