/*
 * Runs a puzzle in which the player slides a whole row or column so that equal elements line up
 * across it and are consumed. The board owns the elements at rest; a drag, a fall or the closing
 * sweep moves them into lines, and landing puts them back. Each update goes in a fixed order:
 * drag, land, look for runs, light candidates, advance the elements, then remove and refill.
 * Refilled columns may form new runs, so the cycle repeats until a landing forms none. Code that
 * judges runs reads only the board, so it waits until no line is off it. create() must have
 * accepted the settings before any of this works.
 */
#include "game/minigames/shifter/shifter.h"

#include "data_access/config.h"
#include "framework/graphics.h"
#include "game/gui/images_cache.h"
#include "game/lib/cursor_type.h"
#include "k/log.h"
#include "k/profiler.h"
#include "k/random.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace korvo::shifter {

namespace {

constexpr const char* catch_sound = "data//sound//game//shifter//user_catch_line";
constexpr const char* release_sound = "data//sound//game//shifter//user_release_line";
// Played when a line the player slid lands without forming a run; the next sound is the
// counterpart for columns that fall.
constexpr const char* attach_sound = "data//sound//game//shifter//line_attaching";
constexpr const char* fall_sound = "data//sound//game//shifter//line_falled";
constexpr const char* disappear_sound = "data//sound//game//shifter//elements_disappearing";
// A board on which no move could ever exist would be drawn anew for ever; after this
// many boards the last one stays and is logged.
constexpr int fill_attempts_max = 1000;
// Fewer kinds could leave a place with every kind forbidden.
constexpr std::size_t kinds_min = 3;

// A function-local static is built at the first call, so the config value is not needed during
// static initialisation. The value is compared with the total_time() passed since the last
// removal.
const engine::ConfigValueReadOnly<float>& time_for_hint()
{
    static engine::ConfigValueReadOnly<float> value("shifter/@time_for_hint", 30.0f);
    return value;
}

const engine::ConfigValueReadOnly<bool>& debug_out()
{
    static engine::ConfigValueReadOnly<bool> value("debug/@debug_out", false);
    return value;
}

// Zero and NaN both give 0.
float sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

// Brings value into the half-open range from start to end. The remainder of a negative number is
// negative in C++, hence the added length: wrap_int(-1, 0, 6) has offset -1 and returns 5. An
// empty range returns the value unchanged instead of dividing by zero.
int wrap_int(int value, int start, int end)
{
    const int length = end - start;
    if (length <= 0)
        return value;
    const int offset = (value - start) % length;
    return start + (offset < 0 ? offset + length : offset);
}

// The same wrapping for positions in pixels. NaN, infinity and an empty range come back unchanged,
// since fmod could make nothing useful of them.
float wrap_float(float value, float start, float end)
{
    const float length = end - start;
    if (!(length > 0) || !std::isfinite(value))
        return value;
    float offset = std::fmod(value - start, length);
    if (offset < 0)
        offset += length;
    // fmod of a tiny negative number may come back as the length itself.
    if (!(offset < length))
        offset = 0;
    return start + offset;
}

} // namespace

// ---- ShifterLine ----

ShifterLine::ShifterLine(Shifter& game, int orientation, int index, bool wraps)
    : m_game(game), m_orientation(orientation), m_index(index), m_wraps(wraps)
{
}

// The cell that slot 0 will occupy; the other slots follow it along the line's direction. It may
// lie off the board, as it does for the completion sweep.
math::Vector2I ShifterLine::target_cell() const
{
    return m_orientation == row ? math::Vector2I{m_target, m_index} : math::Vector2I{m_index, m_target};
}

// The coordinate of the target cell along the line's own axis, in the same units as m_position, so
// the two can be compared directly.
float ShifterLine::goal() const
{
    const math::Vector2I at = m_game.cell_position(target_cell());
    return float(m_orientation == row ? at.x : at.y);
}

// Starts the motion towards the given cell. With finish_at_target false the line never reports a
// landing, so it stays in m_lines for good; the completion sweep relies on that.
void ShifterLine::move_to(int target, bool finish_at_target)
{
    m_target = target;
    m_moving = true;
    m_finish_at_target = finish_at_target;
    const ShifterSettings& s = m_game.settings();
    // goal() reads m_target, so the target has to be stored first. The sign turns the speed and
    // acceleration from the settings into signed values: a line at 300 with its goal at 120 gets
    // -1 and moves up or left.
    const float towards = sign(goal() - m_position);
    m_mover.init(s.line_initial_speed * towards, s.line_speed_max, s.line_acceleration * towards,
                 s.line_back_accel_path);
}

