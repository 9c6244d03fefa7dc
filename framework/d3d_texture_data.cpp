// The device textures of framework images: the piece grid, the good-size rule,
// uploads, and pixel reads from the pieces.
#include "framework/d3d_interface.h"

#include "framework/app_base.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/formats.h"
#include "k/g/d3d/device.h"
#include "k/profiler.h"

#include <algorithm>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fw {

using namespace korvo::g::d3d;

namespace {

int next_pow2(int v)
{
    int p = 1;
    while (p < v)
        p *= 2;
    return p;
}

// The AND and the OR of a run of pixels, folded into `all` and `any`.
inline void and_or(const uint32_t* pixels, int n, uint32_t& all, uint32_t& any)
{
    int i = 0;
#if defined(__SSE2__)
    if (n >= 4) {
        __m128i a = _mm_set1_epi32(-1), o = _mm_setzero_si128();
        for (; i + 4 <= n; i += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
            a = _mm_and_si128(a, v);
            o = _mm_or_si128(o, v);
        }
        a = _mm_and_si128(a, _mm_shuffle_epi32(a, _MM_SHUFFLE(1, 0, 3, 2)));
        a = _mm_and_si128(a, _mm_shuffle_epi32(a, _MM_SHUFFLE(2, 3, 0, 1)));
        o = _mm_or_si128(o, _mm_shuffle_epi32(o, _MM_SHUFFLE(1, 0, 3, 2)));
        o = _mm_or_si128(o, _mm_shuffle_epi32(o, _MM_SHUFFLE(2, 3, 0, 1)));
        all &= uint32_t(_mm_cvtsi128_si32(a));
        any |= uint32_t(_mm_cvtsi128_si32(o));
    }
#endif
    for (; i < n; ++i) {
        all &= pixels[i];
        any |= pixels[i];
    }
}

// The 16-bit texels of 32-bit ARGB pixels: each channel keeps its top bits.
inline uint16_t to_r5g6b5(uint32_t c)
{
    return uint16_t((c >> 8 & 0xF800u) | (c >> 5 & 0x07E0u) | (c >> 3 & 0x001Fu));
}

inline uint16_t to_a4r4g4b4(uint32_t c)
{
    return uint16_t((c >> 16 & 0xF000u) | (c >> 12 & 0x0F00u) | (c >> 8 & 0x00F0u) | (c >> 4 & 0x000Fu));
}

// A row of pixels into 16-bit texels, eight a step where the processor has vector
// registers, the rest one by one; the same texels either way.
template <bool WithAlpha>
void convert_row_16(uint16_t* out, const uint32_t* in, int n)
{
    int i = 0;
#if defined(__SSE2__)
    // Each lane's 16-bit result, sign-extended, so that the saturating pack to 16 bits
    // keeps every value as it is.
    auto texels = [](__m128i c) {
        __m128i t;
        if constexpr (WithAlpha)
            t = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(c, 16), _mm_set1_epi32(0xF000)),
                                          _mm_and_si128(_mm_srli_epi32(c, 12), _mm_set1_epi32(0x0F00))),
                             _mm_or_si128(_mm_and_si128(_mm_srli_epi32(c, 8), _mm_set1_epi32(0x00F0)),
                                          _mm_and_si128(_mm_srli_epi32(c, 4), _mm_set1_epi32(0x000F))));
        else
            t = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(c, 8), _mm_set1_epi32(0xF800)),
                                          _mm_and_si128(_mm_srli_epi32(c, 5), _mm_set1_epi32(0x07E0))),
                             _mm_and_si128(_mm_srli_epi32(c, 3), _mm_set1_epi32(0x001F)));
        return _mm_srai_epi32(_mm_slli_epi32(t, 16), 16);
    };
    for (; i + 8 <= n; i += 8) {
        const __m128i a = texels(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
        const __m128i b = texels(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 4)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(a, b));
    }
#endif
    for (; i < n; ++i)
        out[i] = WithAlpha ? to_a4r4g4b4(in[i]) : to_r5g6b5(in[i]);
}

// Images with fewer texels than this get no clear cells: a blit of a small sprite costs
// no more drawn whole than cut around its empty parts.
constexpr int clear_cells_least_texels = 256 * 256;

