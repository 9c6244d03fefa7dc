// How the level desktop makes its scene look: the level's darkening drawn over the
// scene, the darkening layers the scene's sources add, the lights of its light-source
// objects shining through the darkness, and the renderers of its persons.
#include "desktop_fixture.h"
#include "game/level/desktop/desktop_renderers.h"
#include "desktop_cup.h"
#include "game/level/desktop/desktop_looks.h"

#include "base/log_capture.h"
#include "data_access/config.h"
#include "framework/graphics.h"
#include "game/logic/data/light_source_data.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/level/obj_box.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/kinds.h"
#include "game/gui/tooltips.h"
#include "engine/gui/static_text.h"
#include "game/logic/persons/person.h"
#include "game/scene/lighting/darkening.h"
#include "game/scene/lighting/lighting.h"
#include "game/scene/persons/person_renderer.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/presentation_drawer_image.h"
#include "game/scene/tooltip_renderer.h"
#include "game/scene/obj_titles.h"
#include "game/level/desktop/contour_pictures.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/level/place.h"
#include "game/scene/scene_fixture.h"
#include "game/scene/scene_test_support.h"
#include "imaging/images/memory_image.h"
#include "support/tga_image.h"

#include <fstream>
#include <optional>

namespace {

using namespace korvo::test;
namespace fs = std::filesystem;

// The level text written by write_dark_level repeats this size as "1024;768", and the darkening
// and glow pictures served to the lighting are made in it too. The pixel probes rely on that: a
// point of a served picture is the same point of the scene. Change all of them together.
constexpr int scene_w = 1024, scene_h = 768;
constexpr std::uint32_t white = 0xFFFFFFFFu;

// The channel of a pixel the scene shows after the desktop drew over a white scene.
int red_at(const fw::MemoryImage& image, int x, int y) { return int((image.GetPixel(x, y) >> 16) & 0xFF); }

// A level whose description names a darkening file (or none), and the images the
// lighting reads served from memory.
class LevelLooks : public LevelDesktop {
protected:
    LevelLooks()
    {
        // White is the neutral factor where darkening layers are multiplied: 0xFF * 0xFF / 0xFF
        // stays 0xFF. This picture therefore adds no shade of its own to the values the tests
        // read.
        images.add("data//Gui//Images//darkening_software", scene_w, scene_h, white);
    }
    // The path comes without its extension, and the folder has to be made first because an output
    // stream does not create folders. The stream is a temporary, so the file is flushed and closed
    // at the end of the statement, before a caller opens the level. With no darkening given, the
    // whole element is left out rather than written with an empty name.
    static void write_dark_level(const std::string& path, const std::string& darkening)
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path + ".xml") << "<root><level prize=\"1\">"
                                     << (darkening.empty() ? "" : "<darkening file_name=\"" + darkening + "\"/>")
                                     << "<results-default result_default=\"0\" result_default_delta=\"0\"/>"
                                        "<play_params play_mode=\"by_title\"/>"
                                        "<window0 position=\"0;0\" dimensions=\"1024;768\"/></level></root>";
    }
    // Each call overwrites the same level file and opens it afresh, so a test can loop over
    // several darkenings. A desktop reference from an earlier call should not be kept across the
    // next one.
    level::GameDesktop& open_dark(const std::string& darkening)
    {
        write_dark_level("levels/dark", darkening);
        return open("dark", "levels/dark");
    }
    // The scene as drawn over a white background.
    std::shared_ptr<fw::MemoryImage> drawn()
    {
        auto target = std::make_shared<fw::MemoryImage>(scene_w, scene_h);
        // On white the result shows the factor itself: a layer of 0x40 gives 0xFF * 0x40 / 0xFF =
        // 0x40. Tests can compare a pixel directly with the colour of the picture they served.
        target->Fill(white);
        {
            // The inner block ends the drawing object before the image is handed out, so no
            // drawing is still attached to the pixels a test reads.
            fw::Graphics g(target.get());
            desktop->draw_scene(g, false);
        }
        return target;
    }
    // A lamp of the level whose light source lights the whole scene through the
    // image named by its position ("gui/lightings/" + name).
    std::shared_ptr<logic::StaticObj> add_lamp(const std::string& glow)
    {
        // The records are chained by id: the object names the kind "lamp", its first state names
        // "lamp_lit", and that look names "candle_light". They are entered from the far end of the
        // chain, so each id has its record by the time the lamp joins the game.
        const auto& data = desktop->objs_data_manager()->data();
        auto light = std::make_shared<logic::LightSourcePresentationData>();
        light->id = logic::Name("candle_light");
        light->light_source_animations.emplace_back();
        data->light_sources[light->id] = light;
        auto presentation = std::make_shared<logic::PresentationData>();
        presentation->set_id(logic::Name("lamp_lit"), "lamp");
        presentation->light_source = std::make_shared<logic::presentation_data::LightSource>();
        presentation->light_source->presentation_id = light->id;
        data->presentations[presentation->id] = presentation;
        auto kind = std::make_shared<logic::StaticObjData>();
        kind->name = logic::Name("lamp");
        kind->states.emplace_back(presentation->id);
        data->objs[kind->name] = kind;
        auto lamp = std::make_shared<logic::StaticObj>();
        lamp->set_obj_data_id(kind->name);
        logic::Position position(0, 0, {300, 300}, 100, true);
        // The glow is chosen here and not in the light's record. The name is set before the
        // position is given to the lamp, so the lamp has it from the start. A test that looks at
        // the light must serve a picture under the same name.
        position.set_name(glow);
        lamp->set_position(position);
        desktop->game().add_obj(lamp);
        return lamp;
    }

    ServedImages images;
};

