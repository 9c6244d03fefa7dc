// One frame of the level's object lookup: a tenth of the objects move, the index is
// refreshed and ten points are looked up. The references scan every object's box for
// each point; one recomputes the boxes of the objects that moved (it knows which they
// are, as the map must find out), the other, kept for the figures before, every box.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "game/logic/game/game.h"
#include "game/logic/map/objs_map.h"
#include "game/logic/objects/kinds.h"
#include "k/random.h"

namespace {

using namespace korvo::game::logic;
using korvo::math::Point2F;

class RectShape : public Shape {
public:
    explicit RectShape(const MaterialObj& obj) : m_obj(obj) {}
    korvo::math::RectF bounding_rect() const override
    {
        const Point2F p = m_obj.position().point;
        return {p.x, p.y, p.x + 40.0f, p.y + 30.0f};
    }
    bool hit_test(const Point2F& p) const override { return bounding_rect().contains(p); }

private:
    const MaterialObj& m_obj;
};

struct Level {
    explicit Level(int count)
    {
        auto data = std::make_shared<ObjsDataManager::Data>();
        auto presentation = std::make_shared<PresentationData>();
        presentation->id = Name("p");
        data->presentations[presentation->id] = presentation;
        auto kind = std::make_shared<StaticObjData>();
        kind->name = Name("k");
        kind->states.emplace_back(Name("p"));
        data->objs[kind->name] = kind;
        game.set_objs_data_manager(ObjsDataManager(data));
        game.set_action_handler([](const GameAction&) {});
        game.set_shape_function([](MaterialObj& obj) { return std::make_shared<RectShape>(obj); });
        for (int i = 0; i < 3; ++i)
            game.planes().push_back(std::make_shared<Plane>(Point2F(-10.0f * i, 0), Point2F(1200, 800)));
        map.set_windows({WindowBox({0, 0}, {1024, 768})});
        for (int i = 0; i < count; ++i) {
            auto obj = std::make_shared<StaticObj>();
            obj->set_obj_data_id(Name("k"));
            obj->set_position(Position(0, i % 3, random_point(), i % 17, true));
            game.add_obj(obj);
            objs.push_back(obj);
        }
    }
    ~Level() { game.reset(); }

    Point2F random_point() { return Point2F(static_cast<float>(rng.next() % 1000), static_cast<float>(rng.next() % 740)); }

    // A tenth of the objects move each frame.
    void move_some()
    {
        for (std::size_t i = frame % 10; i < objs.size(); i += 10)
            objs[i]->edit_position().point = random_point();
        ++frame;
    }

    Game game;
    LevelObjsMap map;
    std::vector<std::shared_ptr<StaticObj>> objs;
    korvo::Random rng{11};
    std::size_t frame = 0;
};

void BM_ObjsMapFrame(benchmark::State& state)
{
    Level level(static_cast<int>(state.range(0)));
    std::size_t found = 0;
    for (auto _ : state) {
        level.move_some();
        level.map.update(level.game);
        for (int k = 0; k < 10; ++k)
            found += level.map.find(level.game, level.random_point()).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found_per_frame"] = benchmark::Counter(static_cast<double>(found) / state.iterations());
}

// Every object's box against a point, as the brute force looks points up.
std::size_t brute_force_find(Level& level, const std::vector<LevelObjsMap::Box>& boxes, const Point2F& p)
{
    std::size_t found = 0;
    for (std::size_t i = 0; i < level.objs.size(); ++i) {
        MaterialObj& obj = *level.objs[i];
        const Point2F pp = level.game.planes()[static_cast<std::size_t>(obj.position().plane)]->to_plane(p);
        const LevelObjsMap::Box& b = boxes[i];
        if (pp.x + 2.5f > b.x0 && pp.x - 2.5f < b.x1 && pp.y + 2.5f > b.y0 && pp.y - 2.5f < b.y1 &&
            obj.presentation_data_curr() && obj.position().active)
            found += shape_hit_test(*obj.shape(), p) ? 1 : 0;
    }
    return found;
}

std::vector<LevelObjsMap::Box> all_boxes(Level& level)
{
    std::vector<LevelObjsMap::Box> boxes(level.objs.size());
    for (std::size_t i = 0; i < level.objs.size(); ++i)
        boxes[i] = LevelObjsMap::registration_box(level.game, *level.objs[i], level.map.windows());
    return boxes;
}

// The honest reference: only the boxes of the objects that moved are recomputed.
void BM_BruteForceMovedBoxesFrame(benchmark::State& state)
{
    Level level(static_cast<int>(state.range(0)));
    std::vector<LevelObjsMap::Box> boxes = all_boxes(level);
    std::size_t found = 0;
    for (auto _ : state) {
        const std::size_t first_moved = level.frame % 10;
        level.move_some();
        for (std::size_t i = first_moved; i < level.objs.size(); i += 10)
            boxes[i] = LevelObjsMap::registration_box(level.game, *level.objs[i], level.map.windows());
        for (int k = 0; k < 10; ++k)
            found += brute_force_find(level, boxes, level.random_point());
        benchmark::DoNotOptimize(found);
    }
}

// The former reference: every box recomputed each frame.
void BM_BruteForceFrame(benchmark::State& state)
{
    Level level(static_cast<int>(state.range(0)));
    std::vector<LevelObjsMap::Box> boxes(level.objs.size());
    std::size_t found = 0;
    for (auto _ : state) {
        level.move_some();
        for (std::size_t i = 0; i < level.objs.size(); ++i)
            boxes[i] = LevelObjsMap::registration_box(level.game, *level.objs[i], level.map.windows());
        for (int k = 0; k < 10; ++k)
            found += brute_force_find(level, boxes, level.random_point());
        benchmark::DoNotOptimize(found);
    }
}

// The parts of a frame: the refresh alone, and the boxes alone (what both sides pay).
void BM_ObjsMapUpdateOnly(benchmark::State& state)
{
    Level level(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        level.move_some();
        level.map.update(level.game);
    }
}

// The floor of the refresh: nothing moved, every object is only checked.
void BM_ObjsMapUpdateNoneMoved(benchmark::State& state)
{
    Level level(static_cast<int>(state.range(0)));
    level.map.update(level.game);
    for (auto _ : state)
        level.map.update(level.game);
}

void BM_BoxesOnly(benchmark::State& state)
{
    Level level(static_cast<int>(state.range(0)));
    std::vector<LevelObjsMap::Box> boxes(level.objs.size());
    for (auto _ : state) {
        level.move_some();
        for (std::size_t i = 0; i < level.objs.size(); ++i)
            boxes[i] = LevelObjsMap::registration_box(level.game, *level.objs[i], level.map.windows());
        benchmark::DoNotOptimize(boxes.data());
    }
}

BENCHMARK(BM_ObjsMapUpdateOnly)->Arg(200)->Arg(500)->Arg(1000);
BENCHMARK(BM_ObjsMapUpdateNoneMoved)->Arg(200)->Arg(500)->Arg(1000);
BENCHMARK(BM_BoxesOnly)->Arg(200)->Arg(500)->Arg(1000);
BENCHMARK(BM_ObjsMapFrame)->Arg(200)->Arg(500)->Arg(1000);
BENCHMARK(BM_BruteForceMovedBoxesFrame)->Arg(200)->Arg(500)->Arg(1000);
BENCHMARK(BM_BruteForceFrame)->Arg(200)->Arg(500)->Arg(1000);

} // namespace

BENCHMARK_MAIN();
