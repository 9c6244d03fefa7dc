// Reading the object catalogue for the first time and again (1,000, 2,000 and 8,000
// kinds in the five files) against a bare pugixml parse of the same files, measured in
// the same run; the items rate is kinds per second, flat when the reading grows linearly.
// The first read is measured three times: meeting names the process has pooled already;
// meeting names new to it; and as a start-up meets it, in a process of its own that
// has read nothing yet, against a parse in a process of its own.
//
// Run with --benchmark_repetitions=7 (or so) on a machine that others share: the rows
// ending in "_min" are each benchmark's least disturbed repetition.
#include "game/core/objs_data_reader.h"
#include "data_access/xml_attributes_reader.h"
#include "k/profiler.h"
#include "k/ticks.h"
#include "benchmark_main.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <ctime>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string presentation(const std::string& id, int i)
{
    std::ostringstream out;
    out << "<presentation id=\"" << id << "\" file_name=\"" << id << ".png\" title_key=\"objs/" << id
        << "\" junction_point=\"" << i % 50 << ";" << i % 30 << "\" key0=\"k" << i % 7 << "\" key1=\"k" << i % 11
        << "\"/>";
    return out.str();
}

// The five files for kinds kinds: three fifths static, one fifth each animated and
// compound, with shadows and light sources in the same proportion. Every name and file
// name begins with the prefix: catalogues of different prefixes share no name.
class Catalogue {
public:
    explicit Catalogue(int kinds, const std::string& prefix = {})
    {
        m_folder = fs::temp_directory_path() / ("korvo-bench-catalogue-" + std::to_string(std::random_device()()));
        fs::create_directories(m_folder);
        write("Static.xml", kinds * 3 / 5, [&](std::ostream& out, int i) {
            const std::string name = prefix + "static_" + std::to_string(i);
            out << "<name value=\"" << name << "\"/><group value=\"g" << i % 9 << "\"/><randomable value=\"true\"/>"
                << "<state_0>" << presentation(name, i)
                << "<reactions><reaction_0><event type=\"click\"/><action type=\"set_state\" state_index=\"1\"/>"
                << "</reaction_0></reactions></state_0><state_1>" << presentation(name + "_b", i) << "</state_1>";
        });
        write("Animated.xml", kinds / 5, [&](std::ostream& out, int i) {
            const std::string name = prefix + "animated_" + std::to_string(i);
            out << "<name value=\"" << name << "\"/><state_0>" << presentation(name, i) << "</state_0><AnimatedObj>"
                << "<state0 animation_time=\"1\" obj_new_position_delta=\"1;2\"><presentation file_name=\"" << name
                << "_s0.png\"/><animation file_name=\"" << name << ".anim\"/></state0>"
                << "<state1><presentation file_name=\"" << name << "_s1.png\"/></state1></AnimatedObj>";
        });
        write("Compound.xml", kinds / 5, [&](std::ostream& out, int i) {
            const std::string name = prefix + "compound_" + std::to_string(i);
            out << "<name value=\"" << name << "\"/><state_0>" << presentation(name, i) << "</state_0><CompoundObj>"
                << presentation(name, i) << "<state0 item_obj_name=\"" << prefix << "static_" << i << "\">"
                << presentation(name + "_full", i) << "</state0></CompoundObj>";
        });
        write_flat("shadows.xml", kinds * 3 / 10, [&](std::ostream& out, int i) {
            out << " file_name=\"" << prefix << "shadow_" << i << ".png\" junction_point=\"" << i % 5 << ";1\"";
        });
        write_flat("light_sources.xml", kinds / 50, [&](std::ostream& out, int i) {
            out << " id=\"" << prefix << "light_" << i << "\"";
        });
    }
    ~Catalogue()
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    std::string folder() const { return m_folder.string(); }
    std::string file(const char* name) const { return (m_folder / name).string(); }

private:
    template <class Body>
    void write(const char* name, int count, Body body)
    {
        std::ofstream out(m_folder / name);
        out << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root>\n";
        for (int i = 0; i < count; ++i) {
            out << "<obj" << i << ">";
            body(out, i);
            out << "</obj" << i << ">\n";
        }
        out << "</root>\n";
    }
    template <class Body>
    void write_flat(const char* name, int count, Body body)
    {
        std::ofstream out(m_folder / name);
        out << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root>\n";
        for (int i = 0; i < count; ++i) {
            out << "<obj" << i;
            body(out, i);
            out << "/>\n";
        }
        out << "</root>\n";
    }
    fs::path m_folder;
};