TEST_F(LevelLooks, TheLevelsDarkeningIsDrawnOverTheSceneOnlyWhenTheLevelNamesOne)
{
    images.add("data/gui/Lightings/dusk", scene_w, scene_h, 0xFF404040u);
    struct Case {
        const char* darkening;
        bool active;
        int red; // of a white scene pixel after the lighting
    };
    // Each case opens its own desktop, so the composition count below starts anew and covers the
    // one drawn() call. The tolerance of 2 leaves room for rounding in the blend.
    for (const Case c : {Case{"dusk", true, 0x40}, Case{"", false, 0xFF}}) {
        SCOPED_TRACE(c.darkening);
        open_dark(c.darkening);
        ASSERT_NE(desktop->lighting(), nullptr);
        EXPECT_EQ(desktop->lighting()->is_active(), c.active);
        const auto image = drawn();
        EXPECT_NEAR(red_at(*image, 500, 400), c.red, 2);
        EXPECT_EQ(desktop->lighting()->compositions(), c.active ? 1 : 0) << "a level without darkening composes nothing";
    }
}

TEST_F(LevelLooks, DarkeningLayersOfTheScenesSourcesReachTheLighting)
{
    // The level's own darkening is white here, so the shade that is read comes from the added
    // layer alone: 0xFF * 0x80 / 0xFF = 0x80. A darker dusk would mix the two factors, and the
    // test could not tell whether the layer had arrived.
    images.add("data/gui/Lightings/dusk", scene_w, scene_h, white);
    images.add("rain/cloud", scene_w, scene_h, 0xFF808080u);
    open_dark("dusk");
    const auto adder = desktop->scene().darkening_adder();
    ASSERT_TRUE(adder) << "the desktop hands its lighting's adder to the presentation drawers";
    // The test holds its own reference until it ends, so the count and the drawing below do not
    // depend on whether the lighting shares ownership of the layer.
    auto cloud = std::make_shared<scene::lighting::Darkening>("rain/cloud");
    adder(cloud);
    EXPECT_EQ(desktop->lighting()->darkening_count(), 1u);
    EXPECT_NEAR(red_at(*drawn(), 500, 400), 0x80, 2) << "the layer is multiplied into the level's darkening";
}

