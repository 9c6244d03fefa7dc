// Table layouts: any XML file read as a table (its first element), with contents bound
// to a few cell names and to unnamed cells, lays out, answers its cells and draws them
// without a fault.
#include <fstream>
#include <string>

#include "framework/graphics.h"
#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/xml_seeds.h"
#include "engine/gui/basic_spot.h"
#include "engine/gui/table_layout.h"
#include "data_access/xml_document.h"

using namespace korvo;

void fuzz_seeds(fuzz::Seeds& seeds)
{
    seeds.add("table.xml", R"(<talk_table position="10 20"><row align="right" padding="4">
  <cell cn="t"/><cell cn="t"/><cell cn="v" align="vcenter"/></row>
  <row padding_left="3"><cell cn="a" align="hcenter"/><cell cn="text" align="bottom"/><cell cn="v"/></row>
  <row><cell/></row></talk_table>)");
    seeds.add("huge.xml", R"(<t position="2147483647 -2147483648"><r padding="2147483647"><c cn="a" padding_left="-2147483648"/>
  <c cn="b"/></r></t>)");
    fuzz::add_xml_seeds(seeds);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    fuzz::clear_scratch_dir();
    // The layout keeps documents by path: each input is a new file.
    engine::TableLayout::forget_documents();
    const std::string path = (fuzz::scratch_dir() / "table.xml").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    const auto document = engine::TableLayout::cached_document(path);
    if (!document || document->nodes().empty() || !document->nodes().front())
        return 0;
    const std::string node = document->nodes().front()->name();
    const char* const names[] = {"a", "b", "t", "v", "text", ""};
    engine::BasicSpot spots[std::size(names)];
    for (std::size_t i = 0; i < std::size(spots); ++i)
        spots[i].set_dimensions({13 * int(i + 1), 7 * int(i + 1)});
    {
        engine::TableLayout table(path, node);
        for (std::size_t i = 0; i < std::size(names); ++i)
            table.bind_spot(&spots[i], names[i]);
        table.layout();
        for (const char* name : names)
            table.cell_rect(name);
        fw::Graphics g;
        table.draw_cells(g);
        table.bind_spot(&spots[0], "b"); // laid out again as the table goes
    }
    engine::TableLayout::forget_documents();
    return 0;
}