// What an image's pixels tell its textures: whether every pixel has alpha 255, and, for
// an image large enough to have cells, which cells hold a pixel of any alpha (see
// TextureData::m_clear_cells). The pixels are scanned in the runs the pieces copy, each
// run as it is copied, so that a large picture is read once rather than again for its
// cells.
class AlphaScan {
public:
    AlphaScan(int width, int height)
    {
        if (int64_t(width) * height < clear_cells_least_texels)
            return;
        const int cell = TextureData::clear_cell;
        m_columns = (width + cell - 1) / cell;
        m_rows = (height + cell - 1) / cell;
        m_stride = m_columns + 2;
        m_inked.assign(size_t(m_stride) * size_t(m_rows + 2), 0);
        // A side that is a power of two may be sampled across the image's edge (wrapped),
        // so beyond such an edge nothing counts as clear; other images are clamped, and
        // what lies beyond their edge is the edge's own texels.
        const bool wraps = (width & (width - 1)) == 0 && (height & (height - 1)) == 0;
        if (wraps) {
            std::fill(m_inked.begin(), m_inked.begin() + m_stride, 1);
            std::fill(m_inked.end() - m_stride, m_inked.end(), 1);
            for (int r = 0; r < m_rows + 2; ++r)
                m_inked[size_t(r) * size_t(m_stride)] = m_inked[size_t(r) * size_t(m_stride) + size_t(m_columns) + 1] = 1;
        }
    }

    // The n pixels of row y from column x.
    void run(const uint32_t* in, int x, int y, int n)
    {
        if (m_inked.empty()) {
            if (m_opaque) {
                uint32_t all = ~0u, any = 0;
                and_or(in, n, all, any);
                m_opaque = all >= 0xFF000000u;
            }
            return;
        }
        const int cell = TextureData::clear_cell;
        uint8_t* marks = &m_inked[size_t(y / cell + 1) * size_t(m_stride) + 1];
        for (const int end = x + n; x < end;) {
            const int c = x / cell, stop = std::min(end, (c + 1) * cell);
            // Once a pixel short of full alpha is known, an inked cell needs no more reading.
            if (m_opaque || !marks[c]) {
                uint32_t all = ~0u, any = 0;
                and_or(in, stop - x, all, any);
                m_opaque = m_opaque && all >= 0xFF000000u;
                marks[c] = marks[c] | uint8_t((any & 0xFF000000u) != 0);
            }
            in += stop - x;
            x = stop;
        }
    }

    bool opaque() const { return m_opaque; }

    // The cells of the image where it and the cells around it show nothing, into a
    // record without cells; none for an opaque image, a small one, or one without such
    // a cell.
    void find_clear_cells(TextureData& data) const
    {
        if (m_inked.empty() || m_opaque)
            return;
        data.m_clear_cells.assign(size_t(m_columns) * size_t(m_rows), 0);
        bool any_clear = false;
        for (int r = 0; r < m_rows; ++r)
            for (int c = 0; c < m_columns; ++c) {
                bool clear = true;
                for (int dr = 0; dr < 3 && clear; ++dr)
                    for (int dc = 0; dc < 3 && clear; ++dc)
                        clear = !m_inked[size_t(r + dr) * size_t(m_stride) + size_t(c + dc)];
                data.m_clear_cells[size_t(r) * size_t(m_columns) + size_t(c)] = clear;
                any_clear = any_clear || clear;
            }
        if (!any_clear) {
            data.m_clear_cells.clear();
            return;
        }
        data.m_cell_columns = m_columns;
        data.m_cell_rows = m_rows;
    }

private:
    int m_columns = 0, m_rows = 0, m_stride = 0;
    bool m_opaque = true;
    // Cells with a pixel of any alpha, with a border of one cell all round; empty for an
    // image without cells.
    std::vector<uint8_t> m_inked;
};

// The device format of a texture data's pixel format.
D3DFORMAT device_format(int pixel_format)
{
    return pixel_format == 1 ? D3DFMT_A8R8G8B8 : pixel_format == 2 ? D3DFMT_A4R4G4B4 : D3DFMT_R5G6B5;
}

