#pragma once
// The purse: a little animated bag that follows the cursor and fills with the score prizes
// of taken objects. It empties over time, and each time its fill passes one of its
// thresholds it throws a coin that carries an equal share of the prize to the HUD. What
// the coins have not carried is paid when the level closes or the purse goes.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/gui/animation_spot.h"
#include "game/logic/objects/game_packets.h"
#include "game/scene/renderers.h"

namespace korvo::game::scene {

class PurseRenderer : public BasicGameRenderer {
public:
    static const char* const skin_path; // "menu/game/PurseRenderer"

    // Whether the desktop makes purses at all (the skin's "enable", false when absent).
    static bool enabled();

    PurseRenderer(GameInterface& desktop, std::int32_t amount);
    // Pays the score no coin has carried.
    ~PurseRenderer() override;

    bool expired() const override { return m_fill == 0.f; }
    void draw(fw::Graphics& g) override;
    void draw_shadow(fw::Graphics&) override {}
    void update(float dt) override;
    bool visible_while_paused() const override { return true; }

    float fill() const { return m_fill; }
    unsigned coins_left() const { return m_coins_left; }
    std::uint32_t score_left() const { return m_score_left; }
    const std::vector<float>& thresholds() const { return m_thresholds; }

private:
    void fill_with(std::int32_t amount);
    void on_prize(const logic::GameAction& action);
    void pay_out();
    void throw_coin();

    logic::GamePacketClient m_packets;
    engine::AnimationSpot m_spot;
    float m_fill = 0.f;
    std::vector<float> m_thresholds;
    unsigned m_coins_left = 0;
    std::uint32_t m_score_left = 0;
    int m_prize_counter = 0;
};

} // namespace korvo::game::scene
