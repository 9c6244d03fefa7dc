/*
 * Gathers the register calls of the effect presentation drawers into one function, so start-up
 * code needs a single call. A further effect drawer joins by adding its own register call to the
 * list.
 */
#include "game/scene/presentations/register_presentation_drawers.h"

#include "game/scene/presentations/presentation_drawer_a3d.h"
#include "game/scene/presentations/presentation_drawer_compound.h"
#include "game/scene/presentations/presentation_drawer_cyclic.h"
#include "game/scene/presentations/presentation_drawer_masked.h"
#include "game/scene/presentations/presentation_drawer_rain.h"

namespace korvo::game::scene {

void register_effect_presentation_drawers()
{
    register_masked_presentation_drawer();
    register_cyclic_presentation_drawer();
    register_rain_presentation_drawer();
    register_a3d_presentation_drawer();
    register_compound_presentation_drawer();
}

} // namespace korvo::game::scene