const std::vector<int>& good_sizes()
{
    static const std::vector<int> table = [] {
        std::vector<int> t(2048);
        for (int i = 0; i < 2048; ++i) {
            const int c = next_pow2(std::max(i, 1));
            if (c - i <= 64) {
                t[i] = c;
                continue;
            }
            int d = c / 2;
            while (i % d >= 64 && (i % d & (i % d - 1)) != 0)
                d /= 2;
            t[i] = d;
        }
        return t;
    }();
    return table;
}

} // namespace

void best_texture_dimensions(int& width, int& height, bool edge, bool pow2, int flags)
{
    if (flags & 2) {
        width = height = 64;
        return;
    }
    const int max_w = D3DInterface::s_max_texture_width, max_h = D3DInterface::s_max_texture_height;
    if (pow2) {
        auto side = [&](int v, int max) {
            if (v >= max)
                return max;
            if (edge || (flags & 1))
                return next_pow2(std::max(v, 1));
            return good_sizes()[size_t(std::clamp(v, 0, 2047))];
        };
        width = side(width, max_w);
        height = side(height, max_h);
    }
    width = std::min(std::max(width, D3DInterface::s_min_texture), max_w);
    height = std::min(std::max(height, D3DInterface::s_min_texture), max_h);
    const int aspect = D3DInterface::s_max_aspect;
    if (height < width)
        while (width > aspect * height)
            height *= 2;
    else if (width < height)
        while (height > aspect * width)
            width *= 2;
}

TextureData::~TextureData() { release_textures(); }

void TextureData::release_textures()
{
    for (Piece& p : m_pieces)
        if (p.texture)
            Device::release(p.texture);
    m_pieces.clear();
    m_total_bytes = 0;
    m_clear_cells.clear();
    m_cell_columns = m_cell_rows = 0;
}

TextureData::Piece* TextureData::piece_at(int x, int y, int& width, int& height, float& u0, float& v0, float& u1,
                                          float& v1)
{
    if (m_piece_width <= 0 || m_piece_height <= 0)
        return nullptr;
    const int col = x / m_piece_width, row = y / m_piece_height;
    if (col >= m_columns || row >= m_rows)
        return nullptr;
    Piece& p = m_pieces[size_t(row) * m_columns + col];
    const int px = x - col * m_piece_width, py = y - row * m_piece_height;
    width = std::min(width, m_piece_width - px);
    height = std::min(height, m_piece_height - py);
    u0 = float(px) / float(p.width);
    v0 = float(py) / float(p.height);
    u1 = float(px + width) / float(p.width);
    v1 = float(py + height) / float(p.height);
    return &p;
}

TextureRect first_piece_rect(const Image* view, const Rect& place, const TextureData& data)
{
    if (data.m_pieces.empty())
        return {};
    const float w = float(data.m_pieces[0].width), h = float(data.m_pieces[0].height);
    return TextureRect{float(place.x) / w, float(place.y) / h, float(view->GetWidth()) / w,
                       float(view->GetHeight()) / h};
}

uint32_t TextureData::pixel(int x, int y)
{
    int w = 1, h = 1;
    float u0, v0, u1, v1;
    Piece* p = piece_at(x, y, w, h, u0, v0, u1, v1);
    if (!p || !p->texture)
        return 0;
    D3DLOCKED_RECT locked{};
    if (Device::lock_texture(p->texture, 0, locked, nullptr, D3DLOCK_READONLY) < 0)
        return 0;
    const int px = x % m_piece_width, py = y % m_piece_height;
    const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + ptrdiff_t(py) * locked.Pitch;
    // Widened as drawing widens the texel (a 16-bit channel repeats its top bits), so
    // that a hit test reads the colour the player sees.
    const uint32_t out =
        platform::d3d9::texel_to_argb(device_format(m_pixel_format), row + px * (m_pixel_format == 1 ? 4 : 2), nullptr);
    Device::unlock_texture(p->texture, 0);
    return out;
}

