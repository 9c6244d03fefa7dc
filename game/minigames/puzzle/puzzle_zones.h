#pragma once
// The areas of the screen from which the puzzle draws its pieces' starting places.
#include "game/minigames/frame/creation_zones.h"

namespace korvo::puzzle {
using game::lib::Zone;
using game::lib::ZoneBox;
using game::lib::ZoneCompound;
} // namespace korvo::puzzle