// Returns true when the line has landed and may be put back on the board. A line that is not
// moving, such as one under the player's hand, returns false and so stays in m_lines.
bool ShifterLine::update(float dt)
{
    if (!m_moving)
        return false;
    const float target = goal();
    m_position = m_mover.update(dt, m_position, target);
    // Landing is decided by exact equality with the goal; being merely close does not count.
    return m_finish_at_target && m_position == target;
}

// Only the coordinate along the axis follows m_position; the other is fixed by the line's index.
// The result is not wrapped, so it can lie outside the board, and a caller that needs a cell has
// to wrap it.
math::Point2F ShifterLine::element_position(int slot) const
{
    const math::Vector2I cell = m_game.cell_size();
    if (m_orientation == row)
        return {m_position + float(slot * cell.x), float(m_game.board_top() + m_index * cell.y)};
    return {float(m_game.board_left() + m_index * cell.x), m_position + float(slot * cell.y)};
}

void ShifterLine::draw(fw::Graphics& graphics)
{
    for (const ShifterElementPtr& element : m_elements)
        element->draw(graphics);
}

// ---- Shifter: set-up and board ----

Shifter::Shifter() : m_settings(std::make_shared<ShifterSettings>()) {}

Shifter::~Shifter() = default;

void Shifter::reset()
{
    // Nothing of the last board survives into the next create.
    m_lines.clear();
    m_current_line.reset();
    m_board.clear();
    // Fresh settings instead of a null pointer, because the board accessors dereference m_settings
    // without checking it.
    m_settings = std::make_shared<ShifterSettings>();
    m_playable = false;
}

// Refuses settings the board logic could not work with; the game then stays unplayable and its
// update, input and drawing return at once.
bool Shifter::check_playable(const ShifterSettings& s)
{
    auto fails = [this](const char* what) {
        refuse_settings(std::string("shifter: ") + what);
        return false;
    };
    if (s.rows == 0 || s.cols == 0)
        return fails("no rows or no columns");
    if (s.element_size.x <= 0 || s.element_size.y <= 0)
        return fails("the element size is not positive");
    // fill_board can forbid two kinds for one place, so three kinds leave at least one to draw and
    // keep the modulo in random_kind_without from dividing by zero.
    if (s.elements.size() < kinds_min)
        return fails("fewer than three element kinds");
    if (s.consume_num < 2)
        return fails("a run shorter than two");
    // A run longer than both sides of the board could never fit, neither in a row nor in a column.
    if (s.consume_num > std::max(s.rows, s.cols))
        return fails("a run longer than the board");
    return true;
}

void Shifter::create(const SettingsPtr& settings, const PrecomputePtr& precompute)
{
    check_settings(settings, precompute);
    // This comes before the new settings are stored, since it replaces m_settings with defaults.
    // If the cast below fails, those defaults are what check_playable judges.
    reset();
    auto own = std::dynamic_pointer_cast<ShifterSettings>(settings);
    if (soft_check(own != nullptr, "dynamic_pointer_cast<ShifterSettings>(settings)"))
        m_settings = own;
    m_consumed = 0;
    m_grabbing = false;
    m_drag_dir = {0, 0};
    m_check_after_landing = false;
    m_disappearing = false;
    m_hinted.clear();
    // The wait for the first hint is counted from the start of the game, as if something had just
    // been consumed.
    m_last_consume_time = total_time();
    m_sweep_started = false;
    clear_candidates();
    m_playable = check_playable(*m_settings);
    if (m_playable)
        fill_board();
}

// An unplayable game never counts as complete, even when the required number is zero.
bool Shifter::complete() { return m_playable && m_consumed >= m_settings->num_consume_for_complete; }

float Shifter::progress_share() const
{
    const unsigned needed = m_settings->num_consume_for_complete;
    // Also keeps the division below from having a zero divisor.
    if (!m_playable || needed == 0)
        return 1;
    // Elements are consumed by whole runs, so the count can pass the goal: 32 of 30 is still shown
    // as 1.
    return std::min(1.0f, float(m_consumed) / float(needed));
}

int Shifter::board_left() const { return m_settings->board_pos.x; }
int Shifter::board_top() const { return m_settings->board_pos.y; }
// Zero while unplayable, since m_cell_size is set only when a board is filled.
int Shifter::board_width() const { return m_playable ? int(m_settings->cols) * m_cell_size.x : 0; }
int Shifter::board_height() const { return m_playable ? int(m_settings->rows) * m_cell_size.y : 0; }

