// Framework images: packing and unpacking of memory-image bits, locks through
// atlas views, pixel reads and memory accounting.
#include "imaging/images/image.h"
#include "imaging/images/image_loader.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using fw::Image;
using fw::MemoryImage;

// Checks that a MemoryImage can give up its raw pixels for a packed copy and get them back
// unchanged, and that locks, views, copies and decoded buffers fit into that cycle. Many tests
// start from gradient(), whose opaque 8 by 8 blocks of one colour pack well, then call PurgeBits
// to free the raw pixels and GetBits to bring them back. Code that writes pixels directly must
// call BitsChanged afterwards, because that drops the packed copy. The transparency flags are read
// from the pixels later, by CommitBits or when a write lock ends.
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
    // The pixels are copied out here because the purge below frees the buffer this pointer refers
    // to.
    const std::vector<uint32_t> before(image->GetBits(), image->GetBits() + image->PixelCount());
    image->PurgeBits();
    EXPECT_FALSE(image->has_bits());
    ASSERT_TRUE(image->has_packed_bits());
    // Kept to compare with the size after the second purge.
    const int32_t packed = image->packed_size();
    EXPECT_LT(packed, 64 * 48 * 4);
    EXPECT_LT(image->memory_size(), 64 * 48 * 4) << "a purged image costs its packed size";

    // Asking for the bits is what unpacks them; no separate call is needed.
    const uint32_t* bits = image->GetBits();
    EXPECT_EQ(before, std::vector<uint32_t>(bits, bits + image->PixelCount()));
    // The buffer holds one word more than the pixels, at index PixelCount(), and unpacking has to
    // restore that guard word too.
    EXPECT_EQ(MemoryImage::guard_word, bits[image->PixelCount()]);
    EXPECT_TRUE(image->has_packed_bits()) << "the packed copy is kept after unpacking";

    image->PurgeBits();
    EXPECT_FALSE(image->has_bits());
    EXPECT_EQ(packed, image->packed_size()) << "a second purge frees without packing again";
}

TEST(MemoryImage, threads_asking_at_once_for_purged_bits_all_get_the_one_whole_copy)
{
    // An overlap that goes wrong may not show in one round, so the purge and the race for the bits
    // are repeated.
    constexpr int rounds = 50;
    constexpr int threads = 4;
    auto image = gradient(256, 128);
    const std::vector<uint32_t> pixels(image->GetBits(), image->GetBits() + image->PixelCount());
    for (int round = 0; round < rounds; ++round) {
        image->PurgeBits();
        ASSERT_FALSE(image->has_bits());
        // Counts down from 4 to 0 as the threads start; none goes on to GetBits before it reaches
        // 0.
        std::atomic<int> waiting{threads};
        std::vector<const uint32_t*> seen(threads);
        std::vector<int> whole(threads); // not vector<bool>: each thread writes its own element
        std::vector<std::thread> askers;
        for (int t = 0; t < threads; ++t)
            askers.emplace_back([&, t] {
                // Every thread asks once all have started, so the asks overlap.
                --waiting;
                while (waiting.load() > 0)
                    std::this_thread::yield();
                const uint32_t* bits = image->GetBits();
                seen[size_t(t)] = bits;
                // Compared inside the thread, straight after GetBits returns, so a buffer handed
                // out before it was fully unpacked would be noticed. The guard word lies last and
                // is checked as well.
                whole[size_t(t)] = std::equal(pixels.begin(), pixels.end(), bits) &&
                                   bits[image->PixelCount()] == MemoryImage::guard_word;
            });
        // All threads must be done before their results are read, and before the next round's
        // purge frees the bits they were comparing.
        for (std::thread& asker : askers)
            asker.join();
        for (int t = 0; t < threads; ++t) {
            // Equal addresses show that the threads share one buffer, rather than each having
            // unpacked its own.
            EXPECT_EQ(seen[0], seen[size_t(t)]) << "round " << round << ": one copy is unpacked";
            EXPECT_TRUE(whole[size_t(t)]) << "round " << round << ", thread " << t;
        }
    }
}

