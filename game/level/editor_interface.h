#pragma once
// The level's marking editor as far as the desktop needs it now: one that does nothing.
// It exists only under "debug/@cheating"; it shows no hidden places and selects none,
// which is what the renderers of marking places ask of it.
#include "game/scene/places/place_renderer.h"

namespace korvo::game::gui {

class EditorInterface : public PlaceEditorView {};

} // namespace korvo::game::gui
