#pragma once
// The Direct3D-9-shaped vocabulary the device layer's headers name: the scalar
// types, the state and format enumerations (opaque here), the records and the
// interfaces, declared but not defined. Sources that use their values or
// members include "platform/d3d9/d3d9.h"; korvo::g::d3d code says D3DFORMAT,
// IDirect3DDevice9 and so on.
#include <cstdint>
#include <memory>

struct SDL_Window;

namespace platform::d3d9 {

using DWORD = uint32_t;
using UINT = uint32_t;
using ULONG = uint32_t;
using LONG = int32_t;
using BOOL = int32_t;
using HRESULT = int32_t;
using D3DCOLOR = uint32_t;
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

namespace korvo::g::d3d {
using namespace ::platform::d3d9;

// A record of the platform held by value in a type whose header only names
// it: zero-initialised, copied by value. Code that makes, copies or destroys
// the holder includes the record's definition.
template <class T>
class Held {
public:
    Held() : m_p(new T{}) {}
    Held(const Held& o) : m_p(new T(*o.m_p)) {}
    Held& operator=(const Held& o)
    {
        *m_p = *o.m_p;
        return *this;
    }
    Held& operator=(const T& v)
    {
        *m_p = v;
        return *this;
    }
    ~Held() { delete m_p; }
    T& operator*() { return *m_p; }
    const T& operator*() const { return *m_p; }
    T* operator->() { return m_p; }
    const T* operator->() const { return m_p; }
    T* get() { return m_p; }
    const T* get() const { return m_p; }

private:
    T* m_p;
};

} // namespace korvo::g::d3d
