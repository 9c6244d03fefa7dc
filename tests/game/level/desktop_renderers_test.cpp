// The desktop's renderers list from frame to frame: a renderer that has nothing more to
// show goes at the next frame whether the level runs or waits, and a paused level's
// renderers are not moved on meanwhile.
#include "desktop_fixture.h"

#include "game/scene/renderers.h"

#include <memory>

namespace {

using namespace korvo::test;

// Counts its updates; expires when told to.
struct CountingRenderer : gui::BasicGameRenderer {
    explicit CountingRenderer(gui::GameInterface& desktop) : BasicGameRenderer(desktop, 0, 0) {}
    bool expired() const override { return gone; }
    void draw(fw::Graphics&) override {}
    void draw_shadow(fw::Graphics&) override {}
    void update(float) override { ++updates; }
    bool visible_while_paused() const override { return true; }
    bool gone = false;
    int updates = 0;
};

class LevelRenderers : public LevelDesktop {};

TEST_F(LevelRenderers, AnExpiredRendererGoesAtTheNextFrameWhetherTheLevelRunsOrWaits)
{
    struct Case {
        const char* name;
        bool paused;
    };
    for (const Case& c : {Case{"the level running", false}, Case{"the level paused", true}}) {
        SCOPED_TRACE(c.name);
        open();
        auto kept = std::make_shared<CountingRenderer>(*desktop);
        auto leaving = std::make_shared<CountingRenderer>(*desktop);
        desktop->add_renderer(kept);
        desktop->add_renderer(leaving);
        if (c.paused)
            desktop->game_retain();
        const std::size_t before = desktop->renderers().size();
        leaving->gone = true;
        const std::weak_ptr<CountingRenderer> left = leaving;
        leaving.reset();
        desktop->update();
        EXPECT_TRUE(left.expired()) << "the desktop let go of it";
        EXPECT_EQ(desktop->renderers().size(), before - 1);
        EXPECT_EQ(kept->updates, c.paused ? 0 : 1) << "a paused level's renderers stand still";
        if (c.paused)
            desktop->game_release();
    }
}

} // namespace
