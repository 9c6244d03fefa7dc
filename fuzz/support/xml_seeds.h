#pragma once
// Seeds shared by the XML readers' targets: every XML file of the sample data and the
// test fixtures, and a few hand-made documents that reach the corners of the tokenizer.
#include <string>

#include "fuzz/support/fuzz_support.h"

namespace korvo::fuzz {

inline void add_xml_seeds(Seeds& seeds)
{
    seeds.add("entities.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a x='&lt;&#65;&#x42;&cr;&nbsp;&unknown;'>"
                              "  t &amp; u <![CDATA[<raw>]]> <!-- c --> <b/><?pi x?></a>");
    seeds.add("cp1251.xml", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<\xEC\xE5\xED\xFE a=\"\xEF\xF0\xE8\"/>");
    seeds.add("utf8-bom.xml", "\xEF\xBB\xBF<root><item name=\"\xD0\xB8\"/><item name='b'>text</item></root>");
    seeds.add("utf16.xml", std::string("\xFF\xFE<\0a\0/\0>\0", 10));
    seeds.add("numbered.xml", "<cfg><obj. a='1'><sub b='2'/></obj.><obj. a='3'/><x><y z='w'/></x></cfg>");
    // Nesting far beyond any real file: readers that walk the tree recursively must stop
    // before the call stack runs out.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a b='1'>";
    seeds.add("deep.xml", deep);
    seeds.add_tree(sample_data_dir(), {".xml"});
    seeds.add_tree(fixtures_dir(), {".xml"});
}

} // namespace korvo::fuzz