bool Shifter::on_board(const math::Vector2I& place) const
{
    // The signs are tested before the casts, because a negative coordinate turned unsigned would
    // become a huge number.
    return m_playable && place.x >= 0 && place.y >= 0 && unsigned(place.x) < m_settings->cols &&
           unsigned(place.y) < m_settings->rows;
}

// Row by row: with 6 columns the place {2, 1} has index 8. Nothing is checked here, so the place
// must already be known to be on the board.
std::size_t Shifter::place_index(const math::Vector2I& place) const
{
    return std::size_t(place.x) + std::size_t(place.y) * m_settings->cols;
}

// Returns a reference so that callers can move an element out or put one in; the place must be on
// the board.
ShifterElementPtr& Shifter::board_at(const math::Vector2I& place) { return m_board[place_index(place)]; }

// The checked way to read a place: null off the board, and null where an element has been lifted
// into a line. Run searches depend on this to stop at edges and gaps.
ShifterElementPtr Shifter::element_static(const math::Vector2I& place) const
{
    if (!on_board(place) || m_board.size() != std::size_t(m_settings->rows) * m_settings->cols)
        return nullptr;
    return m_board[place_index(place)];
}

math::Vector2I Shifter::cell_position(const math::Vector2I& place) const
{
    return {board_left() + place.x * m_cell_size.x, board_top() + place.y * m_cell_size.y};
}

// Draws a number among the allowed kinds and walks to the kind with that rank. With 5 kinds and
// {1, 3} forbidden, n is 0 to 2 and stands for kind 0, 2 or 4. The forbidden list must be shorter
// than the number of kinds.
int Shifter::random_kind_without(const std::vector<int>& forbidden) const
{
    const int kinds = int(m_settings->elements.size());
    const int n = korvo::rand() % (kinds - int(forbidden.size()));
    int allowed = 0;
    for (int kind = 0; kind < kinds; ++kind) {
        if (std::find(forbidden.begin(), forbidden.end(), kind) != forbidden.end())
            continue;
        if (allowed++ == n)
            return kind;
    }
    return 0;
}

// Draws boards until one has no ready run but at least one possible move, giving up after
// fill_attempts_max.
void Shifter::fill_board()
{
    if (!m_playable)
        return;
    const int rows = int(m_settings->rows), cols = int(m_settings->cols);
    const unsigned run = m_settings->consume_num;
    m_cell_size = m_settings->element_size;
    for (int attempt = 0;; ++attempt) {
        m_board.assign(std::size_t(rows) * std::size_t(cols), nullptr);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                // A kind that would complete a run above or to the left is not drawn.
                std::vector<int> forbidden;
                // Places are filled row by row from the top left, so only the neighbours above and
                // to the left exist yet and only they need looking at.
                for (const math::Vector2I step : {math::Vector2I{0, -1}, math::Vector2I{-1, 0}}) {
                    const math::Vector2I first{c + step.x, r + step.y};
                    if (!on_board(first))
                        continue;
                    const int kind = board_at(first)->kind();
                    unsigned same = 0;
                    for (math::Vector2I p = first; on_board(p) && board_at(p)->kind() == kind; p = p + step)
                        ++same;
                    // The place itself would be one more: for runs of 3, two equal elements above
                    // give 2 + 1 >= 3, and that kind is forbidden here.
                    if (same + 1 >= run)
                        forbidden.push_back(kind);
                }
                board_at({c, r}) =
                    std::make_shared<ShifterElement>(*this, math::Vector2I{c, r}, random_kind_without(forbidden));
            }
        if (!need_shuffle())
            return;
        if (attempt + 1 >= fill_attempts_max) {
            soft_check_failed("shifter board without a move after ", fill_attempts_max, " boards");
            return;
        }
    }
}

void Shifter::shuffle()
{
    // fill_board itself draws until a move exists.
    fill_board();
}

// Lays out a given board, row by row. The whole list is checked before anything changes, so a
// refused list leaves the board as it was. Neither ready runs nor the lack of a move is checked.
bool Shifter::set_board_kinds(const std::vector<int>& kinds)
{
    if (!m_playable || kinds.size() != std::size_t(m_settings->rows) * m_settings->cols)
        return false;
    for (int kind : kinds)
        if (kind < 0 || std::size_t(kind) >= m_settings->elements.size())
            return false;
    m_lines.clear();
    m_current_line.reset();
    clear_hint();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const math::Vector2I place{int(i % m_settings->cols), int(i / m_settings->cols)};
        m_board[i] = std::make_shared<ShifterElement>(*this, place, kinds[i]);
    }
    return true;
}

