/*
 * Turns cursor numbers into names through a table, and the framework's cursor numbers into the
 * game's.
 */
#include "game/lib/cursor_type.h"

#include "k/log.h"

namespace korvo::game::lib {

namespace {
// Indexed by the cursor number, so the order must follow the constants in the header. A name left
// out would shift those after it and leave a null at the end without a compile error.
const char* const names[cursor_type_count] = {
    "pointer",
    "hand",
    "dragging",
    "text",
    "candle",
    "match",
    "hint",
    "hint_not_avail",
    "dyn_obj_locked",
    "dyn_obj_change",
    "dyn_obj_change_to_separate_window",
    "dyn_obj_in_separate_window_change",
    "animated_obj_change",
    "attach",
    "lighting_on",
    "lighting_off",
    "ghost_aiming",
    "ghost_kicking",
    "blot_eraser",
    "change_location_left",
    "change_location_right",
    "change_location_down",
    "obj_items_show",
    "obj_items_hide",
};
constexpr int framework_no_cursor = 11;
} // namespace

const char* cursor_type_name(CursorType type)
{
    if (type == no_cursor_type)
        return "";
    if (type >= 0 && type < cursor_type_count)
        return names[type];
    soft_check_failed("Not exists enum value = ", type);
    return "";
}

CursorType cursor_layer(int framework_cursor)
{
    // Beyond 3 the two numberings part: 11 is no cursor to the framework but a kind of its own
    // here.
    if (framework_cursor >= 0 && framework_cursor <= 3)
        return framework_cursor;
    if (framework_cursor == framework_no_cursor)
        return no_cursor_type;
    soft_check_failed("false");
    return 0;
}

} // namespace korvo::game::lib
