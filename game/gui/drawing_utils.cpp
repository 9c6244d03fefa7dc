/*
 * Helpers for drawing images, shapes and text, for making new images from old ones, and for laying
 * out child controls. The draw_image_at overloads all lead to draw_with_alpha, which tints through
 * ColorKept so that the caller's colour settings come back afterwards. The text functions build on
 * make_text_spot: text_image draws a whole spot, and text_line_images uses one spot to find the
 * lines and text_image to draw each of them. Code that reads the pixels of any kind of image goes
 * through a read lock and locked_pixel, while results are written straight into the bits of a
 * MemoryImage.
 */
#include "game/gui/drawing_utils.h"

#include "engine/gui/animation_data.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_spot.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "imaging/images/png_writer.h"
#include "k/io/file.h"
#include "k/log.h"

#include <algorithm>
#include <cmath>

namespace korvo::game::gui {

namespace {

// The pixel at (x, y) through the lock, or from the image itself when the lock gives no bits.
std::uint32_t locked_pixel(fw::Image& image, const fw::Image::Lock& lock, int x, int y)
{
    // The lock's pitch is in bytes and a pixel takes four, so a pitch of 256 means 64 pixels a
    // row, and pixel (3, 2) is at index 2 * 64 + 3 = 131.
    return lock.pixels ? lock.pixels[std::size_t(y) * std::size_t(lock.pitch / 4) + std::size_t(x)]
                       : image.do_get_pixel(x, y).ToInt();
}

fw::Rect whole_image(const fw::Image* image)
{
    // A null image gives an empty rectangle, so the overloads may work out the source before
    // draw_with_alpha tests the image.
    return image ? fw::Rect{0, 0, image->GetWidth(), image->GetHeight()} : fw::Rect{};
}

void draw_with_alpha(fw::Graphics& g, fw::Image* image, float x, float y, int alpha, const fw::Rect& source)
{
    if (!image)
        return;
    ColorKept kept(g);
    // White leaves the image's own colours as they are, so only the alpha has an effect; it counts
    // only while colourizing is on.
    g.SetColor(fw::Color(255, 255, 255, alpha));
    g.SetColorizeImages(true);
    g.DrawImage(image, x, y, source);
}

math::Point2F snapped(const math::Point2F& at, bool snap)
{
    // Truncation goes towards zero, so 10.7 becomes 10 and -2.7 becomes -2, not -3.
    return snap ? math::Point2F(std::trunc(at.x), std::trunc(at.y)) : at;
}

} // namespace

void draw_image_with_state(fw::MemoryImage& target, const math::RectI& clip, fw::Image* image,
                           const math::Point2F& at)
{
    if (!image || clip.empty())
        return;
    // The drawing goes into the target's own pixels through a temporary Graphics. The position is
    // counted from the target's corner, not from the clip's, and the clip only cuts off what falls
    // outside it.
    fw::Graphics g(&target);
    g.SetClipRect(clip.left, clip.top, clip.width(), clip.height());
    g.DrawImage(image, at.x, at.y);
}

void draw_image_corners(fw::Graphics& g, fw::Image* image, const math::RectI& rect)
{
    if (!image || rect.width() <= 0 || rect.height() <= 0)
        return;
    const int image_w = image->GetWidth(), image_h = image->GetHeight();
    // An image narrower or lower than the rectangle has no corners to frame it with.
    if (image_w < rect.width() || image_h < rect.height())
        return;
    // The left and top quarters take the rounded-down half, the others the rest; each is
    // cut from its own corner of the image.
    const int left = rect.width() / 2, top = rect.height() / 2;
    // A width of 101 splits into 50 and 51, and x1 starts 50 pixels after x0, so the quarters meet
    // without a gap or overlap. The right quarter is read from image_w - 51, which keeps the
    // image's outer edge on the rectangle's edge.
    const int right = rect.width() - left, bottom = rect.height() - top;
    const int x0 = rect.left, y0 = rect.top;
    const int x1 = x0 + rect.width() / 2, y1 = y0 + rect.height() / 2;
    g.DrawImage(image, float(x0), float(y0), fw::Rect{0, 0, left, top});
    g.DrawImage(image, float(x1), float(y0), fw::Rect{image_w - right, 0, right, top});
    g.DrawImage(image, float(x0), float(y1), fw::Rect{0, image_h - bottom, left, bottom});
    g.DrawImage(image, float(x1), float(y1), fw::Rect{image_w - right, image_h - bottom, right, bottom});
}

void draw_image_at(fw::Graphics& g, fw::Image* image, const math::Point2I& at, int alpha, const fw::Rect& source)
{
    draw_with_alpha(g, image, float(at.x), float(at.y), alpha, source);
}
void draw_image_at(fw::Graphics& g, fw::Image* image, const math::Point2F& at, int alpha, const fw::Rect& source)
{
    draw_with_alpha(g, image, at.x, at.y, alpha, source);
}
void draw_image_at(fw::Graphics& g, fw::Image* image, const math::Point2I& at, int alpha)
{
    draw_with_alpha(g, image, float(at.x), float(at.y), alpha, whole_image(image));
}
void draw_image_at(fw::Graphics& g, fw::Image* image, const math::Point2F& at, int alpha)
{
    draw_with_alpha(g, image, at.x, at.y, alpha, whole_image(image));
}
void draw_image_at(fw::Graphics& g, fw::Image* image, const math::Point2F& at, int alpha, bool snap,
                   const fw::Rect& source)
{
    const math::Point2F p = snapped(at, snap);
    draw_with_alpha(g, image, p.x, p.y, alpha, source);
}
void draw_image_at(fw::Graphics& g, fw::Image* image, const math::Point2F& at, int alpha, bool snap)
{
    const math::Point2F p = snapped(at, snap);
    draw_with_alpha(g, image, p.x, p.y, alpha, whole_image(image));
}

void draw_image_snapped(fw::Graphics& g, fw::Image* image, const math::Point2F& at, bool snap)
{
    const math::Point2F p = snapped(at, snap);
    // No tint is applied here: the image is drawn with the colour and colourize settings the
    // Graphics has at the moment.
    g.DrawImage(image, p.x, p.y);
}

void draw_triangle_outline(fw::Graphics& g, const math::Point2F& p0, const math::Point2F& p1,
                           const math::Point2F& p2, const fw::Color& colour)
{
    // The colour stays set on the Graphics after the call, so a caller that needs its old colour
    // wraps the call in a ColorKept.
    g.SetColor(colour);
    g.DrawLine(p0.x, p0.y, p1.x, p1.y);
    g.DrawLine(p1.x, p1.y, p2.x, p2.y);
    g.DrawLine(p2.x, p2.y, p0.x, p0.y);
}

// Takes the colour and the colourize switch at construction and puts them back in the destructor,
// so early returns restore them too. It holds a reference, so the Graphics has to outlive it.
ColorKept::ColorKept(fw::Graphics& g) : m_g(g), m_color(g.GetColor()), m_colorize(g.GetColorizeImages()) {}

void draw_debug_text(fw::Graphics& g, const std::wstring& text, int x, int y)
{
    draw_debug_text(g, text, x, y, fw::Color(255, 255, 255, 255));
}

void draw_debug_text(fw::Graphics& g, const std::wstring& text, int x, int y, const fw::Color& colour)
{
    const engine::Skin* skin = engine::skin();
    // Without a skin or without its debug font nothing is drawn and nothing is reported.
    const std::shared_ptr<fw::Font> font = skin ? skin->font_no_throw("DebugFont") : nullptr;
    if (!font)
        return;
    ColorKept kept(g);
    g.SetFont(font);
    g.SetColor(colour);
    g.DrawString(text, x, y);
}

ColorKept::~ColorKept()
{
    m_g.SetColor(m_color);
    m_g.SetColorizeImages(m_colorize);
}

void darken_rect(fw::Graphics& g, const math::RectI& rect, int alpha)
{
    ColorKept kept(g);
    // Alpha sets the strength of the darkening: 0 leaves the area as it was and 255 makes it solid
    // black.
    g.SetColor(fw::Color(0, 0, 0, alpha));
    g.FillRect(rect.left, rect.top, rect.width(), rect.height());
}

// Draws a circle of radius r as n straight segments, so a larger n gives a rounder outline; n = 4
// gives a square standing on its corner. A count of 0 or less draws nothing, which also keeps the
// division by n valid.
void draw_ellipse(fw::Graphics& g, float x, float y, float r, const fw::Color& colour, int n)
{
    if (n <= 0)
        return;
    ColorKept kept(g);
    g.SetColor(colour);
    const float turn = 6.2831855f;
    auto point = [&](int i) {
        const float a = turn * float(i) / float(n);
        return math::Point2F(x + r * std::cos(a), y + r * std::sin(a));
    };
    for (int i = 0; i < n; ++i) {
        // The remainder makes the last segment end at point 0 itself, so rounding of the full turn
        // cannot leave the outline open.
        const math::Point2F a = point(i), b = point((i + 1) % n);
        g.DrawLine(a.x, a.y, b.x, b.y);
    }
}

void flip_image(fw::MemoryImage& image, bool horizontal, bool vertical)
{
    const int w = image.GetWidth(), h = image.GetHeight();
    std::uint32_t* bits = image.GetBits();
    if (!bits || w <= 0 || h <= 0)
        return;
    const auto row = [&](int y) { return bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(w); };
    if (horizontal)
        for (int y = 0; y < h; ++y)
            std::reverse(row(y), row(y) + w);
    if (vertical)
        for (int y = 0; y < h / 2; ++y)
            std::swap_ranges(row(y), row(y) + w, row(h - 1 - y));
}

// Copies by drawing, so any kind of image can be the source. The new image is cleared first
// because the drawing blends over what is already there, and the white colour keeps the source
// untinted.
std::shared_ptr<fw::MemoryImage> copy_image(fw::Image& image)
{
    auto copy = std::make_shared<fw::MemoryImage>(image.GetWidth(), image.GetHeight());
    copy->Clear();
    fw::Graphics g(copy.get());
    g.SetDrawMode(fw::DRAWMODE_NORMAL);
    g.SetColor(fw::Color::White);
    g.DrawImage(&image, 0, 0);
    return copy;
}

std::shared_ptr<fw::MemoryImage> make_shadow_image(fw::Image& image, int k)
{
    const int w = image.GetWidth(), h = image.GetHeight();
    auto shadow = std::make_shared<fw::MemoryImage>(w, h);
    fw::Image::Lock lock(&image, nullptr, fw::Image::lock_read);
    std::uint32_t* out = shadow->GetBits();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t source = locked_pixel(image, lock, x, y);
            // The factor k is in 256ths: 256 keeps the alpha, and 128 turns 255 into 127. A larger
            // k strengthens the shadow, so 512 would give 510, which the min below holds at 255
            // before it is packed into the pixel.
            const unsigned alpha = (unsigned(k) * fw::alpha_of(source)) >> 8;
            out[std::size_t(y) * std::size_t(w) + std::size_t(x)] = fw::argb(std::min(alpha, 255u), 0, 0, 0);
        }
    shadow->BitsChanged();
    return shadow;
}