TEST_F(LevelLooks, ALightSourceObjectShinesThroughTheDarknessWhileItsLightIsOn)
{
    images.add("data/gui/Lightings/night", scene_w, scene_h, 0xFF000000u);
    // The glow lights the left half of the scene.
    auto glow = std::make_shared<fw::MemoryImage>(scene_w, scene_h);
    // A full black start makes the right half add no light. The white part ends at x = 512, and
    // the probes at 100 and 900 stand far from that edge, so smoothing there cannot disturb them.
    glow->Fill(0xFF000000u);
    for (int y = 0; y < scene_h; ++y)
        for (int x = 0; x < scene_w / 2; ++x)
            glow->SetPixel(x, y, white);
    images.add("data/gui/lightings/lamp_glow", glow);
    open_dark("night");
    auto lamp = add_lamp("lamp_glow");
    // The light is switched on before the update and before the packets, so the first drawing
    // already sees a burning lamp.
    logic::set_light_on(*lamp, true);
    desktop->update();

    const scene::Lighting& lighting = *desktop->lighting();
    // The same change is sent twice on purpose. The lighting has to recognise the object it
    // already knows, otherwise the lamp would be counted, and could shine, twice.
    desktop->send_packet(logic::GameAction(logic::game_action_light_source_changed,
                                           std::make_shared<logic::GameActionLightSourceChange>(lamp)));
    desktop->send_packet(logic::GameAction(logic::game_action_light_source_changed,
                                           std::make_shared<logic::GameActionLightSourceChange>(lamp)));
    EXPECT_EQ(lighting.light_source_count(), 1u) << "one entry per object";
    auto image = drawn();
    EXPECT_GT(red_at(*image, 100, 400), 0xF0) << "lit";
    EXPECT_LT(red_at(*image, 900, 400), 0x10) << "dark";

    // No packet follows this switch. The update alone has to carry the lamp's new state to its
    // existing entry, which is why the picture turns dark while the count stays at 1.
    logic::set_light_on(*lamp, false);
    desktop->update();
    image = drawn();
    EXPECT_LT(red_at(*image, 100, 400), 0x10) << "a light switched off leaves the darkness whole";
    EXPECT_EQ(lighting.light_source_count(), 1u) << "its entry stays, as a light that is off";

    // This packet carries no object, so the lights are gathered from the level itself. The lamp is
    // still switched off at this point and is counted all the same: having a light source in its
    // look is what matters, not whether it burns.
    desktop->send_packet(logic::GameAction(logic::game_action_level_objs_created));
    EXPECT_EQ(lighting.light_source_count(), 1u) << "made again from the level's objects with a light source";
}

TEST_F(LevelLooks, AStateChangeOfAnObjectWithALightSourceAddsItsLight)
{
    open_dark("");
    auto lamp = add_lamp("lamp_glow");
    // Adding the lamp may already have given it an entry. Emptying the list first means that the
    // single light counted below can only come from the state change. The glow picture is not
    // served because this test draws nothing.
    desktop->lighting()->clear_light_sources();
    desktop->send_packet(logic::GameAction(logic::game_action_obj_state_changed,
                                           std::make_shared<logic::GameActionData_ObjStateSet>(*lamp)));
    EXPECT_EQ(desktop->lighting()->light_source_count(), 1u);
}

// ---- persons ----

class PersonSkinSizes : public logic::PersonSkin {
public:
    // The size given for the one known path must agree with the picture the fixture writes for it,
    // 120 by 300. Other paths get no size at all, which is different from a size of zero.
    std::optional<korvo::math::Vector2I> image_size(const std::string& path) const override
    {
        return path == "persons/granny" ? std::optional<korvo::math::Vector2I>(korvo::math::Vector2I{120, 300}) : std::nullopt;
    }
    bool text_exist(const std::string&) const override { return false; }
};

class LevelPersons : public LevelDesktop {
protected:
    LevelPersons()
    {
        dir.write_file("program/persons/granny.tga", solid_tga(120, 300, 0xFF2040C0u));
        make_skin("<menu><game><persons><tooltip/></persons></game></menu>",
                  "<persons><granny>Find my glasses</granny></persons>");
        // The skin is registered for the whole program, so the destructor takes it back; otherwise
        // it would reach the tests that run afterwards. The member below is initialised before
        // this body runs, so there is already a skin to register. On the way out the derived
        // destructor runs first, before the base fixture's members go.
        logic::set_person_skin(skin);
    }
    ~LevelPersons() override { logic::set_person_skin({}); }

