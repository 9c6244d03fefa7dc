// The software image: create, locks, pixels, colour key, opaque rectangle and clone.
#include "k/g/image.h"

#include <gtest/gtest.h>

#include "image_fixtures.h"
#include "k/exception.h"

namespace {

using namespace korvo::g;
using korvo::test::make_image;
using korvo::test::read_raw;

TEST(Image, GetPixelReadsTheColourBytesByFormat)
{
    // The top byte is spare in this format, so 0x7F112233 reads as 0x112233, while the format with
    // alpha below returns all four bytes. An index comes back as stored, a raw format gives 0, and
    // so does a position outside the image.
    auto x8888 = make_image(code_rgbx8888, 1, 1, {0x7F112233});
    EXPECT_EQ(x8888->get_pixel(0, 0), 0x112233u);
    auto rgb = make_image(code_rgb888, 1, 1, {0x112233});
    EXPECT_EQ(rgb->get_pixel(0, 0), 0x112233u);
    auto argb = make_image(code_rgba8888, 1, 1, {0x7F112233});
    EXPECT_EQ(argb->get_pixel(0, 0), 0x7F112233u);
    auto index = make_image(code_index8, 1, 1, {0xC8});
    EXPECT_EQ(index->get_pixel(0, 0), 0xC8u);
    auto raw = make_image(code_raw16a, 1, 1, {0x1234});
    EXPECT_EQ(raw->get_pixel(0, 0), 0u);
    EXPECT_EQ(x8888->get_pixel(1, 0), 0u); // outside the image
    EXPECT_EQ(x8888->get_pixel(0, -1), 0u);
}

TEST(Image, ColourKeyFromAPixelOrAColour)
{
    auto image = make_image(code_rgb565, 2, 2, {0});
    // Set from a pixel, the key's colour is derived: 0xF800 is full red in five bits and widens to
    // 0x00FF0000 with alpha 0. Set from a colour, it works the other way: the colour is kept as
    // given, alpha included, and the pixel is derived.
    image->set_color_key(0xF800);
    EXPECT_TRUE(image->key_on());
    EXPECT_EQ(image->key_colour(), 0x00FF0000u);
    image->set_color_key_rgba(0x80FF0000);
    EXPECT_EQ(image->key_pixel(), 0xF800u);
    EXPECT_EQ(image->key_colour(), 0x80FF0000u);
    // Only switches the key off; the key pixel stays readable.
    image->clear_color_key();
    EXPECT_FALSE(image->key_on());
    EXPECT_EQ(image->key_pixel(), 0xF800u);

    std::uint32_t entries[] = {0x000000, 0xFF0000};
    Palette palette(code_rgbx8888, 2, entries);
    ImageRow indexed(1, 1, PelFmt(code_index8, &palette));
    // Red 0xF0 is 15 away from entry 1 and 240 from entry 0, so the key pixel becomes index 1. The
    // key's colour stays the one asked for, not the entry's.
    indexed.set_color_key_rgba(0xFFF00000);
    EXPECT_EQ(indexed.key_pixel(), 1u);
    EXPECT_EQ(indexed.key_colour(), 0xFFF00000u);

    // Creating again turns the key off.
    image->set_color_key(0x1234);
    image->create(3, 3, PelFmt(code_rgb565));
    EXPECT_FALSE(image->key_on());
}

TEST(Image, OpaqueRectComparesTheFormatsKeyBits)
{
    const std::uint32_t k = 0xF81F;
    auto image = make_image(code_rgb565, 4, 3, {k});
    image->set_color_key(k);
    Rect r;
    image->opaque_rect(r);
    EXPECT_EQ(r, Rect(0, 0, 0, 0));
    // One pixel that differs from the key at (2, 1) gives the rectangle 2, 1 to 3, 2, as right and
    // bottom lie one past the last pixel. An image of key pixels alone gives an empty rectangle at
    // the origin.
    korvo::test::write_raw(*image, 2, 1, 0x0001);
    image->opaque_rect(r);
    EXPECT_EQ(r, Rect(2, 1, 3, 2));
    image->clear_color_key(); // the key pixel counts whether the key is on or not
    image->opaque_rect(r);
    EXPECT_EQ(r, Rect(2, 1, 3, 2));

    auto x5551 = make_image(code_rgbx5551, 3, 3, {0x0123});
    x5551->set_color_key(0x0123);
    korvo::test::write_raw(*x5551, 0, 0, 0x8123); // differs in the spare bit only
    x5551->opaque_rect(r);
    EXPECT_EQ(r, Rect(0, 0, 0, 0));

    // With an eight-bit alpha, the alpha decides and not the whole key: 0x00FFFFFF differs from
    // the key in its colour bits too, yet counts as transparent. An alpha of 1 is already enough
    // to count.
    auto argb = make_image(code_rgba8888, 3, 3, {0x00FFFFFF});
    argb->set_color_key(0x12345678);
    argb->opaque_rect(r);
    EXPECT_EQ(r, Rect(0, 0, 0, 0));
    korvo::test::write_raw(*argb, 1, 2, 0x01000000);
    argb->opaque_rect(r);
    EXPECT_EQ(r, Rect(1, 2, 2, 3));
}

TEST(Image, CloneCopiesEveryPixelWithTheKeyOff)
{
    auto image = make_image(code_rgb888, 3, 2, {0x010203, 0xFF00FF, 0x0A0B0C});
    image->set_color_key(0xFF00FF);
    // The clone comes back as a raw pointer that the caller must delete, so it goes straight into
    // an owner. Pixels equal to the key are copied like the others, not skipped.
    std::unique_ptr<Image> copy(image->clone());
    EXPECT_FALSE(copy->key_on());
    EXPECT_EQ(korvo::test::pixels_of(*copy), korvo::test::pixels_of(*image));
}

TEST(Image, CallerSizesAndRectanglesAreChecked)
{
    ImageRow image;
    EXPECT_THROW(image.create(-1, 4, PelFmt(code_rgb565)), korvo::Exception);
    EXPECT_THROW(image.create(4, 4, PelFmt(13)), korvo::Exception);
    // A row would take 2^30 * 4 = 2^32 bytes, more than a 32-bit size can hold, so the size must
    // be checked before it is multiplied out.
    EXPECT_THROW(image.create(1 << 30, 4, PelFmt(code_rgba8888)), korvo::Exception);
    image.create(4, 4, PelFmt(code_rgb565));
    Rect past(2, 2, 5, 3);
    EXPECT_THROW(Image::Lock(image, &past, lock_read), korvo::Exception);
    Rect backwards(3, 0, 2, 1);
    EXPECT_THROW(Image::Lock(image, &backwards, lock_read), korvo::Exception);
    Rect inside(1, 1, 3, 4);
    // A bottom of 4 is allowed because the edge is exclusive. The pitch is that of the whole
    // image, 4 * 2 = 8 bytes, and the first pixel lies 8 + 2 = 10 bytes in. Lock::pixel takes
    // image coordinates, not ones relative to the rectangle: (2, 3) is at 3 * 8 + 2 * 2 = 28.
    Image::Lock lock(image, &inside, lock_read);
    EXPECT_EQ(lock.pitch, 8);
    EXPECT_EQ(lock.first, image.block() + 1 * 8 + 1 * 2);
    EXPECT_EQ(lock.pixel(2, 3), image.block() + 3 * 8 + 2 * 2);
}

} // namespace
