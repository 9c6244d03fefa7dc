#pragma once
// What the mini-game screen is built from: the game's type number and its id (its
// entry in "mini_games.xml"). Loading it makes the type's settings and, for the games
// that prepare heavy data before their screen opens, loads the settings and computes
// that data.
#include "game/shell/screen_data.h"

#include <memory>
#include <string>

namespace korvo::game::minigames {
class MiniGameSettingsBase;
class MiniGamePrecomputeDataBase;
} // namespace korvo::game::minigames

namespace korvo::game::flow {

class MiniGameBasicScreenData : public shell::ScreenDataBasic {
public:
    // The skin path is the registry's screen skin of the id.
    MiniGameBasicScreenData(shell::ScreenSystem* owner, int type, std::string id);
    // The screen's own copy: the same fields, loaded or not; settings and precomputed
    // data are shared with the source.
    MiniGameBasicScreenData(const MiniGameBasicScreenData& other);
    ~MiniGameBasicScreenData() override;

    // The base rule, then the same type and id.
    bool is_equal(const shell::ScreenDataBasic& other) const override;
    void load() override;
    std::string name() const override { return "MiniGameBasicScreenData(" + m_id + ")"; }

    int mini_game_type() const { return m_type; }
    const std::string& mini_game_id() const { return m_id; }
    bool mini_game_loaded() const { return m_loaded; }
    const std::shared_ptr<minigames::MiniGameSettingsBase>& settings() const { return m_settings; }
    const std::shared_ptr<minigames::MiniGamePrecomputeDataBase>& precompute() const { return m_precompute; }

private:
    int m_type;
    std::string m_id;
    bool m_loaded = false;
    std::shared_ptr<minigames::MiniGameSettingsBase> m_settings;
    std::shared_ptr<minigames::MiniGamePrecomputeDataBase> m_precompute;
};

// New screen data for the game's screen system, from a type number.
std::shared_ptr<MiniGameBasicScreenData> make_mini_game_screen_data(int type, const std::string& id);
// The same from a type name; a name that is none of the games becomes the count of
// types, which the screen refuses.
std::shared_ptr<MiniGameBasicScreenData> make_mini_game_screen_data(const std::string& type_name,
                                                                    const std::string& id);

} // namespace korvo::game::flow
