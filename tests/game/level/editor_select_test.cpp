// The level editor's selection, gestures, planes and drawing levels on a level's desktop
// whose places show a 20 by 20 box: picking by point and by image only in the first
// window, the context button's shadow drag, the planes the = and - keys step through,
// and the level commands over the shapes the place renderers give.
#include "base/log_capture.h"
#include "desktop_fixture.h"
#include "game/editor/drawing_levels.h"
#include "game/editor/editor_interface.h"
#include "game/logic/data/light_source_data.h"
#include "game/logic/data/obj_data.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/level/plane.h"
#include "game/scene/fire/obj_fire.h"
#include "game/scene/scene_fixture.h"
#include "support/cheating_switch.h"

#include <algorithm>
#include <functional>

namespace {

using namespace korvo::test;
using korvo::math::Point2F;
using korvo::math::RectF;
using Editor = korvo::game::editor::EditorInterface;
namespace levels = korvo::game::editor::levels_drawing;
namespace scene_levels = korvo::game::scene::levels_drawing;

// Windows virtual-key codes, which press_key sends as raw key messages.
constexpr int key_f4 = 0x73;
constexpr int key_equals = 0xBB;
constexpr int key_minus = 0xBD;
// The side of the box image in pixels. The raising and lowering test also adds it to a place's x
// to set two boxes edge to edge, so image and places must keep using the same constant.
constexpr int box_side = 20;

// One row of a test's level. Plane and shadow come last with defaults, so most tests write only
// id, point and level.
struct PlaceAt {
    int id;
    Point2F point;
    std::int32_t level;
    int plane = 0;
    const char* shadow = ""; // the position's name
};

// Shared setup: one kind of object, "box", shown by one presentation, with places that differ only
// in what PlaceAt carries. A test sets dress_box first if it needs it, then calls open_with, and
// only then uses the helpers below, which all read the opened desktop.
struct EditorSelection : LevelDesktop {
    EditorSelection()
    {
        images.images["box.png"] = image_of(box_side, box_side, [](int, int) { return 0xFF336699u; });
        // The shadow image is a 16 by 16 square with alpha 0x80. With a junction point of (8, 8)
        // it reaches 8 pixels to each side of its place's point.
        images.images["round"] = image_of(16, 16, [](int, int) { return 0x80000000u; });
    }
    // The level in editor mode with places of the box kind.
    Editor* open_with(std::initializer_list<PlaceAt> list)
    {
        // The level has to be open before its object data can be reached. Each call opens it anew,
        // so the table tests call this once per case and no case sees the levels or snapshots of
        // the one before.
        open();
        const auto& data = desktop->objs_data_manager()->data();
        auto presentation = std::make_shared<logic::PresentationData>();
        presentation->set_id(logic::Name("box_0"), "box.png");
        data->presentations[presentation->id] = presentation;
        // Runs after the box's presentation is in the catalogue and before any place exists, so
        // what it adds is there when the renderers are made. An unset function is skipped.
        if (dress_box)
            dress_box(*presentation, *data);
        auto kind = std::make_shared<logic::StaticObjData>();
        kind->name = logic::Name("box");
        kind->states.emplace_back(presentation->id);
        data->objs[kind->name] = kind;
        logic::Places places;
        for (const PlaceAt& p : list) {
            places.emplace_back(p.id, logic::Position(0, p.plane, p.point, p.level, true));
            places.back().m_obj_creation_data.obj_name = kind->name;
            places.back().m_obj_creation_data.positions.front().set_name(p.shadow);
        }
        desktop->game().level_marking().set_places(places);
        // F4 switches into editor mode; a second press goes back to play, which one test below
        // uses.
        press_key(key_f4);
        step(); // the place renderers take their images and shapes
        // Forgets what opening and the mode switch sent, so marking_changes counts only what the
        // test itself causes.
        seen.clear();
        return desktop->editor_interface();
    }
    void press_key(int code)
    {
        key(platform::os::MessageType::key_down, code);
        key(platform::os::MessageType::key_up, code);
    }
    // Posts the right button's message and steps, so its effect can be checked as soon as this
    // returns. The coordinates are cut to whole pixels.
    void context_button(platform::os::MessageType type, Point2F at)
    {
        post(button_message(type, platform::os::MouseButton::right, 1, int(at.x), int(at.y)));
        step();
    }
    // Looks the place up again on every call, so a check after undo reads the document as it is
    // then. The id must be one of the document's, as the found iterator is dereferenced as it is.
    logic::Place& place(int id)
    {
        auto& places = desktop->editor_interface()->document().places();
        return *std::find_if(places.begin(), places.end(), [id](const logic::Place& p) { return p.id == id; });
    }
    std::int32_t level_of(int id) { return place(id).m_obj_creation_data.positions.front().level(); }
    // The rectangle the place's renderer really draws in. Tests derive cursor points from it
    // instead of assuming where the image hangs from the place's point.
    RectF shape_of(int id) { return desktop->editor_interface()->renderer_of(place(id))->drawer().bounding_rect(); }
    void select(int id) { desktop->editor_interface()->select_place_by_id(id); }
    // Turns a pick into something comparable: the place's id, or -1 for the end iterator, which
    // means nothing was picked. The iterator must come from the current document's places.
    int selected_id(Editor::PlaceList::iterator it)
    {
        return it == desktop->editor_interface()->document().places().end() ? -1 : it->id;
    }
    // Counts the messages sent since seen was last cleared, normally at the end of open_with.
    long marking_changes() const { return std::count(seen.begin(), seen.end(), logic::game_action_editor_marking_changed); }

