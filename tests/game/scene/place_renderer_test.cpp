// The marking editor's place renderer: alive only in the editor, drawn by the rules of
// the marking (dynamic objects' places never, switched-off places on request, unknown
// kinds never), stepped through its kind's states by right presses on its pixels, and
// the flames of light-source objects drawn on the side of the object their light source
// names.
#include "game/scene/places/place_renderer.h"

#include <gtest/gtest.h>

#include "base/log_capture.h"
#include "framework/graphics.h"
#include "game/logic/data/light_source_data.h"
#include "game/logic/level/dyn_obj_info.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/level/place.h"
#include "game/logic/objects/game_action.h"
#include "game/scene/fire/obj_fire.h"
#include "game/scene/obj_renderer.h"
#include "scene_fixture.h"

namespace {

using namespace korvo::test;

// All three are opaque, so none of them equals the 0 that drawn_at fills its target with: a zero
// pixel read back means that nothing was drawn there.
constexpr std::uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu;

// A desktop whose cursor the test places.
class EditorDesktop : public SceneDesktop {
public:
    korvo::math::Point2F cursor_scene_pos() const override { return cursor; }
    korvo::math::Point2F cursor{0, 0};
};

// The renderer gets a pointer to this object, so a test changes an answer by setting a field. No
// test sets selected, so no place counts as selected here.
class EditorView : public scene::PlaceEditorView {
public:
    bool show_inactive_places() const override { return show_inactive; }
    const logic::Place* selected_place() const override { return selected; }
    bool show_inactive = false;
    const logic::Place* selected = nullptr;
};

// Each test starts in editor mode with a catalogue of one kind, "clock", and a place that names
// it. The renderers are locals of the tests and hold pointers to place and editor, so they are
// gone before the fixture's members are destroyed.
class PlaceRendererTest : public ::testing::Test {
protected:
    PlaceRendererTest()
    {
        // A clock of three faces, each 8 x 8 in its own colour.
        const std::uint32_t colours[] = {red, green, blue};
        auto kind = std::make_shared<logic::StaticObjData>();
        kind->name = logic::Name("clock");
        // One turn of the loop ties a colour to a state: i = 1 makes the presentation "clock_1",
        // the green picture "clock_1.png" and the kind's second state. The stepping test relies on
        // this order.
        for (int i = 0; i < 3; ++i) {
            const std::string id = "clock_" + std::to_string(i);
            // The pixel function holds i and colours by reference, so it may be called only while
            // this turn of the loop lasts.
            images.images[id + ".png"] = image_of(8, 8, [&](int, int) { return colours[i]; });
            desktop.add_presentation(id, id + ".png");
            kind->states.emplace_back(logic::Name(id.c_str()));
        }
        desktop.data->objs[kind->name] = kind;
        place.m_obj_creation_data.obj_name = logic::Name("clock");
        // The mode has to be set before a renderer is made: one that is made in game mode is
        // expired from the start, as the first test shows.
        desktop.logic_game.set_editor_mode(logic::Game::editor);
    }
    // Scene coordinates are target pixels here, since no offset is applied. The tests read (24,
    // 34), which is 4 pixels right of and below the place's position (20, 30), within an 8 x 8
    // face.
    std::uint32_t drawn_at(scene::PlaceRenderer& renderer, int x, int y)
    {
        fw::MemoryImage target(200, 200);
        target.Fill(0);
        {
            // The inner block ends the life of the Graphics before the pixel is read from its
            // target.
            fw::Graphics g(&target);
            renderer.draw_shadow(g);
            renderer.draw(g);
        }
        return target.GetPixel(x, y);
    }

