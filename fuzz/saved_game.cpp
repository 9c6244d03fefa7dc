// Saved games: a level is created from the record and played for a few frames; the
// record it then saves restores into a level that saves the very same record.
#include <string>

#include "fuzz/support/fuzz_level.h"
#include "k/exception.h"
#include "k/io/stream.h"

namespace {

using namespace korvo;

// The record saved by a level made from the bytes (empty when it cannot be made).
std::string restore_and_save(const std::string& bytes, bool play)
{
    fuzz::FuzzLevelCreator creator;
    fuzz::make_fuzz_level(creator);
    io::MemStream in(bytes);
    game::logic::Game game;
    try {
        game.create(creator, &in);
    } catch (const std::exception&) {
        return {}; // a damaged record fails the load; the screen leaves the level
    }
    if (!game.created())
        return {};
    if (play)
        fuzz::play_a_little(game, creator);
    io::MemStream out;
    game.save(out);
    return out.str();
}

} // namespace

void fuzz_seeds(fuzz::Seeds& seeds)
{
    fuzz::FuzzLevelCreator creator;
    fuzz::make_fuzz_level(creator);
    game::logic::Game game;
    game.create(creator);
    io::MemStream fresh;
    game.save(fresh);
    seeds.add("fresh", fresh.str());
    fuzz::play_a_little(game, creator);
    io::MemStream played;
    game.save(played);
    seeds.add("played", played.str());
    // Window and plane numbers far beyond the level's: the objects map must not be
    // sized by them.
    for (const auto& obj : game.objs())
        if (auto* material = dynamic_cast<game::logic::MaterialObj*>(obj.get())) {
            material->edit_position().plane = 2000000000;
            material->edit_position().window = 1000000000;
            break;
        }
    io::MemStream far;
    game.save(far);
    seeds.add("far-plane", far.str());
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    const std::string first = restore_and_save(std::string(reinterpret_cast<const char*>(data), size), true);
    if (first.empty())
        return 0;
    const std::string second = restore_and_save(first, false);
    fuzz::check(!second.empty(), "a saved game does not restore");
    fuzz::check(second == first, "a restored game saves a different record");
    return 0;
}
