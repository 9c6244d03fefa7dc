// A write-only dynamic vertex buffer's discarding and no-overwrite locks may
// write straight into the backend's vertex stream. Whatever way the buffer is
// used (fresh runs, appended runs with gaps, draws from memory in between as
// lists or as strips, a plain lock after streamed ones, a draw over two locks, a
// stream offset off the vertex boundary, another buffer held locked while the
// stream goes round), every draw must show the vertices its lock wrote, with
// fences or without.
#include "d3d9_fixture.h"

#include <ostream>
#include <tuple>
#include <vector>

namespace d3d9_test {
namespace {

struct BufferCase {
    const char* name;
    int frames;
    int quads_per_frame;
    int quads_per_lock;
    int gap_vertices;     // left between no-overwrite locks
    int up_every;         // every n-th lock a quad from memory is drawn after it; 0: none
    bool up_strips;       // ... as a strip rather than a list
    int plain_every;      // every n-th lock has no flags; 0: none
    bool draw_pairs;      // one draw covers the quads of two locks in a row
    UINT stream_offset;   // bytes before vertex 0 of the stream
    bool held_buffer;     // a second buffer stays locked through all the frames
};
void PrintTo(const BufferCase& c, std::ostream* out) { *out << c.name; }

class DynamicBuffer : public GlDeviceUnderSync<BufferCase> {};

uint32_t colour_of(int frame, int quad)
{
    return 0xFF000000u | uint32_t(frame & 0xFF) << 16 | uint32_t((quad * 7 + 1) & 0xFFFF);
}

// The six vertices of a one-pixel quad at pixel `index` of a w-wide target.
void write_quad(TlVertex* out, int index, int w, uint32_t colour)
{
    const float x = float(index % w) - 0.5f, y = float(index / w) - 0.5f;
    const TlVertex a{x, y, 0, 1, colour, 0, 0}, b{x + 1, y, 0, 1, colour, 0, 0}, d{x, y + 1, 0, 1, colour, 0, 0},
        e{x + 1, y + 1, 0, 1, colour, 0, 0};
    const TlVertex quad[6] = {a, b, e, a, e, d};
    std::copy(quad, quad + 6, out);
}

TEST_P(DynamicBuffer, every_draw_shows_what_its_lock_wrote)
{
    const BufferCase& c = std::get<0>(GetParam());
    const int w = int(width), h = int(height);
    constexpr UINT stride = sizeof(TlVertex);
    const UINT vertices = 6000; // a buffer goes round many times a frame
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateVertexBuffer(c.stream_offset + vertices * stride,
                                                 D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, tl_fvf, D3DPOOL_DEFAULT,
                                                 &buffer, nullptr));
    // The held buffer's quads go on the last row, which the frames leave alone.
    const int held_quads = 20, held_first = (h - 1) * w;
    IDirect3DVertexBuffer9* held = nullptr;
    TlVertex* held_out = nullptr;
    if (c.held_buffer) {
        ASSERT_EQ(D3D_OK, device->CreateVertexBuffer(held_quads * 6 * stride, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                                     tl_fvf, D3DPOOL_DEFAULT, &held, nullptr));
        void* p = nullptr;
        ASSERT_EQ(D3D_OK, held->Lock(0, 0, &p, D3DLOCK_DISCARD));
        held_out = static_cast<TlVertex*>(p);
        for (int q = 0; q < held_quads / 2; ++q)
            write_quad(held_out + 6 * q, held_first + q, w, colour_of(0x7F, q));
    }
    std::vector<uint32_t> expected(size_t(w) * size_t(h), 0xFF000000u);
    ASSERT_LE(c.quads_per_frame, held_first);
    UINT position = vertices; // in vertices; the first lock discards
    int lock = 0;
    for (int frame = 0; frame < c.frames; ++frame) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        ASSERT_EQ(D3D_OK, device->SetStreamSource(0, buffer, c.stream_offset, stride));
        int pair_first_vertex = -1, pair_quads = 0;
        for (int first = 0; first < c.quads_per_frame; first += c.quads_per_lock, ++lock) {
            const int n = std::min(c.quads_per_lock, c.quads_per_frame - first);
            const UINT count = UINT(6 * n);
            const bool pairing = c.draw_pairs && pair_first_vertex >= 0;
            const UINT gap = pairing ? 0 : UINT(c.gap_vertices);
            DWORD flags = D3DLOCK_NOOVERWRITE;
            if (position + gap + count > vertices) {
                if (pairing) { // a pair does not go over a discard: its first half is drawn alone
                    ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLELIST, UINT(pair_first_vertex),
                                                            UINT(2 * pair_quads)));
                    pair_first_vertex = -1;
                }
                flags = D3DLOCK_DISCARD;
                position = 0;
            } else {
                position += gap;
            }
            if (c.plain_every > 0 && lock % c.plain_every == c.plain_every - 1)
                flags = 0;
            void* p = nullptr;
            ASSERT_EQ(D3D_OK, buffer->Lock(c.stream_offset + position * stride, count * stride, &p, flags));
            for (int q = 0; q < n; ++q) {
                write_quad(static_cast<TlVertex*>(p) + 6 * q, first + q, w, colour_of(frame, first + q));
                expected[size_t(first + q)] = colour_of(frame, first + q);
            }
            ASSERT_EQ(D3D_OK, buffer->Unlock());
            if (c.draw_pairs && pair_first_vertex < 0) {
                pair_first_vertex = int(position);
                pair_quads = n;
            } else if (c.draw_pairs) {
                ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLELIST, UINT(pair_first_vertex),
                                                        UINT(2 * (pair_quads + n))));
                pair_first_vertex = -1;
            } else {
                ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLELIST, position, UINT(2 * n)));
            }
            position += count;
            if (c.up_every > 0 && lock % c.up_every == 0) {
                // A quad from memory over the first quad of this lock.
                TlVertex quad[6];
                const uint32_t colour = colour_of(frame, first) ^ 0x00FF0000u;
                write_quad(quad, first, w, colour);
                expected[size_t(first)] = colour;
                if (c.up_strips) {
                    const TlVertex strip[4] = {quad[0], quad[1], quad[5], quad[2]};
                    ASSERT_EQ(D3D_OK, device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, stride));
                } else {
                    ASSERT_EQ(D3D_OK, device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, stride));
                }
                ASSERT_EQ(D3D_OK, device->SetStreamSource(0, buffer, c.stream_offset, stride));
            }
        }
        if (c.draw_pairs && pair_first_vertex >= 0) {
            ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLELIST, UINT(pair_first_vertex),
                                                    UINT(2 * pair_quads)));
        }
        if (held && frame + 1 == c.frames) {
            // Written through the lock taken before the first frame, after all of them.
            for (int q = held_quads / 2; q < held_quads; ++q)
                write_quad(held_out + 6 * q, held_first + q, w, colour_of(0x7F, q));
            ASSERT_EQ(D3D_OK, held->Unlock());
            ASSERT_EQ(D3D_OK, device->SetStreamSource(0, held, 0, stride));
            ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, UINT(2 * held_quads)));
            for (int q = 0; q < held_quads; ++q)
                expected[size_t(held_first + q)] = colour_of(0x7F, q);
        }
        device->EndScene();
        if (frame + 1 < c.frames)
            device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    device->SetStreamSource(0, nullptr, 0, 0);
    expect_target(expected, w, h);
    buffer->Release();
    if (held)
        held->Release();
}

