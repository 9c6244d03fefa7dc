#pragma once
// The sounds a level plays, loaded while its screen data loads, behind the loading
// screen: a sound first asked for during play would make that frame wait for the disk.
// They are recorded in the level's resource group and go with it.
namespace korvo::game::gui {
class ImagesCache;
}
namespace korvo::game::logic {
class LevelMarkingData;
class ObjsDataManager;
} // namespace korvo::game::logic

namespace korvo::game::level {

// The desktop's own sounds (takes, bad clicks, fouls, tips, unlocks, the level's end) and
// those of the tip effects, the take flights and the task list's effects.
void preload_level_sounds(gui::ImagesCache& cache);
// The click, take and reaction sounds of every state of the level's dynamic objects.
void preload_dyn_objs_sounds(const logic::LevelMarkingData& marking, const logic::ObjsDataManager& catalogue);

} // namespace korvo::game::level