void D3DInterface::create_direct3d_textures(MemoryImage* image, TextureData& data)
{
    korvo::ProfileScope scope("TextureData::create_direct3d_textures");
    int format = 1;
    if (!image->HasAlpha() && !image->HasTransparency() && !(image->m_texture_flags & 8))
        format = 4;
    else if (image->m_texture_flags & 4)
        format = 2;
    const int W = image->GetWidth(), H = image->GetHeight();
    bool make = false;
    if (data.m_made_width != W || data.m_made_height != H || data.m_pixel_format != format ||
        data.m_made_flags != image->m_texture_flags || data.m_pieces.empty()) {
        data.release_textures();
        data.m_made_flags = image->m_texture_flags;
        int pw = W, ph = H;
        best_texture_dimensions(pw, ph, false, s_pow2, data.m_made_flags);
        int rw = pw, rh = ph, bw = pw, bh = ph;
        if (W % pw) {
            rw = W % pw;
            rh = ph;
            best_texture_dimensions(rw, rh, true, s_pow2, data.m_made_flags);
        }
        if (H % ph) {
            bw = pw;
            bh = H % ph;
            best_texture_dimensions(bw, bh, true, s_pow2, data.m_made_flags);
        }
        int cw = rw, ch = bh;
        best_texture_dimensions(cw, ch, true, s_pow2, data.m_made_flags);
        data.m_piece_width = pw;
        data.m_piece_height = ph;
        data.m_columns = (W + pw - 1) / pw;
        data.m_rows = (H + ph - 1) / ph;
        data.m_pieces.assign(size_t(data.m_columns) * data.m_rows, TextureData::Piece{nullptr, pw, ph});
        for (int r = 0; r < data.m_rows; ++r) {
            data.m_pieces[size_t(r) * data.m_columns + data.m_columns - 1].width = rw;
            data.m_pieces[size_t(r) * data.m_columns + data.m_columns - 1].height = rh;
        }
        for (int c = 0; c < data.m_columns; ++c) {
            data.m_pieces[size_t(data.m_rows - 1) * data.m_columns + c].width = bw;
            data.m_pieces[size_t(data.m_rows - 1) * data.m_columns + c].height = bh;
        }
        data.m_pieces.back().width = cw;
        data.m_pieces.back().height = ch;
        data.m_max_u = float(W) / float(pw);
        data.m_max_v = float(H) / float(ph);
        make = true;
    }
    const D3DFORMAT d3d_format = device_format(format);
    const int bpp = format == 1 ? 4 : 2;
    const uint32_t* bits = image->GetBits();
    // Texels left unwritten (a piece larger than its part of the image) are not
    // known to be opaque, unless the format has no alpha.
    bool opaque = true;
    data.m_opaque = false;
    // Only pixels with alpha have any to scan.
    std::optional<AlphaScan> scan;
    if (format != 4)
        scan.emplace(W, H);
    size_t index = 0;
    for (int y = 0; y < H; y += data.m_piece_height)
        for (int x = 0; x < W; x += data.m_piece_width, ++index) {
            TextureData::Piece& p = data.m_pieces[index];
            if (make) {
                if (m_device->texture(0)) {
                    flush(); // blits waiting in the batch were written for the bound texture
                    m_device->set_texture(0, nullptr);
                }
                p.texture = m_device->create_direct3d_texture(UINT(p.width), UINT(p.height), d3d_format, 1, 0,
                                                              D3DPOOL_MANAGED);
                if (!p.texture) {
                    data.m_pixel_format = 0;
                    return;
                }
                data.m_total_bytes += p.width * p.height * bpp;
            }
            if (!make)
                flush(); // blits waiting in the batch show the bits they were drawn with
            const int w = std::min(W - x, data.m_piece_width), h = std::min(H - y, data.m_piece_height);
            const int n = std::min(w, p.width), rows = std::min(h, p.height);
            D3DLOCKED_RECT locked{};
            if (CheckDXError(m_device->lock_texture(p.texture, 0, locked, nullptr, 0), "Lock Texture")) {
                opaque = false;
                // The image's cells are still known where the piece is missing.
                for (int row = 0; scan && row < rows; ++row)
                    scan->run(bits + size_t(y + row) * W + x, x, y + row, n);
                continue;
            }
            // A piece larger than its part of the image repeats the part's last column and
            // row once, so that filtering at the part's edge does not pull in garbage.
            const bool pad_right = n < p.width, pad_bottom = rows < p.height;
            const int filled = n + (pad_right ? 1 : 0), filled_rows = rows + (pad_bottom ? 1 : 0);
            opaque = opaque && (format == 4 || (filled >= p.width && filled_rows >= p.height));
            for (int row = 0; row < rows; ++row) {
                uint8_t* out = static_cast<uint8_t*>(locked.pBits) + ptrdiff_t(row) * locked.Pitch;
                const uint32_t* in = bits + size_t(y + row) * W + x;
                if (scan)
                    scan->run(in, x, y + row, n);
                if (format == 1) {
                    std::memcpy(out, in, size_t(n) * 4);
                    if (pad_right)
                        std::memcpy(out + n * 4, in + n - 1, 4);
                } else {
                    auto* o = reinterpret_cast<uint16_t*>(out);
                    if (format == 2)
                        convert_row_16<true>(o, in, n);
                    else
                        convert_row_16<false>(o, in, n);
                    if (pad_right)
                        o[n] = o[n - 1];
                }
            }
            auto* base = static_cast<uint8_t*>(locked.pBits);
            if (pad_bottom && rows >= 1)
                std::memcpy(base + ptrdiff_t(rows) * locked.Pitch, base + ptrdiff_t(rows - 1) * locked.Pitch,
                            size_t(locked.Pitch));
            // A new texture's texels are undefined; what the copy leaves of a piece
            // larger than its part (beyond the repeated edge, and the bytes padding a
            // row to the pitch) is cleared, so that it holds the same bytes on every device.
            if (const ptrdiff_t used = ptrdiff_t(std::min(filled, p.width)) * bpp; used < locked.Pitch)
                for (int row = 0; row < std::min(filled_rows, p.height); ++row)
                    std::memset(base + ptrdiff_t(row) * locked.Pitch + used, 0, size_t(locked.Pitch - used));
            for (int row = filled_rows; row < p.height; ++row)
                std::memset(base + ptrdiff_t(row) * locked.Pitch, 0, size_t(locked.Pitch));
            CheckDXError(m_device->unlock_texture(p.texture, 0), "Texture Unlock");
        }
    opaque = opaque && (!scan || scan->opaque());
    data.m_clear_cells.clear();
    data.m_cell_columns = data.m_cell_rows = 0;
    if (scan)
        scan->find_clear_cells(data);
    data.m_made_width = W;
    data.m_made_height = H;
    data.m_made_bits = int32_t(image->BitsVersion());
    data.m_pixel_format = format;
    data.m_opaque = opaque;
}

