#pragma once
// The pipe game's entry of "mini_games.xml": the board, the pairs of cells the water must
// join and, shared by every pipe entry of the file, the kinds of piece with their
// passages and openings and the times of a turn.
//
// Sides are numbered clockwise from the top (up, right, down, left); a piece turned by k
// quarter turns clockwise has its side s where side (s + k) mod 4 of the cell is.
#include "game/minigames/frame/mini_game.h"
#include "k/math/vector2.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace korvo::pipe {

enum PipeSide : int { side_up = 0, side_right = 1, side_down = 2, side_left = 3, side_count = 4 };

// The side a piece's side s shows after quarter_turns clockwise turns (any sign).
int turned_side(int side, int quarter_turns);
int opposite_side(int side);
// The step from a cell to its neighbour across the side; y grows downward.
math::Vector2I side_offset(int side);
// "U", "R", "D", "L" as sides; -1 for any other letter.
int side_of_letter(char letter);

struct PipeNeedConnect {
    math::Vector2I cell0{0, 0}; // where the water starts: x column, y row
    math::Vector2I cell1{0, 0}; // where it must arrive through an opening
};

struct PipeElementDesc {
    std::string id;
    std::uint32_t rows_in_animations = 0; // frame rows of the turn images; 0 their own layout
    float animation_time = 0;             // seconds of one quarter turn's animation
    std::vector<std::pair<int, int>> passages; // water entering one side leaves by the other
    std::vector<int> openings;                 // sides where water starts or arrives
};

struct PipeCell {
    std::int32_t element = 0;    // index into the element definitions
    std::int32_t situation = -1; // the fixed rotation, or free_cell
};

class PipeSettings : public game::minigames::MiniGameSettingsBase {
public:
    static constexpr std::int32_t free_cell = -1;
    // A board side beyond this is logged and bounded: a slip in the data would otherwise
    // have the game build millions of pieces.
    static constexpr std::int32_t grid_side_max = 64;

    // The board under the entry path, the element kinds under "pipe/elements"; missing
    // keys read as empty, 0 or 0;0, as the data leaves out what it does not need.
    void load(const engine::XmlReader& reader, const std::string& entry) override;

    std::int32_t cell_index(const math::Vector2I& cell) const { return cell.x + cell.y * cols; }
    bool on_board(const math::Vector2I& cell) const
    {
        return cell.x >= 0 && cell.y >= 0 && cell.x < cols && cell.y < rows;
    }

    math::Vector2I board_pos{0, 0};
    std::int32_t rows = 0, cols = 0;
    std::string cells_images_dir;
    math::Vector2I element_size{0, 0};
    std::vector<PipeNeedConnect> need_connect;
    std::vector<PipeElementDesc> elements;
    std::vector<PipeCell> cells; // rows x cols, row-major
    float time_up = 0, time_down = 0, time_activation = 0;

private:
    // The kinds in order, and each id's index (a later kind of the same id wins).
    std::map<std::string, int> read_elements(const engine::XmlReader& reader);
    void read_need_connect(const engine::XmlReader& reader, const std::string& entry);
    void read_cells(const engine::XmlReader& reader, const std::string& entry, const std::map<std::string, int>& ids);
};

} // namespace korvo::pipe
