// How the editor finds the place a press means, on a level without windows or planes
// (a working point is the scene point): by distance, where the selected place holds the
// cursor within its radius and a new one is picked up a little further off, and by the
// image under the cursor, where the highest level wins and the earlier of equals.
#include "game/editor/place_search.h"

#include "game/logic/game/game.h"
#include "game/logic/level/place.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>

namespace {

namespace editor = korvo::game::editor;
namespace logic = korvo::game::logic;
using korvo::math::Point2F;
using PlaceList = korvo::game::editor::PlacesWithUndo::PlaceList;

// The level defaults to 100 so the distance cases can leave it out; the image cases set it,
// because there it decides who wins.
struct PlaceAt {
    int id;
    int plane;
    Point2F point;
    std::int32_t level = 100;
};

// Builds a plane's places in the order written. That order is part of the input: where two places
// tie, the tests expect the one listed first.
PlaceList places_of(std::initializer_list<PlaceAt> list)
{
    PlaceList places;
    for (const PlaceAt& p : list)
        places.emplace_back(p.id, logic::Position(0, p.plane, p.point, p.level, true));
    return places;
}

// Turns a search result into a number a failure message can show. An end iterator becomes -1, so
// the ids in these tests stay positive, and the iterator must come from the very list passed in.
int id_or_none(const PlaceList& places, PlaceList::iterator it) { return it == places.end() ? -1 : it->id; }

// Takes the list by non-const reference because the search wants a mutable iterator into that same
// list as its selected place.
PlaceList::iterator with_id(PlaceList& places, int id)
{
    return std::find_if(places.begin(), places.end(), [id](const logic::Place& p) { return p.id == id; });
}

TEST(PlaceSearch, TheNearestPlaceOfThePlaneWithinThePickRadius)
{
    struct NearCase {
        const char* what;
        float radius;
        int selected; // id, -1 for none
        Point2F cursor;
        int found;
    };
    // 1 at (100, 100), 2 at (104, 100), 3 at (100, 100) on another plane, 4 at (300, 300).
    const NearCase cases[] = {
        {"the nearer of two", 3.f, -1, {103.f, 100.f}, 2},
        {"of two as near, the earlier", 3.f, -1, {102.f, 100.f}, 1},
        {"a new place within the least radius", 3.f, -1, {300.f, 305.5f}, 4},
        {"nothing beyond the least radius", 3.f, -1, {300.f, 306.5f}, -1},
        {"the selected place holds the cursor within its radius", 3.f, 1, {102.5f, 100.f}, 1},
        {"beyond its radius the nearer place takes over", 3.f, 1, {103.5f, 100.f}, 2},
        {"a selected place further off is no candidate", 3.f, 4, {103.f, 100.f}, 2},
        {"a larger radius holds and picks at its own size", 10.f, 4, {300.f, 309.f}, 4},
        {"a larger radius picks at its own size", 10.f, -1, {300.f, 309.f}, 4},
        {"the larger radius is the limit", 10.f, -1, {300.f, 311.f}, -1},
    };
    logic::Game game;
    for (const NearCase& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceList places = places_of({{1, 0, {100.f, 100.f}},
                                      {2, 0, {104.f, 100.f}},
                                      {3, 1, {100.f, 100.f}},
                                      {4, 0, {300.f, 300.f}}});
        // The iterator is looked up in this round's list, since each case builds its own; the end
        // iterator stands for nothing selected.
        const auto selected = c.selected < 0 ? places.end() : with_id(places, c.selected);
        EXPECT_EQ(id_or_none(places, editor::nearest_place(places, game, 0, c.cursor, selected, c.radius)), c.found);
    }
}

TEST(PlaceSearch, OnlyThePlacesOfTheEditedPlaneArePicked)
{
    logic::Game game;
    PlaceList places = places_of({{1, 0, {100.f, 100.f}}, {3, 1, {101.f, 100.f}}});
    // Place 1 lies exactly under the cursor but on plane 0, so place 3, one unit off on plane 1,
    // is the answer.
    EXPECT_EQ(id_or_none(places, editor::nearest_place(places, game, 1, {100.f, 100.f}, places.end(), 3.f)), 3);
    // The selected place of another plane does not hold the cursor.
    EXPECT_EQ(id_or_none(places, editor::nearest_place(places, game, 0, {101.f, 100.f}, std::next(places.begin()), 3.f)),
              1);
}

TEST(PlaceSearch, TheTopmostCoveringImageWins)
{
    struct ImageCase {
        const char* what;
        std::int32_t first_level, second_level;
        std::set<int> covering; // the ids whose image lies under the cursor
        int found;
    };
    const ImageCase cases[] = {
        {"two overlapping at one level: the earlier", 100, 100, {1, 2}, 1},
        {"two overlapping, the later higher: the later", 100, 101, {1, 2}, 2},
        {"two overlapping, the earlier higher: the earlier", 101, 100, {1, 2}, 1},
        {"the higher one misses the cursor: the lower", 100, 200, {1}, 1},
        {"neither covers the cursor", 100, 200, {}, -1},
        {"a place of another plane never counts", 100, 100, {3}, -1},
    };
    logic::Game game;
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceList places = places_of(
            {{1, 0, {100.f, 100.f}, c.first_level}, {2, 0, {110.f, 100.f}, c.second_level}, {3, 1, {100.f, 100.f}, 900}});
        std::vector<int> asked;
        // The callback stands in for the image test, so the cursor is implied by the covering set
        // and the places' points play no part. It also records which places the search asks about.
        const auto found = editor::topmost_place(places, game, 0, [&](const logic::Place& place) {
            asked.push_back(place.id);
            return c.covering.count(place.id) > 0;
        });
        EXPECT_EQ(id_or_none(places, found), c.found);
        // Place 3 has level 900, above the rest, so a search that compared levels before planes
        // would ask about it first. The plane must be checked before the callback runs.
        EXPECT_EQ(std::count(asked.begin(), asked.end(), 3), 0) << "the other plane's place is not looked at";
    }
}

// The callback accepts whatever it is asked about, so place 1 is found at once at level 200. Place
// 2 only equals that level and place 3 is below it, so neither can win and the image test is
// spared for both.
TEST(PlaceSearch, APlaceThatCannotRiseAboveTheFoundOneIsNotLookedAt)
{
    logic::Game game;
    PlaceList places = places_of({{1, 0, {0.f, 0.f}, 200}, {2, 0, {0.f, 0.f}, 200}, {3, 0, {0.f, 0.f}, 100}});
    std::vector<int> asked;
    editor::topmost_place(places, game, 0, [&](const logic::Place& place) {
        asked.push_back(place.id);
        return true;
    });
    EXPECT_EQ(asked, (std::vector<int>{1}));
}

} // namespace
