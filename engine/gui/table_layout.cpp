// The table layout: reading the grid, merging equal names into spans, sizing rows and
// columns and placing the contents.
#include "engine/gui/table_layout.h"

#include "framework/graphics.h"
#include "k/io/file.h"
#include "k/log.h"
#include "engine/gui/basic_spot.h"
#include "engine/gui/control.h"
#include "data_access/xml_document.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <vector>

namespace korvo::engine {

using korvo::math::Dimensions2;
using korvo::math::Point2;

namespace {

// Far beyond any screen; keeps the sums of lines, paddings and sizes inside an int.
constexpr int coordinate_limit = 1 << 20;

// A value of 3000000 comes out as 1048576 and -3000000 as -1048576; values inside the limits pass
// unchanged.
int limited(long v) { return int(std::clamp<long>(v, -coordinate_limit, coordinate_limit)); }

// Cells point at themselves and at each other, so a cell must stay at one address: the table keeps
// each in a unique_ptr, and a copied cell would still point at its source. The control and the
// spot are plain pointers the cell does not own, and at most one of them is set, since binding one
// clears the other.
struct Cell {
    std::string name;
    TableLayout::CellFormat format;
    Control* control = nullptr;
    BasicSpot* spot = nullptr;
    int row = 0, column = 0;
    // The corners of the span, meaningful on the span's owner; the cell itself otherwise.
    Cell* leftmost = this;
    Cell* rightmost = this;
    Cell* topmost = this;
    Cell* bottommost = this;
    // The top left cell of the span this cell was merged into, or the cell itself. Only owners are
    // reachable by name, so only they ever hold content.
    Cell* owner = this;
    int colspan = 1, rowspan = 1;

    // Asks the content anew on every call, so a text that has changed since the last layout counts
    // with its new size when apply runs again.
    Dimensions2<int> content_size() const
    {
        Dimensions2<int> size;
        if (control)
            size = control->dimensions();
        else if (spot)
            size = spot->dimensions();
        return {limited(size.x), limited(size.y)};
    }
    void move_content(const Point2<int>& p) const
    {
        if (control)
            control->set_position(p);
        else if (spot)
            spot->set_position(p);
    }
};

int padding_value(const XmlAttribute& a) { return limited(a.as_int()); }

// Writes only the attributes that are present and leaves the other fields as they came. This is
// how a cell inherits from its row: build copies the row's format and reads the cell's node over
// it. With padding 4 on the row and padding_left 10 on the cell, the left padding is 10 and the
// others stay 4. An unknown align value changes nothing.
void read_format(const xml::Node& node, TableLayout::CellFormat& f)
{
    if (const XmlAttribute* align = node.attribute("align")) {
        const std::wstring& a = align->value();
        if (a == L"left")
            f.horizontal = 0;
        else if (a == L"top")
            f.vertical = 0;
        else if (a == L"right")
            f.horizontal = 2;
        else if (a == L"bottom")
            f.vertical = 2;
        else if (a == L"hcenter")
            f.horizontal = 1;
        else if (a == L"vcenter")
            f.vertical = 1;
        else if (a == L"center")
            f.horizontal = f.vertical = 1;
    }
    if (const XmlAttribute* p = node.attribute("padding_left"))
        f.padding_left = padding_value(*p);
    if (const XmlAttribute* p = node.attribute("padding_right"))
        f.padding_right = padding_value(*p);
    if (const XmlAttribute* p = node.attribute("padding_top"))
        f.padding_top = padding_value(*p);
    if (const XmlAttribute* p = node.attribute("padding_bottom"))
        f.padding_bottom = padding_value(*p);
    // Has to stay behind the four single paddings: on one node, padding_left 10 beside padding 4
    // ends as 4.
    if (const XmlAttribute* p = node.attribute("padding"))
        f.padding_left = f.padding_right = f.padding_top = f.padding_bottom = padding_value(*p);
}

// Exactly two integers separated by white space.
bool read_origin(const std::wstring& text, Point2<int>& out)
{
    std::wistringstream in(text);
    long x = 0, y = 0;
    // A failure returns before out is written, so a malformed position leaves the table's initial
    // origin in place.
    if (!(in >> x >> y))
        return false;
    in >> std::ws;
    // After the trailing white space the text must be at its end: "12 30 " passes, "12 30 5" and
    // "12 30px" do not.
    if (!in.eof())
        return false;
    out = {limited(x), limited(y)};
    return true;
}

// A static inside the function is built on first use, so a table made during static initialisation
// still finds the map ready.
std::map<std::string, std::shared_ptr<XmlDocument>>& documents()
{
    static std::map<std::string, std::shared_ptr<XmlDocument>> kept;
    return kept;
}

} // namespace

// The grid and its line coordinates. build fills it once, the bind methods hang contents on the
// cells in named, and apply turns content sizes into lines and positions as often as it is called.
struct TableLayout::Table {
    std::vector<std::vector<std::unique_ptr<Cell>>> rows;
    // One entry per distinct name in the grid, pointing at the first cell with that name in
    // reading order. The cells belong to rows, whose unique_ptrs keep these addresses valid.
    std::map<std::string, Cell*> named;
    Point2<int> origin;
    Dimensions2<int> extent;
    // False until the first layout of a filled grid and again after each successful binding; the
    // destructor uses it to decide on a last layout.
    bool laid_out = false;
    int columns = 0;
    // Column j spans columns_x[j] .. columns_x[j + 1], row i rows_y[i] .. rows_y[i + 1]:
    // a column's right line is the next one's left line.
    std::vector<int> columns_x, rows_y;

