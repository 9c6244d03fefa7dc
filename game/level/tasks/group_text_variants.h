#pragma once
// The ways the items of a group task element may show a sub-element's text, from the
// common skin: "menu/game/task/TaskElementGroupElements/content_text_draw_params/variant_0",
// "variant_1", ... read in order up to the first without an "item_graphics_dir"; each
// renders the text with its "/text_params" style in the width of its "size_fit".
#include <vector>

#include "game/level/tasks/group_elements_renderer.h"

namespace korvo::game::logic {
class Game;
}

namespace korvo::game::gui {

std::vector<GroupTextVariant> load_group_text_variants(logic::Game& game);

} // namespace korvo::game::gui