    // With the default empty dialog the person gets a renderer and a tooltip. With a dialog id it
    // gets none, so tests of the tooltip must leave the argument out.
    std::shared_ptr<logic::Person> add_person(const std::string& dialog = {})
    {
        logic::Person::Params p;
        p.image_path = "persons/granny";
        p.lang_xml_path = "persons/granny";
        p.move_params = {400.0f, 2.0f, 400.0f};
        p.dialog_before_task_id = dialog;
        auto person = std::make_shared<logic::Person>(p);
        desktop->game().add_obj(person);
        return person;
    }
    // Returns the first person renderer in the desktop's list, or null if there is none, so tests
    // use it for absence as well. The result shares ownership: a test that keeps it also keeps the
    // renderer alive after the desktop has dropped it.
    std::shared_ptr<scene::PersonRenderer> person_renderer()
    {
        for (const auto& r : desktop->renderers().list())
            if (auto shown = std::dynamic_pointer_cast<scene::PersonRenderer>(r))
                return shown;
        return nullptr;
    }
    // The limit of 2000 updates keeps a person that does not arrive from hanging the run. Reaching
    // the limit is not reported here, so callers check the state or the pause themselves. The
    // person is taken by reference and must outlive the loop.
    void run_until_standing(const logic::Person& person)
    {
        for (int i = 0; i < 2000 && person.state() != logic::Person::standing; ++i)
            desktop->update();
    }

    std::shared_ptr<PersonSkinSizes> skin = std::make_shared<PersonSkinSizes>();
};

TEST_F(LevelPersons, AStandingPersonHoldsTheLevelUntilItsTooltipIsAnswered)
{
    open();
    auto person = add_person();
    auto renderer = person_renderer();
    ASSERT_TRUE(renderer) << "the desktop makes a person renderer for a person";
    EXPECT_EQ(renderer->get_level(), scene::levels_drawing::person);
    run_until_standing(*person);
    ASSERT_EQ(person->state(), logic::Person::standing);
    ASSERT_TRUE(renderer->tooltip());
    EXPECT_TRUE(desktop->game_paused()) << "the level waits for the answer";
    EXPECT_EQ(renderer->tooltip()->text_control().text(), L"Find my glasses");
    // The renderer draws alone onto a white image of its own, so the shade measured below is its
    // own work and not that of the scene or its lighting.
    fw::MemoryImage scene(1024, 768);
    scene.Fill(0xFFFFFFFFu);
    {
        fw::Graphics g(&scene);
        renderer->draw(g);
    }
    const int alpha = scene::PersonRenderer::dark_alpha();
    // Black laid over white with opacity alpha leaves 255 - alpha in each channel. An alpha of
    // 100, for example, would leave 155.
    EXPECT_NEAR(int((scene.GetPixel(800, 100) >> 16) & 0xFF), 255 - alpha, 2)
        << "the playfield darkens behind a standing person";

    // The answer works in two steps. The pause ends and the person starts to leave within this
    // call, while the tooltip is checked only after the next update.
    renderer->on_tooltip_answered();
    EXPECT_FALSE(desktop->game_paused());
    EXPECT_EQ(person->state(), logic::Person::going_out);
    desktop->update();
    EXPECT_FALSE(renderer->tooltip()) << "a leaving person has no tooltip";
}

TEST_F(LevelPersons, APersonRendererDroppedWhileItsTooltipWaitsGivesThePauseBack)
{
    open();
    auto person = add_person();
    run_until_standing(*person);
    ASSERT_TRUE(desktop->game_paused());
    // Both the game's reference and the test's own are given up, so the person is really gone
    // while its renderer still holds the pause. Only the renderer's end can then release it.
    desktop->game().remove_obj(*person);
    person.reset();
    desktop->set_level(level_data()); // the renderers go with the level
    EXPECT_FALSE(desktop->game_paused());
}

