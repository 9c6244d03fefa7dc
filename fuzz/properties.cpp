// Properties files (the engine's property trees): a file that loads is saved, and the
// saved file loads back into a tree that saves the very same bytes.
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/xml_seeds.h"
#include "engine/properties/engine_property_manager.h"

namespace {

using namespace korvo;

std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Loads the file at path and saves the tree there; the saved bytes, or empty.
std::string load_and_save(const std::string& path)
{
    engine::EnginePropertyManager manager;
    try {
        manager.load(path);
    } catch (const std::exception&) {
        manager.make_read_only(); // a malformed file: nothing to save
        return {};
    }
    manager.set_modified();
    manager.save();
    return read(path);
}

} // namespace

void fuzz_seeds(fuzz::Seeds& seeds)
{
    seeds.add("properties.xml", "<root><menu alpha=\"128\" name=\"main\"><item. x=\"1\"/><item. x=\"2\"/></menu>"
                                "<sound volume=\"0.5\"/></root>");
    fuzz::add_xml_seeds(seeds);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    fuzz::clear_scratch_dir();
    const std::string path = (fuzz::scratch_dir() / "properties.xml").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    const std::string first = load_and_save(path);
    if (first.empty())
        return 0;
    const std::string second = load_and_save(path);
    fuzz::check(second == first, "a saved properties file saves different after loading");
    return 0;
}
