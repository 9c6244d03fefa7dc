#pragma once
// Raster operations of the software image. An operation is a small object made by the one
// ImageContext and applied to an image, which calls the entry of the operation that belongs
// to its pixel format. Operations with a source do this twice: the entry for the
// destination's format builds the implementation for that format and applies it to the
// source, whose entry for its own format runs the loop of that (destination, source) pair.
#include <cstdint>

#include "k/g/image.h"
#include "k/math/line.h"
#include "k/math/vector2.h"

namespace korvo::g {

// Every entry takes one int that the dispatch passes as 0 and no entry reads.
struct Op {
    virtual ~Op() = default;
    virtual void visit_palettised(int) {}
    virtual void visit_fmt12(int) {}
    virtual void visit_fmt9(int) {}
    virtual void visit_fmt10(int) {}
    virtual void visit_fmt11(int) {}
    virtual void visit_rgbx4444(int) {}
    virtual void visit_rgba4444(int) {}
    virtual void visit_rgbx5551(int) {}
    virtual void visit_rgba5551(int) {}
    virtual void visit_rgb565(int) {}
    virtual void visit_rgb888(int) {}
    virtual void visit_rgba8888(int) {}
    virtual void visit_rgbx8888(int) {}

    // The rectangle on image the operation works on (for operations with a source: the
    // destination rectangle, whose corner only is read); null means the whole image.
    const Rect* rect = nullptr;
    Image* image = nullptr;
};

// Operations with a source.
struct BOp : Op {
    Image* src = nullptr;
    const Rect* src_rect = nullptr;
};

// Operations on one image.
struct UOp : Op {};

// Throws korvo::Exception "NOT IMPLEMENTED".
[[noreturn]] void op_not_implemented();

// Copy with format conversion; a keyed source leaves the destination where it matches.
struct OpAssignStd : BOp {
    void visit_palettised(int) override;
    void visit_fmt9(int) override;
    void visit_rgbx4444(int) override;
    void visit_rgba4444(int) override;
    void visit_rgbx5551(int) override;
    void visit_rgba5551(int) override;
    void visit_rgb565(int) override;
    void visit_rgb888(int) override;
    void visit_rgba8888(int) override;
    void visit_rgbx8888(int) override;
};

// Draws each source pixel over the destination by its own alpha, after the key test.
struct OpDrawStd : BOp {
    void visit_palettised(int) override;
    void visit_fmt9(int) override;
    void visit_rgbx4444(int) override;
    void visit_rgba4444(int) override;
    void visit_rgbx5551(int) override;
    void visit_rgba5551(int) override;
    void visit_rgb565(int) override;
    void visit_rgb888(int) override;
    void visit_rgba8888(int) override;
    void visit_rgbx8888(int) override;
};

// Mixes the source over the destination with one constant opacity k, 0 to 255.
struct BOpAlphaK : BOp {
    explicit BOpAlphaK(std::uint32_t opacity = 0) : k(opacity) {}
    void visit_palettised(int) override;
    void visit_fmt12(int) override;
    void visit_fmt9(int) override;
    void visit_fmt10(int) override;
    void visit_fmt11(int) override;
    void visit_rgbx4444(int) override;
    void visit_rgba4444(int) override;
    void visit_rgbx5551(int) override;
    void visit_rgba5551(int) override;
    void visit_rgb565(int) override;
    void visit_rgb888(int) override;
    void visit_rgba8888(int) override;
    void visit_rgbx8888(int) override;

    std::uint32_t k;
};

// The entries that throw for a palettised image and the formats without channels, shared
// by the one-image operations.
struct UOpColourOnly : UOp {
    void visit_palettised(int) override;
    void visit_fmt12(int) override;
    void visit_fmt9(int) override;
    void visit_fmt10(int) override;
    void visit_fmt11(int) override;
};

// Writes one raw pixel value of the image's format into every pixel of rect.
struct UOpFillStd : UOpColourOnly {
    explicit UOpFillStd(std::uint32_t value = 0) : colour(value) {}
    void visit_rgbx4444(int) override;
    void visit_rgba4444(int) override;
    void visit_rgbx5551(int) override;
    void visit_rgba5551(int) override;
    void visit_rgb565(int) override;
    void visit_rgb888(int) override;
    void visit_rgba8888(int) override;
    void visit_rgbx8888(int) override;

