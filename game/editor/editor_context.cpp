/*
 * Answers the questions the editor's parts share by asking the host desktop anew on each call, so
 * a changed level or catalogue is seen at once. A missing host function or catalogue gives null,
 * an empty string, false or a zero offset. The scene's game is dereferenced untested, so game()
 * and in_editor_mode() need a scene that holds one.
 */
#include "game/editor/editor_context.h"

#include "data_access/config.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/game/game.h"
#include "game/logic/level/level_marking_data.h"
#include "game/scene/obj_shape.h"
#include "game/scene/scene_desktop.h"
#include "game/shell/screen_data.h"
#include "k/log.h"
#include "platform/os/message_box.h"

namespace korvo::game::editor {

namespace {

// With the fallback of 3 the overlay fills squares 6 units wide.
engine::ConfigValueReadOnly<float> cfg_place_radius("editor/@place_radius", 3.0f);

} // namespace

logic::Game& EditorContext::game() const { return *host.scene.game(); }

math::Point2F EditorContext::cursor() const { return host.scene.cursor_scene_pos(); }

bool EditorContext::in_editor_mode() const { return game().mode() == logic::Game::editor; }

void EditorContext::push_params()
{
    // Calling an empty std::function would throw, so the member is tested first.
    if (!soft_check(bool(callbacks.editor_apply_params), "m_callbacks.editor_apply_params"))
        return;
    callbacks.editor_apply_params();
}

core::ObjsDataReader* EditorContext::objs_data_reader() const
{
    return host.objs_data_reader ? host.objs_data_reader() : nullptr;
}

std::string EditorContext::level_folder() const
{
    return host.level_path ? host.level_path().folder_path : std::string();
}

logic::LevelDataFiles EditorContext::level_data_files() const
{
    return logic::LevelMarkingData::level_data_files(level_folder());
}

bool EditorContext::image_rect_of_obj(StrDup obj_name, scene::ObjImageRect& out) const
{
    const std::shared_ptr<logic::ObjsDataManager>& catalogue = host.scene.objs_data_manager();
    gui::ImagesCache* images = host.scene.images_cache();
    // The order matters: the pointer is tested before the catalogue's own bool, and both before
    // exist().
    if (!catalogue || !*catalogue || !images || !catalogue->exist(obj_name))
        return false;
    const std::shared_ptr<logic::PresentationData> presentation =
        logic::obj_first_presentation_data(*catalogue, obj_name);
    return presentation && obj_image_rect(*presentation, *images, out);
}

math::Point2F EditorContext::image_offset_of(const logic::Place& place, const logic::Position& position) const
{
    const std::shared_ptr<logic::ObjsDataManager>& catalogue = host.scene.objs_data_manager();
    // An unknown kind returns quietly here, so a failure in the soft_check below means a missing
    // presentation or picture.
    if (!catalogue || !*catalogue || !catalogue->exist(place.obj_name()))
        return {0.f, 0.f};
    scene::ObjImageRect rect;
    if (!soft_check(image_rect_of_obj(place.obj_name(), rect), "ok"))
        return {0.f, 0.f};
    // The overlay subtracts this from the place's scene point: a point at (100, 80) with offset
    // (20, 10) puts the box's base at (80, 70).
    return position.image_box.transform_point({rect.pivot_x, rect.pivot_y}, {rect.width, rect.height});
}

float editor_place_radius() { return cfg_place_radius.get(); }

bool ask_yes_no(const std::string& text)
{
    platform::MessageBoxRequest box;
    box.title = "Подтверждение";
    box.text = text;
    box.buttons = platform::MessageBoxButtons::ok_cancel;
    // No is the default, and any answer but ok counts as No.
    box.default_button = platform::MessageBoxAnswer::cancel;
    box.ok_label = "Yes";
    box.cancel_label = "No";
    return platform::show_message_box(box) == platform::MessageBoxAnswer::ok;
}

} // namespace korvo::game::editor
