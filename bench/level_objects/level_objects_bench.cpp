// Saving and loading the objects of a level with 300 objects through an object stream,
// against copying the same bytes in the same run.
#include <benchmark/benchmark.h>

#include "memcpy_reference.h"

#include <cstring>
#include <memory>
#include <string>

#include "game/logic/game/game.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/objects/kinds.h"
#include "k/io/stream.h"

namespace {

using namespace korvo::game::logic;
using korvo::StrDup;

constexpr int objects = 300;

// A game with a packet sender of its own, as the in-level screen gives it one.
struct SendingGame {
    Game game;
    std::shared_ptr<GamePacketSender> sender = std::make_shared<GamePacketSender>();

    SendingGame()
    {
        game.set_action_handler([this](const GameAction& a) {
            sender->send(a);
            if (auto* d = a.data<GameActionData_GamePacketSender>())
                d->sender = sender;
        });
    }
    SendingGame(const SendingGame&) = delete;
    SendingGame& operator=(const SendingGame&) = delete;
};

// Every kind's look is in the catalogue, so that neither side logs a missing one and the
// run measures the record alone.
struct Level : SendingGame {
    Level()
    {
        auto data = std::make_shared<ObjsDataManager::Data>();
        game.set_objs_data_manager(ObjsDataManager(data));
        auto add_look = [&data](const std::string& id) {
            auto look = std::make_shared<PresentationData>();
            look->id = StrDup(id);
            data->presentations[look->id] = look;
        };
        for (int k = 0; k < 20; ++k) {
            auto kind = std::make_shared<StaticObjData>();
            kind->name = StrDup("kind_" + std::to_string(k));
            kind->states.emplace_back(StrDup("kind_" + std::to_string(k) + "_p"));
            add_look(kind->states.back().presentation_name.str());
            data->objs[kind->name] = kind;
        }
        auto dyn_kind = std::make_shared<DynamicObjData>();
        dyn_kind->name = StrDup("drawer");
        data->objs[dyn_kind->name] = dyn_kind;
        add_look("drawer_p");

        // Ten dynamic objects, each with children that name it as their parent.
        for (int d = 0; d < 10; ++d) {
            DynObjInfo info;
            info.name = dyn_kind->name;
            info.id = "drawer_" + std::to_string(d);
            for (int s = 0; s < 3; ++s) {
                DynObjStateData state;
                state.name = StrDup("drawer_p");
                state.position = Position(0, 0, Point2F(float(d * 50), float(s * 10)), d, true);
                state.movement.positions.push_back({0.0f, state.position.point});
                state.movement.positions.push_back({1.0f, state.position.point + Point2F(30, 0)});
                info.states.push_back(state);
            }
            auto obj = std::make_shared<DynamicObj>();
            obj->set_from_info(info);
            game.add_obj(obj);
        }
        for (int i = 0; game.objs().size() < objects; ++i) {
            ObjPlaceData place;
            place.obj_name = StrDup("kind_" + std::to_string(i % 20));
            place.second_name = StrDup("place_" + std::to_string(i));
            const Position p(0, i % 3, Point2F(float(i % 40) * 25, float(i / 40) * 50), i % 50, true);
            place.positions = {p};
            if (i % 3 == 0) {
                place.parent_id = "drawer_" + std::to_string(i % 10);
                place.positions = {p, p, p};
            }
            create_obj_by_place_data(game, place);
        }
    }
};

std::string level_bytes(const Game& game)
{
    korvo::io::MemStream out;
    out.write_header();
    game.save_objs(out);
    return out.str();
}

// The objects read back must save the same bytes, or the run measured a wrong load.
void check_same_record(benchmark::State& state, const Level& level, const Game& loaded)
{
    if (loaded.objs().size() != objects)
        state.SkipWithError("the level did not come back whole");
    else if (level_bytes(loaded) != level_bytes(level.game))
        state.SkipWithError("the level came back different");
}

// One memory stream for the whole run, as a save file keeps its buffer: each round
// starts it empty, with nothing registered, so that the run measures the record and not
// the kernel supplying fresh pages for a new buffer (whose cost also swings with the
// allocator's history in the process).
class ReusedStream {
public:
    korvo::io::MemStream& empty_for_writing()
    {
        m_stream.mem_buf().clear();
        m_stream.reset();
        m_stream.clear();
        return m_stream;
    }
    // Back to the first byte written, with nothing registered.
    korvo::io::MemStream& rewound_for_reading()
    {
        m_stream.reset();
        m_stream.clear();
        m_stream.seekg(0);
        return m_stream;
    }

private:
    korvo::io::MemStream m_stream;
};

// The level to save and the game it is restored into, which reads the same catalogue.
struct SavedAndRestored {
    Level level;
    SendingGame restored;
    Game& loaded = restored.game;

    SavedAndRestored() { loaded.set_objs_data_manager(level.game.objs_data_manager()); }

    void save(korvo::io::MemStream& out)
    {
        out.write_header();
        level.game.save_objs(out);
    }
    void restore(korvo::io::MemStream& in)
    {
        in.read_header();
        loaded.load_objs(in);
        benchmark::DoNotOptimize(loaded.objs().data());
    }
    void check(benchmark::State& state) const { check_same_record(state, level, loaded); }
};

// The record written into a memory stream and read back from the same bytes: the save
// and restore that the memcpy reference copies there and back.
void BM_LevelObjectsRoundTrip(benchmark::State& state)
{
    SavedAndRestored pair;
    ReusedStream reused;
    std::size_t bytes = 0;
    for (auto _ : state) {
        korvo::io::MemStream& out = reused.empty_for_writing();
        pair.save(out);
        bytes = out.mem_buf().size();
        korvo::io::MemStream& in = reused.rewound_for_reading();
        pair.restore(in);
    }
    pair.check(state);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["record_bytes"] = static_cast<double>(bytes);
}

// The same in fresh streams: the record written into a new one, its bytes copied out and
// into a second new one to be read (two more copies, and fresh pages for each buffer).
void BM_LevelObjectsRoundTripFreshStreams(benchmark::State& state)
{
    SavedAndRestored pair;
    for (auto _ : state) {
        korvo::io::MemStream out;
        pair.save(out);
        korvo::io::MemStream in(out.str());
        pair.restore(in);
    }
    pair.check(state);
}

// The two halves of the round trip apart, in the reused stream.
void BM_LevelObjectsSave(benchmark::State& state)
{
    SavedAndRestored pair;
    ReusedStream reused;
    std::size_t bytes = 0;
    for (auto _ : state) {
        korvo::io::MemStream& out = reused.empty_for_writing();
        pair.save(out);
        bytes = out.mem_buf().size();
        benchmark::DoNotOptimize(out.mem_buf().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_LevelObjectsLoad(benchmark::State& state)
{
    SavedAndRestored pair;
    ReusedStream reused;
    korvo::io::MemStream& out = reused.empty_for_writing();
    pair.save(out);
    const std::size_t bytes = out.mem_buf().size();
    for (auto _ : state) {
        korvo::io::MemStream& in = reused.rewound_for_reading();
        pair.restore(in);
    }
    pair.check(state);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// The reference: copying the same bytes there and back.
void BM_LevelObjectsMemcpy(benchmark::State& state)
{
    Level level;
    const std::string bytes = level_bytes(level.game);
    korvo::bench::copy_there_and_back(state, bytes);
}

BENCHMARK(BM_LevelObjectsRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelObjectsRoundTripFreshStreams)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelObjectsSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelObjectsLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelObjectsMemcpy)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
