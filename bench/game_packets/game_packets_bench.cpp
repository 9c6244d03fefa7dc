// Delivering one game action to 1, 10 and 100 subscribers through the packet sender,
// against calling the same handlers from a plain vector of std::function in the same run.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

#include "game/logic/objects/game_packets.h"

namespace {

using namespace korvo::game::logic;

// Every subscriber also listens to a few other ids, so that the sender's lookup is not
// the trivial one of a single id.
constexpr int other_ids[] = {game_action_bad_click, game_action_take_obj, game_action_level_started};

void BM_PacketSender(benchmark::State& state)
{
    const auto subscribers = static_cast<std::size_t>(state.range(0));
    GamePacketSender sender;
    std::vector<GamePacketClient> clients(subscribers);
    long calls = 0;
    for (GamePacketClient& client : clients) {
        client.set_sender(&sender);
        client.subscribe(game_action_foul, [&calls](const GameAction&) { ++calls; });
        for (int id : other_ids)
            client.subscribe(id, [](const GameAction&) {});
    }
    const GameAction action(game_action_foul);
    for (auto _ : state) {
        sender.send(action);
        benchmark::DoNotOptimize(calls);
    }
    if (calls != static_cast<long>(state.iterations() * subscribers))
        state.SkipWithError("a handler was not called");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * subscribers));
}

// The reference: the same handlers called one after the other.
void BM_FunctionLoop(benchmark::State& state)
{
    const auto subscribers = static_cast<std::size_t>(state.range(0));
    long calls = 0;
    std::vector<std::function<void(const GameAction&)>> handlers;
    for (std::size_t i = 0; i < subscribers; ++i)
        handlers.emplace_back([&calls](const GameAction&) { ++calls; });
    const GameAction action(game_action_foul);
    for (auto _ : state) {
        for (const auto& handler : handlers)
            handler(action);
        benchmark::DoNotOptimize(calls);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * subscribers));
}

BENCHMARK(BM_PacketSender)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_FunctionLoop)->Arg(1)->Arg(10)->Arg(100);

} // namespace

BENCHMARK_MAIN();
