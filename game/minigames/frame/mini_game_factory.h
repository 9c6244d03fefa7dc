#pragma once
// The games, settings and precomputed data by type number. The types whose games are
// not built yet answer none; the count of types (15) is logged as an incorrect type and
// any other number answers none without a log.
#include <functional>
#include <memory>

namespace korvo::game::minigames {

class MiniGameBase;
class MiniGameSettingsBase;
class MiniGamePrecomputeDataBase;

std::unique_ptr<MiniGameBase> create_mini_game(int type);
std::shared_ptr<MiniGameSettingsBase> create_mini_game_settings(int type);
std::shared_ptr<MiniGamePrecomputeDataBase> create_mini_game_precompute_data(int type);

// A game of a type made by the given makers while the registration lives (a game built
// in a layer of its own, or a test's game); the previous makers come back after it.
class MiniGameTypeRegistration {
public:
    using GameMaker = std::function<std::unique_ptr<MiniGameBase>()>;
    using SettingsMaker = std::function<std::shared_ptr<MiniGameSettingsBase>()>;
    MiniGameTypeRegistration(int type, GameMaker game, SettingsMaker settings);
    ~MiniGameTypeRegistration();
    MiniGameTypeRegistration(const MiniGameTypeRegistration&) = delete;
    MiniGameTypeRegistration& operator=(const MiniGameTypeRegistration&) = delete;

private:
    int m_type;
    GameMaker m_previous_game;
    SettingsMaker m_previous_settings;
};

} // namespace korvo::game::minigames
