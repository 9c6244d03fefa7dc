#pragma once
// Small drawing, image and text-image operations that renderers, screens and mini-games
// share, over the framework's drawing context and the text spots. Each one that
// changes the context's colour or colourising gives it back before returning (the
// triangle outline excepted: it leaves its colour set).
#include "engine/gui/control.h"
#include "game/lib/value_readers.h"
#include "imaging/images/color.h"
#include "imaging/images/image.h"
#include "k/math/rect.h"
#include "k/math/vector2.h"

#include <memory>
#include <string>
#include <vector>

namespace fw {
class Font;
class Graphics;
class MemoryImage;
}
namespace korvo::engine {
class TextSpot;
}

namespace korvo::game::gui {

// Puts the context's colour and colourising back when it goes.
class ColorKept {
public:
    explicit ColorKept(fw::Graphics& g);
    ~ColorKept();
    ColorKept(const ColorKept&) = delete;
    ColorKept& operator=(const ColorKept&) = delete;

private:
    fw::Graphics& m_g;
    fw::Color m_color;
    bool m_colorize;
};

// Drawn with the constant alpha (white colour, colourised); snap truncates a float
// position to whole pixels. Without a source rectangle: the whole image.
void draw_image_at(fw::Graphics& g, fw::Image* image, const math::Point2I& at, int alpha, const fw::Rect& source);
void draw_image_at(fw::Graphics& g, fw::Image* image, const math::Point2F& at, int alpha, const fw::Rect& source);
void draw_image_at(fw::Graphics& g, fw::Image* image, const math::Point2I& at, int alpha);
void draw_image_at(fw::Graphics& g, fw::Image* image, const math::Point2F& at, int alpha);
void draw_image_at(fw::Graphics& g, fw::Image* image, const math::Point2F& at, int alpha, bool snap,
                   const fw::Rect& source);
void draw_image_at(fw::Graphics& g, fw::Image* image, const math::Point2F& at, int alpha, bool snap);
// A frame image at least as large as the rectangle, drawn into it by its four corner
// quarters, so that a frame made for one screen size keeps its corners and edges on a
// smaller one. The colour untouched; an image narrower or lower than the rectangle
// draws nothing.
void draw_image_corners(fw::Graphics& g, fw::Image* image, const math::RectI& rect);
// The image drawn at the point into the target image, on a drawing context of its own
// clipped to the rectangle (and to the target): the target's pixels outside it stay.
void draw_image_with_state(fw::MemoryImage& target, const math::RectI& clip, fw::Image* image,
                           const math::Point2F& at);
// The colour untouched.
void draw_image_snapped(fw::Graphics& g, fw::Image* image, const math::Point2F& at, bool snap);

void draw_triangle_outline(fw::Graphics& g, const math::Point2F& p0, const math::Point2F& p1,
                           const math::Point2F& p2, const fw::Color& colour);
void darken_rect(fw::Graphics& g, const math::RectI& rect, int alpha);
// A developer's aid line in the skin's "DebugFont", white unless a colour is given;
// nothing, and nothing logged, without the font.
void draw_debug_text(fw::Graphics& g, const std::wstring& text, int x, int y);
void draw_debug_text(fw::Graphics& g, const std::wstring& text, int x, int y, const fw::Color& colour);
// A closed polygon of n lines through points of the circle, the first at angle 0.
void draw_ellipse(fw::Graphics& g, float x, float y, float r, const fw::Color& colour, int n);

// A new image of the same size with the source drawn into it.
std::shared_ptr<fw::MemoryImage> copy_image(fw::Image& image);
// Mirrors the pixels in place, left to right, top to bottom or both (a half turn);
// neither leaves them. The caller marks the pixels changed.
void flip_image(fw::MemoryImage& image, bool horizontal, bool vertical);
// Black, each pixel's alpha (k * source alpha) >> 8.
std::shared_ptr<fw::MemoryImage> make_shadow_image(fw::Image& image, int k);
// The image's frame rows; regular frame data of the skin follows the new layout.
bool set_image_rows(const std::shared_ptr<fw::Image>& image, int rows);

// A spot (width wide, its height fitted to the text) with every line centred.
std::unique_ptr<engine::TextSpot> make_text_spot(const std::wstring& text, std::shared_ptr<fw::Font> font,
                                                 const fw::Color& colour, int width, bool break_words);
// The spot drawn into an image as wide as it and 2 pixels higher.
std::shared_ptr<fw::MemoryImage> text_image(const std::wstring& text, std::shared_ptr<fw::Font> font,
                                            const fw::Color& colour, int width, bool break_words);
// One image per laid-out line, each moved by the line's offsets.
std::vector<std::shared_ptr<fw::MemoryImage>> text_line_images(const std::wstring& text, std::shared_ptr<fw::Font> font,
                                                               const fw::Color& colour, int width, bool break_words);

// The spot takes the layout's position, size and colour, the application skin's font of
// its font id, and centres each line.
void apply_text_params(engine::TextSpot& spot, const lib::TextParams& params);

// Each coordinate trunc(k * (b - a) + a); k outside 0 to 1 is logged.
math::RectI lerp(const math::RectI& a, const math::RectI& b, float k);

// A PNG with 8-bit RGBA channels whatever the path's extension; the folders are made.
bool save_image(const std::string& path, fw::Image& image);

// Four zeros and a size, which the effect creators fill in.
struct FrameRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    math::Dimensions2<int> size;
    explicit FrameRect(const math::Dimensions2<int>& s) : size(s) {}
};

// A control that keeps the controls it holds in a list, each centred in a rectangle,
// and grows to hold the rectangles.
class ControlsArray : public engine::Control {
public:
    explicit ControlsArray(engine::Control* parent);
    void add(std::shared_ptr<engine::Control> control, const math::RectI& rect);
    const std::vector<std::shared_ptr<engine::Control>>& controls() const { return m_controls; }

private:
    std::vector<std::shared_ptr<engine::Control>> m_controls;
};

} // namespace korvo::game::gui