bool set_image_rows(const std::shared_ptr<fw::Image>& image, int rows)
{
    // A null image counts as nothing to do, and the result is true in this case as well.
    if (!image)
        return true;
    // The row count is changed on the image itself, so every holder of the same image sees it.
    image->m_num_rows = rows;
    const engine::Skin* skin = engine::skin() ? engine::skin() : engine::common_skin();
    // A regular frame animation has its frames laid out from the row and column counts, so it is
    // rebuilt with the new rows. If the image has no animation, or one of another kind, the cast
    // gives null and nothing is rebuilt.
    if (skin)
        if (auto regular = std::dynamic_pointer_cast<engine::AnimationRegularData>(skin->frame_animation(image)))
            regular->build({image->GetWidth(), image->GetHeight()}, image->m_num_cols, rows);
    return true;
}

std::unique_ptr<engine::TextSpot> make_text_spot(const std::wstring& text, std::shared_ptr<fw::Font> font,
                                                 const fw::Color& colour, int width, bool break_words)
{
    auto spot = std::make_unique<engine::TextSpot>();
    spot->set_break_words(break_words);
    // The height starts at 0 and is found by fit_size, which comes last because the result depends
    // on the width, font, word breaking and text set before it.
    spot->set_rect({0, 0}, {width, 0});
    spot->set_color(colour);
    spot->set_font(std::move(font));
    spot->set_line_alignment(1);
    spot->set_text(text);
    spot->fit_size();
    return spot;
}