    // Changes the box's presentation before the places are shown.
    std::function<void(logic::PresentationData&, logic::ObjsDataManager::Data&)> dress_box;
    CheatingSwitch cheat{true};
    ObjectImages images;
    VisibleThreshold threshold{128u};
};

// Both places lie 100 pixels right of their own window's left edge, so the window is the only
// thing that can make the two results differ.
TEST_F(EditorSelection, PlacesArePickedOnlyInTheFirstWindow)
{
    // The first window holds the left half of the scene, the second the right half.
    struct WindowCase {
        const char* what;
        int under_cursor;
        int found;
    };
    const WindowCase cases[] = {
        {"a place of the first window", 1, 1},
        {"a place of the second window", 2, -1},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The second place lies beyond the first window, where the second one is.
        Editor* editor = open_with({{1, {100.f, 100.f}, 5}, {2, {612.f, 100.f}, 5}});
        ASSERT_NE(editor, nullptr);
        desktop->game().set_windows(
            {logic::WindowBox({0.f, 0.f}, {512.f, 768.f}), logic::WindowBox({512.f, 0.f}, {512.f, 768.f})});
        const Point2F point = c.under_cursor == 1 ? Point2F{100.f, 100.f} : Point2F{612.f, 100.f};
        // One pixel off the point in both directions, so the pick has to work by nearness and not
        // by an exact hit.
        move(int(point.x) + 1, int(point.y) + 1);
        EXPECT_EQ(selected_id(editor->place_near_cursor()), c.found);
        const RectF shape = shape_of(c.under_cursor);
        // The box starts at its place's point and extends to the right, so the centre used next is
        // 10 pixels from the point in x: 110 for the first place.
        ASSERT_EQ(shape.left, point.x);
        move(int(shape.left + shape.right) / 2, int(shape.top + shape.bottom) / 2);
        EXPECT_EQ(selected_id(editor->place_by_image_at_cursor()), c.found);
    }
}

TEST_F(EditorSelection, ThePickMeasuresInTheEditedPlanesOwnSpace)
{
    Editor* editor = open_with({{1, {100.f, 100.f}, 5}});
    ASSERT_NE(editor, nullptr);
    // The plane is scrolled 50 to the right: the place's point shows at (150, 100).
    desktop->game().planes() = {std::make_shared<logic::Plane>(Point2F{50.f, 0.f}, Point2F{1024.f, 768.f})};
    // 151 less the scroll of 50 is 101 in the plane's own space, one pixel from the place's point
    // at 100.
    move(151, 101);
    EXPECT_EQ(selected_id(editor->place_near_cursor()), 1);
    // 101 less 50 is 51, which is 49 pixels short of the point. A pick that ignored the scroll
    // would find the place here.
    move(101, 101);
    EXPECT_EQ(selected_id(editor->place_near_cursor()), -1) << "where the point would be unscrolled";
}

TEST_F(EditorSelection, ThePickByImageTakesTheHigherOfTwoOverlappingPlaces)
{
    struct ImageCase {
        const char* what;
        std::int32_t first_level, second_level;
        bool on_both; // else on the first place's part only
        int found;
    };
    // Level decides first and order in the document only breaks a tie. The last case shows that a
    // higher place counts only if the cursor is on its image.
    const ImageCase cases[] = {
        {"one level: the earlier", 5, 5, true, 1},
        {"the later higher", 5, 9, true, 2},
        {"the earlier higher", 9, 5, true, 1},
        {"the higher one not under the cursor", 5, 9, false, 1},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.what);
        Editor* editor = open_with({{1, {100.f, 100.f}, c.first_level}, {2, {110.f, 100.f}, c.second_level}});
        ASSERT_NE(editor, nullptr);
        const RectF a = shape_of(1), b = shape_of(2);
        // Without an overlap the point meant to be on both images would lie on neither, and the
        // cases would prove nothing.
        ASSERT_TRUE(levels::rects_overlap(a, b));
        // Box 1 spans x 100 to 120 and box 2 spans 110 to 130. The middle of the shared strip is
        // (110 + 120) / 2 = 115; the middle of the part only box 1 covers is (100 + 110) / 2 =
        // 105.
        const Point2F at = c.on_both ? Point2F{(b.left + a.right) / 2.f, (a.top + a.bottom) / 2.f}
                                     : Point2F{(a.left + b.left) / 2.f, (a.top + a.bottom) / 2.f};
        move(int(at.x), int(at.y));
        EXPECT_EQ(selected_id(editor->place_by_image_at_cursor()), c.found);
    }
}