    Cell& at(int row, int column) { return *rows[std::size_t(row)][std::size_t(column)]; }
    int left(const Cell& c) const { return columns_x[std::size_t(c.column)]; }
    int right(const Cell& c) const { return columns_x[std::size_t(c.column) + 1]; }
    int top(const Cell& c) const { return rows_y[std::size_t(c.row)]; }
    int bottom(const Cell& c) const { return rows_y[std::size_t(c.row) + 1]; }

    // The content with the paddings of each direction the cell does not span.
    Dimensions2<int> required_size(const Cell& c) const
    {
        Dimensions2<int> size = c.content_size();
        // A direction counts as spanned when its corners are not both the cell itself. An owner
        // two columns wide and one row high gets its top and bottom paddings added, but not its
        // left and right ones.
        if (c.leftmost == &c && c.rightmost == &c)
            size.x += c.format.padding_left + c.format.padding_right;
        if (c.topmost == &c && c.bottommost == &c)
            size.y += c.format.padding_top + c.format.padding_bottom;
        return size;
    }

    // Column j (row i) grows; every line after it moves along, so later columns keep
    // their widths.
    static void grow(std::vector<int>& lines, std::size_t index, int amount)
    {
        for (std::size_t k = index + 1; k < lines.size(); ++k)
            lines[k] += amount;
    }

    // Takes over names and formats and keeps no pointer into the document, which may be dropped
    // afterwards. Rows and cells are told apart by depth alone; their tag names are not looked at.
    void build(const xml::Node& node)
    {
        if (const XmlAttribute* position = node.attribute("position"))
            read_origin(position->value(), origin);
        for (const xml::NodePtr& row_node : node.children()) {
            if (!row_node)
                continue;
            CellFormat row_format;
            read_format(*row_node, row_format);
            std::vector<std::unique_ptr<Cell>> row;
            for (const xml::NodePtr& cell_node : row_node->children()) {
                if (!cell_node)
                    continue;
                auto cell = std::make_unique<Cell>();
                cell->format = row_format;
                read_format(*cell_node, cell->format);
                if (const XmlAttribute* cn = cell_node->attribute("cn"))
                    cell->name = korvo::narrow(cn->value());
                row.push_back(std::move(cell));
            }
            rows.push_back(std::move(row));
        }
        // The first row sets the width, so without a cell in it there is no grid, whatever later
        // rows hold. With the rows cleared, apply returns at once and named stays empty.
        if (rows.empty() || rows.front().empty()) {
            rows.clear();
            return;
        }
        columns = int(rows.front().size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            auto& row = rows[i];
            // The filling cells get the default format, not the row's, so they add no padding to
            // their row or column.
            if (int(row.size()) < columns) {
                korvo::default_info_channel.entry() << "TableLayout: row " << i << " has " << row.size()
                                                    << " cells of " << columns << "; unnamed cells fill it"
                                                    << std::endl;
                while (int(row.size()) < columns)
                    row.push_back(std::make_unique<Cell>());
            }
            for (std::size_t j = 0; j < row.size(); ++j) {
                row[j]->row = int(i);
                // Cells past the width share the last column's index, which keeps line lookups in
                // range: with three columns the fifth cell gets column 2. They never enter named,
                // so nothing can be bound to them.
                row[j]->column = int(std::min<std::size_t>(j, std::size_t(columns - 1)));
            }
        }
        // There is one line more than there are columns or rows. Until the first layout all lines
        // lie on the origin, so cell_rect gives an empty rectangle there.
        columns_x.assign(std::size_t(columns) + 1, origin.x);
        rows_y.assign(rows.size() + 1, origin.y);
        merge_spans();
    }

