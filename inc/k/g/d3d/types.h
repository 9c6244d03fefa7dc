#pragma once
// The Direct3D-9-shaped interface of the platform layer, as the device layer
// names it: korvo::g::d3d code says D3DFORMAT, IDirect3DDevice9 and so on.
#include "platform/d3d9/d3d9.h"

namespace korvo::g::d3d {
using namespace ::platform::d3d9;
} // namespace korvo::g::d3d
