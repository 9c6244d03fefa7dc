// Vertices go through one stream buffer that is written front to back and used
// again from the front: frames that go round it several times, a frame larger
// than the whole buffer, and strips joining runs of lists must all draw every
// vertex they were given, in the order they were given, with fences or without.
#include "d3d9_fixture.h"

#include <ostream>
#include <tuple>
#include <vector>

namespace d3d9_test {
namespace {

struct StreamCase {
    const char* name;
    int frames;
    int quads_per_frame;
    int quads_per_call;
    int strip_every; // every n-th call draws its quads as strips; 0: lists only
};
void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }

class StreamReuse : public GlDeviceUnderSync<StreamCase> {};

// Quad i of frame f covers one pixel, walking the target row by row, so later
// quads land on earlier ones' pixels; its colour tells the frame and the quad.
uint32_t colour_of(int frame, int quad)
{
    return 0xFF000000u | uint32_t(frame & 0xFF) << 16 | uint32_t(quad * 7 & 0xFFFF);
}

TEST_P(StreamReuse, draws_every_vertex_in_order)
{
    const StreamCase& c = std::get<0>(GetParam());
    const int w = int(width), h = int(height);
    std::vector<TlVertex> list, strip;
    std::vector<uint32_t> expected(size_t(w) * size_t(h), 0xFF000000u);
    for (int frame = 0; frame < c.frames; ++frame) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        int call = 0;
        for (int first = 0; first < c.quads_per_frame; first += c.quads_per_call, ++call) {
            const int n = std::min(c.quads_per_call, c.quads_per_frame - first);
            const bool strips = c.strip_every > 0 && call % c.strip_every == c.strip_every - 1;
            list.clear();
            for (int q = first; q < first + n; ++q) {
                const float x = float(q % w) - 0.5f, y = float(q / w % h) - 0.5f;
                const uint32_t colour = colour_of(frame, q);
                const TlVertex a{x, y, 0, 1, colour, 0, 0}, b{x + 1, y, 0, 1, colour, 0, 0},
                    d{x, y + 1, 0, 1, colour, 0, 0}, e{x + 1, y + 1, 0, 1, colour, 0, 0};
                if (strips) {
                    strip = {a, b, d, e};
                    ASSERT_EQ(D3D_OK, device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip.data(), sizeof(TlVertex)));
                } else {
                    list.insert(list.end(), {a, b, e, a, e, d});
                }
                expected[size_t(q / w % h) * size_t(w) + size_t(q % w)] = colour;
            }
            if (!list.empty()) {
                ASSERT_EQ(D3D_OK, device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(list.size() / 3), list.data(),
                                                          sizeof(TlVertex)));
            }
        }
        device->EndScene();
        if (frame + 1 < c.frames)
            device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    expect_target(expected, w, h);
}

// A quad as a list is 168 bytes, a strip's indices 24; the vertex stream starts at
// 1 MiB and grows to 16 MiB as frames go round it (or further for one larger draw),
// the index stream from 256 KiB to 4 MiB.
INSTANTIATE_TEST_SUITE_P(
    GlDevice, StreamReuse,
    ::testing::Combine(::testing::Values(StreamCase{"frames_going_round_the_stream", 40, 3000, 1000, 0},
                                         StreamCase{"one_frame_larger_than_the_stream", 1, 120000, 1000, 0},
                                         StreamCase{"strips_joining_lists_across_the_stream_end", 40, 3000, 500, 3},
                                         StreamCase{"frames_of_strips_only", 30, 8000, 1, 1},
                                         StreamCase{"one_draw_larger_than_the_first_stream", 2, 20000, 20000, 0},
                                         StreamCase{"one_draw_larger_than_the_grown_stream", 1, 110000, 110000, 0},
                                         StreamCase{"a_run_of_strips_past_the_first_index_stream", 2, 30000, 1, 1},
                                         StreamCase{"frames_growing_the_stream_then_going_round", 12, 9000, 3000, 4}),
                       ::testing::Values(StreamSync::by_renderer, StreamSync::fences)),
    name_under_sync<StreamCase>);

} // namespace
} // namespace d3d9_test
