#pragma once
// Restores whether the OpenGL backend gathers draws that change no state, for the tests
// and the benchmarks that draw one by one.
#include "platform/d3d9/backend.h"

namespace d3d9_test {

class DrawGatheringGuard {
public:
    explicit DrawGatheringGuard(bool gather) : m_saved(platform::d3d9::draw_gathering())
    {
        platform::d3d9::set_draw_gathering(gather);
    }
    ~DrawGatheringGuard() { platform::d3d9::set_draw_gathering(m_saved); }
    DrawGatheringGuard(const DrawGatheringGuard&) = delete;
    DrawGatheringGuard& operator=(const DrawGatheringGuard&) = delete;

private:
    bool m_saved;
};

} // namespace d3d9_test
