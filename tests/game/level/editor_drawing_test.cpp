// The level editor's overlay on a level's desktop: the marks of the current plane's
// places, and the painting of the selected place's mask with the brush along the
// cursor's path, raised with the left button and lowered with the right.
#include "desktop_fixture.h"
#include "framework/graphics.h"
#include "game/core/mask_data.h"
#include "game/core/objs_data_reader.h"
#include "game/editor/editor_interface.h"
#include "game/editor/moveable_point.h"
#include "game/gui/brush_mask.h"
#include "game/logic/level/level_marking_data.h"
#include "imaging/images/memory_image.h"
#include "support/cheating_switch.h"

#include <set>
#include <utility>

namespace {

using namespace korvo::test;
using korvo::math::Point2F;
using Editor = korvo::game::editor::EditorInterface;
using korvo::game::core::MaskData;

constexpr int key_f4 = 0x73;
constexpr std::uint32_t grey = 0xFF808080u;
// The mask the selected place shows: a picture of the level's first 200 x 200 pixels.
constexpr int mask_side = 200;
const char* const mask_name = "mask_wall_0";

using Pixels = std::set<std::pair<int, int>>;

struct EditorDrawing : LevelDesktop {
    // The level in editor mode; place 1 stands at (100, 100), selected, with a mask of the
    // whole 200 x 200 corner open to painting, and the brush one pixel of full strength.
    Editor* enter_with_mask()
    {
        open();
        logic::Place place(1, logic::Position(0, 0, {100.f, 100.f}, 100, true));
        place.m_obj_creation_data.obj_name = logic::Name(mask_name);
        desktop->game().level_marking().set_places({place});
        key(platform::os::MessageType::key_down, key_f4);
        key(platform::os::MessageType::key_up, key_f4);
        Editor* editor = desktop->editor_interface();
        mask = std::make_shared<MaskData>(mask_name, Point2F{100.f, 100.f},
                                          solid_image(mask_side, mask_side, 0xFF204080u), Point2F{0.f, 0.f});
        mask->untrim();
        desktop->objs_data_reader().set_mask_data(mask);
        editor->select_place_by_id(1);
        editor->callbacks().brush_size = 1.0f;
        return editor;
    }
    std::uint8_t byte_at(int x, int y) const
    {
        return mask
            ->mask()[std::size_t(y - mask->box_offset().y) * mask->box_width() + std::size_t(x - mask->box_offset().x)];
    }
    // The mask pixels above 0.
    Pixels painted() const
    {
        Pixels out;
        for (int y = 0; y < int(mask->box_height()); ++y)
            for (int x = 0; x < int(mask->box_width()); ++x)
                if (byte_at(x + mask->box_offset().x, y + mask->box_offset().y) != 0)
                    out.insert({x + mask->box_offset().x, y + mask->box_offset().y});
        return out;
    }
    void draw(Editor& editor)
    {
        fw::Graphics g(target.get());
        editor.draw_debug(g);
    }

