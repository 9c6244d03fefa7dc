/*
 * Builds the shared context on first use; its factories return heap-allocated operations that it
 * keeps no hold of.
 */
#include "k/g/raster_ops.h"

namespace korvo::g {

ImageContext& ImageContext::instance()
{
    static ImageContext context;
    return context;
}

UOpFillStd* ImageContext::u_op_fill_std_new(std::uint32_t colour) { return new UOpFillStd(colour); }
OpAssignStd* ImageContext::op_assign_std_new() { return new OpAssignStd; }

} // namespace korvo::g
