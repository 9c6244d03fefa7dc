#pragma once
// What a task-list element shows: its text (a skin text, or one built from the list's
// counters), the images of that text (one per laid-out line and one for the whole), and
// the picture of an object presentation as an outlined contour, an icon file, a part file
// or the object's own look, fitted into a given size without enlarging it. Every picture
// is made anew into an image of its own: shared images are never changed.
#include "game/lib/value_readers.h"
#include "game/logic/level/contour.h"
#include "game/scene/obj_titles.h"
#include "k/math/vector2.h"
#include "k/str_dup.h"

#include <memory>
#include <string>
#include <vector>

namespace fw {
class Image;
class MemoryImage;
} // namespace fw
namespace korvo::engine {
class Skin;
}
namespace korvo::game::logic {
class Game;
class TaskList;
class TaskElementObjsByKeys;
} // namespace korvo::game::logic

namespace korvo::game::scene {
class GameInterface;
} // namespace korvo::game::scene

namespace korvo::game::level {

struct TaskElementImages {
    std::shared_ptr<fw::Image> image;
    std::vector<std::shared_ptr<fw::Image>> line_images;
    // The object picture a contour surrounds, and where it lies inside the contour.
    std::shared_ptr<fw::Image> inner_image;
    math::Point2<int> inner_offset{0, 0};
};

// The skin key of the element's text, empty when its text is built or it shows a picture.
// -1 is the necessary action: "menu/actions/" + its title key.
std::string task_element_text_key(const logic::TaskList* list, int index);
// The element's text: the key's skin text, else by the list's kind ("… left" counters of
// pairs and differences, group titles with their counts, compound parts, place items).
std::wstring task_element_text(logic::Game& game, const logic::TaskList* list, int index);

// The title of an objects-by-keys element: its group's skin text (a placeholder is stored
// for a group without one), a space and the number of objects to find.
std::wstring objs_by_keys_title(const logic::TaskElementObjsByKeys& element);

// An outline's colour ("r;g;b"), width and the alphas at its inner and outer edges
// ("alpha0", "alpha1"); what the node lacks stays as given.
logic::ContourParams read_contour_params(const engine::Skin& skin, const std::string& node,
                                         logic::ContourParams params = {});

// The whole text's image and one image per line, laid out in the given width with the
// style's font (application skin) and colour.
TaskElementImages task_element_text_images(const std::wstring& text, const lib::TextStyle& style, int width);

// The size a w by h picture takes fitted into W by H without enlarging: the height first,
// then narrowed to the width, keeping the proportions in whole pixels.
math::Dimensions2<int> fitted_size(int w, int h, int width, int height);
// A new picture of exactly W by H with the image centred in it; one that does not fit is
// squeezed axis by axis into the middle. The image itself when it has that size already.
std::shared_ptr<fw::Image> fit_into_canvas(const std::shared_ptr<fw::Image>& image, int width, int height);
// A mirrored copy; the image given is left as it is (it is often shared by a cache).
std::shared_ptr<fw::MemoryImage> flipped_copy(fw::Image& image, bool flip_x, bool flip_y);

// The presentation drawn complete, mirrored, turned by the angle (radians) and fitted
// into the size; none (logged) without a presentation or a picture.
std::shared_ptr<fw::Image> fitted_presentation_image(scene::GameInterface& desktop, StrDup presentation_id, float angle,
                                                     bool flip_x, bool flip_y, math::Dimensions2<int> size);
// The picture of a presentation in one representation (0 contour, 1 icon, 2 part,
// 3 original); a contour's outline is larger than its picture by the width on each side.
TaskElementImages make_task_element_images(scene::GameInterface& desktop, StrDup presentation_id, int representation,
                                           float angle, bool flip_x, bool flip_y, math::Dimensions2<int> size_fit,
                                           const logic::ContourParams& contour);

} // namespace korvo::game::level
