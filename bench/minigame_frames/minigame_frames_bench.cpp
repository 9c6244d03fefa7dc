// The frames of the sample mini-games against the drawing they ask for, in the same run:
//   - BM_MiniGameFrame/<game>: one frame of the game as its host runs it (update by a
//     sixtieth of a second, then draw), the game made by the host screen from the sample
//     campaign's entry and media, drawn into a 1024 x 768 picture on the CPU path;
//   - BM_MiniGameBlits/<game>: the reference, the drawing calls of one such frame (every
//     blit, fill and glyph of its pieces, as recorded from the game's own frame) replayed
//     straight into the same picture, with no game logic and no drawing context;
//   - BM_WalkFirstCollision/<persons>: the walk's collision search for persons stepping
//     among 200 walls (the obstacle index), against BM_WalkFirstCollisionBruteForce,
//     every path tested against every obstacle piece.
// The games stay as the host starts them: no input, their own animations and walkers
// running.
#include "benchmark_main.h"
#include "sample_program.h"
#include "scripted_player.h"

#include "framework/graphics.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/session.h"
#include "game/flow/minigame_host/minigame_screen_data.h"
#include "game/level/minigame_lessons.h"
#include "game/minigames/frame/mini_game.h"
#include "game/minigames/walk/walk_collisions.h"
#include "game/minigames/walk/walk_obstacle.h"
#include "game/minigames/walk/walk_path.h"
#include "game/shell/session_controller.h"
#include "imaging/images/memory_image.h"
#include "k/random.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace shell = korvo::game::shell;
namespace flow = korvo::game::flow;
using korvo::test::ScriptedGame;

constexpr int screen_w = 1024, screen_h = 768;
// The game's clock moves by this fixed step for each frame, however long the frame really takes.
constexpr float frame_dt = 1.0f / 60.0f;

// The games of the sample campaign's mini-game file (type name, entry).
const char* const sample_games[][2] = {
    {"associations", "associations_0"},     {"board_recovery", "board_recovery_0"},
    {"carving", "carving_0"},               {"combination_lock", "combination_lock_0"},
    {"gears", "gears_0"},                   {"painter", "painter_0"},
    {"pick_lock", "pick_lock_0"},           {"pipe", "pipe_0"},
    {"pipe_move", "pipe_move_0"},           {"radio", "radio_0"},
    {"restore_places", "restore_places_0"}, {"shifter", "shifter_0"},
    {"walk", "walk_0"},                     {"puzzle", "puzzle_0"},
    {"puzzle_rotation", "puzzle_rotation_0"},
};

// ---- one frame's drawing calls ----

struct BlitCall {
    // Borrowed, not owned: the picture belongs to the game, so the game must stay open for as long
    // as its calls are replayed.
    fw::Image* source;
    fw::Rect dest, src;
    bool mirror;
    // Tells replay which call to repeat: StretchBlt, or a plain Blt that uses only the position of
    // dest.
    bool stretched;
};
struct RotatedCall {
    fw::Image* source;
    float x, y;
    fw::Rect src;
    double rot;
    float centre_x, centre_y;
};
struct TrianglesCall {
    fw::Image* source;
    // The vertices are copied, since the array passed to the drawing call need not outlive it.
    std::vector<std::array<fw::TriVertex, 3>> triangles;
};
struct FillCall {
    fw::Rect rect;
};
struct LineCall {
    float x1, y1, x2, y2;
};
struct PolygonCall {
    std::vector<std::array<float, 2>> points;
};
struct SpansCall {
    std::vector<fw::Span> spans;
};
struct CoverageCall {
    std::vector<fw::Span> spans;
    // One byte for each pixel of the width by height box whose corner is x, y.
    std::vector<std::uint8_t> coverage;
    int x, y, width, height;
};
struct DrawCall {
    // Kept beside the call because every kind of call needs one; its graphics pointer is null.
    fw::DrawState state;
    std::variant<BlitCall, RotatedCall, TrianglesCall, FillCall, LineCall, PolygonCall, SpansCall, CoverageCall> call;
};

