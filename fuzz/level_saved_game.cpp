// The level screen's saved games: the level's reference (campaign action, folder, name)
// in front of the logic's record and the blot foul's. A record is read the way the
// desktop reads it (stream errors as exceptions, a damaged record leaves the level to
// begin anew), and one that reads saves the very same reference back.
#include <string>

#include "fuzz/support/fuzz_level.h"
#include "game/level/game_save_context.h"
#include "game/scene/fouls/fouls.h"
#include "game/shell/screen_data.h"
#include "k/io/stream.h"

namespace {

using namespace korvo;
namespace level = korvo::game::level;
namespace scene = korvo::game::scene;
namespace shell = korvo::game::shell;

// No blot picture lies beside this name, so reading a record touches no file.
const char* const save_path = "fuzz_saved_game.sav";

std::string level_record(shell::LevelPath level, game::logic::Game& game)
{
    io::MemStream out;
    level::GameSaveContext(level, game).save(out);
    return out.str();
}

std::string level_record_with_blot(shell::LevelPath level, game::logic::Game& game)
{
    io::MemStream out;
    scene::FoulBlot blot;
    level::GameSaveContext(level, game, blot, save_path).save(out);
    return out.str();
}

} // namespace

void fuzz_seeds(fuzz::Seeds& seeds)
{
    fuzz::FuzzLevelCreator creator;
    fuzz::make_fuzz_level(creator);
    game::logic::Game game;
    game.create(creator);
    seeds.add("fresh", level_record({game::core::LevelActionID(StrDup("garden"), 2), "data/levels/garden", "garden"}, game));
    seeds.add("no-level", level_record({}, game));
    seeds.add("with-blot", level_record_with_blot({{}, "data/levels/garden", "garden"}, game));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    io::MemStream in(std::string(reinterpret_cast<const char*>(data), size));
    shell::LevelPath level;
    fuzz::FuzzLevelCreator creator;
    fuzz::make_fuzz_level(creator);
    game::logic::Game game;
    scene::FoulBlot blot;
    try {
        in.exceptions(io::Stream::badbit | io::Stream::failbit);
        level::GameSaveContext context(level, game, blot, save_path);
        const std::uint8_t version = context.load_level_reference(in);
        game.create(creator, &in);
        context.load_blot(in, version);
    } catch (const std::exception&) {
        return 0;
    }
    if (!game.created())
        return 0;
    io::MemStream out;
    level::GameSaveContext::write_level_reference(out, level);
    io::MemStream back(out.str());
    shell::LevelPath again;
    level::GameSaveContext::read_level_reference(back, again);
    fuzz::check(again.folder_path == level.folder_path && again.level_name == level.level_name &&
                    again.action_id == level.action_id,
                "a level reference reads back differently");
    return 0;
}
