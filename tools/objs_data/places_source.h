#pragma once
// Places for the objects a Maker made, added to a level-marking source
// (docs/formats/level-marking-source.md) so that the marking tool writes them.
#include <functional>
#include <string>

#include "game/logic/objs_from_images/objs_from_images.h"

namespace korvo::game::logic::objs_from_images {

struct PlacesOptions {
    int window = 0;
    int plane = 0;
    int level = 0; // the first object's drawing level; each later one of the group one above
};
// Where the object of the id stands; objects with equal options form one group.
using PlacesOptionsOf = std::function<PlacesOptions(Name obj_id)>;

// Reads the source at `in`, appends one everpresent place per placement (ids after the
// highest one there, the image box at the object's corner, the shadow box at its offset),
// raises "next_place_id" past them when the source gives one, leaves out the placements
// whose point lies beyond the source's "scenery_within" size (width;height) when it gives
// one, and writes the result to
// `out` (temporary file, then renamed). False with a message when it cannot.
//
// The source's <surface> elements (docs/formats/level-surfaces.md) are taken out of the
// copy, which the marking tool would refuse with them, and written, checked, to
// `surfaces_out` when it is given (temporary file, then renamed): the level's list of the
// places in its scene that can hold an object.
bool add_places(const std::string& in, const std::string& out, const Maker& maker, const PlacesOptionsOf& options_of,
                std::string& error, const std::string& surfaces_out = {});

} // namespace korvo::game::logic::objs_from_images
