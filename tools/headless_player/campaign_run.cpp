/*
 * Plays a campaign from its first open level to its last with a new profile, then replays one
 * level of each play mode over many seeds, and prints a table for both. load_level gathers what a
 * LevelPlayer needs, the player returns a PlayResult, and add folds that into a TableRow for
 * print_table. The campaign part works on the profile's own progress, which decides what opens
 * next; the later parts use progresses made for the purpose, so they leave the profile's alone.
 * Problems are printed as they are found and gathered into one verdict.
 */
#include "campaign_run.h"

#include <chrono>
#include <iomanip>
#include <map>
#include <ostream>
#include <set>

#include "game/core/campaign/campaign_graph.h"
#include "game/core/campaign/campaign_skin.h"
#include "game/core/campaign/results.h"
#include "game/core/campaign/session.h"
#include "game/core/objs_data_reader.h"
#include "game/logic/level/level_marking_data.h"
#include "headless_images.h"

namespace korvo::game::headless {

namespace core = korvo::game::core;
using logic::Game;

// Any other number gives "none", including the -1 of a row that has no play yet.
const char* play_mode_name(int mode)
{
    switch (mode) {
    case Game::by_title: return "by_title";
    case Game::search_pairs: return "search_pairs";
    case Game::search_differences: return "search_differences";
    case Game::by_image: return "by_image";
    case Game::by_keys: return "by_keys";
    default: return "none";
    }
}

namespace {

const char* const campaign_file = "data/logic/levels/campaign.xml";
// Limits the messages kept in a row, not the count: if all of 1000 seeds fail, five are listed and
// the "done" column still shows 0.
constexpr std::size_t failures_listed = 5;

// A level's catalogue: the common one with the level's own lists.
struct LevelData {
    std::string name;
    core::ObjsDataReader reader;
    LevelSetup setup;
};

// The setup's callbacks come from the level's own reader, so the two are kept together in one
// object on the heap. The campaign and images are held as plain pointers and must outlive the
// result.
std::unique_ptr<LevelData> load_level(const core::ObjsDataReader& common, const std::string& name,
                                      logic::CampaignProgressData* campaign, ImageCatalogue& images,
                                      const std::shared_ptr<logic::GamePacketSender>& sender)
{
    auto level = std::make_unique<LevelData>();
    level->name = name;
    const std::string base = core::level_file_path(name);
    // The common lists go in first and the level's own are loaded on top. The common reader is
    // const here, so nothing of one level reaches the next through it.
    level->reader.assign(common);
    level->reader.try_load_level_objs(logic::LevelMarkingData::level_data_files(base));
    auto callbacks = level->reader.description_callbacks();
    level->setup.level_path = base;
    // Built after both loads, so that the catalogue is made from the common and the level's lists
    // together.
    level->setup.catalogue = logic::ObjsDataManager(level->reader.data());
    level->setup.register_obj_data = callbacks.first;
    level->setup.register_presentation = callbacks.second;
    level->setup.campaign = campaign;
    level->setup.images = &images;
    level->setup.sender = sender;
    return level;
}

void add(TableRow& row, const PlayResult& r, double seconds, std::uint32_t seed)
{
    ++row.seeds;
    row.completed += r.complete ? 1 : 0;
    row.clicks += r.clicks;
    row.bad_clicks += r.bad_clicks;
    row.missed_clicks += r.missed_clicks;
    row.tips += r.tips;
    row.saves += r.saves;
    row.seconds += seconds;
    // A negative mode means none is known yet; the first play that brings one settles it for the
    // row.
    if (row.play_mode < 0)
        row.play_mode = r.play_mode;
    if (!r.complete && row.failures.size() < failures_listed)
        row.failures.push_back("seed " + std::to_string(seed) + ": " + r.failure);
}

void print_table(std::ostream& out, const std::string& title, const std::vector<TableRow>& rows)
{
    out << "\n" << title << "\n";
    out << std::left << std::setw(22) << "level" << std::setw(20) << "play mode" << std::right << std::setw(7) << "seeds"
        << std::setw(7) << "done" << std::setw(9) << "clicks" << std::setw(6) << "bad" << std::setw(7) << "missed"
        << std::setw(6) << "tips" << std::setw(6) << "saves" << std::setw(12) << "ms/level" << "\n";
    for (const TableRow& row : rows) {
        // setw holds for the next item only and is repeated for each, while left and right stay
        // until changed. The last column is the mean: 0.6 seconds over 3 seeds prints 200.00, and
        // a row without seeds prints 0.00 instead of dividing by zero.
        out << std::left << std::setw(22) << row.level << std::setw(20) << play_mode_name(row.play_mode) << std::right
            << std::setw(7) << row.seeds << std::setw(7) << row.completed << std::setw(9) << row.clicks << std::setw(6)
            << row.bad_clicks << std::setw(7) << row.missed_clicks << std::setw(6) << row.tips << std::setw(6)
            << row.saves << std::setw(12) << std::fixed << std::setprecision(2)
            << (row.seeds ? row.seconds * 1000.0 / row.seeds : 0.0) << "\n";
        for (const std::string& f : row.failures)
            out << "    not completed, " << f << "\n";
    }
}

} // namespace

// Returns early only when the setup fails. A failure in the campaign clears ok and ends that part,
// but the table, the probes and the seed runs still follow, so one run shows as much as it can.
bool CampaignRunner::run(std::ostream& out)
{
    using clock = std::chrono::steady_clock;
    core::register_profile_factories();
    core::register_result_factories();
    const float restore_fallback = m_options.tip_restore_time;
    // The fallback is captured by value because the reader is handed over for later use and may be
    // called after this function has returned. A value in the skin wins, the fallback answers for
    // one name, and any other name gets no value.
    logic::set_game_skin_reader([restore_fallback](const std::string& node, const std::string& value) -> std::optional<float> {
        if (core::campaign_skin().app_value_exist(node, value))
            return core::campaign_skin().float_value(node, value, 0.0f);
        if (node == "menu/game" && value == "tip_restore_time")
            return restore_fallback;
        return std::nullopt;
    });

    if (!core::load_campaign_xml(campaign_file)) {
        out << "cannot read " << campaign_file << "\n";
        return false;
    }
    core::ProfilesList profiles;
    const std::string save_root = core::default_save_root();
    profiles.load(save_root + "saves/profiles.dat");
    core::SingleSession session(profiles, save_root);
    session.packet_sender().send(logic::GameAction(core::packet_skins_ready));
    // The cast gives null both for no campaign and for one of another kind, so one test covers the
    // two.
    auto* campaign = dynamic_cast<core::CampaignGraph*>(session.campaign());
    if (!campaign) {
        out << "the sample campaign is not a graph of levels\n";
        return false;
    }
    auto profile = std::make_shared<core::Profile>("Headless");
    // The profile is added and made current before the player is asked for, since the player
    // belongs to the current profile.
    profiles.add(profile);
    session.set_current_profile(profile);
    const core::CampaignPlayerPtr player = session.current_player();
    if (!player || !player->campaign_progress()) {
        out << "the new player has no campaign progress\n";
        return false;
    }
    core::CampaignProgressBase& progress = *player->campaign_progress();
    session.objs_data_reader().reread(false);
    ImageCatalogue images(session.objs_data_reader().objects_images_folder());
    // The level's objects reach the player's packet channel, as on the level screen.
    std::shared_ptr<logic::GamePacketSender> sender(&session.packet_sender(), [](logic::GamePacketSender*) {});

    bool ok = true;
    std::vector<TableRow> campaign_rows;
    // One level for each mode. emplace keeps the first level entered, so a later one of the same
    // mode changes nothing.
    std::map<int, std::string> level_of_mode;
    std::set<std::string> played;
    const std::size_t levels_total = campaign->level_ids().size();
    out << "campaign: " << levels_total << " levels, player folder " << session.player_path() << "\n";
    std::uint32_t seed = 1;
    while (true) {
        // Asked anew on every turn, because completing a level can open others. An empty list is
        // the normal end of the campaign.
        const std::vector<StrDup> active = progress.levels_active();
        if (active.empty())
            break;
        const StrDup level_id = active.front();
        const auto [chapter, index] = core::parse_level_id2(level_id);
        const core::GraphLevel& graph_level = campaign->chapters()[static_cast<std::size_t>(chapter)]->level(
            static_cast<std::size_t>(index));
        // The numbers are places within the same chapter. This checks the campaign's own rule of
        // what opens when; a breach is reported, and the level is played all the same.
        for (std::int32_t before : graph_level.level_for_activation)
            if (!progress.level_info(core::make_level_id(chapter, before)).complete) {
                out << "level " << level_id << " opened before level " << before << " was complete\n";
                ok = false;
            }
        const core::LevelActions& actions = campaign->level_actions(level_id);
        const std::int32_t action_index = core::first_game_action_index(actions);
        const auto* game_action =
            action_index < 0 ? nullptr
                             : dynamic_cast<const core::LevelActionData_Game*>(
                                   actions[static_cast<std::size_t>(action_index)].data.get());
        // The test on played also keeps the loop finite: a level that stayed active after its game
        // would come back here and end the campaign instead of being played for ever.
        if (!game_action || !played.insert(game_action->fname).second) {
            out << "level " << level_id << " has no game to play, or plays one twice\n";
            ok = false;
            break;
        }
        progress.set_level_curr(level_id);
        // No story screens run here: what is told before the level's game counts as read.
        // The progress takes a level's actions in their order only, so every action before
        // the game is taken, from the level's current one on.
        for (std::int32_t i = progress.level_action_curr_index(level_id); i < action_index; ++i)
            progress.complete_level_action(level_id, i);
        auto level = load_level(session.objs_data_reader(), game_action->fname, &progress, images, sender);
        LevelPlayer level_player(level->setup, m_options.play);
        const auto started = clock::now();
        // The seed is raised in the same step: the first level plays with 1 and leaves 2 behind,
        // which is why the row below is given seed - 1.
        const PlayResult result = level_player.play(seed++);
        const double seconds = std::chrono::duration<double>(clock::now() - started).count();
        TableRow row;
        row.level = game_action->fname;
        add(row, result, seconds, seed - 1);
        campaign_rows.push_back(row);
        // The row is already in the table, so the failure is printed there. The level's actions
        // stay incomplete, and no score is recorded.
        if (!result.complete) {
            ok = false;
            break;
        }
        level_of_mode.emplace(result.play_mode, game_action->fname);
        // What the level screen does at the end of a level: the score joins the
        // player's results, the action is complete and the level is left.
        core::LevelInfo& info = progress.level_info(level_id);
        info.score = result.points;
        session.results_manager().add(std::make_shared<core::ScoreLevelResult>(
            StrDup(profile->name()), level_id, result.points));
        // The results have a store of their own, apart from the profiles saved at the end of the
        // turn.
        session.results_manager().save();
        // No story or mini-game screens run here: a level's story counts as read and its
        // mini-games as skipped, which the game counts as done. The actions before the
        // game are taken already: the rest follow from the level's current action.
        for (std::int32_t i = progress.level_action_curr_index(level_id); i >= 0 && std::size_t(i) < actions.size();
             i = progress.level_action_curr_index(level_id)) {
            // On the first turn this is the game action itself, as those before it were taken
            // above; later turns take what follows it.
            progress.complete_level_action(level_id, i);
            if (progress.level_action_curr_index(level_id) <= i)
                break; // the progress did not move on: do not spin on it
        }
        // Looked up again after the loop, since the flag can change as the last action is
        // completed.
        if (progress.level_info(level_id).complete)
            progress.leave_level_curr(level_id);
        profiles.save();
    }
    print_table(out, "campaign (one generation each, saved and restored half-way)", campaign_rows);
    // Asked only while ok still holds: an earlier failure already explains a campaign that ended
    // short.
    if (ok && played.size() != levels_total) {
        out << "the campaign ended after " << played.size() << " of " << levels_total << " levels\n";
        ok = false;
    }
    // Each level should have left one result, so a lost or replaced score shows up as a different
    // count.
    if (ok && session.results_manager().level_results().size() != levels_total) {
        out << "the results store holds " << session.results_manager().level_results().size() << " levels\n";
        ok = false;
    }

    // Levels the campaign did not reach still get their generations: one run tells
    // each level's play mode.
    for (const auto& chapter : campaign->chapters())
        for (const core::GraphLevel& graph_level : chapter->levels)
            for (const core::LevelActionDescriptor& action : graph_level.actions)
                if (auto* game_action = dynamic_cast<const core::LevelActionData_Game*>(action.data.get())) {
                    // Each game is probed on a progress of its own, including those already
                    // played, so probing cannot mark anything complete for the profile.
                    std::shared_ptr<core::CampaignProgressBase> fresh = campaign->create_progress();
                    fresh->start_campaign(*campaign);
                    auto level = load_level(session.objs_data_reader(), game_action->fname, fresh.get(), images, sender);
                    PlayOptions quick = m_options.play;
                    // The play mode is read as soon as the game is created, so the probe need not
                    // finish. With a limit of 1, a level where nothing changes is given up on its
                    // third frame.
                    quick.stuck_frames = 1;
                    const PlayResult probe = LevelPlayer(level->setup, quick).play(1);
                    // Keeps the level the campaign completed where there is one; probes fill in
                    // the modes that are still missing.
                    level_of_mode.emplace(probe.play_mode, game_action->fname);
                }
    // Games without a mode have nothing to contribute to the table by mode.
    level_of_mode.erase(Game::play_mode_none);

    std::vector<TableRow> seed_rows;
    // With no seeds the table is left out, and so are the checks on tips and on the number of
    // modes.
    if (m_options.seeds > 0) {
        for (const auto& [mode, name] : level_of_mode) {
            // Every generation starts from a new progress: nothing carries between seeds.
            std::shared_ptr<core::CampaignProgressBase> fresh = campaign->create_progress();
            auto level = load_level(session.objs_data_reader(), name, fresh.get(), images, sender);
            TableRow row;
            row.level = name;
            for (int s = 1; s <= m_options.seeds; ++s) {
                // The same progress is started again rather than replaced, because the level's
                // setup holds its address.
                fresh->start_campaign(*campaign);
                LevelPlayer level_player(level->setup, m_options.play);
                // Timing begins after the lists are loaded and the player is built, so the mean
                // covers play alone.
                const auto started = clock::now();
                const PlayResult result = level_player.play(static_cast<std::uint32_t>(s));
                add(row, result, std::chrono::duration<double>(clock::now() - started).count(),
                    static_cast<std::uint32_t>(s));
                // A failed seed does not stop the others; the row then tells how many failed.
                ok = ok && result.complete;
            }
            seed_rows.push_back(row);
        }
        print_table(out, "generations of one level of each play mode", seed_rows);
        // The player asks for tips in every mode; a mode whose tips never show anything
        // has lost them.
        for (const TableRow& row : seed_rows)
            if (m_options.play.tip_every > 0 && row.tips == 0) {
                out << "no tip showed anything in " << row.level << " (" << play_mode_name(row.play_mode) << ")\n";
                ok = false;
            }
        // Five is the number of modes that play_mode_name has a name for.
        if (level_of_mode.size() != 5) {
            out << "only " << level_of_mode.size() << " play modes were played\n";
            ok = false;
        }
    }
    return ok;
}

} // namespace korvo::game::headless
