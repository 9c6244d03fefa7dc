#pragma once
// The session: the one object through which the screens reach what outlives a level
// (profiles and the logged-in profile, the campaign, the play results, the object
// catalogue, the game-packet channel, the fouls settings, the statistics file and the
// paths of a player's saved games).
//
//   korvo::game::core::ProfilesList profiles;
//   profiles.load(save_root + "saves/profiles.dat");
//   korvo::game::core::SingleSession session(profiles, save_root);
//   session.packet_sender().send(korvo::game::logic::GameAction(packet_skins_ready)); // builds the campaign
//   session.set_current_profile(profiles.find("Anna"));
#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/profiles.h"
#include "game/core/campaign/results.h"
#include "game/logic/objects/game_packets.h"

#include <memory>
#include <string>
#include <vector>

namespace korvo::game::core {

class ObjsDataReader;
class Session_Impl_;

// The picture a saved game keeps beside it, the ink blot as the player has rubbed it so
// far: the saved game's folder, its stem and "_foul_blot.png" for the first records, and
// "_foul_blot_" + a number + ".png" for those that name their picture (each picture is
// written under a new name before the saved game that names it is put in place).
std::string saved_game_blot_file(const std::string& saved_game_path);
std::string saved_game_blot_file(const std::string& saved_game_path, unsigned number);
// Whether the file name is one of the saved game's pictures.
bool is_saved_game_blot_name(const std::string& saved_game_path, const std::string& name);
// The saved game's pictures that are there, of either form.
std::vector<std::string> saved_game_blot_files(const std::string& saved_game_path);

class FoulParamsBase {
public:
    virtual ~FoulParamsBase() = default;
    virtual void load(const std::string& skin_path) = 0;
};

class FoulCursorHideParams : public FoulParamsBase {
public:
    void load(const std::string& skin_path) override;
    float value = 0;
};

struct FoulsSettings {
    enum Type : std::int32_t { empty = 0, ghosts, score, cursor_hide, blot, cursor_take_away };
    // From the common skin's "menu/game/fouls/@type".
    void load();

    std::int32_t type = empty;
    std::unique_ptr<FoulParamsBase> params;
};

// The packets the session sends and receives.
enum SessionPacket : int {
    packet_campaign_finished = 32,
    packet_level_left = 50,
    packet_login = 53,
    packet_logout = 54,
    packet_sender_destroyed = 57,
    packet_skins_ready = 73,
};

// The key of the best-results table of whole-game scores.
extern const char* const game_score_table_key;

// The folder the session's files start from when the shell gives none: the
// per-user product folder (or the application-data folder + "korvo/").
std::string default_save_root();

class Session {
public:
    virtual ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    ProfilesList& profiles();
    // Logs the profile in (packet_logout for the one logged in before, then packet_login); a profile
    // that never played gets its player and a new campaign and the list is saved.
    void set_current_profile(const ProfilePtr& profile);
    void log_out();
    bool has_current_profile() const;
    ProfilePtr current_profile() const;
    CampaignPlayerPtr current_player() const;
    std::string last_logged_profile_name() const;

    ObjsDataReader& objs_data_reader();
    logic::GamePacketSender& packet_sender();
    ResultsManager& results_manager();
    FoulsSettings& fouls();
    // Null (logged) until the skins-ready packet built it.
    CampaignBase* campaign();

    void add_game_score(const ResultEntry& entry);
    std::vector<ResultEntry> best_results(unsigned max_count);
    void clear_results();
    void load_default_best_results();

    // save root + "saves/autosave/" + the player's folder name; empty (logged) when
    // no player is logged in, and then the operations below do nothing.
    std::string player_path();
    std::string saved_game_path(StrDup level_id);
    bool saved_game_exists(StrDup level_id);
    // The saved game and the pictures it keeps beside it (saved_game_blot_files).
    void remove_saved_game(StrDup level_id);
    std::string level_restart_folder(StrDup level_id);
    // Deletes the player's folder; only a folder of the game's own name form inside
    // the saves folder is ever deleted.
    void remove_player_saves();

    void write_statistics(io::OStream& out) const;
    void read_statistics(io::IStream& in);

    const std::string& save_root() const;
    // save root + "saves/autosave".
    std::string autosave_root() const;

protected:
    explicit Session(Session_Impl_* impl) : m(impl) {}
    Session_Impl_* m;
};

class SingleSession : public Session {
public:
    // The profiles list stays the caller's; save_root ends with "/".
    explicit SingleSession(ProfilesList& profiles, std::string save_root = default_save_root());
    ~SingleSession() override;
};

// The logged-in player of the session; null without a session or a player.
CampaignPlayerPtr current_player_of(const Session* session);
// That player's campaign progress; null without a session, a player or a progress.
CampaignProgressBase* current_progress_of(const Session* session);

} // namespace korvo::game::core
