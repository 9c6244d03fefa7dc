#pragma once
// A Direct3D surface as a software image: locking it locks the surface, so the
// software image operations read and write render targets and texture levels.
#include "k/g/d3d/types.h"
#include "k/g/image.h"

namespace korvo::g::d3d {

class Surface : public korvo::g::Image {
public:
    // Takes over the surface's reference (null is allowed). Without a format the
    // software format of the surface's Direct3D format is used.
    explicit Surface(IDirect3DSurface9* surface, const PelFmt* format = nullptr);
    ~Surface() override;

    // The pixels belong to Direct3D: nothing to allocate, free or clone.
    korvo::g::Image* clone() override { return nullptr; }
    void allocate() override {}
    void free() override {}
    void do_lock(Lock& lock, const Rect* rect, int mode) override;
    void do_unlock(Lock& lock) override;

    IDirect3DSurface9* surface() const { return m_surface; }
    D3DFORMAT d3d_format() const { return m_d3d_format; }
    DWORD usage() const { return m_usage; }

private:
    IDirect3DSurface9* m_surface;
    D3DFORMAT m_d3d_format{}; // unknown
    DWORD m_usage = 0;
};

} // namespace korvo::g::d3d
