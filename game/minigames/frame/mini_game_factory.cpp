#include "game/minigames/frame/mini_game_factory.h"

#include "game/minigames/frame/mini_game.h"
#include "game/minigames/painter/mini_game_painter.h"
#include "game/minigames/puzzle_rotation/puzzle_rotation.h"
#include "k/log.h"

namespace korvo::game::lib {

namespace {

void log_incorrect_type(int type)
{
    if (type == mini_game_type_count)
        soft_check_failed("Incorrect mini-game type");
}

} // namespace

std::unique_ptr<MiniGameBase> create_mini_game(int type)
{
    switch (type) {
    case mini_game_painter:
        return std::make_unique<mini_game_painter::MiniGamePainter>();
    case mini_game_puzzle_rotation:
        return std::make_unique<puzzle_rotation::PuzzleRotation>();
    default:
        return nullptr;
    }
}

std::shared_ptr<MiniGameSettingsBase> create_mini_game_settings(int type)
{
    switch (type) {
    case mini_game_painter:
        return std::make_shared<mini_game_painter::MiniGamePainterSettings>();
    case mini_game_puzzle_rotation:
        return std::make_shared<puzzle_rotation::PuzzleRotationSettings>();
    default:
        log_incorrect_type(type);
        return nullptr;
    }
}

std::shared_ptr<MiniGamePrecomputeDataBase> create_mini_game_precompute_data(int type)
{
    // Only the puzzle, the pipe-move and the restore-places games precompute, and none
    // of them is built yet.
    log_incorrect_type(type);
    return nullptr;
}

} // namespace korvo::game::lib
