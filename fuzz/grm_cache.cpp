// The group cache file ("grm.dat"): a cache that the resource manager starts from is
// saved again; that file, started from once more, must save the very same bytes.
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "resources/group_resource_manager.h"

namespace {

using namespace korvo;
using resources::GroupResourceManager;

std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write(const std::string& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Starts a manager from the cache at path and saves it there; the saved bytes, or empty.
std::string start_and_save(const std::string& path)
{
    GroupResourceManager grm;
    grm.set_thread_count(0);
    grm.start(path, "", 0);
    for (const std::string& name : grm.group_names())
        if (auto group = grm.existing_group(name))
            group->resources(); // walk what was read
    const bool saved = grm.save_cache();
    grm.stop();
    return saved ? read(path) : std::string();
}

} // namespace

void fuzz_seeds(fuzz::Seeds& seeds)
{
    const std::string path = (fuzz::scratch_dir() / "seed-grm.dat").string();
    {
        GroupResourceManager grm;
        grm.set_thread_count(0);
        grm.start(path, "", 0);
        grm.find_group("menu")->add_resource("korvo::engine::sound", "data/sound/click", "");
        grm.find_group("menu")->add_resource("korvo::engine::image", "data/images/back", "alpha");
        grm.find_group("game")->add_resource("korvo::engine::image", "data/images/cat", "");
        grm.find_group("game")->set_delay(resources::ResourceDesc("korvo::engine::image", "data/images/cat", "").key, 250);
        grm.save_cache();
        grm.stop();
    }
    seeds.add("grm.dat", read(path));
    fuzz::clear_scratch_dir();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    fuzz::clear_scratch_dir();
    const std::string path = (fuzz::scratch_dir() / "grm.dat").string();
    write(path, std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string first = start_and_save(path);
    if (first.empty())
        return 0;
    const std::string second = start_and_save(path);
    fuzz::check(second == first, "a saved cache saves different after starting from it");
    return 0;
}
