/*
 * Walks the level's placed objects and writes a picture of each eligible one beside its contour. A
 * place passes through the catalogue to its first presentation name; that name, with the angle and
 * mirroring of the first position, goes to the task list's own image maker, and the pair it
 * returns goes to the writer. Outline settings are read once and shared by the whole walk.
 */
#include "game/level/desktop/contour_pictures.h"

#include "engine/gui/skin.h"
#include "game/level/tasks/task_contents.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/data/obj_data.h"
#include "game/logic/level/level_marking_data.h"
#include "game/scene/obj_contours.h"
#include "k/log.h"

namespace korvo::game::level {

int write_obj_contour_pictures(scene::GameInterface& desktop, const logic::LevelMarkingData& marking,
                               const logic::ObjsDataManager& catalogue)
{
    // Without a common skin the default-made parameters stay; they are also the fallback handed to
    // the reader.
    logic::ContourParams contour;
    if (const engine::Skin* common = engine::common_skin())
        contour = read_contour_params(*common, "menu/game/interface/tasks_list/contour_params", contour);
    int written = 0;
    for (const logic::Place& place : marking.places()) {
        if (!place.first_flag || place.obj_name().empty())
            continue;
        const logic::ObjsDataManager::ObjDataPtr kind = catalogue.obj_data(place.obj_name());
        if (!soft_check(bool(kind), "obj_data_it != objs_data_manager.data()->objs.end()"))
            continue;
        const logic::Name presentation = logic::first_presentation_name(*kind);
        const auto& positions = place.m_obj_creation_data.positions;
        // A place without positions is drawn with a default box.
        const logic::ObjBox box = positions.empty() ? logic::ObjBox() : positions.front().image_box;
        // The picture as the task list draws it, at its own size (a fit never enlarges).
        constexpr int unbounded = 1 << 14;
        const TaskElementImages images = make_task_element_images(desktop, presentation, logic::representation_contour,
                                                                  box.angle(), box.mirror_x, box.mirror_y,
                                                                  {unbounded, unbounded}, contour);
        if (!soft_check(images.inner_image && images.image, "obj_image && contour_image"))
            continue;
        // Counts successful writes, not distinct names: two places sharing a presentation add two.
        written += scene::write_contour_picture(presentation.str(), *images.inner_image, *images.image) ? 1 : 0;
    }
    return written;
}

} // namespace korvo::game::level
