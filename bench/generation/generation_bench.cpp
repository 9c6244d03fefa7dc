// One new game's level generation per play mode, on a synthetic catalogue of a thousand
// kinds and a marking of two hundred places, doubling both up to eight thousand kinds and
// sixteen hundred places, with twenty task elements, against the work every generator starts with,
// measured in the same run: a copy of the marking, a copy of the catalogue into a name
// pool and one plain pass over the places.
//
// Before timing, every mode generates levels from several seeds and each is checked
// once: every record names a known kind on an offered place that admits it, and a
// maximum bipartite matching between the task's demands and the objects made covers
// every demand (the task can be completed). A mode whose check fails is skipped with
// the reason. The counter "digest" is a hash of the checked levels (kind and place of
// every record, seed by seed): a change that only makes generation faster keeps it.
//
// Run with --benchmark_repetitions=7 (or so) on a machine that others share: the rows
// ending in "_min" are each benchmark's least disturbed repetition.
#include "game/logic/gen/bipartite_matching.h"
#include "game/logic/gen/gen_differences.h"
#include "game/logic/gen/gen_helpers.h"
#include "game/logic/gen/gen_images.h"
#include "game/logic/gen/gen_keys.h"
#include "game/logic/gen/gen_pairs.h"
#include "game/logic/gen/gen_titles.h"
#include "game/logic/tasks/task_element.h"
#include "k/random.h"
#include "tests/game/fixtures/gen/modes_fixture.h"
#include "benchmark_main.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace korvo::game::logic;
using korvo::test::gen::ModesCatalogue;
namespace mbm = korvo::game::logic::maximum_bipartite_matching;
using Flags = korvo::game::logic::IndexedFlags;

constexpr int task_size = 20;
constexpr int scenery_count = 30;
constexpr int seeds_checked = 10;

std::string kind_name(int i)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "kind_%03d", i);
    return buffer;
}
std::string shape(int i) { return "s" + std::to_string(i % 10); }
std::string colour(int i) { return "c" + std::to_string(i % 5); }

struct Size {
    int kinds = 1000;
    int places = 200;
    friend bool operator<(const Size& a, const Size& b)
    {
        return a.kinds != b.kinds ? a.kinds < b.kinds : a.places < b.places;
    }
};

// Of n kinds, the first 85 per cent are ordinary; the next 5 per cent cannot be
// taken, the next 5 per cent are never placed at random and the last 5 per cent are
// inventory items, so the generators' filters have work. Every kind has a title of
// its own and the keys shape (i % 10) and colour (i % 5). Every fourth place admits
// anything, the others ask for one shape. The first scenery_count places of the form
// 5j + 1 carry fixed scenery kinds 500, 501, ...
class World {
public:
    explicit World(Size size_) : size(size_)
    {
        const int n = size.kinds;
        for (int i = 0; i < n; ++i) {
            korvo::test::gen::Look look;
            look.takeable = i < n * 85 / 100 || i >= n * 90 / 100;
            look.randomable = i < n * 90 / 100 || i >= n * 95 / 100;
            look.item = i >= n * 95 / 100;
            m.add(kind_name(i), {shape(i), colour(i)}, look);
        }
        for (int p = 0; p < size.places; ++p) {
            std::set<std::string> keys;
            if (p % 4 != 0)
                keys.insert(shape(p));
            places.push_back(ModesCatalogue::place(p, keys));
        }
        for (int j = 0; j < scenery_count; ++j)
            mark(5 * j + 1, 500 + j);
    }
    // Puts a kind on a place of the marking (the place id is its index).
    void mark(int place, int kind) { places[static_cast<std::size_t>(place)].m_obj_creation_data.obj_name = Name(kind_name(kind)); }

    Size size;
    ModesCatalogue m;
    Places places;
};

const World& base_world(Size size)
{
    static std::map<Size, std::unique_ptr<World>> worlds;
    std::unique_ptr<World>& world = worlds[size];
    if (!world)
        world = std::make_unique<World>(size);
    return *world;
}

