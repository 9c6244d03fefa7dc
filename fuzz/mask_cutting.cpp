// Cutting a picture along a mask, finding the pipe pieces' joints on a marking mask, and
// drawing points from a mask, for masks of any colours and sizes: every pixel ends in
// exactly one piece, the pieces' pixels add up to the picture's, and every joint lies on
// its piece's edge.
#include <string_view>

#include "fuzz/support/fuzz_support.h"
#include "game/minigames/frame/image_cutter_by_mask.h"
#include "game/minigames/frame/mask_image.h"
#include "game/minigames/pipe_move/pipe_move_precompute.h"
#include "imaging/images/memory_image.h"

void fuzz_seeds(korvo::fuzz::Seeds& seeds)
{
    seeds.add("two colours", std::string_view("\x04\x03\x00\x01\x01\x00\x01\x00\x00\x01\x01\x00\x00\x01", 14));
    seeds.add("one pixel", std::string_view("\x01\x01\x05", 3));
    seeds.add("empty", std::string_view("\x00\x00", 2));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korvo;
    fuzz::init_once();
    if (size < 2)
        return 0;
    // Sides up to 64, the mask's pixels from a small palette so that regions form.
    const int width = data[0] % 65, height = data[1] % 65;
    static constexpr std::uint32_t palette[] = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0x00000000u,
                                                0xFFFFFFFFu, 0x80FF0000u, 0xFF7F7F80u, 0xFF808080u};
    auto mask = std::make_shared<fw::MemoryImage>(width, height);
    auto picture = std::make_shared<fw::MemoryImage>(width, height);
    for (int i = 0; i < width * height; ++i) {
        const std::uint8_t byte = 2 + std::size_t(i) < size ? data[2 + i] : 0;
        mask->GetBits()[i] = palette[byte % 8];
        picture->GetBits()[i] = fw::argb(byte, byte ^ 0x55u, 7, unsigned(i));
    }
    game::minigames::ImageCutterByMask cutter(picture, mask, size % 2 ? 128 : 0);
    std::size_t owned = 0;
    for (const auto& label : cutter.labels())
        fuzz::check(label >= 1 && std::size_t(label) <= cutter.pieces().size(), "a pixel no piece owns");
    for (std::size_t n = 0; n < cutter.pieces().size(); ++n) {
        const auto& piece = cutter.pieces()[n];
        for (int y = 0; y < piece.image->GetHeight(); ++y)
            for (int x = 0; x < piece.image->GetWidth(); ++x)
                if (cutter.labels()[std::size_t(piece.position.x + x) + std::size_t(piece.position.y + y) * width] ==
                    int(n + 1))
                    ++owned;
    }
    fuzz::check(owned == std::size_t(width) * std::size_t(height), "pieces that do not cover the picture once");

    // The same mask read as a pipe's marking, its colours as the joints: each piece is
    // searched for joints on the picture's other colours.
    for (const auto& piece : cutter.pieces()) {
        const std::uint32_t colour = fw::argb(unsigned(piece.alpha), unsigned(piece.red), unsigned(piece.green),
                                              unsigned(piece.blue));
        const pipe_move::FinderElementConnections finder(piece.image, piece.position, mask, colour, picture);
        for (const auto& joint : finder.joints()) {
            const int w = piece.image->GetWidth(), h = piece.image->GetHeight();
            fuzz::check(joint.p0.x >= 0 && joint.p0.y >= 0 && joint.p1.x < w && joint.p1.y < h,
                        "a joint outside its piece");
            fuzz::check(joint.normal.x * joint.normal.x + joint.normal.y * joint.normal.y == 1, "a joint without a side");
        }
    }

    game::minigames::MaskImage points;
    points.set(*mask);
    points.set_dist_min_between_rand_points(float(size % 5));
    for (int i = 0; i < 8; ++i) {
        const math::Point2I p = points.rand_point();
        fuzz::check(p.x >= 0 && p.y >= 0 && (width == 0 || p.x < width) && (height == 0 || p.y < height),
                    "a point outside the mask");
    }
    return 0;
}
