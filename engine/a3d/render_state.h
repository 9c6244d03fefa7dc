#pragma once
// The drawing-context states an animation changes while it draws, saved and put back
// around a drawing.
#include "framework/graphics.h"

namespace korvo::engine::a3d::render_state {

// Saves the draw mode, colorize flag, two-sided flag, texture-wrap flags and the fog (when
// asked), and puts them back when it goes.
class Saved {
public:
    Saved(fw::Graphics& g, bool with_fog)
        : m_g(g), m_mode(g.draw_mode), m_colorize(g.colorize_images), m_two_sided(g.two_sided),
          m_fog(with_fog), m_fog_enabled(g.fog_enabled), m_fog_density(g.fog_density), m_fog_color(g.fog_color)
    {
        for (int s = 0; s < 2; ++s)
            for (int a = 0; a < 2; ++a)
                m_wrap[s][a] = g.wrap[s][a];
    }
    ~Saved()
    {
        m_g.draw_mode = m_mode;
        m_g.colorize_images = m_colorize;
        m_g.two_sided = m_two_sided;
        for (int s = 0; s < 2; ++s)
            for (int a = 0; a < 2; ++a)
                m_g.wrap[s][a] = m_wrap[s][a];
        if (m_fog)
            m_g.set_fog(m_fog_enabled, m_fog_density, m_fog_color);
    }
    Saved(const Saved&) = delete;
    Saved& operator=(const Saved&) = delete;

private:
    fw::Graphics& m_g;
    std::int32_t m_mode;
    bool m_colorize;
    bool m_two_sided;
    bool m_wrap[2][2];
    bool m_fog;
    bool m_fog_enabled;
    float m_fog_density;
    fw::Color m_fog_color;
};

} // namespace korvo::engine::a3d::render_state