TEST_F(EditorSelection, APickByImageOverAPlaceWithoutItsRendererIsAnError)
{
    Editor* editor = open_with({{1, {100.f, 100.f}, 5}});
    ASSERT_NE(editor, nullptr);
    // A place the renderers were not made for.
    editor->document().places().emplace_back(7, logic::Position(0, 0, {300.f, 300.f}, 9, true));
    move(305, 305);
    // Caught by hand because the message is checked as well as the type. ADD_FAILURE is reached
    // only if the pick returns normally.
    try {
        editor->place_by_image_at_cursor();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Could not find renderer for place");
    }
}

TEST_F(EditorSelection, TheEqualsAndMinusKeysStepThroughThePlanes)
{
    Editor* editor = open_with({{1, {100.f, 100.f}, 5}});
    ASSERT_NE(editor, nullptr);
    // Three sizes make three planes, numbered 0 to 2.
    desktop->game().level_marking().plane_sizes().resize(3);
    press_key(key_minus);
    EXPECT_EQ(editor->current_plane(), 0) << "no plane below the first";
    for (int i = 0; i < 3; ++i)
        press_key(key_equals);
    // Three presses from plane 0 give 1, 2 and 2 again.
    EXPECT_EQ(editor->current_plane(), 2) << "no plane above the last";
    // A single step back reaches 1, so the press beyond the last plane was dropped and not stored
    // up.
    press_key(key_minus);
    EXPECT_EQ(editor->current_plane(), 1);
    // Places of other planes are not picked.
    move(100, 100);
    // The cursor is exactly on the place's point, but the place is on plane 0 while plane 1 is
    // being edited.
    EXPECT_EQ(selected_id(editor->place_near_cursor()), -1);
}

TEST_F(EditorSelection, RaisingAndLoweringStepOverTheOverlappingPlaces)
{
    struct LevelCase {
        const char* what;
        int selected;
        bool up;
        std::vector<std::int32_t> after; // the levels of places 1 to 4
        long sent;
    };
    // 1 and 2 overlap; 3 touches 2's right edge only; 4 stands apart.
    const LevelCase cases[] = {
        {"raising 5 over 9", 1, true, {10, 9, 13, 21}, 1},
        {"lowering 9 under 5", 2, false, {6, 5, 13, 21}, 1},
        {"the topmost stays", 2, true, {5, 9, 12, 20}, 0},
        {"a touching neighbour does not count", 3, false, {5, 9, 12, 20}, 0},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.what);
        Editor* editor = open_with({{1, {100.f, 100.f}, 5},
                                    {2, {110.f, 100.f}, 9},
                                    {3, {110.f + box_side, 100.f}, 12},
                                    {4, {500.f, 500.f}, 20}});
        ASSERT_NE(editor, nullptr);
        // Place 2 ends at 110 + 20 = 130, just where place 3 begins. The touching case depends on
        // this being exact, since a gap would make it pass for the wrong reason.
        ASSERT_EQ(shape_of(2).right, shape_of(3).left);
        select(c.selected);
        (c.up ? editor->callbacks().raise_level : editor->callbacks().lower_level)();
        EXPECT_EQ((std::vector<std::int32_t>{level_of(1), level_of(2), level_of(3), level_of(4)}), c.after);
        EXPECT_EQ(marking_changes(), c.sent);
        // The snapshot is taken even when the command then finds nothing to step over, as in the
        // two cases that send no message.
        EXPECT_EQ(editor->document().snapshot_count(), 1u);
    }
}

