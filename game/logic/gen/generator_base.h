#pragma once
// What the five generators share with the generator frame. A generator works over the
// catalogue alone (tests, tools and the sample-data check call it so); this base
// answers the frame's calls from the game's catalogue and the developer switch that
// asks for the most a level can give, so no generator reads the Game itself. The
// maker template registers a generator for its play mode.
#include "game/logic/level/necessary_objects.h"

#include <cstdint>
#include <memory>
#include <type_traits>

namespace korvo::game::logic {

class ObjsDataManager;

// One generation as the frame asks for it, with the catalogue set apart.
struct GenerationRequest {
    const Places& places;
    const IndexedFlags& place_objs_taken; // one flag per place, same order
    float random_filling_percentage = 0;
    float not_everpresent_objects_percentage = 0;
    bool ask_all = false; // the developer switch "debug/@check_level_complete_ability"
};

class CatalogueGenerator : public NecessaryObjects {
public:
    bool check_marking(LevelContext& game, const Places& places) final;
    void generate_objs(GeneratedObjs& result, LevelContext& game, const Places& places,
                       const IndexedFlags& place_objs_taken, float random_filling_percentage,
                       float not_everpresent_objects_percentage) final;

protected:
    virtual bool check_marking_over(const ObjsDataManager& catalogue, const Places& places, bool ask_all) = 0;
    virtual void generate_over(GeneratedObjs& result, const ObjsDataManager& catalogue,
                               const GenerationRequest& request) = 0;
};

// Registers the maker of T for the play mode: T made from the mode's argument (the
// task mode of pairs, the image type of images) when it takes one. Idempotent.
template <class T>
void register_generator(PlayMode mode)
{
    register_generator_maker(mode, [](std::int32_t argument) -> NecessaryObjectsPtr {
        if constexpr (std::is_constructible_v<T, std::int32_t>)
            return std::make_shared<T>(argument);
        else
            return std::make_shared<T>();
    });
}

} // namespace korvo::game::logic
