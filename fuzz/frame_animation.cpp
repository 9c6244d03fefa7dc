// Frame-animation files ("_anim.dat"): any bytes read without a crash, and a file that
// reads never has more frames than its bytes can hold.
#include <string>
#include <string_view>

#include "fuzz/support/fuzz_support.h"
#include "engine/gui/animation_data.h"

using namespace korvo;

void fuzz_seeds(fuzz::Seeds& seeds)
{
    // Two frames, then the same with the -2 marker before the count, then no frames.
    std::string two(1, '\0');
    const auto i32 = [](std::string& out, std::int32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(char((std::uint32_t(v) >> (8 * i)) & 255));
    };
    i32(two, 2);
    for (int f = 0; f < 2; ++f) {
        two.push_back('\0');
        for (std::int32_t v : {f * 10, 0, f * 10 + 10, 10, f, f})
            i32(two, v);
    }
    i32(two, 12), i32(two, 12);
    seeds.add("two_anim.dat", two);
    std::string marked = two.substr(0, 1);
    i32(marked, -2);
    marked += two.substr(1);
    seeds.add("marked_anim.dat", marked);
    std::string none(1, '\0');
    i32(none, 0), i32(none, 5), i32(none, 6);
    seeds.add("none_anim.dat", none);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    engine::AnimationOptimizedData frames;
    if (!frames.parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz_anim.dat"))
        return 0;
    fuzz::check(std::size_t(frames.frame_count()) <= size / 25 + 1, "more frames than the file holds");
    for (int i = 0; i <= frames.frame_count(); ++i)
        (void)frames.frame(unsigned(i));
    return 0;
}
