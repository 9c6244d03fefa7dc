// Memory images: lazily made bits, packing and unpacking, locks and accounting.
#include "imaging/images/memory_image.h"

#include "k/profiler.h"

#include <lz4.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace fw {

namespace {
// Keeps an image's pixels as plain words, as an LZ4 block, as both, or not at all until someone
// asks. Create sets the size and drops old pixels, GetBits makes or unpacks the plain bits, and
// PurgeBits packs them and lets them go. After writing pixels, code must call BitsChanged so that
// a stale packed copy is dropped, and then CommitBits where the transparency flags should follow.
// GetBits and PurgeBits change the storage under m_lock. Images also enter themselves in a
// registry, whose current instance this pointer holds.
std::atomic<MemoryImageRegistry*> g_registry{nullptr};

// Whether any pixel's alpha is other than 255 (`trans`) and whether any is neither 0
// nor 255 (`alpha`). A pixel of partial alpha settles both, so the scan stops at the
// first block that has one; the blocks go several pixels a step with no branch inside.
void scan_alpha(const uint32_t* p, std::size_t n, bool& trans, bool& alpha)
{
    std::size_t i = 0;
    uint32_t all = 0xFFFFFFFFu;
    bool partial = false;
#if defined(__GNUC__)
    using U32x4 = uint32_t __attribute__((vector_size(16)));
    constexpr std::size_t block = 64;
    U32x4 all_lanes = ~U32x4{};
    // Only whole blocks run here: of 70 pixels, 64 go through the lanes and the loop below takes
    // the last 6.
    for (; i + block <= n; i += block) {
        U32x4 partial_lanes{};
        for (std::size_t k = 0; k < block; k += 4) {
            U32x4 v;
            std::memcpy(&v, p + i + k, sizeof v);
            const U32x4 a = v >> 24;
            all_lanes &= v;
            // Each comparison gives all ones or all zeros per lane, so a lane turns nonzero once
            // it meets an alpha from 1 to 254.
            partial_lanes |= U32x4((a != 0) & (a != 255));
        }
        if (partial_lanes[0] | partial_lanes[1] | partial_lanes[2] | partial_lanes[3]) {
            partial = true;
            break;
        }
    }
    all = all_lanes[0] & all_lanes[1] & all_lanes[2] & all_lanes[3];
#endif
    for (; i < n && !partial; ++i) {
        const uint32_t a = p[i] >> 24;
        all &= p[i];
        partial = a != 0 && a != 255;
    }
    alpha = partial;
    // The AND of all alphas is 255 only if each one is 255. Alphas 255 and 0 give 0, so trans is
    // true while alpha stays false.
    trans = partial || (all >> 24) != 255;
}
} // namespace

MemoryImageRegistry* MemoryImageRegistry::current() { return g_registry.load(); }
void MemoryImageRegistry::set_current(MemoryImageRegistry* registry) { g_registry.store(registry); }

MemoryImage::MemoryImage() : MemoryImage(static_cast<MemoryImageRegistry*>(nullptr)) {}

// The registry is chosen once, here; a later set_current does not move the image, and the
// destructor leaves the same registry it joined.
MemoryImage::MemoryImage(MemoryImageRegistry* app) : m_app(app ? app : MemoryImageRegistry::current())
{
    if (m_app)
        m_app->add_memory_image(this);
}

// A size that Create refuses leaves an image of 0 by 0.
MemoryImage::MemoryImage(int width, int height) : MemoryImage() { Create(width, height); }

// Copies plain pixels, guard word included. A purged source is unpacked for the copy and purged
// again; its packed block survives that, so nothing is compressed twice. A source without any
// pixels is not made to create them. The copy joins the source's registry, not the current one.
MemoryImage::MemoryImage(const MemoryImage& other)
    : Image(other), m_purge_bits(other.m_purge_bits), m_volatile(other.m_volatile),
      m_bits_changed(other.m_bits_changed), m_texture_flags(other.m_texture_flags),
      m_bits_changed_count(other.m_bits_changed_count), m_app(other.m_app), m_has_trans(other.m_has_trans),
      m_has_alpha(other.m_has_alpha)
{
    MemoryImage& source = const_cast<MemoryImage&>(other);
    const bool purged = !source.m_bits && source.has_packed_bits();
    if (source.m_bits || purged) {
        const uint32_t* bits = source.GetBits();
        allocate_bits(false);
        std::memcpy(m_bits.get(), bits, (PixelCount() + 1) * sizeof(uint32_t));
        if (purged)
            source.PurgeBits();
    }
    if (m_app)
        m_app->add_memory_image(this);
}

