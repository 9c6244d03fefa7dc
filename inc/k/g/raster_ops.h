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

// The one factory of raster operations; every image's image_context answers it. It holds
// nothing. Each factory answers a new operation that the caller fills, applies and hands
// back to release_op.
class ImageContext {
public:
    virtual ~ImageContext() = default;
    virtual void* reserved_identity(void* argument) { return argument; }
    virtual void reserved_nothing(void*, void*) {}
    virtual UOpFillStd* u_op_fill_std_new(std::uint32_t colour);
    virtual OpAssignStd* op_assign_std_new();

    // Destroys an operation; null is ignored.
    void release_op(Op* op) { delete op; }

    static ImageContext& instance();
};

} // namespace korvo::g
