// The node reader (pugixml documents): a document that loads saves to bytes that load
// again and save to the same bytes.
#include <stdexcept>
#include <string>

#include "data_access/xml_parser.h"
#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/xml_seeds.h"
#include "data_access/node_reader.h"

namespace {
// The bytes that the next load will see. It is global because the file hook is installed once and
// outlives the call that installs it.
std::string g_input;

// The file name is a placeholder: the hook ignores it and answers with g_input, so set g_input
// before each call. False and an exception both count as a refusal.
bool load(korvo::engine::xml::PugiXmlNodeReader& reader)
{
    try {
        return reader.load("input.xml");
    } catch (const std::exception&) {
        return false; // malformed: reported by throwing, as its callers expect
    }
}
} // namespace

void fuzz_seeds(korvo::fuzz::Seeds& seeds) { korvo::fuzz::add_xml_seeds(seeds); }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korvo;
    fuzz::init_once();
    static const bool hooked = [] {
        fw::XMLParser::set_file_reader([](const std::string&, std::string& bytes) {
            bytes = g_input;
            return true;
        });
        return true;
    }();
    (void)hooked;
    g_input.assign(reinterpret_cast<const char*>(data), size);
    engine::xml::PugiXmlNodeReader first;
    if (!load(first))
        return 0;
    (void)first.find_node("a/b");
    // The results are dropped; these lookups just have to end without a fault on whatever tree was
    // loaded.
    std::wstring value;
    (void)first.attribute_value("a", "b", value);
    // From here the hook serves the saved text, so second parses that and not the input.
    g_input = first.serialize();
    const std::string saved = g_input;
    engine::xml::PugiXmlNodeReader second;
    fuzz::check(load(second), "the saved document does not load");
    const std::string again = second.serialize();
    engine::xml::PugiXmlNodeReader third;
    g_input = again;
    // Compares the second save with the third, not with the first. The && keeps serialize from
    // running on a document that failed to load.
    fuzz::check(load(third) && third.serialize() == again, "the saved document does not settle");
    return 0;
}
