#pragma once
// The flame of a light-source object and the light it gives. The light-source part picks
// the current flame (its state), moves to the next one after a random number of finished
// cycles, and reads the light's intensity from the flame's curve at the time in the cycle;
// the fire part plays the flame itself (a frame animation or an a3d one) with its junction
// point on the object's fire point, mirrored and scaled with the object and kept in step
// with the object's own animation when both cycle alike. The level lighting reads the
// state and the intensity.
#include <cstdint>
#include "k/math/rect.h"
#include <map>
#include <memory>
#include <string>

namespace fw {
class Graphics;
}
namespace korvo::engine {
class AnimationSpot;
}
namespace korvo::engine::a3d {
class AnimationRender;
}
namespace korvo::game::logic {
class LightSourcePresentationData;
}

namespace korvo::game::scene {

class ObjInterface;
class GameInterface;

// The curve's value at a time: the first value before the first key, the last after
// the last, linear between; 0 for an empty curve.
float interpolate_curve(const std::map<float, float>& curve, float time);
// min + rand() % (max − min + 1), logged when max < min.
int rand_between(int min, int max);

class ObjFireDrawer {
public:
    // The flames load through the desktop's images cache when it has one.
    explicit ObjFireDrawer(GameInterface* desktop = nullptr);
    ~ObjFireDrawer();
    ObjFireDrawer(const ObjFireDrawer&) = delete;
    ObjFireDrawer& operator=(const ObjFireDrawer&) = delete;

    void update(const ObjInterface& obj, int state_index, float dt);
    void restart(const ObjInterface& obj, int state_index);
    void draw(fw::Graphics& g);

    float animation_cycle_time() const;
    float time_in_cycle() const;
    void set_time(float t);
    std::uint32_t cycles() const { return m_cycles; }
    bool loaded() const { return m_spot || m_render; }
    const std::shared_ptr<engine::AnimationSpot>& spot() const { return m_spot; }
    const std::shared_ptr<engine::a3d::AnimationRender>& render() const { return m_render; }
    // Where the flame is drawn in the scene, a frame flame's or an a3d flame's; empty
    // while nothing is loaded. The level editor picks the flame under the cursor by it.
    math::RectF box() const;

private:
    void drop();

    GameInterface* m_desktop = nullptr;
    std::shared_ptr<engine::AnimationSpot> m_spot;
    std::shared_ptr<engine::a3d::AnimationRender> m_render;
    std::uint32_t m_cycles = 0;
    int m_loaded_state = -1;
    std::string m_loaded_file;
};

class ObjLightSourceDrawer {
public:
    explicit ObjLightSourceDrawer(GameInterface* desktop = nullptr);
    ~ObjLightSourceDrawer();

    void update(const ObjInterface& obj, float dt);
    void draw_below(fw::Graphics& g, const ObjInterface& obj);
    void draw_above(fw::Graphics& g, const ObjInterface& obj);

    int state_index() const { return m_state_index; }
    float intensity() const { return m_intensity; }
    const ObjFireDrawer& fire() const { return m_fire; }
    std::uint32_t switch_at_cycle() const { return m_switch_at_cycle; }

private:
    void advance_state(const ObjInterface& obj, const logic::LightSourcePresentationData* data);
    void set_state(const ObjInterface& obj, const logic::LightSourcePresentationData& data, int index);
    std::uint32_t next_switch_cycle(const logic::LightSourcePresentationData& data) const;
    void draw_if(fw::Graphics& g, const ObjInterface& obj, int draw_order);

    GameInterface* m_desktop = nullptr;
    ObjFireDrawer m_fire;
    int m_state_index = -1;
    std::uint32_t m_switch_at_cycle = 0;
    float m_intensity = 0;
    std::map<float, float> m_intensity_curve;
};

} // namespace korvo::game::scene