const Catalogue& catalogue(int kinds)
{
    static std::map<int, std::unique_ptr<Catalogue>> made;
    auto& slot = made[kinds];
    if (!slot)
        slot = std::make_unique<Catalogue>(kinds);
    return *slot;
}

void count_kinds(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

const char* const files[] = {"Static.xml", "Animated.xml", "Compound.xml", "shadows.xml", "light_sources.xml"};

// One reader reads the files again and again, as a session's reader does (the game
// keeps one per session): what a reading keeps for the next (index cuts, names met,
// records read in place) is in use from its third reading on, which is nearly every
// timed one.
void BM_CatalogueReread(benchmark::State& state)
{
    const Catalogue& files = catalogue(static_cast<int>(state.range(0)));
    korvo::game::core::ObjsDataReader reader;
    reader.set_folders(files.folder(), files.folder());
    reader.reread(false);
    for (auto _ : state) {
        reader.reread(false);
        benchmark::DoNotOptimize(reader.data()->objs.size());
    }
    state.counters["kinds"] = static_cast<double>(reader.data()->objs.size());
    count_kinds(state);
}
BENCHMARK(BM_CatalogueReread)->Apply(korvo::bench::with_least)->Arg(1000)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// What start-up pays: a new reader reads the files once, with nothing kept from an
// earlier reading but the names the process has pooled already. Letting the catalogue
// go is not timed: the game does that on the way out.
void BM_CatalogueFirstRead(benchmark::State& state)
{
    const Catalogue& files = catalogue(static_cast<int>(state.range(0)));
    std::size_t kinds = 0;
    for (auto _ : state) {
        auto reader = std::make_unique<korvo::game::core::ObjsDataReader>();
        reader->set_folders(files.folder(), files.folder());
        reader->reread(false);
        kinds = reader->data()->objs.size();
        benchmark::DoNotOptimize(kinds);
        state.PauseTiming();
        reader.reset();
        state.ResumeTiming();
    }
    state.counters["kinds"] = static_cast<double>(kinds);
    count_kinds(state);
}
BENCHMARK(BM_CatalogueFirstRead)->Apply(korvo::bench::with_least)->Arg(1000)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// The parse of the five files with pugixml and nothing else.
void parse_files(const Catalogue& catalogue_files)
{
    for (const char* name : files) {
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_file(catalogue_files.file(name).c_str()));
    }
}

