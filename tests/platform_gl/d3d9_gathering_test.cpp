// Draws that change no state reach the GL as one draw while the backend gathers them,
// and one by one when it does not; either way every quad lands where and in the order it
// was drawn: overlapping quads of lists, strips and fans, with a blend change between
// runs that must end the run before it.
#include "d3d9_fixture.h"

#include <ostream>
#include <vector>

namespace d3d9_test {
namespace {

struct GatheringCase {
    const char* name;
    bool gather;
};
void PrintTo(const GatheringCase& c, std::ostream* out) { *out << c.name; }

class DrawGathering : public GlDevice, public ::testing::WithParamInterface<GatheringCase> {
protected:
    void SetUp() override
    {
        m_gathering.emplace(GetParam().gather); // read when the device is made
        GlDevice::SetUp();
    }

private:
    std::optional<DrawGatheringGuard> m_gathering;
};

TEST_P(DrawGathering, draws_every_quad_in_order_and_sends_runs_as_the_setting_says)
{
    const int w = int(width), h = int(height);
    std::vector<uint32_t> expected(size_t(w) * size_t(h), 0xFF000000u);
    auto paint = [&](int x, int y, int qw, int qh, uint32_t colour) {
        for (int yy = y; yy < y + qh; ++yy)
            for (int xx = x; xx < x + qw; ++xx)
                expected[size_t(yy) * size_t(w) + size_t(xx)] = colour;
    };
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    const uint64_t before = renderer_draws(device);
    // A run of 30 overlapping strips, each a step right of and below the last: the
    // later covers the earlier, so a reordered or lost one shows.
    for (int i = 0; i < 30; ++i) {
        const uint32_t colour = 0xFF000000u | uint32_t(i * 8) << 16 | uint32_t(255 - i * 8);
        quad(float(i * 2), float(i), 20, 20, colour);
        paint(i * 2, i, 20, 20, colour);
    }
    // A list and a fan in the same run.
    const TlVertex list[6] = {{99.5f, 9.5f, 0, 1, 0xFF00FF00, 0, 0},   {119.5f, 9.5f, 0, 1, 0xFF00FF00, 0, 0},
                              {119.5f, 29.5f, 0, 1, 0xFF00FF00, 0, 0}, {99.5f, 9.5f, 0, 1, 0xFF00FF00, 0, 0},
                              {119.5f, 29.5f, 0, 1, 0xFF00FF00, 0, 0}, {99.5f, 29.5f, 0, 1, 0xFF00FF00, 0, 0}};
    ASSERT_EQ(D3D_OK, device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, list, sizeof(TlVertex)));
    paint(100, 10, 20, 20, 0xFF00FF00u);
    const TlVertex fan[4] = {{109.5f, 19.5f, 0, 1, 0xFFFFFF00, 0, 0},
                             {129.5f, 19.5f, 0, 1, 0xFFFFFF00, 0, 0},
                             {129.5f, 39.5f, 0, 1, 0xFFFFFF00, 0, 0},
                             {109.5f, 39.5f, 0, 1, 0xFFFFFF00, 0, 0}};
    ASSERT_EQ(D3D_OK, device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, fan, sizeof(TlVertex)));
    paint(110, 20, 20, 20, 0xFFFFFF00u);
    // Additive from here: the run before must be drawn under the states it was given.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    for (int i = 0; i < 3; ++i)
        quad(60, 80, 30, 30, 0xFF000040u);
    paint(60, 80, 30, 30, 0xFF0000C0u);
    device->EndScene();
    expect_target(expected, w, h);
    const uint64_t sent = renderer_draws(device) - before;
    if (GetParam().gather)
        EXPECT_EQ(2u, sent) << "the first run before the blend change, the second after it";
    else
        EXPECT_EQ(35u, sent) << "every draw on its own";
}

INSTANTIATE_TEST_SUITE_P(GlDevice, DrawGathering,
                         ::testing::Values(GatheringCase{"gathered", true}, GatheringCase{"one_by_one", false}),
                         [](const ::testing::TestParamInfo<GatheringCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace d3d9_test
