/*
 * Shows the game's task list as a grid of cells that fade in, slide and vanish, and answers clicks
 * on them. The panel's update takes in the list once nothing moves, closes empty columns, steps
 * the cells and then erases the finished ones. Cells ask the panel for their places, sizes, texts
 * and pictures, so it must outlive them. The panel holds the shown list weakly; when the game has
 * another list, the old cells count as done and must leave before the new list is taken in. Game
 * actions let listeners hold back a cell's disappearance, and let a cell hold back its element's
 * completion.
 */
#include "game/level/hud/task_list_interface.h"

#include "data_access/config.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_spot.h"
#include "engine/gui/text_spot_prop.h"
#include "engine/properties/property_holders.h"
#include "engine/properties/property_registry.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/images_cache.h"
#include "game/gui/tooltips.h"
#include "game/level/hud/task_cell_query.h"
#include "game/logic/game/game.h"
#include "game/logic/gen/gen_images.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/tasklist/task_list.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "game/logic/tasks/task_element.h"
#include "game/logic/objects/task_element_manager_base.h"
#include "game/logic/tasks/task_element_stats.h"
#include "game/logic/tasklist/task_list_analysis.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace korvo::game::level {

namespace {

// Sums of the skin's numbers, which may be anything, kept inside the int range.
int saturated(std::int64_t value)
{
    // The clamp works on 64 bits, before the narrowing: 2147483647 + 10 stays 2147483647 instead
    // of turning negative.
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

using CellQuery = logic::GameActionData_Value<std::pair<const TaskElementInterface*, bool>>;

// The value object is made at the first call, so it does not depend on the order in which the
// program's statics are built. The other switches here work the same way.
const engine::ConfigValueReadOnly<bool>& draw_control_rect()
{
    static engine::ConfigValueReadOnly<bool> value("debug/@draw_control_rect", false);
    return value;
}

// When on, a shown cell at rest draws an editable text spot in place of its picture.
const engine::ConfigValueReadOnly<bool>& titles_editing()
{
    static engine::ConfigValueReadOnly<bool> value("debug/@task_list_elements_titles_editing", false);
    return value;
}

const char* const textspotprop_path_node = "menu/textspotprop_path";

// Silences the log about a text picture taller than the constant cell height; the picture is used
// either way.
const engine::ConfigValueReadOnly<bool>& skip_image_fit_check()
{
    static engine::ConfigValueReadOnly<bool> value("debug/@skip_checking_task_element_image_fit", false);
    return value;
}

const engine::ConfigValueReadOnly<bool>& debug_out()
{
    static engine::ConfigValueReadOnly<bool> value("debug/@debug_out", false);
    return value;
}

// Indexed by the list's type number: read builds the node names from it and for_kind picks the
// layout by the same number, so the order must follow the task_list_type values.
const char* const layout_kind_names[TaskListLayouts::kinds] = {"titles", "pairs", "differences", "images", "groups"};
const char* const cross_image_path = "data/gui/images/task_element_cross";
const char* const cross_instrument_path = "data/gui/images/task_element_cross_instrument";

int height_of(const std::shared_ptr<fw::Image>& image) { return image ? image->GetHeight() : 0; }

} // namespace

bool tip_if_click_on_task_element()
{
    const engine::Skin* common = engine::common_skin();
    return common && common->boolean("menu/game", "tip_if_click_on_task_element", false);
}

bool complete_task_element_by_click()
{
    static engine::ConfigValueReadOnly<bool> value("debug/@complete_task_element_by_click", false);
    return value.get();
}

// An unknown word is logged and gives element_size_types_num, which matches neither type: the
// range check in load fails on it, and element_height then returns 0.
int element_size_type_from_str(const std::string& word)
{
    if (word == "const")
        return element_size_const;
    if (word == "fit")
        return element_size_fit;
    soft_check_failed("Wrong element_size_type: ", word);
    return element_size_types_num;
}

// An unknown word gives elements_col_placing_types_num, for which cell_position logs and answers y
// = 0.
int elements_col_placing_type_from_str(const std::string& word)
{
    if (word == "with_interval")
        return elements_col_with_interval;
    if (word == "evenly")
        return elements_col_evenly;
    soft_check_failed("Not exists enum string = ", word);
    return elements_col_placing_types_num;
}

// ---- layouts ----

bool TaskOutParams::load(const engine::Skin& skin, const std::string& node)
{
    // A key that is missing leaves the value the object already has, which lets a kind's node
    // override just a part of the common layout. The result tells whether all the needed keys were
    // there; values out of range are logged but do not change it.
    bool all = true;
    auto present = [&](const char* key) {
        const bool there = skin.value_exist(node, key);
        all = all && there;
        return there;
    };
    if (present("position")) {
        const math::Point2<int> p = skin.position(node);
        // The position moves the box and keeps its size. With an inherited box 10, 10, 110, 210, a
        // node that gives the position (50, 10) alone ends up with 50, 10, 150, 210.
        const int w = out_box.right - out_box.left, h = out_box.bottom - out_box.top;
        out_box = {p.x, p.y, p.x + w, p.y + h};
    }
    if (present("dimensions")) {
        const math::Dimensions2<int> d = skin.dimensions(node);
        out_box.right = out_box.left + d.x;
        out_box.bottom = out_box.top + d.y;
    }
    if (present("rows_num"))
        rows_num = skin.int_value(node, "rows_num", rows_num);
    if (present("cols_num"))
        cols_num = skin.int_value(node, "cols_num", cols_num);
    if (present("element_ly_type")) {
        element_ly_type = element_size_type_from_str(skin.string(node, "element_ly_type", ""));
        soft_check(static_cast<unsigned>(element_ly_type) < element_size_types_num,
                   "(UInt)element_ly_type < element_size_types_num");
    }
    // This key is not asked for through present, since it is needed for the constant type alone.
    // With the fitted type its presence is logged, and the 0 drops a height inherited from the
    // common layout.
    const bool const_there = skin.value_exist(node, "element_ly_const");
    if (element_ly_type == element_size_fit) {
        soft_check(!const_there, "(element_ly_type != element_size_const) ^ skin().value_exist(skin_path, \"element_ly_const\")");
        element_ly_const = 0;
    } else if (element_ly_type == element_size_const) {
        if (const_there) {
            element_ly_const = skin.int_value(node, "element_ly_const", element_ly_const);
            soft_check(element_ly_const > 0, "element_ly_const > 0");
        } else {
            all = false;
        }
    }
    if (present("elements_col_placing_type")) {
        elements_col_placing_type = elements_col_placing_type_from_str(skin.string(node, "elements_col_placing_type", ""));
        soft_check(static_cast<unsigned>(elements_col_placing_type) < elements_col_placing_types_num,
                   "(UInt)elements_col_placing_type < elements_col_placing_types_num");
    }
    if (present("elements_interval_y"))
        elements_interval_y = skin.int_value(node, "elements_interval_y", elements_interval_y);
    return all;
}

// When the node itself holds all eight keys, the layouts of all kinds come from them and the
// blocks below the node are not looked at. If one key is missing, the common block and the blocks
// of the kinds are read instead.
void TaskListLayouts::read(const engine::Skin& skin, const std::string& node)
{
    static const char* const legacy_keys[] = {"position", "dimensions", "rows_num", "cols_num", "element_ly_type",
                                              "elements_interval_y", "element_text_ly", "element_image_ly"};
    const bool legacy = std::all_of(std::begin(legacy_keys), std::end(legacy_keys),
                                    [&](const char* key) { return skin.value_exist(node, key); });
    if (legacy) {
        TaskOutParams grid;
        const math::Point2<int> p = skin.position(node);
        const math::Dimensions2<int> d = skin.dimensions(node);
        grid.out_box = {p.x, p.y, saturated(std::int64_t(p.x) + d.x), saturated(std::int64_t(p.y) + d.y)};
        grid.rows_num = skin.int_value(node, "rows_num", 1);
        grid.cols_num = skin.int_value(node, "cols_num", 1);
        soft_check(grid.cols_num > 0 && grid.rows_num > 0, "task_out_params.cols_num > 0 && task_out_params.rows_num > 0");
        const std::string word = skin.string(node, "element_ly_type", "");
        // A present but empty word means the constant height and is not reported as a wrong one.
        grid.element_ly_type = word.empty() ? element_size_const : element_size_type_from_str(word);
        grid.elements_col_placing_type = elements_col_with_interval;
        grid.elements_interval_y = skin.int_value(node, "elements_interval_y", 0);
        const int text_ly = skin.int_value(node, "element_text_ly", 0);
        const int image_ly = skin.int_value(node, "element_image_ly", 0);
        // The text rows and the gaps between them should fit the skin's box: 4 rows of 30 with an
        // interval of 10 need 4 * 30 + 3 * 10 = 150. A failure is logged and the reading goes on.
        soft_check(std::int64_t(text_ly) * grid.rows_num + std::int64_t(grid.elements_interval_y) * (grid.rows_num - 1LL) <=
                       std::int64_t(grid.out_box.bottom) - grid.out_box.top,
                   "(int)(element_text_ly * task_out_params.rows_num + task_out_params.elements_interval_y * "
                   "(task_out_params.rows_num - 1)) <= task_out_params.out_box.ly()");
        soft_check(image_ly > 0, "element_image_ly > 0");
        // Replaces the box's bottom so that the rows fill it exactly. With top 100, 4 rows of 30
        // and an interval of 10 the bottom becomes 250, whatever height the skin gave.
        auto with_rows_of = [&](int ly) {
            TaskOutParams out = grid;
            out.element_ly_const = ly;
            out.out_box.bottom = saturated(std::int64_t(out.out_box.top) + std::int64_t(grid.rows_num) * ly +
                                           (grid.rows_num - 1LL) * grid.elements_interval_y);
            return out;
        };
        common = with_rows_of(text_ly);
        // Lists of pictures get rows of the image height; the other kinds share the layout with
        // the text height.
        for (int kind = 0; kind < kinds; ++kind)
            by_kind[static_cast<std::size_t>(kind)] = kind == logic::task_list_type_images ? with_rows_of(image_ly) : common;
        return;
    }
    if (!common.load(skin, node + "/task_list_common_params"))
        soft_check_failed("Не загрузились парметры вывода task_list_common_params");
    // Every kind starts as a copy of the common layout, so the common block has to be read first.
    // The result of load is ignored here because a kind may leave out whatever it does not change.
    for (int kind = 0; kind < kinds; ++kind) {
        TaskOutParams& out = by_kind[static_cast<std::size_t>(kind)];
        out = common;
        out.load(skin, node + "/task_list_" + layout_kind_names[kind] + "_params");
    }
}

// A negative kind means that no list is shown and gives the common layout without a log; a kind
// past the end is logged and gets the common layout too.
const TaskOutParams& TaskListLayouts::for_kind(int kind) const
{
    if (kind < 0)
        return common;
    if (!soft_check(kind < kinds, "(UInt)task_list->type() < task_list_types_num"))
        return common;
    return by_kind[static_cast<std::size_t>(kind)];
}

// ---- the panel ----

TaskListInterface::TaskListInterface(InterfaceHost& host, Interface& hud, logic::GamePacketSender* packets,
                                     std::string skin_path)
    : m_host(host), m_hud(hud), m_skin_path(std::move(skin_path)), m_packets(packets)
{
    // init calls back into this panel for its host's control, so the members in the initializer
    // list must be set before it.
    m_hint_image.init(*this, packets, m_skin_path + "/element_hint_image");
    read_skin();
    if (m_packets.linked()) {
        m_packets.subscribe(logic::game_action_before_erase_from_task,
                            [this](const logic::GameAction& action) { on_erase_from_task(action); });
        m_packets.subscribe(logic::game_action_get_task_element_interface,
                            [this](const logic::GameAction& action) { on_get_task_element_interface(action); });
    }
}

TaskListInterface::~TaskListInterface()
{
    // The cells' subscriptions end before the panel they point at.
    m_elements.clear();
}

// Without a skin the members keep the values they were made with. The layout, colours and movement
// come from the current skin, the contour from the common one.
void TaskListInterface::read_skin()
{
    if (const engine::Skin* skin = engine::skin()) {
        m_layouts.read(*skin, m_skin_path);
        m_appear_alpha_speed = skin->float_value(m_skin_path, "appear_alpha_speed", 255.0f);
        m_text_style.font_id = skin->string(m_skin_path + "/elements_font", "id", "");
        const std::string text_colour = skin->string(m_skin_path, "text_elements_color", "");
        m_text_style.color = text_colour.empty() ? fw::Color(255, 255, 255, 255) : lib::opaque_color(text_colour);
        const std::string title_colour = skin->string(m_skin_path, "title_color", "");
        m_title_color = title_colour.empty() ? fw::Color(255, 255, 255, 255) : lib::opaque_color(title_colour);
        // The title's font stays null when the skin names none; make_title then uses the font of
        // the elements.
        if (skin->value_exist(m_skin_path + "/title_font", "id"))
            m_title_font = skin->font_no_throw(skin->string(m_skin_path + "/title_font", "id", ""));
        const std::string joining = m_skin_path + "/joining";
        m_joining = {skin->float_value(joining, "acceleration", 100.0f), skin->float_value(joining, "speed_max", 100.0f),
                     skin->float_value(joining, "back_acceleration", 100.0f)};
        m_joining_x_enabled = lib::MovementParams::exists_in_skin(*skin, m_skin_path + "/joining_x");
        // Without its own block a sideways move uses the vertical joining.
        m_joining_x = m_joining;
        if (m_joining_x_enabled)
            m_joining_x.load(*skin, m_skin_path + "/joining_x");
    }
    if (const engine::Skin* common = engine::common_skin())
        m_contour = read_contour_params(*common, m_skin_path + "/contour_params", m_contour);
}

// Follows the list the panel shows, not the game's current one, so that cells of the old list keep
// their grid while they vanish. Once that list no longer exists the common layout applies.
const TaskOutParams& TaskListInterface::layout() const
{
    const std::shared_ptr<logic::TaskList> list = m_task_list.lock();
    return m_layouts.for_kind(list ? static_cast<int>(list->type()) : -1);
}

// The area of the cells, below the title. With the box's top at 100 and a title 30 high the cells
// start at 130 and the bottom stays, so making or dropping the title moves the cells.
HudRect TaskListInterface::rect() const
{
    HudRect box = layout().out_box;
    if (m_title_image)
        box.top += m_title_image->GetHeight();
    return box;
}

// The width is shared among the columns up to the last one in use, not among cols_num. In a box
// 300 wide, cells in columns 0 and 1 give 150 each; when column 1 empties, column 0 gets 300 and
// refresh_content makes its pictures anew. At least one column is counted and the result is at
// least 1, so callers may use it as an image size.
int TaskListInterface::column_width() const
{
    int used = 0;
    for (const CellPtr& cell : m_elements)
        used = std::max(used, cell->column() + 1);
    const HudRect box = rect();
    return std::max(1, (box.right - box.left) / std::max(1, used));
}

// A constant layout gives every cell the same height; a fitted one takes the height of the cell's
// own picture, so the picture must be set before places are worked out.
int TaskListInterface::element_height(const TaskElementInterface& cell) const
{
    const TaskOutParams& out = layout();
    if (out.element_ly_type == element_size_const) {
        soft_check(out.element_ly_const > 0, "out_params.element_ly_const > 0");
        return out.element_ly_const;
    }
    if (out.element_ly_type == element_size_fit) {
        if (cell.images().image)
            return cell.images().image->GetHeight();
        soft_check_failed("element.image");
        const std::shared_ptr<logic::TaskList> list = m_task_list.lock();
        const int kind = list ? static_cast<int>(list->type()) : -1;
        // A cell of a picture list, or one whose list is gone, has no text to measure in place of
        // its picture.
        if (kind == logic::task_list_type_images || kind < 0 || kind >= TaskListLayouts::kinds)
            return 0;
        // A cell whose picture could not be made is as high as its text laid out.
        soft_check(!cell.text().empty(), "!element.text.empty()");
        const engine::Skin* skin = engine::skin();
        std::shared_ptr<fw::Font> font = skin ? skin->font_no_throw(m_text_style.font_id) : nullptr;
        return gui::make_text_spot(cell.text(), font, m_text_style.color, column_width(), false)->dimensions().y;
    }
    soft_check_failed("false");
    return 0;
}

// The rule of element_height for a picture that has no cell yet, so place_element can test the
// room before it makes one. A missing picture counts as 0 in a fitted layout.
int TaskListInterface::image_height(const TaskElementImages& images) const
{
    const TaskOutParams& out = layout();
    if (out.element_ly_type == element_size_const) {
        soft_check(out.element_ly_const > 0, "out_params.element_ly_const > 0");
        return out.element_ly_const;
    }
    if (out.element_ly_type == element_size_fit) {
        soft_check(images.image != nullptr, "element_image");
        return height_of(images.image);
    }
    soft_check_failed("false");
    return 0;
}

math::Dimensions2<int> TaskListInterface::element_size(const TaskElementInterface& cell) const
{
    return {column_width(), element_height(cell)};
}

// Works out a grid place from the heights of the cells now in the column. With intervals the rows
// stack from the top: heights 30 and 40 with an interval of 5 put row 2 at 80 below the top.
// Evenly placed rows share the height that the cells leave free. The result changes whenever a
// cell comes, goes or changes height, so cells ask again at each update.
math::Point2<int> TaskListInterface::cell_position(int column, int row) const
{
    const TaskOutParams& out = layout();
    const HudRect box = rect();
    const int x = box.left + column * column_width();
    int above = 0, total = 0, in_column = 0;
    for (const CellPtr& cell : m_elements) {
        if (cell->column() != column)
            continue;
        const int h = element_height(*cell);
        total += h;
        // The interval is added here for the stacked placing alone; evenly placed rows get their
        // gaps as gap * row at the end.
        if (cell->row() < row)
            above += h + (out.elements_col_placing_type == elements_col_with_interval ? out.elements_interval_y : 0);
        if (cell->row() < out.rows_num)
            ++in_column;
    }
    if (out.elements_col_placing_type == elements_col_with_interval)
        return {x, box.top + above};
    if (out.elements_col_placing_type != elements_col_evenly) {
        soft_check_failed("false");
        return {x, 0};
    }
    const int room = (box.bottom - box.top) - total;
    if (!soft_check(in_column > 0, "elements_in_col_num > 0"))
        return {x, box.top};
    // A lone cell in row 0 sits in the middle: a box 100 high and a cell of 40 leave 60, so it
    // starts at 30. The return here also keeps in_column - 1 below from being 0.
    if (in_column == 1)
        return {x, box.top + above + room / 2 * (row + 1)};
    // inner is the gap when the outer cells touch the box's edges, outer the gap when the same
    // space is also left above and below them. Three cells of 40 in a box of 200 leave 80, so
    // inner is 40 and outer 20.
    const int inner = room / (in_column - 1);
    soft_check(inner >= out.elements_interval_y, "elements_interval_max >= m.out_params_for_elements_task_list().elements_interval_y");
    const int outer = room / (in_column + 1);
    // Margins are used while the smaller gap still reaches the skin's interval. In that example an
    // interval of 10 gives rows at 20, 80 and 140; an interval of 30 gives up the margins and puts
    // them at 0, 80 and 160.
    const bool margins = !(outer < 0 || outer < out.elements_interval_y);
    const int margin = margins ? outer : 0;
    const int gap = margins ? outer : inner;
    return {x, box.top + margin + above + gap * row};
}

// The row the cell should now have. When the cell of row 0 is erased, the one in row 1 counts none
// above it and slides up; this also closes gaps in the numbering.
int TaskListInterface::rows_above(const TaskElementInterface& cell) const
{
    int n = 0;
    for (const CellPtr& other : m_elements)
        if (other.get() != &cell && other->column() == cell.column() && other->row() < cell.row())
            ++n;
    return n;
}

// What is left of the column's height after its cells, with one interval taken for each cell. A
// box 200 high with two cells of 50 and an interval of 10 leaves 80. A column whose rows are all
// taken gives 0 even when pixels remain, and the result may be negative.
int TaskListInterface::column_free_space(int column) const
{
    const TaskOutParams& out = layout();
    const HudRect box = rect();
    int free = box.bottom - box.top, cells = 0;
    for (const CellPtr& cell : m_elements)
        if (cell->column() == column) {
            free -= out.elements_interval_y + element_height(*cell);
            ++cells;
        }
    return cells >= out.rows_num ? 0 : free;
}

// A new cell fades in only when this holds, so it does not show up while a neighbour in its column
// is on its way out or sliding into place.
bool TaskListInterface::column_idle(int column) const
{
    return std::none_of(m_elements.begin(), m_elements.end(), [&](const CellPtr& cell) {
        return cell->column() == column && (element_done(*cell) || cell->is_animating());
    });
}

// Taking in elements and joining columns wait for this. Cells of a replaced list count as done, so
// a new list is not taken in while one of them remains.
bool TaskListInterface::all_idle() const
{
    return std::none_of(m_elements.begin(), m_elements.end(),
                        [&](const CellPtr& cell) { return element_done(*cell) || cell->is_animating(); });
}

// With the list gone or replaced in the game, every cell counts as done, which is what sends the
// old cells away. A cell with a negative index stands for the necessary action and is done once
// the action has lost its title or its object.
bool TaskListInterface::element_done(const TaskElementInterface& cell) const
{
    const std::shared_ptr<logic::TaskList> list = m_task_list.lock();
    if (!list || list != m_host.game().task_list())
        return true;
    if (cell.task_index() >= 0)
        return list->element_expired(static_cast<std::uint32_t>(cell.task_index()));
    const logic::NecessaryAction& action = list->necessary_action();
    return action.title_key.empty() || action.dyn_obj_id.empty();
}

// Chooses the column with the most free height, the leftmost among equals: with 100, 140 and 140
// free it takes column 1. Columns with nothing free are passed over, since best starts at 0.
bool TaskListInterface::add_element(int index)
{
    const TaskOutParams& out = layout();
    int best = 0, column = -1, row = 0;
    for (int c = 0; c < out.cols_num; ++c) {
        const int free = column_free_space(c);
        if (free <= best)
            continue;
        // The count of cells in the column serves as the new cell's row. This needs rows numbered
        // without gaps, which holds because cells renumber themselves by rows_above and elements
        // are added only when nothing moves.
        int n = 0;
        for (const CellPtr& cell : m_elements)
            if (cell->column() == c && cell->row() < out.rows_num)
                ++n;
        if (!soft_check(n < out.rows_num, "n < m.out_params_for_elements_task_list().rows_num"))
            continue;
        column = c, row = n, best = free;
    }
    // An element that finds no room stays in the task list: it is tried again at every
    // update in which nothing moves, so it shows as soon as a cell has gone.
    return column >= 0 && place_element(index, column, row, best);
}

bool TaskListInterface::place_element(int index, int column, int row, int free_space)
{
    const TaskOutParams& out = layout();
    if (!soft_check(column >= 0 && row >= 0 && column < out.cols_num && row < out.rows_num,
                    "(UInt)place.x() < m.out_params_for_elements_task_list().cols_num && (UInt)place.y() < "
                    "m.out_params_for_elements_task_list().rows_num"))
        return false;
    // The picture is made before the cell because its height decides whether there is room at all.
    const TaskElementImages contents = element_images(index);
    const int h = image_height(contents);
    if (h > free_space) {
        // A waiting element is tried again at every idle update: it is logged when it
        // first finds no room, not once a frame.
        if (m_pending.count(index) == 0)
            log_no_room(index, column, h);
        // The finished picture is kept, so the next tries do not draw it again; element_images
        // returns it from here.
        m_pending[index] = contents;
        return false;
    }
    auto cell = std::make_shared<TaskElementInterface>(*this, index, m_packets.sender());
    cell->set_place(column, row);
    cell->set_text(element_text(index));
    cell->set_images(contents);
    // The cell joins the list before its place is asked for: column_width and cell_position count
    // the cells in the list, and an evenly spaced column would be divided without the new one.
    m_elements.push_back(cell);
    const math::Point2<int> at = cell_position(column, row);
    cell->set_position({static_cast<float>(at.x), static_cast<float>(at.y)});
    // From here on the cell owns its picture. A leftover entry would make element_images hand out
    // this old picture after a change of text or width.
    m_pending.erase(index);
    return true;
}

void TaskListInterface::log_no_room(int index, int column, int height) const
{
    // An empty column without enough room means that no other cell's leaving can help, so this
    // case is reported apart with the height.
    const bool column_empty = std::none_of(m_elements.begin(), m_elements.end(),
                                           [&](const CellPtr& cell) { return cell->column() == column; });
    const std::shared_ptr<logic::TaskList> list = m_task_list.lock();
    if (column_empty)
        soft_check_failed("Элемент задания не помещается даже в пустой столбец списка заданий. Его высота = ", height);
    if (list && list->type() == logic::task_list_type_images)
        soft_check_failed("В список задания не влезла картинка объекта");
    if (index < 0)
        soft_check_failed("necessary_action не влезло в список задания");
}

// The cell under a point, tested against the full column width and cell height rather than the
// picture, at the cell's present place even while it slides. Left and top are included, right and
// bottom excluded.
TaskListInterface::CellPtr TaskListInterface::element_at(const math::Point2<float>& point) const
{
    const int w = column_width();
    for (const CellPtr& cell : m_elements) {
        const math::Point2<float> p = cell->position();
        const int h = element_height(*cell);
        if (point.x >= p.x && point.x < p.x + static_cast<float>(w) && point.y >= p.y && point.y < p.y + static_cast<float>(h))
            return cell;
    }
    return nullptr;
}

// Cells that are already vanishing are found too; callers that need a live one check the state
// themselves.
TaskListInterface::CellPtr TaskListInterface::find_element(int index) const
{
    for (const CellPtr& cell : m_elements)
        if (cell->task_index() == index)
            return cell;
    return nullptr;
}

std::wstring TaskListInterface::element_text(int index) const
{
    return task_element_text(m_host.game(), m_task_list.lock().get(), index);
}

std::string TaskListInterface::element_text_key(int index) const
{
    return task_element_text_key(m_task_list.lock().get(), index);
}

// A picture waiting for room comes first, then a text is drawn as a picture, and an element
// without text gets its object's picture if the list is one of pictures. An empty result means
// that none could be made; the cell still exists then.
TaskElementImages TaskListInterface::element_images(int index) const
{
    if (auto it = m_pending.find(index); it != m_pending.end())
        return it->second;
    const std::wstring text = element_text(index);
    const std::shared_ptr<logic::TaskList> list = m_task_list.lock();
    const TaskOutParams& out = layout();
    if (!text.empty()) {
        TaskElementImages images = task_element_text_images(text, m_text_style, column_width());
        // A text picture taller than the constant height is only logged: it is returned in full
        // and stays centred, so it overlaps the neighbouring rows.
        if (!skip_image_fit_check().get() && out.element_ly_type == element_size_const &&
            out.element_ly_const < height_of(images.image))
            soft_check_failed("Картинка элемента задания с текстом = \"", std::string(text.begin(), text.end()),
                              "\" не влезла в element_ly_const = ", out.element_ly_const);
        return images;
    }
    if (list && list->type() == logic::task_list_type_images && index >= 0) {
        const auto* images_list = dynamic_cast<const logic::TasksListImages*>(list.get());
        scene::GameInterface* drawing = m_host.drawing_services();
        if (!images_list || !drawing || static_cast<std::size_t>(index) >= images_list->images().size())
            return {};
        // The level's necessary objects decide how the object is drawn; the contour stands in when
        // the level does not give them as images.
        int representation = logic::representation_contour;
        const logic::PlayParams* params = m_host.game().play_params();
        const auto* necessary =
            params ? dynamic_cast<const logic::NecessaryObjectsImages*>(params->necessary_objects().get()) : nullptr;
        if (soft_check(necessary != nullptr, "necessary_objects_images"))
            representation = necessary->image_type;
        const logic::ObjDrawingImageParams& record = images_list->images()[static_cast<std::size_t>(index)];
        const int ly = out.element_ly_const;
        soft_check(ly > 0, "out_params.element_ly_const > 0");
        return make_task_element_images(*drawing, record.presentation_data_id, representation, record.angle,
                                        record.reflected_hor, record.reflected_ver, {column_width(), ly}, m_contour);
    }
    soft_check_failed("empty text for task_element_id = ", index);
    return {};
}

// Copies the picture onto a clear canvas of the cell's size, centred: a picture of 120 by 30 in a
// cell of 200 by 40 goes to (40, 5). The effect can so be drawn at the cell's corner without a
// jump. It starts from the cell's present alpha, so a cell still fading in goes out from where it
// was.
std::shared_ptr<DisappearanceByAlpha> TaskListInterface::render_element_image(const TaskElementInterface& cell,
                                                                              const AlphaParams& params) const
{
    const math::Dimensions2<int> size = element_size(cell);
    auto image = std::make_shared<fw::MemoryImage>(std::max(1, size.x), std::max(1, size.y));
    image->Clear();
    if (const std::shared_ptr<fw::Image>& picture = cell.images().image) {
        fw::Graphics g(image.get());
        g.DrawImage(picture.get(), static_cast<float>((size.x - picture->GetWidth()) / 2),
                    static_cast<float>((size.y - picture->GetHeight()) / 2));
    }
    image->BitsChanged();
    return std::make_shared<DisappearanceByAlpha>(image, cell.alpha(), params);
}

// Whether a click on the cell may ask for a tip. The element needs a progress record below 1. A
// group also needs a member whose record is below 1; members without a record do not count.
bool TaskListInterface::hint_available(const TaskElementInterface& cell) const
{
    if (!tip_if_click_on_task_element())
        return false;
    const std::shared_ptr<logic::TaskElementBase> element = cell.task_element();
    if (!element)
        return false;
    logic::Game& game = m_host.game();
    const auto progress = game.task_element_progress(element.get());
    if (!progress.second || progress.second->progress == 1.0f)
        return false;
    if (element->type != logic::task_element_group_elements)
        return true;
    const auto& group = static_cast<const logic::TaskElementGroupElements&>(*element);
    for (const auto& member : group.elements) {
        const auto member_progress = game.task_element_progress(member.get());
        if (member_progress.second && member_progress.second->progress < 1.0f)
            return true;
    }
    return false;
}

// Finds the cell that a taken object belongs to by its presentation. Cells on their way out are
// skipped, so when two cells show the same presentation and the first is already vanishing, the
// second is the answer.
TaskListInterface::CellPtr TaskListInterface::cell_for_taken_presentation(const std::string& presentation_id) const
{
    const std::shared_ptr<logic::TaskList> list = m_task_list.lock();
    const auto* images = dynamic_cast<const logic::TasksListImages*>(list.get());
    if (!images || list != m_host.game().task_list() || presentation_id.empty())
        return nullptr;
    for (const CellPtr& cell : m_elements) {
        const int index = cell->task_index();
        if (index < 0 || static_cast<std::size_t>(index) >= images->images().size() ||
            cell->state() >= TaskElementInterface::disappearing || cell->disappearance_requested())
            continue;
        if (presentation_id == images->images()[static_cast<std::size_t>(index)].presentation_data_id.c_str())
            return cell;
    }
    return nullptr;
}

// The answer depends on the kind of list: picture lists match the presentation, lists of
// differences have their one answer at element 0, and pairs match the title. Other kinds get none,
// as does a shown list that is no longer the game's.
TaskListInterface::CellPtr TaskListInterface::cell_for_taken_obj(logic::MaterialObj& obj) const
{
    const std::shared_ptr<logic::TaskList> list = m_task_list.lock();
    if (!list || list != m_host.game().task_list())
        return nullptr;
    // A cell counts while it has neither begun to vanish nor been asked to.
    auto live = [&](int index) -> CellPtr {
        const CellPtr cell = find_element(index);
        return cell && cell->state() < TaskElementInterface::disappearing && !cell->disappearance_requested() ? cell
                                                                                                             : nullptr;
    };
    switch (list->type()) {
    case logic::task_list_type_images: return cell_for_taken_presentation(obj.presentation_curr_name().c_str());
    case logic::task_list_type_differences: return live(0);
    case logic::task_list_type_pairs: {
        const auto* pairs = dynamic_cast<const logic::TasksListPairs*>(list.get());
        if (!pairs)
            return nullptr;
        if (pairs->task_mode() == logic::pairs_task_mode_num)
            return live(0);
        const std::string title = logic::task_list_obj_title_key(obj);
        // Several elements may carry the same title; the search goes on past a vanishing cell to
        // the next live one with that title.
        for (const CellPtr& cell : m_elements)
            if (cell->task_index() >= 0 && static_cast<std::size_t>(cell->task_index()) < pairs->titles().size() &&
                pairs->titles()[static_cast<std::size_t>(cell->task_index())] == title)
                if (CellPtr found = live(cell->task_index()))
                    return found;
        return nullptr;
    }
    default: return nullptr;
    }
}

// Keeps the output group within the grid: 4 rows and 2 columns hold 8, so a size of 10 becomes 8
// while a size of 5 stays. The layout is chosen by the type of the list passed in, because
// on_task_list_set calls this before the panel shows that list.
void TaskListInterface::limit_capacity(logic::TaskList& list) const
{
    const TaskOutParams& out = m_layouts.for_kind(static_cast<int>(list.type()));
    const int capacity = out.rows_num * out.cols_num;
    if (list.output_group_0_size() > capacity)
        list.set_output_group_0_size(capacity);
}

// update calls this as long as there is no title picture, so a missing skin or font merely delays
// the title. The necessary action's cell has the panel to itself, hence no title beside it.
void TaskListInterface::make_title()
{
    const logic::PlayParams* params = m_host.game().play_params();
    if (!params || params->tasks_list_title_key.empty() || has_element(logic::task_element_id_necessary_action))
        return;
    const engine::Skin* skin = engine::skin();
    std::shared_ptr<fw::Font> font = m_title_font ? m_title_font : (skin ? skin->font_no_throw(m_text_style.font_id) : nullptr);
    if (!skin || !font)
        return;
    const HudRect box = layout().out_box;
    m_title_image = gui::text_image(skin->text(params->tasks_list_title_key), font, m_title_color,
                                    std::max(1, box.right - box.left), false);
}

// Makes cells for the elements the list puts out and, when none is left to do, for the necessary
// action. It runs at every update in which nothing moves, so it also fills the places of cells
// that have gone and retries elements that found no room.
void TaskListInterface::adopt_and_fill(const std::shared_ptr<logic::TaskList>& list)
{
    if (m_task_list.lock() != list) {
        m_task_list = list;
        // The waiting pictures are kept by index, and the same index means another element in the
        // new list.
        m_pending.clear();
        limit_capacity(*list);
    }
    list->update_availability();
    list->fill_output_group_0();
    for (std::uint32_t index : list->output_group(0)) {
        if (has_element(static_cast<int>(index)))
            continue;
        if (std::shared_ptr<logic::TaskElementManagerBase> manager = list->element_manager(index))
            if (const auto data = manager->element_data()) {
                const auto progress = m_host.game().task_element_progress(data.get());
                // An element already at full progress would get a cell that appears only to
                // vanish.
                if (progress.second && progress.second->progress == 1.0f)
                    continue;
            }
        add_element(static_cast<int>(index));
    }
    const logic::NecessaryAction& action = list->necessary_action();
    if (list->num_not_expired_elements() == 0 && !action.title_key.empty() && !action.dyn_obj_id.empty() &&
        !has_element(logic::task_element_id_necessary_action)) {
        // The title goes before the area is measured: rect then covers the whole box, and the
        // action's cell is offered that full height at column 0, row 0.
        m_title_image.reset();
        const HudRect box = rect();
        place_element(logic::task_element_id_necessary_action, 0, 0, box.bottom - box.top);
    }
}

// Closes empty columns and slides the cells sideways. update calls it when nothing moves, which
// the check on both movements relies on.
void TaskListInterface::join_columns()
{
    const TaskOutParams& out = layout();
    const HudRect box = rect();
    if (m_joining_x_enabled && out.cols_num > 1) {
        int empty = 0;
        for (int c = 0; c < out.cols_num; ++c) {
            const bool has_cells = std::any_of(m_elements.begin(), m_elements.end(), [&](const CellPtr& cell) {
                return cell->column() == c && cell->row() < out.rows_num;
            });
            if (!has_cells) {
                ++empty;
                continue;
            }
            if (empty == 0)
                continue;
            // Each column moves left by the number of empty ones before it: with column 1 of three
            // empty, column 2 becomes 1. A shifted cell lands in a column the loop has already
            // passed, so it is not shifted twice.
            for (const CellPtr& cell : m_elements)
                if (cell->column() == c) {
                    soft_check(cell->movement_x().complete() && cell->movement_y().complete(),
                               "element.movement_x.moving_complete() && element.movement_y.moving_complete()");
                    cell->set_column(c - empty);
                }
        }
    }
    // The width is measured after the shifts because it depends on the last column in use. Targets
    // are set even when sideways joining is off, since the width changes when the last column
    // empties. A cell whose movement has not begun is left to start at its own place in its
    // update.
    const int w = column_width();
    for (const CellPtr& cell : m_elements)
        if (cell->movement_x().started())
            cell->movement_x().set_target(static_cast<float>(box.left + cell->column() * w));
}

// One step of the panel: title, new elements, columns, cells, removal, then the cursor. While the
// task list is inactive nothing advances, so fades and slides stop where they are.
void TaskListInterface::update(float dt)
{
    if (!m_hud.is_task_list_active())
        return;
    const std::shared_ptr<logic::TaskList> list = m_host.game().task_list();
    if (!list)
        return;
    if (!m_title_image)
        make_title();
    // Another list is taken in only when the panel holds no cells; until then the old one stays,
    // so its cells still find their elements and layout.
    if (all_idle() && (m_task_list.lock() == list || m_elements.empty()))
        adopt_and_fill(list);
    if (all_idle())
        join_columns();
    // A cell's update may send game actions whose handlers reach the list: walk a copy.
    const std::vector<CellPtr> cells = m_elements;
    for (const CellPtr& cell : cells)
        cell->update(dt);
    // Finished cells leave after the whole round, so the rows do not change between two cells of
    // one step; those below notice the gap at the next update.
    m_elements.erase(std::remove_if(m_elements.begin(), m_elements.end(),
                                    [](const CellPtr& cell) { return cell->state() == TaskElementInterface::finished; }),
                     m_elements.end());
    const math::Point2<int> cursor = m_host.cursor_pos();
    if (const CellPtr hovered = element_at({static_cast<float>(cursor.x), static_cast<float>(cursor.y)}))
        if (hint_available(*hovered)) {
            // The necessary action has no tip, so it sets no hovered element. For the others the
            // value tells whether a tip is charged: 6 if it is, 7 if not.
            if (hovered->task_index() < 0)
                soft_check_failed("Не поддержана подсказка для necessary_action");
            else
                m_hud.set_hovered(m_host.game().tip_charged() ? 6 : 7);
        }
    // The hint picture comes last, so it looks for the cursor's cell among those that remain.
    m_hint_image.update(dt);
}

void TaskListInterface::draw(fw::Graphics& g)
{
    if (!m_hud.is_task_list_active() || !m_host.game().task_list())
        return;
    const HudRect box = rect();
    if (draw_control_rect().get()) {
        gui::ColorKept kept(g);
        g.SetColor(fw::Color(255, 255, 255, 255));
        g.DrawRect(box.left, box.top, box.right - box.left, box.bottom - box.top);
    }
    const std::shared_ptr<logic::TaskList> list = m_task_list.lock();
    // The title is drawn above the cells' area, that is, at the top of the layout's box. It stays
    // while a cell is still vanishing and goes once neither cells nor unfinished elements are
    // left.
    if (m_title_image && (!m_elements.empty() || (list && list->num_not_expired_elements() > 0)) &&
        !has_element(logic::task_element_id_necessary_action))
        gui::draw_image_at(g, m_title_image.get(),
                           math::Point2<int>{box.left + (box.right - box.left - m_title_image->GetWidth()) / 2,
                                             box.top - m_title_image->GetHeight()},
                           255);
    // Three passes: the cells, the hint picture, then the parts of the effects that lie over both.
    // In a single pass a later cell would cover the effect of an earlier one.
    for (const CellPtr& cell : m_elements)
        cell->draw(g);
    m_hint_image.draw(g);
    for (const CellPtr& cell : m_elements)
        cell->draw_over(g);
    if (debug_out().get())
        if (const engine::Skin* skin = engine::skin())
            if (std::shared_ptr<fw::Font> font = skin->font_no_throw("DebugFont")) {
                gui::ColorKept kept(g);
                g.SetFont(font);
                g.SetColor(fw::Color(255, 255, 255, 255));
                g.DrawString(L"TaskListInterface::elments.size() = " + std::to_wstring(m_elements.size()), 0, 100);
            }
}

// The click is announced for any element under the point, with or without a tip to give. The tip
// follows only for an element that can still use one, and an uncharged tip gives the host's notice
// instead.
void TaskListInterface::on_select_press(const math::Point2<int>& point)
{
    const CellPtr cell = element_at({static_cast<float>(point.x), static_cast<float>(point.y)});
    if (!cell)
        return;
    if (!soft_check(cell->task_index() != logic::task_element_id_necessary_action,
                    "element->task_index != TaskList::task_element_id_necessary_action()") ||
        cell->task_index() < 0)
        return;
    const int index = cell->task_index();
    if (m_packets.linked())
        m_packets.send_packet(logic::GameAction(logic::game_action_task_element_clicked,
                                                std::make_shared<logic::GameActionData_Value<int>>(index)));
    if (!hint_available(*cell))
        return;
    if (m_host.game().tip_charged())
        m_host.show_tip_on_objs(m_host.game().use_tip_for_index(index));
    else
        m_host.show_tip_not_available();
}

void TaskListInterface::on_context_press(const math::Point2<int>& point)
{
    const CellPtr cell = element_at({static_cast<float>(point.x), static_cast<float>(point.y)});
    if (!cell)
        return;
    if (!soft_check(cell->task_index() != logic::task_element_id_necessary_action,
                    "element->task_index != TaskList::task_element_id_necessary_action()"))
        return;
    const std::shared_ptr<logic::TaskList> list = m_task_list.lock();
    // The developer's switch: the element completes as if its objects were taken.
    if (complete_task_element_by_click() && list && list == m_host.game().task_list())
        for (const auto& variant : logic::objs_for_task_element(m_host.game(), *list,
                                                                static_cast<std::uint32_t>(cell->task_index()), true))
            for (const auto& [obj, kind] : variant)
                if (obj && kind == 0)
                    m_host.game().try_take_obj(obj);
}

// Sends off all cells of the old list at once with a fade. set_content is called directly, without
// the query of request_disappearance, so listeners cannot hold these cells back. Cells already
// vanishing keep their own effect.
void TaskListInterface::on_task_list_set()
{
    AlphaParams params;
    if (const engine::Skin* common = engine::common_skin())
        params = load_disappearance_params(*common, m_skin_path + "/on_change_task_list/DisappearanceByAlphaParams");
    for (const CellPtr& cell : m_elements)
        if (cell->state() < TaskElementInterface::disappearing)
            cell->set_content(render_element_image(*cell, params));
    // Dropped so that update makes the title anew, for the new list.
    m_title_image.reset();
    if (const std::shared_ptr<logic::TaskList> list = m_host.game().task_list())
        limit_capacity(*list);
}

// Removes the cells with no effect and no game action. The shown list is kept, so the next active
// update may fill the panel from it again.
void TaskListInterface::clear()
{
    m_elements.clear();
    m_pending.clear();
}

void TaskListInterface::reset()
{
    clear();
    m_hint_image.hide();
}

void TaskListInterface::on_erase_from_task(const logic::GameAction& action)
{
    const auto* data = action.data<logic::GameActionData_EraseFromTask>();
    if (!soft_check(data != nullptr, "data"))
        return;
    // Refreshes the element's cell at once instead of at its next update; refresh_content does
    // nothing when text and width are unchanged.
    for (const CellPtr& cell : m_elements)
        if (cell->task_index() == data->element_index)
            cell->refresh_content();
}

// Answers by writing into the action's own data, which the sender reads after the send. An answer
// already there is left alone. The match is by element data, since the sender knows the manager
// and not the index in this list.
void TaskListInterface::on_get_task_element_interface(const logic::GameAction& action)
{
    auto* data = action.data<GameAction_GetTaskElementInterface>();
    const std::shared_ptr<logic::TaskList> list = m_task_list.lock();
    if (!soft_check(data && list, "data && !self.elements_task_list().expired()"))
        return;
    if (!data->task_element || !data->element_interface.expired())
        return;
    const std::shared_ptr<logic::TaskElementBase> wanted = data->task_element->element_data();
    for (const CellPtr& cell : m_elements) {
        if (!soft_check(cell != nullptr, "element"))
            continue;
        if (cell->task_index() >= 0 && wanted && list->element_data(static_cast<std::uint32_t>(cell->task_index())) == wanted) {
            data->element_interface = cell;
            return;
        }
    }
}

// ---- a cell ----

TaskElementInterface::TaskElementInterface(TaskListInterface& panel, int task_index, logic::GamePacketSender* packets)
    : m_panel(panel), m_task_index(task_index), m_packets(packets)
{
    // The text spots edited in place keep their properties under this path, which the
    // program forgets again when it ends.
    if (engine::common_property_manager()) {
        engine::EnginePropertyHolder holder(textspotprop_path_node, true);
        const std::string path = title_properties_path();
        holder.value("value", path);
        if (korvo::properties::Properties* group = holder.properties())
            if (korvo::properties::Property* value = group->property("value"))
                value->set_value(path);
    }
    if (!m_packets.linked())
        return;
    // For as long as a cell exists it answers no to the idle query.
    m_packets.subscribe(logic::game_action_scene_idle_query, [](const logic::GameAction& action) {
        if (auto* data = action.data<logic::GameActionData_Bool>())
            data->value = false;
        else
            soft_check_failed("data");
    });
    m_packets.subscribe(logic::game_action_may_complete_task_element,
                        [this](const logic::GameAction& action) { on_may_complete(action); });
}

TaskElementInterface::~TaskElementInterface() = default;

std::string TaskElementInterface::title_properties_path() const
{
    return m_panel.skin_path() + "/textspotprops/element" + std::to_string(m_task_index);
}

// Makes the editable text spot on first use and then keeps it. False means that the caller should
// draw the picture: editing is off, the element has no text key, or there is no language property
// manager.
bool TaskElementInterface::ensure_title_text_spot()
{
    if (!titles_editing().get())
        return false;
    if (m_title_text_spot)
        return true;
    const std::string key = m_panel.element_text_key(m_task_index);
    const engine::Skin* skin = engine::skin();
    // A key without a text gets the key itself as its text, so that there is something on the
    // screen to edit.
    if (!key.empty() && skin && !skin->text_exist(key))
        skin->set_text(key, korvo::to_wide(key));
    if (key.empty() || !engine::lang_property_manager())
        return false;
    math::Dimensions2<int> dimensions{m_panel.column_width(), m_panel.layout().element_ly_const};
    if (const auto cell = m_panel.find_element(m_task_index))
        dimensions = m_panel.element_size(*cell);
    else
        soft_check_failed("tasks_list.element(task_index)");
    m_title_text_spot = std::make_unique<engine::TextSpotProp>(&m_panel.host().control(), title_properties_path(), key,
                                                              engine::lang_property_manager_id,
                                                              engine::lang_property_manager_id);
    engine::TextSpot& spot = *m_title_text_spot->spot();
    if (skin)
        if (std::shared_ptr<fw::Font> font = skin->font_no_throw(m_panel.text_style().font_id))
            spot.set_font(std::move(font));
    spot.set_color(m_panel.text_style().color);
    spot.set_rect(spot.position(), dimensions);
    spot.set_break_words(false);
    spot.set_line_alignment(1);
    spot.set_horizontal_alignment(1);
    spot.set_vertical_alignment(1);
    m_title_text_spot->spot_holder().set_dimensions(dimensions);
    return true;
}

math::Dimensions2<int> TaskElementInterface::size() const { return m_panel.element_size(*this); }

// A movement that has not started counts as rest, so a cell just added does not block all_idle.
bool TaskElementInterface::is_animating() const
{
    return (m_movement_x.started() && !m_movement_x.complete()) || (m_movement_y.started() && !m_movement_y.complete());
}

std::shared_ptr<logic::TaskElementBase> TaskElementInterface::task_element() const
{
    const std::shared_ptr<logic::TaskList> list = m_panel.shown_task_list();
    if (!soft_check(list != nullptr, "!tasks_list.elements_task_list().expired()") || m_task_index < 0)
        return nullptr;
    return list->element_data(static_cast<std::uint32_t>(m_task_index));
}

void TaskElementInterface::set_images(const TaskElementImages& images)
{
    // The pictures are stored before the tooltip is sized, because in a fitted layout size takes
    // its height from them.
    m_images = images;
    const std::shared_ptr<logic::TaskElementBase> element = m_task_index >= 0 ? task_element() : nullptr;
    const engine::Skin* skin = engine::skin();
    if (!element || element->type != logic::task_element_compound_complete || !skin)
        return;
    m_tooltip.reset();
    m_tooltip = std::make_unique<gui::TooltipController>(&m_panel.host().control(), "menu/tutor/tooltip_with_pointer",
                                                         skin->text(m_panel.skin_path() + "/Element/compound_complete/tooltip"));
    gui::set_control_size(*m_tooltip, size());
}

// Starts the movement with the same start and end, so the cell stands at the value without a
// slide. A movement not yet started is left for update, which starts it at the cell's position.
void TaskElementInterface::jump_movement(lib::Movement& movement, float value)
{
    if (movement.started())
        movement.start(value, value, &movement == &m_movement_x ? m_panel.joining_x() : m_panel.joining());
}

// Brings the picture in line with the element's text and the column's width; called at each update
// of an unfinished cell. While the last width is still negative the picture is made whatever the
// text, so a new cell makes its picture once more at its first update.
void TaskElementInterface::refresh_content()
{
    const std::wstring text = m_panel.element_text(m_task_index);
    const int width = m_panel.column_width();
    // A picture that could not be made is not tried again every frame: only a new text
    // or a new column width makes it anew.
    if ((m_images.image || m_last_column_width >= 0) && text == m_text && width == m_last_column_width)
        return;
    set_images(m_panel.element_images(m_task_index));
    m_text = text;
    // From a width of 200 to 300, x moves by -50: the centre was x + 100 and is x - 50 + 150
    // afterwards. The movement has to jump along, because update takes the position back from it.
    if (m_last_column_width >= 0 && width != m_last_column_width) {
        // The new picture keeps its centre where the old one had it, then slides.
        m_position.x += static_cast<float>(m_last_column_width - width) * 0.5f;
        jump_movement(m_movement_x, m_position.x);
    }
    m_last_column_width = width;
}

// The state changes before the send, so a handler that looks at the cell finds it shown.
void TaskElementInterface::on_appeared()
{
    m_state = shown;
    if (m_panel.packets().linked())
        m_panel.packets().send_packet(logic::GameAction(logic::game_action_task_element_shown,
                                                        std::make_shared<logic::GameActionData_Value<int>>(m_task_index)));
}

// Puts the cell into its vanishing state, whatever state it was in, and announces it; the hint
// picture listens for this. A null effect is allowed and makes the cell finish without one.
void TaskElementInterface::set_content(std::shared_ptr<ElementDisappearance> effect)
{
    m_state = disappearing;
    m_effect = std::move(effect);
    if (m_panel.packets().linked())
        m_panel.packets().send_packet(logic::GameAction(logic::game_action_task_element_content_changed,
                                                        std::make_shared<logic::GameActionData_Value<int>>(m_task_index)));
}

// Asks the listeners first: one that sets the answer to false keeps the cell, and as nothing was
// marked, the next update asks again while the element is done. The answer is read right after the
// send, so listeners must give it during the send. A granted request is not repeated.
void TaskElementInterface::request_disappearance()
{
    if (m_disappearance_requested || m_state > shown)
        return;
    auto query = std::make_shared<CellQuery>(std::make_pair(static_cast<const TaskElementInterface*>(this), true));
    if (m_packets.linked())
        m_packets.send_packet(logic::GameAction(logic::game_action_task_element_interface_query, query));
    if (!query->value.second)
        return;
    m_disappearance_requested = true;
    start_disappearance();
}

// The place is worked out from the main picture's size even when another image is drawn, so an
// inner image keeps its offset over it. In a cell of 100 by 50 a main picture of 60 by 30 starts
// at (20, 10), and the offset (5, 3) puts the inner one at (25, 13).
std::shared_ptr<fw::MemoryImage> TaskElementInterface::centred_in_cell(fw::Image* image, math::Point2<int> offset) const
{
    const math::Dimensions2<int> cell = size();
    auto canvas = std::make_shared<fw::MemoryImage>(std::max(1, cell.x), std::max(1, cell.y));
    canvas->Clear();
    if (image && m_images.image) {
        fw::Graphics g(canvas.get());
        g.DrawImage(image, static_cast<float>((cell.x - m_images.image->GetWidth()) / 2 + offset.x),
                    static_cast<float>((cell.y - m_images.image->GetHeight()) / 2 + offset.y));
    }
    canvas->BitsChanged();
    return canvas;
}

// The skin chooses the effect by the block it has, looked for in the order alpha, brush, cross;
// the first one found wins. With none of them, or without a picture, the effect stays null and the
// cell goes without one.
void TaskElementInterface::start_disappearance()
{
    std::shared_ptr<ElementDisappearance> effect;
    const engine::Skin* common = engine::common_skin();
    const std::string& node = m_panel.skin_path();
    if (m_images.image && common) {
        AlphaParams alpha;
        BrushParams brush;
        CrossParams cross;
        if (load_disappearance_params_if_exist(*common, node + "/DisappearanceByAlphaParams", alpha)) {
            effect = m_panel.render_element_image(*this, alpha);
        } else if (brush.load_if_exists(node + "/DisappearanceByBrushParams")) {
            std::shared_ptr<fw::Image> appear;
            if (m_images.inner_image)
                appear = centred_in_cell(m_images.inner_image.get(), m_images.inner_offset);
            effect = std::make_shared<DisappearanceByBrush>(centred_in_cell(m_images.image.get(), {0, 0}), appear, brush);
        } else if (cross.load_if_exists(*common, node + "/DisappearanceByCrossParams")) {
            // A text is crossed out line by line; a picture without separate lines is crossed as a
            // whole.
            std::vector<std::shared_ptr<fw::Image>> lines = m_images.line_images;
            if (lines.empty())
                lines.push_back(m_images.image);
            gui::ImagesCache cache;
            std::shared_ptr<fw::Image> cross_image = cache.load_image(cross_image_path, lib::no_check);
            soft_check(cross_image != nullptr, "cross_image");
            effect = std::make_shared<DisappearanceByCross>(size(), lines, cross_image,
                                                            cache.load_image(cross_instrument_path, lib::no_check), cross);
        }
    }
    set_content(effect);
}

// True for an element that names a dialog and has a progress record in which the dialog is not yet
// marked as done. Without a record the dialog is not asked for.
bool TaskElementInterface::needs_dialog_before_appear() const
{
    const std::shared_ptr<logic::TaskElementBase> element = m_task_index >= 0 ? task_element() : nullptr;
    if (!element || element->dialog_before_appear.empty())
        return false;
    const auto progress = m_panel.host().game().task_element_progress(element.get());
    return progress.second && !progress.second->dialog_before_appear_done;
}

void TaskElementInterface::start_dialog_before_appear()
{
    const std::shared_ptr<logic::TaskElementBase> element = task_element();
    if (!soft_check(element && !element->dialog_before_appear.empty(),
                    "element_data && !element_data->dialog_before_appear.empty()"))
        return;
    const auto progress = m_panel.host().game().task_element_progress(element.get());
    if (!soft_check(progress.second && !progress.second->dialog_before_appear_done,
                    "element_stats && !element_stats->dialog_before_appear_done"))
        return;
    // Marked first: the dialog's screen may come up during the send.
    progress.second->dialog_before_appear_done = true;
    // Sent through the host rather than the cell's own packets, so that the desktop reacts to it
    // after the subscribers.
    m_panel.host().send_packet(logic::GameAction(
        logic::game_action_start_dialog,
        std::make_shared<logic::GameActionData_StartDialog>(element->dialog_before_appear, std::function<void()>())));
}

// Steps the content, then the state, then the movement. The movement comes last because the states
// may set the position directly, and the position is finally read back from the two movements.
void TaskElementInterface::update(float dt)
{
    InterfaceHost& host = m_panel.host();
    if (needs_dialog_before_appear() && host.owner_screen_on_top() && host.level_started())
        start_dialog_before_appear();
    const bool done = m_panel.element_done(*this);
    // A done cell keeps the picture it has: its element may be gone from the game, and the
    // disappearance is drawn from that picture.
    if (!done) {
        refresh_content();
        if (m_tooltip)
            m_tooltip->set_position({static_cast<int>(m_position.x), static_cast<int>(m_position.y)});
    }
    switch (m_state) {
    case appearing: {
        // Still invisible, the cell follows its place by jumps, so it does not slide in from a
        // place that has since changed.
        if (m_alpha == 0.0f) {
            const math::Point2<int> at = m_panel.cell_position(m_column, m_row);
            m_position = {static_cast<float>(at.x), static_cast<float>(at.y)};
            jump_movement(m_movement_x, m_position.x);
            jump_movement(m_movement_y, m_position.y);
        }
        if (m_panel.column_idle(m_column)) {
            // With a speed of 255 the fade lasts one second. The cap makes the last step land on
            // exactly 255, which the comparison below needs.
            m_alpha = std::min(255.0f, m_alpha + m_panel.appear_alpha_speed() * dt);
            if (m_alpha == 255.0f)
                on_appeared();
        }
        if (done)
            request_disappearance();
        break;
    }
    case shown:
        if (done)
            request_disappearance();
        break;
    case disappearing:
        // Until m_take_obj_arrived is set the effect stands still; the break leaves only the
        // switch, so the cell goes on moving.
        if (!m_take_obj_arrived)
            break;
        if (m_effect)
            m_effect->update(dt);
        if (!m_effect || m_effect->finished())
            m_state = finished;
        break;
    default: break;
    }
    // Both movements start standing at the cell's place, so the first update causes no slide by
    // itself.
    if (!m_movement_x.started())
        m_movement_x.start(m_position.x, m_position.x, m_panel.joining_x());
    if (!m_movement_y.started())
        m_movement_y.start(m_position.y, m_position.y, m_panel.joining());
    const int row = m_panel.rows_above(*this);
    const math::Point2<int> target = m_panel.cell_position(m_column, row);
    // A new target is given when the row changed, while the cell still moves, or when the place
    // itself shifted, as when a title appears. The sideways target is set by join_columns instead.
    if (row != m_row || !m_movement_y.complete() || static_cast<int>(m_position.y) != target.y) {
        m_row = row;
        m_movement_y.set_target(static_cast<float>(target.y));
    }
    m_movement_x.update(dt);
    m_movement_y.update(dt);
    m_position = {m_movement_x.value(), m_movement_y.value()};
}

void TaskElementInterface::draw(fw::Graphics& g)
{
    const std::shared_ptr<fw::Image>& image = m_images.image;
    if (!image) {
        soft_check_failed("image");
        return;
    }
    const math::Dimensions2<int> cell = size();
    // At rest the cell is drawn as still, and the text editor may replace the picture; a sliding
    // cell is drawn at its fractional position, so that slow movement stays even.
    const bool still = !is_animating();
    const math::Point2<float> c{m_position.x + static_cast<float>(cell.x - image->GetWidth()) * 0.5f,
                                m_position.y + static_cast<float>(cell.y - image->GetHeight()) * 0.5f};
    const math::Point2<int> at{static_cast<int>(m_position.x), static_cast<int>(m_position.y)};
    switch (m_state) {
    case appearing: gui::draw_image_at(g, image.get(), c, static_cast<int>(m_alpha), still); break;
    case shown:
        if (still && ensure_title_text_spot()) {
            engine::TextSpot& spot = *m_title_text_spot->spot();
            spot.set_position(at);
            spot.draw(g);
        } else {
            gui::draw_image_at(g, image.get(), c, 255, still);
        }
        break;
    case disappearing:
        if (m_effect) {
            if (still)
                m_effect->draw(g, at);
            else
                m_effect->draw_f(g, m_position);
        }
        break;
    default: break;
    }
    if (draw_control_rect().get()) {
        gui::ColorKept kept(g);
        g.SetColor(fw::Color(255, 0, 0, 255));
        g.DrawRect(at.x, at.y, cell.x, cell.y);
        g.SetColor(fw::Color(255, 255, 255, 255));
        g.DrawRect(static_cast<int>(c.x), static_cast<int>(c.y), image->GetWidth(), image->GetHeight());
    }
}

// Called by the panel once all cells and the hint picture are drawn, for the parts of an effect
// that may reach beyond the cell.
void TaskElementInterface::draw_over(fw::Graphics& g)
{
    if (m_effect)
        m_effect->draw_over(g, m_position, !is_animating());
}

// Answers whether the element may complete. The question itself starts the cell's disappearance,
// and the answer is no until the cell has finished, so completion waits for the effect. In the
// editor mode the cell goes the same way but holds nothing back. Questions about other elements
// are left untouched.
void TaskElementInterface::on_may_complete(const logic::GameAction& action)
{
    auto* data = action.data<logic::GameActionData_MayCompleteTaskElement>();
    const std::shared_ptr<logic::TaskList> list = m_panel.shown_task_list();
    if (!soft_check(data && data->value.first && list,
                    "data && data->value.first && !tasks_list.elements_task_list().expired()"))
        return;
    if (m_task_index < 0 || list->element_manager(static_cast<std::uint32_t>(m_task_index)).get() != data->value.first)
        return;
    request_disappearance();
    if (m_state != finished && m_panel.host().game().mode() != logic::Game::editor)
        data->value.second = false;
}

} // namespace korvo::game::level
