#pragma once
// 32-bit ARGB images held in memory: alpha in the top byte, then red, green, blue;
// row-major with the image width as the row length.
#include <cstdint>
#include <memory>
#include <vector>

namespace fw {

class Image {
public:
    virtual ~Image() = default;
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

protected:
    int m_width = 0;
    int m_height = 0;
};

class MemoryImage : public Image {
public:
    // Every memory image is known to the application while it lives (when there is one).
    MemoryImage();
    MemoryImage(int width, int height);
    MemoryImage(const MemoryImage& other);
    MemoryImage& operator=(const MemoryImage& other) = default;
    ~MemoryImage() override;

    // Gives the image the size, with fresh pixels all 0 (the old buffer is freed); marks it
    // as having transparency and alpha. A negative size counts as 0. False when the pixel
    // count does not fit in memory.
    bool Create(int width, int height);
    // Sets every pixel to 0 and gives the notice that the pixels changed.
    void Clear();
    // Every pixel set to the colour.
    void Fill(std::uint32_t argb);

    std::uint32_t* GetBits() { return m_bits.empty() ? nullptr : m_bits.data(); }
    const std::uint32_t* GetBits() const { return m_bits.empty() ? nullptr : m_bits.data(); }
    std::uint32_t GetPixel(int x, int y) const { return m_bits[static_cast<std::size_t>(y) * m_width + x]; }
    void SetPixel(int x, int y, std::uint32_t argb) { m_bits[static_cast<std::size_t>(y) * m_width + x] = argb; }
    std::size_t PixelCount() const { return m_bits.size(); }

    // The notice that the pixels changed (drawing layers re-upload on it).
    void BitsChanged() { ++m_bits_version; }
    std::uint64_t BitsVersion() const { return m_bits_version; }

    bool HasTransparency() const { return m_has_trans; }
    bool HasAlpha() const { return m_has_alpha; }
    void SetHasTransparency(bool v) { m_has_trans = v; }
    void SetHasAlpha(bool v) { m_has_alpha = v; }

private:
    std::vector<std::uint32_t> m_bits;
    std::uint64_t m_bits_version = 0;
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
