#pragma once
// An alpha that rises at its speed, per second, until it reaches its goal: what fades a
// picture or the pointer back in. It never rises past 255, and has finished once it stands
// at its goal or above.
#include <algorithm>

namespace korvo::game::lib {

class AlphaRamp {
public:
    struct Params {
        float alpha_dst = 255.f;
        float alpha_speed = 255.f;
    };

    void start(float alpha, const Params& params)
    {
        m_alpha = alpha;
        m_alpha_dst = params.alpha_dst;
        m_alpha_speed = params.alpha_speed;
    }
    void update(float dt) { m_alpha = std::min(255.f, m_alpha + m_alpha_speed * dt); }
    bool finished() const { return m_alpha >= m_alpha_dst; }
    float alpha() const { return m_alpha; }

private:
    float m_alpha = 255.f;
    float m_alpha_dst = 255.f;
    float m_alpha_speed = 255.f;
};

} // namespace korvo::game::lib
