#pragma once
// The level editor's overlay: a control on the level's desktop, made only while
// "debug/@cheating" is on, that edits the level's marking places. F4 switches the level
// between play and editor mode; in editor mode the places are copied into an undo
// document, shown by place renderers on the current plane, selected and dragged with the
// left button, and the selection's values are published to the external editing dialog
// through the callbacks table (editor_callbacks.h). The control draws nothing through the
// control tree: the desktop hands it keys, presses and a drawing call every frame.
//
//   EditorInterface editor({desktop, desktop, send_action, refresh_hud});
//   dll.set_callbacks(editor.bind_callbacks());
//   handle_editor_key(key, &editor, dll);   // from the desktop's key handler
#include "engine/gui/control.h"
#include "game/editor/editor_callbacks.h"
#include "game/editor/undo_document.h"
#include "game/scene/places/place_renderer.h"

#include <functional>
#include <map>
#include <memory>

namespace fw {
class Graphics;
}

namespace korvo::game::logic {
class DynamicObj;
class Game;
class ObjBox;
class Position;
struct LevelDataFiles;
} // namespace korvo::game::logic

namespace korvo::game::core {
class CampaignBase;
class MaskData;
class ObjsDataReader;
} // namespace korvo::game::core

namespace korvo::game::lib {
struct BrushMask;
namespace objs_from_images {
class Maker;
}
} // namespace korvo::game::lib

namespace korvo::game::gui {

class EditorDll;
class MoveablePoint;
class SceneDesktop;
struct LevelPath;
struct ObjImageRect;

// The parts of the level's desktop the editor works with.
struct EditorHost {
    // The overlay's parent.
    engine::Control& control;
    // The level's game, its renderers and the cursor in scene coordinates.
    SceneDesktop& scene;
    // Sends a game action without payload as the desktop does (subscribers, then itself).
    std::function<void(int id)> send_simple_packet;
    // Brings the HUD up to date after the marking changed (nothing without a HUD).
    std::function<void()> refresh_hud;
    // The level the desktop plays (its campaign action, folder and name); none without one.
    std::function<LevelPath()> level_path;
    // The level's catalogue reader: its own object lists, shadows and masks, and the
    // versions that tell when the name lists are stale; none without one.
    std::function<core::ObjsDataReader*()> objs_data_reader;
    // Sorts in and starts the renderers added since the last frame (a step of 0 advances
    // no time); the editor runs it after making its place renderers.
    std::function<void(float seconds)> update_renderers;
    // The campaign whose levels the editor offers; none without one.
    std::function<core::CampaignBase*()> campaign;
    // Loads another level into the desktop, which stays in editor mode.
    std::function<void(std::shared_ptr<const LevelPath>)> switch_level;
};

class EditorInterface : public engine::Control, public PlaceEditorView {
public:
    // What the left button does over the level.
    enum ObjEditMode : int {
        select_or_create = 0,
        texture_corners = 1,
        paint_mask = 2,
        mask_from_obj = 3,
        select_only = 4,
    };
    using PlaceList = PlacesWithUndo::PlaceList;

    explicit EditorInterface(EditorHost host);
    ~EditorInterface() override;

    // ---- the table shared with the editing dialog ----
    // Binds every member the editor answers (the last one is the dialog's) and the fixed
    // name lists; returns the table, which lives as long as the editor.
    EditorCallbacks* bind_callbacks();
    EditorCallbacks& callbacks() { return m_callbacks; }

    // ---- modes ----
    bool in_editor_mode() const;
    // F4: leaves editor mode (the document's places go to the level marking) or enters
    // it (the marking's places come into the document); the dialog is hidden or shown.
    void toggle_editor_mode(EditorDll& dll);
    void enter_edit_mode();
    ObjEditMode obj_edit_mode() const { return m_obj_edit_mode; }
    void set_obj_edit_mode(ObjEditMode mode);
    int current_plane() const { return m_current_plane; }

    // ---- the document and the selection ----
    PlacesWithUndo& document() { return m_places; }
    const PlacesWithUndo& document() const { return m_places; }
    // The one way the selection changes; the end of the list selects none. The values of
    // the selected place are published to the dialog.
    void select_place(PlaceList::iterator it);
    void refresh_selection();
    void clear_selection() { select_place(m_places.places().end()); }
    void select_place_by_id(int id);
    const logic::Place* selected_place() const override;
    bool show_inactive_places() const override { return m_show_inactive_positions; }
    void set_show_inactive_positions(bool show) { m_show_inactive_positions = show; }

    // ---- key operations on the document (each takes an undo snapshot first) ----
    void undo();
    void redo();
    void copy_box();
    void paste_box();
    void set_everpresent_for_all(bool everpresent);
    // Asks the developer first; on Yes clears obj_everpresent of every place.
    void confirm_clear_everpresent();
    void delete_selected_place();

