#pragma once
// Small items that fly out of a point of the scene and settle around it: the parts a
// compound object still lacks, the elements of a group task. Each item is a content
// picture carried by scene animations read from one folder: two movements ("appearing",
// "disappearing", each with a point "position" on the flight path) and thirteen looks
// (active, inactive, selected, complete and the passages between them, each with a map
// "CONTENT" that shows the picture and a point "content" giving its scale).
//
//   ObjItemsDrawer drawer(images);
//   drawer.place_by_angle(0.f, 0.6f);
//   drawer.add_item({[picture] { return picture; }, "data/gui/items"}, true);
//   each frame: drawer.set_position(centre); drawer.update(cursor, dt); drawer.draw(g);
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "k/math/matrix4.h"
#include "k/math/vector2.h"

namespace fw {
class Graphics;
class Image;
} // namespace fw
namespace korvo::engine::a3d {
class AnimationRender;
}
namespace korvo::game::gui {
class ImagesCache;
}

namespace korvo::game::scene {

namespace obj_items {
// The looks of an item, by index; the file of each is its name with ".a3d".
enum PresentationState : int {
    active = 0,
    active_appearing,
    active_disappearing,
    active_selected,
    active_selection,
    active_deselection,
    inactive,
    inactive_appearing,
    inactive_disappearing,
    completion,
    complete,
    complete_appearing,
    complete_disappearing,
    presentation_states_num
};
enum MovementState : int { appearing = 0, disappearing, movement_states_num };
enum Group : int { group_inactive = 0, group_active = 1, group_complete = 2 };
enum Phase : int { phase_appearing = 0, phase_steady = 1, phase_disappearing = 2 };

const char* presentation_state_name(int state);
const char* movement_state_name(int state);
// Group and phase of a look; an unknown look counts as inactive and steady.
int presentation_group(int state);
int presentation_phase(int state);
// 1 selected, 2 being selected, 3 being deselected, 0 otherwise.
int selection_phase(int state);
} // namespace obj_items

// What an item shows and where its animations are.
struct ItemDrawParams {
    std::function<std::shared_ptr<fw::Image>()> content;
    std::string item_graphics_dir;
};

class ObjItemDrawer;

class ObjItemsDrawer {
public:
    explicit ObjItemsDrawer(gui::ImagesCache& images);
    ~ObjItemsDrawer();
    ObjItemsDrawer(const ObjItemsDrawer&) = delete;
    ObjItemsDrawer& operator=(const ObjItemsDrawer&) = delete;

    // Item i's flight turns by first + step × i radians about the origin.
    void place_by_angle(float first_angle, float angle_step);
    // Item i settles on the right half of an ellipse (its flight's length scaled by
    // scale_x, scale_y), first_offset + offset_step × i below the ellipse's top.
    void place_by_y(float first_offset, float offset_step, float scale_x, float scale_y);
    // The animation shown at the origin while the items are away; empty drops it, a file
    // that does not load keeps the one there was.
    void set_movement_animation(const std::string& path);
    void set_position(const math::Point2F& origin);
    // Items added while the others are away start away too.
    void add_item(const ItemDrawParams& params, bool active);

    void update(const math::Point2F& cursor, float dt);
    void draw(fw::Graphics& graphics) const;

    int items_num() const;
    // At least one item, and none has finished flying back.
    bool all_items_shown() const;
    // Items that flew back fly out again; items out fly back.
    void play_movements();
    void play_second_movement();

    int item_group(int index) const;
    math::Point2F item_position(int index) const;
    // The screen box {left, top, right, bottom} of the item's current look.
    std::array<float, 4> item_rect(int index) const;
    // Complete, with the completion animation over.
    bool item_is_done(int index) const;
    // Inactive → active, in the same phase, joining the flight where it is.
    void item_enter_state(int index);
    // → complete, in the same phase.
    void item_leave_state(int index);
    int item_presentation_state(int index) const;

    // The largest visibility (0..255) of any item at the point.
    int max_alpha_at(const math::Point2F& point) const;
    // The first item, in the order added, at least as visible at the point as a pixel
    // must be to count as hit; -1 for none.
    int item_at(const math::Point2F& point) const;
    // The right half of the ellipse the items settle on, 64 points from top to bottom
    // around the origin; none without items.
    std::vector<math::Point2F> placement_outline() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace korvo::game::scene
