#pragma once
// The framework's renderer on the device layer: binds to the main window,
// creates the device, opens and closes frames and scene levels, applies a
// drawing context's states, keeps the device textures of framework images and
// draws images, rectangles, lines and textured triangles.
//
//   fw::D3DInterface renderer(&app);
//   renderer.init_window(window, true, 1024, 768);
//   { fw::Graphics g(renderer.screen_image()); g.DrawImage(image.get(), 0, 0); }
//   renderer.present(0);
#include "framework/context_states.h"
#include "imaging/images/image.h"
#include "imaging/images/memory_image.h"
#include "k/g/d3d/types.h"

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace korvo::g::d3d {
class Device;
template <class V>
class BatchRenderer;
struct _D3DTLVERTEX;
struct SpriteVertex;
} // namespace korvo::g::d3d

namespace fw {

class AppBase;
class BaseCursorDrawer;
class D3dScreenImage;
class Graphics;
class RTImage;

// The device textures of one memory image: a grid of pieces, each one texture.
class TextureData : public ImageTextureData {
public:
    struct Piece {
        platform::d3d9::IDirect3DTexture9* texture = nullptr;
        int32_t width = 0, height = 0;
    };
    ~TextureData() override;
    int32_t byte_size() const override { return m_total_bytes; }
    uint32_t pixel(int x, int y) override;

    // The piece holding (x, y); width and height are cut to the piece; u and v
    // are the piece's texture coordinates of the cut part.
    Piece* piece_at(int x, int y, int& width, int& height, float& u0, float& v0, float& u1, float& v1);
    void release_textures();

    std::vector<Piece> m_pieces;
    int32_t m_made_width = 0, m_made_height = 0;
    int32_t m_columns = 0, m_rows = 0;
    int32_t m_piece_width = 0, m_piece_height = 0;
    int32_t m_made_bits = -1;
    int32_t m_total_bytes = 0;
    float m_max_u = 0, m_max_v = 0;
    int32_t m_pixel_format = 0; // 0 none, 1 A8R8G8B8, 2 A4R4G4B4, 4 R5G6B5
    int32_t m_made_flags = 0;
    bool m_owns_pieces = true;
    // Every texel of every piece, the spare ones included, has alpha 255 (made from
    // bits of full alpha that fill the pieces).
    bool m_opaque = false;

    // The image in cells of clear_cell x clear_cell texels; a cell is clear when it and
    // the cells around it hold only texels of alpha 0, so that no texel a drawing of the
    // cell's area samples, filtered or not, shows anything. Only images large enough for
    // it to matter have cells (none: empty).
    static constexpr int clear_cell = 32;
    std::vector<uint8_t> m_clear_cells; // 1 where clear, row by row
    int32_t m_cell_columns = 0, m_cell_rows = 0;
    bool cell_clear(int column, int row) const
    {
        return m_clear_cells[size_t(row) * size_t(m_cell_columns) + size_t(column)] != 0;
    }
};

// Where a view lies in its root image's first texture piece: texture
// coordinate = offset + scale x view coordinate (0..1 over the view).
struct TextureRect {
    float ou = 0, ov = 0, ku = 1, kv = 1;
};
TextureRect first_piece_rect(const Image* view, const Rect& place, const TextureData& data);

// Piece sizes for an image side (the renderer's good-size rule).
void best_texture_dimensions(int& width, int& height, bool edge, bool pow2, int flags);

class D3DInterface {
public:
    explicit D3DInterface(AppBase* app);
    virtual ~D3DInterface();
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;

    // Binds to the window (its client size given by the caller) and makes the device.
    bool init_window(platform::d3d9::HWND window, bool windowed, int client_width, int client_height);
    bool init_d3d();
    void release_device();

    // Applies the context's states and opens the frame at its first drawing.
    bool pre_draw(const DrawState& state);
    bool apply_context_states(Graphics* g);
    void enter_scene();
    void leave_scene();
    // Draws the quads gathered so far (before any state, texture or target change).
    void flush();
    bool end_frame();
    // Closes the frame (the off-screen copy, the last scene level) without presenting it.
    void finish_frame();
    bool present(int32_t ignored = 0);
    // The custom cursor, drawn last in every presented frame; false when it was already held.
    bool set_cursor_drawer(std::shared_ptr<BaseCursorDrawer> drawer);
    bool set_cursor_image(std::shared_ptr<Image> image);
    void set_cursor_pos(int x, int y) { m_cursor_x = x; m_cursor_y = y; }
    // Logs a failed result with the text and the code's name; true for a failure.
    bool CheckDXError(platform::d3d9::HRESULT hr, const std::string& text);

