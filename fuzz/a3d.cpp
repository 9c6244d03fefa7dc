// Scene animation files (".a3d"): a body that reads is written again; that copy must read
// back and write the very same bytes, and the scene it holds can be played through.
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "a3d_source.h"
#include "fuzz/support/fuzz_support.h"
#include "k/io/stream.h"
#include "engine/a3d/scene.h"

namespace {

using namespace korvo;
using engine::a3d::Animation;

// The file's bytes written again from what it read; empty when it does not read.
std::string settle(const std::string& bytes, bool play)
{
    io::MemStream in(bytes);
    in.read_header();
    if (in.fail())
        return {};
    Animation animation;
    try {
        if (!animation.read(in))
            return {};
    } catch (const std::exception&) {
        return {}; // a block of a version this program cannot read
    }
    if (play) {
        const float end = animation.play_time();
        for (float t : {0.f, end * 0.5f, end, end + 1.f})
            animation.set_time(t);
        animation.object_transformation("rays", end * 0.25f);
    }
    io::MemStream out;
    out.write_header();
    animation.write(out);
    fuzz::check(!out.fail(), "an animation that reads cannot be written");
    return out.str();
}

} // namespace

void fuzz_seeds(fuzz::Seeds& seeds)
{
    std::ifstream in(fuzz::source_dir() / "data-src" / "animations" / "sun.xml", std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    if (auto animation = tools::animation_from_source(source, error)) {
        io::MemStream out;
        out.write_header();
        animation->write(out);
        seeds.add("sun.a3d", out.str());
    }
    Animation empty;
    io::MemStream out;
    out.write_header();
    empty.write(out);
    seeds.add("empty.a3d", out.str());
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    const std::string first = settle(std::string(reinterpret_cast<const char*>(data), size), true);
    if (first.empty())
        return 0;
    const std::string second = settle(first, false);
    fuzz::check(!second.empty(), "what was written does not read back");
    fuzz::check(second == first, "what was read back does not write the same bytes");
    return 0;
}
