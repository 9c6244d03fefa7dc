// A level of 300 places built through Game::create (level description, marking file,
// generation, task list, managers), and the save and restore of the whole level, against
// copying the saved game's bytes there and back in the same run. The level frame's logic
// for 150 to 1,200 objects, against a plain pass over the same objects, shows how the
// frame grows with the level.
#include <benchmark/benchmark.h>

#include "memcpy_reference.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "game/logic/game/campaign_progress_data.h"
#include "game/logic/game/game.h"
#include "headless_game_creator.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/objects/kinds.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/objects/shape.h"
#include "game/logic/tasklist/mission.h"
#include "game/logic/tasklist/task_list.h"
#include "k/io/stream.h"
#include "k/profiler.h"

namespace {

using namespace korvo::game::logic;
namespace fs = std::filesystem;
using korvo::StrDup;

constexpr int places = 300;
constexpr int kinds = 30;

class Campaign : public CampaignProgressData {
public:
    Inventory& inventory() override { return items; }
    Inventory items;
};

// What the in-level screen gives a Game, minus the drawing: 20 x 20 boxes, a catalogue
// in memory and no record of the actions, so that the run measures the level alone.
class BenchCreator : public korvo::game::headless::HeadlessGameCreator {
public:
    BenchCreator()
    {
        catalogue = ObjsDataManager(data);
        campaign = &progress;
        path = "levels/bench";
        keep_actions = false;
        shapes = [](MaterialObj& obj) {
            return std::make_shared<BoxShape>(obj);
        };
    }

    ObjsDataManager::DataPtr data = std::make_shared<ObjsDataManager::Data>();
    Campaign progress;

private:
    class BoxShape : public Shape {
    public:
        explicit BoxShape(const MaterialObj& obj) : m_obj(obj) {}
        korvo::math::RectF bounding_rect() const override
        {
            const korvo::math::Point2F p = m_obj.position().point;
            return {p.x - 10.0f, p.y - 10.0f, p.x + 10.0f, p.y + 10.0f};
        }

