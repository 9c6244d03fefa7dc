#pragma once
// The games, settings and precomputed data by type number. The types whose games are
// not built yet answer none; the count of types (15) is logged as an incorrect type and
// any other number answers none without a log.
#include <memory>

namespace korvo::game::lib {

class MiniGameBase;
class MiniGameSettingsBase;
class MiniGamePrecomputeDataBase;

std::unique_ptr<MiniGameBase> create_mini_game(int type);
std::shared_ptr<MiniGameSettingsBase> create_mini_game_settings(int type);
std::shared_ptr<MiniGamePrecomputeDataBase> create_mini_game_precompute_data(int type);

} // namespace korvo::game::lib