TEST_F(LevelPersons, APersonRemovedWhileItsTooltipWaitsGivesThePauseBackAtTheNextFrame)
{
    open();
    auto person = add_person();
    run_until_standing(*person);
    ASSERT_TRUE(desktop->game_paused());
    desktop->game().remove_obj(*person);
    person.reset();
    // Unlike the test above, the level stays and only a frame passes. The update must look for
    // renderers without a person even while the game is paused; if it skipped that, the pause
    // would have nothing left to end it.
    desktop->update();
    EXPECT_FALSE(person_renderer()) << "the paused frame drops the renderer of a person that is gone";
    EXPECT_FALSE(desktop->game_paused()) << "and the level runs again";
}

TEST_F(LevelPersons, APersonShownByItsDialogGetsNoRenderer)
{
    open();
    auto person = add_person("granny_hello");
    EXPECT_FALSE(person_renderer());
}

} // namespace

namespace {

// ---- drawers prepared before the first frame ----

class LevelPrecompute : public LevelDesktop {
protected:
    LevelPrecompute()
    {
        // The left half is opaque red and the right half fully transparent. The picture is not
        // symmetric, so a mirrored cup really needs a different prepared image.
        images.images["cup.png"] = image_of(8, 8, [](int x, int) { return x < 4 ? 0xFFFF0000u : 0u; });
    }
    std::shared_ptr<logic::StaticObj> add_cup(korvo::math::Point2F at, bool mirrored)
    {
        return korvo::test::add_cup(*desktop, at, mirrored);
    }
    // Returns null when the object has no object renderer, when its current drawer is not an image
    // drawer, or when that drawer has no cache yet. The pointer is bare and meant for comparing
    // identity; it is good only while a drawer or a table record holds the cache.
    const scene::PresentationImageCache* image_cache_of(const logic::Obj& obj)
    {
        auto renderer = std::dynamic_pointer_cast<scene::ObjRenderer>(desktop->find_renderer(obj));
        auto drawer = renderer ? std::dynamic_pointer_cast<scene::PresentationDrawerImage>(
                                     renderer->drawer().presentation_drawer_curr())
                               : nullptr;
        return drawer ? drawer->image_cache().get() : nullptr;
    }

    ObjectImages images;
};

TEST_F(LevelPrecompute, ObjectsThatLookAlikeShareOnePreparedImage)
{
    open();
    auto first = add_cup({50, 60}, false);
    auto second = add_cup({300, 60}, false);
    auto mirrored = add_cup({500, 60}, true);
    // The cups must be in the level before this call, since the records are made from the objects
    // present. It also has to come before the first update, which is expected to find everything
    // ready.
    desktop->looks().install_precomputed_drawers();
    // Three cups give two records. The first two differ only in where they stand, at x = 50 and x
    // = 300, and share one; the mirrored cup is drawn differently and needs its own.
    EXPECT_EQ(desktop->looks().precompute_table().size(), 2u) << "one record per presentation and drawing parameters";
    // The counts are kept by picture name. Only one picture is served in this test, so the first
    // entry is the cup's, and preparing it above has already put it there.
    const int loads = images.loads.begin()->second;
    desktop->update();
    EXPECT_EQ(images.loads.begin()->second, loads) << "the first frame prepares nothing again";
    // Checked before the comparisons because two missing caches would also compare equal.
    ASSERT_NE(image_cache_of(*first), nullptr);
    EXPECT_EQ(image_cache_of(*first), image_cache_of(*second));
    EXPECT_NE(image_cache_of(*first), image_cache_of(*mirrored));
}

// Every look an object can show is prepared with the level: a state change shows the
// picture made then, and the frame it first shows reads and warps nothing.
TEST_F(LevelPrecompute, ALookThatShowsLaterTakesThePictureMadeWithTheLevel)
{
    images.images["broken.png"] = image_of(8, 8, [](int, int) { return 0xFF0000FFu; });
    open();
    auto cup = add_cup({50, 60}, false);
    const auto& data = desktop->objs_data_manager()->data();
    auto broken = std::make_shared<logic::PresentationData>();
    broken->set_id(logic::Name("broken"), "broken.png");
    data->presentations[broken->id] = broken;
    // The new look is appended after the cup's first one, so it is state 1, the number set below.
    // It is added before the drawers are prepared, because the preparation goes through the states
    // the kind has at that time.
    data->objs[logic::Name("cup_kind")]->states.emplace_back(broken->id);
    desktop->looks().install_precomputed_drawers();
    // Records are found by look and image box together, so the box must be the cup's own. The cast
    // gives null both for a missing record and for one of another type, and the check below covers
    // both.
    const auto record = std::dynamic_pointer_cast<scene::presentation_drawer::ImagePrecomputeData>(
        desktop->looks().precompute_table().find(broken->id, cup->position().image_box));
    ASSERT_TRUE(record && record->image_cache) << "the later look is prepared with the level";
    desktop->update();
    // A copy of the whole table, not one count: a repeated read of either picture or a first read
    // of a new one would make the comparison fail.
    std::map<std::string, int> loads_before = images.loads;
    ASSERT_TRUE(cup->set_state(1, false));
    desktop->update();
    EXPECT_EQ(images.loads, loads_before) << "the frame the look first shows loads nothing";
    ASSERT_NE(image_cache_of(*cup), nullptr);
    EXPECT_EQ(image_cache_of(*cup), record->image_cache.get());
}

} // namespace

