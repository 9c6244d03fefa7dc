/*
 * Decides on each update whether a fairy is to be put on the scene. The due time doubles as the
 * state: infinity means none is planned, a finite value is a moment on the game clock. The manager
 * keeps only a weak reference to the fairy it hands to the desktop, so it never prolongs her life.
 */
#include "game/scene/fairy/fairies_manager.h"

#include "data_access/config.h"
#include "engine/gui/skin.h"
#include "game/logic/game/game.h"
#include "game/logic/objects/game_action.h"
#include "game/scene/effects/gui_payloads.h"
#include "game/scene/fairy/fairy_renderer.h"
#include "game/scene/scene_desktop.h"
#include "k/random.h"

#include <cmath>

namespace korvo::game::scene {

namespace {

engine::ConfigValueReadOnly<float> cfg_appear_interval_min("fairy/@appear_interval_min", 10.0f);
engine::ConfigValueReadOnly<float> cfg_appear_interval_max("fairy/@appear_interval_max", 15.0f);

} // namespace

FairiesManager::FairiesManager(SceneDesktop& desktop, SoundPlayer play_sound)
    : m_desktop(desktop), m_play_sound(std::move(play_sound))
{
    if (const engine::Skin* skin = engine::common_skin())
        m_enabled = skin->boolean(skin_node, "enable", true);
}

void FairiesManager::update()
{
    logic::Game* game = m_desktop.game();
    if (!m_enabled || !game)
        return;
    if (game->tip_charged()) {
        m_next_appear_time = std::numeric_limits<float>::infinity();
        return;
    }
    const float now = m_desktop.game_time();
    if (std::isinf(m_next_appear_time)) {
        const float low = cfg_appear_interval_min.get(), high = cfg_appear_interval_max.get();
        // With limits of 10 and 15, a random value halfway up its range and a clock at 100, the
        // fairy is due at 112.5.
        m_next_appear_time =
            now + low + (high - low) * static_cast<float>(korvo::rand()) / static_cast<float>(Random::max);
    }
    if (now < m_next_appear_time)
        return;
    // One fairy at a time: she stays 20 to 30 seconds, longer than the next one waits, so
    // the next comes only once she has gone.
    if (const std::shared_ptr<FairyRenderer> flying = last_fairy(); flying && !flying->expired())
        return;
    // The due time is cleared only when a fairy really comes. While one is still flying it stays
    // in the past, so the first update after she expires sends the next; the update after that
    // draws a new interval.
    m_next_appear_time = std::numeric_limits<float>::infinity();
    auto fairy = std::make_shared<FairyRenderer>(m_desktop);
    m_last_fairy = fairy;
    m_desktop.add_renderer(fairy);
    if (m_play_sound)
        m_play_sound(appear_sound);
    m_desktop.send_packet(logic::GameAction(logic::game_action_fairy_appear,
                                            std::make_shared<GameActionData_Fairy>(fairy)));
}

} // namespace korvo::game::scene
