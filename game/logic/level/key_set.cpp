/*
 * Writes a set of keys to a stream, reads it back in the same layout and lists it in the log; a
 * failed read leaves no key from before the call.
 */
#include "game/logic/level/key_set.h"

#include "game/logic/level/record_io.h"
#include "k/log.h"

namespace korvo::game::logic {

namespace {
// A function-local static, so the channel is created at its first use.
korvo::LogChannel& keys_log()
{
    static korvo::LogChannel channel("Logic.KeysHolder", korvo::log_kind_info);
    return channel;
}
} // namespace

void write_keys(io::OStream& out, const Keys& keys)
{
    rec::put_u8(out, 0);
    rec::put_list(out, keys.keys(), [&](const std::string& key) { rec::put_string(out, key); });
}

void read_keys(io::IStream& in, Keys& keys)
{
    keys.clear();
    std::uint8_t version = 0;
    rec::get_u8(in, version);
    std::int32_t count = 0;
    if (!rec::get_count(in, count, 4))
        return;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string key;
        // A key that fails to read is not added, and the ones before it stay.
        if (!rec::get_string(in, key))
            return;
        keys.add(key);
    }
}

void dump_keys(const Keys& keys)
{
    keys_log().entry() << "Dumping keys..." << std::endl;
    for (const std::string& key : keys.keys())
        keys_log().entry() << key << std::endl;
}

} // namespace korvo::game::logic
