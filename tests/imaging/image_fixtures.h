#pragma once
// Small helpers for the software-image tests: images filled from values, pixels read back,
// and an image kind that counts its locks.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "k/g/image.h"
#include "k/g/pixel.h"

namespace korvo::test {

inline std::uint32_t read_raw(g::Image& image, int x, int y)
{
    g::Rect one(x, y, x + 1, y + 1);
    g::Image::Lock lock(image, &one, g::lock_read);
    switch (g::bytes_per_pixel(image.format().code())) {
    case 4: return g::load_bytes<4>(lock.first);
    case 3: return g::load_bytes<3>(lock.first);
    case 2: return g::load_bytes<2>(lock.first);
    default: return g::load_bytes<1>(lock.first);
    }
}

inline void write_raw(g::Image& image, int x, int y, std::uint32_t v)
{
    g::Rect one(x, y, x + 1, y + 1);
    g::Image::Lock lock(image, &one, g::lock_read_write);
    switch (g::bytes_per_pixel(image.format().code())) {
    case 4: g::store_bytes<4>(lock.first, v); break;
    case 3: g::store_bytes<3>(lock.first, v); break;
    case 2: g::store_bytes<2>(lock.first, v); break;
    default: g::store_bytes<1>(lock.first, v); break;
    }
}

// A width x height image of code whose pixels are values row by row (repeated to fill).
inline std::unique_ptr<g::ImageRow> make_image(int code, int width, int height, std::vector<std::uint32_t> values)
{
    auto image = std::make_unique<g::ImageRow>(width, height, g::PelFmt(code));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            write_raw(*image, x, y, values.empty() ? 0 : values[std::size_t(y * width + x) % values.size()]);
    return image;
}

inline std::vector<std::uint32_t> pixels_of(g::Image& image)
{
    std::vector<std::uint32_t> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            out.push_back(read_raw(image, x, y));
    return out;
}

// An ImageRow that counts the locks taken and released on it.
class CountingImage : public g::ImageRow {
public:
    CountingImage(int width, int height, const g::PelFmt& format) { create(width, height, format); }
    void do_lock(Lock& lock, const g::Rect* rect, int mode) override
    {
        ++locks;
        g::ImageRow::do_lock(lock, rect, mode);
    }
    void do_unlock(Lock& lock) override
    {
        ++unlocks;
        g::ImageRow::do_unlock(lock);
    }
    int locks = 0;
    int unlocks = 0;
};

} // namespace korvo::test