// A picture that notes every drawing call made into it (the outermost only: a call the
// software path carries out through another is one call) and then draws it.
class RecordingPicture : public fw::MemoryImage {
public:
    RecordingPicture() : MemoryImage(screen_w, screen_h) {}
    std::vector<DrawCall> calls;
    // Off by default, so frames drawn before the wanted one leave nothing in calls.
    bool recording = false;

    void FillRect(const fw::Rect& rect, const fw::DrawState& state) override
    {
        // The qualified call goes to the base class's drawing; an unqualified one would come back
        // to this override without end. The other overrides work the same way.
        note(state, FillCall{rect}, [&] { MemoryImage::FillRect(rect, state); });
    }
    void DrawLine(float x1, float y1, float x2, float y2, const fw::DrawState& state) override
    {
        note(state, LineCall{x1, y1, x2, y2}, [&] { MemoryImage::DrawLine(x1, y1, x2, y2, state); });
    }
    void Blt(fw::Image* source, float x, float y, const fw::Rect& src, const fw::DrawState& state,
             bool mirror) override
    {
        // Blt takes a fractional position but the record holds whole pixels, so it is rounded to
        // the nearest, halves away from zero: 10.4 becomes 10 and 10.5 becomes 11. The size is
        // that of the source part, as nothing is stretched.
        const fw::Rect dest{int32_t(std::lround(x)), int32_t(std::lround(y)), src.width, src.height};
        note(state, BlitCall{source, dest, src, mirror, false},
             [&] { MemoryImage::Blt(source, x, y, src, state, mirror); });
    }
    void StretchBlt(fw::Image* source, const fw::Rect& dest, const fw::Rect& src, const fw::DrawState& state,
                    bool mirror) override
    {
        note(state, BlitCall{source, dest, src, mirror, true},
             [&] { MemoryImage::StretchBlt(source, dest, src, state, mirror); });
    }
    void BltRotated(fw::Image* source, float x, float y, const fw::Rect& src, const fw::DrawState& state, double rot,
                    float centre_x, float centre_y) override
    {
        note(state, RotatedCall{source, x, y, src, rot, centre_x, centre_y},
             [&] { MemoryImage::BltRotated(source, x, y, src, state, rot, centre_x, centre_y); });
    }
    void BltTrianglesTex(fw::Image* source, const fw::TriVertex (*triangles)[3], int count,
                         const fw::DrawState& state) override
    {
        TrianglesCall call{source, {}};
        for (int i = 0; i < count; ++i)
            call.triangles.push_back({triangles[i][0], triangles[i][1], triangles[i][2]});
        note(state, std::move(call), [&] { MemoryImage::BltTrianglesTex(source, triangles, count, state); });
    }
    bool FillPolygon(const float (*points)[2], int count, const fw::DrawState& state) override
    {
        PolygonCall call;
        for (int i = 0; i < count; ++i)
            call.points.push_back({points[i][0], points[i][1]});
        // note returns nothing, so the lambda leaves the base's answer here, and the caller gets
        // the same result as from a plain picture.
        bool drawn = false;
        note(state, std::move(call), [&] { drawn = MemoryImage::FillPolygon(points, count, state); });
        return drawn;
    }
    void FillScanLines(const fw::Span* spans, int count, const fw::DrawState& state) override
    {
        note(state, SpansCall{{spans, spans + count}}, [&] { MemoryImage::FillScanLines(spans, count, state); });
    }
    void FillScanLinesWithCoverage(const fw::Span* spans, int count, const fw::DrawState& state,
                                   const uint8_t* coverage, int cover_x, int cover_y, int cover_width,
                                   int cover_height) override
    {
        // The length of the coverage table, which arrives as a bare pointer: a 4 by 3 box has 12
        // bytes. A negative side counts as 0, since converted to size_t it would become a huge
        // length.
        const std::size_t bytes = std::size_t(std::max(cover_width, 0)) * std::size_t(std::max(cover_height, 0));
        note(state,
             CoverageCall{{spans, spans + count}, {coverage, coverage + bytes}, cover_x, cover_y, cover_width,
                          cover_height},
             [&] {
                 MemoryImage::FillScanLinesWithCoverage(spans, count, state, coverage, cover_x, cover_y, cover_width,
                                                        cover_height);
             });
    }

private:
    // Records the call if it is wanted, then draws. The depth counter tells outer calls from inner
    // ones: if the base carries out a StretchBlt through this picture's Blt, the inner call
    // arrives at depth 1 and is drawn but not recorded. Otherwise replay would draw it twice.
    template <class Call, class Draw>
    void note(const fw::DrawState& state, Call&& call, Draw&& draw)
    {
        if (recording && m_depth == 0) {
            // The state is copied and its graphics pointer cleared, because the Graphics of a
            // frame is a local of game_frame and is gone by the time of the replay.
            fw::DrawState kept = state;
            kept.graphics = nullptr;
            calls.push_back({kept, std::forward<Call>(call)});
        }
        ++m_depth;
        draw();
        --m_depth;
    }
    int m_depth = 0;
};

