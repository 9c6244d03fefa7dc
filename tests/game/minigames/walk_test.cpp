// The walk: the settings an entry gives, the enemy path file and its damage, the vision
// sector cut by the walls, what an enemy sees and how it turns toward the hero, the hero
// steered by the held button, the win and the loss, and the editor's wall and path edits.
#include "game/minigames/walk/walk.h"
#include "minigame_images.h"
#include "game/minigames/walk/walk_editor.h"
#include "game/minigames/walk/walk_enemy.h"
#include "game/minigames/walk/walk_hero.h"
#include "game/minigames/walk/walk_vision_triangles.h"

#include "base/log_capture.h"
#include "data_access/xml_attributes_reader.h"
#include "engine/button_fixture.h"
#include "framework/graphics.h"
#include "support/cheating_switch.h"
#include "game/gui/images_cache.h"
#include "imaging/images/memory_image.h"
#include "k/io/stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace walk = korvo::walk;
namespace lib = korvo::game::lib;
using korvo::math::Point2F;
using korvo::math::Point2I;
using korvo::math::SegmentF;

namespace {

constexpr float frame = 0.02f;
constexpr float pi = 3.14159265f;

// The sector image: this far and this wide at its far edge.
constexpr int vision_height = 100;
constexpr int vision_width = 80;

std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

float triangle_area(const walk::VisionTriangle& t)
{
    return std::fabs((t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y)) / 2;
}

float fan_area(std::span<const walk::VisionTriangle> triangles)
{
    float area = 0;
    for (const auto& t : triangles)
        area += triangle_area(t);
    return area;
}

class WalkGame : public korvo::test::ButtonScreen {
protected:
    WalkGame()
    {
        graphics_dir = (dir / "walk").string();
        std::filesystem::create_directories(graphics_dir);
        media.serve(graphics_dir + "/hero", std::make_shared<fw::MemoryImage>(10, 10));
        media.serve(graphics_dir + "/enemy", std::make_shared<fw::MemoryImage>(10, 10));
        media.serve(graphics_dir + "/vision_sector", std::make_shared<fw::MemoryImage>(vision_width, vision_height));
        media.serve(graphics_dir + "/finish", std::make_shared<fw::MemoryImage>(20, 20));
    }

    std::string entry_xml(const std::string& extra = {}) const
    {
        return "<root><walk_0 graphics_dir='" + graphics_dir +
               "'><hero_speed_params speed_max_abs='100' acceleration_abs='1' back_acceleration_abs='2' "
               "rotation_speed_abs='20'/><enemy_speed_params speed_max_abs='50' rotation_speed_abs='3'/>"
               "<enemy turn_to_hero_radius='60' turn_to_hero_speed='2'><vision_detection_animation>"
               "<key_0 time='0' value='1'/><key_1 time='0.5' value='0'/></vision_detection_animation></enemy>"
               "<hero_start position='100;400' angle='0'/><hero_finish position='900;400' radius='30'/>"
               "<win_effect><hero_scaling_animation><key_0 time='0' value='1'/><key_1 time='1' value='2'/>"
               "</hero_scaling_animation></win_effect>" +
               extra + "</walk_0></root>";
    }

    void load_settings(const std::string& xml)
    {
        korvo::engine::XmlReader reader;
        reader.load_from_text(xml);
        settings = std::make_shared<walk::WalkSettings>();
        settings->load(reader, "walk_0");
        settings->set_host_hooks([this] { return cursor; }, [this] { ++activity; }, [] {});
        settings->loss_notify = [this] { ++losses; };
    }
    void start(const walk::WalkEnemyPaths& paths = {})
    {
        if (!paths.empty()) {
            ASSERT_TRUE(walk::save_enemy_paths_file(graphics_dir + "/enemies.dat", paths));
        }
        load_settings(entry_xml());
        game.create(settings, nullptr);
    }
    void run(float seconds)
    {
        for (float t = 0; t < seconds; t += frame)
            game.update(frame);
    }
    static std::shared_ptr<walk::WalkEnemyPath> path(std::vector<Point2F> points, bool circular = false)
    {
        auto made = std::make_shared<walk::WalkEnemyPath>();
        for (const Point2F& p : points)
            made->add_point(p);
        made->circular = circular;
        return made;
    }
    walk::WalkEnemy& enemy(std::size_t i = 0) const
    {
        return dynamic_cast<walk::WalkEnemy&>(*game.persons().at(i + 1));
    }

