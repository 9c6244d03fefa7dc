#pragma once
// Shifter: a board of rows and columns with an element of some kind in every place. The
// player grabs a whole row or column and slides it; the line is cyclic, so what leaves
// one edge comes in at the other. Dropped near a grid position where some of its elements
// would join runs of at least consume_num equal kinds across the line, it snaps there and
// the runs disappear; the elements above every gap fall, new ones come in from the top,
// and falling elements may form further runs. Dropped elsewhere it glides back. The game
// is won once enough elements have been consumed; the columns then slide off the board.
#include "game/minigames/frame/accel_mover.h"
#include "game/minigames/frame/mini_game.h"
#include "game/minigames/frame/mini_game_controls.h"
#include "game/minigames/shifter/shifter_element.h"
#include "game/minigames/shifter/shifter_settings.h"
#include "k/math/vector2.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fw {
class Graphics;
}

namespace korvo::shifter {

class Shifter;

using ShifterElementPtr = std::shared_ptr<ShifterElement>;

// A row or a column taken off the board: the one the player drags (it wraps round), a
// falling part of a column, or a column of the sweep that ends the game.
class ShifterLine {
public:
    enum Orientation : int { row = 0, column = 1 };

    ShifterLine(Shifter& game, int orientation, int index, bool wraps);

    // Starts the motion that brings slot 0 to the grid coordinate target along the axis;
    // with finish_at_target, update reports the landing.
    void move_to(int target, bool finish_at_target);
    // True once the line has reached a target it is to finish at.
    bool update(float dt);
    void draw(fw::Graphics& graphics);

    // The top-left pixel of a slot.
    math::Point2F element_position(int slot) const;
    // The board place where slot 0 is to land.
    math::Vector2I target_cell() const;
    math::Vector2I direction() const { return m_orientation == row ? math::Vector2I{1, 0} : math::Vector2I{0, 1}; }
    math::Vector2I perpendicular() const { return m_orientation == row ? math::Vector2I{0, 1} : math::Vector2I{1, 0}; }
    // The pixel coordinate of the target along the axis.
    float goal() const;

