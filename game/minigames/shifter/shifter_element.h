#pragma once
// One element of the shifter's board: its kind, its five looks and the small state
// machine that plays an idle look now and then, lights the element while the held line
// would consume it, plays its disappearing once and shows the hint. It stands on a board
// place or sits in a slot of a line; in the line the player drags it is also drawn again
// across the opposite edge of the board.
#include "game/gui/universal_drawer.h"
#include "game/minigames/shifter/shifter_settings.h"
#include "k/math/vector2.h"

#include <array>
#include <vector>

namespace fw {
class Graphics;
}

namespace korvo::shifter {

class Shifter;
class ShifterLine;

class ShifterElement {
public:
    // The states are the first four looks.
    enum State : int { state_normal0 = 0, state_normal1 = 1, state_active = 2, state_disappear = 3 };

    ShifterElement(Shifter& game, const math::Vector2I& place, int kind);
    ShifterElement(Shifter& game, ShifterLine& line, int slot, int kind);
    ShifterElement(const ShifterElement&) = delete;
    ShifterElement& operator=(const ShifterElement&) = delete;

    void set_board_place(const math::Vector2I& place);
    void set_line_slot(ShifterLine& line, int slot);

    // The state's look from its beginning, with the idle and the active sounds.
    void set_state(int state);
    void update(float dt);
    void draw(fw::Graphics& graphics);

    void set_active(bool active) { m_active = active; }
    void set_hinted(bool hinted) { m_hinted = hinted; }
    // The disappearing has been played to its end.
    bool disappeared() const;

    int kind() const { return m_kind; }
    int state() const { return m_state; }
    bool in_line() const { return m_in_line; }
    const math::Vector2I& place() const { return m_place; }
    ShifterLine* line() const { return m_line; }
    int slot() const { return m_slot; }
    bool active() const { return m_active; }
    bool hinted() const { return m_hinted; }
    float idle_wait() const { return m_idle_wait; }
    const game::gui::UniversalDrawer& drawer(int look) const { return m_drawers[std::size_t(look)]; }
    // Where the element is drawn: its place or slot and, in the dragged line, its copies
    // across the board's edges.
    std::vector<math::Point2F> draw_positions() const;
    // The looks of the last draw, in the order drawn.
    const std::vector<int>& drawn_looks() const { return m_drawn_looks; }

private:
    void start(int kind);
    void load_drawers();
    void draw_new_idle_wait();
    void restart(int look);
    void draw_state(fw::Graphics& graphics, int look, bool overlay, const std::vector<math::Point2F>& positions);
    const ShifterStateSettings& look_settings(int look) const;

    Shifter& m_game;
    int m_kind = 0;
    bool m_in_line = false;
    math::Vector2I m_place{0, 0};
    ShifterLine* m_line = nullptr;
    int m_slot = 0;
    int m_state = state_normal0;
    std::array<game::gui::UniversalDrawer, look_count> m_drawers;
    float m_idle_wait = 0;
    bool m_active = false;
    bool m_hinted = false;
    std::vector<int> m_drawn_looks;
};

} // namespace korvo::shifter