std::shared_ptr<fw::MemoryImage> text_image(const std::wstring& text, std::shared_ptr<fw::Font> font,
                                            const fw::Color& colour, int width, bool break_words)
{
    auto spot = make_text_spot(text, std::move(font), colour, width, break_words);
    // The size comes from the fitted spot, with two more pixel rows at the bottom.
    auto image = std::make_shared<fw::MemoryImage>(spot->dimensions().x, spot->dimensions().y + 2);
    image->Clear();
    fw::Graphics g(image.get());
    spot->draw(g);
    return image;
}

std::vector<std::shared_ptr<fw::MemoryImage>> text_line_images(const std::wstring& text, std::shared_ptr<fw::Font> font,
                                                               const fw::Color& colour, int width, bool break_words)
{
    std::vector<std::shared_ptr<fw::MemoryImage>> images;
    // This spot is never drawn: it serves to break the text into lines and to give each line's
    // position. The font is passed as a copy, since every line needs it again.
    auto spot = make_text_spot(text, font, colour, width, break_words);
    for (int i = 0, n = spot->line_count(); i < n; ++i) {
        std::shared_ptr<fw::MemoryImage> line = text_image(spot->line_text(i), font, colour, width, break_words);
        if (!line)
            soft_check_failed("text_image");
        const math::Point2I offset = spot->line_position(i);
        // The line's offset becomes empty space in its image: a line of 100 by 22 at (10, 20) ends
        // up in an image of 110 by 42. The images can so be drawn at one common point, without the
        // caller adding the offsets.
        if (line && (offset.x != 0 || offset.y != 0)) {
            auto moved = std::make_shared<fw::MemoryImage>(line->GetWidth() + offset.x, line->GetHeight() + offset.y);
            moved->Clear();
            fw::Graphics g(moved.get());
            g.DrawImage(line.get(), float(offset.x), float(offset.y));
            line = std::move(moved);
        }
        if (!line) {
            soft_check_failed("line_image");
            continue;
        }
        images.push_back(std::move(line));
    }
    return images;
}