    korvo::test::MiniGameImages media;
    std::string graphics_dir;
    std::shared_ptr<walk::WalkSettings> settings;
    walk::Walk game;
    Point2I cursor{0, 0};
    int activity = 0;
    int losses = 0;
};

} // namespace

TEST_F(WalkGame, SettingsFromTheEntry)
{
    korvo::test::LogCapture log;
    load_settings(entry_xml());
    EXPECT_EQ(settings->graphics_dir, graphics_dir);
    EXPECT_FLOAT_EQ(settings->hero_speeds.speed_max_abs, 100);
    EXPECT_FLOAT_EQ(settings->hero_speeds.back_acceleration_abs, 2);
    EXPECT_FLOAT_EQ(settings->enemy_speeds.rotation_speed_abs, 3);
    EXPECT_FLOAT_EQ(settings->enemy_speeds.acceleration_abs, 0);
    EXPECT_EQ(settings->hero_start_position, (Point2F{100, 400}));
    EXPECT_EQ(settings->finish_position, (Point2F{900, 400}));
    EXPECT_FLOAT_EQ(settings->finish_radius, 30);
    EXPECT_FLOAT_EQ(settings->enemy_turn_to_hero_radius, 60);
    EXPECT_EQ(settings->enemy_vision_detection_animation.keys.size(), 2u);
    EXPECT_EQ(settings->win_effect_hero_scaling_animation.keys.size(), 2u);
    EXPECT_EQ(settings->file_path(walk::walk_enemies_file), graphics_dir + "/enemies.dat");
    EXPECT_EQ(log.text().find("EXPECT"), std::string::npos) << log.text();
}

TEST_F(WalkGame, MissingSettingsAreLoggedAndReadAsNothing)
{
    korvo::test::LogCapture log;
    load_settings("<root><walk_0/></root>");
    const std::string text = log.text();
    for (const char* key : {"/@graphics_dir", "/enemy/@turn_to_hero_radius", "/hero_start/@position",
                            "/hero_finish/@radius", "!enemy_vision_detection_animation.keys.empty()",
                            "!win_effect_hero_scaling_animation.keys.empty()"})
        EXPECT_NE(text.find(key), std::string::npos) << key;
    EXPECT_TRUE(settings->graphics_dir.empty());
    EXPECT_FLOAT_EQ(settings->finish_radius, 0);
    // The game made from them stands, with a hero and no enemies.
    game.create(settings, nullptr);
    EXPECT_EQ(game.persons().size(), 1u);
    game.update(frame);
}

