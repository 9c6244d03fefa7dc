// Level markings (the places file of a level): what reads cleanly is written again, and
// that copy reads back and writes the very same bytes.
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "game/logic/level/level_marking_data.h"
#include "k/exception.h"
#include "k/io/stream.h"

namespace {

using namespace korvo;

// The marking's bytes, or empty when the read failed.
std::string settle(const std::string& bytes)
{
    io::MemStream in(bytes);
    game::logic::LevelMarkingData marking;
    try {
        in.read_header();
        marking.load_user_marking(in);
    } catch (const std::exception&) {
        return {};
    }
    if (in.fail())
        return {};
    io::MemStream out;
    out.write_header();
    marking.write_user_marking(out);
    return out.str();
}

} // namespace

void fuzz_seeds(fuzz::Seeds& seeds)
{
    seeds.add_tree(fuzz::sample_data_dir() / "Logic" / "levels", {".dat"});
    seeds.add_tree(fuzz::fixtures_dir(), {".dat"});
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    const std::string first = settle(std::string(reinterpret_cast<const char*>(data), size));
    if (first.empty())
        return 0;
    const std::string second = settle(first);
    fuzz::check(!second.empty(), "a written marking does not read back");
    fuzz::check(settle(second) == second, "a written marking does not settle");
    return 0;
}
