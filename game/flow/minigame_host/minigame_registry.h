#pragma once
// The registry of the mini-games, "mini_games.xml" in the levels folder: one entry per
// mini-game, keyed by its id, with the skin node of its screen and the game's own
// settings. It is read once per process; screen data may be prepared off the main
// thread, so the first read is guarded by a lock and the reader is only read after it.
#include <string>

namespace korvo::engine {
class XmlAttributesReader;
using XmlReader = XmlAttributesReader;
} // namespace korvo::engine

namespace korvo::game::flow {

inline constexpr const char* mini_game_screen_skin = "menu/MiniGameScreen";
inline constexpr const char* mini_game_resource_group_prefix = "Mini_Game_";

// "levels/@dir" + "/mini_games.xml".
std::string mini_games_registry_path();
// The shared reader; the first call loads the file (a file that cannot be read is logged
// once and answers every key as absent for the rest of the run).
const engine::XmlReader& mini_games_xml();
// "menu/" + the entry's "screen_skin_name", or the default screen skin (logged).
std::string mini_games(const std::string& id);

// An id from data names a resource group and a registry entry: one with a path
// separator, a "..", a control character or nothing at all is refused.
bool is_safe_mini_game_id(const std::string& id);

// Forgets the loaded registry while it lives and again when it goes, so that a test
// reads a registry of its own.
class MiniGamesRegistryReset {
public:
    MiniGamesRegistryReset();
    ~MiniGamesRegistryReset();
    MiniGamesRegistryReset(const MiniGamesRegistryReset&) = delete;
    MiniGamesRegistryReset& operator=(const MiniGamesRegistryReset&) = delete;
};

} // namespace korvo::game::flow
