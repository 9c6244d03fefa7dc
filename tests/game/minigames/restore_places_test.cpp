// Restore places: the settings an entry gives, where the items appear, how an iteration
// is judged, the iterations of both modes up to the win, the clicks the game does not
// take, and what bad settings and missing animations leave.
#include "game/minigames/restore_places/restore_places.h"
#include "support/random_guard.h"

#include "a3d_source.h"
#include "base/log_capture.h"
#include "data_access/xml_attributes_reader.h"
#include "engine/a3d/scene.h"
#include "engine/button_fixture.h"
#include "engine/gui/text_spot.h"
#include "framework/graphics.h"
#include "game/minigames/frame/mask_image.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace rp = korvo::restore_places;
namespace minigames = korvo::game::minigames;
namespace gui = korvo::game::gui;
using korvo::math::Point2F;
using korvo::math::Vector2I;
using AnimationPtr = std::shared_ptr<korvo::engine::a3d::Animation>;

namespace {

// The four lengths differ, so a state that ends after the wrong animation shows up as wrong
// timing.
constexpr float item_play_time = 0.5f;
constexpr float mark_play_time = 0.3f;
constexpr float complete_play_time = 1.0f;
constexpr float showing_time = 2.0f;
// Distance in pixels at which a mark still counts for an item; a mark exactly 10 away matches and
// one 11 away does not.
constexpr float permissible_error = 10.0f;
// Seconds passed to one ordinary update. The item look of 0.5 s spans about ten of them and the
// verdict time of 2 s about forty.
constexpr float frame = 0.05f;

// An animation of one quad whose keys end at the play time, with named points at the
// places (in picture coordinates, y down).
AnimationPtr animation(float play_time, const std::vector<Point2F>& points = {}, bool looped = false)
{
    // Both position keys hold the same point, so nothing moves; the second key is there to give
    // the animation its length. The loop value decides whether it counts as looped, which the game
    // does not accept for an item.
    std::string source = std::string("<animation><object name='look' texture='look' width='8' height='8' loop='") +
                         (looped ? "repeat" : "clamp") + "'><position time='0' x='0' y='0'/><position time='" +
                         std::to_string(play_time) + "' x='0' y='0'/></object>";
    // The points are numbered from 0 in the order given. The y is negated because the source has y
    // upward while the tests think in picture coordinates: a place at (100, 400) is written as x
    // 100, y -400.
    for (std::size_t i = 0; i < points.size(); ++i)
        source += "<point name='point_" + std::to_string(i) + "' x='" + std::to_string(points[i].x) + "' y='" +
                  std::to_string(-points[i].y) + "'/>";
    source += "</animation>";
    // A source that does not parse fails the running test with the parser's message, but the null
    // result is still returned and the test goes on with it.
    std::string error;
    AnimationPtr made = korvo::tools::animation_from_source(source, error);
    EXPECT_TRUE(made) << error;
    return made;
}

// A mask of the size, black but for the white pixels given.
std::shared_ptr<fw::MemoryImage> mask(int width, int height, const std::vector<Vector2I>& white)
{
    // Pixels lie row after row, so in an 80 wide mask the point (60, 10) is at 60 + 10 * 80 = 860.
    // The index is not checked: the points given must lie inside the size.
    auto image = std::make_shared<fw::MemoryImage>(width, height);
    image->Fill(0xFF000000u);
    for (const Vector2I& p : white)
        image->GetBits()[std::size_t(p.x + p.y * width)] = 0xFFFFFFFFu;
    return image;
}

// The images and animations the cache serves while the guard lives, by path.
class ServedMedia {
public:
    // Installs loaders that look a path up in the maps at the moment of the call, so a test may
    // add, replace or erase entries up to the start of the game it is about. A path that is not in
    // a map yields null, which is how a missing file is played.
    ServedMedia()
    {
        gui::ImagesCache::set_image_loader([this](const std::string& path, bool) {
            auto it = images.find(path);
            return it == images.end() ? nullptr : it->second;
        });
        gui::ImagesCache::set_animation_loader([this](const std::string& path) {
            auto it = animations.find(path);
            return it == animations.end() ? nullptr : it->second;
        });
    }
    // The loaders hold this object's address, so they have to be taken out before the maps go; a
    // later load would otherwise read destroyed maps.
    ~ServedMedia()
    {
        gui::ImagesCache::set_image_loader(nullptr);
        gui::ImagesCache::set_animation_loader(nullptr);
    }
    // A copy would not be the object the loaders point to, and its destructor would remove the
    // loaders while the first object still relies on them.
    ServedMedia(const ServedMedia&) = delete;
    ServedMedia& operator=(const ServedMedia&) = delete;

