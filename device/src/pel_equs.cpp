// The supported format the device uses in place of a wanted one, per use.
#include "platform/d3d9/d3d9.h"
#include "k/g/d3d/device.h"

#include <utility>
#include <vector>

namespace korvo::g::d3d {

namespace {

// One row of a substitution table. The order of tried is the order of preference, because
// update_pel_equs takes the first format that the adapter accepts.
struct Candidates {
    D3DFORMAT wanted;
    std::vector<D3DFORMAT> tried; // the wanted format first
};

// Built once, on the first call, and then shared. Uncompressed formats with alpha are replaced
// only by others with alpha, while the DXT rows end in formats without it. The bump formats (V8U8
// and its relatives) stay among themselves, since colour formats can't hold their signed values. A
// row with a single entry, such as A8 or L8, has no substitute: the device either supports it or
// the result is D3DFMT_UNKNOWN.
const std::vector<Candidates>& colour_candidates()
{
    static const std::vector<Candidates> table = {
        {D3DFMT_R8G8B8, {D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}},
        {D3DFMT_A8R8G8B8, {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A8R3G3B2, D3DFMT_A2B10G10R10, D3DFMT_A1R5G5B5}},
        {D3DFMT_X8R8G8B8, {D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}},
        {D3DFMT_R5G6B5, {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_R8G8B8, D3DFMT_X8R8G8B8}},
        {D3DFMT_X1R5G5B5, {D3DFMT_X1R5G5B5, D3DFMT_R5G6B5, D3DFMT_X4R4G4B4, D3DFMT_R8G8B8, D3DFMT_X8R8G8B8}},
        {D3DFMT_A1R5G5B5, {D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_A8R3G3B2, D3DFMT_A2B10G10R10}},
        {D3DFMT_A4R4G4B4, {D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_A8R3G3B2, D3DFMT_A2B10G10R10, D3DFMT_A1R5G5B5}},
        {D3DFMT_R3G3B2,
         {D3DFMT_R3G3B2, D3DFMT_X4R4G4B4, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5, D3DFMT_R8G8B8, D3DFMT_X8R8G8B8}},
        {D3DFMT_A8, {D3DFMT_A8}},
        {D3DFMT_A8R3G3B2, {D3DFMT_A8R3G3B2, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A2B10G10R10, D3DFMT_A1R5G5B5}},
        {D3DFMT_X4R4G4B4,
         {D3DFMT_X4R4G4B4, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5, D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R3G3B2}},
        {D3DFMT_A2B10G10R10, {D3DFMT_A2B10G10R10, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5}},
        {D3DFMT_G16R16, {D3DFMT_G16R16, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8}},
        {D3DFMT_A8P8, {D3DFMT_A8P8, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5}},
        {D3DFMT_P8, {D3DFMT_P8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}},
        {D3DFMT_L8, {D3DFMT_L8}},
        {D3DFMT_A8L8, {D3DFMT_A8L8, D3DFMT_A4L4}},
        {D3DFMT_A4L4, {D3DFMT_A4L4, D3DFMT_A8L8}},
        {D3DFMT_V8U8, {D3DFMT_V8U8, D3DFMT_V16U16, D3DFMT_Q8W8V8U8}},
        {D3DFMT_L6V5U5, {D3DFMT_L6V5U5, D3DFMT_X8L8V8U8}},
        {D3DFMT_X8L8V8U8, {D3DFMT_X8L8V8U8, D3DFMT_L6V5U5}},
        {D3DFMT_Q8W8V8U8, {D3DFMT_Q8W8V8U8}},
        {D3DFMT_V16U16, {D3DFMT_V16U16, D3DFMT_V8U8, D3DFMT_Q8W8V8U8}},
        {D3DFMT_A2W10V10U10, {D3DFMT_A2W10V10U10}},
        {D3DFMT_UYVY, {D3DFMT_UYVY}},
        {D3DFMT_YUY2, {D3DFMT_YUY2}},
        {D3DFMT_DXT1,
         {D3DFMT_DXT1, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_X8R8G8B8}},
        {D3DFMT_DXT2, {D3DFMT_DXT2, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_X1R5G5B5, D3DFMT_X8R8G8B8}},
        {D3DFMT_DXT3, {D3DFMT_DXT3, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_X1R5G5B5, D3DFMT_X8R8G8B8}},
        {D3DFMT_DXT4, {D3DFMT_DXT4, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_X1R5G5B5, D3DFMT_X8R8G8B8}},
        {D3DFMT_DXT5, {D3DFMT_DXT5, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_X1R5G5B5, D3DFMT_X8R8G8B8}},
    };
    return table;
}

// Vertex and index data have a fixed layout, so no other format may stand in for them.
const std::vector<Candidates>& data_candidates()
{
    static const std::vector<Candidates> table = {
        {D3DFMT_VERTEXDATA, {D3DFMT_VERTEXDATA}},
        {D3DFMT_INDEX16, {D3DFMT_INDEX16}},
        {D3DFMT_INDEX32, {D3DFMT_INDEX32}},
    };
    return table;
}

// Used in place of the colour table for depth-stencil uses. D15S1, D24S8 and D24X4S4 are replaced
// only by formats that also have stencil bits, while D32, D24X8 and D16 may end up with a format
// that has them without needing them.
const std::vector<Candidates>& depth_candidates()
{
    static const std::vector<Candidates> table = {
        {D3DFMT_D16_LOCKABLE, {D3DFMT_D16_LOCKABLE}},
        {D3DFMT_D32, {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D16, D3DFMT_D15S1}},
        {D3DFMT_D15S1, {D3DFMT_D15S1, D3DFMT_D24X4S4, D3DFMT_D24S8}},
        {D3DFMT_D24S8, {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D15S1}},
        {D3DFMT_D24X8, {D3DFMT_D24X8, D3DFMT_D32, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D16, D3DFMT_D15S1}},
        {D3DFMT_D24X4S4, {D3DFMT_D24X4S4, D3DFMT_D24S8, D3DFMT_D15S1}},
        {D3DFMT_D16, {D3DFMT_D16, D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D15S1}},
    };
    return table;
}

} // namespace

// Fills, for each use, a map from the wanted format to the one to create. The answers depend on
// the adapter, device kind and format of the back buffer, so nothing can be worked out before
// there is one, and the maps must be built again when it changes.
void Device::update_pel_equs()
{
    if (!m_back_buffer)
        return;
    // Ties a map in the back buffer's caps to the resource type and usage that the support check
    // is asked about.
    struct UseOf {
        BackBufferCaps::Use use;
        D3DRESOURCETYPE type;
        DWORD usage;
    };
    // Volume textures have only the plain use, without a render target or depth-stencil variant.
    static constexpr UseOf uses[] = {
        {BackBufferCaps::texture, D3DRTYPE_TEXTURE, 0},
        {BackBufferCaps::texture_rt, D3DRTYPE_TEXTURE, D3DUSAGE_RENDERTARGET},
        {BackBufferCaps::texture_ds, D3DRTYPE_TEXTURE, D3DUSAGE_DEPTHSTENCIL},
        {BackBufferCaps::cube, D3DRTYPE_CUBETEXTURE, 0},
        {BackBufferCaps::cube_rt, D3DRTYPE_CUBETEXTURE, D3DUSAGE_RENDERTARGET},
        {BackBufferCaps::cube_ds, D3DRTYPE_CUBETEXTURE, D3DUSAGE_DEPTHSTENCIL},
        {BackBufferCaps::volume, D3DRTYPE_VOLUMETEXTURE, 0},
    };
    const BackBufferCaps& bb = *m_back_buffer;
    for (const UseOf& u : uses) {
        // Requested formats in increasing order of their number: the map's own order.
        PelEquMap map;
        auto fill = [&](const std::vector<Candidates>& table) {
            for (const Candidates& c : table) {
                // Stays D3DFMT_UNKNOWN when no candidate is supported, and is stored all the same,
                // so a wanted format in the table has an entry. If the adapter refuses R8G8B8 but
                // accepts X8R8G8B8, the entry for R8G8B8 becomes X8R8G8B8 and the 16-bit formats
                // aren't asked about.
                D3DFORMAT chosen = D3DFMT_UNKNOWN;
                for (D3DFORMAT f : c.tried) {
                    if (check_device_format(bb.adapter, bb.kind, bb.format, u.usage, u.type, f)) {
                        chosen = f;
                        break;
                    }
                }
                map[c.wanted] = chosen;
            }
        };
        // A depth-stencil map holds no colour formats and the other maps hold no depth formats.
        fill((u.usage & D3DUSAGE_DEPTHSTENCIL) ? depth_candidates() : colour_candidates());
        fill(data_candidates());
        // Replaces the whole earlier map, so no answer for a former back buffer stays behind.
        m_back_buffer->pel_equs[u.use] = std::move(map);
    }
}

} // namespace korvo::g::d3d
