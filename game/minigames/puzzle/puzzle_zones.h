#pragma once
// The areas of the screen from which the puzzle draws its pieces' starting places.
#include "game/minigames/frame/creation_zones.h"

namespace korvo::puzzle {
using game::minigames::Zone;
using game::minigames::ZoneBox;
using game::minigames::ZoneCompound;
} // namespace korvo::puzzle
