// The drawn cursor fades with a full-screen change: out while the old screen leaves,
// hidden while the screens are exchanged, in with the new screen.
#include "game/shell/game_screen_system.h"

#include <gtest/gtest.h>

namespace {

TEST(CursorFade, alpha_follows_the_phase_of_the_change)
{
    struct Case {
        int phase;
        float progress;
        int alpha;
    };
    const Case cases[] = {
        {1, 0.0f, 255}, {1, 0.5f, 127}, {1, 1.0f, 0}, {1, 0.999f, 0},
        {2, 0.0f, 0},   {2, 0.7f, 0},
        {3, 0.0f, 0},   {3, 0.5f, 127}, {3, 1.0f, 255},
        {0, 0.5f, -1},  {4, 0.5f, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.alpha, korvo::game::shell::cursor_alpha_for_phase(c.phase, c.progress))
            << "phase " << c.phase << " at " << c.progress;
}

} // namespace
