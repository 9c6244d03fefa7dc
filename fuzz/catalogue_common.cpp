// The catalogue's common files (static, animated and compound kinds, shadows and light
// sources in the objects folder): whatever the files hold, reading them again gives the
// same catalogue, a level's copy of it holds the same entries, and the records read from
// the parsed tree are those read through the flat key map, field by field.
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/xml_seeds.h"
#include "game/core/objs_data_reader.h"
#include "tests/game/core/catalogue_records.h"

namespace {

using namespace korvo;
namespace core = game::core;

// The catalogue's entries, by kind of record.
std::string entries_of(const core::ObjsDataReader& reader)
{
    std::string out;
    const auto& data = *reader.data();
    for (const auto& [name, obj] : data.objs)
        out += "obj " + name.str() + " " + (obj ? std::to_string(obj->kind) : std::string("none")) + "\n";
    for (const auto& [name, p] : data.presentations)
        out += "presentation " + name.str() + (p ? "\n" : " none\n");
    for (const auto& [name, s] : data.shadows)
        out += "shadow " + name.str() + (s ? "\n" : " none\n");
    for (const auto& [name, l] : data.light_sources)
        out += "light " + name.str() + (l ? "\n" : " none\n");
    return out;
}

// Reads the common files; false when the catalogue refuses them (it throws then).
bool reread(core::ObjsDataReader& reader)
{
    try {
        reader.reread(false);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

void fuzz_seeds(fuzz::Seeds& seeds)
{
    seeds.add_tree(fuzz::fixtures_dir() / "catalogue", {".xml"});
    seeds.add_tree(fuzz::sample_data_dir() / "Logic" / "Objects", {".xml"});
    seeds.add_tree(fuzz::source_dir() / "data-src" / "catalogue", {".xml"});
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    fuzz::clear_scratch_dir();
    static const bool moved = chdir(fuzz::scratch_dir().c_str()) == 0;
    fuzz::check(moved, "cannot enter the scratch folder");
    std::filesystem::create_directories("objects");
    for (const char* name : {"Static.xml", "Animated.xml", "Compound.xml", "shadows.xml", "light_sources.xml"})
        std::ofstream(std::string("objects/") + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const korvo::test::CatalogueTexts texts{text, text, text, text, text};
    fuzz::check(korvo::test::read_records(texts, true) == korvo::test::read_records(texts, false),
                "records read from the tree differ from those read through the flat keys");
    core::ObjsDataReader reader;
    reader.set_data_root(".");
    reader.set_folders("objects", "images");
    if (!reread(reader))
        return 0;
    const std::string first = entries_of(reader);
    fuzz::check(reread(reader), "common files that read once do not read again");
    fuzz::check(entries_of(reader) == first, "common files read again give another catalogue");
    core::ObjsDataReader level;
    level.assign(reader);
    fuzz::check(entries_of(level) == first, "a level's copy of the catalogue holds other entries");
    return 0;
}
