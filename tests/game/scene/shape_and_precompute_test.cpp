// The logic's shape of an object whether or not it has a renderer, the editor's view of
// a marking place, and the drawers prepared ahead of play.
#include "game/scene/obj_renderer.h"

#include <gtest/gtest.h>

#include "base/log_capture.h"
#include "game/logic/level/place.h"
#include "game/logic/objects/game_action.h"
#include "game/scene/obj_shape.h"
#include "game/scene/presentation_drawer.h"
#include "game/scene/presentation_drawer_image.h"
#include "scene_fixture.h"
#include "support/temp_dir.h"
#include "game/gui/images_cache.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/level/obj_box.h"
#include "headless_images.h"
#include "png_file.h"

namespace {

using namespace korvo::test;
using korvo::math::Point2F;

class SceneShapes : public ::testing::Test {
protected:
    SceneShapes()
    {
        // Every pixel is opaque white, so alpha 255 stands above the fixture's threshold of 128
        // and a hit depends on the position alone.
        images.images["cup.png"] = image_of(8, 8, [](int, int) { return 0xFFFFFFFFu; });
        desktop.add_presentation("cup", "cup.png", {0, 0});
    }
    std::shared_ptr<logic::StaticObj> add_cup()
    {
        // The pivot is at the image's top left corner, so the 8 x 8 cup at (50, 60) covers x from
        // 50 to 58 and y from 60 to 68. The tests' point (52, 62) is 2 pixels in from both edges.
        auto obj = desktop.add_static("cup_kind", "cup", {50, 60}, 10);
        // add_static() sets a position without an image box, so the box is given here, after the
        // object has joined the game.
        obj->edit_position().image_box = box_for(8, 8, 0, 0);
        return obj;
    }

    // The order of these members matters: the image loader is in place before the desktop is built
    // and is removed after the desktop has gone, since members are destroyed in reverse.
    ObjectImages images;
    VisibleThreshold threshold{128u};
    SceneDesktop desktop;
};

TEST_F(SceneShapes, AnObjectWithoutARendererGetsAnEmptyShapeInsteadOfStoppingTheLevel)
{
    auto obj = add_cup();
    // The capture starts before the call, because the missing renderer is reported while the shape
    // is being made.
    korvo::test::LogCapture log;
    const auto shape = scene::obj_shape_for(desktop, *obj);
    ASSERT_TRUE(shape);
    EXPECT_FALSE(shape->ready());
    EXPECT_FALSE(shape->hit_test({52, 62}));
    EXPECT_EQ(shape->bounding_rect(), korvo::math::RectF());
    EXPECT_NE(log.text().find("EXPECT: obj_renderer"), std::string::npos);

    // The renderer counts for the desktop once it is in shown, where find_renderer() compares
    // object addresses.
    auto renderer = std::make_shared<scene::ObjRenderer>(desktop, obj);
    desktop.shown.push_back(renderer);
    // The shape is fetched before the renderer's first update and questioned after it, so it has
    // to answer from the renderer's present state and not from what held when it was made.
    const auto drawn = scene::obj_shape_for(desktop, *obj);
    renderer->update(0.f);
    EXPECT_TRUE(drawn->ready());
    EXPECT_TRUE(drawn->hit_test({52, 62}));
}

TEST_F(SceneShapes, AnImagePresentationsAnimationHavingPlayedIsToldAtEveryUpdate)
{
    // Two rows in a picture 16 pixels high make frames of 8 x 8, which is why the object's box
    // below is 8 x 8 and not the size of the file.
    images.images["spin.png"] = image_of(8, 16, [](int, int) { return 0xFFFFFFFFu; });
    auto spin = desktop.add_presentation("spin", "spin.png", {0, 0});
    spin->num_rows = 2;
    spin->play_time = 0.2f;
    spin->animation_looped = false;
    auto obj = desktop.add_static("spin_kind", "spin", {10, 10});
    obj->edit_position().image_box = box_for(8, 8, 0, 0);
    scene::ObjRenderer renderer(desktop, obj);
    int told = 0;
    // The listener hangs on the same sender that the desktop's packet_sender() hands to the
    // renderer.
    logic::GamePacketClient listener(desktop.sender.get());
    listener.subscribe(logic::game_action_obj_animation_played, [&](const logic::GameAction& a) {
        const auto* data = a.data<logic::GameActionData_ObjWeak>();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->value.lock(), obj);
        ++told;
    });
    // The animation lasts 0.2 s and does not loop. After 0.1 s it is still playing; the next
    // update brings the total to 0.4 s, past the end. That update and the two after it each send
    // one message, which makes 3.
    renderer.update(0.1f);
    EXPECT_EQ(told, 0) << "still playing";
    renderer.update(0.3f);
    renderer.update(0.1f);
    renderer.update(0.1f);
    EXPECT_EQ(told, 3);
}

