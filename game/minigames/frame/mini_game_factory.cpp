/*
 * Makes the game, settings and precompute objects that belong to a type number. Games and settings
 * are first looked up in a table of registered makers, then in a built-in switch. A
 * MiniGameTypeRegistration changes that table for as long as it lives and puts the earlier makers
 * back when it is destroyed.
 */
#include "game/minigames/frame/mini_game_factory.h"

#include "game/minigames/associations/associations.h"
#include "game/minigames/board_recovery/board_recovery.h"
#include "game/minigames/carving/carving.h"
#include "game/minigames/combination_lock/combination_lock.h"
#include "game/minigames/frame/mini_game.h"
#include "game/minigames/gears/gears.h"
#include "game/minigames/painter/mini_game_painter.h"
#include "game/minigames/pick_lock/pick_lock.h"
#include "game/minigames/puzzle/puzzle.h"
#include "game/minigames/pipe/pipe_connection.h"
#include "game/minigames/pipe_move/pipe_move.h"
#include "game/minigames/pipe_move/pipe_move_precompute.h"
#include "game/minigames/pipe_move/pipe_move_settings.h"
#include "game/minigames/puzzle_rotation/puzzle_rotation.h"
#include "game/minigames/radio/radio.h"
#include "game/minigames/shifter/shifter.h"
#include "game/minigames/restore_places/restore_places.h"
#include "game/minigames/walk/walk.h"
#include "k/log.h"

#include <map>
#include <utility>

