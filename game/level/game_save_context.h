#pragma once
// The saved level state record: which level (its campaign action, folder and name) and
// the logic's whole game, in an object stream. The level screen's saved games and the
// campaign's records hold it.
//
//   GameSaveContext(level, game).save(out);
//   GameSaveContext(level, game).load(in);   // rebuilds the level's objects
#include <cstdint>

namespace korvo::io {
class OStream;
class IStream;
} // namespace korvo::io
namespace korvo::game::logic {
class Game;
}

namespace korvo::game::gui {

struct LevelPath;

class GameSaveContext {
public:
    // 0: nothing follows the game's state (this level screen keeps no blot foul state).
    static constexpr std::uint8_t record_version = 0;
    static constexpr std::uint8_t level_reference_version = 1;

    GameSaveContext(LevelPath& level, logic::Game& game) : m_level(level), m_game(game) {}

    void save(io::OStream& out) const;
    // Reads the level reference only; the game's state follows in the stream.
    // Answers the record version.
    std::uint8_t load_level_reference(io::IStream& in);

    static void write_level_reference(io::OStream& out, const LevelPath& level);
    static void read_level_reference(io::IStream& in, LevelPath& level);

private:
    LevelPath& m_level;
    logic::Game& m_game;
};

} // namespace korvo::game::gui