    private:
        const MaterialObj& m_obj;
    };
};

// A data folder of its own for the run: a title-mode level whose 300 places each hold an
// object of one of 30 kinds; the task asks for ten of the titles.
class LevelFolder {
public:
    explicit LevelFolder(int count = places) : m_old(fs::current_path())
    {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        m_dir = fs::temp_directory_path() / ("korvo_game_level_bench_" + std::to_string(stamp));
        fs::create_directories(m_dir / "levels");
        fs::current_path(m_dir);

        std::ofstream description("levels/bench.xml");
        description << "<root><level prize=\"1\"><results-default result_default=\"0\" result_default_delta=\"0\"/>"
                       "<play_params play_mode=\"by_title\" not_everpresent_objects_percentage=\"100\">"
                       "<necessary_objects num=\"10\" output_group=\"5\">";
        for (int k = 0; k < 10; ++k)
            description << "<obj title_key=\"objs/kind_" << k << "\"/>";
        description << "</necessary_objects></play_params>"
                       "<window0 position=\"0;0\" dimensions=\"1024;768\"/><plane0 dimensions=\"1024;768\"/>"
                       "</level></root>";
        description.close();

        for (int k = 0; k < kinds; ++k) {
            const std::string name = "kind_" + std::to_string(k);
            auto look = std::make_shared<PresentationData>();
            look->id = StrDup(name + "_p");
            look->title_key = StrDup("objs/" + name);
            creator.data->presentations[look->id] = look;
            auto kind = std::make_shared<StaticObjData>();
            kind->name = StrDup(name);
            kind->states.emplace_back(look->id);
            creator.data->objs[kind->name] = kind;
        }
        Places list;
        // Up to 300 places in rows of 20; larger levels in closer rows of 40, all in the window.
        const int columns = count > places ? 40 : 20;
        const float step = count > places ? 25.0f : 50.0f;
        for (int i = 0; i < count; ++i) {
            const Point2F at(10.0f + float(i % columns) * step, 10.0f + float(i / columns) * step);
            Place p(i + 1, Position(0, 0, at, i, true));
            p.m_obj_creation_data.obj_name = StrDup("kind_" + std::to_string(i % kinds));
            list.push_back(p);
        }
        LevelMarkingData marking;
        marking.set_level_file_path_without_ext("levels/bench");
        marking.set_places(list);
        marking.set_next_place_id(count + 1);
        marking.save();
    }
    ~LevelFolder()
    {
        fs::current_path(m_old);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    LevelFolder(const LevelFolder&) = delete;
    LevelFolder& operator=(const LevelFolder&) = delete;

    BenchCreator creator;

private:
    fs::path m_old;
    fs::path m_dir;
};

std::string saved_game(Game& game)
{
    korvo::io::MemStream out;
    game.save(out);
    return out.str();
}

void BM_CreateLevel(benchmark::State& state)
{
    LevelFolder folder;
    std::size_t objs = 0;
    std::uint32_t elements = 0;
    for (auto _ : state) {
        Game game;
        game.create(folder.creator);
        objs = game.objs().size();
        elements = game.task_list() ? game.task_list()->num_not_expired_elements() : 0;
        benchmark::DoNotOptimize(game.objs().data());
    }
    if (objs < places)
        state.SkipWithError("the level did not get an object for every place");
    else if (elements != 10)
        state.SkipWithError("the task list did not get its ten titles");
    state.counters["objs"] = static_cast<double>(objs);
}

void BM_SaveRestoreLevel(benchmark::State& state)
{
    LevelFolder folder;
    Game game;
    game.create(folder.creator);
    std::size_t bytes = 0;
    std::size_t objs = 0;
    for (auto _ : state) {
        korvo::io::MemStream out;
        game.save(out);
        // The record's length straight from the buffer: a copy of the record just to count
        // it would be the benchmark's own work, not the game's. Like the reference, the
        // round copies the bytes once into the buffer they are read from, and no more.
        bytes = out.mem_buf().size();
        korvo::io::MemStream in(out.mem_buf().data(), bytes);
        Game restored;
        restored.set_objs_data_manager(game.objs_data_manager());
        restored.set_action_handler(folder.creator.action_handler());
        restored.set_shape_function(folder.creator.obj_shape_func());
        restored.set_campaign_data(&folder.creator.progress);
        restored.restore(in, true);
        objs = restored.objs().size();
        benchmark::DoNotOptimize(restored.objs().data());
    }
    if (objs != game.objs().size())
        state.SkipWithError("the level did not come back whole");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["record_bytes"] = static_cast<double>(bytes);
}

// The reference: the saved game's bytes copied there and back.
void BM_SaveRestoreMemcpy(benchmark::State& state)
{
    LevelFolder folder;
    Game game;
    game.create(folder.creator);
    const std::string bytes = saved_game(game);
    korvo::bench::copy_there_and_back(state, bytes);
}

int scope_calls(const korvo::ProfileNode& node)
{
    int calls = node.calls;
    for (const auto& child : node.children)
        calls += scope_calls(*child);
    return calls;
}

// What opening and closing one scope costs here, in nanoseconds: a scope among the
// frame's own, opened many times in a row.
double scope_ns()
{
    korvo::ProfileScope frame("Game::update()");
    constexpr int rounds = 200000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        korvo::ProfileScope scope("Objs::update");
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    return took.count() / rounds;
}

// One frame of the level's logic: every object's update, the task list, the mission,
// the objects map and the counters, as the in-level screen runs it. profiler_share is
// what the profiling scopes opened in a frame cost, of the frame's time.
void BM_LevelFrame(benchmark::State& state)
{
    LevelFolder folder(static_cast<int>(state.range(0)));
    Game game;
    game.create(folder.creator);
    korvo::Profiler::reset();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        game.update(1.0f / 60.0f);
        benchmark::DoNotOptimize(game.objs().data());
    }
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    const double objs = static_cast<double>(game.objs().size());
    state.counters["objs"] = objs;
    for (const auto& node : korvo::Profiler::this_thread().root.children) {
        if (std::strcmp(node->name, "Game::update()") != 0 || node->calls <= 0)
            continue;
        const double scopes = static_cast<double>(scope_calls(*node)) / static_cast<double>(node->calls);
        const double frame_ns = took.count() / static_cast<double>(state.iterations());
        state.counters["scopes_per_frame"] = scopes;
        state.counters["profiler_share"] = scopes * scope_ns() / frame_ns;
    }
    state.counters["ns_per_obj"] =
        benchmark::Counter(objs * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The reference: a pass over the same objects that reads each one's position.
void BM_ObjectsPass(benchmark::State& state)
{
    LevelFolder folder(static_cast<int>(state.range(0)));
    Game game;
    game.create(folder.creator);
    for (auto _ : state) {
        float sum = 0;
        for (const auto& obj : game.objs())
            if (auto* material = dynamic_cast<MaterialObj*>(obj.get()))
                sum += material->position().point.x;
        benchmark::DoNotOptimize(sum);
    }
    const double objs = static_cast<double>(game.objs().size());
    state.counters["objs"] = objs;
    state.counters["ns_per_obj"] =
        benchmark::Counter(objs * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_CreateLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelFrame)->Arg(150)->Arg(300)->Arg(600)->Arg(1200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ObjectsPass)->Arg(150)->Arg(300)->Arg(600)->Arg(1200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveRestoreLevel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveRestoreMemcpy)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
