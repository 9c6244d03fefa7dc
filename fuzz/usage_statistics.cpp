// The usage statistics file: any bytes load or are refused (logged, kept aside, the
// statistics start empty), and what loads saves and loads back the same.
#include <fstream>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "k/io/stream.h"
#include "engine/usage_statistics.h"

namespace {

namespace engine = korvo::engine;

// Builds a seed in memory: the header first, then the records, through the engine's own writer.
std::string file_bytes(const engine::UsageStatisticsFile& file)
{
    korvo::io::MemStream out;
    out.write_header();
    engine::write_usage_statistics(out, file);
    return out.str();
}

} // namespace

void fuzz_seeds(korvo::fuzz::Seeds& seeds)
{
    engine::UsageStatisticsFile file;
    file.user_id = "0123456789abcdef0123456789abcdef";
    seeds.add("new", file_bytes(file));
    // The same object is filled further, so the second seed keeps the user id of the first and
    // adds counters, queued records and sent ones.
    file.session = 3;
    file.total_time = 4300;
    file.queue = {"session=3&game=0&stime=0&gtime=0&value=#start",
                  "session=3&game=0&stime=12&gtime=0&value=#heatmap&group=menu&location=play&x=1&y=2"};
    file.sent_once = {"#hardware&lx=1920&ly=1080&mem=16384&cores=8&os=6.1", "#hour"};
    seeds.add("waiting records", file_bytes(file));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korvo::fuzz::init_once();
    // Also clears away whatever an earlier input left beside the statistics file.
    korvo::fuzz::clear_scratch_dir();
    const std::string path = (korvo::fuzz::scratch_dir() / "ws.dat").string();
    {
        // The inner scope closes the stream, so all bytes are written out before the load opens
        // the file.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::UsageStatisticsFile first;
    if (!engine::load_usage_statistics(path, first)) {
        // A refusal must leave the object equal to a freshly made one, with no partly read
        // records.
        korvo::fuzz::check(first == engine::UsageStatisticsFile{}, "a refused file leaves records behind");
        return 0;
    }
    // Saves over the input itself, so the next load reads only what the engine wrote.
    korvo::fuzz::check(engine::save_usage_statistics(path, first), "a file that loaded cannot be saved");
    engine::UsageStatisticsFile second;
    korvo::fuzz::check(engine::load_usage_statistics(path, second), "a saved file does not load back");
    korvo::fuzz::check(second == first, "a saved file loads other records");
    return 0;
}