    // Returns the last column of the unbroken run of equal names starting at the cell: in a row a,
    // a, b, a the run from column 0 ends at 1.
    int run_end_in_row(int i, int j) const
    {
        const std::string& name = rows[std::size_t(i)][std::size_t(j)]->name;
        int last = j;
        while (last + 1 < columns && rows[std::size_t(i)][std::size_t(last) + 1]->name == name)
            ++last;
        return last;
    }

    int run_end_in_column(int i, int j) const
    {
        const std::string& name = rows[std::size_t(i)][std::size_t(j)]->name;
        int last = i;
        while (last + 1 < int(rows.size()) && rows[std::size_t(last) + 1][std::size_t(j)]->name == name)
            ++last;
        return last;
    }

    // Walks in reading order, so the first cell met with a name is the top left corner of its span
    // and becomes the owner. The runs along that cell's own row and column give the rectangle, so
    // a name has to fill a whole rectangle of the grid.
    void merge_spans()
    {
        for (int i = 0; i < int(rows.size()); ++i)
            for (int j = 0; j < columns; ++j) {
                Cell& cell = at(i, j);
                // Skips the cells a span already covers. A separate later block of the same name
                // is skipped too: its cells stay single and cannot be reached by name.
                if (named.count(cell.name))
                    continue;
                const int last_column = run_end_in_row(i, j), last_row = run_end_in_column(i, j);
                // Only the far corners need setting, as the owner's leftmost and topmost already
                // point at itself.
                cell.rightmost = &at(i, last_column);
                cell.bottommost = &at(last_row, j);
                for (int r = i; r <= last_row; ++r)
                    for (int c = j; c <= last_column; ++c) {
                        Cell& in = at(r, c);
                        in.owner = &cell;
                        in.colspan = last_column - j + 1;
                        in.rowspan = last_row - i + 1;
                    }
                named[cell.name] = &cell;
            }
    }

    // Computes every line again from the origin, so repeated layouts do not add up. The order
    // matters: single cells give the first sizes, spans then widen what is still too small, and
    // contents move only once the lines are final.
    void apply()
    {
        if (rows.empty())
            return;
        laid_out = true;
        extent = {0, 0};
        // Rows, then columns, from the origin.
        rows_y[0] = origin.y;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            int height = 0;
            // The height of a cell spanning several rows belongs to no single row and waits for
            // the widening pass. Covered cells hold no content but still ask for their own
            // paddings.
            for (const auto& c : rows[i])
                if (c->topmost == c.get() && c->bottommost == c.get())
                    height = std::max(height, required_size(*c).y);
            rows_y[i + 1] = rows_y[i] + height;
        }
        columns_x[0] = origin.x;
        for (int j = 0; j < columns; ++j) {
            int width = 0;
            for (const auto& row : rows) {
                // In range for each row, because build filled the short ones up to the grid's
                // width.
                const Cell& c = *row[std::size_t(j)];
                if (c.leftmost == &c && c.rightmost == &c)
                    width = std::max(width, required_size(c).x);
            }
            columns_x[std::size_t(j) + 1] = columns_x[std::size_t(j)] + width;
        }
        // Spans whose content does not fit widen each of their columns (rows) alike.
        for (int i = 0; i < int(rows.size()); ++i)
            for (int j = 0; j < columns; ++j) {
                Cell& cell = at(i, j);
                const Cell& o = *cell.owner;
                const Dimensions2<int> content = o.content_size();
                // Measured from the current lines, so growth caused by an earlier span already
                // counts for a later one.
                const int available_width = right(*o.rightmost) - left(*o.leftmost);
                if (available_width < content.x) {
                    // Content 100 wide over columns of 30 and 40 lacks 30, so each grows by 15, to
                    // 45 and 55. Rounding up keeps the span from ending too narrow: 31 missing
                    // over two columns gives 16 each.
                    const int e = int(std::ceil(float(content.x - available_width) / float(o.colspan)));
                    const int span = &cell == &o ? o.colspan : 1;
                    for (int k = 0; k < span; ++k)
                        grow(columns_x, std::size_t(j + k), e);
                }
                const int available_height = bottom(*o.bottommost) - top(*o.topmost);
                if (available_height < content.y) {
                    const int e = int(std::ceil(float(content.y - available_height) / float(o.rowspan)));
                    const int span = &cell == &o ? o.rowspan : 1;
                    for (int k = 0; k < span; ++k)
                        grow(rows_y, std::size_t(i + k), e);
                }
            }
        // Each content to its aligned place inside its cell's paddings.
        for (int i = 0; i < int(rows.size()); ++i)
            for (int j = 0; j < columns; ++j) {
                const Cell& c = at(i, j);
                if (!c.control && !c.spot)
                    continue;
                // A span is placed between the outer lines of its corner cells. With lines at 0
                // and 100, side paddings of 10 and content 30 wide, L is 10 and R is 90: left puts
                // it at 10, centre at 40 - 15 + 10 = 35 and right at 60.
                const int L = left(*c.leftmost) + c.format.padding_left;
                const int R = right(*c.rightmost) - c.format.padding_right;
                const int T = top(*c.topmost) + c.format.padding_top;
                const int B = bottom(*c.bottommost) - c.format.padding_bottom;
                // The extent is a far corner counted from 0, not a size counted from the origin,
                // and only cells with content add to it. An R of 90 makes it at least 91 wide.
                extent.x = std::max(extent.x, R + 1);
                extent.y = std::max(extent.y, B + 1);
                const Dimensions2<int> size = c.content_size();
                const int x = c.format.horizontal == 2 ? R - size.x
                              : c.format.horizontal == 1 ? (R - L) / 2 - size.x / 2 + L
                                                         : L;
                const int y = c.format.vertical == 2 ? B - size.y : c.format.vertical == 1 ? (B - T) / 2 - size.y / 2 + T : T;
                c.move_content({x, y});
            }
    }
};

