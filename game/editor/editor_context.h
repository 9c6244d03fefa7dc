#pragma once
// What the level editor's parts share: the desktop they work on, the document of places
// being edited, the callbacks table the dialog reads, the plane and the pointer tool. The
// editor owns one; each part holds it by reference and reaches the other parts only
// through their own headers.
//
//   EditorContext context(std::move(host));
//   context.places.save_state();   // before every change of context.places.places()
//   context.push_params();         // the dialog shows the data block again
#include "game/editor/editor_callbacks.h"
#include "game/editor/undo_document.h"
#include "k/math/vector2.h"

#include <functional>
#include <memory>
#include <string>

namespace korvo::engine {
class Control;
}

namespace korvo::game::logic {
class Game;
class Place;
class Position;
struct LevelDataFiles;
} // namespace korvo::game::logic

namespace korvo::game::core {
class CampaignBase;
class ObjsDataReader;
} // namespace korvo::game::core

namespace korvo::game::shell {
struct LevelPath;
}

namespace korvo::game::scene {
class SceneDesktop;
struct ObjImageRect;
} // namespace korvo::game::scene

namespace korvo::game::editor {

// The parts of the level's desktop the editor works with.
struct EditorHost {
    // The overlay's parent.
    engine::Control& control;
    // The level's game, its renderers and the cursor in scene coordinates.
    scene::SceneDesktop& scene;
    // Sends a game action without payload as the desktop does (subscribers, then itself).
    std::function<void(int id)> send_simple_packet;
    // Brings the HUD up to date after the marking changed (nothing without a HUD).
    std::function<void()> refresh_hud;
    // The level the desktop plays (its campaign action, folder and name); none without one.
    std::function<shell::LevelPath()> level_path;
    // The level's catalogue reader: its own object lists, shadows and masks, and the
    // versions that tell when the name lists are stale; none without one.
    std::function<core::ObjsDataReader*()> objs_data_reader;
    // Sorts in and starts the renderers added since the last frame (a step of 0 advances
    // no time); the editor runs it after making its place renderers.
    std::function<void(float seconds)> update_renderers;
    // The campaign whose levels the editor offers; none without one.
    std::function<core::CampaignBase*()> campaign;
    // Loads another level into the desktop, which stays in editor mode.
    std::function<void(std::shared_ptr<const shell::LevelPath>)> switch_level;
};

// What the left button does over the level.
enum ObjEditMode : int {
    select_or_create = 0,
    texture_corners = 1,
    paint_mask = 2,
    mask_from_obj = 3,
    select_only = 4,
};

struct EditorContext {
    using PlaceList = PlacesWithUndo::PlaceList;

    explicit EditorContext(EditorHost desktop) : host(std::move(desktop)) {}

    EditorHost host;
    // The table shared with the dialog: its members and its data block.
    EditorCallbacks callbacks;
    // The places being edited, with their undo history.
    PlacesWithUndo places;
    // The plane edited: places are shown, picked and made on it only.
    int current_plane = 0;
    ObjEditMode obj_edit_mode = select_or_create;
    // The left and the right button are down over the level.
    bool select_held = false;
    bool context_held = false;

    logic::Game& game() const;
    // The cursor in scene coordinates.
    math::Point2F cursor() const;
    bool in_editor_mode() const;
    // The dialog shows the data block again; without a dialog the push is skipped and logged.
    void push_params();
    core::ObjsDataReader* objs_data_reader() const;
    // The folder of the level the desktop plays; empty without one.
    std::string level_folder() const;
    // The level's four data files (marking, objects, shadows, light sources).
    logic::LevelDataFiles level_data_files() const;
    // The image rectangle of the first presentation of an object kind; false when the kind,
    // its presentation or its picture is missing.
    bool image_rect_of_obj(StrDup obj_name, scene::ObjImageRect& out) const;
    // The offset of a place's picture from its point: where its pivot lies in the image box.
    math::Point2F image_offset_of(const logic::Place& place, const logic::Position& position) const;
};

// The half-size of a place's square and the pick radius ("editor/@place_radius").
float editor_place_radius();

// The developer's Yes/No question ("Подтверждение"); true on Yes.
bool ask_yes_no(const std::string& text);

} // namespace korvo::game::editor
