#pragma once
// How the editor finds the place a press means, on the plane it edits: by the distance of
// a place's point to the cursor, or by the object image under the cursor. The searches
// walk the places in list order, so of equals the earlier place wins.
//
//   auto it = nearest_place(places, game, plane, cursor_on_plane, selected, radius);
#include "game/editor/undo_document.h"
#include "k/math/vector2.h"

#include <functional>

namespace korvo::game::logic {
class Game;
}

namespace korvo::game::editor {

// A pick radius below this is too small to hit with the mouse when a new place is picked.
inline constexpr float min_pick_radius = 6.0f;

// The place of the plane whose working point is nearest the point (in the plane's
// coordinates): the selected place while it lies within radius, else the nearest within
// max(radius, min_pick_radius); the list's end when none is that near.
PlacesWithUndo::PlaceList::iterator nearest_place(PlacesWithUndo::PlaceList& places, const logic::Game& game, int plane,
                                                  const math::Point2F& point,
                                                  PlacesWithUndo::PlaceList::iterator selected, float radius);

// The place of the plane with the highest drawing level that `covers` accepts; of equal
// levels the earliest. `covers` is asked only of places that could still win.
PlacesWithUndo::PlaceList::iterator topmost_place(PlacesWithUndo::PlaceList& places, const logic::Game& game, int plane,
                                                  const std::function<bool(const logic::Place&)>& covers);

} // namespace korvo::game::editor