// The two refusals come at different stages: with no object named the command stops before the
// snapshot, while an unknown name is noticed only after the snapshot and is logged. Neither
// changes a level or sends a message.
TEST_F(EditorSelection, TheDynamicObjectStateCommandsNeedAKnownObject)
{
    struct StateCase {
        const char* what;
        const char* dyn_obj_id;
        std::size_t snapshots;
        bool logged;
    };
    const StateCase cases[] = {
        {"no object named", "", 0, false},
        {"an object the level does not have", "cupboard", 1, true},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.what);
        Editor* editor = open_with({{1, {100.f, 100.f}, 5}, {2, {110.f, 100.f}, 9}});
        ASSERT_NE(editor, nullptr);
        // Created after open_with, so only what the command logs can match.
        LogCapture log;
        editor->callbacks().dyn_obj_id = c.dyn_obj_id;
        editor->callbacks().raise_dyn_obj_state_level();
        EXPECT_EQ(editor->document().snapshot_count(), c.snapshots);
        EXPECT_EQ(log.text().find("EXPECT: info") != std::string::npos, c.logged);
        EXPECT_EQ(marking_changes(), 0);
        EXPECT_EQ((std::vector<std::int32_t>{level_of(1), level_of(2)}), (std::vector<std::int32_t>{5, 9}));
    }
}

TEST_F(EditorSelection, TheLevelKindPutsAnObjectOnTopOfItsPlaneOrIntoTheLighting)
{
    struct KindCase {
        const char* what;
        int selected;
        int kind;
        std::int32_t level; // of the selected place after
        long sent;
        std::size_t snapshots;
        bool logged;
    };
    // 1 is an object at 100, 2 caustic lighting; 3 lies higher on the next plane.
    const KindCase cases[] = {
        {"an object into the lighting", 1, 1, scene_levels::caustic_lighting, 1, 1, false},
        {"the lighting back onto the top of its plane", 2, 0, scene_levels::caustic_lighting + 1, 1, 1, false},
        {"the kind it has already", 1, 0, 100, 0, 0, false},
        {"no kind", 1, 2, 100, 1, 1, true},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.what);
        Editor* editor = open_with({{1, {100.f, 100.f}, 100},
                                    {2, {300.f, 100.f}, scene_levels::caustic_lighting},
                                    {3, {100.f, 300.f}, scene_levels::caustic_lighting + 50, 1}});
        ASSERT_NE(editor, nullptr);
        select(c.selected);
        LogCapture log;
        editor->callbacks().level_kind = c.kind;
        editor->callbacks().apply_level_kind();
        EXPECT_EQ(level_of(c.selected), c.level);
        EXPECT_EQ(marking_changes(), c.sent);
        EXPECT_EQ(editor->document().snapshot_count(), c.snapshots);
        EXPECT_EQ(log.text().find("EXPECT: false") != std::string::npos, c.logged);
    }
}