// Demands that each need a distinct object made by the generation; empty when a
// matching covers them all, otherwise which demand is left without an object.
class Demands {
public:
    void add(std::string what, std::function<bool(const ObjPlaceData&)> accepts)
    {
        m_what.push_back(std::move(what));
        m_accepts.push_back(std::move(accepts));
    }

    std::string uncovered(const std::vector<ObjPlaceData>& objs) const
    {
        auto graph = std::make_shared<mbm::Graph>(static_cast<std::uint32_t>(m_accepts.size()),
                                                  static_cast<std::uint32_t>(objs.size()));
        for (std::size_t x = 0; x < m_accepts.size(); ++x)
            for (std::size_t y = 0; y < objs.size(); ++y)
                if (m_accepts[x](objs[y]))
                    graph->add_edge(static_cast<int>(x), static_cast<int>(y));
        mbm::Matching matching;
        matching.set_graph(graph);
        matching.compute();
        if (matching.matching_size() == m_accepts.size())
            return {};
        for (std::size_t x = 0; x < m_accepts.size(); ++x)
            if (!matching.is_x_node_in_use(static_cast<int>(x)))
                return "expected an object for every task demand, none left for " + m_what[x] + " (" +
                       std::to_string(matching.matching_size()) + " of " + std::to_string(m_accepts.size()) +
                       " served)";
        return "matching smaller than the demands";
    }

private:
    std::vector<std::string> m_what;
    std::vector<std::function<bool(const ObjPlaceData&)>> m_accepts;
};

// One play mode: its marking, how one level is generated and how the task of a made
// level is stated as demands.
struct Mode {
    explicit Mode(Size size) : world(size) {}
    World world;
    float filling = 50.0f;
    float keep = 50.0f;
    int per_place = 1; // how many records one place may carry (two pictures: two)
    std::function<bool()> check_marking;
    std::function<void(GeneratedObjs&)> generate;
    // Empty when the made objects can complete the task, else what is missing.
    std::function<std::string(const std::vector<ObjPlaceData>&)> task_fault;

    const ObjsDataManager& catalogue() const { return world.m.catalogue; }
};

std::function<bool(const ObjPlaceData&)> has_title(const Mode& mode, std::string title)
{
    return [&mode, title = std::move(title)](const ObjPlaceData& record) {
        const ObjDataPtr obj = mode.catalogue().obj_data(record.obj_name);
        return obj && obj_data_has_title_key(mode.catalogue(), *obj, title);
    };
}

std::unique_ptr<Mode> titles_mode(Size size)
{
    auto mode = std::make_unique<Mode>(size);
    auto gen = std::make_shared<NecessaryObjectsTitles>();
    for (int j = 0; j < task_size; ++j) {
        mode->world.mark(5 * j + 2, j);
        auto element = std::make_shared<TaskElementObjByTitle>();
        element->id = korvo::StrDup(kind_name(j));
        element->set_title_key("objs/" + kind_name(j));
        gen->task_elements.push_back(element);
    }
    gen->num = task_size;
    const Mode& m = *mode;
    auto taken = std::make_shared<Flags>(m.world.places.size(), false);
    mode->check_marking = [gen, &m] { return gen->check_marking(m.catalogue(), m.world.places); };
    mode->generate = [gen, taken, &m](GeneratedObjs& out) {
        gen->generate(out, m.catalogue(), m.world.places, *taken, m.filling, m.keep);
    };
    mode->task_fault = [&m](const std::vector<ObjPlaceData>& objs) {
        Demands d;
        for (int j = 0; j < task_size; ++j)
            d.add("title " + kind_name(j), has_title(m, "objs/" + kind_name(j)));
        return d.uncovered(objs);
    };
    return mode;
}