// The first read as a start-up pays it in full: every name of the files is new to the
// process, so each is added to the pool rather than found there. Each iteration writes
// catalogue files of its own (untimed), whose names no earlier one has pooled. Pooled
// names are never freed, so the pool grows by the names of every iteration before
// (about 4.4 per kind), and its table is larger than a start-up's: the iterations are
// few. The counter parse_ratio is the read over a bare parse of the same files, both in
// processor time over the same iterations.
void BM_CatalogueFirstReadNewNames(benchmark::State& state)
{
    static int catalogues_made = 0;
    const int kinds = static_cast<int>(state.range(0));
    std::size_t read = 0;
    double read_seconds = 0;
    double parse_seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto made = std::make_unique<Catalogue>(kinds, "n" + std::to_string(++catalogues_made) + "_");
        parse_files(*made); // as the reference's repeated parses, it times one with the files read before
        const std::clock_t parse_start = std::clock();
        parse_files(*made);
        parse_seconds += static_cast<double>(std::clock() - parse_start) / CLOCKS_PER_SEC;
        const std::clock_t read_start = std::clock();
        state.ResumeTiming();
        auto reader = std::make_unique<korvo::game::core::ObjsDataReader>();
        reader->set_folders(made->folder(), made->folder());
        reader->reread(false);
        read = reader->data()->objs.size();
        benchmark::DoNotOptimize(read);
        state.PauseTiming();
        read_seconds += static_cast<double>(std::clock() - read_start) / CLOCKS_PER_SEC;
        reader.reset();
        made.reset();
        state.ResumeTiming();
    }
    state.counters["kinds"] = static_cast<double>(read);
    state.counters["parse_ratio"] = parse_seconds > 0 ? read_seconds / parse_seconds : 0;
    count_kinds(state);
}

// The reference: parsing the same files with pugixml and nothing else.
void BM_PugixmlParseOnly(benchmark::State& state)
{
    const Catalogue& catalogue_files = catalogue(static_cast<int>(state.range(0)));
    for (auto _ : state)
        parse_files(catalogue_files);
    count_kinds(state);
}
BENCHMARK(BM_PugixmlParseOnly)->Apply(korvo::bench::with_least)->Arg(1000)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// The floor of any reader that builds on the parsed tree: the same parse, then one walk
// over every element in document order taking each attribute's value into a string of
// its own, as a record's field would. What the catalogue's first read is measured
// against: its own lookups, names and records come on top of this.
void copy_values_below(const pugi::xml_node& parent)
{
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        for (pugi::xml_attribute a = child.first_attribute(); a; a = a.next_attribute()) {
            std::string value(a.value());
            benchmark::DoNotOptimize(value.data());
        }
        copy_values_below(child);
    }
}

void BM_PugixmlParseAndCopyValues(benchmark::State& state)
{
    const Catalogue& catalogue_files = catalogue(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (const char* name : files) {
            pugi::xml_document document;
            benchmark::DoNotOptimize(document.load_file(catalogue_files.file(name).c_str()));
            copy_values_below(document);
        }
    }
    count_kinds(state);
}
BENCHMARK(BM_PugixmlParseAndCopyValues)->Apply(korvo::bench::with_least)->Arg(1000)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// The share of the flat reader: the same files loaded into key maps only.
void BM_FlatReaderLoadOnly(benchmark::State& state)
{
    const Catalogue& catalogue_files = catalogue(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (const char* name : files) {
            korvo::engine::XmlAttributesReader reader;
            benchmark::DoNotOptimize(reader.load(catalogue_files.file(name)));
        }
    }
    count_kinds(state);
}
BENCHMARK(BM_FlatReaderLoadOnly)->Apply(korvo::bench::with_least)->Arg(2000)->Unit(benchmark::kMillisecond);

// The reader the catalogue uses: the same files parsed and indexed for lookups in the
// tree, without the flat copy.
void BM_TreeReaderLoadOnly(benchmark::State& state)
{
    const Catalogue& catalogue_files = catalogue(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (const char* name : files) {
            korvo::engine::XmlAttributesReader reader;
            benchmark::DoNotOptimize(reader.load_tree(catalogue_files.file(name)));
        }
    }
    count_kinds(state);
}
BENCHMARK(BM_TreeReaderLoadOnly)->Apply(korvo::bench::with_least)->Arg(1000)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// What one start-up pays, each in a process of its own: this program is started
// again (see main) to read the catalogue once, or to parse its files once for the
// reference, in a heap and a name pool that hold nothing yet, as a game that has just
// started. The child reports the processor time of that alone; starting it is not
// counted. The counter parse_ratio is the read over the parse, each the mean of as many
// children.
const char* const child_flag = "--catalogue-child";