// The shadow dragged is the selected place's own: the catalogue's shadow, which every
// place showing it shares, keeps its junction point, another place with the same shadow
// keeps the catalogue's, and undo puts the place's offset back.
TEST_F(EditorSelection, TheContextButtonDragsTheSelectedPlacesShadow)
{
    // The test keeps its own pointer to the shadow it puts in the catalogue, so it can check later
    // that the drag left this shared object alone.
    auto shadow = std::make_shared<logic::ShadowData>();
    shadow->file_name = "round";
    shadow->junction_point = {8.f, 8.f};
    dress_box = [shadow](logic::PresentationData&, logic::ObjsDataManager::Data& data) {
        data.shadows[logic::Name("round")] = shadow;
    };
    Editor* editor = open_with({{1, {100.f, 100.f}, 5, 0, "round"}, {2, {300.f, 300.f}, 5, 0, "round"}});
    ASSERT_NE(editor, nullptr);
    select(1);
    // The shadow's 16 by 16 image is centred on the place's point.
    context_button(platform::os::MessageType::button_down, {130.f, 130.f});
    // The shadow covers 92 to 108 in both directions, so a press at (130, 130) misses it. Holding
    // the button and dragging are separate states, and only the first is set.
    EXPECT_TRUE(editor->context_held());
    EXPECT_FALSE(editor->dragging_shadow()) << "a press beside the shadow";
    EXPECT_EQ(editor->document().snapshot_count(), 1u) << "but it records the document";
    context_button(platform::os::MessageType::button_up, {130.f, 130.f});
    EXPECT_FALSE(editor->context_held());

    // Now inside that square, 5 left of and 3 above the place's point. The drag has to follow the
    // cursor's movement and not jump its centre to the cursor.
    move(95, 97);
    context_button(platform::os::MessageType::button_down, {95.f, 97.f});
    EXPECT_TRUE(editor->dragging_shadow());
    move(115, 87);
    // The offset is the point of the image that sits on the place's point, so it moves against the
    // cursor: 8 - 20 = -12 and 8 + 10 = 18.
    EXPECT_EQ(place(1).m_obj_creation_data.shadow_offset, (Point2F{-12.f, 18.f}))
        << "the shadow went 20 right and 10 up";
    EXPECT_EQ(shadow->junction_point, (Point2F{8.f, 8.f})) << "the catalogue's shadow is every place's";
    // The offset is optional, and empty means that the place uses the catalogue's junction point.
    EXPECT_FALSE(place(2).m_obj_creation_data.shadow_offset) << "the other place keeps the catalogue's";
    context_button(platform::os::MessageType::button_up, {115.f, 87.f});
    EXPECT_FALSE(editor->dragging_shadow());
    move(200, 200);
    EXPECT_EQ(place(1).m_obj_creation_data.shadow_offset, (Point2F{-12.f, 18.f})) << "the release ends the drag";

    // A second drag goes on from where the first left the shadow.
    move(95 + 20, 97 - 10);
    // After the first drag the shadow covers x 112 to 128 and y 82 to 98, so (115, 87) hits it
    // only if the press test uses the place's own offset.
    context_button(platform::os::MessageType::button_down, {115.f, 87.f});
    ASSERT_TRUE(editor->dragging_shadow());
    move(125, 87);
    // Ten more to the right: -12 - 10 = -22, with y unchanged. Starting again from the catalogue's
    // 8 would give -2.
    EXPECT_EQ(place(1).m_obj_creation_data.shadow_offset, (Point2F{-22.f, 18.f}));
    context_button(platform::os::MessageType::button_up, {125.f, 87.f});

    // Each press recorded the document before its drag changed anything, so one undo takes back
    // one whole drag, however many moves it had.
    editor->undo();
    EXPECT_EQ(place(1).m_obj_creation_data.shadow_offset, (Point2F{-12.f, 18.f})) << "undo: the first drag's end";
    editor->undo();
    EXPECT_FALSE(place(1).m_obj_creation_data.shadow_offset) << "undo again: the catalogue's point";
}

// A drag belongs to the place it started on: choosing another place ends it, though the
// button is still down.
TEST_F(EditorSelection, SelectingAPlaceEndsTheShadowDrag)
{
    auto shadow = std::make_shared<logic::ShadowData>();
    shadow->file_name = "round";
    shadow->junction_point = {8.f, 8.f};
    dress_box = [shadow](logic::PresentationData&, logic::ObjsDataManager::Data& data) {
        data.shadows[logic::Name("round")] = shadow;
    };
    Editor* editor = open_with({{1, {100.f, 100.f}, 5, 0, "round"}, {2, {300.f, 300.f}, 5, 0, "round"}});
    ASSERT_NE(editor, nullptr);
    select(1);
    move(95, 97);
    context_button(platform::os::MessageType::button_down, {95.f, 97.f});
    ASSERT_TRUE(editor->dragging_shadow());
    // No button message comes in between; the selection alone has to end the drag.
    select(2);
    EXPECT_FALSE(editor->dragging_shadow());
    // The button really is still down, so this state has to outlive the drag.
    EXPECT_TRUE(editor->context_held());
    // Read after the new selection and before the next move, so the comparison covers only what
    // that move does.
    const auto before = place(1).m_obj_creation_data.shadow_offset;
    move(140, 140);
    EXPECT_EQ(place(1).m_obj_creation_data.shadow_offset, before) << "the first place's shadow stays";
    EXPECT_FALSE(place(2).m_obj_creation_data.shadow_offset) << "and the second one's is not taken";
}

