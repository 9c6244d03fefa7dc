#pragma once
// Which marked places could serve one task element: the alternative sets of places
// whose objects complete it (the object with the right title, image or keys, the
// compound object and its part setters, the objects to move and to show up, the base
// object of a group, the object whose state changes). While searching it strikes
// from the filler kinds (what random filling may put on empty places) every kind that
// would make the task ambiguous.
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/gen/gen_helpers.h"
#include "game/logic/level/indexed_flags.h"
#include "game/logic/level/place.h"
#include "game/logic/tasks/task_element.h"

#include <cstddef>
#include <vector>

namespace korvo::game::logic {

// The generator's working copy of the places, with one used flag per place.
class PlacesManager {
public:
    explicit PlacesManager(Places places);

    // An index out of range logs "place_index < m_places.size()" and gives a spare
    // empty place.
    Place& operator[](std::size_t place_index);
    const Place& operator[](std::size_t place_index) const;
    std::size_t size() const { return m_places.size(); }
    const Places& places() const { return m_places; }

    void set_used(std::size_t place_index, bool used = true) { m_used.set(place_index, used); }
    bool is_used(std::size_t place_index) const { return m_used.get(place_index); }
    // Ascending.
    std::vector<int> used_indices() const;

private:
    Places m_places;
    IndexedFlags m_used;
};

struct PlacesSelection {
    // Places whose objects the element needs in the level (marked used when chosen).
    std::vector<int> needed_places;
    // Places whose objects the player takes or moves for the element.
    std::vector<int> taken_places;
    // Places whose object must start hidden and show up during play.
    std::vector<int> hidden_places;

    bool success() const { return !needed_places.empty() || !taken_places.empty() || !hidden_places.empty(); }
};
using PlacesSelections = std::vector<PlacesSelection>;

// The alternatives for one element; empty when it cannot be served. fillers may be
// null (the marking check passes none); otherwise it loses the kinds that would also
// answer the element or that the element uses.
PlacesSelections get_places_selections(const ObjsDataManager& catalogue, const PlacesManager& places,
                                       const TaskElementBase& element, ObjDataList* fillers);
// The same for a generation, whose fillers are a counted list of the catalogue's own
// kinds through its memo: a title's few kinds are found among them by name (the memo
// lists the catalogue's kinds by title), not by a pass over the fillers. The fillers
// lose the same kinds, in the same order, as the plain list does.
PlacesSelections get_places_selections(const ObjsDataManager& catalogue, const PlacesManager& places,
                                       const TaskElementBase& element, FittingKinds& fillers);

struct CompoundPlaces {
    bool found = false;
    Name presentation_data_id;
    int compound_place = -1;
    // Per part of the compound presentation, in part order: the places whose kind sets it.
    std::vector<std::vector<int>> part_places;
};
CompoundPlaces get_compound_complete_objs_places(const ObjsDataManager& catalogue,
                                                 const TaskElementCompoundComplete& element,
                                                 const PlacesManager& places);
CompoundPlaces get_compound_complete_objs_places(const ObjsDataManager& catalogue,
                                                 const TaskElementCompoundComplete& element, const Places& places);

// Removes every filler of the name (last to first, the last filler moving into each
// freed slot).
void erase_fillers_named(ObjDataList& fillers, Name name);

} // namespace korvo::game::logic
