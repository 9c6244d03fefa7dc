// The players' files: encoding and decoding a profiles file of 20 players and a
// results file of 100 levels, in memory and through real files, against copying the
// same number of bytes with memcpy in the same run.
#include "game/core/campaign/campaign_graph.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/profiles.h"
#include "game/core/campaign/results.h"
#include "game/logic/objects/game_packets.h"
#include "k/io/stream.h"
#include "platform/os/paths.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace core = korvo::game::core;
using korvo::StrDup;

namespace {

// Three chapters of ten levels, two actions each.
std::string campaign_text()
{
    // Level and button numbers start again in each chapter, so "b0" appears three times, once in
    // each chapter. The file holds 30 levels in all.
    std::string xml = R"(<root><campaign type="graph" num_fouls_for_level="3">)";
    for (int c = 0; c < 3; ++c) {
        xml += "<chapter" + std::to_string(c) + " background=\"b\">";
        for (int l = 0; l < 10; ++l)
            xml += "<level" + std::to_string(l) + " level_button_id=\"b" + std::to_string(l) +
                   "\"><action0 type=\"dialog\" id=\"d\"/><action1 type=\"game\" fname=\"f\"/></level" +
                   std::to_string(l) + ">";
        xml += "</chapter" + std::to_string(c) + ">";
    }
    return xml + "</campaign></root>";
}

// Both objects are static because the players keep working with the address of the graph. The
// reader is declared first, so it is built before the graph and destroyed after it.
const core::CampaignGraph& campaign()
{
    static const korvo::engine::XmlReader reader = [] {
        korvo::engine::XmlReader r;
        r.load_from_text(campaign_text());
        return r;
    }();
    static core::CampaignGraph graph(reader);
    return graph;
}

// One sender shared by all players, static so that the pointer they are given stays valid.
korvo::game::logic::GamePacketSender& sender()
{
    static korvo::game::logic::GamePacketSender s;
    return s;
}

// 20 players, each through the first fifteen levels.
void fill_profiles(core::ProfilesList& list)
{
    // Gives 30 ids, so the fifteen taken below are always there.
    const auto ids = campaign().level_ids();
    for (int p = 0; p < 20; ++p) {
        auto profile = std::make_shared<core::Profile>("Player " + std::to_string(p));
        auto player = std::make_shared<core::CampaignPlayer>();
        player->set_packets_sender(&sender());
        player->new_campaign(&campaign());
        player->save_folder_name();
        // Fetched only after new_campaign(), which starts the campaign whose progress is filled in
        // here.
        auto& progress = *player->campaign_progress();
        for (std::size_t i = 0; i < 15; ++i) {
            // Each level is entered, both of its actions are completed, and it is left. Actions 0
            // and 1 are the two that campaign_text() writes for every level, so a player ends with
            // 30 completed actions.
            progress.set_level_curr(ids[i]);
            progress.complete_level_action(ids[i], 0);
            progress.complete_level_action(ids[i], 1);
            progress.leave_level_curr(ids[i]);
        }
        profile->set_property<core::CampaignPlayer>(player);
        list.add(profile);
    }
}

std::string temp_path(const char* name)
{
    // The process id in the name keeps two runs at the same time out of each other's files.
    // Creating a folder that already exists is not an error, so this can be called repeatedly.
    const auto dir = std::filesystem::path(platform::temp_folder()) / ("bench_profiles_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// Holds the filled objects together with their encoded bytes: the write benchmarks use the former,
// the read benchmarks decode the latter, and the sizes give the throughput.
struct Fixture {
    Fixture() : results(temp_path("results.bin"), 10)
    {
        // Done before any profile is written or read.
        core::register_profile_factories();
        fill_profiles(profiles);
        korvo::io::MemStream p;
        profiles.write_list(p);
        profiles_bytes = p.str();
        // Keys run from "0;0" to "0;99", with ten scores from 0 to 900 under each, so 1000 results
        // in all.
        for (int l = 0; l < 100; ++l)
            for (int r = 0; r < 10; ++r)
                results.mutable_level_results()[StrDup("0;" + std::to_string(l))].push_back(
                    std::make_shared<core::ScoreLevelResult>(StrDup("Player"), StrDup("0;" + std::to_string(l)), r * 100));
        // One table besides the levels, with ten entries scored 0 to 9.
        for (int e = 0; e < 10; ++e)
            results.add_to_table("A7CCE641-3829-4cbb-B7FA-0FEA98260907",
                                 core::ResultEntry("Player " + std::to_string(e), std::make_shared<core::GameScoreResult>(e)));
        korvo::io::MemStream r;
        results.write_store(r);
        results_bytes = r.str();
    }
    // Removes the whole folder made by temp_path(), including the profiles.dat that
    // BM_ProfilesFileSaveLoad leaves in it.
    ~Fixture() { std::filesystem::remove_all(std::filesystem::path(results.path()).parent_path()); }

    core::ProfilesList profiles;
    core::ResultsManager results;
    std::string profiles_bytes;
    std::string results_bytes;
};

Fixture& fixture()
{
    // Built by the first benchmark that asks for it, before its timed loop, and destroyed at exit.
    // The statics of campaign() and sender() are completed during this construction, so they are
    // destroyed later than the profiles that point to them.
    static Fixture f;
    return f;
}

void BM_ProfilesWrite(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        korvo::io::MemStream out;
        f.profiles.write_list(out);
        benchmark::DoNotOptimize(out.str().size());
    }
    // Counts encoded bytes, so the rate can be set beside that of BM_MemcpyReference.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.profiles_bytes.size()));
}

void BM_ProfilesRead(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        // Reading uses the stream up, so each iteration opens a new one over the same bytes.
        // Setting it up is part of the measured time.
        korvo::io::MemStream in(f.profiles_bytes);
        // A failed read throws and stops the run, rather than timing a decode that gave up half
        // way.
        in.exceptions(korvo::io::Stream::failbit | korvo::io::Stream::badbit);
        core::ProfilesList list;
        list.read_list(in);
        benchmark::DoNotOptimize(list.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.profiles_bytes.size()));
}

void BM_ResultsWrite(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        korvo::io::MemStream out;
        f.results.write_store(out);
        benchmark::DoNotOptimize(out.str().size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.results_bytes.size()));
}

