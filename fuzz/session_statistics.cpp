// The session's statistics (the whole session's and each player's): what reads is
// written again, and that copy must read back and write the very same bytes.
#include <memory>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "game/core/campaign/session.h"
#include "game/core/campaign/profiles.h"
#include "k/io/stream.h"

namespace {

using namespace korvo;
namespace core = game::core;

core::Session& session()
{
    static core::ProfilesList profiles;
    static core::SingleSession one(profiles, (fuzz::scratch_dir() / "session").string());
    return one;
}

// The statistics read and written again; empty when the read failed.
std::string settle(const std::string& bytes)
{
    io::MemStream in(bytes);
    session().read_statistics(in);
    if (in.fail())
        return {};
    io::MemStream out;
    session().write_statistics(out);
    fuzz::check(!out.fail(), "statistics that read cannot be written");
    return out.str();
}

} // namespace

void fuzz_seeds(fuzz::Seeds& seeds)
{
    io::MemStream empty;
    session().write_statistics(empty);
    seeds.add("empty", empty.str());
    // Two players' figures beside the session's.
    io::MemStream two;
    two.write_byte(0);
    for (int block = 0; block < 3; ++block) {
        if (block == 1)
            two.write_pod(std::int32_t(2));
        if (block > 0)
            two << std::string(block == 1 ? "Anna" : "Bob");
        two.write_byte(0);
        two.write_byte(1);
        for (int i = 0; i < 12; ++i) {
            two.write_byte(0);
            two.write_pod(std::int32_t(i));
            for (int v = 0; v < 3; ++v)
                two.write_pod(std::uint32_t(i * 3 + v));
            two << std::string(i % 3 ? "" : "item");
        }
        two.write_pod(std::int32_t(5));
        two.write_pod(std::int32_t(1200));
        two.write_pod(61.5f);
    }
    seeds.add("two players", two.str());
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    const std::string first = settle(std::string(reinterpret_cast<const char*>(data), size));
    if (first.empty())
        return 0;
    const std::string second = settle(first);
    fuzz::check(!second.empty(), "what was written does not read back");
    fuzz::check(second == first, "what was read back does not write the same bytes");
    return 0;
}
