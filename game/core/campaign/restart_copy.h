#pragma once
// A level's restart copy: the player's files of the level's start, kept in a folder of
// their own ("restart_for_" + the level's id) so that a restart or a lost level can give
// the player back that start.
//
// A new copy is made in the folder + ".new", each file written whole, forced to the disk
// and renamed into place, the player's data ("player_data.dat") last: a copy without it was
// never finished and is never put back. Then the old copy moves to the folder + ".old", the
// new one into the folder, and the old one goes; a failure or a kill between the moves
// leaves the old copy (or, for the first copy, the new one) whole, and the next use of the
// copy settles it back into the folder. Putting a copy back
// first reads all of it (the player's data into a fresh record, the results as a whole
// store); only a copy that reads whole replaces anything, and then every file goes into
// place whole.
#include <string>

namespace korvo::game::core {

class CampaignPlayer;
class ResultsManager;

struct RestartCopyPlaces {
    std::string player_folder;  // the player's saves
    std::string restart_folder; // the copy
};

inline constexpr const char* restart_player_data_file = "player_data.dat";

// Makes the copy of the player's files (all but the saved games of levels and files a
// save left half-way), the results and the player's data. False (logged) when any could not
// be written; the copy is then not whole and will not be put back.
bool make_restart_copy(const RestartCopyPlaces& places, const CampaignPlayer& player, ResultsManager& results);

// The folder that holds the finished copy (the folder itself, else the old one a failure or
// a kill left between the moves, else a finished new one), empty for none. Nothing moves.
std::string finished_restart_copy(const std::string& restart_folder);

// Puts a whole copy back and removes it. False (logged) for a copy that is missing, not
// finished or damaged (it is kept aside and nothing changes), or when a file could not be
// put in place.
bool put_back_restart_copy(const RestartCopyPlaces& places, CampaignPlayer& player, ResultsManager& results);

// The player's data of the file into the player, only when the whole file reads: a file
// cut short or damaged leaves the player as it was. False then.
bool read_player_data(const std::string& path, CampaignPlayer& player);

// Copies the file beside the target, forces it to the disk and renames it over the target:
// the target is the old file or a whole copy. False (logged) on failure; no temporary
// file stays.
bool copy_file_whole(const std::string& from, const std::string& to);

} // namespace korvo::game::core
