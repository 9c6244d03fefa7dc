#pragma once
// A grid of named cells read from a node of a skin XML file, which places controls
// and spots (texts in practice) by cell name. Each child element of the node is a
// row, each child of a row a cell; the node's "position" ("x y") is the table's
// origin. A row's attributes are the default format of its cells, a cell's own
// override them: "align" (left, right, hcenter, top, bottom, vcenter, center: one
// axis each, center both), "padding_left", "padding_right", "padding_top",
// "padding_bottom" and "padding" (all four, read last); "cn" names the cell.
// Neighbouring cells of one name merge into one cell spanning their columns and rows.
//
// Rows are as high and columns as wide as their largest contents with paddings; a
// spanning cell whose content does not fit widens each of its columns (rows) by the
// same amount, the columns (rows) after it moving along. Each content is then moved
// to its aligned place inside its cell's paddings.
//
//   TableLayout table(skin_file(), "story/page/talk_table");
//   table.bind_spot(&talk_text, "text");
//   table.layout();                        // or when the table goes
//
// The grid has as many columns as the first row has cells; a shorter row is padded
// with unnamed cells, and cells past the grid's width count only for their row's
// height. Documents are read once per file and kept for the run.
#include "k/math/vector2.h"

#include <memory>
#include <string>

namespace fw {
class Graphics;
}

namespace korvo::engine {

class BasicSpot;
class Control;
class XmlDocument;

class TableLayout {
public:
    struct CellFormat {
        int horizontal = 0; // 0 left, 1 centre, 2 right
        int vertical = 0;   // 0 top, 1 centre, 2 bottom
        int padding_left = 0, padding_right = 0, padding_top = 0, padding_bottom = 0;
    };
    struct CellRect {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool operator==(const CellRect&) const = default;
    };

    // A missing file or node leaves an empty table: nothing is placed.
    TableLayout(const std::string& skin_file, const std::string& node_path);
    // Lays out once more when anything was bound after the last layout.
    ~TableLayout();
    TableLayout(const TableLayout&) = delete;
    TableLayout& operator=(const TableLayout&) = delete;

    // A name no cell has changes nothing.
    void bind_control(Control* control, const std::string& cell_name);
    void bind_spot(BasicSpot* spot, const std::string& cell_name);
    void layout();

    // The named cell's whole span; zeros for a name no cell has.
    CellRect cell_rect(const std::string& cell_name) const;
    // The outline of every named cell, in name order (a debugging aid).
    void draw_cells(fw::Graphics& graphics) const;
    korvo::math::Point2<int> origin() const;
    korvo::math::Dimensions2<int> extent() const;
    int column_count() const;
    int row_count() const;

    // The document of a file, read once and kept; null when it cannot be read.
    static std::shared_ptr<XmlDocument> cached_document(const std::string& path);
    // Drops the kept documents (files changed on disk, or a test ends).
    static void forget_documents();

private:
    struct Table;
    std::unique_ptr<Table> m;
};

} // namespace korvo::engine