// The recorded calls, straight into a plain picture.
void replay(const std::vector<DrawCall>& calls, fw::MemoryImage& target)
{
    // The order is kept, since later calls draw over earlier ones and may blend with them.
    for (const DrawCall& c : calls) {
        // The branches are chosen at compile time by the type of call held. The last else stands
        // for CoverageCall, so a new kind of call needs a branch of its own before it.
        std::visit(
            [&](const auto& call) {
                using T = std::decay_t<decltype(call)>;
                if constexpr (std::is_same_v<T, BlitCall>) {
                    if (call.stretched)
                        target.StretchBlt(call.source, call.dest, call.src, c.state, call.mirror);
                    else
                        target.Blt(call.source, float(call.dest.x), float(call.dest.y), call.src, c.state,
                                   call.mirror);
                } else if constexpr (std::is_same_v<T, RotatedCall>) {
                    target.BltRotated(call.source, call.x, call.y, call.src, c.state, call.rot, call.centre_x,
                                      call.centre_y);
                } else if constexpr (std::is_same_v<T, TrianglesCall>) {
                    // A std::array of three vertices is laid out as a plain array of three, so the
                    // vector's storage can be passed in the form the call expects, without a copy
                    // in the timed loop. The polygon's points below rely on the same.
                    target.BltTrianglesTex(call.source,
                                           reinterpret_cast<const fw::TriVertex(*)[3]>(call.triangles.data()),
                                           int(call.triangles.size()), c.state);
                } else if constexpr (std::is_same_v<T, FillCall>) {
                    target.FillRect(call.rect, c.state);
                } else if constexpr (std::is_same_v<T, LineCall>) {
                    target.DrawLine(call.x1, call.y1, call.x2, call.y2, c.state);
                } else if constexpr (std::is_same_v<T, PolygonCall>) {
                    target.FillPolygon(reinterpret_cast<const float(*)[2]>(call.points.data()), int(call.points.size()),
                                       c.state);
                } else if constexpr (std::is_same_v<T, SpansCall>) {
                    target.FillScanLines(call.spans.data(), int(call.spans.size()), c.state);
                } else {
                    target.FillScanLinesWithCoverage(call.spans.data(), int(call.spans.size()), c.state,
                                                     call.coverage.data(), call.x, call.y, call.width, call.height);
                }
            },
            c.call);
    }
}

// ---- the game, run through its window up to the menu; one mini-game open at a time ----