namespace {

// The application configuration's text for the test's scope; the previous one after.
class WholeConfigText {
public:
    // The old text is taken in the initialiser list, before the body replaces it. Loading and
    // syncing go together here and in the destructor, so the synced values follow the text in both
    // directions.
    explicit WholeConfigText(const std::string& xml) : m_saved(korvo::engine::app_config().to_text())
    {
        korvo::engine::app_config().load_from_text(xml);
        korvo::engine::app_config().sync_values();
    }
    ~WholeConfigText()
    {
        korvo::engine::app_config().load_from_text(m_saved);
        korvo::engine::app_config().sync_values();
    }
    // A copy would put the old configuration back a second time, at the end of its own life and
    // possibly over a newer one.
    WholeConfigText(const WholeConfigText&) = delete;
    WholeConfigText& operator=(const WholeConfigText&) = delete;

private:
    std::string m_saved;
};

TEST_F(LevelDesktop, TheMarkingEditorExistsOnlyForADeveloper)
{
    for (bool cheating : {false, true}) {
        SCOPED_TRACE(cheating ? "cheating" : "playing");
        // The configuration must be in place before the level is opened, since the desktop has its
        // editor, or lacks it, by the time open() returns. Each pass restores the previous text at
        // its end.
        WholeConfigText config(std::string("<root><debug cheating=\"") + (cheating ? "1" : "0") + "\"/></root>");
        open();
        EXPECT_EQ(desktop->editor_interface() != nullptr, cheating);
    }
}

} // namespace

namespace {

// The level logic sizes the box of a state that shows a picture of its own by asking the
// desktop: the answer is the picture the desktop then draws, measured through its cache.
TEST_F(LevelLooks, TheLevelLogicMeasuresALooksPictureThroughTheDesktop)
{
    images.add("data\\Gui\\Objects/cupboard", 120, 200, white);
    open();
    auto look = std::make_shared<logic::PresentationData>();
    look->set_id(logic::Name("cupboard_closed"), "cupboard");
    // The junction point is given in pixels and comes back as a share of the picture: 60 / 120 =
    // 0.5 across and 200 / 200 = 1 down.
    look->set_junction_point({60, 200});
    desktop->objs_data_manager()->data()->presentations[look->id] = look;
    const logic::ImageParams measured = desktop->game().image_params("cupboard_closed");
    EXPECT_EQ(measured, (logic::ImageParams{{120, 200}, {0.5f, 1.f}}));
    korvo::test::LogCapture log;
    // An id that is not in the catalogue answers with default-made parameters instead of stopping
    // the level.
    EXPECT_EQ(desktop->game().image_params("nowhere"), logic::ImageParams{}) << "the level's fallback";
}

} // namespace