std::unique_ptr<Mode> keys_mode(Size size)
{
    constexpr int groups = 4;
    auto mode = std::make_unique<Mode>(size);
    auto gen = std::make_shared<NecessaryObjectsKeys>();
    for (int g = 0; g < groups; ++g) {
        KeysGroup group;
        group.title_key = "groups/" + std::to_string(g);
        group.keys.add(shape(g));
        group.keys.add(colour(g));
        group.num = task_size / groups;
        gen->groups.push_back(group);
    }
    const Mode& m = *mode;
    mode->check_marking = [gen, &m] { return gen->check_marking(m.catalogue(), m.world.places); };
    mode->generate = [gen, &m](GeneratedObjs& out) {
        gen->generate(out, m.catalogue(), m.world.places, m.filling, m.keep);
    };
    mode->task_fault = [gen, &m](const std::vector<ObjPlaceData>& objs) {
        Demands d;
        for (const KeysGroup& group : gen->groups)
            for (int i = 0; i < group.num; ++i)
                d.add(group.title_key, [&m, keys = group.keys](const ObjPlaceData& record) {
                    return is_any_state_contain_keys(m.catalogue(), record.obj_name, keys);
                });
        return d.uncovered(objs);
    };
    return mode;
}

// Half of the pictures already stand on the marking; the others must be placed.
std::unique_ptr<Mode> images_mode(Size size)
{
    auto mode = std::make_unique<Mode>(size);
    auto gen = std::make_shared<NecessaryObjectsImages>(0);
    for (int j = 0; j < task_size; ++j) {
        if (j < task_size / 2)
            mode->world.mark(5 * j + 2, 100 + j);
        gen->presentation_names.emplace_back(kind_name(100 + j) + "_look");
    }
    gen->num = task_size;
    const Mode& m = *mode;
    mode->check_marking = [gen, &m] { return gen->check_marking(m.catalogue(), m.world.places); };
    mode->generate = [gen, &m](GeneratedObjs& out) {
        gen->generate(out, m.catalogue(), m.world.places, m.filling, m.keep, false);
    };
    mode->task_fault = [gen, &m](const std::vector<ObjPlaceData>& objs) {
        Demands d;
        for (const Name& look : gen->presentation_names)
            d.add("picture " + look.str(), [&m, look](const ObjPlaceData& record) {
                return obj_has_presentation(m.catalogue(), record.obj_name, look);
            });
        return d.uncovered(objs);
    };
    return mode;
}

// A difference is a place shown in one picture only; the task asks for exactly
// task_size of them.
std::unique_ptr<Mode> differences_mode(Size size)
{
    auto mode = std::make_unique<Mode>(size);
    auto gen = std::make_shared<NecessaryObjectsDifferences>();
    gen->num = task_size;
    mode->filling = 60.0f;
    mode->per_place = 2;
    const Mode& m = *mode;
    mode->check_marking = [gen, &m] { return gen->check_marking(m.catalogue(), m.world.places); };
    mode->generate = [gen, &m](GeneratedObjs& out) {
        gen->generate(out, m.catalogue(), m.world.places, m.filling, m.keep);
    };
    mode->task_fault = [](const std::vector<ObjPlaceData>& objs) -> std::string {
        std::map<int, int> records;
        for (const ObjPlaceData& record : objs)
            ++records[ModesCatalogue::place_id(record)];
        int differences = 0;
        for (const auto& [place, count] : records)
            differences += count == 1 ? 1 : 0;
        if (differences == task_size)
            return {};
        return "expected " + std::to_string(task_size) + " places shown in one picture, got " +
               std::to_string(differences);
    };
    return mode;
}