    // ---- the mouse over the level ----
    // Every select press while the editor exists, after the desktop's own handling:
    // grabs a handle of the selected place when the press is near one.
    void on_select_press();
    const std::shared_ptr<MoveablePoint>& grabbed_handle() const { return m_grabbed; }

    // ---- the frame ----
    void on_update(float seconds) override;

    // ==== the editing operations, one file each ====

    // ---- name lists (editor_lists.cpp) ----
    // The dialog's name lists, each built anew from its source. The three cached ones
    // keep the catalogue record and version they were built from, rebuild only when
    // either changed and answer whether they did.
    bool rebuild_obj_entries();
    bool rebuild_static_obj_entries();
    bool rebuild_presentation_names();
    void rebuild_dyn_obj_entries();
    void rebuild_light_source_names();
    void rebuild_shadow_names();
    // The campaign's levels that play a game, then the dialog scenes of the levels folder.
    void rebuild_level_entries();
    // Entering editor mode: every list but the places', the cached ones afresh.
    void rebuild_name_lists();
    // After the catalogue was read again: the lists of the catalogue afresh.
    void rebuild_catalogue_lists();
    // Every frame while the dialog is there: the cached lists whose catalogue changed;
    // the dialog is refreshed when any was rebuilt.
    void refresh_catalogue_lists();
    // The levels behind level_names, in the same order.
    const std::vector<std::shared_ptr<const LevelPath>>& level_list() const { return m_level_list; }

    // ---- level files, level switching, reactions, the panels (editor_files.cpp) ----
    // The level's four data files (marking, objects, shadows, light sources).
    logic::LevelDataFiles level_data_files();
    // Writes the level's own objects, its shadows and the marking with the document's
    // places. A file that cannot be written keeps its old content and is reported.
    void save_level();
    // Writes the level's own objects only.
    void save_level_objs();
    // Loads the level chosen by level_index; nothing for none or for the level in play.
    void switch_level();
    // Whether every play mode of the level asks for the object in its task.
    bool is_necessary_obj(const std::string& name) const;
    // shadow_index names the shadow's entry (-1 for none); push: the dialog is refreshed.
    void select_shadow_by_name(const std::string& name, bool push);
    // The dialog's panels (F5 and F7): at the screen's left or right edge.
    void show_left();
    void show_right();
    // The reaction commands: they change the catalogue's state or reaction in place.
    static void remove_last_reaction(logic::ObjState& state);
    static void set_reaction_event(logic::ObjReaction& reaction, logic::ObjEventId id);
    static void set_reaction_action(logic::ObjReaction& reaction, logic::ObjActionId id);

    // ---- parameter commands (editor_params.cpp) ----
    // Each copies one value the dialog wrote into the data block to the selected place or
    // to its current position; with nothing selected none changes anything. The commands
    // of the place's own values, of the position's point, name and flag and of the
    // mirrors record the document first (even with nothing selected); the other image-box
    // and shadow-box values, which a dialog slider sends many times a second, record
    // nothing.
    void apply_parent_dyn_obj(); // records only when a place is selected
    void apply_point();
    void apply_position_name();
    void apply_position_active();
    void apply_place_data_flag();
    void apply_place_flag();
    void apply_everpresent();
    void apply_place_data_value();
    void apply_mirror_x();
    void apply_mirror_y();
    // Both retint the image box with the colour of the data block's hue.
    void apply_colourise();
    void apply_hue();
    void apply_brightness();
    void apply_contrast();
    void apply_saturation();
    void apply_alpha();
    // A geometry value the box refuses leaves the box as it was and is set back in the
    // data block to the box's own value.
    void apply_angle();
    void apply_scale();
    void apply_third_box_scale();
    void apply_shadow_angle();
    void apply_shadow_scale();
    void apply_shadow_alpha();
    // The image box, then the shadow box, back to the plain rectangle of their image.
    void update_box_corners();

    // ---- finding places, their renderers, the gestures (editor_select.cpp) ----
    // The place of the current plane whose point is nearest the cursor within the place
    // radius; the end of the list when none is that near.
    PlaceList::iterator place_near_cursor();
    // The topmost visible place of the current plane whose object image covers the cursor;
    // the end of the list when none does.
    PlaceList::iterator place_by_image_at_cursor();
    // The live renderer of an edited place, or none.
    std::shared_ptr<PlaceRenderer> renderer_of(const logic::Place& place) const;
    void on_select_release();
    // The context button over the level, pressed and released (every press and release
    // while the editor exists): a press on the selected place's flame drags its light
    // source, a press on its shadow drags the shadow, until the release.
    void on_context_press();
    void on_context_release();
    bool context_held() const { return m_context_held; }
    bool dragging_light_source() const { return m_light_drag; }
    bool dragging_shadow() const { return m_shadow_drag; }

