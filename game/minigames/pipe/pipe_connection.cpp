/*
 * Builds the board from its settings, passes clicks and time to the pieces, and decides by a
 * search of the pipes whether the pairs are joined. The pieces lie in one vector in cell-index
 * order, which lookups and the search both rely on. They call back into the board to report
 * changes and to ask whether water reaches them, and that answer is cached until the next report.
 * The settings must be in place before any piece is made, because the pieces read them through the
 * board.
 */
#include "game/minigames/pipe/pipe_connection.h"

#include "game/gui/images_cache.h"
#include "imaging/images/image.h"
#include "k/log.h"
#include "k/profiler.h"
#include "k/random.h"

#include <algorithm>

namespace korvo::pipe {

namespace {

int random_quarter_turns() { return korvo::rand() % 4; }

bool has_side(const std::vector<int>& sides, int side)
{
    return std::find(sides.begin(), sides.end(), side) != sides.end();
}

// The side must be given as the piece lies before its rotation, since the passages are stored that
// way; either end of a passage counts.
bool has_passage_side(const std::vector<std::pair<int, int>>& passages, int side)
{
    return std::any_of(passages.begin(), passages.end(),
                       [side](const std::pair<int, int>& p) { return p.first == side || p.second == side; });
}

} // namespace

PipeConnection::PipeConnection() = default;

PipeConnection::~PipeConnection() = default;

// Settings and pieces go together, because the pieces read the settings through the board without
// testing for null. Afterwards the cell lookups find nothing and complete() is false.
void PipeConnection::reset()
{
    m_settings.reset();
    m_elements.clear();
    m_reached_valid = false;
}

void PipeConnection::create(const SettingsPtr& settings, const PrecomputePtr& precompute)
{
    check_settings(settings, precompute);
    reset();
    m_settings = std::dynamic_pointer_cast<PipeSettings>(settings);
    // Settings of another type are replaced by default ones, so the steps below can use m_settings
    // without a null test.
    if (!soft_check(m_settings != nullptr, "dynamic_pointer_cast<PipeSettings>(settings)"))
        m_settings = std::make_shared<PipeSettings>();
    build_board();
    if (!check_playable())
        return;
    // complete() is asked before each new shuffle, so a board that starts unsolved is left as
    // dealt. Fixed pieces keep their rotation, and a board still solved after the last round stays
    // solved.
    for (int reshuffle = 0; reshuffle < reshuffles_max && complete(); ++reshuffle)
        for (auto& element : m_elements)
            if (element->rotatable())
                element->set_rotation(random_quarter_turns());
}

bool PipeConnection::check_playable()
{
    const PipeSettings& s = *m_settings;
    // The loop does not stop at the first bad pair, but a fault is reported once however many
    // pairs lie off the board.
    const char* fault = nullptr;
    if (s.rows <= 0 || s.cols <= 0)
        fault = "pipe: the board has no cells";
    else if (s.need_connect.empty())
        fault = "pipe: no pair of cells to connect";
    else
        for (const PipeNeedConnect& pair : s.need_connect)
            if (!s.on_board(pair.cell0) || !s.on_board(pair.cell1))
                fault = "pipe: a pair to connect lies off the board";
    if (fault)
        refuse_settings(fault);
    return fault == nullptr;
}

void PipeConnection::build_board()
{
    const PipeSettings& s = *m_settings;
    // A kind for the cells of a board whose data has none: no passage, no opening.
    static const PipeElementDesc no_element;
    m_elements.reserve(std::size_t(s.rows) * std::size_t(s.cols));
    // Row by row, so that a piece's place in the vector is y * cols + x; the search turns an index
    // back into x and y by the same rule.
    for (std::int32_t y = 0; y < s.rows; ++y)
        for (std::int32_t x = 0; x < s.cols; ++x) {
            // Settings made in code may leave out the cells: those are free and of the first kind.
            const std::size_t index = std::size_t(s.cell_index({x, y}));
            const PipeCell cell = index < s.cells.size() ? s.cells[index] : PipeCell{};
            const bool known = cell.element >= 0 && std::size_t(cell.element) < s.elements.size();
            const PipeElementDesc& desc = known ? s.elements[std::size_t(cell.element)] : no_element;
            // A negative situation marks a piece the player may turn, dealt at random; otherwise
            // the number is the rotation itself, so 2 gives a piece fixed at two quarter turns.
            const bool rotatable = cell.situation < 0;
            const std::int32_t rotation = rotatable ? random_quarter_turns() : cell.situation;
            m_elements.push_back(std::make_shared<PipeElement>(*this, x, y, desc, rotation, rotatable));
        }
}

std::shared_ptr<fw::Image> PipeConnection::image(const std::string& path)
{
    auto it = m_images.find(path);
    // A null result is stored like any other, so a missing file is not looked for again by each
    // piece. Callers must test the pointer themselves.
    if (it == m_images.end())
        it = m_images.emplace(path, images_cache().load_image(path, game::lib::no_check)).first;
    return it->second;
}

PipeElement* PipeConnection::element_at(const math::Vector2I& cell) const
{
    if (!m_settings || !m_settings->on_board(cell))
        return nullptr;
    const std::size_t index = std::size_t(m_settings->cell_index(cell));
    return index < m_elements.size() ? m_elements[index].get() : nullptr;
}

PipeElement* PipeConnection::element_at_point(const math::Vector2I& point) const
{
    if (!m_settings)
        return nullptr;
    const PipeSettings& s = *m_settings;
    const int dx = point.x - s.board_pos.x, dy = point.y - s.board_pos.y;
    // Negative offsets must go before the division, which rounds toward zero: with cells 64 wide,
    // a dx of -5 would give column 0. Points past the right or bottom edge are turned away by
    // element_at().
    if (dx < 0 || dy < 0 || s.element_size.x <= 0 || s.element_size.y <= 0)
        return nullptr;
    return element_at({dx / s.element_size.x, dy / s.element_size.y});
}

PipeElement* PipeConnection::element_under_cursor() const
{
    return m_settings ? element_at_point(m_settings->cursor_in_game()) : nullptr;
}

void PipeConnection::click(std::int32_t direction)
{
    if (PipeElement* element = element_under_cursor())
        element->click(direction);
}

void PipeConnection::on_select_press() { click(PipeElement::clockwise); }

void PipeConnection::on_context_press() { click(PipeElement::counter_clockwise); }

void PipeConnection::on_update(float dt)
{
    ProfileScope scope("PipeConnection::update()");
    for (auto& element : m_elements)
        element->update(dt);
}

void PipeConnection::draw(fw::Graphics& graphics)
{
    // Resting pieces go first, so that a lifted or turning piece, which may be larger than its
    // cell, is drawn over its neighbours.
    for (auto& element : m_elements)
        if (element->state() == PipeElement::at_rest)
            element->draw(graphics);
    for (auto& element : m_elements)
        if (element->state() != PipeElement::at_rest)
            element->draw(graphics);
}

bool PipeConnection::at_rest(std::int32_t index) const
{
    return m_elements[std::size_t(index)]->state() == PipeElement::at_rest;
}

// Depth-first search over pairs of a cell and the side by which water leaves it. A cell can be
// passed more than once by different passages, so the marks are kept per side rather than per
// cell. The marks and stack are members refilled at each call, so one search must end before
// another begins.
bool PipeConnection::search_flow(const PipeNeedConnect& pair, bool stop_at_target, std::vector<bool>* reached)
{
    const PipeSettings& s = *m_settings;
    const std::int32_t count = std::int32_t(m_elements.size());
    if (count == 0 || !s.on_board(pair.cell0) || !s.on_board(pair.cell1))
        return false;
    m_visited.assign(std::size_t(count) * side_count, false);
    m_stack.clear();
    auto visit = [&](std::int32_t cell, int side) {
        // With 12 cells, cell 5 and side 2 give mark 5 + 2 * 12 = 29. Marking before the push
        // keeps a closed loop of pipes from running for ever.
        const std::size_t mark = std::size_t(cell) + std::size_t(side) * std::size_t(count);
        if (m_visited[mark])
            return;
        m_visited[mark] = true;
        m_stack.emplace_back(cell, side);
    };
    const std::int32_t start = s.cell_index(pair.cell0), target = s.cell_index(pair.cell1);
    const PipeElement& first = *m_elements[std::size_t(start)];
    // Openings are stored for the unturned piece, so the rotation is added to get the sides as
    // they lie on the board.
    for (int opening : first.desc().openings)
        visit(start, turned_side(opening, first.rotation()));
    while (!m_stack.empty()) {
        // Taken by value, as the entry is gone from the stack after the pop.
        const auto [cell, side] = m_stack.back();
        m_stack.pop_back();
        const math::Vector2I offset = side_offset(side);
        const math::Vector2I next{cell % s.cols + offset.x, cell / s.cols + offset.y};
        if (!s.on_board(next))
            continue;
        const std::int32_t neighbour = s.cell_index(next);
        // A neighbour in the middle of a move blocks the water, so lifting a piece cuts off what
        // was reached only through it.
        if (!at_rest(neighbour))
            continue;
        const PipeElement& element = *m_elements[std::size_t(neighbour)];
        const int entry = opposite_side(side);
        // The entry as a side of the piece before its rotation.
        const int own_entry = turned_side(entry, -element.rotation());
        if (reached && (has_side(element.desc().openings, own_entry) ||
                        has_passage_side(element.desc().passages, own_entry)))
            (*reached)[std::size_t(neighbour)] = true;
        // Only an opening ends the search; water that merely runs through a passage of the second
        // cell does not join the pair.
        if (stop_at_target && neighbour == target && has_side(element.desc().openings, own_entry))
            return true;
        // Passages work both ways, so the water leaves by whichever end it did not enter.
        for (const auto& [a, b] : element.desc().passages) {
            const int turned_a = turned_side(a, element.rotation()), turned_b = turned_side(b, element.rotation());
            if (entry == turned_a)
                visit(neighbour, turned_b);
            else if (entry == turned_b)
                visit(neighbour, turned_a);
        }
    }
    return false;
}

// Searches afresh at each call and stops at the first pair not joined. A refused board is never
// complete, which also ends the shuffling in create().
bool PipeConnection::complete()
{
    if (!m_settings || refused())
        return false;
    for (const PipeNeedConnect& pair : m_settings->need_connect)
        if (!search_flow(pair, true, nullptr))
            return false;
    return true;
}

bool PipeConnection::reached(const math::Vector2I& cell)
{
    if (!m_settings || !m_settings->on_board(cell))
        return false;
    // One whole search per pair finds every cell its water reaches, so the pieces need
    // not search again each for itself until one of them moves.
    if (!m_reached_valid) {
        // Marks of all pairs gather in one list, so a cell counts as reached whichever pair's
        // water enters it. A pair's first cell is not marked merely for being the source.
        m_reached.assign(m_elements.size(), false);
        for (const PipeNeedConnect& pair : m_settings->need_connect)
            search_flow(pair, false, &m_reached);
        m_reached_valid = true;
    }
    const std::size_t index = std::size_t(m_settings->cell_index(cell));
    return index < m_reached.size() && m_reached[index];
}

bool PipeConnection::is_target(const math::Vector2I& cell) const
{
    if (!m_settings)
        return false;
    return std::any_of(m_settings->need_connect.begin(), m_settings->need_connect.end(),
                       [&](const PipeNeedConnect& pair) { return pair.cell1 == cell; });
}

} // namespace korvo::pipe
