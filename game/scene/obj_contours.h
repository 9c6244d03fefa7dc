#pragma once
// Two small services of object drawing: the timing of the tip that runs stars along an
// object's outline (skin "menu/game/tip/stars_by_contour"), and the developer pictures
// that put an object's task-list image beside its outline so that artists can check
// them (written only while the developer switch "debug/@create_task_list_contours" is on).
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fw {
class Image;
class MemoryImage;
} // namespace fw

namespace korvo::game::scene {

// Star effects one tip starts (default 3) and seconds between them (default 1).
int tip_stars_times();
float tip_stars_dtime();

// The developer switch.
bool create_task_list_contours_enabled();

// The file a presentation's contour picture goes to, "!contours/<id>.png"; none for an id
// that could leave the folder (a separator, "..", a drive colon, empty).
std::optional<std::string> contour_picture_path(std::string_view presentation_id);

// The object image and, 50 pixels to its right, its contour, both centred vertically.
std::shared_ptr<fw::MemoryImage> contour_picture(fw::Image& obj_image, fw::Image& contour_image);

// Writes the picture of one presentation; false (logged) for an unsafe id or a failed save.
bool write_contour_picture(std::string_view presentation_id, fw::Image& obj_image, fw::Image& contour_image);

} // namespace korvo::game::scene
