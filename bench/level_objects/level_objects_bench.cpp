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

struct Level {
    Game game;
    std::shared_ptr<GamePacketSender> sender = std::make_shared<GamePacketSender>();

    Level()
    {
        auto data = std::make_shared<ObjsDataManager::Data>();
        game.set_objs_data_manager(ObjsDataManager(data));
        game.set_action_handler([this](const GameAction& a) {
            sender->send(a);
            if (auto* d = a.data<GameActionData_GamePacketSender>())
                d->sender = sender;
        });
        for (int k = 0; k < 20; ++k) {
            auto kind = std::make_shared<StaticObjData>();
            kind->name = StrDup("kind_" + std::to_string(k));
            kind->states.emplace_back(StrDup("kind_" + std::to_string(k) + "_p"));
            data->objs[kind->name] = kind;
        }
        auto dyn_kind = std::make_shared<DynamicObjData>();
        dyn_kind->name = StrDup("drawer");
        data->objs[dyn_kind->name] = dyn_kind;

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

std::string level_bytes(const Level& level)
{
    korvo::io::MemStream out;
    out.write_header();
    level.game.save_objs(out);
    return out.str();
}

void BM_LevelObjectsRoundTrip(benchmark::State& state)
{
    Level level;
    Game loaded;
    loaded.set_objs_data_manager(level.game.objs_data_manager());
    std::size_t bytes = 0;
    for (auto _ : state) {
        korvo::io::MemStream out;
        out.write_header();
        level.game.save_objs(out);
        korvo::io::MemStream in(out.str());
        in.read_header();
        loaded.load_objs(in);
        bytes = out.mem_buf().size();
        benchmark::DoNotOptimize(loaded.objs().data());
    }
    if (loaded.objs().size() != objects)
        state.SkipWithError("the level did not come back whole");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["record_bytes"] = static_cast<double>(bytes);
}

// The reference: copying the same bytes there and back.
void BM_LevelObjectsMemcpy(benchmark::State& state)
{
    Level level;
    const std::string bytes = level_bytes(level);
    korvo::bench::copy_there_and_back(state, bytes);
}

BENCHMARK(BM_LevelObjectsRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelObjectsMemcpy)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