TEST_F(SceneShapes, OnlyImageAndA3dPresentationsArePreparedAhead)
{
    struct Case {
        int out_type;
        bool image, a3d;
    };
    namespace pd = logic::presentation_data;
    // All cases use the same picture and box, so the output type alone decides what is made.
    const Case cases[] = {{pd::out_usual, true, false}, {pd::out_animation_3d, false, true}, {pd::out_cyclic, false, false},
                          {pd::out_rain, false, false}, {pd::out_compound, false, false}, {pd::out_mask, false, false}};
    for (const Case& c : cases) {
        logic::PresentationData p;
        p.set_id(logic::Name("cup"), "cup.png");
        p.out_type = c.out_type;
        const auto made = scene::presentation_drawer::make_presentation_precompute_data(p, box_for(8, 8, 0, 0));
        // dynamic_cast of a null pointer gives null, so the rows with two false values accept an
        // empty result as well as data of some other kind.
        EXPECT_EQ(bool(dynamic_cast<scene::presentation_drawer::ImagePrecomputeData*>(made.get())), c.image)
            << c.out_type;
        EXPECT_EQ(bool(dynamic_cast<scene::presentation_drawer::A3dPrecomputeData*>(made.get())), c.a3d) << c.out_type;
    }
}

TEST_F(SceneShapes, PositionsWithEqualParametersShareOneRecord)
{
    const logic::PresentationData& cup = *desktop.data->presentations[logic::Name("cup")];
    scene::presentation_drawer::PrecomputeTable table;
    const logic::ObjBox plain = box_for(8, 8, 0, 0);
    logic::ObjBox turned = plain;
    // The angle is the only difference between the two boxes, so a second record shows that the
    // angle is part of the key.
    ASSERT_TRUE(turned.set_angle(0.5f));
    const auto first = table.record_for(cup, plain);
    EXPECT_EQ(table.record_for(cup, plain), first);
    const auto other = table.record_for(cup, turned);
    EXPECT_NE(other, first);
    EXPECT_EQ(table.size(), 2u);
    // The loads are counted by full path, folder included, so the entry is taken with begin() and
    // not looked up by file name. The cup is the one picture loaded here: once for the plain box,
    // once for the turned one, and not again for the repeated request.
    EXPECT_EQ(images.loads.begin()->second, 2) << "one image made per distinct pair";
    EXPECT_EQ(table.find(cup.id, turned), other);
    // find() answers with nothing for a presentation that has no record.
    EXPECT_FALSE(table.find(logic::Name("plate"), plain));
}

TEST_F(SceneShapes, APreparedDrawerIsUsedWithoutPreparingAgain)
{
    auto obj = add_cup();
    // The record is made from the object's own presentation and box, so its parameters match what
    // the renderer will ask for.
    const auto record = scene::presentation_drawer::make_presentation_precompute_data(
        *desktop.data->presentations[logic::Name("cup")], obj->position().image_box);
    ASSERT_TRUE(record);
    // Making the record has loaded the cup, so the map has an entry for begin() to point at. Later
    // loads would raise this count.
    const int loads_before = images.loads.begin()->second;
    scene::ObjRenderer renderer(desktop, obj);
    renderer.set_presentation_from_precompute(*record);
    renderer.update(0.f);
    renderer.update(0.f);
    EXPECT_EQ(images.loads.begin()->second, loads_before) << "the image was prepared once";
    const auto drawer =
        std::dynamic_pointer_cast<scene::PresentationDrawerImage>(renderer.drawer().presentation_drawer_curr());
    ASSERT_TRUE(drawer);
    // The same cache object, not an equal one, proves that the drawer took over the record's
    // image.
    EXPECT_EQ(drawer->image_cache(),
              static_cast<const scene::presentation_drawer::ImagePrecomputeData&>(*record).image_cache);
    EXPECT_TRUE(renderer.drawer().contains({52, 62}));

    // A record for other parameters is reported and still taken.
    logic::ObjBox other = obj->position().image_box;
    // Mirroring makes the parameters differ from those of the object's box, which is not mirrored.
    other.mirror_x = true;
    const auto stale = scene::presentation_drawer::make_presentation_precompute_data(
        *desktop.data->presentations[logic::Name("cup")], other);
    scene::ObjRenderer second(desktop, obj);
    korvo::test::LogCapture log;
    second.set_presentation_from_precompute(*stale);
    EXPECT_NE(log.text().find("precomputed_data.drawing_params"), std::string::npos);
}

