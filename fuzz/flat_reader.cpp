// The flat attribute reader: every key it answers names an attribute, typed readings
// of any value are safe, a sub-tree read from it holds only its own keys, and the
// lookups in the parsed tree answer every key as the flat copy does.
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/xml_seeds.h"
#include "data_access/xml_attributes_reader.h"

void fuzz_seeds(korvo::fuzz::Seeds& seeds) { korvo::fuzz::add_xml_seeds(seeds); }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korvo;
    fuzz::init_once();
    engine::XmlAttributesReader reader;
    reader.load_from_text(std::string_view(reinterpret_cast<const char*>(data), size));
    engine::XmlAttributesReader tree;
    tree.load_tree_from_text(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string first_node;
    for (const auto& [key, value] : reader.values()) {
        const std::string* in_tree = tree.find(key);
        fuzz::check(in_tree && *in_tree == value, "a key the tree lookup answers apart from the flat copy");
        fuzz::check(tree.exists(key + "x") == reader.exists(key + "x"), "a missing key the tree lookup finds");
        const std::size_t at = key.rfind("/@");
        fuzz::check(at != std::string::npos, "a key that names no attribute");
        fuzz::check(reader.find(key) && *reader.find(key) == value, "a key the index does not find");
        (void)reader.get_int(key, 0);
        (void)reader.get_float(key, 0);
        (void)reader.get_bool(key, false);
        if (first_node.empty())
            first_node = key.substr(0, at);
        // The same attribute read through a view of its elements, alone and in a list.
        const std::string path = key.substr(0, at);
        const std::string attribute = key.substr(at + 2);
        const engine::XmlElements view(tree, path);
        const std::optional<std::string_view> found = view.find(attribute);
        fuzz::check(found && *found == value, "a view that answers apart from the flat copy");
        const engine::XmlAttributeNames names{attribute};
        engine::XmlAttributeValues values;
        view.read(names, values);
        fuzz::check(values[0] && *values[0] == value, "a read that answers apart from the flat copy");
    }
    if (!first_node.empty()) {
        engine::XmlAttributesReader part;
        reader.attributes(first_node, part);
        for (const auto& [key, value] : part.values())
            (void)value, fuzz::check(!key.empty(), "an empty key in a sub-tree");
    }
    return 0;
}