// Kinds in the same row-by-row order, with -1 for a place whose element is in a line.
// set_board_kinds refuses a list containing -1.
std::vector<int> Shifter::board_kinds() const
{
    std::vector<int> kinds;
    for (const ShifterElementPtr& element : m_board)
        kinds.push_back(element ? element->kind() : -1);
    return kinds;
}

// ---- runs, moves and hints ----

std::vector<ShifterElementPtr> Shifter::run_through(const math::Vector2I& place, int kind,
                                                    const math::Vector2I& d) const
{
    // The place itself is neither read nor included. That lets first_move ask what would happen if
    // an element of this kind stood there, and it is why callers add 1 to the size.
    std::vector<ShifterElementPtr> run;
    for (const int way : {-1, 1})
        for (math::Vector2I p = place + way * d;; p = p + way * d) {
            ShifterElementPtr element = element_static(p);
            if (!element || element->kind() != kind)
                break;
            run.push_back(std::move(element));
        }
    // Too few neighbours count as none, so a non-empty result is always enough for a run.
    if (!run.empty() && run.size() + 1 < m_settings->consume_num)
        run.clear();
    return run;
}

// Whether the element at rest here belongs to a run along its row or its column. An empty place is
// in no run.
bool Shifter::in_run(const math::Vector2I& place) const
{
    const ShifterElementPtr element = element_static(place);
    if (!element)
        return false;
    const unsigned needed = m_settings->consume_num;
    return run_through(place, element->kind(), {1, 0}).size() + 1 >= needed ||
           run_through(place, element->kind(), {0, 1}).size() + 1 >= needed;
}

// Finds one slide that completes a run and returns the elements of that run, the sliding one last;
// an empty result means no move exists. The scan goes row by row, so the same board gives the same
// hint.
std::vector<ShifterElementPtr> Shifter::first_move() const
{
    const int rows = int(m_settings->rows), cols = int(m_settings->cols);
    const unsigned needed = m_settings->consume_num;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            ShifterElementPtr element = element_static({c, r});
            if (!soft_check(element != nullptr, "m->element_static(place)"))
                continue;
            // Sliding the element's row so that it stands in column k, or its column so
            // that it stands in row k; only the neighbours across the slide are judged.
            auto completes = [&](std::vector<ShifterElementPtr> run) {
                if (run.empty() || run.size() + 1 < needed)
                    return std::vector<ShifterElementPtr>{};
                run.push_back(element);
                return run;
            };
            for (int k = 0; k < cols; ++k)
                if (auto move = completes(run_through({k, r}, element->kind(), {0, 1})); !move.empty())
                    return move;
            for (int k = 0; k < rows; ++k)
                if (auto move = completes(run_through({c, k}, element->kind(), {1, 0})); !move.empty())
                    return move;
        }
    return {};
}

bool Shifter::need_shuffle() const
{
    // With elements lifted off, the gaps would make the board look as if it had no move, so no
    // verdict is given.
    if (!m_playable || lines_off_board())
        return false;
    return first_move().empty();
}

void Shifter::show_hint()
{
    if (lines_off_board())
        return;
    for (const ShifterElementPtr& element : first_move()) {
        element->set_hinted(true);
        // Held weakly, so a hint does not keep a removed element alive; clear_hint and
        // hinted_elements skip those that are gone.
        m_hinted.push_back(element);
    }
}

void Shifter::clear_hint()
{
    for (const std::weak_ptr<ShifterElement>& hinted : m_hinted)
        if (ShifterElementPtr element = hinted.lock())
            element->set_hinted(false);
    m_hinted.clear();
}

std::vector<ShifterElementPtr> Shifter::hinted_elements() const
{
    std::vector<ShifterElementPtr> elements;
    for (const std::weak_ptr<ShifterElement>& hinted : m_hinted)
        if (ShifterElementPtr element = hinted.lock())
            elements.push_back(std::move(element));
    return elements;
}

// ---- input ----

void Shifter::on_select_press()
{
    if (!m_playable)
        return;
    // The bounds are half-open, matching the cells: the pixel at board_right() would already
    // belong to a column that does not exist. A press while lines are off the board or elements
    // are disappearing is ignored.
    const math::Vector2I cursor = m_settings->cursor_in_game();
    if (cursor.x < board_left() || cursor.x >= board_right() || cursor.y < board_top() || cursor.y >= board_bottom() ||
        lines_off_board() || m_disappearing)
        return;
    // Only the point is remembered here. No line is lifted until drag() sees the cursor leave it,
    // because the direction is not known yet.
    m_grabbing = true;
    m_grab_point = cursor;
    m_drag_dir = {0, 0};
    play_sound(catch_sound, false);
}

