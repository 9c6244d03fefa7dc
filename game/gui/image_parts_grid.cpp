/*
 * Splits a picture into a row-major grid of memory images and keeps one changed mark for each.
 * init() builds the parts, copy_from() fills them and sets marks, commit_changes() announces the
 * marked parts and clears the marks, and draw() lays the parts side by side. New pixels should be
 * committed before they are drawn.
 */
#include "game/gui/image_parts_grid.h"

#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

#include <algorithm>
#include <cstring>

namespace korvo::game::gui {

void ImagePartsGrid::init(const math::Dimensions2<int>& size, int parts_by_x, int parts_by_y)
{
    // Cleared before the check, so refused counts leave an empty grid and not the old one.
    clear();
    if (!(parts_by_x > 0 && parts_by_y > 0)) {
        soft_check_failed("parts_num_by_x > 0 && parts_num_by_y > 0");
        return;
    }
    m_size_overall = size;
    m_parts_by_x = parts_by_x;
    m_parts_by_y = parts_by_y;
    // Rounded up: 100 pixels in 3 parts give (100 + 2) / 3 = 34, and the last part gets 100 - 2 *
    // 34 = 32.
    m_part = {(size.x + parts_by_x - 1) / parts_by_x, (size.y + parts_by_y - 1) / parts_by_y};
    for (int y = 0; y < parts_by_y; ++y)
        for (int x = 0; x < parts_by_x; ++x) {
            const int w = x + 1 < parts_by_x ? m_part.x : size.x - (parts_by_x - 1) * m_part.x;
            const int h = y + 1 < parts_by_y ? m_part.y : size.y - (parts_by_y - 1) * m_part.y;
            // Rounding up can overshoot: 5 pixels in 4 parts give a part width of 2 and a last
            // column of 5 - 6 = -1, which becomes 0.
            auto part = std::make_shared<fw::MemoryImage>(std::max(w, 0), std::max(h, 0));
            // Its pixels are rewritten all the time: they stay in memory.
            part->m_purge_bits = false;
            part->GetBits();
            m_images.push_back(std::move(part));
        }
    m_changed.assign(m_images.size(), false);
}

void ImagePartsGrid::clear()
{
    m_images.clear();
    m_changed.clear();
    m_size_overall = {0, 0};
    m_part = {0, 0};
    m_parts_by_x = m_parts_by_y = 0;
}

void ImagePartsGrid::copy_from(fw::Image& source)
{
    if (!(m_size_overall == math::Dimensions2<int>(source.GetWidth(), source.GetHeight())))
        soft_check_failed("m_size_overall == image_size(image_src)");
    if (m_images.empty())
        return;
    fw::Image::Lock lock(&source, nullptr, fw::Image::lock_read);
    // A failed lock leaves pixels and marks as they were.
    if (!lock.pixels)
        return;
    // Only what both the source and the grid cover: a source of another size must not
    // write past the parts.
    const int width = std::min(m_size_overall.x, source.GetWidth());
    const int height = std::min(m_size_overall.y, source.GetHeight());
    // The pitch is in bytes and a pixel takes 4; rows are stepped in pixels.
    const std::size_t source_row = std::size_t(lock.pitch) / 4;
    // Only parts that begin inside the covered area are visited. With parts 34 wide and a source
    // 50 wide, column 0 gets 34 pixels, column 1 gets 16 and keeps the rest of its old ones, and
    // column 2 is neither written nor marked.
    for (int py = 0; py * m_part.y < height; ++py) {
        const int y0 = py * m_part.y, y1 = std::min(height, y0 + m_part.y);
        for (int px = 0; px * m_part.x < width; ++px) {
            const std::size_t index = std::size_t(px + py * m_parts_by_x);
            fw::MemoryImage& part = *m_images[index];
            const int x0 = px * m_part.x, x1 = std::min(width, x0 + part.GetWidth());
            std::uint32_t* out = part.GetBits();
            // The part's own width, not m_part.x: the last column may be narrower.
            const std::size_t part_row = std::size_t(part.GetWidth());
            for (int y = y0; y < y1; ++y)
                std::memcpy(out + std::size_t(y - y0) * part_row, lock.pixels + std::size_t(y) * source_row + x0,
                            std::size_t(x1 - x0) * 4);
            m_changed[index] = true;
        }
    }
}

void ImagePartsGrid::commit_changes()
{
    // Marks come from copy_from() alone; pixels written through images() have to be announced by
    // whoever writes them.
    for (std::size_t i = 0; i < m_images.size(); ++i)
        if (m_changed[i]) {
            m_images[i]->BitsChanged();
            m_changed[i] = false;
        }
}

void ImagePartsGrid::draw(fw::Graphics& g, const math::Point2I& position) const
{
    for (int y = 0; y < m_parts_by_y; ++y)
        for (int x = 0; x < m_parts_by_x; ++x) {
            const std::size_t index = std::size_t(x + y * m_parts_by_x);
            if (index >= m_images.size()) {
                soft_check_failed("part_by_x + part_by_y * m_parts_by_x < m_images.size()");
                return;
            }
            // Full part sizes give the right offsets, since only the last column and row can be
            // smaller.
            g.DrawImage(m_images[index].get(), float(position.x + x * m_part.x), float(position.y + y * m_part.y));
        }
}

} // namespace korvo::game::gui
