// A skin value read (property tree first, registered on the first read) against the
// reference of one lookup in an ordered map of the same keys.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/gui/skin.h"
#include "engine/properties/property_registry.h"

namespace {

namespace engine = korvo::engine;

struct Fixture {
    Fixture()
    {
        const auto file = std::filesystem::temp_directory_path() / "korvo-bench-skin.xml";
        std::ofstream out(file);
        out << "<menu>";
        for (int i = 0; i < 200; ++i)
            out << "<screen" << i << " alpha=\"" << i << "\" position=\"" << i << ";" << i << "\"/>";
        out << "</menu>";
        // Closing flushes the buffered text, so the XML is complete on disk before Skin gets its
        // path.
        out.close();
        selecter->register_property_manager(engine::common_property_manager_id, "");
        selecter->register_property_manager(engine::lang_property_manager_id, "");
        engine::PropertyManagerSelecter::set_instance(selecter);
        skin = std::make_unique<engine::Skin>(file.string(), true);
        // For i = 7 this stores "7" under "menu/screen7/@alpha", matching the alpha written for
        // screen7 above.
        for (int i = 0; i < 200; ++i)
            reference["menu/screen" + std::to_string(i) + "/@alpha"] = std::to_string(i);
    }
    // Initialised before the constructor body registers managers on it, and declared before skin
    // so that it is destroyed after it.
    std::shared_ptr<engine::PropertyManagerSelecter> selecter = std::make_shared<engine::PropertyManagerSelecter>();
    std::unique_ptr<engine::Skin> skin;
    std::map<std::string, std::string> reference;
};

// Built on the first call and then shared by both benchmarks, which call it ahead of their loops
// to keep the set-up untimed.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

void skin_int_value(benchmark::State& state)
{
    auto& f = fixture();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.skin->int_value("menu/screen" + std::to_string(i), "alpha", 0));
        i = (i + 1) % 200;
    }
}
BENCHMARK(skin_int_value);

void reference_map_lookup(benchmark::State& state)
{
    auto& f = fixture();
    int i = 0;
    for (auto _ : state) {
        // The key is built inside the loop, as in skin_int_value, so both sides pay for it. i
        // stays within 0 to 199, so find hits and it can be dereferenced unchecked.
        auto it = f.reference.find("menu/screen" + std::to_string(i) + "/@alpha");
        benchmark::DoNotOptimize(std::atoi(it->second.c_str()));
        i = (i + 1) % 200;
    }
}
BENCHMARK(reference_map_lookup);

} // namespace

BENCHMARK_MAIN();