    std::uint32_t colour;
};

// A line along one axis of |length| + 1 pixels from start, drawn where the 32-bit dash
// pattern has a bit set (bit 0 at the start point), clipped to rect. The axis is the
// operation's type, UOpHLineStd or UOpVLineStd, each with its own factory and entries.
struct UOpAxisLine : UOpColourOnly {
    UOpAxisLine(std::int32_t value, math::Point2I from, std::int32_t n, std::uint32_t dashes)
        : colour(value), start(from), length(n), pattern(dashes)
    {
    }

    std::int32_t colour;
    math::Point2I start;
    std::int32_t length;
    std::uint32_t pattern;
};

// Along x.
struct UOpHLineStd : UOpAxisLine {
    using UOpAxisLine::UOpAxisLine;
    void visit_rgbx4444(int) override;
    void visit_rgba4444(int) override;
    void visit_rgbx5551(int) override;
    void visit_rgba5551(int) override;
    void visit_rgb565(int) override;
    void visit_rgb888(int) override;
    void visit_rgba8888(int) override;
    void visit_rgbx8888(int) override;
};

// Along y.
struct UOpVLineStd : UOpAxisLine {
    using UOpAxisLine::UOpAxisLine;
    void visit_rgbx4444(int) override;
    void visit_rgba4444(int) override;
    void visit_rgbx5551(int) override;
    void visit_rgba5551(int) override;
    void visit_rgb565(int) override;
    void visit_rgb888(int) override;
    void visit_rgba8888(int) override;
    void visit_rgbx8888(int) override;
};

// A solid line between two points given in floating point, clipped to rect.
struct UOpLineStd : UOpColourOnly {
    UOpLineStd(std::int32_t value, const math::SegmentF& line, std::uint32_t extra)
        : colour(value), segment(line), reserved(extra) {}
    void visit_rgbx4444(int) override;
    void visit_rgba4444(int) override;
    void visit_rgbx5551(int) override;
    void visit_rgba5551(int) override;
    void visit_rgb565(int) override;
    void visit_rgb888(int) override;
    void visit_rgba8888(int) override;
    void visit_rgbx8888(int) override;

    std::int32_t colour;
    math::SegmentF segment;
    std::uint32_t reserved; // stored for the caller; drawing never reads it
};

// The one factory of raster operations; every image's image_context answers it. It holds
// nothing. Each factory answers a new operation that the caller fills, applies and hands
// back to release_op.
class ImageContext {
public:
    virtual ~ImageContext() = default;
    virtual void* reserved_identity(void* argument) { return argument; }
    virtual void reserved_nothing(void*, void*) {}
    virtual UOpFillStd* u_op_fill_std_new(std::uint32_t colour);
    virtual UOpHLineStd* u_op_h_line_new(std::int32_t colour, math::Point2I start, std::int32_t length,
                                         std::uint32_t pattern);
    virtual UOpVLineStd* u_op_v_line_new(std::int32_t colour, math::Point2I start, std::int32_t length,
                                         std::uint32_t pattern);
    virtual UOpLineStd* u_op_line_std_new(std::int32_t colour, const math::SegmentF& segment, std::uint32_t extra);
    virtual OpAssignStd* op_assign_std_new();
    virtual OpDrawStd* op_draw_std_new();
    virtual BOpAlphaK* b_op_alpha_k_new(std::uint32_t k);

    // Destroys an operation; null is ignored.
    void release_op(Op* op) { delete op; }

    static ImageContext& instance();
};

} // namespace korvo::g