bool D3DInterface::create_image_texture(MemoryImage* image)
{
    if (!image || !m_device->d3d_device())
        return false;
    auto* data = static_cast<TextureData*>(image->texture_data());
    if (IDirect3DTexture9* rt = image->render_texture()) {
        // A render target is drawn from the texture it renders into.
        if (data && !data->m_pieces.empty() && data->m_pieces[0].texture == rt)
            return true;
        auto record = std::make_unique<TextureData>();
        Device::add_ref(rt);
        record->m_pieces.push_back(TextureData::Piece{rt, image->GetWidth(), image->GetHeight()});
        record->m_made_width = record->m_piece_width = image->GetWidth();
        record->m_made_height = record->m_piece_height = image->GetHeight();
        record->m_columns = record->m_rows = 1;
        record->m_max_u = record->m_max_v = 1.0f;
        record->m_pixel_format = 1;
        record->m_made_bits = -1; // never current: a blit asks here again (see blit_texture_current)
        image->set_texture_data(std::move(record));
        return true;
    }
    bool made = false;
    bool purge = false;
    if (!data) {
        auto fresh = std::make_unique<TextureData>();
        data = fresh.get();
        image->set_texture_data(std::move(fresh));
        purge = image->m_purge_bits;
        std::lock_guard guard(lock());
        m_images.insert(image);
        made = true;
    }
    if (data->m_pixel_format == 0 || data->m_made_width != image->GetWidth() ||
        data->m_made_height != image->GetHeight() || data->m_made_bits != int32_t(image->BitsVersion()) ||
        data->m_made_flags != image->m_texture_flags)
        create_direct3d_textures(image, *data);
    // Packed once the frame is shown, where the image can wait in the list.
    if (made && purge && !defer_purge(*image))
        image->PurgeBits();
    return data->m_pixel_format != 0;
}

} // namespace fw
