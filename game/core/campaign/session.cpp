/*
 * Links the profiles, the campaign, the play results and the saved games of a running game.
 * Session forwards to one implementation object, which owns what it hands out except the profiles
 * list. The skins-ready packet, received by that object's own client, builds the campaign and
 * attaches the players already in the list; a profile without a player gets one at login, so the
 * packet has to come before such a login. Saved-game paths grow from save_root and the logged-in
 * player's folder, and an empty path means that nobody is logged in.
 */
#include "game/core/campaign/session.h"

#include "game/core/campaign/campaign_skin.h"
#include "game/core/campaign/player_folder.h"
#include "game/core/objs_data_reader.h"
#include "k/io/file.h"
#include "k/io/plain_name.h"
#include "k/io/stream.h"
#include "k/log.h"
#include "k/profiler.h"
#include "data_access/config.h"
#include "data_access/user_paths.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace korvo::game::core {

const char* const game_score_table_key = "A7CCE641-3829-4cbb-B7FA-0FEA98260907";


std::string default_save_root()
{
    const std::string& product = engine::product_path();
    return product.empty() ? engine::system_user_path() + "korvo/" : product;
}

// ---- Fouls --------------------------------------------------------------------------

void FoulCursorHideParams::load(const std::string& skin_path)
{
    value = campaign_skin().float_value(skin_path, "value", 0.0f);
}

// Of the types, cursor_hide alone creates a parameter object here; its value falls back to 0 when
// the skin gives none.
void FoulsSettings::load()
{
    type = fouls_type_from_str(campaign_skin().string("menu/game/fouls", "type", ""));
    if (type == cursor_hide)
        params = std::make_unique<FoulCursorHideParams>();
    if (params)
        params->load("menu/game/fouls");
}

// ---- The implementation -------------------------------------------------------------

class Session_Impl_ {
public:
    // The parameter save_root hides the member and is already moved from when results is built,
    // hence this->save_root. It also relies on save_root being declared before results, since
    // members are initialised in the order of declaration. The 10 is the capacity of each result
    // table.
    Session_Impl_(Session* session, ProfilesList* profiles, std::string save_root)
        : session(session), profiles(profiles), save_root(std::move(save_root)),
          results(this->save_root + "saves/results.bin", 10)
    {
        client.set_sender(&packet_sender);
        client.subscribe(packet_skins_ready, [this](const logic::GameAction&) { on_skin_loaded(); });
    }
    virtual ~Session_Impl_()
    {
        // The subscription's handler holds this, so it is dropped before anything it uses goes
        // away.
        client.clear();
        campaign.reset();
    }

    void on_skin_loaded();
    void set_current_profile(const ProfilePtr& profile);
    void log_out();
    CampaignPlayerPtr player() const
    {
        return current_profile ? current_profile->property<CampaignPlayer>() : nullptr;
    }
    std::string autosave_root() const { return save_root + "saves/autosave"; }

    Session* session;
    ProfilesList* profiles;
    ProfilePtr current_profile;
    std::string save_root;
    // Owned here; players are handed the bare pointer, so a rebuilt campaign has to be given to
    // them again, as on_skin_loaded does.
    std::unique_ptr<CampaignBase> campaign;
    std::map<std::string, GameStatistics> statistics_by_name;
    GameStatistics statistics;
    ObjsDataReader objs_data_reader;
    logic::GamePacketSender packet_sender;
    FoulsSettings fouls;
    ResultsManager results;
    // Declared last and so destroyed first, while the packet_sender it was given still exists.
    logic::GamePacketClient client;
};

class SingleSession_Impl_ : public Session_Impl_ {
public:
    using Session_Impl_::Session_Impl_;
};

// Runs at every skins-ready packet, not just the first. Each listed player is offered the new
// campaign through init_campaign; one that cannot take it up loses its autosave folder and starts
// a new campaign, while the others keep their progress.
void Session_Impl_::on_skin_loaded()
{
    campaign.reset();
    campaign = create_campaign(campaign_xml());
    for (unsigned i = 0; i < profiles->size(); ++i) {
        const ProfilePtr profile = profiles->at(i);
        if (!profile || !profile->has_property<CampaignPlayer>())
            continue;
        const CampaignPlayerPtr player = profile->property<CampaignPlayer>();
        if (!player)
            continue;
        player->set_packets_sender(&packet_sender);
        if (player->init_campaign(campaign.get()))
            continue;
        soft_check_failed("Unsuccess player->init_campaign. Shall be new campaign");
        remove_player_folder(autosave_root(), player->save_folder_name());
        player->new_campaign(campaign.get());
    }
}

