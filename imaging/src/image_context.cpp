/*
 * Creates the operation objects that are run on images. Each comes from new, and the caller hands
 * it back through release_op once it has run, also when it threw, as Image::fill does.
 */
#include "k/g/raster_ops.h"

namespace korvo::g {

ImageContext& ImageContext::instance()
{
    // Built on first use, and only once even if several threads arrive together.
    static ImageContext context;
    return context;
}

UOpFillStd* ImageContext::u_op_fill_std_new(std::uint32_t colour) { return new UOpFillStd(colour); }
UOpHLineStd* ImageContext::u_op_h_line_new(std::int32_t colour, math::Point2I start, std::int32_t length,
                                           std::uint32_t pattern)
{
    return new UOpHLineStd(colour, start, length, pattern);
}

UOpVLineStd* ImageContext::u_op_v_line_new(std::int32_t colour, math::Point2I start, std::int32_t length,
                                           std::uint32_t pattern)
{
    return new UOpVLineStd(colour, start, length, pattern);
}

UOpLineStd* ImageContext::u_op_line_std_new(std::int32_t colour, const math::SegmentF& segment, std::uint32_t extra)
{
    return new UOpLineStd(colour, segment, extra);
}

OpAssignStd* ImageContext::op_assign_std_new() { return new OpAssignStd; }
OpDrawStd* ImageContext::op_draw_std_new() { return new OpDrawStd; }
BOpAlphaK* ImageContext::b_op_alpha_k_new(std::uint32_t k) { return new BOpAlphaK(k); }

} // namespace korvo::g
