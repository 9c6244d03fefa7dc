// The order the desktop draws its renderers in: plane descending, level ascending, equal
// keys in list order; where the lighting goes, which foreground renderers wait for the
// late lists, what an opened object lifts, and what the marking editor hides.
#include "game/scene/renderers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

namespace scene = korvo::game::scene;
namespace levels = scene::levels_drawing;
using scene::DrawEntry;

// Entries whose renderer pointer only names their place in the list.
std::vector<DrawEntry> entries(const std::vector<std::pair<std::int32_t, std::int32_t>>& keys)
{
    // Place i is stored as the pointer value i + 1, so that the first entry is not null. These
    // pointers lead to no object, so the functions under test must work from the plane and level
    // alone and never follow them.
    std::vector<DrawEntry> out;
    for (std::size_t i = 0; i < keys.size(); ++i)
        out.push_back({keys[i].first, keys[i].second, reinterpret_cast<scene::BasicRenderer*>(i + 1)});
    return out;
}

// Takes the list by value, so the sorting is done on a copy, and turns each pointer back into its
// place in the original list. For keys {0, 5}, {1, 5} the result is {1, 0}: the second entry is
// drawn first.
std::vector<std::size_t> order_of(std::vector<DrawEntry> list)
{
    scene::order_for_drawing(list);
    std::vector<std::size_t> out;
    for (const DrawEntry& e : list)
        out.push_back(reinterpret_cast<std::size_t>(e.renderer) - 1);
    return out;
}

