/*
 * Makes the key and preload holder of a mini-game screen. The type picks which settings and
 * precompute objects the factory makes, while the id picks the registry entry for the skin path
 * and the settings. Both are fixed at construction and alone decide equality beyond the base
 * check; what load() fills in does not count.
 */
#include "game/flow/minigame_host/minigame_screen_data.h"

#include "game/flow/minigame_host/minigame_registry.h"
#include "game/minigames/frame/mini_game.h"
#include "game/minigames/frame/mini_game_factory.h"
#include "game/shell/game_screen_system.h"
#include "k/log.h"

namespace korvo::game::flow {

using shell::ScreenDataBasic;
using shell::ScreenSystem;
using shell::screen_data_mini_game;
using shell::screen_system;

// The base is initialised before the members, so mini_games(id) reads the id before std::move
// empties it.
MiniGameBasicScreenData::MiniGameBasicScreenData(ScreenSystem* owner, int type, std::string id)
    : ScreenDataBasic(owner, screen_data_mini_game, mini_games(id)), m_type(type), m_id(std::move(id))
{
}

MiniGameBasicScreenData::MiniGameBasicScreenData(const MiniGameBasicScreenData& other)
    : ScreenDataBasic(other.owner(), other.kind(), other.skin_path()), m_type(other.m_type), m_id(other.m_id),
      m_loaded(other.m_loaded), m_settings(other.m_settings), m_precompute(other.m_precompute)
{
}

MiniGameBasicScreenData::~MiniGameBasicScreenData() = default;

bool MiniGameBasicScreenData::is_equal(const ScreenDataBasic& other) const
{
    const auto* same = same_class<MiniGameBasicScreenData>(other, "game_data");
    return same && same->m_type == m_type && same->m_id == m_id;
}

// A second call makes new objects; copies taken earlier keep sharing the old ones.
void MiniGameBasicScreenData::load()
{
    ScreenDataBasic::load();
    m_loaded = true;
    m_settings = minigames::create_mini_game_settings(m_type);
    m_precompute = minigames::create_mini_game_precompute_data(m_type);
    // With no precompute object the settings stay created but unloaded, though m_loaded is already
    // true.
    if (m_settings && m_precompute) {
        m_settings->load(mini_games_xml(), m_id);
        // Must follow the settings' load, since it computes from them.
        m_precompute->compute(m_settings);
    }
}

std::shared_ptr<MiniGameBasicScreenData> make_mini_game_screen_data(int type, const std::string& id)
{
    return std::make_shared<MiniGameBasicScreenData>(screen_system(), type, id);
}

std::shared_ptr<MiniGameBasicScreenData> make_mini_game_screen_data(const std::string& type_name,
                                                                    const std::string& id)
{
    return make_mini_game_screen_data(minigames::mini_game_type_of(type_name), id);
}

} // namespace korvo::game::flow