TEST(WalkSettingsValues, PositionsAndKeys)
{
    struct Case {
        const char* text;
        Point2F position;
    };
    for (const Case& c : {Case{"10;20", {10, 20}}, Case{" 1.5 ; -2", {1.5f, -2}}, Case{"7", {7, 0}},
                          Case{"", {0, 0}}, Case{"x;3", {0, 3}}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(walk::walk_position_from_text(c.text), c.position);
    }
    walk::TimeValueKeys keys{{{1, 10}, {2, 20}, {4, 0}}};
    struct KeyCase {
        float time, value;
    };
    for (const KeyCase& c : {KeyCase{0, 10}, KeyCase{1, 10}, KeyCase{1.5f, 15}, KeyCase{3, 10}, KeyCase{9, 0}}) {
        SCOPED_TRACE(c.time);
        EXPECT_FLOAT_EQ(keys.value_at(c.time), c.value);
    }
    EXPECT_FLOAT_EQ(walk::TimeValueKeys{}.value_at(1), 0);
}

TEST(WalkFixedNumbers, EightFractionDigits)
{
    struct Case {
        float number;
        const char* text;
    };
    for (const Case& c : {Case{-2.25f, "-2.25000000"}, Case{0, "0.00000000"}, Case{0.5f, "0.50000000"},
                          Case{1.05f, "1.04999995"}, Case{300, "300.00000000"}}) {
        std::ostringstream out;
        walk::write_fixed8(out, c.number);
        EXPECT_EQ(out.str(), c.text);
    }
}

TEST_F(WalkGame, EnemyPathsReadBackAfterWriting)
{
    auto first = path({{10, 20}, {30, 40}}, true);
    first->points[1].rotations = {{1.5f, 2}, {-0.5f, 1}};
    auto second = path({{1024, 5}});
    const std::string file = graphics_dir + "/enemies.dat";
    ASSERT_TRUE(walk::save_enemy_paths_file(file, {first, second}));
    korvo::test::LogCapture log;
    const walk::WalkEnemyPaths read = walk::load_enemy_paths_file(file);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0]->points, first->points);
    EXPECT_TRUE(read[0]->circular);
    EXPECT_EQ(read[1]->points, second->points);
    EXPECT_FALSE(read[1]->circular);
    // The point at the screen's right edge is logged and kept.
    EXPECT_NE(log.text().find("p.pos.x() < cfg_screen_lx()"), std::string::npos);
    // No paths: the version byte and a count of 0 after the header.
    ASSERT_TRUE(walk::save_enemy_paths_file(file, {}));
    const std::string empty = read_file(file);
    ASSERT_GE(empty.size(), 5u);
    EXPECT_EQ(empty.substr(empty.size() - 5), std::string("\0\0\0\0\0", 5));
}

TEST_F(WalkGame, DamagedEnemyPathsAreLoggedAndGiveNoEnemies)
{
    const std::string file = graphics_dir + "/enemies.dat";
    ASSERT_TRUE(walk::save_enemy_paths_file(file, {path({{10, 20}, {30, 40}}), path({{50, 60}})}));
    const std::string whole = read_file(file);
    korvo::io::MemStream huge_count;
    huge_count.write_header();
    huge_count.write_byte(0);
    huge_count.write_pod(std::int32_t(0x7FFFFFFF));
    const std::vector<std::string> damaged = {
        whole.substr(0, whole.size() - 3), whole.substr(0, 22), huge_count.str(), std::string(40, '\xff'),
        whole.substr(0, 26) + std::string(whole.size() - 26, '\x7f')};
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        write_file(file, damaged[i]);
        korvo::test::LogCapture log;
        EXPECT_TRUE(walk::load_enemy_paths_file(file).empty());
        EXPECT_NE(log.text().find("walk: "), std::string::npos) << log.text();
    }
    // A game over the damaged file has its hero and no enemies.
    start();
    EXPECT_EQ(game.persons().size(), 1u);
}

TEST_F(WalkGame, OldPathBlockLoadsAsAnEmptyPath)
{
    korvo::io::MemStream bytes;
    bytes.write_byte(1);
    bytes.write_pod(std::int32_t(1));
    walk::WalkEnemyPath read;
    read.add_point({1, 2});
    korvo::test::LogCapture log;
    read.load(bytes);
    EXPECT_TRUE(read.points.empty());
    EXPECT_NE(log.text().find("WalkEnemyPath"), std::string::npos);
}

