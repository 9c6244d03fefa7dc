// The level's saved games and its restart copy.
//
// A saved game is one file per level in the player's folder ("level_" + the level's id),
// written whole beside its place and renamed over the old one, so that a failed write or
// a kill leaves the old saved game or the new one, never half of one. A saved game that
// cannot be read is set aside as ".bad" for inspection, and the level begins anew.
//
// When a level begins anew, the player's files of that moment (the player's data, the
// results) are copied to "restart_for_" + the level's id; a restart puts back only those
// files, so the saved games of the other levels made since then stay as they are. The
// copy is made and put back whole (game/core/campaign/restart_copy.h).
#include "game/level/desktop/level_saves.h"

#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/restart_copy.h"
#include "game/core/campaign/results.h"
#include "game/core/campaign/session.h"
#include "game/level/game_save_context.h"
#include "game/logic/game/game.h"
#include "game/logic/level/level_marking_data.h"
#include "game/shell/screen_data.h"
#include "k/io/file.h"
#include "k/io/stream.h"
#include "k/log.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace korvo::game::level {

namespace {

LogChannel log_saves("game.saves", log_kind_error);

} // namespace

bool LevelSaves::level_id_is_safe() const
{
    // The id comes from the campaign's data and names files and a folder that a restart
    // deletes: it must stay one plain name inside the player's folder.
    const std::string id = m_host.level_id();
    const bool safe = !id.empty() && id.find_first_of("/\\:") == std::string::npos && id.find("..") == std::string::npos &&
                      id.find('\0') == std::string::npos;
    if (!safe)
        log_saves.entry() << "the level id \"" << id << "\" cannot name a saved game" << std::endl;
    return safe;
}

std::string LevelSaves::player_path() const
{
    core::Session* session = m_host.session();
    return session ? session->player_path() : std::string();
}

bool LevelSaves::save_level_state()
{
    core::Session* session = m_host.session();
    if (!session || !level_id_is_safe())
        return false;
    const std::string target = session->saved_game_path(StrDup(m_host.level_id().c_str()));
    if (target.empty())
        return false;
    io::OFStream out;
    if (!out.open_replacing(target)) {
        log_saves.entry() << "cannot write the saved game " << target << std::endl;
        return false;
    }
    // The blot's picture goes under a new name first; the saved game that names it is
    // then put in place, and only then do the pictures it no longer names go.
    const GameSaveContext context(m_host.saved_level_info(), m_host.saved_game(), m_host.saved_blot(), target);
    try {
        context.save(out);
    } catch (const std::exception& e) {
        soft_check_failed(e.what());
        out.close(); // the temporary file goes; the old save stays
        context.finish_save(false);
        return false;
    }
    const bool committed = out.good() && out.commit();
    context.finish_save(committed);
    if (!committed) {
        log_saves.entry() << "the saved game " << target << " was not written; the previous one stays" << std::endl;
        return false;
    }
    return true;
}

bool LevelSaves::load_level_state()
{
    core::Session* session = m_host.session();
    if (!session || !level_id_is_safe())
        return false;
    const std::string path = session->saved_game_path(StrDup(m_host.level_id().c_str()));
    if (path.empty() || !file_exists(path))
        return false;
    io::IFStream in;
    if (!in.open(path)) {
        log_saves.entry() << "cannot open the saved game " << path << std::endl;
        keep_aside(path);
        return false;
    }
    shell::LevelPath& level_info = m_host.saved_level_info();
    logic::Game& game = m_host.saved_game();
    const shell::LevelPath kept = level_info;
    try {
        in.exceptions(io::Stream::badbit | io::Stream::failbit);
        GameSaveContext context(level_info, game, m_host.saved_blot(), path);
        const std::uint8_t version = context.load_level_reference(in);
        m_host.restore_saved_game(in);
        context.load_blot(in, version);
        if (!game.created())
            throw std::runtime_error("the saved level cannot be played");
        return true;
    } catch (const logic::UnreadableLevel& e) {
        // The saved game is sound and the level's own files are not: the saved game stays
        // where it is, to go on from once the level is mended. One that names another
        // level than its own is damaged itself.
        if (level_info.folder_path == kept.folder_path) {
            log_saves.entry() << "the level of the saved game " << path << " cannot be read (" << e.what()
                              << "); the saved game is kept" << std::endl;
            level_info = kept;
            game.reset();
            return false;
        }
        log_saves.entry() << "the saved game " << path << " names the level " << level_info.folder_path
                          << ", which cannot be read (" << e.what() << "); the level begins anew" << std::endl;
    } catch (const std::exception& e) {
        log_saves.entry() << "the saved game " << path << " cannot be read (" << e.what() << "); the level begins anew"
                          << std::endl;
    }
    in.close();
    level_info = kept;
    game.reset();
    keep_aside(path);
    return false;
}

bool LevelSaves::has_saved_game() const
{
    core::Session* session = m_host.session();
    return session && level_id_is_safe() && file_exists(session->saved_game_path(StrDup(m_host.level_id().c_str())));
}

void LevelSaves::remove_saved_game()
{
    if (core::Session* session = m_host.session(); session && level_id_is_safe())
        session->remove_saved_game(StrDup(m_host.level_id().c_str()));
}

LevelSaves::RestartCopy LevelSaves::restart_copy() const
{
    RestartCopy copy;
    core::Session* session = m_host.session();
    if (!session || !level_id_is_safe())
        return copy;
    core::CampaignPlayerPtr player = core::current_player_of(session);
    if (!soft_check(player != nullptr, "player"))
        return copy;
    copy.player = std::move(player);
    copy.player_folder = player_path();
    copy.restart_folder = session->level_restart_folder(StrDup(m_host.level_id().c_str()));
    return copy;
}

bool LevelSaves::save_state_for_level_restart()
{
    const RestartCopy copy = restart_copy();
    if (!copy.player)
        return false;
    return core::make_restart_copy({copy.player_folder, copy.restart_folder}, *copy.player,
                                   m_host.session()->results_manager());
}

bool LevelSaves::load_state_for_level_restart()
{
    // Only the files the copy holds come back, and only from a copy that reads whole; the
    // other levels' saved games stay.
    const RestartCopy copy = restart_copy();
    if (!copy.player)
        return false;
    return core::put_back_restart_copy({copy.player_folder, copy.restart_folder}, *copy.player,
                                       m_host.session()->results_manager());
}

} // namespace korvo::game::level
