// The level's saved games and its restart copy.
//
// A saved game is one file per level in the player's folder ("level_" + the level's id),
// written whole beside its place and renamed over the old one, so that a failed write or
// a kill leaves the old saved game or the new one, never half of one. A saved game that
// cannot be read is set aside as ".bad" for inspection, and the level begins anew.
//
// When a level begins anew, the player's files of that moment (the player's data, the
// results) are copied to "restart_for_" + the level's id; a restart puts back only those
// files, so the saved games of the other levels made since then stay as they are.
#include "game/level/desktop/level_saves.h"

#include "game/Core/campaign/campaign_player.h"
#include "game/Core/campaign/results.h"
#include "game/Core/campaign/session.h"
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

namespace korvo::game::gui {

namespace fs = std::filesystem;

namespace {

LogChannel log_saves("game.saves", log_kind_error);

constexpr const char* player_data_file_name = "player_data.dat";
constexpr const char* saved_game_prefix = "level_";

// The files of the player's state that a restart brings back: everything in the player's
// folder but the saved games of levels.
bool restart_copies(const fs::directory_entry& entry)
{
    return entry.is_regular_file() && entry.path().filename().string().rfind(saved_game_prefix, 0) != 0;
}

// The player's files come back whole or not at all: copied beside their place first, then
// renamed over the file there.
void copy_into_place(const fs::path& from, const fs::path& to)
{
    const std::string temporary = temporary_path_for(to.string());
    fs::copy_file(from, temporary, fs::copy_options::overwrite_existing);
    if (!replace_file(temporary, to.string())) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw std::runtime_error("cannot put " + to.string() + " in place");
    }
}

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
    try {
        GameSaveContext(m_host.saved_level_info(), m_host.saved_game(), m_host.saved_blot(), target).save(out);
    } catch (const std::exception& e) {
        soft_check_failed(e.what());
        return false; // the temporary file goes with the stream; the old save stays
    }
    if (!out.good() || !out.commit()) {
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
    LevelPath& level_info = m_host.saved_level_info();
    logic::Game& game = m_host.saved_game();
    const LevelPath kept = level_info;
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
    const std::string& player_folder = copy.player_folder;
    const std::string& restart_folder = copy.restart_folder;
    try {
        std::error_code error;
        fs::remove_all(restart_folder, error);
        fs::create_directories(restart_folder);
        for (const fs::directory_entry& entry : fs::directory_iterator(player_folder, error))
            if (restart_copies(entry))
                fs::copy_file(entry.path(), fs::path(restart_folder) / entry.path().filename(),
                              fs::copy_options::skip_existing);
        const std::string player_data = restart_folder + "/" + player_data_file_name;
        io::OFStream out;
        if (!out.open_replacing(player_data))
            throw std::runtime_error("cannot write " + player_data);
        copy.player->save(out);
        if (!out.commit())
            throw std::runtime_error("cannot write " + player_data);
        core::ResultsManager& results = m_host.session()->results_manager();
        if (!file_exists(results.path()))
            results.save();
        if (file_exists(results.path()))
            fs::copy_file(results.path(), fs::path(restart_folder) / fs::path(results.path()).filename(),
                          fs::copy_options::skip_existing);
        return true;
    } catch (const std::exception& e) {
        soft_check_failed("Не удалось сделать save_state_for_level_restart (level_restart_folder = \"", restart_folder,
                          "\"");
        log_saves.entry() << e.what() << std::endl;
        return false;
    }
}

bool LevelSaves::load_state_for_level_restart()
{
    const RestartCopy copy = restart_copy();
    if (!copy.player)
        return false;
    const std::string& player_folder = copy.player_folder;
    const std::string& restart_folder = copy.restart_folder;
    const std::string player_data = restart_folder + "/" + player_data_file_name;
    if (!soft_check(file_exists(player_data), "File::exists(player_data_file)"))
        return false;
    try {
        {
            io::IFStream in(player_data);
            in.exceptions(io::Stream::badbit | io::Stream::failbit);
            copy.player->load(in);
        }
        std::error_code error;
        fs::remove(player_data, error);
        // Only the files the copy holds come back; the other levels' saved games stay.
        core::ResultsManager& results = m_host.session()->results_manager();
        const fs::path results_name = fs::path(results.path()).filename();
        for (const fs::directory_entry& entry : fs::directory_iterator(restart_folder))
            if (entry.is_regular_file() && entry.path().filename() != results_name)
                copy_into_place(entry.path(), fs::path(player_folder) / entry.path().filename());
        const fs::path results_copy = fs::path(restart_folder) / fs::path(results.path()).filename();
        if (soft_check(fs::exists(results_copy), "File::exists(results_for_restart_path)"))
            copy_into_place(results_copy, results.path());
        results.load();
        fs::remove_all(restart_folder, error);
        return true;
    } catch (const std::exception& e) {
        log_saves.entry() << "the restart of " << m_host.level_id() << " failed: " << e.what() << std::endl;
        return false;
    }
}

} // namespace korvo::game::gui
