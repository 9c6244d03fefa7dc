// Writing and reading a graph of 10,000 shared objects through an object stream over a
// memory buffer, against copying the same number of bytes with memcpy in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "k/factory.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "k/log.h"

namespace korvo::bench {

struct GraphNode : io::Object {
    std::int32_t value = 0;
    float weight = 0.0f;
    std::string name;
    std::shared_ptr<GraphNode> next; // another node of the graph: most are shared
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

constexpr int node_count = 10000;

std::vector<std::shared_ptr<GraphNode>> make_graph()
{
    std::vector<std::shared_ptr<GraphNode>> nodes;
    nodes.reserve(node_count);
    for (int i = 0; i < node_count; ++i) {
        auto node = std::make_shared<GraphNode>();
        node->value = i;
        node->weight = static_cast<float>(i) * 0.5f;
        node->name = "node_" + std::to_string(i);
        nodes.push_back(std::move(node));
    }
    // Each node points to a node further on, so that a node is first met through a
    // pointer (its record) or through the list (a reference), as in a saved level.
    for (int i = 0; i < node_count; ++i)
        nodes[i]->next = nodes[(i * 7919 + 13) % node_count];
    return nodes;
}

std::string written_graph(const std::vector<std::shared_ptr<GraphNode>>& nodes)
{
    io::MemStream out;
    out.write_header();
    io::write_ptr_vector(out, nodes);
    return out.str();
}

void BM_ObjectStreamWrite(benchmark::State& state)
{
    auto nodes = make_graph();
    std::size_t bytes = 0;
    for (auto _ : state) {
        io::MemStream out;
        out.write_header();
        io::write_ptr_vector(out, nodes);
        bytes = out.mem_buf().size();
        benchmark::DoNotOptimize(out.mem_buf().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["objects"] = node_count;
}
BENCHMARK(BM_ObjectStreamWrite)->Unit(benchmark::kMicrosecond);

void BM_ObjectStreamRead(benchmark::State& state)
{
    const std::string bytes = written_graph(make_graph());
    for (auto _ : state) {
        io::MemStream in(bytes);
        in.read_header();
        std::vector<std::shared_ptr<GraphNode>> nodes;
        io::read_ptr_vector(in, nodes);
        if (nodes.size() != node_count || in.fail())
            state.SkipWithError("the graph did not read back");
        benchmark::DoNotOptimize(nodes.data());
        // Break the cycles so that the graph is freed inside the timing, as a real load
        // would free the previous level.
        for (auto& n : nodes)
            n->next.reset();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["objects"] = node_count;
}
BENCHMARK(BM_ObjectStreamRead)->Unit(benchmark::kMicrosecond);

// The reference: copying the stream's bytes once.
void BM_MemcpySameBytes(benchmark::State& state)
{
    const std::string bytes = written_graph(make_graph());
    std::vector<char> target(bytes.size());
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMicrosecond);

} // namespace korvo::bench

int main(int argc, char** argv)
{
    korvo::set_log_levels(korvo::log_kind_error | korvo::log_kind_warning | korvo::log_kind_info, 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
