#pragma once
// Tab order of the framework's standard widgets: Tab gives the keyboard to the next
// visible, enabled edit widget, list or slider of the widget manager's tree (in the
// order the widgets are drawn, wrapping around), Shift+Tab to the one before.
namespace fw {

class Widget;

bool is_tab_stop(const Widget* widget);
// Gives the focus on from `from`; answers whether another widget took it.
bool focus_next(Widget* from, bool backwards);
// Tab pressed in a list or slider: the focus moves on (back with Shift) unless
// Control is held, since Control+Tab is the application's.
void tab_pressed(Widget* from);

} // namespace fw