void Session_Impl_::log_out()
{
    // The packet goes out while the profile is still set, so a receiver called during the send can
    // still reach the player. With nobody logged in no packet is sent.
    if (current_profile)
        packet_sender.send(logic::GameAction(packet_logout));
    current_profile.reset();
}

// Going from profile A to B sends logout, then login; from A to null sends logout alone; A to A
// again sends nothing.
void Session_Impl_::set_current_profile(const ProfilePtr& profile)
{
    if (profile == current_profile)
        return;
    if (current_profile)
        log_out();
    current_profile = profile;
    if (!profile)
        return;
    engine::user_config().set_string("profiles/@last_logged", profile->name());
    if (!profile->has_property<CampaignPlayer>()) {
        auto player = std::make_shared<CampaignPlayer>();
        player->set_packets_sender(&packet_sender);
        if (!campaign)
            soft_check_failed("m_campaign");
        player->new_campaign(campaign.get());
        profile->set_property<CampaignPlayer>(player);
        // Saved only after the property is set, so that the written list includes the new player.
        profiles->save();
    }
    packet_sender.send(logic::GameAction(packet_login));
}

// ---- The facade ---------------------------------------------------------------------

Session::~Session() { delete m; }

ProfilesList& Session::profiles() { return *m->profiles; }

// The fouls settings are read again on every call, even when the profile is the same or null.
void Session::set_current_profile(const ProfilePtr& profile)
{
    m->set_current_profile(profile);
    m->fouls.load();
}

void Session::log_out() { m->log_out(); }
bool Session::has_current_profile() const { return m->current_profile != nullptr; }
ProfilePtr Session::current_profile() const { return m->current_profile; }
CampaignPlayerPtr Session::current_player() const { return m->player(); }

CampaignPlayerPtr current_player_of(const Session* session)
{
    return session && session->has_current_profile() ? session->current_player() : nullptr;
}

// The pointer is not owning: it holds only as long as the player keeps that progress.
CampaignProgressBase* current_progress_of(const Session* session)
{
    const CampaignPlayerPtr player = current_player_of(session);
    return player ? player->campaign_progress().get() : nullptr;
}

// Written at login and left alone by log_out, so the name is still there at the next start.
std::string Session::last_logged_profile_name() const
{
    return engine::user_config().get_string("profiles/@last_logged");
}

ObjsDataReader& Session::objs_data_reader() { return m->objs_data_reader; }
logic::GamePacketSender& Session::packet_sender() { return m->packet_sender; }
ResultsManager& Session::results_manager() { return m->results; }
FoulsSettings& Session::fouls() { return m->fouls; }

CampaignBase* Session::campaign()
{
    if (!m->campaign)
        soft_check_failed("m_campaign");
    return m->campaign.get();
}

void Session::add_game_score(const ResultEntry& entry) { m->results.add_to_table(game_score_table_key, entry); }

std::vector<ResultEntry> Session::best_results(unsigned max_count)
{
    return m->results.table_top(game_score_table_key, max_count);
}

void Session::clear_results() { m->results.clear(); }

// Reads player1, player2 and so on up to the first number without a score: with 1, 2 and 4
// present, only two are added. The entries join those already in the table and compete with them
// for its places.
void Session::load_default_best_results()
{
    const CampaignSkin& skin = campaign_skin();
    for (int n = 1;; ++n) {
        const std::string path = "menu/best-results/default/player" + std::to_string(n);
        if (!skin.app_value_exist(path, "score"))
            break;
        // The cast drops the fraction, and a float holds every whole number exactly only up to
        // 16,777,216.
        const auto score = static_cast<std::int32_t>(skin.app_float(path, "score", 0.0f));
        const std::string name = narrow(skin.text(path));
        add_game_score(ResultEntry(name, std::make_shared<GameScoreResult>(score)));
    }
}

std::string Session::player_path()
{
    const CampaignPlayerPtr player = m->player();
    if (!player) {
        soft_check_failed("player");
        return {};
    }
    return m->autosave_root() + "/" + player->save_folder_name();
}

std::string saved_game_blot_file(const std::string& saved_game_path)
{
    const std::filesystem::path save(saved_game_path);
    return (save.parent_path() / (save.stem().string() + "_foul_blot.png")).string();
}

std::string saved_game_blot_file(const std::string& saved_game_path, unsigned number)
{
    const std::filesystem::path save(saved_game_path);
    return (save.parent_path() / (save.stem().string() + "_foul_blot_" + std::to_string(number) + ".png")).string();
}

