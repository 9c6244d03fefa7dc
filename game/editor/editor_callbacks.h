#pragma once
// The record the level editor shares with its external editing dialog: 64 function
// objects through which the dialog drives the editor, then a data block in which the
// editor publishes the selected place's values and the name lists, and in which the
// dialog writes the values and choices that a command then applies.
//
// The dialog module reads and writes this record directly, so the members' order and
// types are its interface (both sides are built from this declaration; the byte offsets
// follow from it):
//
//    0       switch_level                    32-36   apply place values (name .. flags)
//    1-5     set the pointer tool 0 to 4     27      apply_place_data_value
//    6       an empty function               28, 29  raise_level, lower_level
//    7, 8    next_plane, prev_plane          30      delete_selected_place
//    9       reload_objs_data                31-41   apply image-box values, third box
//    10      save_level                      42      update_box_corners
//    11, 12  add objects from images, a3d    43-46   shadow values, shadow name
//    13      a stub                          47, 48  dynamic-object state level
//    14      add_shadow_from_image           49-51   catalogue look-ups by name
//    15      select_place_by_id              52      make_str_dup
//    16, 17  set / read show inactive        53, 54  is_necessary_obj, mini-game entry
//    18-26   apply obj name .. everpresent   55-60   object states and reactions
//                                            61, 62  save_level_objs (twice)
//                                            63      editor_apply_params (the dialog's)
//
// The editor calls editor_apply_params (filled by the dialog when it initialises) after
// every change of the data block that the dialog did not make itself.
#include "game/logic/data/obj_reaction.h"
#include "k/math/vector2.h"
#include "k/str_dup.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvo::game::logic {
class ObjData;
class ObjState;
class PresentationData;
class LightSourcePresentationData;
} // namespace korvo::game::logic

namespace korvo::game::editor {

struct EditorCallbacks {
    using Action = std::function<void()>;
    using Names = std::vector<std::string>;
    using NamesAction = std::function<void(const Names&)>;
    using ObjDataPtr = std::shared_ptr<logic::ObjData>;

    struct ObjEntry {
        std::string group;
        std::string name;
    };
    struct DynObjEntry {
        std::string id;
        std::int32_t states = 0;
    };
    struct PlaceEntry {
        std::int32_t id = -1;
        std::string obj_name;
    };

    // ---- the function objects, in the dialog's order ----
    Action switch_level;                                                                                // 0
    Action set_obj_edit_mode[5];                                                                        // 1-5
    Action nothing;                                                                                     // 6
    Action next_plane, prev_plane;                                                                      // 7, 8
    Action reload_objs_data, save_level;                                                                // 9, 10
    NamesAction add_objects_from_images, add_objects_from_a3d;                                          // 11, 12
    NamesAction unused_names_action;                                                                    // 13
    std::function<void(const std::string&)> add_shadow_from_image;                                      // 14
    Action select_place_by_id;                                                                          // 15
    std::function<void(bool)> set_show_inactive_positions;                                              // 16
    std::function<bool()> show_inactive_positions;                                                      // 17
    Action apply_obj_name, apply_parent_dyn_obj, apply_point, apply_level_kind;                         // 18-21
    Action apply_position_name, apply_position_active, apply_place_data_flag;                           // 22-24
    Action apply_place_flag, apply_everpresent, apply_place_data_value;                                 // 25-27
    Action raise_level, lower_level;                                                                    // 28, 29
    Action delete_selected_place;                                                                       // 30
    Action apply_mirror_x, apply_mirror_y, apply_colourise, apply_brightness;                           // 31-34
    Action apply_contrast, apply_saturation, apply_hue, apply_alpha;                                    // 35-38
    Action apply_angle, apply_scale, apply_third_box_scale;                                             // 39-41
    Action update_box_corners;                                                                          // 42
    Action apply_shadow_alpha, apply_shadow_angle, apply_shadow_scale;                                  // 43-45
    Action apply_shadow_name;                                                                           // 46
    Action raise_dyn_obj_state_level, lower_dyn_obj_state_level;                                        // 47, 48
    std::function<ObjDataPtr(const std::string&)> find_obj_data;                                        // 49
    std::function<std::shared_ptr<logic::PresentationData>(const std::string&)> find_presentation_data; // 50
    std::function<std::shared_ptr<logic::LightSourcePresentationData>(const std::string&)> find_light_source_data; // 51
    std::function<StrDup(const std::string&)> make_str_dup;                                                        // 52
    std::function<bool(const std::string&)> is_necessary_obj;                                                      // 53
    std::function<bool(const std::string&)> mini_game_entry_exists;                                                // 54
    std::function<void(ObjDataPtr)> add_obj_state, remove_last_obj_state;             // 55, 56
    std::function<void(logic::ObjState&)> add_reaction, remove_last_reaction;         // 57, 58
    std::function<void(logic::ObjReaction&, logic::ObjEventId)> set_reaction_event;   // 59
    std::function<void(logic::ObjReaction&, logic::ObjActionId)> set_reaction_action; // 60
    Action save_level_objs, save_level_objs_again;                                    // 61, 62
    Action editor_apply_params;                                                       // 63

    // ---- the data block ----
    math::Point2F point{}; // working point of the selected place's current position
    std::string position_name;
    std::string parent_dyn_obj_id;
    std::uint8_t place_flag = 0;
    std::uint8_t obj_everpresent = 0;
    std::uint8_t position_active = 1;
    std::uint8_t place_data_flag = 0;
    std::uint8_t mirror_x = 0, mirror_y = 0, colourise = 0;
    std::int32_t place_data_value = 0;
    float brightness = 0, contrast = 0, saturation = 0, hue = 0, alpha = 0;
    float angle = 0, scale = 1, third_box_scale = 1;
    float shadow_alpha = 0, shadow_angle = 0, shadow_scale = 1;
    float brush_size = 10; // written by the dialog's brush control only
    Names level_names;
    std::int32_t level_index = -1;
    std::vector<ObjEntry> obj_entries;
    std::int32_t obj_index = -1;
    std::vector<DynObjEntry> dyn_obj_entries;
    std::string dyn_obj_id;
    std::int32_t dyn_obj_state = 0;
    Names presentation_names;
    Names shadow_names;
    std::int32_t shadow_index = -1;
    Names light_source_names;
    std::vector<ObjEntry> static_obj_entries;
    Names presentation_names_2;
    std::vector<PlaceEntry> place_entries;
    std::int32_t place_id = -1;
    Names level_kind_names;
    std::int32_t level_kind = 2; // 0 object level, 1 caustic lighting, 2 no place selected
    Names cursor_type_names;
};

// The list entry that stands for no name in the data block's object and shadow lists.
inline constexpr const char* empty_entry = "<empty>";

// The number of function objects at the record's start.
inline constexpr int editor_callback_count = 64;

} // namespace korvo::game::editor