// Titles mode: a pair is two objects with the pair's title.
std::unique_ptr<Mode> pairs_titles_mode(Size size)
{
    auto mode = std::make_unique<Mode>(size);
    auto gen = std::make_shared<NecessaryObjectsPairs>(pairs_task_mode_titles);
    for (int j = 0; j < task_size; ++j)
        gen->title_keys.push_back("objs/" + kind_name(200 + j));
    gen->num = task_size;
    const Mode& m = *mode;
    mode->check_marking = [gen, &m] { return gen->check_marking(m.catalogue(), m.world.places, false); };
    mode->generate = [gen, &m](GeneratedObjs& out) {
        gen->generate(out, m.catalogue(), m.world.places, m.filling, m.keep, false);
    };
    mode->task_fault = [gen, &m](const std::vector<ObjPlaceData>& objs) {
        Demands d;
        for (const std::string& title : gen->title_keys)
            for (int half = 0; half < 2; ++half)
                d.add(title, has_title(m, title));
        return d.uncovered(objs);
    };
    return mode;
}

// Count mode: any two objects whose titles and keys agree, which in this catalogue
// (a title per kind) means two objects of one kind.
std::unique_ptr<Mode> pairs_count_mode(Size size)
{
    auto mode = std::make_unique<Mode>(size);
    auto gen = std::make_shared<NecessaryObjectsPairs>(pairs_task_mode_num);
    gen->num = task_size;
    const Mode& m = *mode;
    mode->check_marking = [gen, &m] { return gen->check_marking(m.catalogue(), m.world.places, false); };
    mode->generate = [gen, &m](GeneratedObjs& out) {
        gen->generate(out, m.catalogue(), m.world.places, m.filling, m.keep, false);
    };
    mode->task_fault = [](const std::vector<ObjPlaceData>& objs) -> std::string {
        std::map<std::string, int> per_kind;
        for (const ObjPlaceData& record : objs)
            ++per_kind[record.obj_name.str()];
        int pairs = 0;
        for (const auto& [kind, count] : per_kind)
            pairs += count / 2;
        if (pairs >= task_size)
            return {};
        return "expected " + std::to_string(task_size) + " disjoint pairs of one kind, found " +
               std::to_string(pairs);
    };
    return mode;
}

enum ModeId { titles, keys, images, differences, pairs_titles, pairs_count, mode_count };
const char* const mode_names[] = {"titles", "keys", "images", "differences", "pairs_titles", "pairs_count"};

struct Prepared {
    std::unique_ptr<Mode> mode;
    std::string fault; // empty when every checked level was sound
    double objs = 0;   // records per level, averaged over the checked seeds
    std::uint32_t digest = 2166136261u; // FNV-1a over the checked levels' records
};

void add_to_digest(std::uint32_t& digest, std::string_view bytes)
{
    for (char c : bytes) {
        digest ^= static_cast<unsigned char>(c);
        digest *= 16777619u;
    }
}

std::unique_ptr<Mode> make_mode(int id, Size size)
{
    switch (id) {
    case titles: return titles_mode(size);
    case keys: return keys_mode(size);
    case images: return images_mode(size);
    case differences: return differences_mode(size);
    case pairs_titles: return pairs_titles_mode(size);
    default: return pairs_count_mode(size);
    }
}

Prepared& prepared(int id, Size size)
{
    static std::map<std::pair<int, Size>, Prepared> cache;
    auto it = cache.find({id, size});
    if (it != cache.end())
        return it->second;
    Prepared p;
    p.mode = make_mode(id, size);
    const Mode& mode = *p.mode;
    if (!mode.check_marking())
        p.fault = "expected the marking check to pass, it failed";
    std::size_t records = 0;
    for (std::uint32_t seed = 1; p.fault.empty() && seed <= seeds_checked; ++seed) {
        korvo::srand(seed);
        GeneratedObjs out;
        mode.generate(out);
        records += out.objs.size();
        for (const ObjPlaceData& record : out.objs) {
            add_to_digest(p.digest, record.obj_name.view());
            add_to_digest(p.digest, "@" + std::to_string(ModesCatalogue::place_id(record)) + ";");
        }
        add_to_digest(p.digest, "|");
        std::string fault = out.task_list ? mode.world.m.placement_fault(mode.world.places, out.objs, mode.per_place)
                                          : "expected a task list, got none";
        if (fault.empty())
            fault = mode.task_fault(out.objs);
        if (!fault.empty())
            p.fault = std::string(mode_names[id]) + ", seed " + std::to_string(seed) + ": " + fault;
    }
    if (!p.fault.empty())
        std::fprintf(stderr, "%s\n", p.fault.c_str());
    p.objs = static_cast<double>(records) / seeds_checked;
    return cache.emplace(std::make_pair(id, size), std::move(p)).first->second;
}

