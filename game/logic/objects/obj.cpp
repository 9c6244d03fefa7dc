/*
 * Ties an object's memory to the per-thread block cache and its attachment to a game: load leaves
 * it without one, set_game gives it one, detach takes it away.
 */
#include "game/logic/objects/obj.h"

#include "game/logic/data/xml_values.h"
#include "k/block_cache.h"
#include "k/io/stream.h"
#include "k/log.h"

namespace korvo::game::logic {

void* Obj::operator new(std::size_t bytes) { return BlockCache::take(bytes); }
void Obj::operator delete(void* object, std::size_t bytes) noexcept { BlockCache::give(object, bytes); }

void Obj::save(io::OStream& out) const { io::write_version(out, 0); }

void Obj::load(io::IStream& in)
{
    m_game = nullptr;
    std::uint8_t version = 0;
    in.read_byte(version); // any value: this block has no fields
}

void Obj::set_game(LevelContext* game)
{
    soft_check(!m_game && game, "!m_game && game");
    m_game = game;
    subscribe_packets();
    on_attached();
}

void Obj::detach()
{
    // Runs before m_game is cleared, so an override can still reach game().
    call_runtime_callback();
    m_game = nullptr;
}

} // namespace korvo::game::logic
