// The results file: a store that reads is written again, and that copy reads back and
// writes the very same bytes.
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "game/core/campaign/results.h"
#include "k/io/stream.h"

namespace {

using namespace korvo;
namespace core = game::core;

// The store written again; empty when the read failed.
std::string settle(const std::string& bytes)
{
    core::ResultsManager results("", 10);
    io::MemStream in(bytes);
    in.exceptions(io::Stream::badbit | io::Stream::failbit);
    try {
        results.read_store(in);
    } catch (const std::exception&) {
        return {};
    }
    io::MemStream out;
    results.write_store(out);
    return out.str();
}

} // namespace

void fuzz_seeds(fuzz::Seeds& seeds)
{
    core::register_result_factories();
    core::ResultsManager results("", 10);
    results.add(std::make_shared<core::ScoreLevelResult>(StrDup("Anna"), StrDup("0;1"), 40));
    results.add(std::make_shared<core::ScoreLevelResult>(StrDup("Bob"), StrDup("0;1"), 30));
    results.add(std::make_shared<core::ScoreLevelResult>(StrDup("Anna"), StrDup("2;5"), 10));
    io::MemStream out;
    results.write_store(out);
    seeds.add("levels", out.str());
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    core::register_result_factories();
    const std::string first = settle(std::string(reinterpret_cast<const char*>(data), size));
    if (first.empty())
        return 0;
    const std::string second = settle(first);
    fuzz::check(!second.empty(), "a written store does not read back");
    fuzz::check(second == first, "a written store reads back different");
    return 0;
}