// A quad is 168 bytes; the stream holds 16 MiB, so 40 frames of 3000 quads go
// round it more than once.
INSTANTIATE_TEST_SUITE_P(
    GlDevice, DynamicBuffer,
    ::testing::Combine(
        ::testing::Values(BufferCase{"fresh_runs_going_round_the_stream",
                                     40, 3000, 1000, 0, 0, false, 0, false, 0, false},
                          BufferCase{"appended_runs_with_gaps", 40, 3000, 90, 1, 0, false, 0, false, 0, false},
                          BufferCase{"draws_from_memory_between_runs", 40, 3000, 40, 1, 3, false, 0, false, 0, false},
                          BufferCase{"strips_from_memory_between_runs_with_gaps",
                                     40, 3000, 40, 1, 4, true, 0, false, 0, false},
                          BufferCase{"plain_locks_between_streamed_ones",
                                     40, 3000, 60, 0, 0, false, 4, false, 0, false},
                          BufferCase{"draws_over_two_locks", 40, 3000, 70, 0, 0, false, 0, true, 0, false},
                          BufferCase{"draws_over_a_plain_and_a_streamed_lock",
                                     40, 3000, 70, 0, 0, false, 3, true, 0, false},
                          BufferCase{"stream_offset_off_the_vertex_boundary",
                                     40, 3000, 100, 1, 5, false, 0, false, 12, false},
                          BufferCase{"a_buffer_held_locked_while_the_stream_goes_round",
                                     40, 3000, 500, 0, 7, false, 0, false, 0, true}),
        ::testing::Values(StreamSync::by_renderer, StreamSync::fences)),
    name_under_sync<BufferCase>);

} // namespace
} // namespace d3d9_test
