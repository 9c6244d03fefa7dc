// What a spent tip shows on the level's desktop: a loupe over an object that fits its
// fragment, repeated star bursts round one that does not.
#include <gtest/gtest.h>
#include "game/level/desktop/desktop_tips.h"

#include <filesystem>
#include <memory>
#include <string>

#include "a3d_source.h"
#include "desktop_fixture.h"
#include "game/level/desktop/desktop_renderers.h"
#include "game/fixtures/visible_alpha_scope.h"
#include "game/logic/data/obj_data.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/objects/kinds.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/scene_fixture.h"
#include "game/scene/skin_files.h"
#include "game/scene/stars/tip_loupe.h"
#include "game/scene/stars/tip_stars.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"

namespace {

using namespace korvo::test;

// The tip effects installed for one test, and off again after it.
struct TipEffectsInstalled {
    // Installing goes through a static factory on ObjRenderer, so the effect reaches renderers
    // made anywhere in the process and not just those of this test's desktop.
    TipEffectsInstalled() { level::install_tip_effects(); }
    // Clears the process-wide factory. Without this, tests run later in the same program would
    // still get tip effects from their object renderers.
    ~TipEffectsInstalled() { scene::ObjRenderer::set_tip_stars_factory(nullptr); }
};

// The common skin's tips: the loupe for every tip, which leaves a large object to the stars.
const char* const loupe_tips = R"(<menu><game><tip><tip_data_0 type="loupe"/></tip></game></menu>)";

class TipOnDesktop : public LevelDesktop {
protected:
    TipOnDesktop()
    {
        // The loupe's animation where the game finds it, in the test's folder.
        std::string error;
        // The source is built in code so that the test needs no art. The lens keeps still from
        // time 0 to time 3, which is longer than the 2.1 seconds the first test plays, so its
        // loupe is still in the list at the end.
        auto animation = korvo::tools::animation_from_source(
            R"(<animation><object name="lens" texture="PRINTSCREEN" width="64" height="64">)"
            R"(<position time="0" x="0" y="0"/><position time="3" x="0" y="0"/></object></animation>)",
            error);
        EXPECT_TRUE(animation) << error;
        // The animation path has folders of its own that a fresh test folder may lack, and they
        // have to exist before the file can be written.
        std::filesystem::create_directories(std::filesystem::path(scene::tip_loupe_animation_path).parent_path());
        EXPECT_TRUE(korvo::tools::write_animation_file(*animation, scene::tip_loupe_animation_path));
    }

    // A level object of w x h fully opaque pixels at (100, 100), and its renderer.
    std::shared_ptr<scene::ObjRenderer> add_object(int w, int h)
    {
        // The id comes from the width alone: 64 gives "box64", "box64.png" and "box64_kind". Two
        // objects of equal width but different height on one desktop would therefore clash.
        const std::string id = "box" + std::to_string(w);
        images.images[id + ".png"] = image_of(w, h, [](int, int) { return 0xFFFFFFFFu; });
        const logic::Name kind = korvo::test::add_one_look_kind(*desktop, id + "_kind", id, id + ".png");
        auto obj = std::make_shared<logic::StaticObj>();
        obj->set_obj_data_id(kind);
        obj->set_position(logic::Position(0, 0, {100.f, 100.f}, 10, true));
        // The image box is set by hand to the picture's full size, starting at the object's
        // position. The expected centres further down are worked out from it.
        obj->edit_position().image_box = box_for(float(w), float(h), 0, 0);
        desktop->game().add_obj(obj);
        objs.push_back(obj);
        auto renderer = std::dynamic_pointer_cast<scene::ObjRenderer>(desktop->find_renderer(*obj));
        // An EXPECT rather than an ASSERT, since gtest's fatal assertions need a function
        // returning void. The null pointer goes back to the caller, which stops the test itself.
        EXPECT_TRUE(renderer) << "the desktop draws every material object it is given";
        if (renderer)
            renderer->update(0.f);
        return renderer;
    }
    template <class T> int count_of() const { return korvo::test::count_renderers<T>(desktop->renderers().list()); }

