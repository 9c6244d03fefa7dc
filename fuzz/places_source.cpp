// The object-data tool's places: a level-marking source that it takes gets a place per
// object it made, under ids after every id there and within the 32-bit ids the marking
// tool reads, and the file it writes is a marking document again.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>
#include <string>

#include <pugixml.hpp>

#include "data_access/config.h"
#include "fuzz/support/fuzz_support.h"
#include "imaging/images/memory_image.h"
#include "places_source.h"
#include "png_file.h"

namespace {

using namespace korvo;
namespace images = game::logic::objs_from_images;

// Two objects made once from layers of a small screen: a cup and a plate.
const images::Maker& maker()
{
    // Built on the first call and then shared by every input, so the layers are painted and saved
    // once. The config values are set before the Maker is constructed. The layers' folder is a
    // sibling of the scratch directory, so emptying that for each input leaves the pictures in
    // place.
    static const images::Maker made = [] {
        engine::app_config().set_int("screen/@lx", 64);
        engine::app_config().set_int("screen/@ly", 48);
        const std::filesystem::path dir = fuzz::scratch_dir().parent_path() / "places_source_layers";
        std::filesystem::create_directories(dir);
        engine::app_config().set_string("data/@objects_images_folder", (dir / "images").string());
        std::vector<std::string> files;
        for (const char* name : {"cup.png", "plate.png"}) {
            fw::MemoryImage layer(64, 48);
            // The number of files so far sets the place of each block, which is why a name is
            // pushed only after its layer is painted: the cup covers x 5 to 24, the plate x 35 to
            // 54, and both cover y 10 to 19. Both fit in the 64 by 48 layer without touching.
            for (int y = 10; y < 20; ++y)
                for (int x = 5 + int(files.size()) * 30; x < 25 + int(files.size()) * 30; ++x)
                    layer.SetPixel(x, y, fw::argb(255, 200, 40, 40));
            files.push_back((dir / name).string());
            images::save_png_file(files.back(), layer);
        }
        return images::Maker("lvl", files);
    }();
    return made;
}

} // namespace

void fuzz_seeds(fuzz::Seeds& seeds)
{
    seeds.add_tree(fuzz::source_dir() / "data-src" / "levels", {".xml"});
    seeds.add("numbered.xml", R"(<marking next_place_id="40"><place id="7"/><place id="31"/></marking>)");
    // The painted blocks start at x 5 and x 35, on either side of the 30 given here.
    seeds.add("within.xml", R"(<marking scenery_within="30;48"><place id="3"/></marking>)");
    seeds.add("surfaces.xml", R"(<marking><surface hold="rest" rect="46;166;278;10"/><place id="3"/>)"
                              R"(<surface hold="inside" rect="0;400;342;65" name="bed"/></marking>)");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    // Fetched before the scratch directory is emptied, so the work of the first call is over by
    // the time the input's own files are laid out.
    const images::Maker& made = maker();
    fuzz::clear_scratch_dir();
    const std::string in = (fuzz::scratch_dir() / "in.xml").string(), out = (fuzz::scratch_dir() / "out.xml").string();
    // The stream is a temporary and closes at the end of this statement, so the bytes are on disk
    // before add_places opens the file.
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    std::string error;
    const std::string surfaces = (fuzz::scratch_dir() / "surfaces.xml").string();
    // Refusing an input is a valid outcome, since the bytes are arbitrary, but a refusal has to
    // fill in the error.
    if (!images::add_places(in, out, made, nullptr, error, surfaces)) {
        fuzz::check(!error.empty(), "a source is refused without a reason");
        return 0;
    }
    pugi::xml_document written;
    fuzz::check(bool(written.load_file(out.c_str())) && written.child("marking"), "the places are not written as a marking");
    // Kept in document order and in 64 bits, so an id past 2147483647 is seen as it is and not
    // wrapped. A place without an id counts as -1. The checks below take the last ones as the
    // added ones.
    std::vector<long long> ids;
    for (pugi::xml_node place : written.child("marking").children("place"))
        ids.push_back(place.attribute("id").as_llong(-1));
    // A source that names the part of the scene its window shows gets places only for the
    // pieces that start inside it.
    std::size_t added = made.placements().size();
    pugi::xml_document source;
    if (source.load_buffer(data, size))
        if (pugi::xml_attribute within = source.child("marking").attribute("scenery_within")) {
            // Zeros stand for whatever sscanf cannot read. "30;48" counts placements with x from 0
            // up to but not including 30 and y likewise up to 48, while "30" alone leaves h at 0
            // and so expects no added place.
            float w = 0, h = 0;
            std::sscanf(within.value(), "%f;%f", &w, &h);
            const auto& placements = made.placements();
            added = std::size_t(std::count_if(placements.begin(), placements.end(), [&](const auto& p) {
                return p.position.x >= 0 && p.position.y >= 0 && p.position.x < w && p.position.y < h;
            }));
        }
    fuzz::check(!written.child("marking").attribute("scenery_within"), "scenery_within reaches the marking tool");
    fuzz::check(!written.child("marking").child("surface"), "a surface reaches the marking tool");
    pugi::xml_document list;
    fuzz::check(bool(list.load_file(surfaces.c_str())) && list.child("surfaces"), "the surfaces are not written");
    for (pugi::xml_node surface : list.child("surfaces").children("surface")) {
        float x = 0, y = 0, w = 0, h = 0;
        // The count of four is tested first, so the sizes are judged only when they were read:
        // "0;400;342;65" gives w 342 and h 65 and passes.
        fuzz::check(std::sscanf(surface.attribute("rect").value(), "%f;%f;%f;%f", &x, &y, &w, &h) == 4 && w > 0 && h > 0,
                    "a written surface has no size");
    }
    // The id checks below depend on this. With fewer ids than added, ids.size() - added would wrap
    // to a huge start, the second loop would run no rounds, and the check would pass without
    // looking at an id.
    fuzz::check(ids.size() >= added, "a placement has no place");
    // Stays at -1 when the source had no places, so an added id may then start from 0.
    long long highest_before = -1;
    for (std::size_t i = 0; i + added < ids.size(); ++i)
        highest_before = std::max(highest_before, ids[i]);
    // With source ids 7 and 31 and two added places this runs over indexes 2 and 3: both ids must
    // exceed 31, and the second must exceed the first. The first added id is not compared with its
    // neighbour, which would be index -1 when the source had no places.
    for (std::size_t i = ids.size() - added; i < ids.size(); ++i)
        fuzz::check(ids[i] > highest_before && ids[i] <= 2147483647 && (i == ids.size() - added || ids[i] > ids[i - 1]),
                    "an added place id is not after every other or is past 32 bits");
    // The attribute is optional. Testing added == 0 first also keeps ids.back() from being called
    // on an empty list.
    if (pugi::xml_attribute next = written.child("marking").attribute("next_place_id"))
        fuzz::check(added == 0 || next.as_llong(0) > ids.back(), "next_place_id is not past the added places");
    return 0;
}
