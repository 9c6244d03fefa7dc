/*
 * Asks for sounds ahead of play, so that the loader has them before the first click. One function
 * takes a fixed list of paths, then lets the tip, flight and effect modules add the sounds they
 * own. The other depends on the level: it goes from each marked dynamic object to its catalogue
 * data, and from there to the paths that data lists. Nothing is returned, so a caller learns of no
 * missing sound.
 */
#include "game/level/level_sounds.h"

#include "game/gui/images_cache.h"
#include "game/level/tasks/element_effects.h"
#include "game/level/tasks/group_take_flight.h"
#include "game/level/tasks/place_obj_renderer.h"
#include "game/level/tasks/take_flights.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/objects/material_obj.h"
#include "game/scene/stars/tip_loupe.h"
#include "game/scene/stars/tip_stars.h"
#include "k/log.h"

namespace korvo::game::level {

void preload_level_sounds(gui::ImagesCache& cache)
{
    // Sounds that do not exist are not asked for: a level plays without them.
    const auto single = [](const char* path) { gui::load_sound(path, false, lib::no_check); };
    // The returned sources are dropped, since the call is made only for the loading it causes in
    // the cache.
    const auto variants = [&cache](const char* path) { cache.sound_sources(path, false, lib::no_check); };
    single("data/sound/game/compound_obj_changed");
    single("data/sound/game/light_source_changed");
    single("data/sound/game/foul");
    variants("data/sound/game/take_obj_to_inventory");
    variants("data/sound/game/take_obj");
    single("data/sound/game/dyn_obj_unlock");
    variants("data/sound/game/bad_click");
    single("data/sound/game/tip");
    // The end of the level is part of its play too.
    variants("data/sound/game/game_level_complete");
    single("data/sound/game/game_level_failed");
    scene::preload_tip_loupe_sounds(cache);
    scene::preload_tip_stars_sounds(cache);
    preload_task_take_sound();
    preload_group_take_sound();
    variants(TaskPlaceObjectRenderer::disappearance_sound);
    preload_element_effect_sounds();
}

void preload_dyn_objs_sounds(const logic::LevelMarkingData& marking, const logic::ObjsDataManager& catalogue)
{
    for (const logic::DynObjInfo& info : marking.dyn_objs()) {
        // An unnamed entry has no key to look up and is passed over silently, while a name the
        // catalogue lacks is reported below.
        if (info.name.empty())
            continue;
        const logic::ObjsDataManager::ObjDataPtr kind = catalogue.obj_data(info.name);
        if (!soft_check(static_cast<bool>(kind), "obj_data"))
            continue;
        // Paths are not compared between objects: two objects of one name request the same list
        // twice.
        for (const std::string& path : logic::MaterialObj::load_sounds(*kind))
            gui::load_sound(path, false, lib::no_check);
    }
}

} // namespace korvo::game::level