class Host {
public:
    // Brings the game up to its main menu, from where open can push mini-games. The globals are
    // reset and the screens installed before the application is made. Returns false if Init fails
    // or the menu is not reached.
    bool start()
    {
        m_folder = korvo::bench::sample_program_folder("korvo_bench_minigame_frames", "program", SAMPLE_DATA_ROOT, true);
        // Removed and made again, so that each run begins with an empty home folder.
        fs::remove_all(korvo::bench::sample_bench_folder("korvo_bench_minigame_frames", SAMPLE_DATA_ROOT) / "home");
        fs::create_directories(korvo::bench::sample_bench_folder("korvo_bench_minigame_frames", SAMPLE_DATA_ROOT) / "home");
        korvo::bench::reset_engine_globals();
        korvo::game::menu::install_game_screens();
        korvo::game::menu::MainMenuScreen::reset_debug_start_for_tests();
        m_app = std::make_unique<ScriptedGame>(m_folder.string());
        // The menu is tried only after Init has succeeded.
        if (!m_app->Init() || !korvo::bench::to_menu(*m_app))
            return false;
        // The lessons would pause the game under their tooltips.
        if (const auto player = shell::session_controller()->session().current_player()) {
            // Both loops include their last lesson. A game found paused after its start is refused
            // by open, so a lesson left undone could cost a benchmark its game.
            for (int id = korvo::game::level::lesson_first_mini_game; id <= korvo::game::level::lesson_last_mini_game;
                 ++id)
                player->set_tutor_lesson_done(std::size_t(id));
            for (int id = korvo::game::level::lesson_trophy_room; id <= korvo::game::level::lesson_mini_game_help; ++id)
                player->set_tutor_lesson_done(std::size_t(id));
        }
        return true;
    }

    // The game of the entry, made by its host screen on top; null when it did not start.
    korvo::game::minigames::MiniGameBase* open(const std::string& type, const std::string& entry)
    {
        // The benchmark library may call the same function several times, and two benchmarks use
        // each entry; the open game then runs on from where it is instead of being started again.
        if (m_open == entry && m_host)
            return m_host->mini_game();
        close();
        m_host = std::make_shared<flow::MiniGameScreen>(*flow::make_mini_game_screen_data(type, entry));
        shell::push_modal_screen(m_host);
        // Waits up to 600 steps for the host to be on top with its game made. On failure m_open
        // stays empty while m_host is set, so the next call to open closes this host first.
        if (!m_app->step_until([&] { return m_app->top<flow::MiniGameScreen>() == m_host.get() && m_host->mini_game(); },
                               600))
            return nullptr;
        // Some more steps before the game is judged, so that a pause or a screen that comes up
        // just after the start is noticed below.
        m_app->steps(30);
        m_open = entry;
        auto* game = m_host->mini_game();
        return game && !game->paused() && m_app->top<flow::MiniGameScreen>() == m_host.get() ? game : nullptr;
    }

    // Returns to the main menu and lets go of the host. Does nothing when no host is held, so it
    // may be called at any time.
    void close()
    {
        if (!m_host)
            return;
        // Popped only while on top; otherwise another screen would be removed in its place.
        if (m_app->top<flow::MiniGameScreen>() == m_host.get())
            shell::pop_screen();
        m_app->step_until([&] { return m_app->top<korvo::game::menu::MainMenuScreen>() != nullptr; }, 600);
        m_host.reset();
        m_open.clear();
    }

    // The order matters: the mini-game's screen is closed while the application can still step,
    // then the application goes, and the engine's globals are reset last.
    void stop()
    {
        close();
        m_app.reset();
        korvo::bench::reset_engine_globals();
    }

private:
    fs::path m_folder;
    std::unique_ptr<ScriptedGame> m_app;
    std::shared_ptr<flow::MiniGameScreen> m_host;
    // The entry of the game that open last brought up; empty after close and after a start that
    // failed.
    std::string m_open;
};

// Borrowed from main, which sets it before the benchmarks run and clears it before the host is
// stopped.
Host* g_host = nullptr;