// Lets go of the dragged line. It uses the candidates found in the last update, so the line goes
// where the lit elements promised; a click that never moved has no line and ends here.
void Shifter::on_select_release()
{
    m_grabbing = false;
    if (!m_current_line)
        return;
    ShifterLine& line = *m_current_line;
    if (m_candidate_cells.empty() && m_candidate_indices.empty()) {
        // Without a run the line goes back to where it was lifted. The position is not wrapped, so
        // it retraces the whole drag, and no search for runs is needed after it lands.
        line.move_to(0, true);
    } else {
        m_check_after_landing = true;
        // The target is a cell on the board, so the position is brought into the same range. With
        // 6 cells of 60 from 0, a line dragged to 365 wraps to 5 and has 5 to travel to cell 0
        // instead of 365.
        line.set_position(wrap_along_axis(line.position(), line));
        line.move_to(m_candidate_shift, true);
    }
    clear_candidates();
    m_current_line.reset();
    play_sound(release_sound, false);
}

int Shifter::wrap_along_axis(int value, const ShifterLine& line) const
{
    return line.orientation() == ShifterLine::row ? wrap_int(value, board_left(), board_right())
                                                  : wrap_int(value, board_top(), board_bottom());
}

float Shifter::wrap_along_axis(float value, const ShifterLine& line) const
{
    return line.orientation() == ShifterLine::row ? wrap_float(value, float(board_left()), float(board_right()))
                                                  : wrap_float(value, float(board_top()), float(board_bottom()));
}

// ---- the frame ----

void Shifter::on_update(float dt)
{
    ProfileScope scope("Shifter::on_update()");
    if (!m_playable)
        return;
    if (m_grabbing)
        drag();
    land_lines(dt);
    // Runs are looked for only once everything has landed, since in_run sees the board alone and
    // would miss elements still in lines.
    if (m_check_after_landing && !lines_off_board())
        start_disappearing();
    // The highlight is rebuilt each frame: it is cleared everywhere first, on the board and in the
    // lines, and light_candidates then sets it on the current candidates alone.
    for (const ShifterElementPtr& element : m_board)
        if (element)
            element->set_active(false);
    for (const LinePtr& line : m_lines)
        for (const ShifterElementPtr& element : line->elements())
            element->set_active(false);
    if (!m_current_line)
        clear_candidates();
    else
        light_candidates();
    update_elements(dt);
    if (m_disappearing)
        remove_and_refill();
    request_cursor();
    // The test of m_hinted stops the search from running again while a hint is shown; the hint is
    // cleared when an element is removed.
    if (time_for_hint().get() <= total_time() - m_last_consume_time && m_hinted.empty())
        show_hint();
    // Stays true after the win, so this is called every frame; the sweep itself checks whether it
    // can start.
    if (complete())
        start_completion_sweep();
}

void Shifter::drag()
{
    const math::Vector2I cursor = m_settings->cursor_in_game();
    if (m_drag_dir == math::Vector2I{0, 0} && cursor != m_grab_point) {
        const int dx = cursor.x - m_grab_point.x, dy = cursor.y - m_grab_point.y;
        // The axis is fixed by the first movement and kept until the next press. A tie goes to the
        // row: dx 3 and dy -3 slide the row, dx 3 and dy -4 the column.
        m_drag_dir = std::abs(dx) < std::abs(dy) ? math::Vector2I{0, 1} : math::Vector2I{1, 0};
    }
    // Lifts the grabbed row or column off the board, once per drag: the lifted line is then off
    // the board itself, which keeps this from running again on the next frames.
    if (m_drag_dir != math::Vector2I{0, 0} && !lines_off_board()) {
        const bool column = m_drag_dir.y == 1;
        // The integer division picks the cell under the grab point: 130 pixels from the left with
        // cells 60 wide is column 2.
        const int index =
            column ? (m_grab_point.x - board_left()) / m_cell_size.x : (m_grab_point.y - board_top()) / m_cell_size.y;
        auto line = std::make_shared<ShifterLine>(*this, column ? ShifterLine::column : ShifterLine::row, index, true);
        const int length = int(column ? m_settings->rows : m_settings->cols);
        for (int k = 0; k < length; ++k) {
            const math::Vector2I place = k * line->direction() + index * line->perpendicular();
            // Moving the pointer out leaves the place null, so element_static reports a gap there
            // while the line is in the hand.
            ShifterElementPtr element = std::move(board_at(place));
            if (!element)
                continue;
            element->set_line_slot(*line, int(line->elements().size()));
            line->elements().push_back(std::move(element));
        }
        m_lines.push_back(line);
        m_current_line = line;
    }
    if (m_current_line) {
        // The position is the line's resting place plus the cursor's offset along the drag axis;
        // the direction vector cancels the other offset. Measuring from the grab point each time
        // avoids accumulated error.
        const float start = float(m_current_line->orientation() == ShifterLine::row ? board_left() : board_top());
        m_current_line->set_position(
            start + float((cursor.x - m_grab_point.x) * m_drag_dir.x + (cursor.y - m_grab_point.y) * m_drag_dir.y));
    }
}

