#pragma once
// The remembered position of the windowed main window (a developer convenience beside
// the property window) and the fitting of the window into the desktop work area.
// Positions are kept as the default value of a registry key, "left; top" in decimal.
#include "platform/window/window.h"

namespace platform::os {
class Registry;
}

#include <optional>
#include <string>

namespace korvo::engine {

// Writes the outer rectangle's corner under the key; nothing for a window off any
// sensible screen (left above 4999, top 2500 or more, right or bottom at most 0).
bool save_window_position(platform::os::Registry& registry, const std::string& key, const platform::os::Rect& outer);
// The stored corner for a window of that outer size, or none when nothing is stored,
// the text does not parse or the place is off the screen.
std::optional<platform::os::Point> restored_window_position(const platform::os::Registry& registry, const std::string& key,
                                                             const platform::os::Rect& outer);
// "left; top" read back: two integers with one separator character between them.
std::optional<platform::os::Point> parse_window_position(const std::string& text);

// The outer rectangle that fits the window into the work area, shrinking it with the
// client area's aspect, centred in the work area.
platform::os::Rect fit_to_work_area(const platform::os::Rect& work, const platform::os::Rect& outer,
                                    platform::os::Point client);

} // namespace korvo::engine