// One frame of the game into the picture, as its host draws it.
void game_frame(korvo::game::minigames::MiniGameBase& game, fw::MemoryImage& picture)
{
    game.update(frame_dt);
    fw::Graphics g(&picture);
    game.draw(g);
}

// Times update and draw together. The picture records nothing during the timed loop; one more
// frame, drawn after it, is recorded only to count its drawing calls.
void BM_MiniGameFrame(benchmark::State& state, const std::string& type, const std::string& entry)
{
    auto* game = g_host->open(type, entry);
    if (!game) {
        state.SkipWithError("the mini-game did not start");
        return;
    }
    RecordingPicture picture;
    // Thirty frames beforehand keep the cost of the first ones, such as anything made on first
    // use, out of the time.
    for (int i = 0; i < 30; ++i)
        game_frame(*game, picture);
    for (auto _ : state) {
        game_frame(*game, picture);
        // Using a pixel of the result keeps the compiler from treating the drawing as unneeded.
        benchmark::DoNotOptimize(picture.GetBits()[17]);
    }
    picture.recording = true;
    game_frame(*game, picture);
    state.counters["calls"] = double(picture.calls.size());
}

void BM_MiniGameBlits(benchmark::State& state, const std::string& type, const std::string& entry)
{
    auto* game = g_host->open(type, entry);
    if (!game) {
        state.SkipWithError("the mini-game did not start");
        return;
    }
    RecordingPicture recorder;
    // Frames 0 to 29 only move the game on; recording is switched on for the last one, i == 30, so
    // calls holds exactly one frame.
    for (int i = 0; i < 31; ++i) {
        recorder.recording = i == 30;
        game_frame(*game, recorder);
    }
    fw::MemoryImage picture(screen_w, screen_h);
    for (auto _ : state) {
        // The recorded calls point to images of the game, which g_host keeps open during the loop.
        // The target is a plain picture, so no recording code runs here.
        replay(recorder.calls, picture);
        benchmark::DoNotOptimize(picture.GetBits()[17]);
    }
    state.counters["calls"] = double(recorder.calls.size());
}

// ---- the walk's collision search ----

constexpr int walls = 200;
// Used both to build the obstacles and to search them; the two must agree, since the obstacles are
// made for this radius.
constexpr float person_radius = 18.f;

// 200 walls of 20 to 120 pixels over the 1024 x 768 scene, and persons stepping 4 pixels
// from points spread over it, in fixed directions.
struct WalkScene {
    korvo::walk::WalkCollisions collisions;
    std::vector<korvo::walk::PathSegment> steps;

    explicit WalkScene(int persons)
    {
        // A fixed seed gives both walk benchmarks the same scene. The walls are drawn before the
        // persons, so they are the same whatever the number of persons.
        korvo::Random random(29);
        for (int i = 0; i < walls; ++i) {
            const korvo::math::Point2F a{float(random.below(screen_w)), float(random.below(screen_h))};
            // The angle is in hundredths of a radian and stays below 6.28, about one full turn.
            // The length starts at 20, so no wall shrinks to a point.
            const float angle = float(random.below(628)) / 100.f, length = 20.f + float(random.below(100));
            const korvo::math::Point2F b{a.x + length * std::cos(angle), a.y + length * std::sin(angle)};
            collisions.add_segment({{a, b}, 1});
        }
        // Called once all the walls are in, since the obstacles are made from the segments added
        // so far.
        collisions.create_obstacles(person_radius);
        for (int i = 0; i < persons; ++i) {
            const korvo::math::Point2F from{float(random.below(screen_w)), float(random.below(screen_h))};
            const float angle = float(random.below(628)) / 100.f;
            const korvo::math::Point2F to{from.x + 4.f * std::cos(angle), from.y + 4.f * std::sin(angle)};
            steps.emplace_back(korvo::math::SegmentF{from, to}, korvo::math::SegmentF{from, to});
        }
    }
};

