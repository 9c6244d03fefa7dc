// The XML document model: whatever loads is saved, and what is saved loads back into
// the same tree and saves to the same bytes (unless the document refuses to save).
#include <string>

#include "data_access/xml_parser.h"
#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/xml_seeds.h"
#include "data_access/xml_document.h"

namespace {

using namespace korvo;

std::string g_input;

bool same(const engine::xml::Node& a, const engine::xml::Node& b)
{
    if (a.name() != b.name() || a.text() != b.text() || a.attributes().size() != b.attributes().size()
        || a.children().size() != b.children().size())
        return false;
    for (auto ia = a.attributes().begin(), ib = b.attributes().begin(); ia != a.attributes().end(); ++ia, ++ib)
        if (ia->name() != ib->name() || ia->value() != ib->value())
            return false;
    for (std::size_t i = 0; i < a.children().size(); ++i)
        if (!same(*a.children()[i], *b.children()[i]))
            return false;
    return true;
}

// Nodes without a name are not written; everything else is.
bool same(const engine::XmlDocument& a, const engine::XmlDocument& b)
{
    std::size_t j = 0;
    for (const auto& node : a.nodes()) {
        if (node->name().empty())
            continue;
        if (j >= b.nodes().size() || !same(*node, *b.nodes()[j++]))
            return false;
    }
    return j == b.nodes().size();
}

} // namespace

void fuzz_seeds(fuzz::Seeds& seeds) { fuzz::add_xml_seeds(seeds); }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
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
    engine::XmlDocument first;
    if (!first.load("input.xml"))
        return 0;
    std::string saved;
    if (!first.serialize(saved))
        return 0; // refused: a name the encoding cannot hold
    g_input = saved;
    engine::XmlDocument second;
    fuzz::check(second.load("saved.xml"), "the saved document does not load");
    fuzz::check(same(first, second), "the saved document loads back different");
    std::string again;
    fuzz::check(second.serialize(again) && again == saved, "the reloaded document saves different bytes");
    return 0;
}