    // Texture data of an image: made on first draw, refreshed when its bits change.
    bool create_image_texture(MemoryImage* image);
    void RemoveMemoryImage(MemoryImage* image);
    // A loaded image (loaded true) keeps its decoded pixels instead of packing them at
    // once, so that they never go through a pack and an unpack on their way to the
    // device: it waits loaded_image_wait_frames frame ends (its screen is usually about
    // to show it), whether a group's loader or the thread that draws decoded it. An
    // upload defers the packing of its pixels to the frame's end, after the frame is
    // presented. False for an image of another application: the caller packs at once.
    bool defer_purge(MemoryImage& image, bool loaded = false);
    // At a frame's end: packs the waiting images that are due, at most about
    // pack_bytes_per_frame of pixels at one frame's end (the rest wait for the next),
    // so that a screen's many uploads do not all pack behind one frame. Packing runs at
    // about 2 GB/s, so the share keeps it near a millisecond a frame: a level's first
    // frame uploads some 40 MB of pictures, which would otherwise hold up the frames
    // that follow it by several milliseconds each.
    void purge_deferred();
    std::size_t deferred_purge_count() const;
    static constexpr std::uint64_t loaded_image_wait_frames = 30;
    static constexpr std::size_t pack_bytes_per_frame = 2u << 20;
    void free_video_memory();
    void add_render_target(RTImage* image);
    void remove_render_target(RTImage* image);

    // ---- drawing (the destination is the device's current render target) ----
    void fill_rect(const Rect& rect, const DrawState& state);
    void draw_line(float x1, float y1, float x2, float y2, const DrawState& state);
    void fill_poly(const float (*points)[2], int count, const DrawState& state);
    // smooth_position samples linearly even at the source's own size, for a blit that
    // lies between pixels.
    void stretch_blt(Image* source, float x, float y, float width, float height, const Rect& src,
                     const DrawState& state, bool mirror, bool smooth_position = false);
    void draw_triangles_tex(Image* source, const TriVertex (*triangles)[3], int count, const DrawState& state);
    // Object-space triangles through the context's world, view, projection and texture matrices.
    void draw_triangles_tex_3d(Image* source, const TriVertex (*triangles)[3], int count, const DrawState& state);

    korvo::g::d3d::Device* device() const { return m_device.get(); }
    D3dScreenImage* screen_image() const { return m_screen.get(); }
    std::recursive_mutex& lock() const;
    int32_t refresh_rate() const { return m_refresh_rate; }
    int32_t frame_period() const { return m_frame_period; }
    const std::string& last_error() const { return m_last_error; }
    std::size_t image_count() const { return m_images.size(); }
    int32_t client_width() const { return m_client_width; }
    int32_t client_height() const { return m_client_height; }
    int32_t logical_width() const { return m_logical_width; }
    int32_t logical_height() const { return m_logical_height; }
    const Rect& presentation_rect() const { return m_presentation; }

    // The texture limits of the device.
    static int s_min_texture, s_max_texture_width, s_max_texture_height, s_max_aspect;
    static bool s_pow2;
    // Blits of images with clear cells draw around them (see TextureData::m_clear_cells).
    static bool s_draw_around_clear_cells;

private:
    void set_rs(platform::d3d9::D3DRENDERSTATETYPE s, platform::d3d9::DWORD v);
    void set_tss(platform::d3d9::DWORD stage, platform::d3d9::D3DTEXTURESTAGESTATETYPE t, platform::d3d9::DWORD v);
    void set_ss(platform::d3d9::DWORD s, platform::d3d9::D3DSAMPLERSTATETYPE t, platform::d3d9::DWORD v);
    void set_scissor(const platform::d3d9::RECT& r);
    // `blend`: whether the drawing blends (a textured one may not; see needs_blend).
    void apply_draw_state(const DrawState& state, bool textured, bool blend = true);
    // The source and destination blend of a drawing: its mode's, or its context's in the normal mode.
    static void blend_factors(const DrawState& state, platform::d3d9::DWORD& src, platform::d3d9::DWORD& dst);
    // Whether a fragment of alpha 0 leaves the target's colour and alpha as they
    // are, under these factors and the device's blend operations.
    bool blend_keeps_target_at_zero_alpha(platform::d3d9::DWORD src, platform::d3d9::DWORD dst) const;
    // Whether a texel of alpha 0 leaves the target as it is under the device's states
    // as they stand for this drawing.
    bool zero_alpha_keeps_target(const DrawState& state) const;
    // Whether a fragment of alpha 255 blends into the source's colour and alpha
    // exactly, under these factors and the device's blend operations.
    bool blend_takes_source_at_full_alpha(platform::d3d9::DWORD src, platform::d3d9::DWORD dst) const;
    // Whether a textured drawing blends. Where its texels and vertices all have
    // alpha 255 (`full_alpha`), the first stage keeps that alpha and no mask
    // follows, and the blend would take the source as it is, it writes its
    // fragments unblended: the same pixels, and the rasteriser neither reads nor
    // blends the target. Once a frame has blended a textured drawing it blends
    // until the frame ends, so a run that mixes such drawings with others stays
    // one draw.
    bool needs_blend(const DrawState& state, bool full_alpha) const;
    // The source blend for a render target drawn in opaque white.
    void take_premultiplied_source();
    bool m_blended_this_frame = false;
    void bind_texture(platform::d3d9::IDirect3DTexture9* texture);
    void create_direct3d_textures(MemoryImage* image, TextureData& data);
    // The texture data of a triangle source, with the draw states set; null draws nothing.
    // `full_alpha`: every vertex has alpha 255.
    TextureData* triangle_texture(Image* source, Rect& place, const DrawState& state, bool full_alpha);
    template <class V>
    void draw_pieces(TextureData& data, std::vector<V>& vertices, korvo::g::d3d::BatchRenderer<V>& batch);
    // The second stage: the context's mask, or off.
    bool apply_mask_stage(Graphics* g);