    ObjectImages images;
    VisibleThreshold threshold{128u};
    EditorDesktop desktop;
    // The last two arguments are the drawing level, which get_level() gives back as 5, and the
    // switched-on flag, which the test of the marking's rules varies.
    logic::Place place{1, logic::Position(0, 0, {20, 30}, 5, true)};
    EditorView editor;
};

TEST_F(PlaceRendererTest, LivesOnlyInTheEditorAndWhileTheEditorKeepsItsPlace)
{
    scene::PlaceRenderer renderer(desktop, &place, &editor);
    EXPECT_FALSE(renderer.expired());
    EXPECT_EQ(renderer.get_level(), 5) << "the place's drawing level";
    // Nothing but this call stands between the two checks of expired(), so dropping the editor's
    // state is by itself enough to end the renderer.
    renderer.reset_editor_state();
    EXPECT_TRUE(renderer.expired());

    desktop.logic_game.set_editor_mode(logic::Game::game);
    scene::PlaceRenderer in_play(desktop, &place, &editor);
    EXPECT_TRUE(in_play.expired()) << "in play nothing shows marking places";
}

TEST_F(PlaceRendererTest, IsDrawnByTheRulesOfTheMarking)
{
    struct Case {
        const char* what;
        bool active, show_inactive, in_dyn_obj, known_kind;
        bool visible;
    };
    // The last two cases are switched on, so that only the rule under test can hide them. The one
    // held by a dynamic object even has show_inactive set, which shows that the request does not
    // override the hold.
    const Case cases[] = {
        {"a plain place", true, false, false, true, true},
        {"a switched-off place", false, false, false, true, false},
        {"a switched-off place the developer asked to see", false, true, false, true, true},
        {"a place a dynamic object holds", true, true, true, true, false},
        {"a place of a kind the catalogue lacks", true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logic::Place shown{2, logic::Position(0, 0, {20, 30}, 5, c.active)};
        shown.m_obj_creation_data.obj_name = logic::Name(c.known_kind ? "clock" : "sundial");
        auto& dyn_objs = desktop.logic_game.level_marking().dyn_objs();
        // The list belongs to the desktop and outlives a case, and every case's place has the id
        // 2. Without the clearing, the door of the fourth case would also hold the place of the
        // fifth, which would then be hidden for the wrong reason.
        dyn_objs.clear();
        if (c.in_dyn_obj) {
            logic::DynObjInfo door;
            door.id = "door";
            door.states.emplace_back();
            // A dynamic object holds a place through the id in one of its states; the door's
            // single state is enough.
            door.states.back().place_id = shown.id;
            dyn_objs.push_back(door);
        }
        editor.show_inactive = c.show_inactive;
        scene::PlaceRenderer renderer(desktop, &shown, &editor);
        renderer.update(0.f);
        EXPECT_EQ(renderer.visible(), c.visible);
        // The flag and the pixels are checked apart, so a renderer that says it is hidden but
        // still draws would fail.
        EXPECT_EQ(drawn_at(renderer, 24, 34) != 0u, c.visible);
    }
}

TEST_F(PlaceRendererTest, RightPressesOnItsPixelsStepThroughTheKindsStates)
{
    scene::PlaceRenderer renderer(desktop, &place, &editor);
    renderer.update(0.f);
    ASSERT_EQ(drawn_at(renderer, 24, 34), red);
    std::vector<std::uint32_t> shown;
    desktop.cursor = {24, 34};
    // Three presses for three states: the first two lead to green and blue, the third wraps round
    // to red, the state the place began with.
    for (int i = 0; i < 3; ++i) {
        desktop.sender->send(logic::GameAction(logic::game_action_editor_context_press));
        renderer.update(0.f);
        shown.push_back(drawn_at(renderer, 24, 34));
    }
    EXPECT_EQ(shown, (std::vector<std::uint32_t>{green, blue, red}));

    desktop.cursor = {150, 150};
    // The state is back at index 0 after the full round, so a press that wrongly counted here
    // would show as 1.
    desktop.sender->send(logic::GameAction(logic::game_action_editor_context_press));
    renderer.update(0.f);
    EXPECT_EQ(renderer.state_index(), 0u) << "a press beside the place changes nothing";
}

TEST_F(PlaceRendererTest, AShadowTheCatalogueNamesButThatDidNotLoadIsReportedAtEveryPass)
{
    // The catalogue has an entry under "round", but no picture is set in it, so the name is found
    // and the image is not.
    auto shadow = std::make_shared<logic::ShadowData>();
    desktop.data->shadows[logic::Name("round")] = shadow;
    logic::Place shaded{3, logic::Position(0, 0, {20, 30}, 5, true)};
    shaded.m_obj_creation_data.obj_name = logic::Name("clock");
    // The shadow is chosen by the name of the object's first position, which has to equal the key
    // in the shadows table.
    shaded.m_obj_creation_data.positions.front().set_name("round");
    scene::PlaceRenderer renderer(desktop, &shaded, &editor);
    LogCapture log;
    renderer.update(0.f);
    fw::MemoryImage target(64, 64);
    fw::Graphics g(&target);
    renderer.draw_shadow(g);
    renderer.draw_shadow(g);
    std::size_t reports = 0;
    // Each search starts one character after the last match, so the loop counts every occurrence
    // and stops at npos. The capture also spans the update, so the count of two leaves no room for
    // a report from there.
    for (std::size_t at = log.text().find("m_drawer.shadow_image()"); at != std::string::npos;
         at = log.text().find("m_drawer.shadow_image()", at + 1))
        ++reports;
    EXPECT_EQ(reports, 2u) << log.text();
}

// ---- the flames of light-source objects ----

TEST(ObjDrawerFlame, IsDrawnOnTheSideOfTheObjectItsLightSourceNames)
{
    // An 8 x 8 red lamp at (50, 60) carries a 4 x 4 green flame. Its junction (2, 2) goes on the
    // fire point (54, 64), so the flame covers (52, 62) to (56, 66): pixel (53, 63) lies in both
    // pictures, and (51, 61) in the lamp alone.
    struct Case {
        int draw_order;
        std::uint32_t seen; // where the flame overlaps the object
    };
    for (const Case c : {Case{logic::presentation_data::draw_above_obj, green},
                         Case{logic::presentation_data::draw_below_obj, red}}) {
        ObjectImages images;
        VisibleThreshold threshold{128u};
        SceneDesktop desktop;
        images.images["lamp.png"] = image_of(8, 8, [](int, int) { return red; });
        images.images["flame.png"] = image_of(4, 4, [](int, int) { return green; });
        auto light = std::make_shared<logic::LightSourcePresentationData>();
        light->id = logic::Name("candle");
        logic::LightSourceAnimation flame;
        flame.file_name = "flame.png";
        flame.junction_point = {2, 2};
        // Added light would mix green with the red beneath it; plain drawing leaves the pure
        // colour of whichever picture is on top.
        flame.additive = false;
        light->light_source_animations.push_back(flame);
        desktop.data->light_sources[light->id] = light;
        auto presentation = desktop.add_presentation("lamp", "lamp.png");
        presentation->light_source = std::make_shared<logic::presentation_data::LightSource>();
        // The presentation refers to the light only by its id, so the same name must be a key in
        // the desktop's light_sources.
        presentation->light_source->presentation_id = light->id;
        presentation->light_source->fire_point = {4, 4};
        presentation->light_source->draw_order = c.draw_order;

        std::shared_ptr<scene::ObjRenderer> renderer;
        desktop.logic_game.set_shape_function(
            [&](logic::MaterialObj& obj) { return scene::obj_shape_for(desktop, obj); });
        auto lamp = desktop.add_static("lamp_kind", "lamp", {50, 60});
        lamp->edit_position().image_box = box_for(8, 8, 0, 0);
        renderer = std::make_shared<scene::ObjRenderer>(desktop, lamp);
        desktop.shown.push_back(renderer);
        lamp->on_attached(); // the shape is the renderer's now
        logic::set_light_on(*lamp, true);
        renderer->update(0.f);
        renderer->update(0.f);
        // A drawer that was given nothing answers -1, so the 0 below means that the first
        // animation was really chosen.
        EXPECT_EQ(scene::ObjLightSourceDrawer().state_index(), -1);
        EXPECT_EQ(renderer->drawer().light_source().state_index(), 0);
        EXPECT_FLOAT_EQ(renderer->drawer().light_source().intensity(), 1.f) << "no curve: full light";

        fw::MemoryImage target(128, 128);
        target.Fill(0);
        {
            fw::Graphics g(&target);
            renderer->draw(g);
        }
        EXPECT_EQ(target.GetPixel(53, 63), c.seen) << "the flame's junction lies on the fire point (54, 64)";
        EXPECT_EQ(target.GetPixel(51, 61), red) << "the object beside the flame";
    }
}

} // namespace