TEST(DrawingOrder, PlanesBackToFrontLevelsUpwardEqualKeysInListOrder)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::int32_t, std::int32_t>> keys;
        // Places in keys, in the order they are drawn. For {2, 900}, {3, 1}, {2, 0} the entry on
        // plane 3 goes first, then plane 2 with level 0 before level 900, which gives {1, 2, 0}.
        std::vector<std::size_t> drawn;
    };
    const Case cases[] = {
        {"equal keys keep the order they were added in", {{0, 5}, {0, 5}, {0, 5}}, {0, 1, 2}},
        {"a further plane goes first whatever its level", {{2, 900}, {3, 1}, {2, 0}}, {1, 2, 0}},
        {"the foreground comes after every level plane", {{-1, 0}, {0, 499'999'999}, {5, 0}}, {2, 1, 0}},
        {"object levels and the caustic level on plane 0",
         {{0, levels::caustic_lighting}, {0, levels::obj_max}, {0, 500'000'000}, {0, 0}},
         {3, 1, 2, 0}},
        {"negative levels sort below zero", {{1, 0}, {1, -7}, {1, 3}}, {1, 0, 2}},
        {"ties broken by list order after other moves",
         {{0, 10}, {1, 10}, {0, 10}, {1, 10}, {-1, 10}, {0, 10}},
         {1, 3, 0, 2, 5, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(order_of(entries(c.keys)), c.drawn) << c.what;
}

TEST(DrawingOrder, AgreesWithAStableSortOnRandomLists)
{
    // A fixed seed, so that a failing round can be repeated.
    std::mt19937 random(7);
    // Few distinct keys, as in a level: many ties, so that any instability shows.
    std::uniform_int_distribution<int> plane(-1, 3), level(0, 5);
    // Five planes and six levels make 30 possible keys for 300 entries, about ten entries to a
    // key. The highest level, 500,000,000, still fits in 32 bits.
    for (int round = 0; round < 50; ++round) {
        std::vector<DrawEntry> list;
        for (int i = 0; i < 300; ++i)
            list.push_back({plane(random), level(random) * 100'000'000,
                            reinterpret_cast<scene::BasicRenderer*>(std::uintptr_t(i + 1))});
        // Both sorts start from the same unsorted list, each on its own copy.
        std::vector<DrawEntry> ours = list, reference = list;
        scene::order_for_drawing(ours);
        scene::order_for_drawing_reference(reference);
        // Renderers are compared, not keys: two entries with equal keys that had changed places
        // would look the same by their keys.
        for (std::size_t i = 0; i < list.size(); ++i)
            ASSERT_EQ(ours[i].renderer, reference[i].renderer) << "round " << round << " entry " << i;
    }
}

TEST(DrawingOrder, LightingGoesBeforeTheFirstForegroundOrHighPlaneZeroEntry)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::int32_t, std::int32_t>> keys; // already in drawing order
        // The number of entries drawn before the lighting, which is the list's size when all of
        // them come first and 0 for an empty scene.
        std::size_t lighting_at;
    };
    // The boundary on plane 0 is exclusive: 545,000,000 stays before the lighting and 545,000,001
    // goes after it. The level does not matter on planes 1 and 2, and the foreground follows the
    // lighting even at level 0.
    const Case cases[] = {
        {"only planes 2 and 1: after all of them", {{2, 0}, {1, 0}}, 2},
        {"plane 0 at 546,000,000: just before it", {{1, 0}, {0, 100}, {0, 546'000'000}}, 2},
        {"plane 0 at the boundary itself stays before the lighting", {{0, 545'000'000}, {0, 545'000'001}}, 1},
        {"an object at the caustic level is drawn after the lighting",
         {{0, levels::obj_max}, {0, levels::caustic_lighting}},
         1},
        {"the foreground comes after the lighting", {{0, 10}, {-1, 0}}, 1},
        {"an empty scene", {}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scene::lighting_position(entries(c.keys)), c.lighting_at) << c.what;
}

TEST(DrawingOrder, ForegroundEntriesAboveTheBoundariesWaitForTheLateLists)
{
    struct Case {
        std::int32_t plane, level;
        scene::DrawList list;
    };
    // Both boundaries belong to the list below them: 650,000,000 is still in the scene and
    // 812,500,000 still in late_b, and one more moves the entry on. Only plane -1 is split this
    // way, so the purse's level on plane 0 stays in the scene.
    const Case cases[] = {
        {-1, 650'000'000, scene::DrawList::scene},    {-1, 650'000'001, scene::DrawList::late_b},
        {-1, 812'500'000, scene::DrawList::late_b},   {-1, 812'500'001, scene::DrawList::late_a},
        {-1, levels::purse, scene::DrawList::late_a}, {0, levels::purse, scene::DrawList::scene},
        {2, 900'000'000, scene::DrawList::scene},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scene::draw_list_of({c.plane, c.level, nullptr}), c.list) << c.plane << " / " << c.level;
}

TEST(DrawingOrder, AnOpenedObjectLiftsItsPlaneFromItsLevelToTheObjectMaximum)
{
    // The object open in its own window stands on plane 2 at level 100.
    struct Case {
        std::int32_t plane, level;
        bool lifted;
    };
    // The range includes both ends, from the opened object's own level 100 to obj_max; 99 and
    // 500,000,000 fall outside it. Other planes are not lifted, even at level 100.
    const Case cases[] = {
        {2, 99, false}, {2, 100, true}, {2, levels::obj_max, true}, {2, 500'000'000, false},
        {1, 100, false}, {-1, 100, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scene::lifted_with_opened_obj(2, 100, c.plane, c.level), c.lifted) << c.plane << " / " << c.level;
    // Plane -1 for the opened object means that there is none, so an entry on plane -1 is not
    // lifted although its plane matches and its level is above 100.
    EXPECT_FALSE(scene::lifted_with_opened_obj(-1, 100, -1, 200)) << "no object open";
}

TEST(DrawingOrder, TheEditorHidesPlanesInFrontOfTheEditedOne)
{
    EXPECT_TRUE(scene::passes_editor_plane(-1, 3)) << "the foreground always shows";
    EXPECT_TRUE(scene::passes_editor_plane(3, 3));
    EXPECT_TRUE(scene::passes_editor_plane(4, 3));
    // A smaller number is nearer the viewer, so plane 2 stands in front of the edited plane 3.
    // Plane -1 is nearer still but is exempt.
    EXPECT_FALSE(scene::passes_editor_plane(2, 3));
    EXPECT_TRUE(scene::passes_editor_plane(0, 0));
}

} // namespace