TEST_F(SceneShapes, APlaceShowsItsKindsStatesInTurnAndFallsBackWhenTheyChange)
{
    auto kind = std::make_shared<logic::StaticObjData>();
    kind->name = logic::Name("clock");
    for (const char* p : {"clock_0", "clock_1", "clock_2"})
        kind->states.emplace_back(logic::Name(p));
    desktop.data->objs[kind->name] = kind;
    logic::Place place(1, logic::Position(0, 0, {10, 10}, 5, true));
    place.m_obj_creation_data.obj_name = logic::Name("clock");
    scene::ObjDrawer drawer(desktop);
    // This drawer is never given a presentation, which the check of the animation time further
    // down relies on.
    scene::ObjInterfaceByPlace view(&place, desktop.logic_game, &drawer);

    std::vector<std::string> shown;
    // The view begins at state 0 and steps before each reading, so the names run 1, 2, then 0
    // after the last state, then 1 again.
    for (int i = 0; i < 4; ++i) {
        view.next_state();
        shown.push_back(view.presentation_curr_name().str());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"clock_1", "clock_2", "clock_0", "clock_1"}));

    const korvo::StrDup answered = view.presentation_curr_name();
    // The view stands at state 1, which is out of range once a single state is left.
    kind->states.resize(1); // the catalogue was read again with fewer states
    EXPECT_EQ(view.presentation_curr_name().str(), "clock_0") << "the kind's first presentation";
    EXPECT_EQ(answered.str(), "clock_1") << "an earlier answer stays as it was";
    EXPECT_FALSE(view.light_source_on());

    korvo::test::LogCapture log;
    EXPECT_EQ(view.animation_cycle_time(), 0.f) << "no current drawer";
    EXPECT_NE(log.text().find("m_obj_drawer && m_obj_drawer->presentation_drawer_curr()"), std::string::npos);

    // With no kind named, the view has neither a presentation nor object data to offer.
    place.m_obj_creation_data.obj_name = korvo::StrDup();
    EXPECT_TRUE(view.presentation_curr_name().empty());
    EXPECT_FALSE(view.obj_data());
    // After detach() the view must still answer without its place; plane -1 is the position it
    // gives then.
    view.detach();
    EXPECT_TRUE(view.expired());
    EXPECT_EQ(view.position().plane, -1);
}

} // namespace

// A state that shows a picture of its own gets its box from the picture: the size the file
// has and the junction point as fractions of it. The game measures through its images
// cache; the headless player reads the same files, and both must give the same box, or a
// level played without a window would click where the game draws nothing.
TEST(ObjImageParams, TheGameAndTheHeadlessPlayerMeasureALooksPictureAlike)
{
    namespace pd = logic::presentation_data;
    struct Case {
        const char* look;
        int out_type;
        int w, h; // of the file; 0 for none
        int rows;
        korvo::math::Vector2F junction;
        logic::ImageParams expected;
    };
    const logic::ImageParams fallback{};
    // The expected junction is the point divided by the file's size: (100, 50) in 200 x 300 gives
    // 0.5 and 50/300, and (32, 32) in 64 x 32 gives 0.5 and 1. The dancer and the spinner have
    // files, yet their output types are not measured from a picture, so they get the default
    // parameters, as does the look whose file is missing.
    const Case cases[] = {
        {"tall", pd::out_usual, 200, 300, 1, {100, 50}, {{200, 300}, {0.5f, 50.f / 300.f}}},
        {"candlestick", pd::out_compound, 64, 32, 1, {32, 32}, {{64, 32}, {0.5f, 1.f}}},
        // The whole picture, not one frame of it.
        {"flicker", pd::out_usual, 30, 90, 3, {0, 0}, {{30, 90}, {0.f, 0.f}}},
        {"dancer", pd::out_animation_3d, 40, 40, 1, {0, 0}, fallback},
        {"spinner", pd::out_cyclic, 40, 40, 1, {0, 0}, fallback},
        {"lost", pd::out_usual, 0, 0, 1, {10, 10}, fallback},
    };
    korvo::test::TempDir folder;
    ObjectImages served;
    SceneDesktop desktop;
    // Each picture goes to both readers: into memory under its file name for the images cache, and
    // into the folder as a PNG for the headless catalogue. A width of 0 leaves it out of both.
    for (const Case& c : cases) {
        auto look = desktop.add_presentation(c.look, std::string(c.look) + ".png", c.junction);
        look->out_type = c.out_type;
        look->num_rows = c.rows;
        if (c.w > 0) {
            auto image = image_of(c.w, c.h, [](int, int) { return 0xFF808080u; });
            served.images[std::string(c.look) + ".png"] = image;
            ASSERT_TRUE(korvo::game::logic::objs_from_images::save_png_file((folder / (std::string(c.look) + ".png")).string(),
                                                                        *image));
        }
    }
    korvo::game::headless::ImageCatalogue headless(folder.str());
    gui::ImagesCache cache;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.look);
        const auto look = desktop.data->presentations[logic::Name(c.look)];
        // The desktop's manager was built before the looks were added, but it shares the desktop's
        // data, so it finds them.
        const logic::ImageParams game = scene::obj_image_params(desktop.manager.get(), c.look, cache);
        EXPECT_EQ(game, c.expected);
        EXPECT_EQ(headless.params(*look), game);
    }
    korvo::test::LogCapture log;
    // A name absent from the catalogue gets the same default parameters as a missing file, but it
    // is also reported in the log.
    EXPECT_EQ(scene::obj_image_params(desktop.manager.get(), "nowhere", cache), fallback);
    EXPECT_NE(log.text().find("EXPECT: presentation_data"), std::string::npos) << "a look the catalogue lacks is told";
}
