#pragma once
// Draws a plain image presentation ("usual" with the default mask): a still image or a
// frame animation, prepared for the object's drawing parameters by the perspective
// drawer and kept until the parameters change; answers hit tests from the prepared
// pixels and builds its outline images on demand, one per frame.
#include <limits>
#include <memory>
#include <vector>

#include "engine/gui/animation_spot.h"
#include "game/scene/perspective_drawer.h"
#include "game/scene/presentation_drawer.h"

namespace korvo::game::scene {

class PresentationDrawerImage : public PresentationDrawer {
public:
    using ImageCache = PresentationImageCache;

    PresentationDrawerImage();
    ~PresentationDrawerImage() override;

    void set_precompute_data(const presentation_drawer::PrecomputeData& data_basic) override;
    void on_activated() override;
    void draw(fw::Graphics& g, const math::Point2F& position) override;
    void draw_contour(fw::Graphics& g, const math::Point2F& position) override;
    math::RectF rect(const math::Point2F& position) override;
    int pixel_alpha(const math::Point2F& relative) override;
    math::Point2F texel_pos_out(const math::Point2F& texel) override;
    void on_update(GameInterface& game, float dt, gui::ImagesCache* cache) override;

    bool is_animation() const;
    float play_time() const;
    float time() const;
    bool animation_has_played() const;
    engine::AnimationSpot& animation_drawer() { return m_animation_drawer; }
    const std::shared_ptr<ImageCache>& image_cache() const { return m_image_cache; }
    // Where the image's top-left corner goes with the object at `position`.
    math::Point2F image_position(const math::Point2F& position) const;

private:
    void install(std::shared_ptr<ImageCache> cache);
    void build_contours();

    std::shared_ptr<ImageCache> m_image_cache;
    // The picture for the current box could not be made: it is tried again only once
    // the box changes, as the object is updated at every frame.
    bool m_picture_missing = false;
    engine::AnimationSpot m_animation_drawer;
    float m_next_start_time = std::numeric_limits<float>::infinity();
    std::vector<std::shared_ptr<fw::Image>> m_contours_frames;
};

} // namespace korvo::game::scene
