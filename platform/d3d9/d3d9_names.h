#pragma once
// The names of the Direct3D-9-shaped interface without their definitions (d3d9.h gives
// those): the scalar types, and the enumerations, records and interfaces that headers
// above it name. The scalar types live only here, so that a header that names the
// interface and one that defines it can never disagree on them.
#include <cstdint>

struct SDL_Window;

namespace platform::d3d9 {

using DWORD = uint32_t;
using UINT = uint32_t;
using ULONG = uint32_t;
using LONG = int32_t;
using BOOL = int32_t;
using HRESULT = int32_t;
using D3DCOLOR = uint32_t;
// The window a device draws into: an SDL window made with SDL_WINDOW_OPENGL.
using HWND = SDL_Window*;

enum D3DFORMAT : DWORD;
enum D3DRESOURCETYPE : DWORD;
enum D3DPOOL : DWORD;
enum D3DDEVTYPE : DWORD;
enum D3DMULTISAMPLE_TYPE : DWORD;
enum D3DPRIMITIVETYPE : DWORD;
enum D3DTRANSFORMSTATETYPE : DWORD;
enum D3DRENDERSTATETYPE : DWORD;
enum D3DTEXTURESTAGESTATETYPE : DWORD;
enum D3DSAMPLERSTATETYPE : DWORD;

struct RECT;
struct D3DRECT;
struct D3DLOCKED_RECT;
struct D3DVIEWPORT9;
struct D3DMATRIX;
struct PALETTEENTRY;
struct D3DDISPLAYMODE;
struct D3DADAPTER_IDENTIFIER9;
struct D3DSURFACE_DESC;
struct D3DPRESENT_PARAMETERS;
struct D3DCAPS9;

class IDirect3D9;
class IDirect3DDevice9;
class IDirect3DBaseTexture9;
class IDirect3DTexture9;
class IDirect3DSurface9;
class IDirect3DVertexBuffer9;
class IDirect3DVertexShader9;
class IDirect3DPixelShader9;

} // namespace platform::d3d9
