/*
 * Answers the frame's two calls by reading the game's catalogue and the
 * check_level_complete_ability() setting at each call and handing them to the generator's own
 * virtual functions.
 */
#include "game/logic/gen/generator_base.h"

#include "game/logic/data/objs_data_manager.h"
#include "game/logic/level/level_context.h"

namespace korvo::game::logic {

bool CatalogueGenerator::check_marking(LevelContext& game, const Places& places)
{
    return check_marking_over(game.objs_data_manager(), places, check_level_complete_ability());
}

void CatalogueGenerator::generate_objs(GeneratedObjs& result, LevelContext& game, const Places& places,
                                       const IndexedFlags& place_objs_taken, float random_filling_percentage,
                                       float not_everpresent_objects_percentage)
{
    // The request refers to places and place_objs_taken without copying them, so it is valid only
    // until this call returns.
    const GenerationRequest request{places, place_objs_taken, random_filling_percentage,
                                    not_everpresent_objects_percentage, check_level_complete_ability()};
    generate_over(result, game.objs_data_manager(), request);
}

} // namespace korvo::game::logic
