#include "game/core/campaign/restart_copy.h"

#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/results.h"
#include "k/io/file.h"
#include "k/io/stream.h"
#include "k/log.h"
#include "k/save_journal.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace korvo::game::core {

namespace fs = std::filesystem;

namespace {

LogChannel log_restart("game.saves", log_kind_error);

constexpr const char* saved_game_prefix = "level_";

// What a save left beside its file while it wrote: never part of the player's state.
bool is_left_by_a_save(const std::string& name)
{
    return name.find(".tmp") != std::string::npos || name.ends_with(".new");
}

// The files of the player's state that a restart brings back: everything in the player's
// folder but the saved games of levels.
bool restart_copies(const fs::directory_entry& entry)
{
    const std::string name = entry.path().filename().string();
    std::error_code error;
    return entry.is_regular_file(error) && name.rfind(saved_game_prefix, 0) != 0 && !is_left_by_a_save(name);
}

// The player's data as the whole file holds it: a fresh record, read to the file's end.
bool read_whole(const std::string& path, CampaignPlayer& fresh)
{
    std::string bytes;
    if (!read_file(path, bytes))
        return false;
    try {
        io::MemStream in(bytes);
        in.exceptions(io::Stream::failbit | io::Stream::badbit);
        in.read_header();
        fresh.load(in);
        return !in.fail() && in.remaining() == 0;
    } catch (const std::exception&) {
        return false;
    }
}

std::string building_folder(const std::string& restart_folder) { return restart_folder + ".new"; }
std::string previous_folder(const std::string& restart_folder) { return restart_folder + ".old"; }

bool is_finished(const std::string& folder) { return file_exists(folder + "/" + restart_player_data_file); }

// Brings a finished copy that a kill left beside the folder into it, and clears what is
// left of unfinished or replaced copies.
void settle(const std::string& restart_folder)
{
    std::error_code error;
    if (!is_finished(restart_folder)) {
        const std::string found = finished_restart_copy(restart_folder);
        if (!found.empty() && found != restart_folder) {
            fs::remove_all(restart_folder, error);
            move_file(found, restart_folder);
        }
    }
    // What is left beside a copy in place, or never finished, is of no use.
    const bool in_place = is_finished(restart_folder);
    if (in_place || !is_finished(building_folder(restart_folder)))
        fs::remove_all(building_folder(restart_folder), error);
    if (in_place)
        fs::remove_all(previous_folder(restart_folder), error);
}

void refuse_damaged_copy(const RestartCopyPlaces& places, const std::string& what)
{
    log_restart.entry() << "the restart copy " << places.restart_folder << " is not whole (" << what
                        << "); nothing of it is put back" << std::endl;
    keep_aside(places.restart_folder);
}

} // namespace

std::string finished_restart_copy(const std::string& restart_folder)
{
    // The old copy before the new one: a make that failed or was killed after moving the old
    // copy aside leaves the old one the copy.
    for (const std::string& folder : {restart_folder, previous_folder(restart_folder), building_folder(restart_folder)})
        if (is_finished(folder))
            return folder;
    return {};
}

bool copy_file_whole(const std::string& from, const std::string& to)
{
    std::string bytes;
    if (!read_file(from, bytes)) {
        log_restart.entry() << "cannot read " << from << " to copy it to " << to << std::endl;
        note_save_failure(to, "its source could not be read");
        return false;
    }
    if (!write_file_atomic(to, bytes)) {
        log_restart.entry() << "cannot copy " << from << " to " << to << "; the old file stays" << std::endl;
        return false;
    }
    return true;
}

bool read_player_data(const std::string& path, CampaignPlayer& player)
{
    CampaignPlayer fresh;
    if (!read_whole(path, fresh))
        return false;
    player.take_state_of(std::move(fresh));
    return true;
}