namespace {

// A title tooltip shows the object's title from the skin's object titles; a title key the
// skin has no text for shows no tooltip rather than the bare key.
TEST_F(LevelDesktop, AnObjectTitleTooltipTakesTheSkinsTitleOrNothing)
{
    make_skin("<menu/>", "<menu><objs><key>Brass key</key></objs></menu>");
    struct Case {
        const char* title;
        const wchar_t* text;
    };
    for (const Case c : {Case{"key", L"Brass key"}, Case{"unicorn", L""}}) {
        SCOPED_TRACE(c.title);
        // Only the title key is set and the other fields keep their defaults, so the text that
        // comes back can have no other source than the title.
        logic::GameActionCreateTooltip request;
        request.obj_title_key = c.title;
        EXPECT_EQ(scene::obj_title_exists(c.title), *c.text != 0);
        EXPECT_EQ(scene::tooltip_text(request), c.text);
    }
}

} // namespace

namespace {

// The developer's outline check writes, for each placed object, its task-list picture
// beside its contour under "!contours/"; places without an object, with their first flag
// cleared or naming no known kind write nothing, and the others are still written.
TEST_F(LevelLooks, TheContourCheckWritesEachPlacedObjectsPictureBesideItsContour)
{
    images.add("data\\Gui\\Objects/cup.png", 20, 10, white);
    open();
    korvo::test::add_one_look_kind(*desktop, "cup_kind", "cup", "cup.png");
    auto place = [](int id, const char* obj, bool first_flag) {
        logic::Place p(id, logic::Position(0, 0, {100.f, 100.f}, 10, true));
        p.m_obj_creation_data.obj_name = korvo::StrDup(obj);
        p.first_flag = first_flag ? 1 : 0;
        return p;
    };
    logic::LevelMarkingData marking;
    // Of the four places only the first gives a picture: the second names no object, the third has
    // its flag cleared, and the fourth names a kind the catalogue lacks. Hence the expected count
    // of 1, and the logged condition belongs to the fourth.
    marking.set_places({place(1, "cup_kind", true), place(2, "", true), place(3, "cup_kind", false),
                        place(4, "unicorn", true)});
    korvo::test::LogCapture log;
    EXPECT_EQ(level::write_obj_contour_pictures(desktop->scene(), marking, *desktop->objs_data_manager()), 1);
    EXPECT_NE(log.text().find("obj_data_it != objs_data_manager.data()->objs.end()"), std::string::npos);
    ASSERT_TRUE(fs::exists("!contours/cup.png"));
}

// ---- the looks on a stand-in desktop ----

struct LooksStandIn : level::DesktopLooksHost {
    logic::Game& looks_game() override { return scene.logic_game; }
    const logic::ObjsDataManager* looks_catalogue() const override { return scene.manager.get(); }
    korvo::game::gui::ImagesCache& looks_images() override { return images; }
    // This list and the one filled by add_looks_renderer are kept apart. A renderer the looks hand
    // over is recorded in the second and does not turn up here, so a test sees exactly what was
    // added.
    const std::vector<std::shared_ptr<scene::BasicGameRenderer>>& looks_renderers() const override { return shown; }
    std::shared_ptr<scene::BasicGameRenderer> looks_renderer_of(const logic::Obj&) const override { return nullptr; }
    void add_looks_renderer(std::shared_ptr<scene::BasicGameRenderer> r) override { added.push_back(std::move(r)); }
    scene::GameInterface& looks_scene() override { return scene; }
    korvo::engine::Control& looks_control() override { return control; }
    // The question is recorded before it is answered, so a test can see that it was asked
    // whichever way tasks_draw is set. The stored pointers are bare and serve only for comparison.
    bool add_task_renderer(const std::shared_ptr<logic::Obj>& obj) override
    {
        asked_tasks.push_back(obj.get());
        return tasks_draw;
    }
    std::string looks_lighting_file() const override { return {}; }
    korvo::math::Point2<int> looks_size() const override { return {scene_w, scene_h}; }
    korvo::math::Point2<int> looks_mouse() const override { return {0, 0}; }
    korvo::math::Point2F looks_cursor() const override { return {0.f, 0.f}; }
    bool torch_held() const override { return false; }

    // An object whose look has a light source, as a lamp of the level.
    std::shared_ptr<logic::StaticObj> add_lamp()
    {
        auto light = std::make_shared<logic::LightSourcePresentationData>();
        light->id = logic::Name("candle_light");
        light->light_source_animations.emplace_back();
        scene.data->light_sources[light->id] = light;
        auto presentation = scene.add_presentation("lamp_lit", "lamp");
        presentation->light_source = std::make_shared<logic::presentation_data::LightSource>();
        presentation->light_source->presentation_id = light->id;
        return scene.add_static("lamp", "lamp_lit", {300, 300});
    }

