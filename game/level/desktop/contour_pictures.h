#pragma once
// The developer's check of the task list's outlines ("debug/@create_task_list_contours"):
// for every placed object of the level's marking, the object's task-list picture beside
// its contour, written as "!contours/" + the presentation + ".png" for artists to look at.
namespace korvo::game::logic {
class LevelMarkingData;
class ObjsDataManager;
} // namespace korvo::game::logic

namespace korvo::game::scene {
class GameInterface;
} // namespace korvo::game::scene

namespace korvo::game::level {

// Walks the marking's places that name an object and have their first flag set; a place
// whose object or pictures are missing is told and skipped. Answers the pictures written.
int write_obj_contour_pictures(scene::GameInterface& desktop, const logic::LevelMarkingData& marking,
                               const logic::ObjsDataManager& catalogue);

} // namespace korvo::game::level
