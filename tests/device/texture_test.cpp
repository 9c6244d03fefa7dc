// Device textures, surfaces and the device font on the recording backend.
#include "d3d_fixture.h"

#include "k/g/d3d/font.h"
#include "k/g/d3d/surface.h"
#include "k/g/d3d/texture.h"
#include "k/g/pixel.h"

#include <cstring>
#include <vector>

namespace {

using namespace korvo::g::d3d;
using korvo::test::RecordingDevice;
namespace dx = ::platform::d3d9;

// Fills level 0 with one colour by copying 4 bytes per pixel, so the texture must have a 32-bit
// format; a narrower one would be written past its row ends. A default-pool caller follows it with
// set_dirty(), so that the next bind uploads the new pixels.
void write_level(Texture& t, uint32_t argb)
{
    std::unique_ptr<Surface> view = t.level_surface(0);
    // Declared after the view, the lock is destroyed first and so ends while its surface still
    // exists.
    korvo::g::Image::Lock lock(*view, nullptr, korvo::g::lock_read_write);
    for (int y = 0; y < view->height(); ++y)
        for (int x = 0; x < view->width(); ++x)
            std::memcpy(lock.pixel(x, y), &argb, 4);
}

uint32_t read_staged_pixel(Texture& t)
{
    // Default-pool textures do not lock: read the staging copy the upload came from.
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(dx::D3D_OK, t.staging()->LockRect(0, &locked, nullptr, dx::D3DLOCK_READONLY));
    // The value is copied out before the unlock, because pBits is valid only while the rectangle
    // is locked. It points at the top left pixel.
    const uint32_t v = *static_cast<uint32_t*>(locked.pBits);
    t.staging()->UnlockRect(0);
    return v;
}

TEST(D3dTexture, default_pool_textures_upload_from_staging_and_come_back_after_a_reset)
{
    RecordingDevice rd;
    Device& d = *rd.device;
    Texture t(&d);
    t.create(16, 8, D3DFMT_A8R8G8B8, 1, D3DPOOL_DEFAULT, 0, 1, nullptr);
    ASSERT_NE(nullptr, t.staging());
    EXPECT_EQ(nullptr, t.texture()) << "the device texture is made at the first bind";
    write_level(t, 0xFF336699);
    t.set_dirty();
    // Clears the calls made during set-up, so the counts below cover only binding and drawing. The
    // log is not cleared again, which is why the upload after the reset is counted as the second.
    rd.log()->clear();
    d.begin_scene();
    t.bind(0);
    EXPECT_NE(nullptr, t.texture());
    EXPECT_EQ(1u, rd.log()->count("UpdateTexture"));
    EXPECT_EQ(static_cast<IDirect3DBaseTexture9*>(t.texture()), d.texture(0));
    t.bind(0);
    EXPECT_EQ(1u, rd.log()->count("UpdateTexture")) << "a clean texture uploads nothing";
    EXPECT_EQ(1u, rd.log()->count("SetTexture")) << "the cache already holds it";
    EXPECT_EQ(16 * 8 * 4, t.byte_size());
    d.end_scene();

    // The held default-pool texture would block the reset; the device frees it first.
    dx::force_device_lost(d.d3d_device(), 0);
    // Presenting on the lost device performs the reset. Afterwards the device texture is gone and
    // the texture is marked dirty, so the next bind makes a new one and uploads it from the
    // staging copy, which has kept its pixels.
    d.present(nullptr, nullptr, nullptr);
    EXPECT_FALSE(d.is_lost());
    EXPECT_EQ(nullptr, t.texture());
    EXPECT_TRUE(t.dirty());
    d.begin_scene();
    t.bind(0);
    d.end_scene();
    EXPECT_EQ(2u, rd.log()->count("UpdateTexture"));
    EXPECT_EQ(0xFF336699u, read_staged_pixel(t));
}

TEST(D3dTexture, managed_textures_need_no_upload_and_keep_over_a_reset)
{
    RecordingDevice rd;
    Device& d = *rd.device;
    Texture t(&d);
    t.create(4, 4, D3DFMT_A8R8G8B8, 1, D3DPOOL_MANAGED, 0, 1, nullptr);
    // In the managed pool both getters return the same object, so there is no second copy to
    // upload from and free_video_mem() has nothing to drop.
    EXPECT_EQ(t.texture(), t.staging());
    IDirect3DTexture9* before = t.texture();
    t.free_video_mem();
    EXPECT_EQ(before, t.texture());
    EXPECT_FALSE(t.dirty());
}

TEST(D3dTexture, mipmaps_halve_down_to_one_pixel)
{
    RecordingDevice rd;
    Texture t(rd.device.get());
    t.create(256, 64, D3DFMT_A8R8G8B8, 9, D3DPOOL_MANAGED, 0, korvo::g::resample_clamp, nullptr);
    ASSERT_EQ(9u, t.level_count());
    // One flat colour survives averaging unchanged, so a wrong value in a smaller level means the
    // level was not filled properly, whatever the filter does.
    write_level(t, 0xFF208040);
    t.generate_mipmaps();
    // 256 halves eight times to reach 1, which makes nine levels with the first. The height is
    // already 1 at level 6 and is held there instead of falling to 0.
    const int sizes[9][2] = {{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}};
    for (UINT level = 0; level < 9; ++level) {
        std::unique_ptr<Surface> view = t.level_surface(level);
        EXPECT_EQ(sizes[level][0], view->width());
        EXPECT_EQ(sizes[level][1], view->height());
        korvo::g::Image::Lock lock(*view, nullptr, korvo::g::lock_read);
        uint32_t v = 0;
        std::memcpy(&v, lock.pixel(0, 0), 4);
        EXPECT_EQ(0xFF208040u, v) << "level " << level;
    }
}

TEST(D3dTexture, palettes_are_registered_as_256_entries)
{
    RecordingDevice rd;
    Device& d = *rd.device;
    // Blue and red run in opposite directions, so swapped channels would show: entry 3 has blue 3
    // and red 252.
    uint8_t entries[16 * 4];
    for (int i = 0; i < 16; ++i) {
        entries[i * 4 + 0] = uint8_t(i); // blue
        entries[i * 4 + 1] = 0;
        entries[i * 4 + 2] = uint8_t(255 - i); // red
        entries[i * 4 + 3] = 255;
    }
    korvo::g::Palette palette(korvo::g::code_rgba8888, 16, entries);
    Texture t(&d);
    t.create(8, 8, D3DFMT_P8, 1, D3DPOOL_MANAGED, 0, 1, &palette);
    ASSERT_TRUE(t.has_palette_id());
    const PALETTEENTRY* stored = d.registry().palettes[t.palette_id()].get();
    EXPECT_EQ(255 - 3, stored[3].peRed);
    EXPECT_EQ(3, stored[3].peBlue);
    // The palette has 16 colours but 256 are registered; the rest is filled with 0xFF in all four
    // bytes, so a stray index shows as white and not as random memory.
    for (int i = 16; i < 256; ++i)
        EXPECT_EQ(0xFFFFFFFFu, *reinterpret_cast<const uint32_t*>(&stored[i])) << i;
    EXPECT_EQ(korvo::g::code_index8, t.pel_fmt().code());
    t.release();
    EXPECT_FALSE(d.registry().palette_used[0]) << "the palette goes back with the texture";
}

TEST(D3dSurface, locks_map_modes_to_flags)
{
    RecordingDevice rd;
    // A Surface may be built around nothing; surface() then returns null.
    Surface none(nullptr);
    EXPECT_EQ(nullptr, none.surface());
    std::shared_ptr<Surface> back = rd.device->get_render_target(0);
    ASSERT_NE(nullptr, back->surface());
    EXPECT_EQ(64, back->width());
    EXPECT_EQ(korvo::g::code_rgbx8888, back->format().code());

    Texture t(rd.device.get());
    t.create(4, 4, D3DFMT_A8R8G8B8, 1, D3DPOOL_MANAGED, 0, 1, nullptr);
    std::unique_ptr<Surface> level = t.level_surface(0);
    for (int mode : {korvo::g::lock_read, korvo::g::lock_rewrite, korvo::g::lock_read_write}) {
        // The part is smaller than the level, yet the pitch stays that of a full row: 4 pixels of
        // 4 bytes are 16. Code that steps through a partial lock must advance by the pitch and not
        // by the width of the part.
        const korvo::g::Rect part(1, 1, 3, 4);
        korvo::g::Image::Lock lock(*level, &part, mode);
        EXPECT_NE(nullptr, lock.first) << "mode " << mode;
        EXPECT_EQ(16, lock.pitch);
    }
}

TEST(D3dFont, the_device_font_lays_glyphs_into_an_alpha_texture)
{
    // 20 is the last size that fits a side of 256; 21 already doubles it to 512.
    EXPECT_EQ(256, Font::texture_side(20));
    EXPECT_EQ(512, Font::texture_side(21));
    EXPECT_EQ(1024, Font::texture_side(41));
    EXPECT_EQ(15, Font::pixel_height(11, 96, 1.0f));

    RecordingDevice rd;
    const Font* font = rd.device->font();
    ASSERT_NE(nullptr, font);
    EXPECT_EQ(256, font->texture()->width());
    EXPECT_EQ(D3DFMT_A4R4G4B4, font->texture()->d3d_format());
    const GlyphRect a = font->glyph('A');
    EXPECT_GT(a.u1, a.u0);
    EXPECT_GT(a.v1, a.v0);
    EXPECT_GT(font->space_width(), 0.0f);
    // A character the font does not hold gives an empty rectangle and no error.
    EXPECT_EQ(GlyphRect{}, font->glyph(0x4E00));
    EXPECT_EQ(GlyphRect{}, font->glyph(200)) << "outside the rasterised range";

    // Every texel is white with the glyph's coverage as alpha, or fully clear.
    std::unique_ptr<Surface> view = font->texture()->level_surface(0);
    korvo::g::Image::Lock lock(*view, nullptr, korvo::g::lock_read);
    int inked = 0;
    for (int y = 0; y < view->height(); ++y)
        for (int x = 0; x < view->width(); ++x) {
            uint16_t v;
            std::memcpy(&v, lock.pixel(x, y), 2);
            if (v) {
                // In A4R4G4B4 the top four bits are alpha and the lower twelve are colour, so
                // 0x0FFF is white at whatever coverage the top bits give.
                EXPECT_EQ(0x0FFF, v & 0x0FFF);
                ++inked;
            }
        }
    // Without this count an empty texture would pass, because the colour check runs only on texels
    // that are not zero.
    EXPECT_GT(inked, 100);
    // The device gives up its font here, so the pointer taken above must not be used again.
    rd.device->free();
    EXPECT_EQ(nullptr, rd.device->font());
}

} // namespace
