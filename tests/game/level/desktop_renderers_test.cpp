// The desktop's renderers list from frame to frame: a renderer that has nothing more to
// show goes at the next frame whether the level runs or waits, and a paused level's
// renderers are not moved on meanwhile. On a stand-in desktop: what joins and leaves the
// list during a pass, and the order the scene is drawn in with its lighting and late lists.
#include "desktop_fixture.h"

#include "data_access/config.h"
#include "framework/graphics.h"
#include "game/level/desktop/desktop_renderers.h"
#include "game/logic/game/game.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/scene/renderers.h"
#include "game/scene/scene_fixture.h"
#include "base/log_capture.h"
#include "imaging/images/memory_image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace korvo::test;

// Counts its updates; expires when told to.
struct CountingRenderer : scene::BasicGameRenderer {
    explicit CountingRenderer(scene::GameInterface& desktop) : BasicGameRenderer(desktop, 0, 0) {}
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
        auto kept = std::make_shared<CountingRenderer>(desktop->scene());
        auto leaving = std::make_shared<CountingRenderer>(desktop->scene());
        desktop->add_renderer(kept);
        desktop->add_renderer(leaving);
        if (c.paused)
            desktop->game_retain();
        const std::size_t before = desktop->renderers().list().size();
        leaving->gone = true;
        const std::weak_ptr<CountingRenderer> left = leaving;
        leaving.reset();
        desktop->update();
        EXPECT_TRUE(left.expired()) << "the desktop let go of it";
        EXPECT_EQ(desktop->renderers().list().size(), before - 1);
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

// ---- the list on a stand-in desktop ----

// Writes its name to a shared log when it draws; may add another renderer from its
// update, expire on its own, and tell what it saw of the list when it goes.
struct LoggedRenderer : scene::BasicGameRenderer {
    LoggedRenderer(scene::GameInterface& scene, std::string name, std::vector<std::string>& log, std::int32_t plane,
                   std::int32_t level)
        : BasicGameRenderer(scene, plane, level), name(std::move(name)), log(log)
    {
    }
    ~LoggedRenderer() override
    {
        if (on_end)
            on_end();
    }
    bool expired() const override { return gone; }
    void draw(fw::Graphics&) override { log.push_back(name); }
    void draw_shadow(fw::Graphics&) override {}
    void update(float) override
    {
        ++updates;
        if (add_on_update)
            std::exchange(add_on_update, nullptr)();
        gone = gone || expire_on_update;
    }
    bool visible_while_paused() const override { return while_paused; }

    std::string name;
    std::vector<std::string>& log;
    bool gone = false;
    bool expire_on_update = false;
    bool while_paused = true;
    int updates = 0;
    std::function<void()> add_on_update;
    std::function<void()> on_end;
};

struct RenderersStandIn : level::DesktopRenderersHost {
    const logic::Game& renderers_game() const override { return scene.logic_game; }
    bool plane_drawn(std::int32_t plane) const override { return plane != hidden_plane; }
    void draw_lighting(fw::Graphics&) override { log.push_back("lighting"); }
    korvo::math::Point2<int> desktop_size() const override { return {1024, 768}; }

    SceneDesktop scene;
    std::vector<std::string> log;
    std::int32_t hidden_plane = 1000;
    level::DesktopRenderers renderers{*this};