TEST(WalkVisionTriangles, SectorCutByTheWallsThatReachIt)
{
    walk::VisionSector sector;
    sector.apex = {0, 0};
    sector.angle = 0; // looking along +x: the far edge at x = height, y in [-width/2, width/2]
    sector.width = vision_width;
    sector.height = vision_height;
    const float whole = vision_width * vision_height;
    struct Case {
        const char* name;
        std::vector<SegmentF> walls;
        float area;
    };
    const std::vector<Case> cases = {
        {"no wall", {}, whole},
        {"a wall across the whole sector at half its reach", {{{50, -100}, {50, 100}}}, 50.f * vision_width},
        {"a wall beyond the far edge", {{{150, -100}, {150, 100}}}, whole},
        // Hides the band between the rays through its ends, behind it: from x = 50 to the
        // far edge the rays y = +-x/5 lie 20 apart, then 40.
        {"a wall with both ends inside", {{{50, -10}, {50, 10}}}, whole - (20.f + 40.f) / 2 * 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto triangles = walk::build_vision_triangles(sector, c.walls);
        EXPECT_NEAR(fan_area(triangles), c.area, c.area * 0.01f);
        // Nothing is drawn beyond a wall that spans the sector.
        if (c.walls.size() == 1 && c.walls[0].start.y == -100 && c.walls[0].start.x < vision_height) {
            for (const auto& t : triangles)
                for (const auto& v : t)
                    EXPECT_LE(v.x, c.walls[0].start.x + 0.01f);
        }
        // A vertex's texture place is the image's place of its position.
        for (const auto& t : triangles)
            for (const auto& v : t) {
                EXPECT_NEAR(v.u, 0.5f + v.y / vision_width, 1e-4f);
                EXPECT_NEAR(v.v, 1 - v.x / vision_height, 1e-4f);
            }
    }
    EXPECT_EQ(walk::build_vision_triangles(sector, {}).size(), 3u);
}

TEST_F(WalkGame, WallsThatDoNotBlockSightLeaveTheSectorWhole)
{
    start({path({{200, 400}})});
    game.collisions().add_segment({{{250, 300}, {250, 500}}, 0});
    korvo::test::LogCapture log;
    const Point2F hero_place{230, 400};
    const Point2F behind_wall{280, 400};
    const walk::WalkVision& vision = enemy().vision();
    // The enemy stands on its one point facing +x.
    EXPECT_TRUE(vision.sees(hero_place));
    EXPECT_TRUE(vision.sees(behind_wall));
    game.collisions().add_segment({{{260, 300}, {260, 500}}, 1});
    EXPECT_TRUE(vision.sees(hero_place));
    EXPECT_FALSE(vision.sees(behind_wall));
}

TEST_F(WalkGame, WhatAnEnemySees)
{
    start({path({{500, 400}})});
    const walk::WalkVision& vision = enemy().vision();
    EXPECT_FLOAT_EQ(vision.radius(), float(vision_height));
    struct Case {
        const char* name;
        Point2F point;
        bool seen;
    };
    const std::vector<Case> cases = {
        {"ahead", {550, 400}, true},
        {"at the radius", {500 + vision_height, 400}, true},
        {"past the radius", {500 + vision_height + 1, 400}, false},
        {"behind", {450, 400}, false},
        {"outside the opening", {520, 440}, false},
        {"on the enemy", {500, 400}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vision.sees(c.point), c.seen);
    }
    // An image wider than twice its height never sees anything.
    walk::WalkVision wide(enemy());
    wide.set_image(std::make_shared<fw::MemoryImage>(vision_height * 3, vision_height));
    korvo::test::LogCapture log;
    EXPECT_FALSE(wide.sees({550, 400}));
}

TEST_F(WalkGame, EnemyTurnsTowardTheHeroInReachAndResumesItsPath)
{
    start({path({{100, 440}, {400, 440}})});
    walk::WalkEnemy& e = enemy();
    EXPECT_FLOAT_EQ(e.angle(), 0);
    // The hero stands 40 pixels above the enemy's start, inside the turning radius, behind
    // a hedge that keeps it unseen.
    game.collisions().add_segment({{{40, 420}, {200, 420}}, 1});
    game.update(frame);
    ASSERT_NE(e.action_put_aside(), nullptr) << "the patrol put aside";
    const Point2F hero = game.hero()->position();
    const float toward_hero = std::atan2(hero.y - e.position().y, hero.x - e.position().x);
    EXPECT_NEAR(e.destination_angle(), std::fmod(toward_hero + 2 * pi, 2 * pi), 0.01f);
    // It walks on while it looks; out of reach, it takes its patrol up again.
    run(3);
    EXPECT_EQ(game.state(), walk::Walk::running);
    EXPECT_EQ(e.action_put_aside(), nullptr);
    EXPECT_NEAR(e.destination_angle(), 0, 0.01f);
    EXPECT_GT(e.position().x, 150);
}

TEST_F(WalkGame, EnemyOutOfReachWalksItsPathBackAndForth)
{
    start({path({{500, 100}, {600, 100}, {700, 100}})});
    walk::WalkEnemy& e = enemy();
    std::vector<int> visited{e.point_index()};
    for (int frames = 0; frames < 3000 && visited.size() < 7; ++frames) {
        game.update(frame);
        if (e.point_index() != visited.back())
            visited.push_back(e.point_index());
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 1, 0, 1, 2}));
}