MemoryImage::~MemoryImage()
{
    if (m_app)
        m_app->remove_memory_image(this);
}

void MemoryImage::FreeBytes::operator()(char* p) const { std::free(p); }

void MemoryImage::drop_packed()
{
    m_packed.reset();
    m_packed_size = 0;
}

// One word more than the pixels, with the guard behind the last: 64 by 32 pixels take 2049 words.
// An empty image thus still gets a buffer of one word.
std::unique_ptr<uint32_t[]> MemoryImage::guarded_bits(bool zero) const
{
    const std::size_t n = PixelCount() + 1;
    std::unique_ptr<uint32_t[]> bits(zero ? new uint32_t[n]() : new uint32_t[n]);
    bits[n - 1] = guard_word;
    return bits;
}

void MemoryImage::allocate_bits(bool zero) { m_bits.reset(guarded_bits(zero).release()); }

// The packed block is kept, so a purge with no change in between only has to drop the plain bits.
// The guard word is not part of the packed data; guarded_bits sets it anew.
void MemoryImage::unpack_bits()
{
    korvo::ProfileScope scope("MemoryImage::GetBits::qlz_decompressed");
    std::unique_ptr<uint32_t[]> bits = guarded_bits(false);
    LZ4_decompress_safe(m_packed.get(), reinterpret_cast<char*>(bits.get()), m_packed_size, int(PixelCount() * 4));
    // Published only now: a thread that finds the bits finds them whole.
    m_bits.reset(bits.release());
}

// Old pixels are gone even when the new size is refused. The byte count must fit an int32, since
// packing and unpacking pass it as int: 23170 by 23170 is accepted, 23171 by 23171 is not.
// Negative sides count as 0.
bool MemoryImage::Create(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    m_bits.reset();
    drop_packed();
    m_width = 0;
    m_height = 0;
    const std::uint64_t count = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (count >= std::numeric_limits<std::size_t>::max() / sizeof(std::uint32_t) ||
        count * 4 > uint64_t(std::numeric_limits<int32_t>::max()))
        return false;
    m_width = width;
    m_height = height;
    m_purge_bits = false;
    // Both flags stay true until CommitBits has looked at real pixels.
    m_has_trans = true;
    m_has_alpha = true;
    BitsChanged();
    return true;
}

// The buffer must hold PixelCount() + 1 words, because the guard is written behind the pixels;
// set_image_bits checks the capacity for this. The caller's pointer is emptied only when the
// buffer is taken, not when the size is refused or empty.
bool MemoryImage::AdoptBits(int width, int height, std::unique_ptr<uint32_t[]>& bits)
{
    if (!Create(width, height))
        return false;
    if (!bits || PixelCount() == 0)
        return true; // an empty image: its bits are made when asked for
    bits[PixelCount()] = guard_word;
    m_bits.reset(bits.release());
    BitsChanged();
    return true;
}

bool MemoryImage::CopyBits(int width, int height, const uint32_t* pixels)
{
    if (!Create(width, height))
        return false;
    if (!pixels || PixelCount() == 0)
        return true;
    // Not cleared first, since the copy overwrites each pixel.
    allocate_bits(false);
    std::memcpy(m_bits.get(), pixels, PixelCount() * sizeof(uint32_t));
    BitsChanged();
    return true;
}

void MemoryImage::Clear()
{
    uint32_t* bits = GetBits();
    std::fill(bits, bits + PixelCount(), 0u);
    BitsChanged();
}

void MemoryImage::Fill(std::uint32_t argb)
{
    uint32_t* bits = GetBits();
    std::fill(bits, bits + PixelCount(), argb);
    BitsChanged();
}