    std::shared_ptr<LoggedRenderer> make(const std::string& name, std::int32_t plane = 0, std::int32_t level = 0)
    {
        return std::make_shared<LoggedRenderer>(scene, name, log, plane, level);
    }
    std::vector<std::string> drawn()
    {
        log.clear();
        fw::MemoryImage target(8, 8);
        fw::Graphics g(&target);
        renderers.draw(g);
        return log;
    }
};

TEST(DesktopRenderers, RenderersAddedDuringAnUpdateJoinAfterThePassAndExpiredOnesLeave)
{
    RenderersStandIn d;
    auto spawner = d.make("spawner");
    auto spawned = d.make("spawned");
    auto expiring = d.make("expiring");
    auto gone_before = d.make("gone before");
    expiring->expire_on_update = true;
    spawner->add_on_update = [&] { d.renderers.add(spawned); };
    d.renderers.add(spawner);
    d.renderers.add(expiring);
    d.renderers.add(gone_before);
    d.renderers.add(nullptr);
    auto already_gone = d.make("already gone");
    already_gone->gone = true;
    d.renderers.add(already_gone);
    ASSERT_EQ(d.renderers.list().size(), 3u) << "none and an expired one are not kept";

    gone_before->gone = true;
    d.renderers.update(0.1f);
    EXPECT_EQ(gone_before->updates, 0) << "an expired renderer leaves without its update";
    EXPECT_EQ(expiring->updates, 1) << "one that expires in its update leaves after it";
    EXPECT_EQ(spawned->updates, 0) << "added during the pass: not stepped by it";
    const level::DesktopRenderers::List after{spawner, spawned};
    EXPECT_EQ(d.renderers.list(), after) << "the added one at the end, the expired ones gone";
    d.renderers.update(0.1f);
    EXPECT_EQ(spawned->updates, 1);
}

TEST(DesktopRenderers, APausedFramesPassDropsTheExpiredOnesWhoseEndSeesTheListWhole)
{
    RenderersStandIn d;
    auto kept = d.make("kept");
    auto leaving = d.make("leaving");
    std::size_t seen_at_end = 0;
    leaving->on_end = [&] { seen_at_end = d.renderers.list().size(); };
    d.renderers.add(kept);
    d.renderers.add(leaving);
    leaving->gone = true;
    leaving.reset();
    d.renderers.drop_expired();
    EXPECT_EQ(d.renderers.list(), level::DesktopRenderers::List{kept});
    EXPECT_EQ(seen_at_end, 1u) << "the dropped renderer went once the list was whole again";
    EXPECT_EQ(kept->updates, 0) << "the others do not step";
}

TEST(DesktopRenderers, DrawsInTheScenesOrderWithTheLightingAndFillsTheLateLists)
{
    namespace levels = scene::levels_drawing;
    RenderersStandIn d;
    // Added out of order: planes further back first, levels upwards within a plane.
    d.renderers.add(d.make("near, high", 0, levels::person));
    d.renderers.add(d.make("near, low", 0, 10));
    d.renderers.add(d.make("back", 2, 0));
    d.renderers.add(d.make("above everything", scene::foreground_plane, levels::purse));
    d.renderers.add(d.make("above the HUD", scene::foreground_plane, levels::task_list - 1));
    d.renderers.add(d.make("hidden plane", 5, 0));
    d.hidden_plane = 5;
    const std::vector<std::string> scene{"back", "near, low", "lighting", "near, high"};
    EXPECT_EQ(d.drawn(), scene);
    ASSERT_EQ(d.renderers.front_list().size(), 1u);
    ASSERT_EQ(d.renderers.over_hud_list().size(), 1u);

    d.log.clear();
    fw::MemoryImage target(8, 8);
    fw::Graphics g(&target);
    d.renderers.draw_over_hud_list(g);
    d.renderers.draw_front_list(g);
    EXPECT_EQ(d.log, (std::vector<std::string>{"above the HUD", "above everything"}));

    // Without a renderer above the lighting's place it comes last; a paused level draws only
    // what stays visible while paused, and the late lists are this pass's alone.
    auto not_while_paused = d.make("not while paused", 0, 20);
    not_while_paused->while_paused = false;
    d.renderers.clear();
    d.renderers.add(d.make("low", 0, 10));
    d.renderers.add(not_while_paused);
    d.scene.logic_game.set_paused(true);
    EXPECT_EQ(d.drawn(), (std::vector<std::string>{"low", "lighting"}));
    d.scene.logic_game.set_paused(false);
    EXPECT_TRUE(d.renderers.front_list().empty());
    EXPECT_TRUE(d.renderers.over_hud_list().empty());
}

} // namespace
