// The catalogue's level lists (objects with their presentations, shadows, light
// sources): what a list loads it saves, and the saved list loads and saves again to the
// very same file.
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/xml_seeds.h"
#include "game/core/objs_data_reader.h"

namespace {

using namespace korvo;

std::string read(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Loads the lists and saves the objects; the saved file, or empty when nothing was saved.
std::string load_and_save()
{
    game::core::ObjsDataReader reader;
    reader.set_data_root(".");
    try {
        reader.try_load_level_objs("objs.xml", "shadows.xml", "lights.xml");
        if (!reader.save_level_objs("objs.xml"))
            return {};
    } catch (const std::exception&) {
        return {}; // a list the catalogue refuses is reported by throwing
    }
    return read("objs.xml");
}

} // namespace

void fuzz_seeds(fuzz::Seeds& seeds)
{
    seeds.add_tree(fuzz::fixtures_dir() / "catalogue", {".xml"});
    seeds.add_tree(fuzz::sample_data_dir() / "Logic", {".xml"});
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    fuzz::clear_scratch_dir();
    static const bool moved = chdir(fuzz::scratch_dir().c_str()) == 0;
    fuzz::check(moved, "cannot enter the scratch folder");
    for (const char* name : {"objs.xml", "shadows.xml", "lights.xml"})
        std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    const std::string first = load_and_save();
    if (first.empty())
        return 0;
    const std::string second = load_and_save();
    fuzz::check(second == first, "a saved object list saves different after loading");
    return 0;
}
