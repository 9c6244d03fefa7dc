#pragma once
// The readable source of a level marking file: an XML document of places and dynamic
// objects (docs/formats/level-marking-source.md), turned into the records the game reads.
#include <string>

#include "game/logic/level/level_marking_data.h"

namespace korvo::tools {

// Fills the places, the dynamic objects, their snapshot and the next place id of `out`.
// False with a message (element and reason) when the source cannot be used.
bool read_marking_source(const std::string& path, game::logic::LevelMarkingData& out, std::string& error);

// The marking file's bytes (object-stream header and the version 4 record).
std::string marking_file_bytes(const game::logic::LevelMarkingData& data);

} // namespace korvo::tools