    std::map<std::string, std::shared_ptr<fw::Image>> images;
    std::map<std::string, AnimationPtr> animations;
};

// The five places of the completion animation unless a test says otherwise.
const std::vector<Point2F> five_places = {{100, 100}, {300, 100}, {500, 100}, {100, 400}, {300, 400}};

// Values for one entry of the settings. The tests fill it by position, as in {"generate_random",
// 3, attributes, box}, so the order of the fields matters.
struct Entry {
    // Goes into lang_xml_path and chooses the mode: "generate_random" means random places, another
    // value means the fixed places of the completion animation. In both modes the counter's text
    // is looked up under this value followed by /tries.
    std::string mode = "menu/rp_texts";
    int items_num = 2;
    std::string extra; // further attributes
    std::string box;   // the items_box element, if any
};

// Sets up a screen, a skin and the served media, then drives one game through its public calls.
// Time passes only through update, and the cursor reaches the game through the hook that start
// installs, so a test controls both fully.
class RestorePlacesGame : public korvo::test::ButtonScreen {
protected:
    RestorePlacesGame()
    {
        // The entry names the font id 'box' for the counter, so it has to be registered before a
        // game is started.
        manifest.add_font("box", std::make_shared<korvo::test::BoxFont>(6, 10, 8));
        make_skin("<menu/>", "<menu><title>Restore</title></menu>");
        // One counter text for each mode used by most tests. Other lang paths stay without a text
        // unless a test sets one, which the broken data test relies on.
        korvo::engine::skin()->set_text("menu/rp_texts/tries", L"%success% of %success_need%, %total% tries");
        korvo::engine::skin()->set_text("generate_random/tries", L"%success%/%success_need% (%total%)");
        serve_every_file();
    }

    // The background and all six animations of the graphics folder.
    void serve_every_file()
    {
        // Emptying the maps first makes this a full reset: whatever an earlier case erased or
        // replaced is back afterwards.
        media.images.clear();
        media.animations.clear();
        media.images["rp/background"] = std::make_shared<fw::MemoryImage>(64, 48);
        // The item and mark animations are the fixture's own objects, so a test can compare
        // pointers to tell which one a drawer is playing.
        media.animations["rp/item.a3d"] = item;
        media.animations["rp/user_mark.a3d"] = mark;
        media.animations["rp/user_mark_success.a3d"] = success;
        media.animations["rp/user_mark_fail.a3d"] = fail;
        // The points of this animation are the fixed places. The second completion animation has a
        // length but no points.
        media.animations["rp/complete.a3d"] = animation(complete_play_time, five_places);
        media.animations["rp/complete_1.a3d"] = animation(complete_play_time);
    }

    static std::string entry_xml(const Entry& entry)
    {
        // The extra text lands among the attributes of rp_0 and the box becomes a child element,
        // so a case can leave out either one to see what is logged.
        return "<root><rp_0 graphics_dir='rp' background_file_path='rp/background' lang_xml_path='" + entry.mode +
               "' items_num='" + std::to_string(entry.items_num) + "' permissible_error='" +
               std::to_string(permissible_error) + "' user_marks_showing_time='" + std::to_string(showing_time) + "' " +
               entry.extra + ">" + entry.box +
               "<tries_text_params font_id='box' color='255;255;255' position='10;10' dimensions='300;20'/>"
               "</rp_0></root>";
    }
    // Loads the entry and creates the game from it. Tests call this repeatedly on the same game
    // object, so their counts also check that creating it again starts from nothing.
    void start(const Entry& entry = {}, std::shared_ptr<minigames::MiniGamePrecomputeDataBase> precompute = nullptr)
    {
        korvo::engine::XmlReader reader;
        reader.load_from_text(entry_xml(entry));
        settings = std::make_shared<rp::RestorePlacesSettings>();
        settings->load(reader, "rp_0");
        // The first hook reads the fixture's cursor at the time of the call, so moving the cursor
        // means assigning the member. The other two hooks do nothing here.
        settings->set_host_hooks([this] { return cursor; }, [] {}, [] {});
        game.create(settings, precompute);
    }

