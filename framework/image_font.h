#pragma once
// Bitmap fonts built from a font descriptor (docs/formats/image_font.md): layers
// of glyph images with widths, offsets and kerning, drawn with the drawing
// context's colour through the layer's multiplier and adder.
//
//   auto data = std::make_shared<fw::FontData>();
//   data->set_image_loader([](const std::string& path) { return load_image(path); });
//   if (data->load("fonts/main.txt")) { auto font = std::make_shared<fw::ImageFont>(data); ... }
#include "framework/font.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fw {

class FontData;

struct CharData {
    virtual ~CharData() = default;
    Rect image_rect;
    int32_t offset_x = 0, offset_y = 0;
    std::map<char16_t, int8_t> kerning;
    int32_t width = 0;
    int32_t order = 0;
};

struct FontLayer {
    std::string name;
    std::vector<std::wstring> required_tags, excluded_tags;
    // Character c is entry c % 256 of page c / 256; pages exist only for codes named.
    std::array<std::unique_ptr<std::array<CharData, 256>>, 256> pages;
    Color color_mult{255, 255, 255, 255};
    Color color_add{0, 0, 0, 0};
    std::shared_ptr<Image> image;
    int32_t draw_mode = -1;
    int32_t offset_x = 0, offset_y = 0;
    int32_t spacing = 0;
    int32_t min_point_size = -1, max_point_size = -1;
    int32_t point_size = 0, ascent = 0, ascent_padding = 0, height = 0, default_height = 0;
    int32_t line_spacing_offset = 0, base_order = 0;

    CharData& char_data(char16_t c); // makes the page
    const CharData* find(char16_t c) const; // null when the page does not exist
};

// A layer as a font of one point size and scale uses it: the layer's image and
// rectangles, or its own image with the characters stretched to the size.
struct ActiveFontLayer {
    const FontLayer* base = nullptr;
    std::shared_ptr<Image> scaled_image;
    bool owns_image = false;
    double numerator = 1, denominator = 1;
    std::array<std::unique_ptr<std::array<Rect, 256>>, 256> rects; // paged as the layer's table

    const Rect* rect(char16_t c) const;
    // value x numerator / denominator, truncated and held within the int32 range.
    int32_t scaled(int32_t value) const
    {
        return int32_t(std::clamp(double(value) * numerator / denominator, double(INT32_MIN), double(INT32_MAX)));
    }
};

// One parsed value of a descriptor: an integer, a text or a list.
struct DescValue {
    enum Kind { integer, text, list } kind = integer;
    int64_t number = 0;
    std::wstring string;
    std::vector<DescValue> items;
};

class FontData {
public:
    using ImageLoader = std::function<std::shared_ptr<Image>(const std::string& path)>;

    // Parses the descriptor file; false (with error()) on the first failing line.
    bool load(const std::string& path);
    bool load_text(const std::string& text, const std::string& folder);
    // One command of the descriptor.
    bool HandleCommand(const std::wstring& name, const std::vector<DescValue>& params);
    void set_image_loader(ImageLoader loader) { m_loader = std::move(loader); }
    const ImageLoader& image_loader() const { return m_loader; }

    const std::string& error() const { return m_error; }
    FontLayer* layer(const std::wstring& name);
    std::vector<std::unique_ptr<FontLayer>> m_layers;
    std::map<std::wstring, std::wstring> m_defines;
    int32_t m_default_point_size = 0;
    std::string m_path;
    std::map<std::string, std::shared_ptr<Image>> m_image_cache;

private:
    bool fail(const char* text);
    std::string m_folder;
    std::string m_error;
    ImageLoader m_loader;
};

class ImageFont : public Font {
public:
    explicit ImageFont(std::shared_ptr<FontData> data);

    int32_t memory_size() const override;
    int ascent() const override { return m_ascent; }
    int ascent_padding() const override { return m_ascent_padding; }
    int descent() const override { return m_height - m_ascent; }
    int height() const override { return m_height; }
    int line_spacing_offset() const override { return m_line_spacing_offset; }
    int string_width(std::wstring_view text) const override;
    int char_width(wchar_t c) const override;
    // A character no layer names, or names without an advance, is not drawn.
    bool has_char(wchar_t c) const override { return char_width(c) > 0; }
    int char_width_kern(wchar_t c, wchar_t previous) const override;
    void DrawString(Graphics* g, int x, int y, std::wstring_view text, const Color& color, const Rect& clip) override;

    // The most pixels a layer's scaled image may have (2048 x 2048); a larger point
    // size draws that layer at the largest scale within it.
    static constexpr double max_scaled_sheet_pixels = 2048.0 * 2048.0;

    void GenerateActiveFontLayers();
    // Reads the font's descriptor again in place (after its file changed); false
    // when there is no descriptor or it no longer reads, the old font staying.
    // Tags and scale stay; the point size becomes the new default.
    bool reload();
    const std::vector<ActiveFontLayer>& active_layers() const { return m_active; }
    const std::shared_ptr<FontData>& data() const { return m_data; }

    std::vector<std::wstring> m_tags;
    int32_t m_point_size = 0;
    double m_scale = 1.0;
    bool m_force_scaled_images_white = false;

private:
    std::shared_ptr<FontData> m_data;
    std::vector<ActiveFontLayer> m_active;
    int32_t m_ascent = 0, m_ascent_padding = 0, m_height = 0, m_line_spacing_offset = 0;
};

} // namespace fw