    CheatingSwitch cheat{true};
    std::shared_ptr<MaskData> mask;
    std::shared_ptr<fw::MemoryImage> target = solid_image(640, 480, grey);
};

TEST_F(EditorDrawing, TheOnePixelBrushHasFullStrength)
{
    Editor* editor = enter_with_mask();
    ASSERT_NE(editor, nullptr);
    // The painting cases below rely on it.
    EXPECT_EQ(editor->editor_brush()->pixels, (std::vector<korvo::game::gui::BrushPixel>{{0, 0, 255}}));
    editor->callbacks().brush_size = 9.0f;
    EXPECT_GT(editor->editor_brush()->pixels.size(), 40u) << "a larger brush covers a disc";
}

TEST_F(EditorDrawing, AStrokePaintsAtEveryUnitOfItsTravelAndAtItsEnd)
{
    struct Case {
        const char* what;
        Point2F from, to;
        Pixels expected;
    };
    const Case cases[] = {
        {"a still cursor paints where it stands", {10.f, 10.f}, {10.f, 10.f}, {{10, 10}}},
        // Steps at 0, 1, 2, 3 and 3.5 from the start; only the last reaches column 14.
        {"a travel of 3.5", {10.5f, 20.f}, {14.f, 20.f}, {{10, 20}, {11, 20}, {12, 20}, {13, 20}, {14, 20}}},
        {"a diagonal travel", {30.f, 30.f}, {33.f, 34.f}, {{30, 30}, {31, 31}, {31, 32}, {32, 33}, {33, 34}}},
        {"off the mask's picture nothing", {-20.f, -20.f}, {-18.f, -20.f}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Editor* editor = enter_with_mask();
        ASSERT_NE(editor, nullptr);
        editor->paint_mask_stroke(c.from, c.to, true, false);
        EXPECT_EQ(painted(), c.expected);
    }
}

TEST_F(EditorDrawing, BothButtonsRaiseThenLowerEachPoint)
{
    struct Case {
        const char* what;
        bool raise, lower;
        std::uint8_t before, after;
    };
    const Case cases[] = {
        {"the left button raises to the strength", true, false, 40, 255},
        {"the right button lowers to 255 less the strength", false, true, 200, 0},
        {"both: raised, then lowered", true, true, 40, 0},
        {"neither paints nothing", false, false, 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Editor* editor = enter_with_mask();
        ASSERT_NE(editor, nullptr);
        mask->paint({50, 60}, c.before, c.before > 0 ? 0 : 1);
        editor->paint_mask_stroke({50.f, 60.f}, {50.f, 60.f}, c.raise, c.lower);
        EXPECT_EQ(int(byte_at(50, 60)), int(c.after));
    }
}

TEST_F(EditorDrawing, HoldingTheButtonInTheMaskToolPaintsAtTheCursorButNotOverThePanel)
{
    struct Case {
        const char* what;
        int x, y;
        Pixels expected;
    };
    // The editor's panel covers the square (0, 0, 60, 60) of the screen.
    const Case cases[] = {
        {"over the level", 150, 120, {{150, 120}}},
        {"over the visible panel", 30, 30, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Editor* editor = enter_with_mask();
        ASSERT_NE(editor, nullptr);
        editor->set_position({0, 0});
        editor->set_dimensions({60, 60});
        editor->set_obj_edit_mode(Editor::paint_mask);
        move(c.x, c.y);
        draw(*editor); // the frame before the press: the stroke starts here
        EXPECT_EQ(painted(), Pixels{}) << "no button is held yet";
        editor->on_select_press();
        draw(*editor);
        draw(*editor);
        EXPECT_EQ(painted(), c.expected);
        editor->on_select_release();
        move(c.x + 5, c.y);
        draw(*editor);
        EXPECT_EQ(painted(), c.expected) << "the released button paints no more";
    }
}

TEST_F(EditorDrawing, PlacesOfTheCurrentPlaneAreMarkedRedWithAKindAndBlueWithout)
{
    open();
    add_one_look_kind(*desktop, "vase", "vase_look", "vase.png");
    logic::Place with_kind(1, logic::Position(0, 0, {100.f, 100.f}, 100, true));
    with_kind.m_obj_creation_data.obj_name = logic::Name("vase");
    logic::Place without_kind(2, logic::Position(0, 0, {200.f, 100.f}, 100, true));
    logic::Place other_plane(3, logic::Position(0, 1, {300.f, 100.f}, 100, true));
    other_plane.m_obj_creation_data.obj_name = logic::Name("vase");
    desktop->game().level_marking().set_places({with_kind, without_kind, other_plane});
    key(platform::os::MessageType::key_down, key_f4);
    key(platform::os::MessageType::key_up, key_f4);
    Editor* editor = desktop->editor_interface();
    ASSERT_NE(editor, nullptr);
    draw(*editor);
    struct Spot {
        const char* what;
        int x, y;
        std::uint32_t rgb;
    };
    const Spot spots[] = {
        {"a place with a kind", 100, 100, 0xFF0000u},
        {"a place without one", 200, 100, 0x0000FFu},
        {"a place of another plane", 300, 100, grey & 0xFFFFFFu},
        {"beside a square (radius 3)", 104, 100, grey & 0xFFFFFFu},
    };
    for (const Spot& s : spots)
        EXPECT_EQ(target->GetPixel(s.x, s.y) & 0xFFFFFFu, s.rgb) << s.what;
}

// The corner tool's handles are grabbed where the overlay draws them, around the place's
// picture (whose pivot here lies in its middle), not around the place's point.
TEST_F(EditorDrawing, TheCornerHandlesAreGrabbedWhereTheyAreDrawn)
{
    ObjectImages images;
    images.images["crate.png"] = image_of(40, 40, [](int, int) { return 0xFF806040u; });
    open();
    add_one_look_kind(*desktop, "crate", "crate_look", "crate.png");
    logic::Place crate(1, logic::Position(0, 0, {200.f, 200.f}, 100, true));
    crate.m_obj_creation_data.obj_name = logic::Name("crate");
    crate.m_obj_creation_data.positions.front().image_box = box_for(40.f, 40.f, 20.f, 20.f);
    desktop->game().level_marking().set_places({crate});
    key(platform::os::MessageType::key_down, key_f4);
    key(platform::os::MessageType::key_up, key_f4);
    Editor* editor = desktop->editor_interface();
    ASSERT_NE(editor, nullptr);
    editor->select_place_by_id(1);
    editor->set_obj_edit_mode(Editor::texture_corners);
    draw(*editor);
    // A drawn handle: a black square of six with a white square of two in its middle.
    auto is_handle_middle = [&](int x, int y) {
        const auto rgb = [&](int dx, int dy) { return target->GetPixel(x + dx, y + dy) & 0xFFFFFFu; };
        return rgb(0, 0) == 0xFFFFFFu && rgb(1, 1) == 0xFFFFFFu && rgb(-2, -2) == 0u && rgb(3, 3) == 0u &&
               rgb(-2, 3) == 0u && rgb(3, -2) == 0u;
    };
    std::vector<Point2F> handles;
    for (int y = 2; y < 477; ++y)
        for (int x = 2; x < 637; ++x)
            if (is_handle_middle(x, y))
                handles.push_back({float(x), float(y)});
    ASSERT_GE(handles.size(), 2u) << "the handles are drawn (some lie under a line or a label)";
    for (const Point2F& at : handles) {
        SCOPED_TRACE(testing::Message() << at.x << ", " << at.y);
        move(int(at.x), int(at.y));
        editor->on_select_press();
        EXPECT_NE(dynamic_cast<korvo::game::editor::MoveablePoint_TextureCorner*>(editor->grabbed_handle().get()),
                  nullptr);
        editor->on_select_release();
    }
}

// A mask comes from its file trimmed to the box it was painted in. The editor opens it
// over its whole picture, so that a stroke beyond the old box takes, and shrinks it again
// to what is painted when the level plays.
TEST_F(EditorDrawing, AMaskLoadedTrimmedIsPaintedOutsideItsBoxAndTrimmedAgainOnLeaving)
{
    open();
    logic::Place place(1, logic::Position(0, 0, {100.f, 100.f}, 100, true));
    place.m_obj_creation_data.obj_name = logic::Name(mask_name);
    desktop->game().level_marking().set_places({place});
    mask = std::make_shared<MaskData>(mask_name, Point2F{100.f, 100.f},
                                      solid_image(mask_side, mask_side, 0xFF204080u), Point2F{0.f, 0.f});
    mask->set_mask({10, 10}, 2, 2, {255, 255, 255, 255});
    desktop->objs_data_reader().set_mask_data(mask);
    key(platform::os::MessageType::key_down, key_f4);
    key(platform::os::MessageType::key_up, key_f4);
    Editor* editor = desktop->editor_interface();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(mask->box_width(), std::uint32_t(mask_side));
    EXPECT_EQ(mask->box_height(), std::uint32_t(mask_side));
    editor->select_place_by_id(1);
    editor->callbacks().brush_size = 1.0f;
    editor->paint_mask_stroke({150.f, 120.f}, {150.f, 120.f}, true, false);
    EXPECT_EQ(painted(), (Pixels{{10, 10}, {11, 10}, {10, 11}, {11, 11}, {150, 120}}));
    key(platform::os::MessageType::key_down, key_f4);
    key(platform::os::MessageType::key_up, key_f4);
    EXPECT_EQ(mask->box_offset(), (korvo::math::Vector2I{10, 10}));
    EXPECT_EQ(mask->box_width(), 141u);
    EXPECT_EQ(mask->box_height(), 111u);
    EXPECT_EQ(painted(), (Pixels{{10, 10}, {11, 10}, {10, 11}, {11, 11}, {150, 120}}));
}

// The counters read over a dark scene: black text on a pale plate, placed by its top, and
// the plane counter below the count of places when the skin does not place it.
TEST_F(EditorDrawing, TheCountersReadOverADarkSceneInsideTheScreen)
{
    manifest.add_font("DebugFont", std::make_shared<BoxFont>());
    make_skin("<menu/>");
    open();
    desktop->game().level_marking().set_places({logic::Place(1, logic::Position(0, 0, {100.f, 100.f}, 100, true))});
    key(platform::os::MessageType::key_down, key_f4);
    key(platform::os::MessageType::key_up, key_f4);
    Editor* editor = desktop->editor_interface();
    ASSERT_NE(editor, nullptr);
    target = solid_image(1024, 768, 0xFF000000u);
    draw(*editor);
    struct Label {
        const char* what;
        int x, y; // its top-left corner
    };
    for (const Label& l : {Label{"Places: 1", 600, 500}, Label{"Plane: 1 of ...", 600, 520}}) {
        SCOPED_TRACE(l.what);
        // The test font draws each letter as a box of 5 by 10 in steps of 6.
        EXPECT_EQ(target->GetPixel(l.x, l.y) & 0xFFFFFFu, 0u) << "the first letter, black";
        EXPECT_EQ(target->GetPixel(l.x + 4, l.y + 9) & 0xFFFFFFu, 0u);
        for (const auto& [dx, dy] : {std::pair{5, 0}, std::pair{-1, 4}, std::pair{0, 10}})
            EXPECT_GT(target->GetPixel(l.x + dx, l.y + dy) & 0xFFu, 0x80u) << "the plate at " << dx << ", " << dy;
    }
}

} // namespace
