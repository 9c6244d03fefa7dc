// The table layout: rows and columns sized by their contents, alignments and
// paddings from rows and cells, merged cells that widen the columns and rows they
// span, short rows and missing nodes, and the layout applied once more when the
// table goes.
#include "engine/gui/table_layout.h"

#include "framework/graphics.h"
#include "engine/gui/basic_spot.h"
#include "engine/gui/control.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using korvo::engine::BasicSpot;
using korvo::engine::TableLayout;
using korvo::math::Dimensions2;
using korvo::math::Point2;

// The kept documents go with the test's files.
struct DocumentsGuard {
    // Declared after the temporary folder in each test, so it runs before the folder is deleted,
    // also when an assertion leaves the test early.
    ~DocumentsGuard() { TableLayout::forget_documents(); }
};

// What a case binds: the "cn" name of a cell and the size of the spot put into it. A cell that is
// named in the table but gets no content, such as "f", takes no room of its own.
struct Content {
    std::string cell;
    Dimensions2<int> size;
};
struct Placed {
    std::string cell;
    Point2<int> at;
};

// Each case writes a table to its own file, binds spots of known sizes by cell name, lays them out
// and compares positions and extent. A case lists just the positions that matter to it. The extent
// is the furthest right and bottom edge of the contents plus one, counted from (0, 0) and not from
// the table's origin.
TEST(TableLayout, places_contents_by_the_table_as_the_cases_say)
{
    struct Case {
        const char* name;
        std::string table; // the element "table" in "skin/page"
        std::vector<Content> contents;
        std::vector<Placed> placed;
        Dimensions2<int> extent;
    };
    // With the sizes below, the columns are 30 and 50 wide and the rows 12 and 15 high. From the
    // origin (10, 20) the second column starts at 40 and the second row at 32, and the extent is
    // 10 + 80 + 1 = 91 by 20 + 27 + 1 = 48.
    const std::string two_by_two = "<r><c cn=\"a\"/><c cn=\"b\"/></r><r><c cn=\"c\"/><c cn=\"d\"/></r>";
    const std::vector<Content> abcd = {{"a", {30, 10}}, {"b", {50, 12}}, {"c", {20, 15}}, {"d", {40, 8}}};
    // A span that needs more than its lines have shares the difference equally: "t" is 100 wide
    // over columns of 30 and 20, so each gains 25 and "b" starts at 55. In the same way "v", 50
    // high over two rows of 10, adds 15 to each. Centring halves the free room: "d", 40 wide in a
    // column of 50, moves by 5 to 45. In the padding case with the row's left padding of 3, the
    // first column is 13 wide and "q" starts at 13 + 3 = 16.
    const std::vector<Case> cases = {
        {"rows and columns as large as their contents, from the origin",
         "<table position=\"10 20\">" + two_by_two + "</table>", abcd,
         {{"a", {10, 20}}, {"b", {40, 20}}, {"c", {10, 32}}, {"d", {40, 32}}}, {91, 48}},
        {"a cell centred across its column",
         "<table position=\"10 20\"><r><c cn=\"a\"/><c cn=\"b\"/></r><r><c cn=\"c\"/><c cn=\"d\" align=\"hcenter\"/></r>"
         "</table>",
         abcd, {{"d", {45, 32}}}, {91, 48}},
        {"a malformed origin is (0, 0)", "<table position=\"10\">" + two_by_two + "</table>", abcd,
         {{"a", {0, 0}}, {"d", {30, 12}}}, {81, 28}},
        {"two cells of one name span the columns and widen them alike",
         "<table><r><c cn=\"t\"/><c cn=\"t\"/></r><r><c cn=\"a\"/><c cn=\"b\"/></r></table>",
         {{"t", {100, 10}}, {"a", {30, 5}}, {"b", {20, 5}}}, {{"t", {0, 0}}, {"a", {0, 10}}, {"b", {55, 10}}},
         {101, 16}},
        {"a column after a widened span moves along and keeps its width",
         "<table><r><c cn=\"t\"/><c cn=\"t\"/><c cn=\"z\"/></r><r><c cn=\"a\"/><c cn=\"b\"/><c cn=\"y\"/></r></table>",
         {{"t", {100, 10}}, {"a", {30, 5}}, {"b", {20, 5}}, {"z", {10, 10}}, {"y", {10, 5}}},
         {{"z", {100, 0}}, {"y", {100, 10}}}, {111, 16}},
        {"a cell spanning two rows lowers them alike",
         "<table><r><c cn=\"v\"/><c cn=\"a\"/></r><r><c cn=\"v\"/><c cn=\"b\"/></r></table>",
         {{"v", {10, 50}}, {"a", {20, 10}}, {"b", {20, 10}}}, {{"v", {0, 0}}, {"a", {10, 0}}, {"b", {10, 25}}},
         {31, 51}},
        {"one axis from the row, the other from the cell",
         "<table><r align=\"right\"><c cn=\"x\" align=\"vcenter\"/><c cn=\"tall\"/></r>"
         "<r><c cn=\"wide\"/><c cn=\"f\"/></r></table>",
         {{"x", {10, 10}}, {"tall", {20, 30}}, {"wide", {40, 5}}}, {{"x", {30, 10}}, {"tall", {40, 0}}}, {61, 36}},
        {"padding overrides the single paddings of its element",
         "<table><r><c cn=\"p\" padding=\"4\" padding_left=\"9\"/></r></table>", {{"p", {10, 10}}},
         {{"p", {4, 4}}}, {15, 15}},
        {"paddings of the row, bottom-right alignment",
         "<table><r padding_left=\"3\" padding_bottom=\"2\" align=\"bottom\"><c cn=\"p\" align=\"right\"/>"
         "<c cn=\"q\"/></r></table>",
         {{"p", {10, 10}}, {"q", {5, 20}}}, {{"p", {3, 10}}, {"q", {16, 0}}}, {22, 21}},
        {"a short row is filled with unnamed cells", "<table><r><c cn=\"a\"/><c cn=\"b\"/></r><r><c cn=\"c\"/></r></table>",
         {{"a", {30, 10}}, {"b", {50, 12}}, {"c", {20, 15}}}, {{"b", {30, 0}}, {"c", {0, 12}}}, {81, 28}},
    };
    korvo::test::TempDir dir;
    DocumentsGuard documents;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // Parsed documents are kept until they are forgotten, so each case uses a file name of its
        // own; under a shared name a later case could be given an earlier table.
        const std::string file = (dir / ("skin" + std::to_string(i) + ".xml")).string();
        dir.write_file("skin" + std::to_string(i) + ".xml", "<skin><page>" + c.table + "</page></skin>");
        // Declared before the table because the table lays out once more when it is destroyed and
        // then still uses the bound spots. A map also keeps the addresses of its elements when
        // more are added, which the pointers passed to bind_spot depend on.
        std::map<std::string, BasicSpot> spots;
        TableLayout table(file, "skin/page/table");
        for (const Content& content : c.contents) {
            spots[content.cell].set_dimensions(content.size);
            table.bind_spot(&spots[content.cell], content.cell);
        }
        table.layout();
        for (const Placed& p : c.placed) {
            SCOPED_TRACE(p.cell);
            EXPECT_EQ(p.at, spots[p.cell].position());
        }
        EXPECT_EQ(c.extent, table.extent());
    }
}

