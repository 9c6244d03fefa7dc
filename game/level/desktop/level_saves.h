#pragma once
// The level's saved game and its restart copy, for the desktop that plays the level.
//
// A saved game is one file per level in the player's folder ("level_" + the level's id),
// written whole beside its place and renamed over the old one. The restart copy keeps the
// player's files of the level's new start in "restart_for_" + the level's id.
//
//   LevelSaves saves(host);              // host: the desktop, or a test's stand-in
//   saves.save_level_state();            // false when nothing could be written
//   saves.save_state_for_level_restart();
#include <memory>
#include <string>

namespace korvo::io {
class IStream;
}

namespace korvo::game::logic {
class Game;
}

namespace korvo::game::core {
class CampaignPlayer;
class Session;
} // namespace korvo::game::core

namespace korvo::game::shell {
struct LevelPath;
}

namespace korvo::game::scene {
class FoulBlot;
} // namespace korvo::game::scene

namespace korvo::game::level {

// What the saves are given by the desktop that plays the level.
class LevelSavesHost {
public:
    virtual ~LevelSavesHost() = default;
    // None: nothing is saved or read.
    virtual core::Session* session() const = 0;
    // The level's id for its saved games; empty without a level.
    virtual std::string level_id() const = 0;
    // What a saved game holds: the level's record, its game and the blot foul's stains.
    virtual shell::LevelPath& saved_level_info() = 0;
    virtual logic::Game& saved_game() = 0;
    virtual scene::FoulBlot& saved_blot() = 0;
    // The game of a saved record read from the stream; stream errors throw.
    virtual void restore_saved_game(io::IStream& in) = 0;
};

class LevelSaves {
public:
    explicit LevelSaves(LevelSavesHost& host) : m_host(host) {}

    // The level id names files and a folder a restart deletes: one plain name, or it is
    // logged and nothing is saved.
    bool level_id_is_safe() const;
    std::string player_path() const;
    // Writes the level's saved game whole or not at all; false when it could not.
    bool save_level_state();
    // Reads the player's saved game of the level; a file that cannot be read is set aside
    // as ".bad" (logged) and the game is reset. A saved game of a level whose own files
    // cannot be read stays in place (logged).
    bool load_level_state();
    bool has_saved_game() const;
    void remove_saved_game();

    // Whose files the level's restart copy keeps, and where both lie. No player when there
    // is no session, the level id cannot name a folder (logged) or no one plays (logged).
    struct RestartCopy {
        std::shared_ptr<core::CampaignPlayer> player;
        std::string player_folder;
        std::string restart_folder;
    };
    RestartCopy restart_copy() const;
    // The player's files of this moment (the player's data, the results, everything in the
    // player's folder but the levels' saved games) copied for a later restart.
    bool save_state_for_level_restart();
    // Puts back only the files the copy holds, so that the saved games of the other levels
    // made since then stay as they are; the copy is used up.
    bool load_state_for_level_restart();

private:
    LevelSavesHost& m_host;
};

} // namespace korvo::game::level
