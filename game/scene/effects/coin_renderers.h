#pragma once
// Coins carry a purse's prize to the HUD: each starts at the cursor, flies along a
// slightly bent, accelerating curve to a point of the HUD's coin area, sheds stars on the
// way, and on arrival pays its value with a pop-up score, a small explosion and a sound.
// All coins of a desktop are drawn together by its one coins drawer.
#include <cstdint>
#include <memory>
#include <set>

#include "engine/gui/animation_spot.h"
#include "game/logic/level/key_frames.h"
#include "game/logic/objects/game_packets.h"
#include "game/scene/sprites/sprite_batch.h"
#include "game/scene/stars/star_effects.h"
#include "k/math/vector2.h"

namespace korvo::game::scene {

class CoinsDrawerRenderer : public EffectRendererBasic {
public:
    static constexpr std::size_t coins_reserved = 128;

    explicit CoinsDrawerRenderer(GameInterface& desktop);

    bool expired() const override { return false; }
    // The coins, batched, then the batch is emptied for the next frame.
    void draw(fw::Graphics& g) override;
    // The stars, under the coins.
    void draw_shadow(fw::Graphics& g) override { draw_stars(g); }
    void update(float dt) override { update_stars(dt); }
    bool visible_while_paused() const override { return true; }

    void add_sprite(const engine::AnimationSpot& spot);
    void add_star(float start_time, std::shared_ptr<SpotRenderer> star);
    float star_clock() const { return clock(); }
    std::size_t coins_queued() const { return m_coins.items().size(); }

private:
    SpriteBatch m_coins;
};

class CoinRenderer : public BasicGameRenderer {
public:
    static const char* const skin_path; // "menu/game/CoinRenderer"

    CoinRenderer(GameInterface& desktop, std::uint32_t value);
    // Pays what the coin still carries; after a flight that ended, with its pop-up,
    // explosion and sound.
    ~CoinRenderer() override;

    bool expired() const override;
    void draw(fw::Graphics&) override {}
    void draw_shadow(fw::Graphics&) override {}
    void update(float dt) override;
    bool visible_while_paused() const override { return true; }

    std::uint32_t value() const { return m_value; }
    float base_speed() const { return m_base_speed; }
    float speed() const { return m_speed; }
    const logic::KeyFrames& flight_keys() const { return m_flight.key_frames(); }
    std::size_t stars_due() const { return m_star_times.size(); }

private:
    std::shared_ptr<CoinsDrawerRenderer> coins_drawer() const;
    void shed_star(CoinsDrawerRenderer& drawer);

    logic::GamePacketClient m_packets;
    logic::InterpolatorsManager m_flight;
    engine::AnimationSpot m_spot;
    std::uint32_t m_value;
    float m_base_speed = 1.f;
    float m_speed = 1.f;
    float m_acceleration = 0.f;
    std::multiset<float> m_star_times;
};

} // namespace korvo::game::scene