    // ---- drawing levels and planes (editor_levels.cpp) ----
    // The plane edited, one up or down within the level's planes.
    void next_plane();
    void prev_plane();
    // The plane counter of the overlay.
    void draw_planes_info(fw::Graphics& graphics);
    // The highest drawing level among the current plane's positions, 0 when none is above 0.
    int top_level_on_plane() const;
    // The selected place's position in force, one step up or down among the objects whose
    // shapes overlap its own (each takes an undo snapshot of a place with an object).
    void raise_level();
    void lower_level();
    // The same for the position of the dialog's dynamic-object state (dyn_obj_id, dyn_obj_state).
    void raise_dyn_obj_state_level();
    void lower_dyn_obj_state_level();
    // The dialog's level kind for the selected place: an object on top of the plane, or
    // caustic lighting.
    void apply_level_kind();
    // Each position of a plane: the dynamic objects' states, then every place position.
    void for_each_position_on_plane(const std::function<void(logic::Position&)>& visit, int plane);
    // Each position of the current plane whose object's shape overlaps the rectangle.
    void for_each_overlapping_position(const math::RectF& rect, const std::function<void(logic::Position&)>& visit);

    // ---- adding places and objects (editor_add.cpp) ----
    // A select press on the level in editor mode (not on the editor's own panel): by the
    // pointer tool, picks a place, makes one on empty ground, or makes the selected
    // place's mask from the place clicked. The keyboard focus is cleared afterwards.
    void select_place_at_cursor();
    // Appends a copy of the place with its renderer. No snapshot, no selection.
    PlaceList::iterator add_place(const logic::Place& place);
    // A new place at a point of the current plane, one drawing level above the plane's
    // top, bound to the dynamic object under the cursor when there is one; selected.
    void add_place_at(const math::Point2F& plane_point);
    // Saves the result's images, adds its kinds, presentations and shadows to the level's
    // own lists and makes one place per placement. When an image could not be saved the
    // developer is asked whether to add the objects anyway.
    void add_objects_made_from_images(const lib::objs_from_images::Maker& made);
    // The dialog's commands: objects from image layers, an object from an a3d animation
    // among the files, a shadow for the selected place from one image.
    void add_objects_from_images(const std::vector<std::string>& files);
    void add_objects_from_a3d(const std::vector<std::string>& files);
    void add_shadow_from_image(const std::string& file);
    // The object kind (obj_index) and the shadow (shadow_index) chosen in the dialog go to
    // the selected place; "<empty>" clears the name.
    void apply_obj_name();
    void apply_shadow_name();
    // Reads the catalogue and the level's own objects again and fits the places' image
    // boxes to their pictures.
    void reload_objs_data();
    // The image rectangle of the first presentation of an object kind; false when the kind,
    // its presentation or its picture is missing.
    bool image_rect_of_obj(StrDup obj_name, ObjImageRect& out) const;

    // ---- the overlay's drawing and mask painting (editor_drawing.cpp) ----
    // The developer's overlay over the level, every frame after the level is drawn; in
    // the mask tool it also paints the selected place's mask along the cursor's path.
    void draw_debug(fw::Graphics& graphics);
    // The mask-painting brush of the dialog's brush size: pixel offsets with strengths.
    std::shared_ptr<lib::BrushMask> editor_brush() const;
    // The brush drawn in white at the cursor.
    void draw_brush_preview(fw::Graphics& graphics);
    // Paints the brush into the selected place's mask at every unit step from one scene
    // point to another, the end included: raise lifts each byte to the brush strength,
    // lower brings it down to 255 minus it (both: raised, then lowered).
    void paint_mask_stroke(const math::Point2F& from, const math::Point2F& to, bool raise, bool lower);

    // ==== end of the editing operations ====

    // The half-size of a place's square and the pick radius ("editor/@place_radius").
    static float place_radius();

    // The box clipboard of copy and paste (one image box, or none), kept for the process.
    static const logic::ObjBox* box_clipboard();
    static void clear_box_clipboard();

private:
    struct Impl;
    logic::Game& game() const;
    math::Point2F cursor() const;
    void push_params();
    void fill_params_of_selection();
    void rebuild_place_entries();
    void rebuild_place_renderers();
    void drop_place_renderers();
    void reload_places_from_marking();
    void sync_dyn_objs();
    void bind_editor_members();
    void bind_catalogue_members();
    // The developer's Yes/No question ("Подтверждение"); true on Yes.
    static bool ask_yes_no(const std::string& text);

    // ==== the editing operations' own state and helpers, one block each ====

