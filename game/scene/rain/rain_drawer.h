#pragma once
// Rain over an object: drops fall onto the visible pixels of the object's own image
// (each pixel chosen in proportion to its alpha) and splash, in raining and dry phases
// of random length, and a darkening layer fades in while it rains and out when it stops.
#include "game/scene/sprites/sprite_batch.h"
#include "game/gui/images_cache.h"
#include "k/math/vector2.h"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

namespace fw {
class Graphics;
class Image;
class MemoryImage;
}
namespace korvo::engine {
class AnimationSpot;
}
namespace korvo::game::logic::presentation_data {
struct RainData;
}

namespace korvo::game::scene {

namespace lighting {
class Darkening;
}

class RainDrawer {
public:
    using AddDarkeningHandler = std::function<void(std::weak_ptr<lighting::Darkening>)>;
    using RainData = logic::presentation_data::RainData;

    enum DarkeningState : int { darking_not_exists = 0, darking_increasing, darking_animation, darking_decreasing };

    struct Drop {
        enum State : int { falling = 0, splashing = 1 };
        Drop();
        ~Drop();
        int state = falling;
        math::Point2F start{};
        math::Vector2F direction{};
        float travelled = 0, path_length = 0, speed = 0, angle = 0;
        math::Point2I landing{};
        std::unique_ptr<engine::AnimationSpot> splash;
    };

    // The landing mask is the presentation's own image (none: no drops at all).
    RainDrawer(AddDarkeningHandler handler, const fw::MemoryImage* landing_mask, std::shared_ptr<const RainData> data);
    ~RainDrawer();
    RainDrawer(const RainDrawer&) = delete;
    RainDrawer& operator=(const RainDrawer&) = delete;

    // position: where the object was last drawn.
    void update(const math::Point2F& position, float dt);
    void draw(fw::Graphics& g);
    void create_darkening();
    void release_darkening();

    bool raining() const { return m_raining; }
    float time_left() const { return m_time_left; }
    const std::list<std::shared_ptr<Drop>>& drops() const { return m_drops; }
    const std::map<std::uint32_t, math::Point2I>& landing_points() const { return m_landing_points; }
    // A landing pixel of the mask drawn at random, in proportion to its alpha.
    math::Point2I choose_landing_pixel() const;
    const std::shared_ptr<lighting::Darkening>& darkening() const { return m_darkening; }
    int darkening_state() const { return m_darkening_state; }
    // The darkening key table read piecewise-linearly, clamped at both ends.
    float darkening_key(float time) const;
    const SpriteBatch& sprite_batch() const { return m_batch; }

    // The smallest angle from the horizontal a drop may fall at: a drop at or beyond
    // the horizontal would never reach its landing point.
    static constexpr float min_fall_angle = 0.01f;

private:
    void build_landing_points(const fw::MemoryImage* mask);
    void build_darkening_keys();
    void switch_phase(bool raining);
    void update_darkening(float dt);
    void make_drop(const math::Point2F& position);
    std::shared_ptr<fw::Image> drop_image();
    std::shared_ptr<fw::Image> landing_image();

    AddDarkeningHandler m_add_darkening_handler;
    std::shared_ptr<const RainData> m_data;
    std::map<std::uint32_t, math::Point2I> m_landing_points;
    gui::ImagesCache m_images;
    std::list<std::shared_ptr<Drop>> m_drops;
    float m_accumulator = 0;
    SpriteBatch m_batch;
    bool m_raining = true;
    float m_time_left = 0;
    std::shared_ptr<lighting::Darkening> m_darkening;
    int m_darkening_state = darking_not_exists;
    std::map<float, float> m_darkening_keys;
    float m_time_min = 0, m_time_max = 1;
    float m_animation_time = 0;
};

// Uniform in [min, max], both ends included, from the process's rand().
float rand_in(float min, float max);

} // namespace korvo::game::scene
