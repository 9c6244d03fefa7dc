#pragma once
// The resampling kernels and their dispatchers. Kernels work on plain memory: first pixel
// and pitch of each side, and the two sizes (each 1 to 32767).
#include <cstdint>

#include "k/g/image.h"

namespace korvo::g {

// Point sampling of Bytes-sized pixels: each destination pixel copies the source pixel
// under the centre of its span.
template <int Bytes>
void point_resample(std::uint8_t* dst, int dst_pitch, int dst_width, int dst_height, const std::uint8_t* src,
                    int src_pitch, int src_width, int src_height);

// Area averaging of format F; the two flags choose wrapping edges per axis, Keyed the
// collector that leaves out the key pixel.
template <class F, bool WrapX, bool WrapY, bool Keyed>
void area_resample(std::uint8_t* dst, int dst_pitch, int dst_width, int dst_height, const std::uint8_t* src,
                   int src_pitch, int src_width, int src_height, std::uint32_t key);

void resample_dispatch(int width, int height, int mode, const Image::Lock& dst, const Image::Lock& src,
                       std::uint32_t key, const PelFmt& format, const Image& source);
void resample_dispatch_void(int width, int height, int mode, const Image::Lock& dst, const Image::Lock& src,
                            std::uint32_t key, const PelFmt& format, const Image& source);

} // namespace korvo::g
