// The configuration file: what loads is saved, and the saved text loads back into the
// same nodes and saves to the same text.
#include <stdexcept>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/xml_seeds.h"
#include "data_access/config.h"

namespace {

using namespace korvo;

bool same(const engine::Config& a, const engine::Config& b)
{
    if (a.nodes().size() != b.nodes().size())
        return false;
    for (auto ia = a.nodes().begin(), ib = b.nodes().begin(); ia != a.nodes().end(); ++ia, ++ib) {
        if (ia->first != ib->first || ia->second.size() != ib->second.size())
            return false;
        for (std::size_t i = 0; i < ia->second.size(); ++i)
            if (ia->second[i].first != ib->second[i].first || ia->second[i].second.text() != ib->second[i].second.text())
                return false;
    }
    return true;
}

} // namespace

void fuzz_seeds(fuzz::Seeds& seeds)
{
    engine::Config config;
    config.set_string("player/@name", "a \"name\" <with> & \t tab\r\n");
    config.set_int("screen/mode/@width", -800);
    config.set_float("sound/@volume", 0.5f);
    config.set_bool("screen/@full", true);
    seeds.add("typed.xml", config.to_text());
    fuzz::add_xml_seeds(seeds);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    engine::Config first;
    first.load_from_text(std::string_view(reinterpret_cast<const char*>(data), size));
    // Every typed reading of every value, for the conversions' sake. A value of another
    // type throws, as its callers expect.
    for (const auto& [path, attributes] : first.nodes())
        for (const auto& [name, value] : attributes) {
            const std::string key = path + "/@" + name;
            try { (void)first.get_int(key, 0); } catch (const std::exception&) {}
            try { (void)first.get_unsigned(key, 0); } catch (const std::exception&) {}
            try { (void)first.get_float(key, 0); } catch (const std::exception&) {}
            try { (void)first.get_bool(key, false); } catch (const std::exception&) {}
        }
    const std::string text = first.to_text();
    engine::Config second;
    second.load_from_text(text);
    fuzz::check(same(first, second), "the saved configuration loads back different");
    fuzz::check(second.to_text() == text, "the reloaded configuration saves a different text");
    return 0;
}