    int orientation() const { return m_orientation; }
    int index() const { return m_index; }
    bool wraps() const { return m_wraps; }
    bool moving() const { return m_moving; }
    int target() const { return m_target; }
    float position() const { return m_position; }
    void set_position(float position) { m_position = position; }
    std::vector<ShifterElementPtr>& elements() { return m_elements; }
    const std::vector<ShifterElementPtr>& elements() const { return m_elements; }

private:
    Shifter& m_game;
    int m_orientation;
    int m_index;
    bool m_wraps;
    float m_position = 0;
    std::vector<ShifterElementPtr> m_elements;
    bool m_moving = false;
    int m_target = 0;
    bool m_finish_at_target = false;
    game::minigames::AccelMover m_mover;
};

class Shifter : public game::minigames::MiniGameBase,
                public game::minigames::MiniGameProgress,
                public game::minigames::MiniGameShuffle {
public:
    using LinePtr = std::shared_ptr<ShifterLine>;

    Shifter();
    ~Shifter() override;
    void create(const SettingsPtr& settings, const PrecomputePtr& precompute) override;
    void draw(fw::Graphics& graphics) override;
    // Enough elements consumed; at once for settings that give no board to play on.
    bool complete() override;
    virtual void reset();

    // No single slide of a row or column can form a run; false while a line is off the
    // board.
    bool need_shuffle() const override;
    // A new board on which a move exists.
    void shuffle() override;
    unsigned consumed_count() const { return m_consumed; }
    float progress_share() const override;

    // A new random board without runs on which a move exists.
    void fill_board();
    // Replaces the board by elements of the given kinds, row after row; a list of the
    // wrong length or with kinds out of range changes nothing and answers false.
    bool set_board_kinds(const std::vector<int>& kinds);
    // The kinds of the board row after row, -1 for an empty place.
    std::vector<int> board_kinds() const;

    // The board elements across place p in direction d that would make a run with an
    // element of the kind standing at p (p itself is not looked at); empty when they
    // are too few.
    std::vector<ShifterElementPtr> run_through(const math::Vector2I& place, int kind, const math::Vector2I& d) const;
    bool in_run(const math::Vector2I& place) const;
    void show_hint();
    void clear_hint();

    // The element standing on a place; empty off the board or while it is in a line.
    ShifterElementPtr element_static(const math::Vector2I& place) const;
    math::Vector2I cell_position(const math::Vector2I& place) const;
    const math::Vector2I& cell_size() const { return m_cell_size; }
    int board_left() const;
    int board_top() const;
    int board_right() const { return board_left() + board_width(); }
    int board_bottom() const { return board_top() + board_height(); }
    int board_width() const;
    int board_height() const;
    bool on_board(const math::Vector2I& place) const;

    const ShifterSettings& settings() const { return *m_settings; }
    bool playable() const { return m_playable; }
    const std::vector<LinePtr>& lines() const { return m_lines; }
    ShifterLine* current_line() const { return m_current_line.get(); }
    // Some line is off the board: held, gliding, falling or sweeping.
    bool lines_off_board() const { return !m_lines.empty(); }
    bool grabbing() const { return m_grabbing; }
    bool disappearing() const { return m_disappearing; }
    const math::Vector2I& drag_dir() const { return m_drag_dir; }
    const std::vector<math::Vector2I>& candidate_cells() const { return m_candidate_cells; }
    const std::vector<int>& candidate_indices() const { return m_candidate_indices; }
    int candidate_shift() const { return m_candidate_shift; }
    std::vector<ShifterElementPtr> hinted_elements() const;
    bool completion_sweep_started() const { return m_sweep_started; }

protected:
    void on_update(float dt) override;
    void on_select_press() override;
    void on_select_release() override;
    void on_context_press() override {}
    void on_context_release() override {}

private:
    // Settings whose board could never be filled or played are logged.
    // Refuses the settings (logged) when they give no board that can be played.
    bool check_playable(const ShifterSettings& settings);
    std::size_t place_index(const math::Vector2I& place) const;
    ShifterElementPtr& board_at(const math::Vector2I& place);
    int random_kind_without(const std::vector<int>& forbidden) const;
    // The first slide that would form a run, as its run's elements followed by the
    // element that would complete it; empty when there is none.
    std::vector<ShifterElementPtr> first_move() const;
    int wrap_along_axis(int value, const ShifterLine& line) const;
    float wrap_along_axis(float value, const ShifterLine& line) const;

    void drag();
    void land_lines(float dt);
    void put_back(ShifterLine& line);
    void start_disappearing();
    void find_candidates(unsigned threshold);
    void clear_candidates();
    void light_candidates();
    void update_elements(float dt);
    void remove_and_refill();
    void refill_column(int column, const std::vector<bool>& marked);
    void request_cursor();
    void start_completion_sweep();

    std::shared_ptr<ShifterSettings> m_settings;
    bool m_playable = false;
    math::Vector2I m_cell_size{0, 0};
    std::vector<ShifterElementPtr> m_board;
    unsigned m_consumed = 0;
    bool m_grabbing = false;
    math::Vector2I m_grab_point{0, 0};
    math::Vector2I m_drag_dir{0, 0};
    std::vector<LinePtr> m_lines;
    LinePtr m_current_line;
    bool m_check_after_landing = false;
    std::vector<math::Vector2I> m_candidate_cells;
    std::vector<int> m_candidate_indices;
    int m_candidate_shift = -1;
    bool m_disappearing = false;
    std::vector<std::weak_ptr<ShifterElement>> m_hinted;
    float m_last_consume_time = 0;
    bool m_sweep_started = false;
};

} // namespace korvo::shifter
