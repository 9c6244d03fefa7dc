#pragma once
// The saved level state record: which level (its campaign action, folder and name) and
// the logic's whole game, in an object stream. The level screen's saved games and the
// campaign's records hold it.
//
//   GameSaveContext(level, game).save(out);
//   GameSaveContext(level, game).load(in);   // rebuilds the level's objects
#include <cstdint>
#include <string>

namespace korvo::io {
class OStream;
class IStream;
} // namespace korvo::io
namespace korvo::game::logic {
class Game;
}

namespace korvo::game::shell {
struct LevelPath;
}

namespace korvo::game::scene {
class FoulBlot;
} // namespace korvo::game::scene

namespace korvo::game::level {

class GameSaveContext {
public:
    // 0: nothing follows the game's state; 1: the blot foul's record follows it (its
    // picture lies beside the saved game).
    static constexpr std::uint8_t record_version = 1;
    static constexpr std::uint8_t level_reference_version = 1;

    GameSaveContext(shell::LevelPath& level, logic::Game& game) : m_level(level), m_game(game) {}
    // With the blot foul, saved and read beside the saved game at save_path.
    GameSaveContext(shell::LevelPath& level, logic::Game& game, scene::FoulBlot& blot, std::string save_path)
        : m_level(level), m_game(game), m_blot(&blot), m_save_path(std::move(save_path))
    {
    }

    void save(io::OStream& out) const;
    // After the saved game that save wrote was put in place (committed) or given up: the
    // blot's pictures that the saved game in place does not name go.
    void finish_save(bool committed) const;
    // Reads the level reference only; the game's state follows in the stream.
    // Answers the record version.
    std::uint8_t load_level_reference(io::IStream& in);
    // After the game's state: the blot of a record of that version, or none (a blot
    // from an older record is rubbed away).
    void load_blot(io::IStream& in, std::uint8_t version);

    static void write_level_reference(io::OStream& out, const shell::LevelPath& level);
    static void read_level_reference(io::IStream& in, shell::LevelPath& level);

private:
    shell::LevelPath& m_level;
    logic::Game& m_game;
    scene::FoulBlot* m_blot = nullptr;
    std::string m_save_path;
};

} // namespace korvo::game::level
