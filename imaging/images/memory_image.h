#pragma once
// 32-bit ARGB images held in memory: alpha in the top byte, then red, green, blue;
// row-major with the image width as the row length.
//
// A memory image can pack its bits (LZ4, in memory) once they are not needed
// on the CPU and unpack them on demand: PurgeBits packs and frees, GetBits
// unpacks (the packed copy is kept, so a second purge only frees). The renderer
// keeps the image's textures in its texture data.
#include "imaging/images/image.h"
#include "imaging/images/memory_image_registry.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace fw {

// What the renderer keeps for an image: its device textures.
class ImageTextureData {
public:
    virtual ~ImageTextureData() = default;
    virtual int32_t byte_size() const = 0;
    // The pixel at (x, y) as 32-bit ARGB, read from the textures.
    virtual uint32_t pixel(int x, int y) = 0;
};

class MemoryImage : public Image {
public:
    static constexpr uint32_t guard_word = 0x4BEEFADE;

    // Every memory image is known to the application while it lives (when there is one);
    // an image that outlives its application is left without one.
    MemoryImage();
    explicit MemoryImage(MemoryImageRegistry* app);
    MemoryImage(int width, int height);
    MemoryImage(const MemoryImage& other);
    MemoryImage& operator=(const MemoryImage&) = delete;
    ~MemoryImage() override;

    using Image::as_memory_image;
    MemoryImage* as_memory_image() override { return this; }

    // Sets the size and drops the bits and any packed copy; the next GetBits makes
    // zero pixels. Marks the image as having transparency and alpha. A negative
    // size counts as 0; false when the pixel count cannot be held in memory.
    bool Create(int width, int height) override;
    // Sets every pixel to 0 and gives the notice that the pixels changed.
    void Clear();
    // Every pixel set to the colour.
    void Fill(std::uint32_t argb);

    // The bits, unpacked or made (zero, or undefined when textures hold the pixels).
    std::uint32_t* GetBits();
    const std::uint32_t* GetBits() const { return const_cast<MemoryImage*>(this)->GetBits(); }
    std::uint32_t GetPixel(int x, int y) const { return GetBits()[static_cast<std::size_t>(y) * m_width + x]; }
    void SetPixel(int x, int y, std::uint32_t argb) { GetBits()[static_cast<std::size_t>(y) * m_width + x] = argb; }
    std::size_t PixelCount() const { return static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height); }

    // Packs and frees the bits. Bits that do not shrink stay, and the image is then
    // no longer offered for purging (the purge flag clears).
    void PurgeBits();
    // The notice that the pixels changed: drops the packed copy, raises the count.
    void BitsChanged();
    // Recomputes has-transparency and has-alpha from the bits.
    void CommitBits();
    std::uint64_t BitsVersion() const { return std::uint64_t(m_bits_changed_count); }

    bool has_bits() const { return m_bits.get() != nullptr; }
    bool has_packed_bits() const { return m_packed != nullptr; }
    int32_t packed_size() const { return m_packed_size; }
    const uint32_t* raw_bits() const { return m_bits.get(); } // without unpacking

    void do_lock(Lock& lock, const Rect& rect, int32_t mode) override;
    void do_unlock(Lock& lock) override;
    Color do_get_pixel(int x, int y) override;
    int32_t memory_size() const override;

    // The software drawing path: normal, additive and multiply modes.
    void FillRect(const Rect& rect, const DrawState& state) override;
    void DrawLine(float x1, float y1, float x2, float y2, const DrawState& state) override;
    void Blt(Image* source, float x, float y, const Rect& src_rect, const DrawState& state, bool mirror) override;
    void StretchBlt(Image* source, const Rect& dest, const Rect& src_rect, const DrawState& state,
                    bool mirror) override;
    void BltTrianglesTex(Image* source, const TriVertex (*triangles)[3], int count, const DrawState& state) override;
    void FillScanLinesWithCoverage(const Span* spans, int count, const DrawState& state, const uint8_t* coverage,
                                   int cover_x, int cover_y, int cover_width, int cover_height) override;

    bool HasTransparency() const { return m_has_trans; }
    bool HasAlpha() const { return m_has_alpha; }
    void SetHasTransparency(bool v) { m_has_trans = v; }
    void SetHasAlpha(bool v) { m_has_alpha = v; }

    ImageTextureData* texture_data() const { return m_texture_data.get(); }
    void set_texture_data(std::unique_ptr<ImageTextureData> data) { m_texture_data = std::move(data); }
    std::unique_ptr<ImageTextureData> take_texture_data() { return std::move(m_texture_data); }
    MemoryImageRegistry* app() const { return m_app; }
    // The owning application goes before this image: the image lives on without one.
    // Called by the application under its renderer lock.
    void forget_app() { m_app = nullptr; }

    bool m_purge_bits = true;   // offered for purging once its textures exist
    bool m_volatile = false;
    bool m_bits_changed = false;
    int32_t m_texture_flags = 0; // the renderer reads these when it makes textures

    // Takes a buffer of width × height pixels with room for one more word (the guard
    // word) as the image's bits, without copying or clearing them: the size as Create
    // sets it, the pixels changed. False, and the buffer left to the caller, when the
    // size cannot be held.
    bool AdoptBits(int width, int height, std::unique_ptr<uint32_t[]>& bits);
    // The size as Create sets it and a copy of width × height pixels as the bits (the
    // buffer is not cleared first); false when the size cannot be held.
    bool CopyBits(int width, int height, const uint32_t* pixels);

private:
    struct FreeBytes {
        void operator()(char* p) const;
    };

    // The owner of the bits. GetBits looks for them before it takes the lock that
    // unpacking holds, so the pointer is published with release once the pixels behind
    // it are whole, and read with acquire.
    class Bits {
    public:
        Bits() = default;
        ~Bits() { reset(); }
        Bits(const Bits&) = delete;
        Bits& operator=(const Bits&) = delete;
        uint32_t* get() const { return m_pointer.load(std::memory_order_acquire); }
        explicit operator bool() const { return get() != nullptr; }
        uint32_t& operator[](std::size_t i) const { return get()[i]; }
        void reset(uint32_t* bits = nullptr) { delete[] m_pointer.exchange(bits, std::memory_order_acq_rel); }

    private:
        std::atomic<uint32_t*> m_pointer{nullptr};
    };

    // A buffer of the image's pixels and the guard word after them, not yet the image's.
    std::unique_ptr<uint32_t[]> guarded_bits(bool zero) const;
    void allocate_bits(bool zero);
    void unpack_bits();
    void drop_packed();

    mutable std::mutex m_lock; // packing against unpacking
    Bits m_bits;               // width × height + the guard word
    // Exactly m_packed_size bytes: packed into a buffer of the bound and shrunk in place.
    std::unique_ptr<char, FreeBytes> m_packed;
    int32_t m_bits_changed_count = 0;
    int32_t m_packed_size = 0;
    std::unique_ptr<ImageTextureData> m_texture_data;
    MemoryImageRegistry* m_app = nullptr;
    bool m_has_trans = false;
    bool m_has_alpha = false;
};

using MemoryImagePtr = std::shared_ptr<MemoryImage>;

inline constexpr std::uint32_t argb(unsigned a, unsigned r, unsigned g, unsigned b)
{
    return ((a & 255u) << 24) | ((r & 255u) << 16) | ((g & 255u) << 8) | (b & 255u);
}
inline constexpr unsigned alpha_of(std::uint32_t p) { return p >> 24; }

} // namespace fw
