#pragma once
// Cuts a picture into pieces along a mask of the same size in which every piece is
// painted in one flat colour. Every 4-connected region of one exact mask colour becomes
// a piece, the mask's background included; two regions of one colour that do not touch
// are two pieces. Pieces are numbered from 1 in the order of their leftmost column, and
// within a column by their topmost pixel not yet owned.
#include "k/math/vector2.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace fw {
class MemoryImage;
}

namespace korvo::game::minigames {

class ImageCutterByMask {
public:
    struct Piece {
        std::shared_ptr<fw::MemoryImage> image;  // the piece's bounding box of the picture
        std::shared_ptr<fw::MemoryImage> shadow; // black by the picture's alpha, or empty
        math::Point2I position;                  // the box's top-left corner in the picture
        std::int32_t red = 0, green = 0, blue = 0, alpha = 0; // the mask colour
    };

    // All the work is done here. A missing image or mask, or sizes that differ, are
    // logged and give no pieces. With shadow_alpha above 0 every piece gets a shadow
    // whose alpha is shadow_alpha * (the picture's alpha) / 256.
    ImageCutterByMask(std::shared_ptr<fw::MemoryImage> image, std::shared_ptr<fw::MemoryImage> mask,
                      int shadow_alpha);

    const std::vector<Piece>& pieces() const { return m_pieces; }
    // One per mask pixel (x + y * width): the 1-based number of the piece that owns it.
    const std::vector<std::int32_t>& labels() const { return m_labels; }

private:
    // A region found by the fill, before the pieces are numbered.
    struct Region {
        std::uint32_t colour;
        int left, top, right, bottom;
        int first_x, first_y; // its topmost pixel in its leftmost column
    };
    void fill_region(int x, int y, std::int32_t id);
    void number_pieces();
    void copy_pieces();

    std::shared_ptr<fw::MemoryImage> m_image;
    std::shared_ptr<fw::MemoryImage> m_mask;
    int m_shadow_alpha = 0;
    int m_width = 0, m_height = 0;
    std::vector<Piece> m_pieces;
    std::vector<std::int32_t> m_labels;
    std::vector<math::Point2I> m_stack;
    std::vector<Region> m_regions;
};

} // namespace korvo::game::minigames
