// Adding places and object kinds to the edited level: the select press that picks or
// makes a place, the objects and shadows made from image files, the object kind and the
// shadow chosen in the dialog, and the catalogue reread.
#include "game/editor/editor_add.h"

#include "data_access/config.h"
#include "engine/gui/skin.h"
#include "framework/app_base.h"
#include "framework/widget_manager.h"
#include "game/core/mask_data.h"
#include "game/core/objs_data_reader.h"
#include "game/editor/editor_levels.h"
#include "game/editor/editor_lists.h"
#include "game/editor/editor_select.h"
#include "game/editor/moveable_point.h"
#include "game/lib/media_paths.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/game/game.h"
#include "game/logic/level/level_info.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/level/plane.h"
#include "game/logic/map/objs_map.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/objs_from_images/objs_from_images.h"
#include "game/scene/obj_shape.h"
#include "game/scene/scene_desktop.h"
#include "game/shell/screen_data.h"
#include "k/log.h"
#include "k/io/file.h"
#include "platform/os/message_box.h"

#include <algorithm>
#include <stdexcept>

namespace korvo::game::editor {

namespace {

// Within this code only reload_objs_data writes to this channel, when the reread throws; the other
// failures here go through soft_check and soft_check_failed.
LogChannel log_editor_add("game.editor", log_kind_error);

// Off unless configured; level_name_for_images reads it at each call, so the choice is made anew
// for every command that makes objects or shadows.
engine::ConfigValueReadOnly<bool> cfg_cut_level_path("editor/@cut_level_path_for_add_objects_images", false);

// Shared by save_images and add_shadow_from_image, so a failed save reads the same in the log from
// either path.
constexpr const char* save_failed = "save_files() выполнилось неуспешно";

// Saves every image; false when any was not saved (each failure logged).
bool save_images(const std::vector<logic::objs_from_images::ImageDataPtr>& images)
{
    // The loop goes on after a failure instead of returning at once, so one bad image does not
    // keep the later ones from being written. Null entries are passed over and do not count as
    // failures; an empty list gives true.
    bool all_saved = true;
    for (const auto& image : images)
        if (image && !image->save()) {
            soft_check_failed(save_failed);
            all_saved = false;
        }
    return all_saved;
}

// The dialog's lists show a visible entry for "no name", while places and positions hold an empty
// string. So "<empty>" becomes "" and every other entry passes through unchanged.
std::string name_of_entry(const std::string& entry) { return entry == empty_entry ? std::string() : entry; }

void clear_keyboard_focus()
{
    // Both the application and its widget manager may be absent; either one missing makes this a
    // no-op.
    fw::AppBase* app = fw::AppBase::instance();
    if (fw::WidgetManager* widgets = app ? app->widget_manager() : nullptr)
        widgets->SetFocus(nullptr);
}

// The marking's record of the dynamic object, or one made from the object itself.
logic::DynObjInfo dyn_obj_info_of(const logic::LevelMarkingData& marking, const logic::DynamicObj& obj)
{
    // The marking's record wins over the live object, so a place made on an already recorded
    // object gets the recorded states and not the ones the object has at this moment.
    if (const logic::DynObjInfo* known = marking.dyn_obj_info(obj.id()))
        return *known;
    logic::DynObjInfo info;
    info.id = obj.id();
    info.states = obj.states();
    return info;
}

} // namespace

logic::Position EditorAdding::new_position_at(const math::Point2F& plane_point) const
{
    // The top level is asked for at every call, so the result depends on what is already on the
    // plane: with a top level of 7 the new position gets 8. When several places are made in a row,
    // each must be added before the next position is built, or they would share a level.
    return logic::Position(0, m_context.current_plane, plane_point, m_levels.top_level_on_plane() + 1, true);
}

std::string EditorAdding::level_name_for_images() const
{
    // The host's level_path is optional; without it the name is empty. With the setting on, only
    // the file stem of the name is used, so "a/b" becomes "b".
    const std::string name = m_context.host.level_path ? m_context.host.level_path().level_name : std::string();
    return cfg_cut_level_path.get() ? lib::file_stem(name) : name;
}

// ---- places ----

EditorAdding::PlaceList::iterator EditorAdding::add_place(const logic::Place& place)
{
    // The element is inserted first because the steps after it depend on it: the dialog's entries
    // are rebuilt from the list, and the renderer is made for the list's own element, not for the
    // caller's argument, which may be a local that is about to go away.
    PlaceList& places = m_context.places.places();
    const auto it = places.insert(places.end(), place);
    m_lists.rebuild_place_entries();
    m_selection.add_place_renderer(*it);
    return it;
}

void EditorAdding::add_place_at(const math::Point2F& plane_point)
{
    // The snapshot is taken here and not in add_place, so that a command adding many places takes
    // one snapshot for all of them. It must come before the list changes.
    m_context.places.save_state();
    logic::Game& level = m_context.game();
    // The topmost dynamic object under the cursor owns the new place.
    std::shared_ptr<logic::DynamicObj> parent;
    // The map's candidates are weak references: one that has expired, or that is not a dynamic
    // object, casts to null and the search moves on. If the loop runs out, parent is null and the
    // place is made without an owner.
    for (const auto& candidate : level.objs_map().find(level, m_context.cursor()))
        if ((parent = std::dynamic_pointer_cast<logic::DynamicObj>(candidate.lock())))
            break;
    logic::LevelMarkingData& marking = level.level_marking();
    const logic::Position position = new_position_at(plane_point);
    const std::int32_t id = marking.next_place_id();
    const logic::Place place =
        parent ? logic::Place(id, dyn_obj_info_of(marking, *parent), position) : logic::Place(id, position);
    m_selection.select(add_place(place));
}

void EditorAdding::select_place_at_cursor()
{
    // Only the two picking modes need the cursor to be in the first window; the mask mode does not
    // look at this flag.
    const bool in_window = m_selection.cursor_in_first_window();
    const PlaceList::iterator none = m_context.places.places().end();
    switch (m_context.obj_edit_mode) {
    case select_only:
        if (in_window) {
            // The place's point is tried before its picture, so a place whose point lies under
            // another one's image can still be picked.
            PlaceList::iterator found = m_selection.place_near_cursor();
            if (found == none)
                found = m_selection.place_by_image_at_cursor();
            if (found != none)
                m_selection.select(found);
        }
        break;
    case select_or_create:
        if (in_window) {
            // Pictures are not tried in this mode. A press on a place's image but away from its
            // point therefore makes a new place, which allows places to be put on top of large
            // images.
            const PlaceList::iterator found = m_selection.place_near_cursor();
            if (found != none)
                m_selection.select(found);
            else
                add_place_at(m_selection.cursor_on_current_plane());
        }
        break;
    case mask_from_obj:
        // make_mask_from_place_at_cursor dereferences the selection without a test of its own, so
        // this check is its precondition.
        if (m_selection.has_selection())
            make_mask_from_place_at_cursor();
        break;
    case texture_corners:
    case paint_mask:
        break;
    }
    // The editor's keys work only while no widget holds the keyboard.
    clear_keyboard_focus();
}

void EditorAdding::make_mask_from_place_at_cursor()
{
    const PlaceList::iterator source = m_selection.place_near_cursor();
    const std::shared_ptr<logic::ObjsDataManager>& catalogue = m_context.host.scene.objs_data_manager();
    core::ObjsDataReader* reader = m_context.objs_data_reader();
    // The end test must pass before source is dereferenced below. The catalogue is tested twice:
    // first the pointer, then the manager's own state.
    if (source == m_context.places.places().end() || !catalogue || !*catalogue || !reader)
        return;
    if (!catalogue->exist(source->obj_name()))
        return;
    const StrDup presentation = logic::obj_first_presentation_name(*catalogue, source->obj_name());
    if (presentation.empty() || !catalogue->presentation_exists(presentation))
        return;
    logic::Place& target = *m_selection.selected();
    // Only a name the reader knows as a mask is removed; when the place held an ordinary object
    // kind, that kind stays in the catalogue.
    const std::string old_mask = target.obj_name().str();
    if (!old_mask.empty() && reader->mask_data(old_mask))
        reader->remove_mask_data(old_mask);
    const std::shared_ptr<scene::PlaceRenderer> renderer = m_selection.renderer_of(*source);
    if (!soft_check(bool(renderer), "r"))
        return;
    const logic::Position* position = current_position(target, m_context.game());
    if (!position)
        return;
    const std::string name = reader->new_mask_name(presentation.str());
    // The drawer's position is in scene coordinates, while the mask is described relative to the
    // target's position, so it is converted through that position first.
    const math::Point2F image_at = scene_to_position_point(m_context.game(), *position, scene::scene_pos(renderer->drawer()));
    auto mask = std::make_shared<core::MaskData>(name, position->point, scene::snapshot_image(renderer->drawer()), image_at);
    mask->bind(*reader);
    mask->untrim();
    reader->set_mask_data(mask);
    // The target takes the mask's name as its object kind, after the mask has been registered
    // under that name with the reader.
    target.m_obj_creation_data.obj_name = StrDup(name.c_str());
}

// ---- objects from images ----

void EditorAdding::add_objects_made_from_images(const logic::objs_from_images::Maker& made)
{
    // The question is asked only when a save failed, because && stops at the first false operand.
    // Answering no leaves the catalogue and the places untouched, though the images that did save
    // stay on disk.
    if (!save_images(made.images_data()) && !ask_yes_no("Не все файлы объектов были сохранены.\nДобавить объекты?"))
        return;
    const logic::LevelDataFiles files = m_context.level_data_files();
    // The kinds, presentations and shadows are registered before the loop below makes places that
    // refer to them by name.
    if (core::ObjsDataReader* reader = m_context.objs_data_reader()) {
        for (const auto& obj : made.objs_data())
            reader->add_level_obj_data(files.objs_data_file_path, obj);
        for (const auto& presentation : made.presentations_data())
            reader->add_level_presentation_data(files.objs_data_file_path, presentation);
        for (const auto& shadow : made.shadows_data())
            reader->set_shadow_data(files.shadows_data_file_path, shadow);
    }
    logic::LevelMarkingData& marking = m_context.game().level_marking();
    for (const logic::objs_from_images::Placement& placement : made.placements()) {
        // Each new place lies one level above the one made before it.
        logic::Position position = new_position_at(placement.position);
        if (placement.box_params)
            position.image_box.set_params(*placement.box_params);
        const bool shadowed = !placement.shadow.id.empty();
        if (shadowed) {
            position.shadow_box.set_params(placement.shadow.box_params);
            position.set_name(placement.shadow.id.str());
        }
        // The position is complete, with its boxes and shadow name, before the place is built from
        // it. Unlike add_place_at, no dynamic object is looked up, so these places have no owner.
        logic::Place place(marking.next_place_id(), position);
        place.m_obj_creation_data.obj_name = placement.obj_id;
        add_place(place);
    }
}

void EditorAdding::add_objects_from_images(const std::vector<std::string>& files)
{
    m_context.places.save_state();
    const logic::objs_from_images::Maker made(level_name_for_images(), files);
    add_objects_made_from_images(made);
}

void EditorAdding::add_objects_from_a3d(const std::vector<std::string>& files)
{
    m_context.places.save_state();
    const std::string level_name = level_name_for_images();
    // Points into the caller's vector, which is not changed during the call. The extension is
    // compared in lower case, so ".A3D" counts too.
    const std::string* animation = nullptr;
    for (const std::string& file : files) {
        if (to_lower_copy(lib::file_extension(file)) != ".a3d")
            continue;
        if (animation)
            soft_check_failed("Ошибка\nСреди выбранных файлов несколько с расширением a3d");
        // With several a3d files the last one is used: for "a.a3d", "b.png", "c.a3d" the error is
        // reported once and the object is named "c".
        animation = &file;
    }
    if (!animation) {
        soft_check_failed("Ошибка\nСреди выбранных файлов нет ни одного с расширением a3d");
        return;
    }
    // The maker starts with no image files; all the chosen files, not just the a3d one, then go to
    // the animation, whose stem names the object.
    logic::objs_from_images::Maker made(level_name, {});
    made.add_animation_3d(lib::file_stem(*animation), files);
    add_objects_made_from_images(made);
}

void EditorAdding::add_shadow_from_image(const std::string& file)
{
    if (!m_selection.has_selection()) {
        platform::MessageBoxRequest box;
        box.title = "Error";
        box.text = "Точка не выбрана";
        platform::show_message_box(box);
        return;
    }
    m_context.places.save_state();
    const logic::objs_from_images::ShadowFromImage data =
        logic::objs_from_images::make_shadow(level_name_for_images(), file);
    // All three parts are required: the image is dereferenced just below, and the id later becomes
    // the position's name.
    if (!soft_check(!data.place_data.id.empty() && data.image_data && data.shadow_data,
                    "!data.place_data.id.empty() && data.image_data && data.shadow_data"))
        return;
    if (!data.image_data->save()) {
        soft_check_failed(save_failed);
        if (!ask_yes_no("Картинка не была сохранена.\nДобавить тень?"))
            return;
    }
    if (core::ObjsDataReader* reader = m_context.objs_data_reader())
        reader->set_shadow_data(m_context.level_data_files().shadows_data_file_path, data.shadow_data);
    if (logic::Position* position = current_position(*m_selection.selected(), m_context.game())) {
        position->set_name(data.place_data.id.str());
        position->shadow_box.set_params(data.place_data.box_params);
    }
    // The names are rebuilt after the reader has received the shadow, and only then is the new one
    // looked up by name in the list.
    m_lists.rebuild_shadow_names();
    m_lists.select_shadow_by_name(data.place_data.id.str(), true);
}

// ---- the dialog's choices ----

void EditorAdding::apply_obj_name()
{
    m_context.places.save_state();
    const EditorCallbacks& c = m_context.callbacks;
    // An index of -1 means nothing is chosen. With three entries, 0 to 2 are accepted, while -1
    // and 3 return without a change.
    if (c.obj_index < 0 || std::size_t(c.obj_index) >= c.obj_entries.size())
        return;
    const std::string name = name_of_entry(c.obj_entries[std::size_t(c.obj_index)].name);
    if (!m_selection.has_selection())
        return;
    const StrDup obj_name(name.c_str());
    scene::ObjImageRect rect;
    // The image box follows the new kind's picture only when there is a current position and the
    // picture's rectangle is known. Clearing the name keeps the old box size.
    if (logic::Position* position = current_position(*m_selection.selected(), m_context.game()))
        if (!name.empty() && m_context.image_rect_of_obj(obj_name, rect))
            position->image_box.set_size_pivot({rect.width, rect.height}, {rect.pivot_x, rect.pivot_y});
    m_selection.selected()->m_obj_creation_data.obj_name = obj_name;
    // The name is already stored at this point; without the dialog's callback only the refresh
    // below is skipped.
    if (!soft_check(bool(m_context.callbacks.editor_apply_params), "m_context.callbacks.editor_apply_params"))
        return;
    m_lists.rebuild_place_entries();
    m_context.push_params();
}

void EditorAdding::apply_shadow_name()
{
    m_context.places.save_state();
    const EditorCallbacks& c = m_context.callbacks;
    if (c.shadow_index < 0 || std::size_t(c.shadow_index) >= c.shadow_names.size())
        return;
    if (!m_selection.has_selection())
        return;
    // A place's shadow is named by its position.
    if (logic::Position* position = current_position(*m_selection.selected(), m_context.game()))
        position->set_name(name_of_entry(c.shadow_names[std::size_t(c.shadow_index)]));
}

void EditorAdding::reload_objs_data()
{
    // Cached images are dropped before anything is read or measured again, so that later drawing
    // does not reuse the old pictures.
    if (const engine::Skin* skin = engine::skin())
        skin->clear_image_cache();
    if (core::ObjsDataReader* reader = m_context.objs_data_reader()) {
        try {
            // The masks stay as painted: rereading them would drop what was not saved.
            reader->reread(false);
            reader->try_load_level_objs(m_context.level_data_files());
        } catch (const std::exception& e) {
            // A failed reread is logged and the method carries on, so the boxes, renderers and
            // lists below are still refreshed from whatever the reader holds.
            log_editor_add.entry() << "the catalogue could not be read again: " << e.what() << std::endl;
        }
    }
    // This runs after the reread because the sizes come from the new data. A place without a
    // current position or a known picture keeps its box as it was.
    for (logic::Place& place : m_context.places.places()) {
        scene::ObjImageRect rect;
        logic::Position* position = current_position(place, m_context.game());
        if (position && m_context.image_rect_of_obj(place.obj_name(), rect))
            position->image_box.set_size_pivot({rect.width, rect.height}, {rect.pivot_x, rect.pivot_y});
    }
    m_selection.check_renderers_alive();
    // New renderers draw the reread kinds from scratch.
    m_selection.rebuild_place_renderers();
    // The data block goes to the dialog last, once the lists have been rebuilt.
    m_lists.rebuild_catalogue_lists();
    m_lists.rebuild_shadow_names();
    m_context.push_params();
}

void EditorAdding::bind(EditorCallbacks& c)
{
    // The lambdas hold this object's address, so it must outlive every use of the table. Only
    // these six entries are set; the rest of the table is left as it was.
    c.reload_objs_data = [this] { reload_objs_data(); };
    c.add_objects_from_images = [this](const EditorCallbacks::Names& files) { add_objects_from_images(files); };
    c.add_objects_from_a3d = [this](const EditorCallbacks::Names& files) { add_objects_from_a3d(files); };
    c.add_shadow_from_image = [this](const std::string& file) { add_shadow_from_image(file); };
    c.apply_obj_name = [this] { apply_obj_name(); };
    c.apply_shadow_name = [this] { apply_shadow_name(); };
}

} // namespace korvo::game::editor