void apply_text_params(engine::TextSpot& spot, const lib::TextParams& params)
{
    spot.set_position({params.position.x, params.position.y});
    spot.set_dimensions({params.dimensions.x, params.dimensions.y});
    spot.set_color(params.color);
    // Without a skin the spot keeps the font it had. A font id the skin does not know is reported,
    // and the spot is then given a null font.
    if (const engine::Skin* skin = engine::skin()) {
        std::shared_ptr<fw::Font> font = skin->font_no_throw(params.font_id);
        if (!font)
            soft_check_failed("no font '", params.font_id, "' in the skin");
        spot.set_font(std::move(font));
    }
    spot.set_line_alignment(1);
}

math::RectI lerp(const math::RectI& a, const math::RectI& b, float k)
{
    // The test is written as a negation so that a NaN is reported too. A k outside the range is
    // only reported, and the edges are then extrapolated.
    if (!(0 <= k && k <= 1))
        soft_check_failed("0 <= k && k <= 1");
    // Edges are cut to whole pixels towards zero: from 10 to 20 with k = 0.25 gives 12.5 and so
    // 12.
    auto mix = [k](int from, int to) { return int(k * float(to - from) + float(from)); };
    return {mix(a.left, b.left), mix(a.top, b.top), mix(a.right, b.right), mix(a.bottom, b.bottom)};
}

bool save_image(const std::string& path, fw::Image& image)
{
    // The pixels are first copied into a MemoryImage, the type handed to the PNG writer. The inner
    // block ends the lock before the file is written.
    fw::MemoryImage copy(image.GetWidth(), image.GetHeight());
    {
        fw::Image::Lock lock(&image, nullptr, fw::Image::lock_read);
        std::uint32_t* out = copy.GetBits();
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                out[std::size_t(y) * std::size_t(image.GetWidth()) + std::size_t(x)] = locked_pixel(image, lock, x, y);
    }
    copy.BitsChanged();
    // The folders of the path are made first, so a save into a new folder can succeed.
    create_directories_for(path);
    std::string error;
    const bool saved = fw::write_png_file(path, copy, error);
    if (!saved)
        soft_check_failed("saved");
    return saved;
}

ControlsArray::ControlsArray(engine::Control* parent) : engine::Control(parent, "") {}

void ControlsArray::add(std::shared_ptr<engine::Control> control, const math::RectI& rect)
{
    if (!control) {
        soft_check_failed("control");
        return;
    }
    // The parent is given a plain pointer, so m_controls holds the shared pointer that keeps the
    // child alive as long as the array.
    add_child(control.get());
    m_controls.push_back(control);
    const math::Dimensions2<int> size = dimensions();
    // The array only grows: at 100 by 40, a rectangle ending at (150, 30) makes it 150 by 40.
    if (rect.right > size.x || rect.bottom > size.y)
        set_dimensions({std::max(rect.right, size.x), std::max(rect.bottom, size.y)});
    const math::Dimensions2<int> child = control->dimensions();
    // The child keeps its size and is centred: 30 wide in a 50 wide rectangle, it starts 10 pixels
    // in. A child of 70 starts 10 pixels before the rectangle and sticks out equally on both
    // sides.
    control->set_position({rect.left + (rect.width() - child.x) / 2, rect.top + (rect.height() - child.y) / 2});
}

} // namespace korvo::game::gui