    AppBase* m_app;
    platform::d3d9::HWND m_window = nullptr;
    int32_t m_logical_width = 640, m_logical_height = 480;
    int32_t m_client_width = 0, m_client_height = 0;
    int32_t m_refresh_rate = 60;
    int32_t m_scene_depth = 0;
    int32_t m_frame_period = 16;
    Rect m_presentation;
    bool m_frame_begun = false;
    bool m_windowed = true;
    std::set<MemoryImage*> m_images;
    // Images waiting to be packed and the count of frame ends at which each is due.
    struct DeferredPurge {
        MemoryImage* image;
        std::uint64_t due;
    };
    std::vector<DeferredPurge> m_deferred_purges; // under lock()
    std::uint64_t m_frame_ends = 0;               // under lock()
    std::thread::id m_drawing_thread = std::this_thread::get_id();
    std::set<RTImage*> m_render_targets;
    std::unique_ptr<korvo::g::d3d::Device> m_device;
    std::unique_ptr<D3dScreenImage> m_screen;
    std::unique_ptr<korvo::g::d3d::BatchRenderer<korvo::g::d3d::_D3DTLVERTEX>> m_batch;
    // Screen-space triangles under a mask with one texture and one set of states go out as one draw.
    std::unique_ptr<korvo::g::d3d::BatchRenderer<korvo::g::d3d::_D3DTLVERTEX>> m_quads;
    // So do blits and unmasked triangles, in a smaller vertex; at most one of the two batches is open.
    std::unique_ptr<korvo::g::d3d::BatchRenderer<korvo::g::d3d::SpriteVertex>> m_sprites;
    // The context states last applied and the device's state serial right after:
    // while neither changes, applying them again would set nothing. The context's
    // fields are the caller's to write at any time, so they are compared with those
    // applied, as one block, before each drawing.
    //
    // A context that modulates the texture by the vertex colour has its first stage
    // take the texture alone while the vertices are all opaque white: the same
    // texels, and the rasteriser spares a colour per pixel. Once a frame has drawn
    // other colours, it modulates until the frame ends, so a mixed run of sprites
    // stays one draw.
    struct ContextKey {
        bool graphics = false;
        ContextStates states;
        bool texture_only = false; // the first stage selects the texture for white vertices
        bool operator==(const ContextKey&) const = default;
    };
    bool context_applied(const ContextStates* g) const
    {
        if (!g)
            return m_applied_context == ContextKey{};
        return m_applied_context.graphics && same_states(m_applied_context.states, *g) &&
               (m_white_vertices || !m_applied_context.texture_only);
    }
    // Whether every vertex of the textured drawing being made is opaque white; set
    // by each textured drawing before it asks for its context's states.
    bool m_white_vertices = false;
    bool m_modulated_this_frame = false; // a textured drawing of the frame had other colours
    void set_white_vertices(bool white)
    {
        m_white_vertices = white;
        m_modulated_this_frame = m_modulated_this_frame || !white;
    }
    // Whether a blit of the context needs nothing of pre_draw: the frame is begun and
    // the context's states are those applied, on a device that draws.
    bool blit_ready(const Graphics* g) const;
    // Whether the image's textures are those of its bits as they are now, so a blit
    // need not ask create_image_texture; only images made from their bits qualify.
    bool blit_texture_current(const MemoryImage& image, const TextureData* data) const;
    ContextKey m_applied_context;
    uint64_t m_applied_serial = ~0ull;
    // The same for a blit's own states (blend, fill and filter): sprites of one
    // context and mode then compare one key instead of setting each state again.
    // Whether the blit blends follows from the key, the device's states and the
    // frame's having blended, which only changes where the states are applied;
    // the frame's end forgets the key.
    struct BlitKey {
        bool graphics = false, wireframe = false;
        int32_t mode = 0, src_blend = 0, dest_blend = 0;
        platform::d3d9::DWORD filter = 0;
        bool full_alpha = false; // of texels and vertices
        bool premultiplied = false; // a render target drawn in plain white
        bool operator==(const BlitKey&) const = default;
    };
    BlitKey m_applied_blit;
    uint64_t m_applied_blit_serial = ~0ull;
    TextureRect m_mask_rect;  // of the mask the context states bound
    bool m_mask_set = false;
    std::string m_last_error;
    platform::d3d9::HRESULT m_last_code = 0;
    mutable std::recursive_mutex m_own_lock;
    std::shared_ptr<BaseCursorDrawer> m_cursor;
    int m_cursor_x = 0, m_cursor_y = 0;
    uint64_t m_cursor_ticks = 0;
};

} // namespace fw