// Every obstacle piece tested against the path; each test cuts the path at its contact,
// so the last cut is the first contact.
korvo::math::Point2F brute_force_first_contact(const korvo::walk::WalkCollisions& collisions,
                                               const korvo::walk::PathSegment& step)
{
    // A copy, because intersect shortens the path; the caller's step stays whole for the next
    // iteration.
    korvo::walk::PathSegment path = step;
    for (const auto& obstacle : collisions.obstacles())
        path.intersect(*obstacle, person_radius);
    return path.end();
}

// Before any timing, each step's contact from the index is compared with the brute-force one, so a
// fast but wrong search is reported as an error instead of a figure.
void BM_WalkFirstCollision(benchmark::State& state)
{
    WalkScene scene(int(state.range(0)));
    int found = 0;
    for (const auto& step : scene.steps) {
        const korvo::walk::Collision hit = scene.collisions.find_first_collision(step, person_radius);
        const korvo::math::Point2F brute = brute_force_first_contact(scene.collisions, step);
        // Without a contact the whole step is walked, so its end is what the uncut brute-force
        // path gives too.
        const korvo::math::Point2F indexed = hit.found ? hit.point : step.end();
        // A hundredth of a pixel on each axis leaves room for rounding, as the two searches may
        // compute the point in a different order.
        if (std::abs(brute.x - indexed.x) > 0.01f || std::abs(brute.y - indexed.y) > 0.01f) {
            state.SkipWithError("the index and the brute-force search disagree");
            return;
        }
        // Adds one for each step that hits something; reported as contacts, it shows how many of
        // the searches end in a hit.
        found += hit.found;
    }
    for (auto _ : state)
        for (const auto& step : scene.steps)
            benchmark::DoNotOptimize(scene.collisions.find_first_collision(step, person_radius));
    state.counters["obstacles"] = double(scene.collisions.obstacles().size());
    state.counters["contacts"] = double(found);
}
BENCHMARK(BM_WalkFirstCollision)->Arg(10)->Unit(benchmark::kMicrosecond)->Apply(korvo::bench::with_least);

// Each step is tested against every obstacle, so the time grows with persons times obstacles. Its
// result is not checked here, as BM_WalkFirstCollision compares the two searches on the same
// scene.
void BM_WalkFirstCollisionBruteForce(benchmark::State& state)
{
    WalkScene scene(int(state.range(0)));
    for (auto _ : state)
        for (const auto& step : scene.steps)
            benchmark::DoNotOptimize(brute_force_first_contact(scene.collisions, step));
    state.counters["obstacles"] = double(scene.collisions.obstacles().size());
}
BENCHMARK(BM_WalkFirstCollisionBruteForce)->Arg(10)->Unit(benchmark::kMicrosecond)->Apply(korvo::bench::with_least);

} // namespace

int main(int argc, char** argv)
{
    // Lives in main for the whole run, because the benchmarks reach it through g_host.
    Host host;
    if (!host.start()) {
        std::fprintf(stderr, "the game did not reach its menu\n");
        return 1;
    }
    g_host = &host;
    for (const auto& game : sample_games) {
        const std::string type = game[0], entry = game[1];
        // Both benchmarks of a game are registered one after the other, so the second can usually
        // take over the game that the first left open.
        benchmark::RegisterBenchmark(("BM_MiniGameFrame/" + type).c_str(), BM_MiniGameFrame, type, entry)
            ->Unit(benchmark::kMicrosecond)
            ->Apply(korvo::bench::with_least);
        benchmark::RegisterBenchmark(("BM_MiniGameBlits/" + type).c_str(), BM_MiniGameBlits, type, entry)
            ->Unit(benchmark::kMicrosecond)
            ->Apply(korvo::bench::with_least);
    }
    // The status is kept so that the game can be closed before main returns it.
    const int status = korvo::bench::run_under_game_heap(argc, argv);
    g_host = nullptr;
    host.stop();
    return status;
}