bool make_restart_copy(const RestartCopyPlaces& places, const CampaignPlayer& player, ResultsManager& results)
{
    settle(places.restart_folder);
    const std::string building = building_folder(places.restart_folder);
    if (is_finished(building)) {
        // The only finished copy could not be settled in place: it is not written over.
        note_save_failure(places.restart_folder, "the restart copy could not be settled in place");
        return false;
    }
    std::error_code error;
    fs::create_directories(building, error);
    if (error) {
        log_restart.entry() << "cannot make the restart copy " << building << ": " << error.message() << std::endl;
        note_save_failure(building, "the folder could not be made");
        return false;
    }
    bool ok = true;
    for (const fs::directory_entry& entry : fs::directory_iterator(places.player_folder, error))
        if (restart_copies(entry))
            ok = copy_file_whole(entry.path().string(), building + "/" + entry.path().filename().string()) && ok;
    if (!file_exists(results.path()))
        results.save();
    if (file_exists(results.path()))
        ok = copy_file_whole(results.path(), building + "/" + fs::path(results.path()).filename().string()) && ok;
    // The player's data last: it marks the copy as finished.
    io::MemStream out;
    out.write_header();
    player.save(out);
    const std::string player_data = building + "/" + restart_player_data_file;
    if (ok && (out.fail() || !write_file_atomic(player_data, out.str()))) {
        log_restart.entry() << "cannot write " << player_data << std::endl;
        ok = false;
    }
    if (!ok) {
        fs::remove_all(building, error);
        return false;
    }
    // The old copy aside, the new one in its place, the old one gone.
    const std::string previous = previous_folder(places.restart_folder);
    if (file_exists(places.restart_folder) && !move_file(places.restart_folder, previous)) {
        fs::remove_all(building, error);
        note_save_failure(places.restart_folder, "the old restart copy could not be moved aside");
        return false;
    }
    if (!move_file(building, places.restart_folder)) {
        note_save_failure(places.restart_folder, "the new restart copy could not be put in place");
        settle(places.restart_folder);
        return false;
    }
    fs::remove_all(previous, error);
    return true;
}

bool put_back_restart_copy(const RestartCopyPlaces& places, CampaignPlayer& player, ResultsManager& results)
{
    settle(places.restart_folder);
    const std::string player_data = places.restart_folder + "/" + restart_player_data_file;
    if (!file_exists(player_data)) {
        log_restart.entry() << "the restart copy " << places.restart_folder << " is missing or was never finished"
                            << std::endl;
        return false;
    }
    CampaignPlayer fresh;
    if (!read_whole(player_data, fresh)) {
        refuse_damaged_copy(places, std::string(restart_player_data_file) + " does not read whole");
        return false;
    }
    const std::string results_name = fs::path(results.path()).filename().string();
    const std::string results_copy = places.restart_folder + "/" + results_name;
    const bool has_results = file_exists(results_copy);
    if (!has_results)
        log_restart.entry() << "the restart copy " << places.restart_folder << " holds no results; they stay"
                            << std::endl;
    else if (!ResultsManager::file_is_whole(results_copy)) {
        refuse_damaged_copy(places, results_name + " does not read whole");
        return false;
    }
    // Everything reads: each file goes into place whole. A file that cannot leaves the copy
    // where it is, to be put back by the next try.
    bool ok = true;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(places.restart_folder, error)) {
        const std::string name = entry.path().filename().string();
        if (restart_copies(entry) && name != results_name && name != restart_player_data_file)
            ok = copy_file_whole(entry.path().string(), places.player_folder + "/" + name) && ok;
    }
    if (has_results)
        ok = copy_file_whole(results_copy, results.path()) && ok;
    if (!ok || error)
        return false;
    // What the tutorial taught since the level began stays taught: the player has seen
    // those lessons whatever the level gives back.
    std::vector<TutorLessonInfo> lessons = player.tutor_lessons();
    player.take_state_of(std::move(fresh));
    player.set_tutor_lessons(std::move(lessons));
    results.load();
    fs::remove_all(places.restart_folder, error);
    return true;
}

} // namespace korvo::game::core
