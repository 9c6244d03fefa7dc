// Writing and reading a graph of shared objects through an object stream over a memory
// buffer, at 1,000, 10,000 and 100,000 objects, against copying the same bytes with
// memcpy in the same run. Every benchmark reports its time per object ("per_object", in
// seconds). The stream's cost per object is judged against the reference's cost per object in
// the same run: the copy itself costs more per object once the bytes outgrow the caches, so a
// stream's growth from 1,000 to 100,000 objects is read beside the copy's growth.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "k/factory.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "k/log.h"
#include "benchmark_main.h"

namespace korvo::bench {

struct GraphNode : io::Object {
    std::int32_t value = 0;
    float weight = 0.0f;
    std::string name;
    std::shared_ptr<GraphNode> next; // another node of the graph, or none
    void save(io::OStream& out) const override
    {
        io::write_version(out, 0);
        out << value << weight << name << next;
    }
    void load(io::IStream& in) override
    {
        io::read_version(in, 0, "GraphNode");
        in >> value >> weight >> name >> next;
    }
};

Factory<GraphNode> graph_node_factory;

// Half of the nodes are first met through a pointer (an even node points to the node
// after it: its record nests one deep) and the other half hold a reference to a node
// met before, as in a saved level. The graph has no cycle, since a stream refuses a
// record that holds itself.
std::vector<std::shared_ptr<GraphNode>> make_graph(int count)
{
    std::vector<std::shared_ptr<GraphNode>> nodes;
    nodes.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto node = std::make_shared<GraphNode>();
        node->value = i;
        node->weight = static_cast<float>(i) * 0.5f;
        node->name = "node_" + std::to_string(i);
        nodes.push_back(std::move(node));
    }
    for (int i = 0; i < count; ++i) {
        if (i % 2 == 0 && i + 1 < count)
            nodes[i]->next = nodes[i + 1];
        else if (i >= 3)
            nodes[i]->next = nodes[(i * 7919 + 13) % (i - 1)];
    }
    return nodes;
}

std::string written_graph(const std::vector<std::shared_ptr<GraphNode>>& nodes)
{
    io::MemStream out;
    out.write_header();
    io::write_ptr_vector(out, nodes);
    return out.str();
}

void count_objects(benchmark::State& state)
{
    const double objects = static_cast<double>(state.range(0));
    state.counters["objects"] = objects;
    state.counters["per_object"] =
        benchmark::Counter(objects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ObjectStreamWrite(benchmark::State& state)
{
    auto nodes = make_graph(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        io::MemStream out;
        out.write_header();
        io::write_ptr_vector(out, nodes);
        bytes = out.mem_buf().size();
        benchmark::DoNotOptimize(out.mem_buf().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    count_objects(state);
}

void BM_ObjectStreamRead(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string bytes = written_graph(make_graph(count));
    for (auto _ : state) {
        // The bytes come as a reader of a file read whole hands them on: the stream takes
        // the string over. Making the string is not timed.
        state.PauseTiming();
        std::string given = bytes;
        state.ResumeTiming();
        io::MemStream in(std::move(given));
        in.read_header();
        std::vector<std::shared_ptr<GraphNode>> nodes;
        io::read_ptr_vector(in, nodes);
        if (nodes.size() != static_cast<std::size_t>(count) || in.fail())
            state.SkipWithError("the graph did not read back");
        benchmark::DoNotOptimize(nodes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    count_objects(state);
}

// The reference: copying the stream's bytes once.
void BM_MemcpySameBytes(benchmark::State& state)
{
    const std::string bytes = written_graph(make_graph(static_cast<int>(state.range(0))));
    std::vector<char> target(bytes.size());
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    count_objects(state);
}

BENCHMARK(BM_ObjectStreamWrite)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ObjectStreamRead)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpySameBytes)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace korvo::bench

// The game reads its saves under the allocator policy it sets at start-up, and so do these.
int main(int argc, char** argv)
{
    korvo::set_log_levels(korvo::log_kind_error | korvo::log_kind_warning | korvo::log_kind_info, 0);
    return korvo::bench::run_under_game_heap(argc, argv);
}