void BM_ResultsRead(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        korvo::io::MemStream in(f.results_bytes);
        in.exceptions(korvo::io::Stream::failbit | korvo::io::Stream::badbit);
        // Reads into the shared manager, not into a new one as BM_ProfilesRead does. The encoded
        // bytes were taken when the fixture was built, so their size does not change.
        f.results.read_store(in);
        benchmark::DoNotOptimize(f.results.level_results().size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.results_bytes.size()));
}

// The whole file: written beside the target, forced to disk, renamed; then read back.
void BM_ProfilesFileSaveLoad(benchmark::State& state)
{
    Fixture& f = fixture();
    // Lies in the same folder as results.bin, so the fixture's destructor clears it away.
    const std::string path = temp_path("profiles.dat");
    for (auto _ : state) {
        core::ProfilesList list;
        // save() takes no path, so the list has to be given one by load() first, even when the
        // file does not exist yet.
        list.load(path);
        for (const auto& p : f.profiles.profiles())
            list.add(p);
        benchmark::DoNotOptimize(list.save());
        core::ProfilesList again;
        benchmark::DoNotOptimize(again.load(path));
    }
    // The factor of 2 counts the bytes once for writing and once for reading back.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * f.profiles_bytes.size()));
}

void BM_MemcpyReference(benchmark::State& state)
{
    Fixture& f = fixture();
    // Argument 0 copies the profiles' bytes, anything else the results' bytes.
    const std::string& source = state.range(0) == 0 ? f.profiles_bytes : f.results_bytes;
    // Allocated once outside the loop, so that only the copy is timed.
    std::vector<char> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    state.SetLabel(state.range(0) == 0 ? "profiles bytes" : "results bytes");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

} // namespace

// Benchmarks run in the order they are registered, so the results are written from the fixture's
// own data before BM_ResultsRead reads into the same manager.
BENCHMARK(BM_ProfilesWrite);
BENCHMARK(BM_ProfilesRead);
BENCHMARK(BM_ResultsWrite);
BENCHMARK(BM_ResultsRead);
BENCHMARK(BM_ProfilesFileSaveLoad);
BENCHMARK(BM_MemcpyReference)->Arg(0)->Arg(1);
BENCHMARK_MAIN();
