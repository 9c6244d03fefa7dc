#pragma once
// The walking person's header, included so that it agrees with the frame's name of the
// flat reader: the person's header declares the reader as a class of its own name, while
// the frame (and the reader's header) make that name an alias of the attributes reader, and
// the two cannot meet in one unit. Read through here, both name the same class.
#include "data_access/xml_attributes_reader.h"
#include "engine/gui/animation_spot.h"

#define XmlReader XmlAttributesReader
#include "game/minigames/walk/walk_person.h"
#undef XmlReader
