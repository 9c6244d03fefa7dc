// Spans with coverage on the screen image go through a software image of
// their box and land as the software path draws them on a memory image.
#include "framework/d3d_image.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "gl_renderer_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using korvo::test::H;
using korvo::test::W;

using CoverageSpans = korvo::test::GlRendererTest;

TEST_F(CoverageSpans, the_screen_draws_what_the_software_path_draws)
{
    // A wedge of spans over a coverage ramp, in both draw modes.
    std::vector<fw::Span> spans;
    for (int y = 0; y < 20; ++y)
        spans.push_back(fw::Span{30 + y, 20 + y / 2, 40 - y});
    std::vector<uint8_t> coverage(size_t(50) * 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 50; ++x)
            coverage[size_t(y) * 50 + x] = uint8_t(x * 5);
    auto draw = [&](fw::Image* dest) {
        fw::DrawState s;
        s.clip = fw::Rect{0, 0, W, H};
        s.color = fw::Color(0x30, 0x30, 0x30, 255);
        dest->FillRect(fw::Rect{0, 0, W, H}, s);
        s.color = fw::Color(255, 200, 40, 200);
        dest->FillScanLinesWithCoverage(spans.data(), int(spans.size()), s, coverage.data(), 15, 28, 50, 30);
        for (fw::Span& sp : spans)
            sp.y += 30;
        s.mode = fw::DRAWMODE_ADDITIVE;
        dest->FillScanLinesWithCoverage(spans.data(), int(spans.size()), s, coverage.data(), 15, 58, 50, 30);
        for (fw::Span& sp : spans)
            sp.y -= 30;
    };
    {
        fw::Graphics g(m_renderer->screen_image());
        draw(m_renderer->screen_image());
    }
    m_renderer->finish_frame();
    const std::vector<uint32_t> device = read_back_buffer();
    fw::MemoryImage software(W, H);
    draw(&software);
    int worst = 0;
    for (size_t i = 0; i < device.size(); ++i)
        for (int sh = 0; sh < 24; sh += 8)
            worst = std::max(worst, std::abs(int(device[i] >> sh & 255) - int(software.GetBits()[i] >> sh & 255)));
    EXPECT_LE(worst, 2);
    EXPECT_NE(software.GetPixel(40, 35), software.GetPixel(5, 5)) << "the spans drew something";
    m_renderer->present();
}

} // namespace