namespace korvo::game::minigames {

namespace {

// Only the end marker, 15, is logged. Other numbers without a case, such as -1, give a null
// pointer silently.
void log_incorrect_type(int type)
{
    if (type == mini_game_type_count)
        soft_check_failed("Incorrect mini-game type");
}

// The makers registered for one type. The settings maker may be empty; an empty game maker means
// that nothing is registered.
struct Makers {
    MiniGameTypeRegistration::GameMaker game;
    MiniGameTypeRegistration::SettingsMaker settings;
};

std::map<int, Makers>& registered_makers()
{
    // Built on first use, so a registration that is itself a static object in another source file
    // finds the map ready whatever the order of initialisation.
    static std::map<int, Makers> makers;
    return makers;
}

const Makers* registered(int type)
{
    auto it = registered_makers().find(type);
    // An entry outlives its registration with empty makers, so finding the key is not enough: the
    // game maker must be set too. The pointer stays good while other types are added, since a
    // std::map does not move its elements.
    return it != registered_makers().end() && it->second.game ? &it->second : nullptr;
}

} // namespace

MiniGameTypeRegistration::MiniGameTypeRegistration(int type, GameMaker game, SettingsMaker settings) : m_type(type)
{
    // Creates an entry with empty makers for a type seen for the first time; those empty makers
    // are then what is saved as the previous ones.
    Makers& makers = registered_makers()[type];
    m_previous_game = std::exchange(makers.game, std::move(game));
    m_previous_settings = std::exchange(makers.settings, std::move(settings));
}

MiniGameTypeRegistration::~MiniGameTypeRegistration()
{
    // Registrations of one type must end in reverse order. With A and then B on type 3, ending B
    // brings back A, and ending A brings back the built-in game. Were A to end first, B would
    // later put A's makers back.
    Makers& makers = registered_makers()[m_type];
    makers.game = std::move(m_previous_game);
    makers.settings = std::move(m_previous_settings);
}

std::unique_ptr<MiniGameBase> create_mini_game(int type)
{
    // Asked before the switch, so a registration can replace a built-in game or add a number that
    // the switch does not have.
    if (const Makers* makers = registered(type))
        return makers->game();
    switch (type) {
    case mini_game_associations:
        return std::make_unique<associations::Associations>();
    case mini_game_board_recovery:
        return std::make_unique<board_recovery::BoardRecovery>();
    case mini_game_carving:
        return std::make_unique<carving::Carving>();
    case mini_game_combination_lock:
        return std::make_unique<combination_lock::CombinationLock>();
    case mini_game_gears:
        return std::make_unique<gears::Gears>();
    case mini_game_painter:
        return std::make_unique<mini_game_painter::MiniGamePainter>();
    case mini_game_pick_lock:
        return std::make_unique<pick_lock::PickLock>();
    case mini_game_puzzle:
        return std::make_unique<puzzle::Puzzle>();
    case mini_game_pipe:
        return std::make_unique<pipe::PipeConnection>();
    case mini_game_pipe_move:
        return std::make_unique<pipe_move::PipeMove>();
    case mini_game_puzzle_rotation:
        return std::make_unique<puzzle_rotation::PuzzleRotation>();
    case mini_game_radio:
        return std::make_unique<radio::Radio>();
    case mini_game_shifter:
        return std::make_unique<shifter::Shifter>();
    case mini_game_restore_places:
        return std::make_unique<restore_places::RestorePlaces>();
    case mini_game_walk:
        return std::make_unique<walk::Walk>();
    // Callers must test for null. Nothing is logged here, not even for mini_game_type_count, while
    // create_mini_game_settings does log that number.
    default:
        return nullptr;
    }
}

// Must be given the same number as create_mini_game, since a game and its settings are paired by
// the type alone.
std::shared_ptr<MiniGameSettingsBase> create_mini_game_settings(int type)
{
    if (const Makers* makers = registered(type))
        return makers->settings ? makers->settings() : nullptr;
    switch (type) {
    case mini_game_associations:
        return std::make_shared<associations::AssociationsSettings>();
    case mini_game_board_recovery:
        return std::make_shared<board_recovery::BoardRecoverySettings>();
    case mini_game_carving:
        return std::make_shared<carving::CarvingSettings>();
    case mini_game_combination_lock:
        return std::make_shared<combination_lock::CombinationLockSettings>();
    case mini_game_gears:
        return std::make_shared<gears::GearsSettings>();
    case mini_game_painter:
        return std::make_shared<mini_game_painter::MiniGamePainterSettings>();
    case mini_game_pick_lock:
        return std::make_shared<pick_lock::PickLockSettings>();
    case mini_game_puzzle:
        return std::make_shared<puzzle::PuzzleSettings>();
    case mini_game_pipe:
        return std::make_shared<pipe::PipeSettings>();
    case mini_game_pipe_move:
        return std::make_shared<pipe_move::PipeMoveSettings>();
    case mini_game_puzzle_rotation:
        return std::make_shared<puzzle_rotation::PuzzleRotationSettings>();
    case mini_game_radio:
        return std::make_shared<radio::RadioSettings>();
    case mini_game_shifter:
        return std::make_shared<shifter::ShifterSettings>();
    case mini_game_restore_places:
        return std::make_shared<restore_places::RestorePlacesSettings>();
    case mini_game_walk:
        return std::make_shared<walk::WalkSettings>();
    default:
        log_incorrect_type(type);
        return nullptr;
    }
}

// Registered makers play no part here; the type number alone decides.
std::shared_ptr<MiniGamePrecomputeDataBase> create_mini_game_precompute_data(int type)
{
    // Only the puzzle, the pipe-move and the restore-places games precompute.
    switch (type) {
    case mini_game_puzzle:
        return std::make_shared<puzzle::PuzzlePrecomputeData>();
    case mini_game_pipe_move:
        return std::make_shared<pipe_move::PipeMovePrecomputeData>();
    case mini_game_restore_places:
        return std::make_shared<restore_places::RestorePlacesPrecomputeData>();
    // Null is the normal answer for most types: the radio (9) gets it without a log entry, and its
    // create then receives an empty pointer.
    default:
        log_incorrect_type(type);
        return nullptr;
    }
}

} // namespace korvo::game::minigames
