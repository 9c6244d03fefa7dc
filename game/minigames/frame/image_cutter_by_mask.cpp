#include "game/minigames/frame/image_cutter_by_mask.h"

#include "imaging/images/memory_image.h"
#include "k/log.h"

#include <algorithm>

namespace korvo::game::lib {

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
    m_labels.assign(m_mask->PixelCount(), 0);
    m_stack.reserve(m_mask->PixelCount());
    for (int x = 0; x < m_width; ++x)
        for (int y = 0; y < m_height; ++y)
            if (m_labels[std::size_t(x) + std::size_t(y) * std::size_t(m_width)] == 0)
                cut_piece(x, y, std::int32_t(m_pieces.size()) + 1);
}

void ImageCutterByMask::cut_piece(int start_x, int start_y, std::int32_t number)
{
    if (!soft_check(number != 0, "using_mark"))
        return;
    const std::size_t width = std::size_t(m_width);
    const std::uint32_t* mask = m_mask->GetBits();
    std::int32_t* labels = m_labels.data();
    const std::uint32_t colour = mask[std::size_t(start_x) + std::size_t(start_y) * width];
    int left = start_x, right = start_x, top = start_y, bottom = start_y;
    labels[std::size_t(start_x) + std::size_t(start_y) * width] = number;
    m_stack.clear();
    m_stack.push_back({start_x, start_y});
    auto visit = [&](int x, int y) {
        const std::size_t i = std::size_t(x) + std::size_t(y) * width;
        if (labels[i] != 0 || mask[i] != colour)
            return;
        labels[i] = number;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        m_stack.push_back({x, y});
    };
    while (!m_stack.empty()) {
        const math::Point2I p = m_stack.back();
        m_stack.pop_back();
        if (p.x > 0)
            visit(p.x - 1, p.y);
        if (p.x + 1 < m_width)
            visit(p.x + 1, p.y);
        if (p.y > 0)
            visit(p.x, p.y - 1);
        if (p.y + 1 < m_height)
            visit(p.x, p.y + 1);
    }

    const int box_width = right - left + 1, box_height = bottom - top + 1;
    Piece piece;
    piece.image = std::make_shared<fw::MemoryImage>(box_width, box_height);
    piece.image->Clear();
    std::uint32_t* out = piece.image->GetBits();
    std::uint32_t* shadow = nullptr;
    if (m_shadow_alpha > 0) {
        piece.shadow = std::make_shared<fw::MemoryImage>(box_width, box_height);
        piece.shadow->Clear();
        shadow = piece.shadow->GetBits();
    }
    const std::uint32_t* picture = m_image->GetBits();
    for (int y = top; y <= bottom; ++y) {
        const std::size_t row = std::size_t(y) * width;
        const std::size_t out_row = std::size_t(y - top) * std::size_t(box_width);
        for (int x = left; x <= right; ++x) {
            if (labels[row + std::size_t(x)] != number)
                continue;
            const std::uint32_t pixel = picture[row + std::size_t(x)];
            out[out_row + std::size_t(x - left)] = pixel;
            if (shadow) {
                const unsigned alpha = unsigned(m_shadow_alpha) * fw::alpha_of(pixel) / 256;
                shadow[out_row + std::size_t(x - left)] = fw::argb(std::min(alpha, 255u), 0, 0, 0);
            }
        }
    }
    piece.image->BitsChanged();
    if (piece.shadow)
        piece.shadow->BitsChanged();
    piece.position = {left, top};
    piece.alpha = std::int32_t(colour >> 24);
    piece.red = std::int32_t((colour >> 16) & 255);
    piece.green = std::int32_t((colour >> 8) & 255);
    piece.blue = std::int32_t(colour & 255);
    m_pieces.push_back(std::move(piece));
}

} // namespace korvo::game::lib
