#pragma once
// Key sets: the value type lives with the catalogue records (game/logic/data/keys.h);
// this adds its stream form and its debug dump.
#include "game/logic/data/keys.h"

namespace korvo::io {
class OStream;
class IStream;
} // namespace korvo::io

namespace korvo::game::logic {

// u8 version 0, int32 count, the keys as strings in ascending order.
void write_keys(io::OStream& out, const Keys& keys);
// Clears first; stops early, keeping what it read, when the stream fails.
void read_keys(io::IStream& in, Keys& keys);
// "Dumping keys..." and then each key, one entry per key, on the "Logic.KeysHolder" channel.
void dump_keys(const Keys& keys);

} // namespace korvo::game::logic