void Shifter::land_lines(float dt)
{
    for (std::size_t i = 0; i < m_lines.size();) {
        // A copy of the pointer, not a reference, because the line is still needed for its sound
        // after being erased from m_lines. The index stays put after an erase, as the next line
        // has moved into it.
        const LinePtr line = m_lines[i];
        if (!line->update(dt)) {
            ++i;
            continue;
        }
        put_back(*line);
        m_lines.erase(m_lines.begin() + std::ptrdiff_t(i));
        bool run_formed = false;
        // Only the last line to land can be judged, because earlier the board still has gaps.
        if (m_check_after_landing && m_lines.empty())
            for (int c = 0; c < int(m_settings->cols) && !run_formed; ++c)
                for (int r = int(m_settings->rows) - 1; r >= 0 && !run_formed; --r)
                    run_formed = in_run({c, r});
        // The disappearing sound stands for the landing of the last line that forms a run.
        if (!run_formed)
            play_sound(line->wraps() ? attach_sound : fall_sound, false);
    }
}

void Shifter::put_back(ShifterLine& line)
{
    const int length = int(line.orientation() == ShifterLine::row ? m_settings->cols : m_settings->rows);
    const math::Vector2I start = line.target_cell();
    for (std::size_t k = 0; k < line.elements().size(); ++k) {
        math::Vector2I place = start + int(k) * line.direction();
        int& along = line.orientation() == ShifterLine::row ? place.x : place.y;
        // A slid line lands turned round the board: in a row of 6 with target 2, slots 0 to 5 go
        // to columns 2, 3, 4, 5, 0 and 1.
        along = wrap_int(along, 0, length);
        if (!on_board(place)) {
            soft_check_failed("shifter line lands off the board");
            continue;
        }
        ShifterElementPtr& at = board_at(place);
        at = line.elements()[k];
        at->set_board_place(place);
    }
    line.elements().clear();
}

// Sets each element that is in a run disappearing. They stay on the board until remove_and_refill
// finds that they have disappeared.
void Shifter::start_disappearing()
{
    for (int c = 0; c < int(m_settings->cols); ++c)
        for (int r = int(m_settings->rows) - 1; r >= 0; --r)
            if (in_run({c, r})) {
                element_static({c, r})->set_state(ShifterElement::state_disappear);
                m_disappearing = true;
            }
    // The search is done, whatever it found; it is asked for again when refilled columns are on
    // their way.
    m_check_after_landing = false;
    if (m_disappearing)
        play_sound(disappear_sound, false);
}

void Shifter::clear_candidates()
{
    m_candidate_cells.clear();
    m_candidate_indices.clear();
    m_candidate_shift = -1;
}

