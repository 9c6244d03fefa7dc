#pragma once
// The drawing-context states an animation changes while it draws, saved and put back
// around a drawing, and the setters it goes through.
#include "framework/graphics.h"
#include "k/math/matrix4.h"

namespace korvo::engine::a3d::render_state {

inline void set_second_texture(fw::Graphics& g, fw::Image* image) { g.mask = image; }
inline void set_texture_wrap(fw::Graphics& g, int stage, int axis, bool on) { g.wrap[stage & 1][axis & 1] = on; }
inline void set_fog(fw::Graphics& g, bool enabled, float density, const fw::Color& colour)
{
    g.fog_enabled = enabled;
    g.fog_density = density;
    g.fog_color = colour;
}
inline void copy_matrix(fw::Matrix4x4& to, const math::Matrix4& m)
{
    const float* f = m.data();
    for (int i = 0; i < 16; ++i)
        to[std::size_t(i)] = f[i];
}
inline void set_view_matrix(fw::Graphics& g, const math::Matrix4& m) { copy_matrix(g.view, m); }
inline void set_projection_matrix(fw::Graphics& g, const math::Matrix4& m) { copy_matrix(g.projection, m); }
inline void set_world_matrix(fw::Graphics& g, const math::Matrix4& m) { copy_matrix(g.world, m); }
inline void set_texture_matrix(fw::Graphics& g, int stage, const math::Matrix4& m)
{
    copy_matrix(g.texture[stage & 1], m);
}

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
            set_fog(m_g, m_fog_enabled, m_fog_density, m_fog_color);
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

namespace korvo::engine::a3d::render_state {

// Object-space triangles through the context's world, view and projection matrices.
void draw_triangles_ut(fw::Graphics& g, fw::Image* image, const fw::TriVertex* vertices, int triangle_count);

} // namespace korvo::engine::a3d::render_state