TEST_F(WalkGame, HeroWalksTowardTheHeldCursorAndStopsAtWalls)
{
    start();
    walk::WalkHero& hero = *game.hero();
    EXPECT_EQ(hero.position(), (Point2F{100, 400}));
    cursor = {300, 400};
    game.select_press();
    run(0.5f);
    EXPECT_GT(hero.position().x, 120);
    EXPECT_GT(activity, 0);
    // Released, it stops on the spot.
    game.select_release();
    const Point2F stopped = hero.position();
    run(0.3f);
    EXPECT_EQ(hero.position(), stopped);
    // A wall across the way holds it back.
    game.collisions().add_segment({{{250, 300}, {250, 500}}, 1});
    game.select_press();
    run(3);
    EXPECT_LT(hero.position().x, 250);
    EXPECT_GT(hero.position().x, 200);
}

TEST_F(WalkGame, WinAtTheFinishCircle)
{
    // The enemy east of the finish faces west, toward it.
    start({path({{960, 400}, {800, 400}})});
    EXPECT_FALSE(game.complete());
    walk::WalkHero& hero = *game.hero();
    // Exactly on the circle's edge counts; the enemy sees the hero there in the same
    // frame, and the game is still won.
    hero.init({870, 400}, 0);
    EXPECT_NE(game.enemy_seeing_hero(), nullptr);
    game.update(frame);
    EXPECT_TRUE(game.complete());
    EXPECT_EQ(game.state(), walk::Walk::won);
    run(0.5f);
    EXPECT_GT(hero.scale(), 1.0f);
    EXPECT_EQ(losses, 0);
}

TEST_F(WalkGame, SeenHeroLosesAndTheHostIsToldOnce)
{
    start({path({{300, 400}, {300, 300}})});
    walk::WalkHero& hero = *game.hero();
    // The enemy faces up (toward its second point); the hero walks into its sector.
    hero.init({300, 340}, 0);
    game.update(frame);
    EXPECT_EQ(game.state(), walk::Walk::spotted);
    // Frozen: the held button moves nobody.
    cursor = {600, 340};
    game.select_press();
    run(1.5f);
    EXPECT_EQ(hero.position(), (Point2F{300, 340}));
    EXPECT_EQ(losses, 1);
    run(1);
    EXPECT_EQ(losses, 1);
    game.restart();
    EXPECT_EQ(game.state(), walk::Walk::running);
    EXPECT_EQ(game.hero()->position(), (Point2F{100, 400}));
}

// The developer's lines over the scene: the mode in white, whether an enemy saw the hero
// (and sees it now) in red.
class TextsDrawn : public korvo::test::BoxFont {
public:
    explicit TextsDrawn(std::map<std::wstring, fw::Color>& drawn) : m_drawn(drawn) {}
    void DrawString(fw::Graphics*, int, int, std::wstring_view text, const fw::Color& color, const fw::Rect&) override
    {
        m_drawn[std::wstring(text)] = color;
    }

private:
    std::map<std::wstring, fw::Color>& m_drawn;
};

TEST_F(WalkGame, TheDebugLinesTellTheModeInWhiteAndTheSightInRed)
{
    std::map<std::wstring, fw::Color> drawn;
    manifest.add_font("DebugFont", std::make_shared<TextsDrawn>(drawn));
    make_skin("<menu/>");
    korvo::test::CheatingSwitch cheating(true);
    start({path({{300, 400}, {300, 300}})});
    game.hero()->init({300, 340}, 0);
    game.update(frame);
    fw::MemoryImage screen(1024, 768);
    fw::Graphics graphics(&screen);
    game.draw(graphics);
    const fw::Color white(255, 255, 255, 255), red(255, 0, 0, 255);
    ASSERT_TRUE(drawn.count(L"play")) << "no debug font reached";
    EXPECT_EQ(drawn[L"play"], white);
    EXPECT_EQ(drawn[L"was_seen = true"], red);
    EXPECT_EQ(drawn[L"see_now"], red);
}