// For the save "level_7" the prefix "level_7_foul_blot" has 17 characters. "level_7_foul_blot.png"
// leaves an empty middle and is accepted; "level_7_foul_blot_12.png" has 24 characters, so its
// middle is the 24 - 17 - 4 = 3 characters "_12", accepted too. "level_7_foul_blot_1a.png" is
// refused.
bool is_saved_game_blot_name(const std::string& saved_game_path, const std::string& name)
{
    const std::string prefix = std::filesystem::path(saved_game_path).stem().string() + "_foul_blot";
    // The length test comes first: it keeps the subtraction below from wrapping round.
    if (name.size() < prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 || !name.ends_with(".png"))
        return false;
    const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    if (middle.empty())
        return true;
    // A lone "_" would pass the digit search, which starts after it, so the size is tested as
    // well.
    return middle.size() > 1 && middle[0] == '_' && middle.find_first_not_of("0123456789", 1) == std::string::npos;
}

std::vector<std::string> saved_game_blot_files(const std::string& saved_game_path)
{
    std::vector<std::string> files;
    const std::filesystem::path folder = std::filesystem::path(saved_game_path).parent_path();
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (is_saved_game_blot_name(saved_game_path, entry.path().filename().string()))
            files.push_back(entry.path().string());
    // Directory order is unspecified. Sorting is by text, so the unnumbered picture comes first
    // and "_10" stands before "_2".
    std::sort(files.begin(), files.end());
    return files;
}

std::string Session::saved_game_path(StrDup level_id)
{
    const std::string folder = player_path();
    return folder.empty() ? std::string() : folder + "/level_" + level_id.str();
}

bool Session::saved_game_exists(StrDup level_id)
{
    ProfileScope scope("Session::saved_game_exists()");
    const std::string path = saved_game_path(level_id);
    return !path.empty() && file_exists(path);
}

void Session::remove_saved_game(StrDup level_id)
{
    // The id names the files that go: it must stay one plain name inside the player's folder.
    if (!is_plain_name(level_id.view())) {
        soft_check_failed("the level id \"", level_id.str(), "\" cannot name a saved game");
        return;
    }
    // Empty when no player is logged in; player_path has already logged that.
    const std::string path = saved_game_path(level_id);
    if (path.empty())
        return;
    // The blot's pictures are a part of the saved game: they go with it.
    if (file_exists(path))
        delete_file(path);
    // Pictures go after the save, so stopping halfway leaves stray pictures rather than a save
    // naming a missing one. They are removed even when the save itself is absent.
    for (const std::string& file : saved_game_blot_files(path))
        delete_file(file);
}

std::string Session::level_restart_folder(StrDup level_id)
{
    const std::string folder = player_path();
    return folder.empty() ? std::string() : folder + "/restart_for_" + level_id.str();
}

void Session::remove_player_saves()
{
    const CampaignPlayerPtr player = m->player();
    if (!player) {
        soft_check_failed("player");
        return;
    }
    remove_player_folder(m->autosave_root(), player->save_folder_name());
}

// The order here is the file's layout and must match read_statistics: a zero byte, the overall
// record, the count, then key and record pairs.
void Session::write_statistics(io::OStream& out) const
{
    out.write_byte(0);
    m->statistics.write(out);
    io::write_count(out, m->statistics_by_name.size());
    for (const auto& [key, statistics] : m->statistics_by_name) {
        out << key;
        statistics.write(out);
    }
}

void Session::read_statistics(io::IStream& in)
{
    // A record takes its place only when it was read whole: a file cut short keeps the
    // records before the cut and never turns the cut one into zeros.
    std::uint8_t version = 0;
    in.read_byte(version);
    GameStatistics overall;
    overall.read(in);
    if (in.fail())
        return;
    // Up to this point a failed read changes nothing; from here on the old named records are gone.
    // With a count of 3 and a cut inside the second record, the overall record and the first one
    // remain.
    m->statistics = overall;
    m->statistics_by_name.clear();
    std::int32_t count = 0;
    if (!io::read_count(in, count, 4))
        return;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string key;
        in >> key;
        GameStatistics record;
        record.read(in);
        if (in.fail())
            return;
        m->statistics_by_name[key] = record;
    }
}

const std::string& Session::save_root() const { return m->save_root; }
std::string Session::autosave_root() const { return m->autosave_root(); }

// The base starts with a null pointer because the implementation needs this session's address; it
// is created in the body and deleted by the base destructor.
SingleSession::SingleSession(ProfilesList& profiles, std::string save_root)
    : Session(nullptr)
{
    // Paths are built by plain joining, so "d/game" becomes "d/game/" and yields
    // "d/game/saves/results.bin". An empty root stays empty, which makes the paths relative to the
    // working directory.
    if (!save_root.empty() && save_root.back() != '/' && save_root.back() != '\\')
        save_root += '/';
    m = new SingleSession_Impl_(this, &profiles, std::move(save_root));
}

SingleSession::~SingleSession() = default;

} // namespace korvo::game::core
