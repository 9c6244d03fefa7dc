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
#include "game/level/game_desktop.h"

#include "game/Core/campaign/campaign_player.h"
#include "game/Core/campaign/profiles.h"
#include "game/Core/campaign/results.h"
#include "game/Core/campaign/session.h"
#include "game/level/game_save_context.h"
#include "game/logic/game/campaign_progress_data.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/tasklist/mission.h"
#include "k/io/file.h"
#include "k/io/stream.h"
#include "k/log.h"

#include <filesystem>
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

bool GameDesktop::level_id_is_safe() const
{
    // The id comes from the campaign's data and names files and a folder that a restart
    // deletes: it must stay one plain name inside the player's folder.
    const std::string id = level_id();
    const bool safe = !id.empty() && id.find_first_of("/\\:") == std::string::npos && id.find("..") == std::string::npos &&
                      id.find('\0') == std::string::npos;
    if (!safe)
        log_saves.entry() << "the level id \"" << id << "\" cannot name a saved game" << std::endl;
    return safe;
}

std::string GameDesktop::player_path() const { return m_session ? m_session->player_path() : std::string(); }

bool GameDesktop::save_level_state()
{
    if (!m_session || !level_id_is_safe())
        return false;
    const std::string target = m_session->saved_game_path(StrDup(level_id().c_str()));
    if (target.empty())
        return false;
    io::OFStream out;
    if (!out.open_replacing(target)) {
        log_saves.entry() << "cannot write the saved game " << target << std::endl;
        return false;
    }
    try {
        GameSaveContext(m_level_info, m_game, foul_blot_for_saves(), target).save(out);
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

bool GameDesktop::load_level_state()
{
    if (!m_session || !level_id_is_safe())
        return false;
    const std::string path = m_session->saved_game_path(StrDup(level_id().c_str()));
    if (path.empty() || !file_exists(path))
        return false;
    io::IFStream in;
    if (!in.open(path)) {
        log_saves.entry() << "cannot open the saved game " << path << std::endl;
        keep_aside(path);
        return false;
    }
    const LevelPath kept = m_level_info;
    try {
        in.exceptions(io::Stream::badbit | io::Stream::failbit);
        GameSaveContext context(m_level_info, m_game, foul_blot_for_saves(), path);
        const std::uint8_t version = context.load_level_reference(in);
        m_creator.restore_game(in);
        context.load_blot(in, version);
        if (!m_game.created())
            throw std::runtime_error("the saved level cannot be played");
        return true;
    } catch (const logic::UnreadableLevel& e) {
        // The saved game is sound and the level's own files are not: the saved game stays
        // where it is, to go on from once the level is mended. One that names another
        // level than its own is damaged itself.
        if (m_level_info.folder_path == kept.folder_path) {
            log_saves.entry() << "the level of the saved game " << path << " cannot be read (" << e.what()
                              << "); the saved game is kept" << std::endl;
            m_level_info = kept;
            m_game.reset();
            return false;
        }
        log_saves.entry() << "the saved game " << path << " names the level " << m_level_info.folder_path
                          << ", which cannot be read (" << e.what() << "); the level begins anew" << std::endl;
    } catch (const std::exception& e) {
        log_saves.entry() << "the saved game " << path << " cannot be read (" << e.what() << "); the level begins anew"
                          << std::endl;
    }
    in.close();
    m_level_info = kept;
    m_game.reset();
    keep_aside(path);
    return false;
}

bool GameDesktop::load_saved_level()
{
    // Without a saved game nothing changes; a saved game that cannot be read leaves the
    // level begun anew rather than empty.
    if (!m_session || !level_id_is_safe() || !file_exists(m_session->saved_game_path(StrDup(level_id().c_str()))))
        return false;
    m_renderers.clear();
    m_game.reset();
    if (load_level_state()) {
        m_new_level = false;
        install_precomputed_drawers();
        set_level_lighting();
        return true;
    }
    create_new_game();
    m_new_level = true;
    install_precomputed_drawers();
    set_level_lighting();
    return false;
}

bool GameDesktop::level_lost()
{
    const logic::Game::MissionPtr& mission = m_game.mission();
    if (!mission)
        return false;
    if (mission->state() == logic::Mission::failed)
        return true;
    // The mission looks at the player's fouls only when it next steps, and a level without
    // the player's campaign data counts none.
    const logic::CampaignProgressData* progress = m_game.created() ? m_creator.campaign_data() : nullptr;
    return mission->state() == logic::Mission::in_progress && progress &&
           progress->num_fouls(logic::CampaignProgressData::location_level) <= 0;
}

bool GameDesktop::level_in_progress()
{
    // A lost level saved in progress would be lost again at once when it is resumed; one
    // whose failure has given the player back the state of its start begins anew.
    return m_level_started && m_game.mission() && m_game.mission()->state() == logic::Mission::in_progress &&
           !level_lost() && !failure_handled();
}

void GameDesktop::save_if_in_progress()
{
    if (level_in_progress())
        save_level_state();
}

void GameDesktop::keep_progress()
{
    m_progress_to_keep = false;
    if (!level_in_play() || !m_session || !level_in_progress())
        return;
    save_level_state();
    // The player's score, fouls and current level live in the profiles file: without them
    // the resumed level would not be the one the next Play opens, or not as it was left.
    if (m_session->has_current_profile())
        m_session->profiles().save();
}

void GameDesktop::drop_saved_game()
{
    if (m_session && level_in_play() && level_id_is_safe())
        m_session->remove_saved_game(StrDup(level_id().c_str()));
}

void GameDesktop::reset_level()
{
    m_game.reset();
    m_level_start_time = std::numeric_limits<float>::infinity();
    m_level_started = false;
}

void GameDesktop::restart_level()
{
    soft_check(has_level_info(), "!m->level_info.level_id().empty()");
    // A handled failure has already put the player's data back from the restart copy and
    // used it up; the level's new start makes the next one.
    const bool restored_by_failure = failure_handled();
    reset_level();
    if (!restored_by_failure)
        load_state_for_level_restart();
    if (m_session)
        m_session->remove_saved_game(StrDup(level_id().c_str()));
    GameScreenData data(std::make_shared<const LevelPath>(m_level_info));
    data.load();
    set_level(data);
}

GameDesktop::RestartCopy GameDesktop::restart_copy() const
{
    RestartCopy copy;
    if (!m_session || !level_id_is_safe())
        return copy;
    core::CampaignPlayerPtr player = core::current_player_of(m_session);
    if (!soft_check(player != nullptr, "player"))
        return copy;
    copy.player = std::move(player);
    copy.player_folder = player_path();
    copy.restart_folder = m_session->level_restart_folder(StrDup(level_id().c_str()));
    return copy;
}

bool GameDesktop::save_state_for_level_restart()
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
        core::ResultsManager& results = m_session->results_manager();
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

bool GameDesktop::load_state_for_level_restart()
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
        core::ResultsManager& results = m_session->results_manager();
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
        log_saves.entry() << "the restart of " << level_id() << " failed: " << e.what() << std::endl;
        return false;
    }
}

} // namespace korvo::game::gui
