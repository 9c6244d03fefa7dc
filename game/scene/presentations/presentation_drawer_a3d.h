#pragma once
// The drawer of scene-animation presentations: an a3d animation played in place of an
// image, mirrored and scaled with the object, its speed driven by the cursor's when the
// presentation says so, and holding back the end of the level while it has played for
// less than the level's minimum a3d play time.
#include "game/scene/presentation_drawer.h"
#include "game/logic/objects/game_packets.h"
#include "imaging/images/color.h"

#include <memory>
#include <string>

namespace korvo::engine::a3d {
class AnimationRender;
}

namespace korvo::game::scene {

class PresentationDrawerA3D : public PresentationDrawer {
public:
    PresentationDrawerA3D();
    ~PresentationDrawerA3D() override;

    void set_precompute_data(const presentation_drawer::PrecomputeData& data_basic) override;
    void on_activated() override;
    void draw(fw::Graphics& g, const math::Point2F& position) override;
    void draw_contour(fw::Graphics& g, const math::Point2F& position) override;
    math::RectF rect(const math::Point2F& position) override;
    int pixel_alpha(const math::Point2F& relative) override;
    math::Point2F texel_pos_out(const math::Point2F& texel) override;
    void on_update(GameInterface& game, float dt, gui::ImagesCache* cache) override;

    float play_time() const;
    float current_time() const;
    bool finished() const;
    // Seconds played since the presentation became current, not wrapped at the play time.
    float played() const { return m_played; }
    // Whether the level must wait for this animation before it may complete.
    bool holds_level_end() const;
    const std::shared_ptr<engine::a3d::AnimationRender>& animation() const { return m_animation_3d; }
    // The colour the animation is drawn with: white, or by its colour dependence.
    const fw::Color& color() const { return m_color; }

private:
    std::string a3d_path() const;
    void bind(GameInterface& game);
    fw::Color color_by_dependence(GameInterface& game) const;

    std::shared_ptr<engine::a3d::AnimationRender> m_animation_3d;
    logic::GamePacketClient m_packet_client;
    bool m_bound = false;
    fw::Color m_color{255, 255, 255, 255};
    float m_min_play_time = 0;
    float m_played = 0;
};

// How strongly an animation that shows only in the torch's light is drawn: the share of
// the object's rectangle the torch covers, measured against the smaller of the two, as
// grey for an additive presentation, else as alpha; clear when the two cannot overlap.
fw::Color torch_overlap_color(const math::RectF& obj, const math::RectF& torch, bool additive);

// Joins the object drawing's factory for out type "animation_3d".
void register_a3d_presentation_drawer();

} // namespace korvo::game::scene
