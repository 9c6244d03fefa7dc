// The framework's XML tokenizer: items in order, sections that follow the nesting, and
// an end for every start it hands out.
#include <string>
#include <vector>

#include "data_access/xml_parser.h"
#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/xml_seeds.h"

void fuzz_seeds(korvo::fuzz::Seeds& seeds) { korvo::fuzz::add_xml_seeds(seeds); }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using korvo::fuzz::check;
    korvo::fuzz::init_once();
    fw::XMLParser parser;
    parser.set_bytes(std::string_view(reinterpret_cast<const char*>(data), size));
    // Names of the started elements that have not ended yet, outermost first.
    std::vector<std::wstring> open;
    fw::XMLElement e;
    while (parser.next_element(e)) {
        switch (e.type) {
        case fw::XMLElement::TYPE_START: {
            std::wstring section;
            // The expected section is built before this element's own name is pushed: with a and b
            // open, a start item for c must carry "a/b", and an outermost element an empty
            // section.
            for (const auto& name : open)
                section += (section.empty() ? L"" : L"/") + name;
            check(e.section == section, "a start item's section is not the open elements");
            check(!e.value.empty(), "an element without a name");
            open.push_back(e.value);
            // Tested after the push, so the new element counts and a depth of exactly max_depth
            // passes.
            check(open.size() <= fw::XMLParser::max_depth, "nesting beyond the limit");
            break;
        }
        case fw::XMLElement::TYPE_END:
            // The emptiness test has to come first, since back() on an empty vector is undefined.
            check(!open.empty() && open.back() == e.value, "an end item that closes no open element");
            open.pop_back();
            break;
        default:
            break;
        }
        for (const auto& [name, value] : e.attributes)
            check(!name.empty(), "an attribute without a name");
    }
    // Holds one way only: a failed parse may leave elements open, while one that did not fail must
    // have closed them.
    check(parser.has_failed() || open.empty(), "the input ended with open elements but did not fail");
    check(parser.has_failed() == !parser.error_text().empty(), "a failure without its text");
    return 0;
}
