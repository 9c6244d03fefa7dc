#pragma once
// The game's cursor kinds by the names under which the cursor manager keeps their looks.
namespace korvo::game::lib {

// 0 "pointer" to 23 "obj_items_hide"; -1 is no cursor kind. 0 to 3 are also the
// framework's own cursor numbers (pointer, hand, dragging, text).
using CursorType = int;
constexpr CursorType no_cursor_type = -1;
constexpr int cursor_type_count = 24;

constexpr CursorType cursor_type_pointer = 0;
constexpr CursorType cursor_type_hand = 1;
constexpr CursorType cursor_type_dragging = 2;
constexpr CursorType cursor_type_text = 3;
constexpr CursorType cursor_type_candle = 4;
constexpr CursorType cursor_type_match = 5;
constexpr CursorType cursor_type_hint = 6;
constexpr CursorType cursor_type_hint_not_avail = 7;
constexpr CursorType cursor_type_dyn_obj_locked = 8;
constexpr CursorType cursor_type_dyn_obj_change = 9;
constexpr CursorType cursor_type_dyn_obj_change_to_separate_window = 10;
constexpr CursorType cursor_type_dyn_obj_in_separate_window_change = 11;
constexpr CursorType cursor_type_animated_obj_change = 12;
constexpr CursorType cursor_type_attach = 13;
constexpr CursorType cursor_type_lighting_on = 14;
constexpr CursorType cursor_type_lighting_off = 15;
constexpr CursorType cursor_type_ghost_aiming = 16;
constexpr CursorType cursor_type_ghost_kicking = 17;
constexpr CursorType cursor_type_blot_eraser = 18;
constexpr CursorType cursor_type_change_location_left = 19;
constexpr CursorType cursor_type_change_location_right = 20;
constexpr CursorType cursor_type_change_location_down = 21;
constexpr CursorType cursor_type_obj_items_show = 22;
constexpr CursorType cursor_type_obj_items_hide = 23;

// The empty name for -1; a value out of range is logged and named empty too.
const char* cursor_type_name(CursorType type);
// The cursor kind of a framework cursor number: 0 to 3 themselves, 11 (no cursor)
// none; any other is logged and taken as the pointer.
CursorType cursor_layer(int framework_cursor);

} // namespace korvo::game::lib
