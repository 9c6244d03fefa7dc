// The marking checks' bipartite matching (one augmenting search per demand) against a
// Hopcroft-Karp written here and Boost Graph's Edmonds matching, on the same random
// graphs: demands (task elements) on one side, marked places on the other, each demand
// fitting a random tenth of the places, plus a sparse square graph where almost every
// node must be matched. Set-up checks that all three find the same matching size.
#include "game/logic/gen/bipartite_matching.h"
#include "k/random.h"

#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/max_cardinality_matching.hpp>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <queue>
#include <vector>

namespace {

namespace mbm = korvo::game::logic::maximum_bipartite_matching;

// A random graph's size: x demands, y places, and degree, the number of distinct places that each
// demand fits. The degree must not exceed y, or make_graph would look for a further unused place
// forever.
struct Shape {
    int x;
    int y;
    int degree;
};

// The seed comes from the shape alone, so a shape gives the same graph in every run: {20, 200, 20}
// seeds with 20 * 7919 + 200 * 31 + 20 = 164600.
mbm::GraphPtr make_graph(const Shape& s)
{
    korvo::Random rng(static_cast<std::uint32_t>(s.x * 7919 + s.y * 31 + s.degree));
    auto g = std::make_shared<mbm::Graph>(static_cast<std::uint32_t>(s.x), static_cast<std::uint32_t>(s.y));
    std::vector<char> used(static_cast<std::size_t>(s.y));
    for (int x = 0; x < s.x; ++x) {
        std::fill(used.begin(), used.end(), 0);
        std::vector<int> row;
        // A place drawn twice for the same demand is thrown away and drawn again, so each row ends
        // with exactly degree distinct places.
        while (static_cast<int>(row.size()) < s.degree) {
            // Two draws are joined, one of them shifted up by 15 bits, before the remainder brings
            // the value into 0 to y - 1. The arithmetic is unsigned, so the index can't be
            // negative.
            const int y = static_cast<int>((static_cast<unsigned>(rng.next()) << 15 | static_cast<unsigned>(rng.next())) %
                                           static_cast<unsigned>(s.y));
            if (!used[static_cast<std::size_t>(y)]) {
                used[static_cast<std::size_t>(y)] = 1;
                row.push_back(y);
            }
        }
        std::sort(row.begin(), row.end()); // the builders add places in ascending order
        for (int y : row)
            g->add_edge(x, y);
    }
    return g;
}

// Hopcroft-Karp: layered breadth-first search from every free x node, then
// vertex-disjoint shortest augmenting paths by depth-first search.
class HopcroftKarp {
public:
    // Only a reference is kept, so the graph must outlive the object.
    explicit HopcroftKarp(const mbm::Graph& g) : m_g(g) {}

    // Works in phases: bfs sets the distances, then dfs is tried from each x still free, and each
    // success adds one pair. When bfs reaches no free y, no augmenting path is left and the
    // matching is maximum.
    int run()
    {
        const std::size_t nx = m_g.x_count;
        m_x_match.assign(nx, -1);
        m_y_match.assign(m_g.y_count, -1);
        m_dist.assign(nx, 0);
        m_it.assign(nx, 0);
        int size = 0;
        while (bfs()) {
            // The distances are new in each phase, so edges given up in the last one may be usable
            // again.
            std::fill(m_it.begin(), m_it.end(), 0);
            for (std::size_t x = 0; x < nx; ++x)
                if (m_x_match[x] < 0 && dfs(static_cast<int>(x)))
                    ++size;
        }
        return size;
    }

private:
    static constexpr int inf = std::numeric_limits<int>::max();

    // Gives each reachable x its distance from the nearest free x, counted in matched pairs
    // crossed, and tells whether a free y was met. It goes on after the first free y, so the
    // distances cover all that can be reached.
    bool bfs()
    {
        m_queue.clear();
        for (std::size_t x = 0; x < m_x_match.size(); ++x) {
            // Here inf means not visited yet; it also keeps dfs out of nodes that the search never
            // reaches.
            m_dist[x] = m_x_match[x] < 0 ? 0 : inf;
            if (m_x_match[x] < 0)
                m_queue.push_back(static_cast<int>(x));
        }
        bool found = false;
        // Walked by index because the loop appends to the vector, which may move its storage.
        for (std::size_t head = 0; head < m_queue.size(); ++head) {
            const int x = m_queue[head];
            for (int y : m_g.adjacency[static_cast<std::size_t>(x)]) {
                const int x2 = m_y_match[static_cast<std::size_t>(y)];
                if (x2 < 0)
                    found = true;
                else if (m_dist[static_cast<std::size_t>(x2)] == inf) {
                    m_dist[static_cast<std::size_t>(x2)] = m_dist[static_cast<std::size_t>(x)] + 1;
                    m_queue.push_back(x2);
                }
            }
        }
        return found;
    }

    // Finds a place for x, moving the present owner of a place elsewhere if need be. Say x0 is
    // free and fits only y0, which x1 holds, and x1 also fits y1: dfs(0) calls dfs(1), which takes
    // y1, and then x0 takes y0.
    bool dfs(int x)
    {
        const auto& adj = m_g.adjacency[static_cast<std::size_t>(x)];
        // The reference moves the node's entry in m_it, so an edge that failed is not tried again
        // in this phase.
        for (std::size_t& i = m_it[static_cast<std::size_t>(x)]; i < adj.size(); ++i) {
            const int y = adj[i];
            const int x2 = m_y_match[static_cast<std::size_t>(y)];
            if (x2 < 0 || (m_dist[static_cast<std::size_t>(x2)] == m_dist[static_cast<std::size_t>(x)] + 1 && dfs(x2))) {
                // Written only after the deeper call has given the old owner another place, so no
                // y is left with two owners.
                m_x_match[static_cast<std::size_t>(x)] = y;
                m_y_match[static_cast<std::size_t>(y)] = x;
                return true;
            }
        }
        // A dead end for the rest of the phase: no caller's distance plus one equals inf, so the
        // node is not entered again.
        m_dist[static_cast<std::size_t>(x)] = inf;
        return false;
    }

