#pragma once
// The drawing context: the state every drawing call carries (translation, clip,
// colour, draw mode, flags, font, the device states and matrices the renderer
// applies) and the drawing calls, which its destination image carries out —
// in software for memory images, through the renderer for the device's images.
// Drawing into the destination is begun when the context is made and ended when
// it goes, so render targets and the back buffer can redirect the device.
//
//   fw::Graphics g(&image);
//   g.SetColor(fw::Color(255, 0, 0));
//   g.FillRect(10, 10, 20, 20);
//   g.SetDrawMode(fw::DRAWMODE_ADDITIVE);
//   g.DrawImage(sprite.get(), 40, 40);
#include "imaging/images/color.h"
#include "framework/context_states.h"
#include "imaging/images/image.h"

#include <array>
#include <memory>
#include <string_view>
#include <vector>

namespace korvo::math {
class Matrix4;
}

namespace fw {

class Font;

using Matrix4x4 = std::array<float, 16>;
constexpr Matrix4x4 identity_matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The fields the renderer applies as device states (fog, culling, clip, stage
// operations, alpha test) come from ContextStates.
struct GraphicsState : ContextStates {
    Image* destination = nullptr;
    Image* mask = nullptr;
    float trans_x = 0, trans_y = 0;
    float scale_x = 1, scale_y = 1;
    float scale_orig_x = 0, scale_orig_y = 0;
    Color color{0, 0, 0, 255};
    std::shared_ptr<Font> font;
    int32_t draw_mode = DRAWMODE_NORMAL;
    bool colorize_images = false;
    bool fast_stretch = false;
    bool write_colored_string = true;
    bool linear_blend = true;
    bool screen_destination = false;
    int32_t src_blend = 5, dest_blend = 6; // source alpha, inverse source alpha
    bool wrap[2][2] = {{false, false}, {false, false}}; // [stage][u, v]
    float viewport[4] = {0, 0, 0, 0}; // x, y, width, height
    Matrix4x4 view = identity_matrix, projection = identity_matrix, world = identity_matrix;
    Matrix4x4 texture[2] = {identity_matrix, identity_matrix};
};

class Graphics : public GraphicsState {
public:
    explicit Graphics(Image* destination = nullptr);
    virtual ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    static Image* empty_image();

    void PushState();
    void PopState();

    void SetColor(const Color& c) { color = c; }
    const Color& GetColor() const { return color; }
    void SetDrawMode(int32_t mode) { draw_mode = mode; }
    int32_t GetDrawMode() const { return draw_mode; }
    void SetColorizeImages(bool on) { colorize_images = on; }
    bool GetColorizeImages() const { return colorize_images; }
    void SetFastStretch(bool on) { fast_stretch = on; }
    bool GetFastStretch() const { return fast_stretch; }
    void SetLinearBlend(bool on) { linear_blend = on; }
    void SetFont(std::shared_ptr<Font> f) { font = std::move(f); }
    const std::shared_ptr<Font>& GetFont() const { return font; }
    void Translate(float x, float y) { trans_x += x; trans_y += y; }
    // The clip in destination pixels, translation applied.
    void SetClipRect(int x, int y, int width, int height);
    void ClearClipRect();
    void set_two_sided(bool on) { two_sided = on; }
    void set_mask(Image* image) { mask = image; }
    // The second stage's texture (the mask) of the next triangle drawings; null turns the stage off.
    void set_second_texture(Image* image) { mask = image; }
    // Stage 0 or 1, axis 0 (u) or 1 (v): repeat rather than clamp (power-of-two textures only).
    void set_texture_wrap(int stage, int axis, bool on) { wrap[stage & 1][axis & 1] = on; }
    // Exponential fog of the triangle drawing.
    void set_fog(bool enabled, float density, const Color& colour)
    {
        fog_enabled = enabled;
        fog_density = density;
        fog_color = colour;
    }
    // The transforms of the object-space triangle drawing (rows as vectors, as
    // the device takes them); they stay set until changed.
    void set_view_matrix(const korvo::math::Matrix4& m);
    void set_projection_matrix(const korvo::math::Matrix4& m);
    void set_world_matrix(const korvo::math::Matrix4& m);
    void set_texture_matrix(int stage, const korvo::math::Matrix4& m);
    Matrix4x4& texture_matrix(int stage) { return texture[stage & 1]; }

    // ---- drawing ----
    void FillRect(int x, int y, int width, int height);
    void DrawRect(int x, int y, int width, int height);
    void DrawLine(float x1, float y1, float x2, float y2);
    // A convex polygon in the current colour; points are translated.
    void FillPolygon(const float (*points)[2], int count);
    void DrawImage(Image* image, float x, float y);
    void DrawImage(Image* image, float x, float y, const Rect& src);
    void DrawImage(Image* image, const Rect& dest, const Rect& src);
    void DrawImage(const std::shared_ptr<Image>& image, int x, int y, int width, int height);
    void DrawImageMirror(Image* image, float x, float y, const Rect& src);
    void DrawImageMirror(Image* image, const Rect& dest, const Rect& src);
    void DrawImageRotated(Image* image, float x, float y, double rot, float centre_x, float centre_y);
    void DrawImageRotated(Image* image, float x, float y, const Rect& src, double rot, float centre_x,
                          float centre_y);
    // src of the image through a 4 by 4 matrix: its corners, taken from (0, 0), are
    // row vectors (x' = x m[0] + y m[4] + m[12], y' = x m[1] + y m[5] + m[13]) and land
    // on pixel edges; the translation is added after.
    void DrawImageMatrix(Image* image, const Matrix4x4& m, const Rect& src);
    // src of the image centred on the origin, scaled by (scale_x, scale_y) (a negative
    // scale mirrors), turned by rot radians about -z (the sense of the matrices above:
    // counter-clockwise on screen) and moved to (x, y).
    void DrawImageTransformed(Image* image, const Rect& src, float scale_x, float scale_y, double rot, float x,
                              float y);
    // Screen-space triangles: x and y are destination coordinates (translation already added).
    void DrawTrianglesTex(Image* image, const TriVertex (*triangles)[3], int count);
    // Object-space triangles (three vertices each) through the world, view and
    // projection matrices; u, v span the image 0..1 before the texture matrix.
    // Software destinations draw nothing.
    void draw_triangles_ut(Image* image, const TriVertex* vertices, int triangle_count);
    // Text with the current font at (x, baseline y) in the current colour.
    void DrawString(std::wstring_view text, int x, int y);

    // The height of text laid out with the current font's word wrapping in a
    // column of the given width (lines break at spaces and at '\n'): the font's
    // height less its ascent padding, plus one line spacing per further line;
    // 0 without a font or text. max_width receives the widest line.
    int GetWordWrappedHeight(int width, std::wstring_view text, int line_spacing = -1,
                             int* max_width = nullptr) const;

    // The state every call carries to the destination (inline: every sprite asks).
    DrawState draw_state() const
    {
        DrawState s;
        s.color = color;
        s.mode = draw_mode;
        s.clip = clip;
        s.colorize = colorize_images;
        s.linear = linear_blend && !fast_stretch;
        s.graphics = const_cast<Graphics*>(this);
        return s;
    }

private:
    // Every plain and stretched blit, mirrored or not, marks its source as drawn.
    void blt(Image* image, float x, float y, const Rect& src, bool mirror);
    void stretch_blt(Image* image, const Rect& dest, const Rect& src, bool mirror);
    Image* touch(); // writes this context into the destination's field
    std::vector<GraphicsState> m_stack;
    bool m_begun = false;
};

} // namespace fw
