#pragma once
// Images that draw through the renderer: a memory image whose drawing calls go
// to the device, and the back buffer as an image, stretched onto the window or
// letterboxed when the logical size differs from the window's.
#include "imaging/images/memory_image.h"

namespace platform::d3d9 {
class IDirect3DSurface9;
}
namespace korvo::g::d3d {
class Device;
}

namespace fw {

class D3DInterface;

// Where the device drew before an image redirected it: render target 0, the
// depth-stencil surface and the viewport, put back as they were when the image's
// drawing ends (the viewport of a letterboxed frame's off-screen picture is not
// the client area's).
class SavedTarget {
public:
    SavedTarget() = default;
    SavedTarget(const SavedTarget&) = delete;
    SavedTarget& operator=(const SavedTarget&) = delete;
    ~SavedTarget() { drop(); }

    void save(korvo::g::d3d::Device& device);
    // Sets the saved surfaces and viewport again and drops the handles.
    void restore(korvo::g::d3d::Device& device);
    void drop();

private:
    platform::d3d9::IDirect3DSurface9* m_target = nullptr;
    platform::d3d9::IDirect3DSurface9* m_depth = nullptr;
    uint32_t m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    float m_min_z = 0.0f, m_max_z = 1.0f;
    bool m_saved = false;
};

// The drawing calls shared by the renderer's image kinds.
template <class Base>
class RendererDrawn : public Base {
public:
    template <class... Args>
    explicit RendererDrawn(D3DInterface* renderer, Args&&... args) : Base(std::forward<Args>(args)...),
                                                                     m_renderer(renderer)
    {
    }
    void FillRect(const Rect& rect, const DrawState& state) override;
    void DrawLine(float x1, float y1, float x2, float y2, const DrawState& state) override;
    void Blt(Image* source, float x, float y, const Rect& src, const DrawState& state, bool mirror) override;
    void StretchBlt(Image* source, const Rect& dest, const Rect& src, const DrawState& state, bool mirror) override;
    void BltTrianglesTex(Image* source, const TriVertex (*triangles)[3], int count, const DrawState& state) override;
    void BltTrianglesTex3D(Image* source, const TriVertex (*triangles)[3], int count, const DrawState& state) override;
    bool FillPolygon(const float (*points)[2], int count, const DrawState& state) override;
    D3DInterface* renderer() const { return m_renderer; }

protected:
    D3DInterface* m_renderer;
};

class D3DImage : public RendererDrawn<MemoryImage> {
public:
    explicit D3DImage(D3DInterface* renderer) : RendererDrawn(renderer) {}
};

class D3dScreenImage : public RendererDrawn<Image> {
public:
    explicit D3dScreenImage(D3DInterface* renderer) : RendererDrawn(renderer) {}
    ~D3dScreenImage() override;

    // The logical size; computes where it lands in the client area.
    bool Create(int width, int height) override;
    bool is_screen() const override { return true; }
    // Rendered in software into an image of the spans' bounding box, which is
    // then drawn in white at the box's place with the state's draw mode.
    void FillScanLinesWithCoverage(const Span* spans, int count, const DrawState& state, const uint8_t* coverage,
                                   int cover_x, int cover_y, int cover_width, int cover_height) override;
    void begin_draw() override;
    void end_draw() override;
    // Stretches the off-screen picture into the presentation rectangle (end of frame).
    void end_of_frame_copy();
    void release_device_resources();

    const Rect& presentation_rect() const { return m_presentation; }
    bool has_off_screen() const { return m_off_screen != nullptr; }

private:
    Rect m_presentation;
    platform::d3d9::IDirect3DTexture9* m_off_screen = nullptr;
    platform::d3d9::IDirect3DSurface9* m_off_surface = nullptr;
    SavedTarget m_saved;
    int m_client_width = 0, m_client_height = 0;
};

// Where a logical screen of a × b lands in a client area of c × d: the whole area
// when the aspects are within 0.2 of each other, else scaled to fit and centred.
Rect presentation_rect(int a, int b, int c, int d);

} // namespace fw

namespace fw {

// A render-target image: a drawing context on it renders into a device texture,
// and its pixels are read back on demand. Writes through a lock go back to the
// texture when the lock ends.
class RTImage : public D3DImage {
public:
    RTImage();
    explicit RTImage(D3DInterface* renderer);
    ~RTImage() override;

    bool Create(int width, int height) override;
    bool is_ready() const override { return m_texture != nullptr; }
    platform::d3d9::IDirect3DTexture9* render_texture() const override { return m_texture; }
    void begin_draw() override;
    void end_draw() override;
    void do_lock(Lock& lock, const Rect& rect, int32_t mode) override;
    void do_unlock(Lock& lock) override;
    Color do_get_pixel(int x, int y) override { return Image::do_get_pixel(x, y); }
    // The rendered pixels, read back into the image's bits.
    std::uint32_t* read_back_bits();
    // Releases the device objects (before a reset); the next begin_draw makes them again.
    virtual void cleanup();
    // The renderer is going: the device objects go, and the target draws nothing after.
    void renderer_gone();

private:
    bool device_ready() const;

    platform::d3d9::IDirect3DTexture9* m_texture = nullptr;
    platform::d3d9::IDirect3DTexture9* m_read_back = nullptr;
    platform::d3d9::IDirect3DSurface9* m_read_surface = nullptr;
    platform::d3d9::IDirect3DSurface9* m_target = nullptr;
    SavedTarget m_saved;
    uint32_t m_saved_states[3] = {0, 0, 0};
};

} // namespace fw
