#pragma once
// The level logic plays sounds and reads skin values through seams of its own, so that
// it runs without a window or a sound device (the headless player, its tests). A game
// with the engine behind it fills them once at start-up.
namespace korvo::game::gui {

// Sounds of the level's objects go to the engine's sound layer, and the outline's
// visible-pixel alpha ("menu/game" / "visible_pixel_alpha") and the tips' charge time and
// prices come from the common skin once one is loaded.
void install_engine_seams();
// Back to no sound layer and no skin source.
void remove_engine_seams();

} // namespace korvo::game::gui
