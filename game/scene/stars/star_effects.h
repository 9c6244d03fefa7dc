#pragma once
// The scene renderers made of nothing but stars: the star list every sparkle effect
// shares (stars waiting for their start time, then live until their life runs out, all
// drawn through one sprite batch), the burst of stars of an opened object, which follows
// its plane and calls back when it is gone, and the explosion of a coin at the purse,
// which holds the level's end back while it plays.
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/level/position.h"
#include "game/logic/objects/game_packets.h"
#include "game/scene/renderers.h"
#include "game/scene/sprites/sprite_batch.h"
#include "game/scene/stars/spot_renderer.h"
#include "k/math/vector2.h"

namespace fw {
class Image;
class MemoryImage;
} // namespace fw
namespace korvo::engine {
class AnimationData;
}

namespace korvo::game::scene {

class ObjRenderer;
class SpotRenderer;

struct StarEntry {
    float start_time = 0.f; // on the effect's clock
    std::shared_ptr<SpotRenderer> star;
};
using StarEntries = std::list<StarEntry>;

// One additive star that plays its frames once over its life, at the given scale.
std::shared_ptr<SpotRenderer> make_star(const std::shared_ptr<fw::Image>& picture,
                                        const std::shared_ptr<engine::AnimationData>& frames,
                                        const SpotRenderer::Motion& motion, float life, float scale);

class EffectRendererBasic : public BasicGameRenderer {
public:
    using BasicGameRenderer::BasicGameRenderer;

    void init_stars(const StarEntries& entries);
    // The clock runs on; started stars move and the dead ones go.
    void update_stars(float dt);
    // Every started star, one batch, one draw.
    void draw_stars(fw::Graphics& g);
    std::size_t star_count() const { return m_entries.size(); }
    const StarEntries& entries() const { return m_entries; }
    float clock() const { return m_clock; }

protected:
    StarEntries m_entries;
    float m_clock = 0.f;
    SpriteBatch m_batch;
};

// Plays its stars and nothing else; expired once they are all gone.
class EffectRendererSimple : public EffectRendererBasic {
public:
    EffectRendererSimple(GameInterface& desktop, const StarEntries& entries, std::int32_t plane, std::int32_t level);

    bool expired() const override { return m_entries.empty(); }
    void draw(fw::Graphics& g) override { draw_stars(g); }
    void draw_shadow(fw::Graphics&) override {}
    void update(float dt) override { update_stars(dt); }
    bool visible_while_paused() const override { return false; }
};

// The stars of an opened object: they move with the object's plane and location, and the
// callback runs when the renderer goes.
class OpenObjRenderer : public EffectRendererSimple {
public:
    OpenObjRenderer(GameInterface& desktop, const StarEntries& entries, const math::Point2F& origin,
                    const logic::Position& position, std::function<void()> finish_callback, std::int32_t level);
    ~OpenObjRenderer() override;
    void update(float dt) override;

private:
    logic::Position m_position;
    math::Vector2F m_origin_offset;
    math::Point2F m_origin;
    std::function<void()> m_finish_callback;
};

// A burst of stars whose scale grows; it answers no to "may the level end" while it lives.
class ExplosionRenderer : public EffectRendererSimple {
public:
    ExplosionRenderer(GameInterface& desktop, const math::Point2F& position, const std::string& skin_path,
                      std::int32_t plane, std::int32_t level, std::function<void()> finish_callback);
    void update(float dt) override;
    float scale() const { return m_scale; }

private:
    logic::GamePacketClient m_packets;
    std::function<void()> m_finish_callback;
    float m_scale = 1.f;
    float m_scale_speed = 0.f;
    float m_scale_accel = 0.f;
};

// The contour and inside stars of an object opened in the level; `image` is a picture of
// its current presentation whose top-left corner is at `origin` in the scene.
std::shared_ptr<OpenObjRenderer> create_obj_star_effects(GameInterface& desktop, const fw::MemoryImage& image,
                                                         const math::Point2F& origin, const logic::Position& position,
                                                         std::function<void()> finish_callback);
// The explosion of the skin node's stars at the position, in the foreground.
std::shared_ptr<EffectRendererSimple> create_explosion(GameInterface& desktop, const math::Point2F& position,
                                                       const std::string& skin_path);

} // namespace korvo::game::scene
