// Framework images: packing and unpacking of memory-image bits, locks through
// atlas views, pixel reads and memory accounting.
#include "imaging/images/image.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

using fw::Image;
using fw::MemoryImage;

std::shared_ptr<MemoryImage> gradient(int w, int h)
{
    auto image = std::make_shared<MemoryImage>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->SetPixel(x, y, fw::argb(255, x / 8 * 30, y / 8 * 30, (x / 8 + y / 8) * 10)); // flat blocks pack well
    image->BitsChanged();
    return image;
}

TEST(MemoryImage, purge_packs_once_and_get_bits_gives_the_same_pixels)
{
    auto image = gradient(64, 48);
    const std::vector<uint32_t> before(image->GetBits(), image->GetBits() + image->PixelCount());
    image->PurgeBits();
    EXPECT_FALSE(image->has_bits());
    ASSERT_TRUE(image->has_packed_bits());
    const int32_t packed = image->packed_size();
    EXPECT_LT(packed, 64 * 48 * 4);
    EXPECT_LT(image->memory_size(), 64 * 48 * 4) << "a purged image costs its packed size";

    const uint32_t* bits = image->GetBits();
    EXPECT_EQ(before, std::vector<uint32_t>(bits, bits + image->PixelCount()));
    EXPECT_EQ(MemoryImage::guard_word, bits[image->PixelCount()]);
    EXPECT_TRUE(image->has_packed_bits()) << "the packed copy is kept after unpacking";

    image->PurgeBits();
    EXPECT_FALSE(image->has_bits());
    EXPECT_EQ(packed, image->packed_size()) << "a second purge frees without packing again";
}

TEST(MemoryImage, purge_edge_cases)
{
    // Noise does not pack smaller than itself: the bits stay and the image is no
    // longer offered for purging.
    auto noise = std::make_shared<MemoryImage>(32, 32);
    std::mt19937 random(7);
    for (size_t i = 0; i < noise->PixelCount(); ++i)
        noise->GetBits()[i] = random();
    noise->BitsChanged();
    noise->PurgeBits();
    EXPECT_TRUE(noise->has_bits());
    EXPECT_FALSE(noise->has_packed_bits());
    EXPECT_FALSE(noise->m_purge_bits);

    MemoryImage empty;
    empty.m_purge_bits = false;
    empty.PurgeBits();
    EXPECT_TRUE(empty.m_purge_bits) << "purging without bits only sets the flag";
    EXPECT_FALSE(empty.has_packed_bits());

    // A made image keeps its bits; a new memory image starts offered for purging.
    EXPECT_TRUE(MemoryImage().m_purge_bits);
    EXPECT_FALSE(MemoryImage(2, 2).m_purge_bits);
}

TEST(MemoryImage, write_locks_drop_the_packed_copy_read_locks_keep_it)
{
    auto image = gradient(16, 16);
    image->PurgeBits();
    {
        Image::Lock read(image.get(), nullptr, Image::lock_read);
        ASSERT_NE(nullptr, read.pixels);
        EXPECT_EQ(64, read.pitch);
    }
    EXPECT_TRUE(image->has_packed_bits());
    const uint64_t version = image->BitsVersion();
    for (int32_t mode : {Image::lock_read_write, Image::lock_write, Image::lock_discard}) {
        image->PurgeBits();
        {
            const fw::Rect r{2, 3, 4, 4};
            Image::Lock write(image.get(), &r, mode);
            ASSERT_NE(nullptr, write.pixels);
            write.pixels[0] = 0x80112233;
        }
        EXPECT_FALSE(image->has_packed_bits()) << "mode " << mode;
        EXPECT_EQ(0x80112233u, image->GetPixel(2, 3));
        EXPECT_TRUE(image->HasAlpha()) << "the unlock recomputes the alpha flags";
    }
    EXPECT_GT(image->BitsVersion(), version);
}

TEST(Image, views_of_views_lock_the_root_with_both_origins)
{
    auto atlas = gradient(64, 64);
    auto middle = std::make_shared<MemoryImage>();
    middle->set_atlas_rect(atlas, fw::Rect{10, 20, 30, 30});
    auto view = std::make_shared<MemoryImage>();
    view->set_atlas_rect(middle, fw::Rect{3, 4, 8, 8});
    EXPECT_EQ(8, view->GetWidth());
    const fw::Rect one{1, 2, 1, 1};
    {
        Image::Lock lock(view.get(), &one, Image::lock_read);
        ASSERT_NE(nullptr, lock.pixels);
        EXPECT_EQ((fw::Rect{14, 26, 1, 1}), lock.rect);
        EXPECT_EQ(atlas->GetPixel(14, 26), *lock.pixels);
    }
    EXPECT_EQ(fw::Color::from_argb(atlas->GetPixel(14, 26)), view->Image::do_get_pixel(1, 2));
    EXPECT_EQ(int32_t(sizeof(MemoryImage)), view->memory_size()) << "a view costs its own size";

    MemoryImage plain;
    EXPECT_EQ(fw::Color(0, 0, 0, 0), plain.Image::do_get_pixel(0, 0));
    EXPECT_EQ(fw::Color(0, 0, 0, 0), plain.do_get_pixel(0, 0));
}

TEST(MemoryImage, copies_of_purged_images_leave_the_source_purged)
{
    auto image = gradient(8, 8);
    image->PurgeBits();
    MemoryImage copy(*image);
    EXPECT_FALSE(image->has_bits());
    EXPECT_TRUE(copy.has_bits());
    EXPECT_EQ(image->GetPixel(5, 6), copy.GetPixel(5, 6));
}

} // namespace