TEST_F(WalkGame, EditorAddsMovesAndDeletesWallPoints)
{
    start();
    game.set_mode(walk::Walk::edit);
    walk::WalkEditor& editor = game.editor();
    auto right_click = [&](Point2I at) {
        cursor = at;
        game.context_press();
        game.context_release();
    };
    // The first right click only sets the current point; the next ones draw a chain.
    right_click({100, 100});
    EXPECT_TRUE(game.collisions().segments().empty());
    right_click({200, 100});
    right_click({200, 200});
    ASSERT_EQ(game.collisions().segments().size(), 2u);
    // A click onto the current point adds no zero-length wall.
    right_click({201, 201});
    EXPECT_EQ(game.collisions().segments().size(), 2u);
    // The shared corner is grabbed 2 pixels off and dragged: both walls follow.
    cursor = {202, 100};
    game.select_press();
    cursor = {252, 150};
    game.update(frame);
    game.select_release();
    EXPECT_EQ(game.collisions().segments()[0].segment.end, (Point2F{250, 150}));
    EXPECT_EQ(game.collisions().segments()[1].segment.start, (Point2F{250, 150}));
    EXPECT_EQ(editor.current_point(), (Point2F{250, 150}));
    // Delete removes every wall through the current point.
    editor.delete_obstacles_at_point();
    EXPECT_TRUE(game.collisions().segments().empty());
}

TEST_F(WalkGame, EditorAddsMovesAndDeletesPathPoints)
{
    start();
    game.set_mode(walk::Walk::edit);
    game.switch_editor_mode();
    walk::WalkEditor& editor = game.editor();
    auto click = [&](Point2I at, bool right) {
        cursor = at;
        if (right) {
            game.context_press();
            game.context_release();
        } else {
            game.select_press();
            game.select_release();
        }
    };
    click({100, 100}, false); // the current point
    click({200, 100}, true);  // a new path through both
    click({300, 100}, true);
    ASSERT_EQ(editor.paths().size(), 1u);
    EXPECT_EQ(editor.paths()[0]->points.size(), 3u);
    EXPECT_TRUE(editor.modified());
    // Dragging the middle point grabbed 2 pixels to its right keeps it 2 pixels left of
    // the cursor.
    cursor = {202, 100};
    game.select_press();
    cursor = {222, 130};
    game.update(frame);
    game.select_release();
    EXPECT_EQ(editor.paths()[0]->points[1].pos, (Point2F{220, 130}));
    // Deleting at the current point takes the nearest point; the last one takes the path.
    editor.delete_path_point();
    EXPECT_EQ(editor.paths()[0]->points.size(), 2u);
    click({100, 100}, false);
    editor.delete_path_point();
    click({300, 100}, false);
    editor.delete_path_point();
    EXPECT_TRUE(editor.paths().empty());
    // Saved and back in play mode, a new game has as many enemies as paths.
    click({100, 100}, false);
    click({150, 100}, true);
    ASSERT_TRUE(editor.save_enemy_paths());
    EXPECT_FALSE(editor.modified());
    game.set_mode(walk::Walk::play);
    EXPECT_EQ(game.persons().size(), 2u);
    walk::Walk again;
    again.create(settings, nullptr);
    EXPECT_EQ(again.persons().size(), 2u);
}

TEST(WalkEditorWindowText, RotationsReadFromTheBox)
{
    using R = walk::WalkEnemyPath::Rotation;
    struct Case {
        const char* text;
        std::vector<R> rotations;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"(10;2)(20;3)", {{10, 2}, {20, 3}}},
        {"( 1.5; 0.5),(-2; 1),", {{1.5f, 0.5f}, {-2, 1}}},
        {"(<dangle>;<dtime>), ...", {{0, 0}}},
        {"(4 5)", {}},
        {"(1;2", {{1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(walk::rotations_from_text(c.text), c.rotations);
    }
    // What the box shows reads back the same.
    const std::vector<R> turns = {{1.5707964f, 1}, {-0.1f, 0.25f}};
    EXPECT_EQ(walk::rotations_to_text({{1.5f, 2}}), "(1.5; 2),");
    EXPECT_EQ(walk::rotations_from_text(walk::rotations_to_text(turns)), turns);
}