double child_seconds(const Catalogue& catalogue_files, const char* job)
{
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    const std::string folder = catalogue_files.folder();
    char* const arguments[] = {const_cast<char*>("bench_catalogue"), const_cast<char*>(child_flag),
                               const_cast<char*>(job), const_cast<char*>(folder.c_str()), nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    double seconds = 0;
    if (spawned != 0 || ::read(pipe_ends[0], &seconds, sizeof seconds) != sizeof seconds)
        seconds = 0;
    close(pipe_ends[0]);
    if (spawned == 0)
        waitpid(child, nullptr, 0);
    return seconds;
}

// The child's work: "read" or "parse" the catalogue in the folder, writing the
// processor time it took to standard output.
int run_child(const std::string& job, const std::string& folder)
{
    platform::keep_freed_memory();
    // What a game has done before it reads its catalogue, and does once per process:
    // the precise clock is measured at its first reading (a thread timing the
    // processor's counter for about a millisecond), and the profiler times its own
    // scopes at its first one on a thread. The reader's profiled scopes would otherwise
    // pay both here.
    benchmark::DoNotOptimize(korvo::ticks_now());
    {
        const korvo::ProfileScope first("catalogue benchmark child");
    }
    timespec start{}, end{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    if (job == "read") {
        korvo::game::core::ObjsDataReader reader;
        reader.set_folders(folder, folder);
        reader.reread(false);
        benchmark::DoNotOptimize(reader.data()->objs.size());
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    } else {
        for (const char* name : files) {
            pugi::xml_document document;
            benchmark::DoNotOptimize(document.load_file((fs::path(folder) / name).c_str()));
        }
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    }
    const double seconds =
        static_cast<double>(end.tv_sec - start.tv_sec) + 1e-9 * static_cast<double>(end.tv_nsec - start.tv_nsec);
    return write(STDOUT_FILENO, &seconds, sizeof seconds) == sizeof seconds ? 0 : 1;
}

void BM_CatalogueFirstReadFreshProcess(benchmark::State& state)
{
    const Catalogue& catalogue_files = catalogue(static_cast<int>(state.range(0)));
    parse_files(catalogue_files); // the files in the system's cache, as for the others
    double read_seconds = 0;
    double parse_seconds = 0;
    for (auto _ : state) {
        const double read = child_seconds(catalogue_files, "read");
        const double parse = child_seconds(catalogue_files, "parse");
        if (read <= 0 || parse <= 0) {
            state.SkipWithError("the child reading the catalogue failed");
            break;
        }
        state.SetIterationTime(read);
        read_seconds += read;
        parse_seconds += parse;
    }
    state.counters["parse_ms"] = 1000 * parse_seconds / static_cast<double>(state.iterations());
    state.counters["parse_ratio"] = parse_seconds > 0 ? read_seconds / parse_seconds : 0;
    count_kinds(state);
}
BENCHMARK(BM_CatalogueFirstReadFreshProcess)->Apply(korvo::bench::with_least)->Arg(1000)->Arg(2000)->Arg(8000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Last, since it grows the pool the others look names up in; a fixed count of
// iterations per size keeps that growth bounded.
BENCHMARK(BM_CatalogueFirstReadNewNames)->Apply(korvo::bench::with_least)->Arg(1000)->Iterations(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogueFirstReadNewNames)->Apply(korvo::bench::with_least)->Arg(2000)->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogueFirstReadNewNames)->Apply(korvo::bench::with_least)->Arg(8000)->Iterations(4)->Unit(benchmark::kMillisecond);

} // namespace

// The catalogue is read under the allocator policy the game sets at start-up.
// A child started by the fresh-process benchmark does its one job instead.
int main(int argc, char** argv)
{
    if (argc == 4 && std::string_view(argv[1]) == child_flag)
        return run_child(argv[2], argv[3]);
    return korvo::bench::run_under_game_heap(argc, argv);
}
