// The desktop's renderers list from frame to frame: a renderer that has nothing more to
// show goes at the next frame whether the level runs or waits, and a paused level's
// renderers are not moved on meanwhile.
#include "desktop_fixture.h"

#include "data_access/config.h"
#include "framework/graphics.h"
#include "game/logic/game/game.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/scene/renderers.h"
#include "base/log_capture.h"
#include "imaging/images/memory_image.h"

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

// The configuration's integer for the test's scope; the previous value after.
class ConfigInt {
public:
    ConfigInt(std::string key, int value)
        : m_key(std::move(key)), m_was(korvo::engine::app_config().get_int(m_key, 0))
    {
        korvo::engine::app_config().set_int(m_key, value);
        korvo::engine::app_config().sync_values();
    }
    ~ConfigInt()
    {
        korvo::engine::app_config().set_int(m_key, m_was);
        korvo::engine::app_config().sync_values();
    }
    ConfigInt(const ConfigInt&) = delete;
    ConfigInt& operator=(const ConfigInt&) = delete;

private:
    std::string m_key;
    int m_was;
};

// An object opened in its own window is drawn over a black veil whose alpha the
// configuration gives (150 by default), kept within 0 to 255; without an opened object
// the scene has no veil.
TEST_F(LevelRenderers, TheVeilBehindAnOpenedObjectTakesItsAlphaFromTheConfiguration)
{
    open();
    auto box = std::make_shared<logic::DynamicObj>();
    {
        korvo::test::LogCapture quiet; // a bare object without its catalogue entry
        desktop->game().add_obj(box);
    }
    ASSERT_TRUE(desktop->find_renderer(*box)) << "the desktop shows it";
    const auto grey_after_draw = [&] {
        fw::MemoryImage target(1024, 768);
        target.Fill(0xFFFFFFFFu);
        {
            fw::Graphics g(&target);
            desktop->draw_renderers(g);
        }
        return int(target.GetPixel(500, 400) & 0xFF);
    };
    EXPECT_EQ(grey_after_draw(), 255) << "nothing opened: no veil";
    desktop->game().set_dyn_obj_in_separate_window(*box);
    struct Case {
        int alpha;
        int grey; // of white under the veil
    };
    for (const Case c : {Case{150, 105}, Case{0, 255}, Case{255, 0}, Case{400, 0}, Case{-20, 255}}) {
        SCOPED_TRACE(c.alpha);
        ConfigInt alpha("draw/@dyn_obj_in_separate_window__dark_alpha", c.alpha);
        EXPECT_NEAR(grey_after_draw(), c.grey, 1);
    }
    desktop->game().reset_dyn_obj_in_separate_window(*box);
}

} // namespace