    const mbm::Graph& m_g;
    std::vector<int> m_x_match;
    std::vector<int> m_y_match;
    std::vector<int> m_dist;
    std::vector<std::size_t> m_it;
    std::vector<int> m_queue;
};

using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS>;
using BoostVertex = boost::graph_traits<BoostGraph>::vertex_descriptor;

// Boost numbers all vertices in one range, so place y becomes vertex x_count + y: with 20 demands,
// place 0 is vertex 20.
BoostGraph to_boost(const mbm::Graph& g)
{
    BoostGraph b(g.x_count + g.y_count);
    for (std::uint32_t x = 0; x < g.x_count; ++x)
        for (int y : g.adjacency[x])
            boost::add_edge(x, g.x_count + static_cast<std::uint32_t>(y), b);
    return b;
}

// The mate vector needs one entry per vertex and is overwritten; the result counts pairs, not
// matched vertices.
std::size_t boost_matching(const BoostGraph& b, std::vector<BoostVertex>& mate)
{
    boost::edmonds_maximum_cardinality_matching(b, &mate[0]);
    return boost::matching_size(b, &mate[0]);
}

// A new Matching for each call, so no earlier result shortens the search.
std::size_t ours(const mbm::GraphPtr& g)
{
    mbm::Matching m;
    m.set_graph(g);
    m.compute();
    return m.matching_size();
}

const Shape shapes[] = {
    {20, 200, 20},     // a usual level: twenty task elements over two hundred places
    {100, 1000, 100},
    {400, 4000, 400},
    {1000, 1000, 4},   // square and sparse: long augmenting paths
    {4000, 4000, 4},
};

struct Prepared {
    mbm::GraphPtr graph;
    BoostGraph boost_graph;
    std::size_t size = 0;
    bool agree = false;
};

// The benchmark library may call a function several times while it settles the iteration count;
// the cache builds and checks each shape once. References into a std::map stay valid as other
// shapes are added.
const Prepared& prepared(int index)
{
    static std::map<int, Prepared> cache;
    auto it = cache.find(index);
    if (it != cache.end())
        return it->second;
    Prepared p;
    p.graph = make_graph(shapes[index]);
    p.boost_graph = to_boost(*p.graph);
    const std::size_t a = ours(p.graph);
    const std::size_t b = static_cast<std::size_t>(HopcroftKarp(*p.graph).run());
    std::vector<BoostVertex> mate(boost::num_vertices(p.boost_graph));
    const std::size_t c = boost_matching(p.boost_graph, mate);
    p.size = a;
    // Only the sizes are compared, since maximum matchings can differ in their pairs.
    p.agree = a == b && b == c;
    if (!p.agree)
        std::fprintf(stderr, "matching sizes differ on %dx%d: ours %zu, Hopcroft-Karp %zu, Boost %zu\n",
                     shapes[index].x, shapes[index].y, a, b, c);
    return cache.emplace(index, std::move(p)).first->second;
}

void label(benchmark::State& state, const Prepared& p)
{
    const Shape& s = shapes[state.range(0)];
    state.counters["x"] = s.x;
    state.counters["y"] = s.y;
    state.counters["edges"] = static_cast<double>(s.x) * s.degree;
    state.counters["matched"] = static_cast<double>(p.size);
}

void BM_Ours(benchmark::State& state)
{
    const Prepared& p = prepared(static_cast<int>(state.range(0)));
    if (!p.agree) {
        state.SkipWithError("matching sizes differ");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ours(p.graph));
    label(state, p);
}

void BM_HopcroftKarp(benchmark::State& state)
{
    const Prepared& p = prepared(static_cast<int>(state.range(0)));
    if (!p.agree) {
        state.SkipWithError("matching sizes differ");
        return;
    }
    // The object is built inside the loop, so allocating its arrays is part of the time.
    for (auto _ : state)
        benchmark::DoNotOptimize(HopcroftKarp(*p.graph).run());
    label(state, p);
}

void BM_BoostEdmonds(benchmark::State& state)
{
    const Prepared& p = prepared(static_cast<int>(state.range(0)));
    if (!p.agree) {
        state.SkipWithError("matching sizes differ");
        return;
    }
    // Allocated once, outside the timed loop, as is the converted graph.
    std::vector<BoostVertex> mate(boost::num_vertices(p.boost_graph));
    for (auto _ : state)
        benchmark::DoNotOptimize(boost_matching(p.boost_graph, mate));
    label(state, p);
}

// DenseRange includes its upper end, hence the minus one below: five shapes give the arguments 0
// to 4.
constexpr int shape_count = static_cast<int>(sizeof(shapes) / sizeof(shapes[0]));

} // namespace

BENCHMARK(BM_Ours)->DenseRange(0, shape_count - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HopcroftKarp)->DenseRange(0, shape_count - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoostEdmonds)->DenseRange(0, shape_count - 1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