Size size_of(const benchmark::State& state, int first_arg)
{
    return Size{static_cast<int>(state.range(first_arg)), static_cast<int>(state.range(first_arg + 1))};
}

void label(benchmark::State& state, Size size)
{
    state.counters["kinds"] = size.kinds;
    state.counters["places"] = size.places;
}

void BM_Generate(benchmark::State& state)
{
    const int id = static_cast<int>(state.range(0));
    const Size size = size_of(state, 1);
    const Prepared& p = prepared(id, size);
    state.SetLabel(mode_names[id]);
    if (!p.fault.empty()) {
        state.SkipWithError(p.fault.c_str());
        return;
    }
    korvo::srand(1);
    for (auto _ : state) {
        GeneratedObjs out;
        p.mode->generate(out);
        benchmark::DoNotOptimize(out.objs.data());
    }
    label(state, size);
    state.counters["objs"] = p.objs;
    state.counters["digest"] = p.digest;
}

// Every generator starts from its own copy of the offered places.
void BM_CopyMarking(benchmark::State& state)
{
    const Size size = size_of(state, 0);
    const World& world = base_world(size);
    for (auto _ : state) {
        Places copy = world.places;
        benchmark::DoNotOptimize(copy.data());
    }
    label(state, size);
}

// The pool of catalogue kinds by name that the generators fill from.
void BM_CopyCataloguePool(benchmark::State& state)
{
    const Size size = size_of(state, 0);
    const World& world = base_world(size);
    for (auto _ : state) {
        ObjsPool pool = objs_pool(world.m.catalogue, false);
        benchmark::DoNotOptimize(pool.size());
    }
    label(state, size);
}

// One pass over the places: a marked place's kind looked up, an empty place asked
// whether one kind fits it.
void BM_PlacesPass(benchmark::State& state)
{
    const Size size = size_of(state, 0);
    const World& world = base_world(size);
    const ObjsDataManager& catalogue = world.m.catalogue;
    const ObjDataPtr probe = catalogue.obj_data(Name(kind_name(0)));
    for (auto _ : state) {
        int hits = 0;
        for (const Place& place : world.places) {
            if (!place.obj_name().empty())
                hits += catalogue.obj_data(place.obj_name()) ? 1 : 0;
            else
                hits += obj_fits_place(catalogue, *probe, place) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    label(state, size);
}

} // namespace

void sizes(benchmark::internal::Benchmark* b)
{
    b->Args({1000, 200})->Args({2000, 400})->Args({4000, 800})->Args({8000, 1600});
}
void modes_and_sizes(benchmark::internal::Benchmark* b)
{
    for (int id = 0; id < mode_count; ++id)
        b->Args({id, 1000, 200})->Args({id, 2000, 400})->Args({id, 4000, 800})->Args({id, 8000, 1600});
}

BENCHMARK(BM_CopyMarking)->Apply(korvo::bench::with_least)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyCataloguePool)->Apply(korvo::bench::with_least)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlacesPass)->Apply(korvo::bench::with_least)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Generate)->Apply(korvo::bench::with_least)->Apply(modes_and_sizes)->Unit(benchmark::kMicrosecond);

// Levels are generated under the allocator policy the game sets at start-up.
int main(int argc, char** argv) { return korvo::bench::run_under_game_heap(argc, argv); }