    TipEffectsInstalled installed;
    ObjectImages images;
    VisibleAlphaScope alpha{128.f};
    // Keeps a share of each object made by add_object, so the objects last as long as the fixture,
    // across all passes of a test's loop.
    std::vector<std::shared_ptr<logic::StaticObj>> objs;
};

TEST_F(TipOnDesktop, ASmallObjectGetsTheLoupeALargeOneStarBurstsEverySecond)
{
    // The two widths lie on either side of the 128-pixel fragment while the height stays 40, so
    // the width alone decides between loupe and stars.
    struct Case {
        const char* name;
        int w, h;
        int loupes;
        int bursts_at_once;
        int bursts_after_two_seconds;
    };
    const Case cases[] = {
        {"64 x 40 fits the 128 x 128 fragment", 64, 40, 1, 0, 0},
        {"130 x 40 does not: three bursts a second apart", 130, 40, 0, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        korvo::test::SkinFileScope tips{korvo::test::SkinFileScope::common, loupe_tips};
        auto renderer = add_object(c.w, c.h);
        ASSERT_TRUE(renderer);
        desktop->game().set_play_time(0.f); // the previous case's level comes back saved, clock and all
        desktop->tips().show_tip_on_obj(renderer);
        EXPECT_EQ(count_of<scene::TipLoupeRenderer>(), c.loupes);
        // Bursts by their renderers: one not seen before is new (a gone one never matches).
        std::vector<std::weak_ptr<scene::BasicGameRenderer>> bursts;
        // A finished burst leaves the renderer list, so counting the list at the end would miss
        // it. Calling this after each update gathers the total ever started. Weak pointers are
        // kept so that the record does not itself hold finished bursts alive.
        const auto note_new_bursts = [&] {
            for (const auto& r : desktop->renderers().list()) {
                if (!dynamic_cast<scene::TipStarsByContourRenderer*>(r.get()))
                    continue;
                bool known = false;
                for (const auto& b : bursts)
                    known = known || b.lock() == r;
                if (!known)
                    bursts.push_back(r);
            }
        };
        float t = 0.f;
        desktop->update_renderers(0.f);
        note_new_bursts();
        EXPECT_EQ(int(bursts.size()), c.bursts_at_once);
        // Twenty-one steps of 0.1 reach about 2.1 seconds. The extra step carries the clock past
        // 2.0 in spite of float rounding, so the bursts at 0, 1 and 2 seconds make three.
        for (int step = 0; step < 21; ++step) {
            t += 0.1f;
            desktop->game().set_play_time(t);
            desktop->update_renderers(0.1f);
            note_new_bursts();
        }
        EXPECT_EQ(int(bursts.size()), c.bursts_after_two_seconds);
        if (c.loupes) {
            // The lambda is called on the spot. Its return type is spelled out because the found
            // pointer and the nullptr at its end would otherwise deduce different types.
            const auto* loupe = [&]() -> const scene::TipLoupeRenderer* {
                for (const auto& r : desktop->renderers().list())
                    if (auto* l = dynamic_cast<scene::TipLoupeRenderer*>(r.get()))
                        return l;
                return nullptr;
            }();
            ASSERT_TRUE(loupe) << "a 3-second animation still playing";
            // The loupe is centred on the object: 100 + 64 / 2 = 132 across and 100 + 40 / 2 = 120
            // down.
            EXPECT_EQ(loupe->render().position(), (korvo::math::Point2F{132.f, 120.f}));
            EXPECT_TRUE(loupe->fragment());
        }
    }
}

// A red 8 x 8 block in the scene.
struct BlockRenderer : scene::BasicGameRenderer {
    BlockRenderer(scene::GameInterface& desktop, int x, int y) : BasicGameRenderer(desktop, 0, 5), x(x), y(y) {}
    bool expired() const override { return false; }
    void draw(fw::Graphics& g) override
    {
        g.SetColor(fw::Color(255, 0, 0, 255));
        g.FillRect(x, y, 8, 8);
    }
    void draw_shadow(fw::Graphics&) override {}
    void update(float) override {}
    bool visible_while_paused() const override { return true; }
    int x, y;
};

TEST_F(TipOnDesktop, TheLoupeTakesTheSceneAroundTheObjectWhateverTheViewsZoom)
{
    // The same expectations hold at both zooms, so the fragment has to be taken in scene units.
    // Taken from the zoomed view, the block would land elsewhere at zoom 2.
    for (const float zoom : {1.f, 2.f}) {
        SCOPED_TRACE(zoom);
        open();
        korvo::test::SkinFileScope tips{korvo::test::SkinFileScope::common, loupe_tips};
        desktop->set_zoom(zoom);
        // The block is added before the tip is shown, because the fragment has to contain it when
        // the loupe is made.
        desktop->add_renderer(std::make_shared<BlockRenderer>(desktop->scene(), 80, 90));
        auto renderer = add_object(64, 40); // (100, 100) to (164, 140): its middle (132, 120)
        ASSERT_TRUE(renderer);
        desktop->tips().show_tip_on_obj(renderer);
        const scene::TipLoupeRenderer* loupe = nullptr;
        for (const auto& r : desktop->renderers().list())
            if (auto* l = dynamic_cast<scene::TipLoupeRenderer*>(r.get()))
                loupe = l;
        ASSERT_TRUE(loupe);
        auto* fragment = dynamic_cast<fw::MemoryImage*>(loupe->fragment().get());
        ASSERT_TRUE(fragment);
        ASSERT_EQ(fragment->GetWidth(), 128);
        EXPECT_EQ(fragment->GetPixel(64, 64), 0xFFFFFFFFu) << "the object's middle in the middle";
        // The block's corner falls at (64 - 52, 64 - 30) = (12, 34) of the fragment. Adding 4 both
        // ways reads (16, 38), the middle of the 8 x 8 block, away from any edge blending.
        EXPECT_EQ(fragment->GetPixel(64 - 52 + 4, 64 - 30 + 4), 0xFFFF0000u) << "the block 52 left and 30 up of it";
        // This pixel is scene point (70, 58), outside both the block and the object, so it must
        // stay fully transparent.
        EXPECT_EQ(fragment->GetPixel(2, 2), 0u) << "nothing drawn there";
    }
}

} // namespace

namespace {

using namespace korvo::test;

// Adds `children` renderers of its own kind from its first update.
struct SpawningRenderer : scene::BasicGameRenderer {
    SpawningRenderer(scene::GameInterface& desktop, int children, int& updates)
        : BasicGameRenderer(desktop, 0, 0), children(children), updates(updates)
    {
    }
    bool expired() const override { return false; }
    void draw(fw::Graphics&) override {}
    void draw_shadow(fw::Graphics&) override {}
    void update(float) override
    {
        // The counter is shared by reference with the spawned renderers, so it totals the updates
        // of the whole family.
        ++updates;
        // Counts the member down to zero, so a second update adds nothing. The new renderers get 0
        // children and cannot spawn in turn. A hundred additions during one pass would be likely
        // to reallocate a list that was being walked directly.
        for (; children > 0; --children)
            desktop().add_renderer(std::make_shared<SpawningRenderer>(desktop(), 0, updates));
    }
    bool visible_while_paused() const override { return false; }
    int children;
    int& updates;
};

TEST_F(LevelDesktop, RenderersAddedDuringAnUpdateJoinTheListAfterThePass)
{
    open();
    // Taken after the level is open, since the desktop may already have renderers of its own.
    const std::size_t before = desktop->renderers().list().size();
    int updates = 0;
    desktop->add_renderer(std::make_shared<SpawningRenderer>(desktop->scene(), 100, updates));
    desktop->update_renderers(0.1f);
    EXPECT_EQ(updates, 1) << "the new ones wait for the next pass";
    EXPECT_EQ(desktop->renderers().list().size(), before + 101);
    desktop->update_renderers(0.1f);
    // One update from the first pass, then 101 from the second: the spawner and its hundred
    // children.
    EXPECT_EQ(updates, 102);
}

} // namespace