    // ---- name lists, level files (editor_lists.cpp, editor_files.cpp) ----
    void bind_list_members();
    void bind_file_members();
    // What a cached list was built from: the catalogue record (held weakly) and its version.
    struct CatalogueStamp {
        bool built = false;
        const void* address = nullptr;  // tells a record made anew at the same place...
        std::weak_ptr<const void> data; // ... by this one having expired
        int version = 0;
    };
    // Whether the stamp differs from the reader's record and version; it takes them.
    bool restamp(CatalogueStamp& stamp, int version) const;
    core::ObjsDataReader* objs_data_reader() const;
    CatalogueStamp m_obj_entries_stamp;
    CatalogueStamp m_static_obj_entries_stamp;
    CatalogueStamp m_presentation_names_stamp;
    std::vector<std::shared_ptr<const LevelPath>> m_level_list;

    // ---- parameter commands (editor_params.cpp) ----
    void bind_param_members();
    enum class ParamSnapshot { first, none };
    // The selected place changed by `write`, after the snapshot when one is asked for.
    void edit_selected_place(ParamSnapshot snapshot, const std::function<void(logic::Place&)>& write);
    // The same for the selected place's current position.
    void edit_selected_position(ParamSnapshot snapshot, const std::function<void(logic::Position&)>& write);

    // ---- selection and gestures, drawing levels and planes (editor_select.cpp, editor_levels.cpp) ----
    void bind_select_members();
    void bind_level_members();
    bool cursor_in_first_window() const;
    math::Point2F cursor_on_current_plane() const;
    void start_shadow_drag(logic::Place& place, const PlaceRenderer* renderer);
    // Every frame: the drags of the context button follow the cursor.
    void carry_context_drags();
    static math::RectF shape_rect(const ObjDrawer* drawer);
    const ObjDrawer* drawer_of_place(const logic::Place& place) const;
    const ObjDrawer* drawer_of_obj(const logic::DynamicObj* obj) const;
    math::RectF rect_of_place(const logic::Place& place);
    void move_position_level(logic::Position& position, const math::RectF& rect, bool up);
    void move_selected_place_level(bool up);
    void move_dyn_obj_state_level(bool up);
    void send_marking_changed();
    // The shadow drag: the shadow's junction point and the cursor at the grab.
    bool m_shadow_drag = false;
    math::Point2F m_shadow_offset_at_grab{};
    math::Point2F m_cursor_at_shadow_grab{};
    // The light drag: the light source's point minus the cursor at the grab.
    bool m_light_drag = false;
    math::Point2F m_light_offset{};

    // ---- adding places and objects, the overlay's drawing (editor_add.cpp, editor_drawing.cpp) ----
    void bind_add_members();
    // A new active position of window 0 on the current plane, above the plane's top level.
    logic::Position new_position_at(const math::Point2F& plane_point) const;
    // The level's name as the images tool takes it ("editor/@cut_level_path_for_add_objects_images").
    std::string level_name_for_images() const;
    void make_mask_from_place_at_cursor();
    // The offset of a place's picture from its point: where its pivot lies in the image box.
    math::Point2F image_offset_of(const logic::Place& place, const logic::Position& position) const;
    // The selected place's mask, or none.
    std::shared_ptr<core::MaskData> selected_mask() const;
    bool cursor_over_panel(const math::Point2I& cursor);
    void update_painting_cursor(fw::Graphics& graphics, const math::Point2I& cursor);
    void draw_corner_handles(fw::Graphics& graphics, const logic::Place& place, const logic::Position& position);
    void draw_mask_name(fw::Graphics& graphics);
    // The brush of the last size asked for.
    mutable std::shared_ptr<lib::BrushMask> m_brush;
    mutable float m_brush_size = 0.f;
    // The cursor of the frame before, in scene pixels: where the next painted stroke starts.
    math::Point2I m_previous_cursor{0, 0};

    // ==== end of the editing operations' state ====

    EditorHost m_host;
    std::unique_ptr<Impl> m_impl;
    int m_current_plane = 0;
    PlacesWithUndo m_places;
    PlaceList::iterator m_it_sel_place;
    std::map<const logic::Place*, std::weak_ptr<PlaceRenderer>> m_renderers;
    std::shared_ptr<MoveablePoint> m_grabbed;
    ObjEditMode m_obj_edit_mode = select_or_create;
    bool m_select_held = false;
    bool m_context_held = false;
    bool m_show_inactive_positions = true;
    bool m_reload_places = false;
    EditorCallbacks m_callbacks;
};

// The editor's keys (Windows virtual-key codes) as the desktop hands them on: true when
// the key was the editor's. F5 shows the dialog even without an editor.
bool handle_editor_key(int key, EditorInterface* editor, EditorDll& dll);

} // namespace korvo::game::gui
