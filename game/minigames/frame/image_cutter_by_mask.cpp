/*
 * Cuts a picture into pieces, one for each connected region of equal colour in a mask of the same
 * size. The constructor does all the work in a fixed order: it fills every region with a label,
 * renumbers the labels into the final piece order while creating the piece images, then copies the
 * picture's pixels. The label array, one entry per mask pixel, links the steps: fill_region writes
 * it, number_pieces rewrites it and copy_pieces uses it to find each pixel's owner. When an image
 * is absent, the sizes differ or the mask is empty, construction stops before a piece is made.
 */
#include "game/minigames/frame/image_cutter_by_mask.h"

#include "imaging/images/memory_image.h"
#include "k/log.h"

#include <algorithm>

namespace korvo::game::minigames {

ImageCutterByMask::ImageCutterByMask(std::shared_ptr<fw::MemoryImage> image, std::shared_ptr<fw::MemoryImage> mask,
                                     int shadow_alpha)
    : m_image(std::move(image)), m_mask(std::move(mask)), m_shadow_alpha(shadow_alpha)
{
    if (!soft_check(m_image && m_mask, "m_image && m_mask"))
        return;
    if (!soft_check(m_image->GetHeight() == m_mask->GetHeight() && m_image->GetWidth() == m_mask->GetWidth(),
                    "m_image->GetHeight() == m_mask->GetHeight() && m_image->GetWidth() == m_mask->GetWidth()"))
        return;
    m_width = m_mask->GetWidth();
    m_height = m_mask->GetHeight();
    if (m_width <= 0 || m_height <= 0)
        return;
    // Label 0 means not yet filled, so real labels start at 1. After the loops below no 0 is left,
    // because every pixel either belongs to an earlier region or starts its own.
    m_labels.assign(m_mask->PixelCount(), 0);
    m_stack.reserve(m_mask->PixelCount());
    // The regions are filled row by row, which reads the mask in memory order, and then
    // numbered as a scan column by column would have met them: by their leftmost
    // column, then by their topmost pixel in it.
    std::int32_t* labels = m_labels.data();
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            if (labels[std::size_t(x) + std::size_t(y) * std::size_t(m_width)] == 0)
                fill_region(x, y, std::int32_t(m_regions.size()) + 1);
    number_pieces();
    copy_pieces();
}

// The id must be the region's index in m_regions plus 1, since number_pieces maps labels back
// through that index; the push_back at the end keeps this true. Colours are compared as whole
// 32-bit values, so pixels that differ only in alpha fall into different regions, and transparent
// parts of the mask become pieces too.
void ImageCutterByMask::fill_region(int start_x, int start_y, std::int32_t id)
{
    // A scanline fill: each popped seed grows into its whole run along the row, and the
    // rows above and below the run get one seed per run of matching pixels. It labels
    // the same 4-connected region as a pixel-by-pixel fill, reading the mask in memory
    // order.
    const std::size_t width = std::size_t(m_width);
    const std::uint32_t* mask = m_mask->GetBits();
    std::int32_t* labels = m_labels.data();
    const std::uint32_t colour = mask[std::size_t(start_x) + std::size_t(start_y) * width];
    Region region{colour, start_x, start_y, start_x, start_y, start_x, start_y};
    auto free_pixel = [&](std::size_t i) { return labels[i] == 0 && mask[i] == colour; };
    m_stack.clear();
    m_stack.push_back({start_x, start_y});
    while (!m_stack.empty()) {
        const math::Point2I seed = m_stack.back();
        m_stack.pop_back();
        const std::size_t row = std::size_t(seed.y) * width;
        // A pixel can be seeded from the run above and again from the run below, so a seed may
        // already be labelled when it is popped.
        if (!free_pixel(row + std::size_t(seed.x)))
            continue;
        int left = seed.x, right = seed.x;
        while (left > 0 && free_pixel(row + std::size_t(left - 1)))
            --left;
        while (right + 1 < m_width && free_pixel(row + std::size_t(right + 1)))
            ++right;
        std::fill(labels + row + std::size_t(left), labels + row + std::size_t(right) + 1, id);
        // Within a run the left end has the smallest column, so comparing run ends is enough to
        // find the region's leftmost column and the topmost pixel in it.
        if (left < region.first_x || (left == region.first_x && seed.y < region.first_y)) {
            region.first_x = left;
            region.first_y = seed.y;
        }
        region.left = std::min(region.left, left);
        region.right = std::max(region.right, right);
        region.top = std::min(region.top, seed.y);
        region.bottom = std::max(region.bottom, seed.y);
        // Only the columns of the run itself are searched, not one beyond either end, which keeps
        // diagonal neighbours apart.
        for (const int y : {seed.y - 1, seed.y + 1}) {
            if (y < 0 || y >= m_height)
                continue;
            const std::size_t next_row = std::size_t(y) * width;
            bool in_run = false;
            for (int x = left; x <= right; ++x) {
                const bool free = free_pixel(next_row + std::size_t(x));
                if (free && !in_run)
                    m_stack.push_back({x, y});
                in_run = free;
            }
        }
    }
    m_regions.push_back(region);
}

// Take a mask with the rows A B B and C C B. The fill gives A, B and C the ids 1, 2 and 3, with
// first pixels (0,0), (1,0) and (0,1). Sorted by column and then row the order is A, C, B, so
// number_of turns label 2 into 3 and label 3 into 2.
void ImageCutterByMask::number_pieces()
{
    std::vector<std::int32_t> order(m_regions.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = std::int32_t(i);
    // No two regions share a first pixel, so the comparison never ties and the numbering is the
    // same on every run.
    std::sort(order.begin(), order.end(), [this](std::int32_t a, std::int32_t b) {
        const Region &ra = m_regions[std::size_t(a)], &rb = m_regions[std::size_t(b)];
        return ra.first_x != rb.first_x ? ra.first_x < rb.first_x : ra.first_y < rb.first_y;
    });
    // number_of[fill id] = the piece's 1-based number.
    std::vector<std::int32_t> number_of(m_regions.size() + 1, 0);
    for (std::size_t n = 0; n < order.size(); ++n)
        number_of[std::size_t(order[n]) + 1] = std::int32_t(n) + 1;
    for (std::int32_t& label : m_labels)
        label = number_of[std::size_t(label)];

    m_pieces.resize(m_regions.size());
    for (std::size_t n = 0; n < order.size(); ++n) {
        const Region& region = m_regions[std::size_t(order[n])];
        Piece& piece = m_pieces[n];
        // Both edges belong to the region, hence the + 1: a region of one pixel gets a 1 by 1
        // image.
        const int box_width = region.right - region.left + 1, box_height = region.bottom - region.top + 1;
        // New images hold transparent black.
        piece.image = std::make_shared<fw::MemoryImage>(box_width, box_height);
        if (m_shadow_alpha > 0)
            piece.shadow = std::make_shared<fw::MemoryImage>(box_width, box_height);
        // The box's corner in the picture; copy_pieces subtracts it to turn picture coordinates
        // into piece coordinates.
        piece.position = {region.left, region.top};
        // The piece keeps its mask colour split into channels, as the regions are dropped at the
        // end of this method.
        piece.alpha = std::int32_t(region.colour >> 24);
        piece.red = std::int32_t((region.colour >> 16) & 255);
        piece.green = std::int32_t((region.colour >> 8) & 255);
        piece.blue = std::int32_t(region.colour & 255);
    }
    m_regions.clear();
    m_regions.shrink_to_fit();
}

void ImageCutterByMask::copy_pieces()
{
    // One pass over the picture: each pixel goes into the piece that owns it.
    struct Target {
        // Raw pointers into images that m_pieces owns; they hold because m_pieces is not resized
        // during the copy.
        std::uint32_t* image;
        std::uint32_t* shadow;
        std::size_t pitch;
        int left, top;
    };
    std::vector<Target> targets;
    targets.reserve(m_pieces.size());
    for (Piece& piece : m_pieces)
        targets.push_back({piece.image->GetBits(), piece.shadow ? piece.shadow->GetBits() : nullptr,
                           std::size_t(piece.image->GetWidth()), piece.position.x, piece.position.y});
    const std::uint32_t* picture = m_image->GetBits();
    const std::int32_t* labels = m_labels.data();
    const unsigned shadow_alpha = unsigned(std::max(m_shadow_alpha, 0));
    for (int y = 0; y < m_height; ++y) {
        const std::size_t row = std::size_t(y) * std::size_t(m_width);
        for (int x = 0; x < m_width; ++x) {
            // Labels are 1-based and targets 0-based. Boxes of different pieces may overlap, but a
            // pixel is written only to its owner, so the rest of a box stays transparent.
            const Target& t = targets[std::size_t(labels[row + std::size_t(x)]) - 1];
            const std::size_t at = std::size_t(y - t.top) * t.pitch + std::size_t(x - t.left);
            const std::uint32_t pixel = picture[row + std::size_t(x)];
            t.image[at] = pixel;
            // The shadow is black, with the pixel's alpha scaled by the shadow's: 128 over an
            // opaque pixel gives 128 * 255 / 256 = 127. The cap at 255 keeps a larger shadow alpha
            // within one byte.
            if (t.shadow)
                t.shadow[at] = fw::argb(std::min(shadow_alpha * fw::alpha_of(pixel) / 256, 255u), 0, 0, 0);
        }
    }
    // The pixels were written straight through GetBits, so each image is told of the change once,
    // after its last write.
    for (Piece& piece : m_pieces) {
        piece.image->BitsChanged();
        if (piece.shadow)
            piece.shadow->BitsChanged();
    }
}

} // namespace korvo::game::minigames