    SceneDesktop scene;
    korvo::game::gui::ImagesCache images;
    korvo::engine::Control control;
    std::vector<std::shared_ptr<scene::BasicGameRenderer>> shown, added;
    std::vector<const logic::Obj*> asked_tasks;
    bool tasks_draw = false;
    // Declared last because it is built with a reference to this host. The scene, the caches and
    // the lists it can ask for then already exist, and it is destroyed before them.
    level::DesktopLooks looks{*this};
};

class StandInLooks : public LevelDesktop {};

TEST_F(StandInLooks, WithoutItsLightingTheLooksLeaveTheSceneAsItIs)
{
    LooksStandIn d;
    d.add_lamp();
    EXPECT_EQ(d.looks.lighting(), nullptr);
    EXPECT_FALSE(d.looks.darkening_adder()) << "nothing to add a darkening to";
    EXPECT_EQ(d.looks.light_source_image().image, nullptr);
    // Setting the level's lighting, rebuilding the lights and drawing must each do nothing while
    // there is no lighting, even though the scene holds a lamp that would otherwise get an entry.
    d.looks.set_level_lighting();
    d.looks.rebuild_light_sources();
    fw::MemoryImage target(8, 8);
    target.Fill(white);
    fw::Graphics g(&target);
    d.looks.draw_lighting(g);
    EXPECT_EQ(target.GetPixel(4, 4), white);
}

TEST_F(StandInLooks, EachObjectWithALightSourceHasOneLightHoweverItIsAdded)
{
    LooksStandIn d;
    // The lighting has to be made before it is dereferenced in the next line; until then
    // lighting() returns null.
    d.looks.make_lighting(nullptr);
    const scene::Lighting& lighting = *d.looks.lighting();
    auto lamp = d.add_lamp();
    auto cup = d.scene.add_static("cup", "cup_look", {100, 100});
    d.looks.rebuild_light_sources();
    EXPECT_EQ(lighting.light_source_count(), 1u) << "the lamp's, not the cup's";
    // A rebuild replaces the entries instead of adding to them. After it the lamp is reported by a
    // switch and by a state change, and the cup by a state change. The lamp is known already and
    // the cup has no light source, so the count stays at 1.
    d.looks.rebuild_light_sources();
    d.looks.on_light_source_switched(logic::GameAction(logic::game_action_light_source_changed,
                                                       std::make_shared<logic::GameActionLightSourceChange>(lamp)));
    d.looks.on_obj_state_set_light(logic::GameAction(logic::game_action_obj_state_changed,
                                                     std::make_shared<logic::GameActionData_ObjStateSet>(*lamp)));
    d.looks.on_obj_state_set_light(logic::GameAction(logic::game_action_obj_state_changed,
                                                     std::make_shared<logic::GameActionData_ObjStateSet>(*cup)));
    EXPECT_EQ(lighting.light_source_count(), 1u) << "one entry per object";
    // The action carries no data here, so the handler must cope with a switch that names no
    // object.
    d.looks.on_light_source_switched(logic::GameAction(logic::game_action_light_source_changed));
    EXPECT_EQ(lighting.light_source_count(), 1u) << "a switch without its object changes nothing";
}

TEST_F(StandInLooks, AnActorTheTaskListDrawsGetsNoRendererOfTheLooks)
{
    for (const bool tasks_draw : {true, false}) {
        SCOPED_TRACE(tasks_draw);
        LooksStandIn d;
        d.tasks_draw = tasks_draw;
        auto cup = d.scene.add_static("cup", "cup_look", {100, 100});
        d.looks.add_actor_renderer(cup);
        EXPECT_EQ(d.asked_tasks, std::vector<const logic::Obj*>{cup.get()}) << "the task list is asked first";
        EXPECT_TRUE(d.added.empty()) << "neither the task list's object nor a thing that is not a person";
    }
}

} // namespace