std::uint32_t* MemoryImage::GetBits()
{
    // The quick way out takes no lock. The second test below is needed because another thread may
    // have made the bits while this one waited.
    if (uint32_t* bits = m_bits.get())
        return bits;
    std::lock_guard lock(m_lock);
    if (!m_bits) {
        if (has_packed_bits())
            unpack_bits();
        else
            allocate_bits(!m_texture_data);
    }
    return m_bits.get();
}

// Pointers from an earlier GetBits must not be used after this, as the plain bits may be gone.
void MemoryImage::PurgeBits()
{
    m_purge_bits = true;
    if (!m_bits)
        return;
    std::lock_guard lock(m_lock);
    if (!has_packed_bits()) {
        korvo::ProfileScope scope("MemoryImage::PurgeBits:qlz_compress");
        const int n = int(PixelCount() * 4);
        // The packer writes every byte it answers for: the bound's buffer is not cleared,
        // and what it did not use goes back to the heap when it shrinks to the size.
        const int bound = LZ4_compressBound(n);
        std::unique_ptr<char, FreeBytes> packed(static_cast<char*>(std::malloc(size_t(std::max(bound, 1)))));
        const int size = packed ? LZ4_compress_default(reinterpret_cast<const char*>(m_bits.get()), packed.get(), n,
                                                       bound)
                                : 0;
        // Packing that fails or grows the data keeps the plain bits. A single pixel is 4 bytes but
        // packs to 5, so it stays unpacked.
        if (size <= 0 || size > n) {
            m_purge_bits = false;
            m_packed_size = 0;
            return;
        }
        // If the shrink fails, the larger block is still valid and is kept.
        if (char* shrunk = static_cast<char*>(std::realloc(packed.get(), size_t(size)))) {
            (void)packed.release(); // the heap moved or kept the block: it is `shrunk` now
            packed.reset(shrunk);
        }
        m_packed = std::move(packed);
        m_packed_size = size;
    }
    m_bits.reset();
}

void MemoryImage::BitsChanged()
{
    // With plain bits present the packed block may be out of date. Without them it is the only
    // copy of the pixels and must stay.
    if (m_bits)
        drop_packed();
    ++m_bits_changed_count;
    m_bits_changed = true;
}

void MemoryImage::CommitBits()
{
    // A purged image keeps its earlier flags and is not unpacked for a scan.
    if (!m_bits)
        return;
    bool trans = false, alpha = false;
    scan_alpha(m_bits.get(), PixelCount(), trans, alpha);
    m_has_trans = trans;
    m_has_alpha = alpha;
}

// A rectangle not wholly inside is refused, not cut, and the lock is left untouched. In an image
// 100 wide, a rectangle at 10,20 starts at word 2010, while the pitch is 400 because it counts
// bytes.
void MemoryImage::do_lock(Lock& lock, const Rect& rect, int32_t)
{
    if (PixelCount() == 0 || rect.x < 0 || rect.y < 0 || rect.x + rect.width > m_width ||
        rect.y + rect.height > m_height)
        return;
    uint32_t* bits = GetBits();
    lock.rect = rect;
    lock.pixels = bits + std::size_t(rect.y) * m_width + rect.x;
    lock.pitch = m_width * 4;
}

// After a writing lock the whole image is scanned again, not just the locked rectangle.
void MemoryImage::do_unlock(Lock& lock)
{
    if (lock.mode == lock_read)
        return;
    BitsChanged();
    CommitBits();
}

Color MemoryImage::do_get_pixel(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return Color(0, 0, 0, 0);
    // Read straight from the texture data, so that asking for one pixel does not create the plain
    // bits.
    if (m_texture_data)
        return Color::from_argb(m_texture_data->pixel(x, y));
    return Color::from_argb(GetBits()[std::size_t(y) * m_width + x]);
}

// A view counts only itself, as its pixels belong to the atlas. Otherwise plain, packed and
// texture bytes add up, in 64 bits so that the sum can be capped rather than wrap.
int32_t MemoryImage::memory_size() const
{
    if (m_atlas)
        return int32_t(sizeof(*this));
    int64_t size = sizeof(*this);
    if (m_bits)
        size += int64_t(PixelCount()) * 4;
    size += m_packed_size;
    if (m_texture_data)
        size += m_texture_data->byte_size();
    return int32_t(std::min<int64_t>(size, std::numeric_limits<int32_t>::max()));
}

} // namespace fw