TEST_F(EditorSelection, TheContextButtonDragsTheSelectedPlacesLightSource)
{
    images.images["flame.png"] = image_of(4, 4, [](int, int) { return 0xFF00FF00u; });
    // The light source takes two entries: the flame's animation in the catalogue under "candle",
    // and a link from the box's presentation that names it and sets the flame at (4, 4) in the
    // box.
    dress_box = [](logic::PresentationData& box, logic::ObjsDataManager::Data& data) {
        auto light = std::make_shared<logic::LightSourcePresentationData>();
        light->id = logic::Name("candle");
        logic::LightSourceAnimation flame;
        flame.file_name = "flame.png";
        flame.junction_point = {2, 2};
        light->light_source_animations.push_back(flame);
        data.light_sources[light->id] = light;
        box.light_source = std::make_shared<logic::presentation_data::LightSource>();
        box.light_source->presentation_id = light->id;
        box.light_source->fire_point = {4, 4};
    };
    Editor* editor = open_with({{1, {100.f, 100.f}, 5}});
    ASSERT_NE(editor, nullptr);
    select(1);
    const auto& spot = editor->renderer_of(place(1))->drawer().light_source().fire().spot();
    ASSERT_NE(spot, nullptr) << "the flame is shown";
    // The spot's position plus half of the 4 by 4 flame is the flame's centre, a point sure to be
    // on the image.
    const Point2F flame = spot->position_f() + Point2F{2.f, 2.f};
    move(int(flame.x), int(flame.y));
    context_button(platform::os::MessageType::button_down, flame);
    EXPECT_TRUE(editor->dragging_light_source());
    EXPECT_EQ(editor->document().snapshot_count(), 1u);
    // The value comes from the box's presentation and not from the place, so this drag edits what
    // all places of that presentation share, unlike the shadow's drag.
    logic::presentation_data::LightSource& light =
        *desktop->objs_data_manager()->presentation_data(logic::Name("box_0"))->light_source;
    move(int(flame.x) + 10, int(flame.y) + 5);
    // The fire point moves with the cursor, 4 + 10 = 14 and 4 + 5 = 9, where the shadow's offset
    // moves against it.
    EXPECT_EQ(light.fire_point, (Point2F{14.f, 9.f})) << "the light source follows the cursor";
    context_button(platform::os::MessageType::button_up, flame);
    EXPECT_FALSE(editor->dragging_light_source());
}

TEST_F(EditorSelection, InPlayTheContextButtonOnlyNotesThatItIsHeld)
{
    Editor* editor = open_with({{1, {100.f, 100.f}, 5}});
    ASSERT_NE(editor, nullptr);
    select(1);
    // The second F4 leaves editor mode, with the place still selected beforehand so that a missing
    // selection is not what prevents a drag.
    press_key(key_f4);
    // Called directly and not through a mouse message, so the check does not depend on how the
    // level passes on a right press in play.
    editor->on_context_press();
    EXPECT_TRUE(editor->context_held());
    EXPECT_FALSE(editor->dragging_shadow());
    EXPECT_FALSE(editor->dragging_light_source());
    // In editor mode the same press would have recorded a snapshot.
    EXPECT_EQ(editor->document().snapshot_count(), 0u);
    editor->on_context_release();
    EXPECT_FALSE(editor->context_held());
}

// In editor mode a right press on the level is the editor's (action 24); the editor
// hears every right press, also one the paused level leaves alone.
TEST_F(EditorSelection, TheEditorHearsARightPressAlsoWhileTheLevelIsPaused)
{
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "running");
        Editor* editor = open_with({{1, {100.f, 100.f}, 5}});
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(desktop->game().mode(), logic::Game::editor);
        if (paused)
            desktop->game_retain();
        // Cleared again after the pause, so that only the press itself is counted.
        seen.clear();
        context_button(platform::os::MessageType::button_down, {300.f, 300.f});
        EXPECT_TRUE(editor->context_held());
        // The paused level sends no action, yet the editor holds the button in both cases, so it
        // must hear the press by a way other than this action.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), int(logic::game_action_editor_context_press)), paused ? 0 : 1);
        context_button(platform::os::MessageType::button_up, {300.f, 300.f});
        EXPECT_FALSE(editor->context_held());
        // Balances game_retain. Only EXPECT checks stand between the two, because a failed ASSERT
        // would return from the test and leave the game retained.
        if (paused)
            desktop->game_release();
    }
}

} // namespace
