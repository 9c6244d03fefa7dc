#pragma once
// What the items of a group task element show, by the drawing parameters of the common
// skin node "menu/game/task/TaskElementGroupElements": a picture element in its
// representation with "/content_image_draw_params" (its "size_fit", "/contour_params" and
// "item_graphics_dir"); a text in the best suited of the variants
// "/content_text_draw_params/variant_0", "variant_1", ... read in order up to the first
// without an "item_graphics_dir".
#include <memory>
#include <string>
#include <vector>

#include "game/level/tasks/group_elements_renderer.h"
#include "game/level/tasks/task_drawing_content.h"

namespace korvo::game::scene {
class GameInterface;
} // namespace korvo::game::scene

namespace korvo::game::level {

struct GroupItemsDrawParams {
    struct Variant {
        TaskElementDrawParams params;
        std::string item_graphics_dir;
    };
    Variant content_image;
    std::vector<Variant> content_text;

    // Answers whether the picture parameters loaded (logged otherwise); the text variants
    // are read in any case.
    bool load();
};

// Loads the parameters on first use; parameters that did not load are tried again on
// the next call, so that a skin read late still gives the items their look.
TaskElementGroupElementsRenderer::ContentMaker group_item_contents(scene::GameInterface& desktop);

} // namespace korvo::game::level
