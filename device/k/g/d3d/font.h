#pragma once
// The device's own bitmap font: a range of 8-bit characters of a face rasterised
// once into the alpha of a white A4R4G4B4 texture, one texture rectangle per
// character. The device makes one ("Arial", 11 points, bold, 32 to 128).
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace korvo::g::d3d {

class Device;
class Texture;

struct GlyphRect {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    bool operator==(const GlyphRect&) const = default;
};

class Font {
public:
    Font();
    virtual ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Rasterises first..last; throws korvo::Exception "Can't create font" when no
    // face can be made (the texture made before stays with the font).
    void create(Device* device, const std::string& face_name, int point_size, bool bold, bool italic,
                uint16_t first, uint16_t last);
    // The zero rectangle for a character without a glyph.
    GlyphRect glyph(uint16_t c) const;

    Texture* texture() const { return m_texture.get(); }
    float space_width() const { return m_space_width; }
    // The texture side the layout uses: 256, 512 or 1024 by point size.
    static int texture_side(int point_size);
    // The character height in pixels at a dots-per-inch value and size ratio.
    static int pixel_height(int point_size, int dpi, float ratio);

private:
    Device* m_device = nullptr;
    std::unique_ptr<Texture> m_texture;
    bool m_owns_texture = true;
    float m_space_width = 1.0f;
    uint16_t m_first = 0, m_last = 0;
    std::map<uint16_t, GlyphRect> m_glyph_map;
    GlyphRect m_glyphs[256] = {};
};

} // namespace korvo::g::d3d