// Finds which runs the dragged line would complete if dropped at the cells it is nearest to: the
// board cells that would take part, the line's own slots, and the cell where slot 0 would land.
// When the line is further than threshold from a cell boundary, there are no candidates.
void Shifter::find_candidates(unsigned threshold)
{
    clear_candidates();
    if (!m_current_line)
        return;
    const ShifterLine& line = *m_current_line;
    const bool row = line.orientation() == ShifterLine::row;
    const int start = row ? board_left() : board_top();
    const int p = wrap_along_axis(int(line.position()), line);
    const int pitch = row ? m_cell_size.x : m_cell_size.y;
    // The distance to the nearest boundary on either side. With cells of 60 from 0, a line at -5
    // wraps to 355, rem is 55, and min(55, 5) gives 5.
    const int rem = (p - start) % pitch;
    if (unsigned(std::min(rem, pitch - rem)) > threshold)
        return;
    const math::Vector2I across = line.perpendicular();
    for (std::size_t i = 0; i < line.elements().size(); ++i) {
        const ShifterElement& element = *line.elements()[i];
        const math::Point2F at = line.element_position(int(i));
        // The centre of the element decides its cell, which rounds to the nearest one. In a row of
        // 6 cells of 60, a line at 115 puts slot 0's centre at 145, column 2, and slot 5's at 445,
        // which wraps to 85, column 1.
        const int cx = wrap_int(int(at.x) + m_cell_size.x / 2, board_left(), board_right());
        const int cy = wrap_int(int(at.y) + m_cell_size.y / 2, board_top(), board_bottom());
        const math::Vector2I q{(cx - board_left()) / m_cell_size.x, (cy - board_top()) / m_cell_size.y};
        if (i == 0)
            m_candidate_shift = row ? q.x : q.y;
        std::vector<math::Vector2I> run;
        // Only the cells across the line are searched, since its own places on the board are empty
        // and its elements keep their order along it.
        for (const int way : {-1, 1})
            for (math::Vector2I s = q + way * across;; s = s + way * across) {
                const ShifterElementPtr there = element_static(s);
                if (!there || there->kind() != element.kind())
                    break;
                run.push_back(s);
            }
        if (run.size() + 1 >= m_settings->consume_num) {
            m_candidate_cells.insert(m_candidate_cells.end(), run.begin(), run.end());
            m_candidate_indices.push_back(int(i));
        }
    }
    // The shift belongs to the runs found; without any there is nothing to snap to.
    if (m_candidate_cells.empty() && m_candidate_indices.empty())
        m_candidate_shift = -1;
}

void Shifter::light_candidates()
{
    const bool shown = !m_candidate_cells.empty() || !m_candidate_indices.empty();
    // One distance applies for candidates to appear and another for them to stay. A finish
    // distance larger than the start one keeps the highlight from flickering when the cursor
    // trembles at the limit.
    find_candidates(shown ? m_settings->consume_dist_finish : m_settings->consume_dist_start);
    for (const math::Vector2I& place : m_candidate_cells)
        if (const ShifterElementPtr element = element_static(place))
            element->set_active(true);
    for (int slot : m_candidate_indices)
        m_current_line->elements()[std::size_t(slot)]->set_active(true);
}

void Shifter::update_elements(float dt)
{
    for (const ShifterElementPtr& element : m_board)
        if (element)
            element->update(dt);
    for (const LinePtr& line : m_lines)
        for (const ShifterElementPtr& element : line->elements())
            element->update(dt);
}

void Shifter::remove_and_refill()
{
    const int rows = int(m_settings->rows), cols = int(m_settings->cols);
    // The removed places are recorded before any column changes, because refill_column moves
    // elements and the places would no longer match. An element in both a row and a column run is
    // marked once and so counted once.
    std::vector<bool> marked(m_board.size(), false);
    bool any = false;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const ShifterElementPtr element = element_static({c, r});
            if (!soft_check(element != nullptr, "element"))
                continue;
            if (element->disappeared())
                marked[place_index({c, r})] = any = true;
        }
    if (!any)
        return;
    m_disappearing = false;
    m_settings->send_packet_21();
    for (int c = 0; c < cols; ++c)
        refill_column(c, marked);
    // New elements are drawn without regard to runs, so the board has to be searched again when
    // they land; this is what makes chains possible.
    m_check_after_landing = lines_off_board();
}

