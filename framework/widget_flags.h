#pragma once
// The widget flags and the modifier through which a widget changes them.

namespace fw {

// What the manager does with a widget. A top-level widget starts from the manager's
// flags, a child from its parent's; each widget's modifier then adds and removes some.
enum WidgetFlag : int {
    widget_flag_update = 1,
    widget_flag_mark_dirty = 2,
    widget_flag_draw = 4,
    widget_flag_clip = 8,
    widget_flag_mouse = 16,
    widget_flag_focus = 32,
};
constexpr int all_widget_flags = 63;

struct FlagsMod {
    int add = 0;
    int remove = 0;
    int apply(int flags) const { return (flags | add) & ~remove; }
};

} // namespace fw