// The table object exists even when the node is missing, so the other methods work on an empty
// grid and need no check of their own.
TableLayout::TableLayout(const std::string& skin_file, const std::string& node_path) : m(std::make_unique<Table>())
{
    const std::shared_ptr<XmlDocument> document = cached_document(skin_file);
    const xml::NodePtr node = document ? document->find_node(node_path) : nullptr;
    if (!node) {
        korvo::default_info_channel.entry() << "TableLayout: no node " << node_path << " in " << skin_file
                                            << std::endl;
        return;
    }
    m->build(*node);
}

// May still ask bound contents for their size and move them, so they have to outlive the table; a
// local table is best declared after them.
TableLayout::~TableLayout()
{
    if (!m->laid_out)
        m->apply();
}

// A cell holds one content, so a control replaces a bound spot and the other way round. The
// control moves only at the next layout; binding null empties the cell.
void TableLayout::bind_control(Control* control, const std::string& cell_name)
{
    auto it = m->named.find(cell_name);
    if (it == m->named.end())
        return;
    it->second->control = control;
    it->second->spot = nullptr;
    m->laid_out = false;
}

void TableLayout::bind_spot(BasicSpot* spot, const std::string& cell_name)
{
    auto it = m->named.find(cell_name);
    if (it == m->named.end())
        return;
    it->second->spot = spot;
    it->second->control = nullptr;
    m->laid_out = false;
}

// Has to be called by hand when a content's size changes, because only binding marks the layout as
// outdated.
void TableLayout::layout() { m->apply(); }

// Gives the lines of the last layout; a binding made since then does not show in them yet.
TableLayout::CellRect TableLayout::cell_rect(const std::string& cell_name) const
{
    auto it = m->named.find(cell_name);
    if (it == m->named.end())
        return {};
    const Cell& c = *it->second;
    return {m->left(*c.leftmost), m->top(*c.topmost), m->right(*c.rightmost), m->bottom(*c.bottommost)};
}

void TableLayout::draw_cells(fw::Graphics& graphics) const
{
    for (const auto& [name, cell] : m->named) {
        const CellRect r = cell_rect(name);
        graphics.DrawRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
}

Point2<int> TableLayout::origin() const { return m->origin; }
Dimensions2<int> TableLayout::extent() const { return m->extent; }
int TableLayout::column_count() const { return m->columns; }
int TableLayout::row_count() const { return int(m->rows.size()); }

std::shared_ptr<XmlDocument> TableLayout::cached_document(const std::string& path)
{
    auto& kept = documents();
    if (auto it = kept.find(path); it != kept.end())
        return it->second;
    auto document = std::make_shared<XmlDocument>();
    if (!document->load(path)) {
        korvo::default_info_channel.entry() << "TableLayout: cannot read " << path << std::endl;
        document.reset();
    }
    // A failed read is kept as null too, so a missing file is tried and logged once, and not again
    // until forget_documents.
    kept[path] = document;
    return document;
}

// A caller still holding a shared_ptr keeps its document alive; the next request reads the file
// again.
void TableLayout::forget_documents() { documents().clear(); }

} // namespace korvo::engine