// Combines a span over two columns with one over two rows. In width, "t" needs 100 over 30 + 20,
// so the columns become 55 and 45, with edges at 5, 60 and 105, and "v" adds 8 to reach 113.
TEST(TableLayout, answers_the_lines_of_merged_cells)
{
    korvo::test::TempDir dir;
    DocumentsGuard documents;
    dir.write_file("skin.xml", "<skin><t position=\"5 5\"><r><c cn=\"t\"/><c cn=\"t\"/><c cn=\"v\"/></r>"
                               "<r><c cn=\"a\"/><c cn=\"b\"/><c cn=\"v\"/></r></t></skin>");
    BasicSpot t, a, b, v;
    t.set_dimensions({100, 10});
    a.set_dimensions({30, 5});
    b.set_dimensions({20, 5});
    v.set_dimensions({8, 40});
    TableLayout table((dir / "skin.xml").string(), "skin/t");
    table.bind_spot(&t, "t");
    table.bind_spot(&a, "a");
    table.bind_spot(&b, "b");
    table.bind_spot(&v, "v");
    table.layout();
    EXPECT_EQ(3, table.column_count());
    // In height, "v" needs 40 where the rows give 15. Half of the missing 25 is rounded up to 13
    // for each row, so the edges are 5, 28 and 46 and the table is 41 high, one more than "v"
    // needs.
    EXPECT_EQ(2, table.row_count());
    // Rows 10 and 5 high, then "v" lowers both by 13: 23 and 18.
    EXPECT_EQ((TableLayout::CellRect{5, 5, 105, 28}), table.cell_rect("t"));
    EXPECT_EQ((TableLayout::CellRect{5, 28, 60, 46}), table.cell_rect("a"));
    EXPECT_EQ((TableLayout::CellRect{60, 28, 105, 46}), table.cell_rect("b"));
    EXPECT_EQ((TableLayout::CellRect{105, 5, 113, 46}), table.cell_rect("v"));
    // A name the table does not have gives an empty rectangle, not an error.
    EXPECT_EQ((TableLayout::CellRect{}), table.cell_rect("none"));
}

