#pragma once
// Puzzle rotation: a picture cut into a grid of square tiles, each turned by a random
// number of quarter turns. A click lifts a tile, turns it a quarter turn (the select
// button one way, the context button the other) and sets it down; the game is won when
// every tile rests in its solved orientation.
// The level logic's movement: the game library holds a second class of the same name,
// and the two cannot be linked into one program.
#include "game/lib/movement.h"
#include "game/minigames/frame/mini_game.h"

#include <memory>
#include <string>
#include <vector>

namespace fw {
class Image;
}

namespace korvo::puzzle_rotation {

class PuzzleRotationSettings : public game::minigames::MiniGameSettingsBase {
public:
    // "/@graphics_dir", "/@board_pos", "/@board_rows_cols", "/@cell_size", "/@time_up",
    // "/@time_down" (absent: empty or 0, not logged) and "/rotation" (each movement key
    // required). Rows and columns above grid_side_max are logged and bounded.
    void load(const engine::XmlReader& reader, const std::string& entry) override;

    static constexpr int grid_side_max = 64;

    std::string graphics_dir;
    math::Point2I board_pos{0, 0};
    int rows = 0, columns = 0;
    math::Vector2I cell_size{0, 0};
    float time_up = 0, time_down = 0;
    game::lib::MovementParams rotation;
};

class PuzzleRotation;

class PuzzleRotationElement {
public:
    enum State : int { at_rest = 0, lifting = 1, turning = 2, setting_down = 3 };

    PuzzleRotationElement(PuzzleRotation& game, int column, int row, int rotation, bool rotatable);

    // A tile at rest starts a quarter turn: direction 0 turns one way, 1 the other.
    void press(int direction);
    void update(float dt);
    void draw(fw::Graphics& graphics) const;

    // The scale at which the up image covers the down image's area (1 without images).
    float base_scale() const;
    math::Point2F centre() const;

    int column() const { return m_column; }
    int row() const { return m_row; }
    int rotation() const { return m_rotation; }
    void set_rotation(int rotation) { m_rotation = rotation; }
    int state() const { return m_state; }
    float scale() const { return m_scale; }
    bool rotatable() const { return m_rotatable; }

private:
    float quarter_turns_angle(int quarter_turns) const;
    int turn_step() const { return m_direction == 0 ? 1 : -1; }

    PuzzleRotation& m_game;
    int m_column, m_row;
    bool m_rotatable;
    std::shared_ptr<fw::Image> m_image_down, m_image_down_active, m_image_up;
    float m_lifted_rotation = 0;
    int m_rotation;
    int m_state = at_rest;
    float m_scale = 1;
    int m_direction = 0;
    game::lib::Movement m_turn;
};

class PuzzleRotation : public game::minigames::MiniGameBase {
public:
    ~PuzzleRotation() override;
    void create(const SettingsPtr& settings, const PrecomputePtr& precompute) override;
    void draw(fw::Graphics& graphics) override;
    bool complete() override;
    virtual void reset();

    // The tile under a point in game coordinates, or null.
    PuzzleRotationElement* element_at(const math::Point2I& point) const;
    PuzzleRotationElement* element_under_cursor() const;
    const std::vector<std::shared_ptr<PuzzleRotationElement>>& elements() const { return m_elements; }
    const PuzzleRotationSettings* settings() const { return m_settings.get(); }

protected:
    void on_update(float dt) override;
    void on_select_press() override { press(0); }
    void on_select_release() override {}
    void on_context_press() override { press(1); }
    void on_context_release() override {}

private:
    void build_board();
    void press(int direction);

    std::shared_ptr<PuzzleRotationSettings> m_settings;
    std::shared_ptr<fw::Image> m_background;
    std::vector<std::shared_ptr<PuzzleRotationElement>> m_elements;
};

} // namespace korvo::puzzle_rotation
