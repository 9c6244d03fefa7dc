/*
 * Reads one pipe board and the shared kinds of piece from the XML into PipeSettings, and holds the
 * arithmetic of the four sides. load() works in a fixed order: rows and columns come first because
 * the pair and cell readers measure against them, and the kinds come before the cells because a
 * cell names its kind by id. Lists numbered in the data end at the first missing number. Values
 * out of range are bounded, replaced or left out, and loading carries on.
 */
#include "game/minigames/pipe/pipe_settings.h"

#include "data_access/xml_attributes_reader.h"
#include "game/lib/wrap_index.h"
#include "game/lib/value_parse.h"
#include "k/log.h"

#include <array>
#include <cstdint>

namespace korvo::pipe {

namespace {

constexpr const char* elements_path = "pipe/elements";

// Each number of the "a;b" text truncated toward zero, a missing one 0; a number beyond
// the int range is held at the range's end.
math::Vector2I truncated_pair(const engine::XmlReader& reader, const std::string& key)
{
    const std::string* text = reader.find(key);
    if (!text)
        return {0, 0};
    const auto [a, b] = game::lib::vector2f_from_string(*text, false);
    // Casting a float outside the int range is undefined, so both ends are tested first. The first
    // test is written negated so that NaN, which fails every comparison, lands in it too and gives
    // 0.
    auto truncated = [](float f) {
        if (!(f > -2147483648.0f))
            return f < 0 ? INT32_MIN : 0;
        return f < 2147483520.0f ? static_cast<std::int32_t>(f) : INT32_MAX;
    };
    return {truncated(a), truncated(b)};
}

std::int32_t bounded_side(std::int32_t side, const char* what)
{
    // A missing rows_cols reads as 0;0 and so gives an empty board without a log entry.
    if (side <= 0)
        return 0;
    if (side > PipeSettings::grid_side_max) {
        soft_check_failed("pipe ", what, " above ", PipeSettings::grid_side_max, ": ", side);
        return PipeSettings::grid_side_max;
    }
    return side;
}

// A value of one letter is an opening, of two a passage between the letters' sides.
void add_connection(PipeElementDesc& element, const std::string& value, const std::string& key)
{
    // -1 stands for a missing letter as well as a wrong one, so an empty value is rejected. "UD"
    // gives the passage (0, 2) and "R" the opening 1; letters after the second are not read.
    const int first = value.empty() ? -1 : side_of_letter(value[0]);
    const int second = value.size() < 2 ? -1 : side_of_letter(value[1]);
    if (first < 0 || (value.size() >= 2 && second < 0)) {
        soft_check_failed("pipe connection of sides other than U, R, D and L: ", key, " = ", value);
        return;
    }
    if (value.size() == 1)
        element.openings.push_back(first);
    else
        element.passages.emplace_back(first, second);
}

} // namespace

// Side 3 turned twice is 5, which wraps round to 1: the piece's left side then shows on the right.
int turned_side(int side, int quarter_turns) { return game::lib::wrap_index(side + quarter_turns, side_count); }

int opposite_side(int side) { return turned_side(side, 2); }

math::Vector2I side_offset(int side)
{
    static const std::array<math::Vector2I, side_count> offsets = {{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
    // Turning by zero only wraps the number into 0 to 3, so a side outside that range still finds
    // its entry.
    return offsets[std::size_t(turned_side(side, 0))];
}

int side_of_letter(char letter)
{
    switch (letter) {
    case 'U':
        return side_up;
    case 'R':
        return side_right;
    case 'D':
        return side_down;
    case 'L':
        return side_left;
    default:
        return -1;
    }
}

void PipeSettings::load(const engine::XmlReader& reader, const std::string& entry)
{
    const std::string elements_prefix = std::string(elements_path) + "/@";
    board_pos = truncated_pair(reader, entry + "/board/@pos");
    // Written rows first, so here x holds the rows and y the columns, the reverse of a cell's x
    // and y.
    const math::Vector2I rows_cols = truncated_pair(reader, entry + "/board/@rows_cols");
    rows = bounded_side(rows_cols.x, "rows");
    cols = bounded_side(rows_cols.y, "columns");
    cells_images_dir = reader.value(entry + "/board/@cells_images_dir", "");
    element_size = truncated_pair(reader, elements_prefix + "size");
    time_up = reader.get_float(elements_prefix + "time_up", 0);
    time_down = reader.get_float(elements_prefix + "time_down", 0);
    time_activation = reader.get_float(elements_prefix + "time_activation", 0);
    read_need_connect(reader, entry);
    const std::map<std::string, int> ids = read_elements(reader);
    read_cells(reader, entry, ids);
}

void PipeSettings::read_need_connect(const engine::XmlReader& reader, const std::string& entry)
{
    need_connect.clear();
    for (std::size_t k = 0;; ++k) {
        const std::string prefix = entry + "/board/need_connect" + std::to_string(k);
        if (!reader.exists(prefix + "/@cell0") || !reader.exists(prefix + "/@cell1"))
            break;
        // Written row;column.
        const math::Vector2I cell0 = truncated_pair(reader, prefix + "/@cell0");
        const math::Vector2I cell1 = truncated_pair(reader, prefix + "/@cell1");
        // The pair is swapped into x column, y row: "2;5" is row 2, column 5 and becomes {5, 2}.
        PipeNeedConnect pair{{cell0.y, cell0.x}, {cell1.y, cell1.x}};
        // Water cannot start or arrive off the board, so such a pair could never be
        // joined and the game never won: it is left out.
        if (!on_board(pair.cell0) || !on_board(pair.cell1)) {
            soft_check_failed("pipe pair off the board of ", rows, " rows and ", cols, " columns: ", prefix);
            // Going on instead of stopping keeps the later pairs, so a pair's place in
            // need_connect can be lower than its number in the data.
            continue;
        }
        need_connect.push_back(pair);
    }
}

std::map<std::string, int> PipeSettings::read_elements(const engine::XmlReader& reader)
{
    elements.clear();
    std::map<std::string, int> ids;
    for (std::size_t i = 0;; ++i) {
        const std::string prefix = std::string(elements_path) + "/element" + std::to_string(i);
        const std::string* id = reader.find(prefix + "/@id");
        if (!id)
            break;
        PipeElementDesc element;
        element.id = *id;
        const int rows_in_animations = reader.get_int(prefix + "/@rows_in_animations", 0);
        // A negative count would turn into a huge unsigned one, so it becomes 0, the images' own
        // layout.
        element.rows_in_animations = rows_in_animations > 0 ? std::uint32_t(rows_in_animations) : 0u;
        element.animation_time = reader.get_float(prefix + "/@animation_time", 0);
        for (std::size_t k = 0;; ++k) {
            const std::string key = prefix + "/@connection" + std::to_string(k);
            const std::string* value = reader.find(key);
            if (!value)
                break;
            add_connection(element, *value, key);
        }
        // Every pass that gets this far adds one element, so i is also its index in the list.
        ids[element.id] = int(i);
        elements.push_back(std::move(element));
    }
    return ids;
}

void PipeSettings::read_cells(const engine::XmlReader& reader, const std::string& entry,
                              const std::map<std::string, int>& ids)
{
    cells.clear();
    cells.reserve(std::size_t(rows) * std::size_t(cols));
    for (std::int32_t row = 0; row < rows; ++row)
        for (std::int32_t column = 0; column < cols; ++column) {
            const std::string prefix =
                entry + "/board/cell_" + std::to_string(row) + "_" + std::to_string(column);
            PipeCell cell;
            // An unknown or missing id takes the first kind.
            const auto id = ids.find(reader.value(prefix + "/@element_id", ""));
            cell.element = id != ids.end() ? id->second : 0;
            // A fixed rotation beyond a whole turn is the same rotation; a negative one
            // leaves the cell free.
            if (reader.exists(prefix + "/@situation")) {
                const int situation = reader.get_int(prefix + "/@situation", 0);
                // A situation of 5 is stored as 1.
                cell.situation = situation >= 0 ? turned_side(situation, 0) : PipeSettings::free_cell;
            }
            // Adding row by row gives the places that cell_index() works out: with 5 columns, row
            // 1 column 2 is cell 2 + 1 * 5 = 7.
            cells.push_back(cell);
        }
    if (!cells.empty() && elements.empty())
        soft_check_failed("pipe board without element definitions under ", elements_path);
}

} // namespace korvo::pipe
