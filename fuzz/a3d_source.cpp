// The animation tool's readable source: a source that reads writes an animation file
// that the engine's reader takes back whole, with every name the source gave; every image
// name stays below the animation's folder, where the engine looks for it.
#include <string>

#include "a3d_source.h"
#include "engine/a3d/scene.h"
#include "fuzz/support/fuzz_support.h"
#include "k/io/file.h"
#include "k/io/stream.h"

// Each input is parsed as animation source text, written to a memory stream behind a header, and
// read back into a second animation. The two are then compared object by object, by index, so
// their order in the file matters as well as their number. Last, the animation that came back is
// set to a few points of its play time.
void fuzz_seeds(korvo::fuzz::Seeds& seeds)
{
    seeds.add_tree(korvo::fuzz::source_dir() / "data-src" / "animations", {".xml"});
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korvo;
    fuzz::init_once();
    std::string error;
    auto animation = tools::animation_from_source(std::string(reinterpret_cast<const char*>(data), size), error);
    // Refusing a text is a normal outcome, but only when the parser has filled in error.
    if (!animation) {
        fuzz::check(!error.empty(), "a source is refused without a reason");
        return 0;
    }
    io::MemStream out;
    out.write_header();
    animation->write(out);
    fuzz::check(!out.fail(), "an animation from a source cannot be written");
    io::MemStream in(out.str());
    // Takes off what write_header put in front of the body; without it the animation would be read
    // from the header's bytes.
    in.read_header();
    engine::a3d::Animation again;
    fuzz::check(!in.fail() && again.read(in), "an animation written from a source does not read back");
    // The loop below counts by the reread list and indexes the written one too, so it rests on
    // this equality.
    fuzz::check(again.objects().size() == animation->objects().size(), "objects are lost on the way through the file");
    for (std::size_t i = 0; i < again.objects().size(); ++i) {
        const auto& written = animation->objects()[i]->material().diffuse_map();
        const auto& read = again.objects()[i]->material().diffuse_map();
        fuzz::check(read.name() == written.name() && read.frames().size() == written.frames().size(),
                    "a texture or its frames are lost on the way through the file");
        fuzz::check(korvo::path_stays_in_root(written.name()), "a texture name leaves the animation's folder");
        for (const auto& frame : written.frames())
            fuzz::check(korvo::path_stays_in_root(frame.name), "a frame name leaves the animation's folder");
        fuzz::check(again.objects()[i]->z_order() == animation->objects()[i]->z_order(),
                    "a z-order changes on the way through the file");
    }
    const float end = again.play_time();
    // Start, middle and end: a play time of 2 gives 0, 1 and 2, and a play time of 0 gives 0 three
    // times.
    for (float t : {0.f, end * 0.5f, end})
        again.set_time(t);
    return 0;
}
