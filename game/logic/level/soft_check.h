#pragma once
// Soft checks with a message built at run time: "EXPECT: " and the text on the
// soft-check channel, then execution goes on (shared with the catalogue records).
#include "game/logic/data/xml_values.h"