// Empties the marked places of one column and sends what is above them down as falling lines. It
// works from the bottom up; lowest is the lowest row still to be filled, and removed counts the
// gaps so far, which is also the number of new elements needed at the top.
void Shifter::refill_column(int c, const std::vector<bool>& marked)
{
    const int kinds = int(m_settings->elements.size());
    auto is_marked = [&](int r) { return r >= 0 && marked[place_index({c, r})]; };
    int lowest = -1;
    unsigned removed = 0;
    for (int r = int(m_settings->rows) - 1; r >= 0;) {
        if (is_marked(r)) {
            board_at({c, r}).reset();
            ++m_consumed;
            ++removed;
            m_last_consume_time = total_time();
            clear_hint();
        }
        const bool empty = !element_static({c, r});
        if (lowest < 0 && empty)
            lowest = r;
        // Marked places directly above one another are emptied first, so one line can cross the
        // whole gap instead of one line being made for each place.
        if (!empty || is_marked(r - 1)) {
            --r;
            continue;
        }
        // What stands above the gap, up to the next removed place or the top, falls as
        // one line; only the topmost part of a column brings the new elements with it.
        auto line = std::make_shared<ShifterLine>(*this, ShifterLine::column, c, false);
        int k = r - 1;
        for (; k >= 0 && !is_marked(k); --k) {
            ShifterElementPtr element = std::move(board_at({c, k}));
            if (element)
                line->elements().push_back(std::move(element));
        }
        if (k < 0)
            for (unsigned n = 0; n < removed; ++n)
                line->elements().push_back(std::make_shared<ShifterElement>(*this, *line, 0, korvo::rand() % kinds));
        // The elements were gathered from the bottom up, but slot 0 is the top of a line.
        std::reverse(line->elements().begin(), line->elements().end());
        for (std::size_t slot = 0; slot < line->elements().size(); ++slot)
            line->elements()[slot]->set_line_slot(*line, int(slot));
        const int n = int(line->elements().size());
        // The line starts where its elements already stand, its last slot just above row r, so
        // nothing jumps. With 5 rows and rows 1 and 3 removed, the first line holds row 2 and goes
        // from 2 to 3; the second holds two new elements and row 0 and goes from -2 to 0.
        line->set_position(float(board_top() + r * m_cell_size.y - n * m_cell_size.y));
        line->move_to(lowest - n + 1, true);
        // The places this line will fill are taken, so the next one above lands on top of it.
        lowest -= n;
        m_lines.push_back(line);
        if (k < 0)
            return;
        r = k;
    }
}

void Shifter::request_cursor()
{
    if (m_grabbing) {
        set_cursor(game::lib::cursor_type_dragging);
        return;
    }
    const math::Vector2I cursor = m_settings->cursor_in_game();
    const bool over_board =
        cursor.x >= board_left() && cursor.x < board_right() && cursor.y >= board_top() && cursor.y < board_bottom();
    // The hand is shown under the same conditions on_select_press sets for a grab, so the cursor
    // promises only what a press would do.
    set_cursor(over_board && !lines_off_board() && !m_disappearing ? game::lib::cursor_type_hand : game::lib::no_cursor_type);
}

// Sends all columns off the board after the win. It waits until the last falls and disappearances
// are over, and the lines it makes, which never land, keep it from starting a second time.
void Shifter::start_completion_sweep()
{
    soft_check(complete(), "shifter.complete()");
    if (lines_off_board() || m_disappearing)
        return;
    m_sweep_started = true;
    for (int c = 0; c < int(m_settings->cols); ++c) {
        auto line = std::make_shared<ShifterLine>(*this, ShifterLine::column, c, false);
        for (int r = 0; r < int(m_settings->rows); ++r) {
            ShifterElementPtr element = std::move(board_at({c, r}));
            if (!soft_check(element != nullptr, "board_cell_"))
                continue;
            element->set_line_slot(*line, int(line->elements().size()));
            line->elements().push_back(std::move(element));
        }
        // The line starts exactly where its column stood. A target of n or -n cells then shifts a
        // full column by its whole height, just out of the clipped board.
        line->set_position(float(board_top()));
        const int n = int(line->elements().size());
        // Odd columns leave upward, even ones downward.
        line->move_to(c % 2 == 1 ? -n : n, false);
        m_lines.push_back(line);
    }
}

void Shifter::draw(fw::Graphics& graphics)
{
    if (!m_playable)
        return;
    graphics.PushState();
    // The kept clip, in game coordinates, narrowed to the board.
    const fw::Rect kept = graphics.clip;
    // The kept clip is moved into game coordinates by taking off the translation, then intersected
    // with the board, so elements sliding or falling in from outside are cut at its edge without
    // drawing beyond what the caller allowed.
    const int left = std::max(board_left(), kept.x - int(graphics.trans_x));
    const int top = std::max(board_top(), kept.y - int(graphics.trans_y));
    const int right = std::min(board_right(), kept.x + kept.width - int(graphics.trans_x));
    const int bottom = std::min(board_bottom(), kept.y + kept.height - int(graphics.trans_y));
    // When the two areas do not overlap the differences are negative, and zero gives an empty clip
    // instead.
    graphics.SetClipRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
    for (const ShifterElementPtr& element : m_board)
        if (element)
            element->draw(graphics);
    for (const LinePtr& line : m_lines)
        line->draw(graphics);
    graphics.PopState();
    if (debug_out().get()) {
        graphics.SetColor(fw::Color(255, 255, 255, 255));
        graphics.DrawRect(board_left(), board_top(), board_width(), board_height());
    }
}

} // namespace korvo::shifter