// A cell holds one content, so a later binding to the same name takes the place of the earlier
// one. The origin (7, 9) plus the padding of 2 puts either content at (9, 11).
TEST(TableLayout, binds_controls_ignores_unknown_names_and_lays_out_again_when_it_goes)
{
    korvo::test::TempDir dir;
    DocumentsGuard documents;
    dir.write_file("skin.xml", "<skin><t position=\"7 9\"><r><c cn=\"text\" padding=\"2\"/></r></t></skin>");
    korvo::engine::Control control;
    control.set_dimensions({40, 20});
    // Both spots live outside the block below, so they are still there when the table places its
    // contents on destruction and can be checked afterwards.
    BasicSpot late, stray;
    stray.set_position({3, 3});
    {
        TableLayout table((dir / "skin.xml").string(), "skin/t");
        table.bind_control(&control, "text");
        table.bind_spot(&stray, "no such cell");
        table.layout();
        EXPECT_EQ((Point2<int>{9, 11}), control.position());
        late.set_dimensions({10, 10});
        // No layout() follows this binding: the position checked after the block can come just
        // from the layout that the table's destructor runs.
        table.bind_spot(&late, "text"); // replaces the control; placed as the table goes
    }
    EXPECT_EQ((Point2<int>{9, 11}), late.position());
    EXPECT_EQ((Point2<int>{3, 3}), stray.position());
}

// Covers a file that is missing and a node that is missing from a good file. Either way the table
// has no rows, and its queries give empty results.
TEST(TableLayout, a_missing_file_or_node_places_nothing)
{
    korvo::test::TempDir dir;
    DocumentsGuard documents;
    dir.write_file("skin.xml", "<skin><t><r><c cn=\"a\"/></r></t></skin>");
    for (const auto& [file, node] : std::vector<std::pair<std::string, std::string>>{
             {(dir / "none.xml").string(), "skin/t"}, {(dir / "skin.xml").string(), "skin/other"}}) {
        BasicSpot spot;
        spot.set_position({4, 4});
        {
            TableLayout table(file, node);
            table.bind_spot(&spot, "a");
            table.layout();
            EXPECT_EQ((TableLayout::CellRect{}), table.cell_rect("a"));
            EXPECT_EQ((Dimensions2<int>{0, 0}), table.extent());
            EXPECT_EQ(0, table.row_count());
            // Drawing a table without rows has to be possible too; the call has no result to check
            // beyond returning.
            fw::Graphics g;
            table.draw_cells(g);
        }
        // Checked after the block so that the layout run by the destructor is included: it must
        // not move the spot either.
        EXPECT_EQ((Point2<int>{4, 4}), spot.position());
    }
}

} // namespace
