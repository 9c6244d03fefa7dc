#pragma once
// The game's cursor kinds by the names under which the cursor manager keeps their looks.
namespace korvo::game {

// 0 "pointer" to 23 "obj_items_hide"; -1 is no cursor kind. 0 to 3 are also the
// framework's own cursor numbers (pointer, hand, dragging, text).
using CursorType = int;
constexpr CursorType no_cursor_type = -1;
constexpr int cursor_type_count = 24;

// The empty name for -1; a value out of range is logged and named empty too.
const char* cursor_type_name(CursorType type);
// The cursor kind of a framework cursor number: 0 to 3 themselves, 11 (no cursor)
// none; any other is logged and taken as the pointer.
CursorType cursor_layer(int framework_cursor);

} // namespace korvo::game