    // Updates until the game leaves its state (at most a minute of play).
    void run_while(std::int32_t state)
    {
        // 1200 updates of 0.05 s make the minute. The limit lets a game that is stuck fail the
        // check that follows instead of hanging the run. If the game is in another state already,
        // no update is made, so loops can call this on their first pass too.
        for (int frames = 0; game.state() == state && frames < 1200; ++frames)
            game.update(frame);
    }
    void click(const Vector2I& at)
    {
        // The cursor has to be placed before the press, as the game asks for it through the hook.
        // There is no update in between, so whatever a click changes can be checked right after
        // it.
        cursor = at;
        game.select_press();
        game.select_release();
    }
    static Vector2I near(const Point2F& place, int dx = 0, int dy = 0)
    {
        // Truncating to whole pixels shifts a random place by less than a pixel on each axis, far
        // less than the permissible error of 10.
        return {int(place.x) + dx, int(place.y) + dy};
    }
    // A mark on every item of the iteration, or, failing, all marks on the first item.
    void play_iteration(bool succeed)
    {
        // Waits until the items have appeared, then puts down as many marks as there are items;
        // the last one ends the input and the iteration is judged within that click. Failing needs
        // at least two items, since a single item would be matched by the mark on it.
        run_while(rp::RestorePlaces::show_items);
        // A failed ASSERT leaves this helper but not the test that called it; the caller's own
        // checks then show the rest.
        ASSERT_EQ(game.state(), rp::RestorePlaces::user_input);
        // A copy of the list, because the last click of the loop ends the iteration while the loop
        // is still running over the items.
        const auto items = game.items();
        for (const auto& item : items)
            click(near(succeed ? item->position() : items.front()->position()));
    }
    std::set<std::pair<int, int>> item_places() const
    {
        // Whole numbers make the places comparable and usable as keys of a set. Two items on the
        // same pixel would count once.
        std::set<std::pair<int, int>> places;
        for (const auto& item : game.items())
            places.insert({int(item->position().x), int(item->position().y)});
        return places;
    }

