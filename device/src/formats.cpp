// Names, sizes and software pixel formats of the Direct3D formats.
#include "platform/d3d9/d3d9.h"
#include "k/g/d3d/d3d.h"

#include "k/exception.h"

#include <cstdio>

namespace korvo::g::d3d {

// A format without a name comes back as its decimal number in one static buffer. That text is
// valid only until the next unnamed format is asked for, so a caller that keeps it must copy it.
const char* format_name(D3DFORMAT format)
{
// Builds the case label and the returned text from one name, so the two can't differ. A8, P8 and
// L8 are written out because their text isn't the plain name.
#define KORVO_FMT(name) \
    case D3DFMT_##name: return "D3DFMT_" #name;
    switch (format) {
    KORVO_FMT(UNKNOWN) KORVO_FMT(R8G8B8) KORVO_FMT(A8R8G8B8) KORVO_FMT(X8R8G8B8) KORVO_FMT(R5G6B5)
    KORVO_FMT(X1R5G5B5) KORVO_FMT(A1R5G5B5) KORVO_FMT(A4R4G4B4) KORVO_FMT(R3G3B2) KORVO_FMT(A8R3G3B2)
    KORVO_FMT(X4R4G4B4) KORVO_FMT(A2B10G10R10) KORVO_FMT(A8B8G8R8) KORVO_FMT(X8B8G8R8) KORVO_FMT(G16R16)
    KORVO_FMT(A2R10G10B10) KORVO_FMT(A16B16G16R16) KORVO_FMT(A8P8) KORVO_FMT(A8L8) KORVO_FMT(A4L4)
    KORVO_FMT(V8U8) KORVO_FMT(L6V5U5) KORVO_FMT(X8L8V8U8) KORVO_FMT(Q8W8V8U8) KORVO_FMT(V16U16)
    KORVO_FMT(A2W10V10U10) KORVO_FMT(UYVY) KORVO_FMT(R8G8_B8G8) KORVO_FMT(YUY2) KORVO_FMT(G8R8_G8B8)
    KORVO_FMT(DXT1) KORVO_FMT(DXT2) KORVO_FMT(DXT3) KORVO_FMT(DXT4) KORVO_FMT(DXT5)
    KORVO_FMT(D16_LOCKABLE) KORVO_FMT(D32) KORVO_FMT(D15S1) KORVO_FMT(D24S8) KORVO_FMT(D24X8)
    KORVO_FMT(D24X4S4) KORVO_FMT(D16) KORVO_FMT(L16) KORVO_FMT(D32F_LOCKABLE) KORVO_FMT(D24FS8)
    KORVO_FMT(VERTEXDATA) KORVO_FMT(INDEX16) KORVO_FMT(INDEX32) KORVO_FMT(Q16W16V16U16)
    KORVO_FMT(MULTI2_ARGB8) KORVO_FMT(R16F) KORVO_FMT(G16R16F) KORVO_FMT(A16B16G16R16F) KORVO_FMT(R32F)
    KORVO_FMT(G32R32F) KORVO_FMT(A32B32G32R32F) KORVO_FMT(CxV8U8)
    // These three names carry a trailing blank, as the trace files always showed them.
    case D3DFMT_A8: return "D3DFMT_A8 ";
    case D3DFMT_P8: return "D3DFMT_P8 ";
    case D3DFMT_L8: return "D3DFMT_L8 ";
    default: break;
    }
#undef KORVO_FMT
    // The largest 32-bit number, 4294967295, needs 10 digits and a terminator, so 16 bytes are
    // enough.
    static char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%u", unsigned(format));
    return buffer;
}

// Bytes per pixel, which Texture::byte_size multiplies by width and height. DXT2 to DXT5 store 16
// bytes for a block of 4 by 4 pixels, which is 1 each; DXT1 needs half of that and is rounded up
// to 1. Formats not listed, such as the floating-point ones, raise an exception.
int n_bytes(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_A2B10G10R10: case D3DFMT_G16R16:
    case D3DFMT_X8L8V8U8: case D3DFMT_Q8W8V8U8: case D3DFMT_V16U16: case D3DFMT_A2W10V10U10:
    case D3DFMT_D32: case D3DFMT_D24S8: case D3DFMT_D24X8: case D3DFMT_D24X4S4: case D3DFMT_INDEX32:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2: case D3DFMT_X4R4G4B4: case D3DFMT_A8P8: case D3DFMT_A8L8: case D3DFMT_V8U8:
    case D3DFMT_L6V5U5: case D3DFMT_D16_LOCKABLE: case D3DFMT_D15S1: case D3DFMT_D16: case D3DFMT_INDEX16:
        return 2;
    case D3DFMT_R3G3B2: case D3DFMT_A8: case D3DFMT_P8: case D3DFMT_L8: case D3DFMT_A4L4:
    case D3DFMT_DXT1: case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5:
        return 1;
    default:
        break;
    }
    // No return follows, so control must not come back from raise.
    const SourceLocation where{"src/d3d/d3d", __LINE__, "korvo::g::d3d::n_bytes"};
    raise(where, Exception("d3d::n_bytes(unknown format)"));
}

// Gives the code from which Surface and Texture build their PelFmt. Formats without a counterpart,
// among them the depth formats, A8 and L8, give 0.
int pel_fmt_code(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_R8G8B8: return 1;
    case D3DFMT_X8R8G8B8: return 2;
    case D3DFMT_A8R8G8B8: return 3;
    case D3DFMT_R5G6B5: return 4;
    case D3DFMT_X1R5G5B5: return 5;
    case D3DFMT_A1R5G5B5: return 6;
    case D3DFMT_X4R4G4B4: return 7;
    case D3DFMT_A4R4G4B4: return 8;
    case D3DFMT_P8: return 9;
    // Compressed formats borrow the code of an uncompressed one: DXT1 that of A1R5G5B5, the others
    // that of A8R8G8B8.
    case D3DFMT_DXT1: return 6;
    case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5: return 3;
    default: return 0;
    }
}

} // namespace korvo::g::d3d
