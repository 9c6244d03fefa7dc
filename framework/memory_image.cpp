/*
 * Holds the pixel buffer of an image and keeps the application's register of living images in step
 * with it. Each constructor path adds the image and the destructor removes it, both only when an
 * application exists. Clear, Fill and a successful Create raise the version through BitsChanged,
 * so anyone holding a copy of the pixels can tell it is stale.
 */
#include "framework/memory_image.h"

#include "framework/app_base.h"

#include <algorithm>
#include <limits>
#include <new>

namespace fw {

MemoryImage::MemoryImage()
{
    if (AppBase* app = AppBase::instance())
        app->add_memory_image(this);
}

MemoryImage::MemoryImage(int width, int height) : MemoryImage() { Create(width, height); }

MemoryImage::MemoryImage(const MemoryImage& other)
    : Image(other), m_bits(other.m_bits), m_bits_version(other.m_bits_version), m_has_trans(other.m_has_trans),
      m_has_alpha(other.m_has_alpha)
{
    // Copying does not run the default constructor, so the copy is registered here.
    if (AppBase* app = AppBase::instance())
        app->add_memory_image(this);
}

MemoryImage::~MemoryImage()
{
    if (AppBase* app = AppBase::instance())
        app->remove_memory_image(this);
}

bool MemoryImage::Create(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    const std::uint64_t count = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    // Swapping with an empty vector frees the old memory before the new is requested.
    std::vector<std::uint32_t>().swap(m_bits);
    m_width = 0;
    m_height = 0;
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(std::uint32_t))
        return false;
    try {
        m_bits.assign(static_cast<std::size_t>(count), 0u);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_width = width;
    m_height = height;
    m_has_trans = true;
    m_has_alpha = true;
    BitsChanged();
    return true;
}

void MemoryImage::Clear()
{
    std::fill(m_bits.begin(), m_bits.end(), 0u);
    BitsChanged();
}

void MemoryImage::Fill(std::uint32_t argb)
{
    std::fill(m_bits.begin(), m_bits.end(), argb);
    BitsChanged();
}

} // namespace fw