    // Declared first so that it is built before the game and destroyed after it: the loaders are
    // in place for as long as the game exists.
    ServedMedia media;
    AnimationPtr item = animation(item_play_time);
    // The three mark animations have equal lengths but are separate objects, so the verdict can be
    // told by pointer while the time carries over without a complaint.
    AnimationPtr mark = animation(mark_play_time);
    AnimationPtr success = animation(mark_play_time);
    AnimationPtr fail = animation(mark_play_time);
    std::shared_ptr<rp::RestorePlacesSettings> settings;
    rp::RestorePlaces game;
    // Read by the game through the hook, not passed with a click.
    Vector2I cursor{0, 0};
};

TEST_F(RestorePlacesGame, SettingsFromTheEntry)
{
    korvo::test::LogCapture log;
    start({"generate_random", 3, "iterations_success_need='4' items_dist_min='15' state_user_input_cursor_id='hand'",
           "<items_box position='100;50' dimensions='200;80'/>"});
    EXPECT_TRUE(settings->random_places());
    EXPECT_EQ(settings->items_num, 3);
    EXPECT_EQ(settings->iterations_success_need, 4);
    EXPECT_FLOAT_EQ(settings->items_dist_min, 15);
    // The box is stored by its corners: position (100, 50) with dimensions 200 by 80 gives right
    // 300 and bottom 130.
    EXPECT_EQ(settings->items_box, (korvo::math::RectF{100, 50, 300, 130}));
    EXPECT_EQ(settings->state_user_input_cursor_id, "hand");
    EXPECT_EQ(settings->tries_text_params.position, (Vector2I{10, 10}));
    EXPECT_EQ(log.text().find("Not exists value for"), std::string::npos);

    struct Case {
        const char* what;
        Entry entry;
        // The check searches the whole log for this text, so a case may cause further messages
        // without failing; the box cases, for example, leave out the two keys that random places
        // require.
        const char* logged; // empty: nothing about the entry is logged
        int items_num;
    };
    // The last two rows cover the limits of the item count: 100000 is cut to items_num_max and -3
    // becomes 0, both with a message.
    const std::vector<Case> cases = {
        {"random places need the successes to win",
         {"generate_random", 2, "items_dist_min='15'"},
         "Not exists value for: rp_0/@iterations_success_need",
         2},
        {"random places need their distance",
         {"generate_random", 2, "iterations_success_need='2'"},
         "Not exists value for: rp_0/@items_dist_min",
         2},
        {"fixed places need neither", {}, "", 2},
        {"a box corner without its size",
         {"generate_random", 2, "", "<items_box position='1;2'/>"},
         "Not exists value for: rp_0/items_box/@dimensions",
         2},
        {"a pair without its separator",
         {"generate_random", 2, "", "<items_box position='1;2' dimensions='3'/>"},
         "incorrect string for Vector2F: 3",
         2},
        {"too many items", {"menu/rp_texts", 100000}, "items_num above", rp::RestorePlacesSettings::items_num_max},
        {"fewer than none", {"menu/rp_texts", -3}, "items_num below 0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A capture of its own for each case, made before loading, so messages of an earlier case
        // cannot satisfy a later one.
        korvo::test::LogCapture case_log;
        korvo::engine::XmlReader reader;
        reader.load_from_text(entry_xml(c.entry));
        rp::RestorePlacesSettings read;
        read.load(reader, "rp_0");
        EXPECT_EQ(read.items_num, c.items_num);
        // An empty text means that nothing may be logged about the entry; its name is part of the
        // path in each message about a missing key.
        if (*c.logged)
            EXPECT_NE(case_log.text().find(c.logged), std::string::npos) << case_log.text();
        else
            EXPECT_EQ(case_log.text().find("rp_0"), std::string::npos) << case_log.text();
    }

    // Absent keys take their defaults, the required ones logged.
    korvo::test::LogCapture empty_log;
    // An entry without attributes or children. The successes needed and the distance are not in
    // the list of logged keys below, as they are required only for random places, yet they still
    // get their defaults of 2 and 20.
    korvo::engine::XmlReader reader;
    reader.load_from_text("<root><rp_0/></root>");
    rp::RestorePlacesSettings defaults;
    defaults.load(reader, "rp_0");
    EXPECT_EQ(defaults.iterations_success_need, 2);
    EXPECT_FLOAT_EQ(defaults.items_dist_min, 20);
    EXPECT_EQ(defaults.items_box, (korvo::math::RectF{0, 0, 0, 0}));
    for (const char* key : {"@graphics_dir", "@background_file_path", "@lang_xml_path", "@items_num",
                            "@permissible_error", "@user_marks_showing_time", "tries_text_params/@position"})
        EXPECT_NE(empty_log.text().find(std::string("Not exists value for: rp_0/") + key), std::string::npos) << key;
}

TEST_F(RestorePlacesGame, AnIterationIsJudgedByPairingEachItemWithAMarkOfItsOwn)
{
    // Two items at the two places of the completion animation.
    const std::vector<Point2F> places = {{100, 100}, {300, 200}};
    // Has to be replaced before start, which creates the game from the served files. With two
    // places and two items, both places are in use whichever order they are drawn in.
    media.animations["rp/complete.a3d"] = animation(complete_play_time, places);
    struct Case {
        const char* what;
        std::vector<Vector2I> marks;
        bool succeeds;
        int matched_marks;
    };
    // The limit is inclusive: (110, 100) is 10 from the first place and matches, (111, 100) is 11
    // away and does not. The marks at 102 and 98 are both 2 away from the same item, but an item
    // takes one mark, so one of them stays unmatched.
    const std::vector<Case> cases = {
        {"on the places in their order", {{100, 100}, {300, 200}}, true, 2},
        {"on the places in the other order", {{300, 200}, {100, 100}}, true, 2},
        {"each exactly at the permissible error", {{110, 100}, {300, 190}}, true, 2},
        {"one just beyond it", {{111, 100}, {300, 200}}, false, 1},
        {"both next to the same item", {{102, 100}, {98, 100}}, false, 1},
        {"both far from everything", {{600, 600}, {700, 700}}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        run_while(rp::RestorePlaces::show_items);
        ASSERT_EQ(game.state(), rp::RestorePlaces::user_input);
        // The second click must be the last of the input, or nothing would be judged below.
        ASSERT_EQ(game.items_num(), 2u);
        for (const Vector2I& at : c.marks)
            click(at);
        // No update has run since the last click: the judging happens inside it.
        EXPECT_EQ(game.iterations_played(), 1);
        EXPECT_EQ(game.iterations_successful(), c.succeeds ? 1 : 0);
        // Both places restored at once: nothing is left to restore.
        EXPECT_EQ(game.state(), c.succeeds ? rp::RestorePlaces::game_complete : rp::RestorePlaces::iteration_complete);
        int matched = 0;
        // The marks are still held after the verdict, each one already switched to the animation
        // that shows whether it was matched.
        for (const auto& m : game.user_marks()) {
            EXPECT_EQ(m->state(), rp::RestorePlacesUserMark::judged);
            EXPECT_EQ(m->drawer().animation(), m->matched() ? success : fail);
            matched += m->matched() ? 1 : 0;
        }
        EXPECT_EQ(matched, c.matched_marks);
    }
}

TEST_F(RestorePlacesGame, TheVerdictGoesOnFromWhereTheMarkHadGot)
{
    korvo::test::LogCapture log;
    // Twice the length of the mark it follows, 0.6 s after 0.3 s, to set off the length check
    // while the time is still carried over.
    media.animations["rp/user_mark_fail.a3d"] = animation(mark_play_time * 2);
    start();
    run_while(rp::RestorePlaces::show_items);
    const auto items = game.items();
    click(near(items[0]->position()));
    // The first mark is 0.1 s into its 0.3 s when the second is put down, so the two have
    // different times at the verdict.
    game.update(0.1f);
    // The places are at least 200 pixels apart, so a point 50 to the side of one is beyond the
    // permissible error of them all and this mark fails.
    click(near(items[1]->position(), 50, 0));
    const auto marks = game.user_marks();
    ASSERT_EQ(marks.size(), 2u);
    // Changing to the verdict's animation keeps the time: the first mark goes on from 0.1 and the
    // second from 0, where it was just put down.
    EXPECT_NEAR(marks[0]->drawer().time(), 0.1f, 1e-5f);
    EXPECT_NEAR(marks[1]->drawer().time(), 0.0f, 1e-5f);
    // The failing mark's animation is of another length, which the data should not give.
    EXPECT_NE(log.text().find("m_drawer.play_time() == play_time_prev"), std::string::npos);
}

TEST_F(RestorePlacesGame, FixedPlacesAreRestoredTwoAtATimeAndTheMarksStayUntilTheEnd)
{
    // Which places an iteration uses is drawn at random; the fixed seed makes the run repeatable.
    korvo::test::RandomStateGuard seeded(7);
    start();
    std::set<std::pair<int, int>> restored;
    // Five places taken two at a time leave one for the last iteration, which then has fewer items
    // than the settings ask for.
    const std::vector<std::size_t> items_per_iteration = {2, 2, 1};
    bool failed_once = false;
    for (std::size_t iteration = 0; iteration < items_per_iteration.size(); ++iteration) {
        SCOPED_TRACE(iteration);
        // The failure comes after one success, when there is something to lose: three places are
        // left and two marks are kept, and both numbers must be the same after it.
        if (iteration == 1 && !failed_once) {
            // A failed iteration restores nothing and keeps no mark.
            failed_once = true;
            play_iteration(false);
            EXPECT_EQ(game.state(), rp::RestorePlaces::iteration_complete);
            EXPECT_EQ(game.points_from_a3d().size(), 3u);
            EXPECT_EQ(game.kept_marks().size(), 2u);
            run_while(rp::RestorePlaces::iteration_complete);
        }
        run_while(rp::RestorePlaces::show_items);
        ASSERT_EQ(game.items_num(), items_per_iteration[iteration]);
        // No place comes back once restored.
        for (const auto& place : item_places())
            EXPECT_TRUE(restored.insert(place).second);
        // The marks kept from earlier iterations are drawn first.
        const auto& drawn = game.drawn_objects();
        // Checked as an ASSERT because the loop below indexes the drawn objects by the number of
        // kept marks.
        ASSERT_GE(drawn.size(), game.kept_marks().size());
        for (std::size_t k = 0; k < game.kept_marks().size(); ++k)
            EXPECT_EQ(drawn[k], game.kept_marks()[k]);
        play_iteration(true);
        // The last success leaves no place to restore, so the game goes to its completion straight
        // away instead of showing the iteration's end.
        const bool last = iteration + 1 == items_per_iteration.size();
        EXPECT_EQ(game.state(), last ? rp::RestorePlaces::game_complete : rp::RestorePlaces::iteration_complete);
        // Reaching the completion state is not yet the win: complete stays false until the marks
        // and the completion animation have been shown.
        EXPECT_FALSE(game.complete());
        if (!last)
            run_while(rp::RestorePlaces::iteration_complete);
    }
    EXPECT_EQ(restored.size(), five_places.size());
    EXPECT_TRUE(game.points_from_a3d().empty());
    // Three successes and the one failure. Failed iterations count as played.
    EXPECT_EQ(game.iterations_played(), 4);
    EXPECT_EQ(game.iterations_successful(), 3);
    EXPECT_EQ(game.kept_marks().size(), 5u);

    // The marks show their verdict for the showing time, then the completion plays out.
    game.update(showing_time - 0.5f);
    EXPECT_FALSE(game.drawn_objects().empty());
    EXPECT_FALSE(game.complete());
    // 1.5 s and 0.6 s pass the showing time of 2 s together, so the marks, still drawn after the
    // first step, are gone after the second.
    game.update(0.6f);
    EXPECT_TRUE(game.drawn_objects().empty());
    // The completion lasts 1 s, about twenty frames; the limit of a hundred keeps a game that
    // never completes from hanging the test.
    for (int frames = 0; !game.complete() && frames < 100; ++frames)
        game.update(frame);
    EXPECT_TRUE(game.complete());
    // The entry does not set the successes needed, so the text shows the default of 2, and three
    // successes read as 3 of 2. With fixed places the win depends on the places left, not on that
    // number.
    EXPECT_EQ(game.tries_text().text(), L"3 of 2, 4 tries");
}

// With fixed places the counter can tell the goal: the places restored of all of them,
// from the first frame on.
TEST_F(RestorePlacesGame, TheCounterTellsThePlacesRestoredOfAllFromTheStart)
{
    korvo::test::RandomStateGuard seeded(7);
    // Set before start, since the counter is checked right after it without an update. These
    // placeholders count places, not iterations.
    korvo::engine::skin()->set_text("menu/rp_places/tries", L"%places_restored% of %places_total% (%total%)");
    Entry entry;
    entry.mode = "menu/rp_places";
    start(entry);
    EXPECT_EQ(game.tries_text().text(), L"0 of 5 (0)");
    run_while(rp::RestorePlaces::show_items);
    play_iteration(false);
    game.update(frame);
    // A failed iteration raises the total of tries and leaves the restored places at 0.
    EXPECT_EQ(game.tries_text().text(), L"0 of 5 (1)");
    run_while(rp::RestorePlaces::iteration_complete);
    run_while(rp::RestorePlaces::show_items);
    play_iteration(true);
    game.update(frame);
    // One success restores two places at once, so the count goes from 0 to 2 in the second try.
    EXPECT_EQ(game.tries_text().text(), L"2 of 5 (2)");
}

TEST_F(RestorePlacesGame, RandomPlacesWinAfterTheSuccessesNeededWhateverFailedBetween)
{
    korvo::test::RandomStateGuard seeded(11);
    // The distance of 15 is larger than the permissible error of 10, so marks piled on the first
    // item cannot also match another one.
    start({"generate_random", 3, "iterations_success_need='2' items_dist_min='15'",
           "<items_box position='100;50' dimensions='200;80'/>"});
    // The second success comes in the fifth iteration. Failures before and between neither reset
    // the count of successes nor end the game.
    const std::vector<bool> iterations = {false, true, false, false, true};
    for (std::size_t i = 0; i < iterations.size(); ++i) {
        SCOPED_TRACE(i);
        // Does nothing on the first pass, where the game is still showing items; later it waits
        // until the verdict of the previous iteration is over.
        run_while(rp::RestorePlaces::iteration_complete);
        run_while(rp::RestorePlaces::show_items);
        for (const auto& item : game.items()) {
            // Items that do not stand on a point of the completion animation carry this value in
            // place of an index.
            EXPECT_EQ(item->point_index(), rp::RestorePlacesItem::random_place);
            EXPECT_GE(item->position().x, 100);
            EXPECT_LE(item->position().x, 300);
            EXPECT_GE(item->position().y, 50);
            EXPECT_LE(item->position().y, 130);
        }
        play_iteration(iterations[i]);
        EXPECT_EQ(game.state(), i + 1 == iterations.size() ? rp::RestorePlaces::game_complete
                                                           : rp::RestorePlaces::iteration_complete);
        // Random places keep no marks.
        EXPECT_TRUE(game.kept_marks().empty());
    }
    game.update(frame);
    EXPECT_EQ(game.tries_text().text(), L"2/2 (5)");
}

TEST_F(RestorePlacesGame, AMaskPlacesTheItemsOnItsBrightPixelsApart)
{
    korvo::test::RandomStateGuard seeded(5);
    // Four bright pixels, two of them closer than the distance.
    const std::vector<Vector2I> bright = {{10, 10}, {12, 10}, {60, 10}, {10, 60}};
    media.images["rp/mask"] = mask(80, 80, bright);
    start({"generate_random", 3, "iterations_success_need='2' items_dist_min='15' items_positions_mask='rp/mask'"});
    ASSERT_TRUE(game.mask_image());
    // Each round fails on purpose, so the game keeps drawing new places and the rule is checked
    // more than once.
    for (int iteration = 0; iteration < 3; ++iteration) {
        SCOPED_TRACE(iteration);
        run_while(rp::RestorePlaces::iteration_complete);
        const auto items = game.items();
        ASSERT_EQ(items.size(), 3u);
        for (const auto& item : items)
            EXPECT_NE(std::find(bright.begin(), bright.end(), near(item->position())), bright.end());
        // Not both of the two close pixels.
        EXPECT_EQ(item_places().count({60, 10}) + item_places().count({10, 60}), 2u);
        play_iteration(false);
    }

    // A mask that cannot be loaded is logged; the box serves instead.
    korvo::test::LogCapture log;
    // No file is served under this path. The box measures 10 by 10 and the distance defaults to
    // 20, more than its diagonal of about 14, so the distance cannot be kept; both items are
    // placed all the same.
    start({"generate_random", 2, "iterations_success_need='2' items_positions_mask='rp/none'",
           "<items_box position='0;0' dimensions='10;10'/>"});
    EXPECT_FALSE(game.mask_image());
    EXPECT_NE(log.text().find("Could not load items_positions_mask = rp/none"), std::string::npos);
    EXPECT_EQ(game.items_num(), 2u);
}

TEST_F(RestorePlacesGame, TheHostsPrecomputedDataIsTakenAndAMissingOneIsMade)
{
    // One bright pixel and one item: the only place left to draw is (5, 5), so the result does not
    // depend on the random state.
    media.images["rp/mask"] = mask(20, 20, {{5, 5}});
    const Entry entry{"generate_random", 1, "iterations_success_need='1' items_positions_mask='rp/mask'"};
    korvo::engine::XmlReader reader;
    reader.load_from_text(entry_xml(entry));
    auto host_settings = std::make_shared<rp::RestorePlacesSettings>();
    host_settings->load(reader, "rp_0");
    auto data = std::make_shared<rp::RestorePlacesPrecomputeData>();
    // Done as a host would, with settings loaded separately from those the game gets in start.
    data->compute(host_settings);
    ASSERT_TRUE(data->mask_image);
    // The entry gives no distance, so the mask is prepared with the default of 20.
    EXPECT_FLOAT_EQ(data->mask_image->dist_min(), 20);
    // The background and both completion animations are held.
    EXPECT_EQ(data->held_images.size(), 1u);
    EXPECT_EQ(data->held_animations.size(), 2u);

    // Given ready data, the game uses that very mask object; given null in the next start, it
    // makes one of its own, which the pointers tell apart.
    start(entry, data);
    EXPECT_EQ(game.mask_image(), data->mask_image);
    start(entry, nullptr);
    ASSERT_TRUE(game.mask_image());
    EXPECT_NE(game.mask_image(), data->mask_image);
    ASSERT_EQ(game.items_num(), 1u);
    EXPECT_EQ(near(game.items()[0]->position()), (Vector2I{5, 5}));

    korvo::test::LogCapture log;
    rp::RestorePlacesPrecomputeData other;
    // Settings of the base type do not convert to this game's own, so the computation logs it and
    // leaves the mask null.
    other.compute(std::make_shared<minigames::MiniGameSettingsBase>());
    EXPECT_FALSE(other.mask_image);
    EXPECT_NE(log.text().find("settings"), std::string::npos);
}

TEST_F(RestorePlacesGame, ClicksOutsideTheInputAreIgnored)
{
    struct Case {
        const char* what;
        float played_before; // seconds of play before the click
        std::int32_t state;
    };
    // Half the item time, 0.25 s, leaves the items still appearing. The other case needs no time,
    // because a failed iteration goes to its verdict within the last click.
    const std::vector<Case> cases = {
        {"while the items appear", item_play_time / 2, rp::RestorePlaces::show_items},
        {"while the verdict shows", 0, rp::RestorePlaces::iteration_complete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        if (c.state == rp::RestorePlaces::iteration_complete)
            play_iteration(false);
        else
            game.update(c.played_before);
        ASSERT_EQ(game.state(), c.state);
        const std::size_t marks = game.user_marks_num();
        const std::size_t drawn = game.drawn_objects().size();
        // This point is one of the five places, so the click is turned down for its moment and not
        // for where it is.
        click({100, 100});
        EXPECT_EQ(game.user_marks_num(), marks);
        EXPECT_EQ(game.drawn_objects().size(), drawn);
        EXPECT_EQ(game.state(), c.state);
    }
}

TEST_F(RestorePlacesGame, TheCursorOfEachState)
{
    struct Case {
        const char* what;
        std::string cursors;
        // One id for each state in the order they are reached. A state without an id must give an
        // empty string, not the id of the state before it.
        std::vector<std::string> expected; // show items, user input, iteration complete, game complete
    };
    const std::vector<Case> cases = {
        {"all named",
         "state_show_items_cursor_id='pointer' state_user_input_cursor_id='hand' "
         "state_iteration_complete_cursor_id='dragging' state_game_complete_cursor_id='obj_items_hide'",
         {"pointer", "hand", "dragging", "obj_items_hide"}},
        {"none named", "", {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cursor attributes are passed as the entry's extra text.
        start({"menu/rp_texts", 2, c.cursors});
        game.update(frame);
        EXPECT_EQ(game.cursor_id(), c.expected[0]);
        run_while(rp::RestorePlaces::show_items);
        EXPECT_EQ(game.cursor_id(), c.expected[1]);
        play_iteration(false);
        game.update(frame);
        EXPECT_EQ(game.cursor_id(), c.expected[2]);
        // Five places, two at a time.
        for (int iteration = 0; iteration < 3; ++iteration) {
            run_while(rp::RestorePlaces::iteration_complete);
            play_iteration(true);
        }
        ASSERT_EQ(game.state(), rp::RestorePlaces::game_complete);
        game.update(frame);
        EXPECT_EQ(game.cursor_id(), c.expected[3]);
    }
}

TEST_F(RestorePlacesGame, BrokenDataIsLoggedAndNeverCrashes)
{
    struct Case {
        const char* what;
        // Changes the served files before the game is created, because what is missing shows while
        // it is being created or played.
        std::function<void(ServedMedia&)> break_data;
        Entry entry;
        // Mostly the wording of the condition that failed, as the log prints it.
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"no items", [](ServedMedia&) {}, {"menu/rp_texts", 0}, "!items_positions.empty()"},
        {"no completion animation",
         [](ServedMedia& t) { t.animations.erase("rp/complete.a3d"); },
         {},
         "m->complete_a3d.animation()"},
        {"a completion without places",
         [](ServedMedia& t) { t.animations["rp/complete.a3d"] = animation(complete_play_time); },
         {},
         "!points_from_a3d.empty()"},
        {"a looped item",
         [](ServedMedia& t) { t.animations["rp/item.a3d"] = animation(1, {}, true); },
         {},
         "m_drawer.animation() && !m_drawer.animation()->is_looped()"},
        {"no background", [](ServedMedia& t) { t.images.erase("rp/background"); }, {}, "background_success"},
        {"no counter text", [](ServedMedia&) {}, {"menu/rp_missing_texts"}, "menu/rp_missing_texts/tries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts back what the previous case took away, so that one thing is broken at a time.
        serve_every_file();
        c.break_data(media);
        korvo::test::LogCapture log;
        start(c.entry);
        // Five seconds of play, followed by a click and a drawing, take the broken game through
        // its main calls.
        for (int frames = 0; frames < 100; ++frames)
            game.update(frame);
        click({100, 100});
        fw::MemoryImage target(320, 240);
        fw::Graphics graphics(&target);
        game.draw(graphics);
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        // Data that leaves nothing to play must not count as won.
        EXPECT_FALSE(game.complete());
    }

    // Without its item and mark animations the game still plays: items are gone at once.
    serve_every_file();
    for (const char* file : {"rp/item.a3d", "rp/user_mark.a3d", "rp/user_mark_success.a3d", "rp/user_mark_fail.a3d"})
        media.animations.erase(file);
    // Five items at once use up the fixed places in one iteration, so a single success completes
    // the game.
    start({"menu/rp_texts", 5});
    // With no item animation to wait for, one update is enough to reach the input.
    game.update(frame);
    EXPECT_EQ(game.state(), rp::RestorePlaces::user_input);
    play_iteration(true);
    EXPECT_EQ(game.state(), rp::RestorePlaces::game_complete);

    // Settings of another game, or none: logged, and a game with nothing to play.
    for (const auto& wrong :
         {std::make_shared<minigames::MiniGameSettingsBase>(), std::shared_ptr<minigames::MiniGameSettingsBase>()}) {
        korvo::test::LogCapture log;
        // A separate game, as these settings carry neither the cursor hook nor an entry. Null and
        // a wrong type fail the same conversion and leave the same message.
        rp::RestorePlaces other;
        other.create(wrong, nullptr);
        other.update(frame);
        other.select_press();
        EXPECT_NE(log.text().find("dynamic_pointer_cast<RestorePlacesSettings>(settings)"), std::string::npos);
        EXPECT_FALSE(other.complete());
        EXPECT_EQ(other.items_num(), 0u);
    }
}

} // namespace