TEST(MemoryImage, purge_edge_cases)
{
    // Noise does not pack smaller than itself: the bits stay and the image is no
    // longer offered for purging.
    auto noise = std::make_shared<MemoryImage>(32, 32);
    // The fixed seed gives the same noise on every run, so the outcome of packing does not vary.
    std::mt19937 random(7);
    for (size_t i = 0; i < noise->PixelCount(); ++i)
        noise->GetBits()[i] = random();
    noise->BitsChanged();
    noise->PurgeBits();
    EXPECT_TRUE(noise->has_bits());
    EXPECT_FALSE(noise->has_packed_bits());
    EXPECT_FALSE(noise->m_purge_bits);

    MemoryImage empty;
    // A new memory image starts with the flag set, so it is cleared first; otherwise the check
    // after the purge would pass even if PurgeBits did nothing.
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
        // The null rectangle locks the whole image. The image is purged at this point, so the lock
        // has to bring the pixels back itself.
        Image::Lock read(image.get(), nullptr, Image::lock_read);
        ASSERT_NE(nullptr, read.pixels);
        // The pitch is in bytes: 16 pixels of 4 bytes make 64.
        EXPECT_EQ(64, read.pitch);
    }
    EXPECT_TRUE(image->has_packed_bits());
    const uint64_t version = image->BitsVersion();
    for (int32_t mode : {Image::lock_read_write, Image::lock_write, Image::lock_discard}) {
        // The write lock of the previous turn dropped the packed copy, so each mode needs a new
        // one before its own drop can be tested.
        image->PurgeBits();
        {
            const fw::Rect r{2, 3, 4, 4};
            // The lock's pointer starts at the rectangle's corner, so pixels[0] is pixel (2, 3) of
            // the image. The inner scope ends the lock before the checks that follow.
            Image::Lock write(image.get(), &r, mode);
            ASSERT_NE(nullptr, write.pixels);
            // An alpha of 0x80 is neither 0 nor 255, so this one pixel turns HasAlpha on in an
            // otherwise opaque image.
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
    // Origins add up along the chain: x is 10 + 3 + 1 = 14 and y is 20 + 4 + 2 = 26, which is the
    // rectangle the lock on the view must report.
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
    // The qualified call runs Image's own version instead of an override in MemoryImage, so the
    // base class's path through views is tested too.
    EXPECT_EQ(fw::Color::from_argb(atlas->GetPixel(14, 26)), view->Image::do_get_pixel(1, 2));
    EXPECT_EQ(int32_t(sizeof(MemoryImage)), view->memory_size()) << "a view costs its own size";

    MemoryImage plain;
    // With no pixels at all, both versions answer transparent black.
    EXPECT_EQ(fw::Color(0, 0, 0, 0), plain.Image::do_get_pixel(0, 0));
    EXPECT_EQ(fw::Color(0, 0, 0, 0), plain.do_get_pixel(0, 0));
}

TEST(MemoryImage, copies_of_purged_images_leave_the_source_purged)
{
    auto image = gradient(8, 8);
    image->PurgeBits();
    MemoryImage copy(*image);
    // Checked before the GetPixel calls below, which ask the purged source for a pixel.
    EXPECT_FALSE(image->has_bits());
    EXPECT_TRUE(copy.has_bits());
    EXPECT_EQ(image->GetPixel(5, 6), copy.GetPixel(5, 6));
}

// A decoded image as the decoders give it (one spare word) or without the room.
ImageLib::ImagePtr decoded(int w, int h, bool spare_word)
{
    auto image = std::make_unique<ImageLib::Image>();
    image->width = w;
    image->height = h;
    // For 37 by 21 this is 777 words, or 778 with the spare one.
    const std::size_t words = image->pixel_count() + (spare_word ? 1 : 0);
    image->bits.reset(new uint32_t[words]);
    for (std::size_t i = 0; i < image->pixel_count(); ++i)
        image->bits[i] = uint32_t(i * 2654435761u) | 0xFF000000u; // opaque
    if (spare_word)
        image->bits[words - 1] = 0xDEADBEEF; // whatever the decoder left there
    // A capacity of 0 says that nothing is known to lie beyond the pixels, so the image cannot put
    // its guard word there.
    image->capacity = spare_word ? words : 0;
    return image;
}

// The flags a commit reads from the pixels: transparency when any alpha is below 255,
// alpha when any is neither 0 nor 255, wherever in the image that pixel lies.
TEST(MemoryImage, commit_reads_transparency_and_alpha_from_every_pixel)
{
    struct Kind {
        const char* name;
        uint32_t alpha; // of the one odd pixel
        bool trans, partial;
    };
    const Kind kinds[] = {
        {"all opaque", 0xFF, false, false},
        {"one clear pixel", 0x00, true, false},
        {"one pixel of partial alpha", 0x80, true, true},
        {"one nearly opaque pixel", 0xFE, true, true},
        {"one nearly clear pixel", 0x01, true, true},
    };
    // Covers widths just below, at and above 64 as well as very short and long rows. At width 1
    // the three positions are all 0.
    const int widths[] = {1, 3, 63, 64, 65, 129, 1000};
    for (const Kind& kind : kinds)
        for (const int width : widths)
            for (const int at : {0, width / 2, width - 1}) {
                SCOPED_TRACE(std::string(kind.name) + ", width " + std::to_string(width) + ", at " +
                             std::to_string(at));
                MemoryImage image(width, 2);
                uint32_t* bits = image.GetBits();
                std::fill(bits, bits + image.PixelCount(), 0xFF123456u);
                // Skipping one full row puts the odd pixel in the second: with width 65 and
                // position 32 it is word 97.
                bits[std::size_t(width) + std::size_t(at)] = kind.alpha << 24 | 0x00ABCDEFu; // in the second row
                image.BitsChanged();
                image.CommitBits();
                EXPECT_EQ(kind.trans, image.HasTransparency());
                EXPECT_EQ(kind.partial, image.HasAlpha());
            }

    // Clear pixels and opaque ones side by side need no blending, only a test.
    MemoryImage keyed(300, 1);
    uint32_t* bits = keyed.GetBits();
    // Alpha is 0 in even columns and 255 in odd ones, so the image has transparency but no partial
    // alpha.
    for (int x = 0; x < 300; ++x)
        bits[x] = x % 2 ? 0xFF000000u : 0u;
    keyed.BitsChanged();
    keyed.CommitBits();
    EXPECT_TRUE(keyed.HasTransparency());
    EXPECT_FALSE(keyed.HasAlpha());
}

TEST(MemoryImage, set_bits_takes_a_decoded_buffer_with_room_and_copies_one_without)
{
    struct Case {
        const char* name;
        int w, h;
        bool spare_word;
        bool taken;
    };
    const Case cases[] = {
        {"with room: taken as it is", 37, 21, true, true},
        {"without room: copied", 37, 21, false, false},
        {"one pixel, with room", 1, 1, true, true},
        {"a whole screen, with room", 1024, 768, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageLib::ImagePtr bits = decoded(c.w, c.h, c.spare_word);
        // Copied before the hand-over, since a taken buffer no longer belongs to the decoded
        // image.
        const std::vector<uint32_t> pixels(bits->bits.get(), bits->bits.get() + bits->pixel_count());
        const uint32_t* buffer = bits->bits.get();
        MemoryImage image;
        // Set beforehand so that finding it false later proves the call cleared it.
        image.m_purge_bits = true;
        ASSERT_TRUE(fw::set_image_bits(image, std::move(*bits), true));
        ASSERT_EQ(c.w, image.GetWidth());
        ASSERT_EQ(c.h, image.GetHeight());
        EXPECT_EQ(c.taken, image.raw_bits() == buffer);
        // std::move only permits the taking. When the pixels are copied instead, the decoded image
        // still owns its buffer.
        EXPECT_EQ(c.taken, bits->bits == nullptr) << "a taken buffer is the image's alone";
        const uint32_t* out = image.GetBits();
        EXPECT_EQ(pixels, std::vector<uint32_t>(out, out + image.PixelCount()));
        EXPECT_EQ(MemoryImage::guard_word, out[image.PixelCount()]);
        EXPECT_FALSE(image.m_purge_bits) << "the bits are new: nothing packed them yet";
        EXPECT_FALSE(image.HasTransparency()) << "the flags come from the opaque pixels";
        EXPECT_FALSE(image.HasAlpha());
        // Packed and unpacked, the taken buffer gives the same pixels.
        image.PurgeBits();
        const uint32_t* again = image.GetBits();
        EXPECT_EQ(pixels, std::vector<uint32_t>(again, again + image.PixelCount()));
    }

    // A size that cannot be held leaves the buffer with the caller and the image empty.
    ImageLib::Image huge;
    // The size comes to 2147483647 * 4 = 8589934588 pixels, more than a 32-bit count can hold.
    huge.width = std::numeric_limits<int32_t>::max();
    huge.height = 4;
    // Only two words really exist, so the call has to refuse on the size alone, without reading
    // pixels.
    huge.bits.reset(new uint32_t[2]);
    // The largest possible capacity keeps a lack of room from being the reason for the refusal.
    huge.capacity = std::size_t(-1);
    MemoryImage image;
    EXPECT_FALSE(fw::set_image_bits(image, std::move(huge), true));
    EXPECT_NE(nullptr, huge.bits);
    EXPECT_EQ(0u, image.PixelCount());
}

TEST(MemoryImage, packing_round_trips_at_every_size_and_repacks_after_a_change)
{
    // Small images pack into small heap blocks, a screen-sized one into a block of its
    // own; the packed copy is cut to its size either way.
    for (const auto& [w, h] : {std::pair{8, 8}, std::pair{64, 48}, std::pair{300, 7}, std::pair{1024, 768}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        auto image = gradient(w, h);
        const std::vector<uint32_t> before(image->GetBits(), image->GetBits() + image->PixelCount());
        image->PurgeBits();
        ASSERT_TRUE(image->has_packed_bits());
        EXPECT_LT(image->packed_size(), w * h * 4);
        // After a purge the raw pixels no longer count, only the object itself and its packed
        // bytes.
        EXPECT_EQ(int64_t(sizeof(MemoryImage)) + image->packed_size(), image->memory_size());
        const uint32_t* bits = image->GetBits();
        EXPECT_EQ(before, std::vector<uint32_t>(bits, bits + image->PixelCount()));
        // A change drops the packed copy: the next purge packs the new pixels.
        image->SetPixel(w - 1, h - 1, 0x12345678);
        image->BitsChanged();
        EXPECT_FALSE(image->has_packed_bits());
        image->PurgeBits();
        ASSERT_TRUE(image->has_packed_bits());
        // The raw bits were just purged, so this value can only come from the new packed copy.
        EXPECT_EQ(0x12345678u, image->GetPixel(w - 1, h - 1));
        // The first pixel was not changed, so it must survive the second packing as it was.
        EXPECT_EQ(before[0], image->GetPixel(0, 0));
    }
}

} // namespace
