#pragma once
// The masked, cyclic, rain, scene-animation and compound presentation kinds join the object
// drawing's factory; the application calls this once at start-up.
namespace korvo::game::scene {

void register_effect_presentation_drawers();

} // namespace korvo::game::scene
