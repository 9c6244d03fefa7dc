#include "game/logic/map/objs_map.h"

#include "game/logic/data/presentation_data.h"
#include "game/logic/data/xml_values.h"
#include "game/logic/level/level_context.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/material_obj.h"
#include "k/io/stream.h"
#include "k/log.h"
#include "k/profiler.h"
#include "korvo/engine/config.h"

#include <algorithm>

namespace korvo::game::logic {
namespace {

engine::ConfigValueReadOnly<float> objs_box_search_size("game/@objs_box_search_size", 5.0f);

using Box = LevelObjsMap::Box;

math::Point2F window_position(const LevelContext& game, const std::vector<WindowBox>& windows, int window)
{
    if (window >= 0 && static_cast<std::size_t>(window) < windows.size())
        return windows[static_cast<std::size_t>(window)].position();
    return game.window_origin(window);
}

Box square_around(const math::Point2F& p, float side)
{
    Box b;
    b.x0 = p.x - side / 2.0f;
    b.y0 = p.y - side / 2.0f;
    b.x1 = b.x0 + side;
    b.y1 = b.y0 + side;
    return b;
}

math::RectF to_rect(const Box& b) { return {b.x0, b.y0, b.x1, b.y1}; }

} // namespace

bool intersecting(const math::RectF& a, const math::RectF& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// One plane's share of a search: the exact hit (the highest object whose pixel is
// under the point) and the candidates near it.
class LevelObjsMap::Search {
public:
    Search(const math::Point2F& p, bool exact) : m_p(p), m_exact(exact)
    {
        m_box_for_intersection = to_rect(square_around(p, objs_box_search_size.get()));
    }

    void consider(const ObjWeak& weak)
    {
        std::shared_ptr<MaterialObj> obj = weak.lock();
        if (!obj)
            return;
        const std::shared_ptr<Shape>& shape = obj->shape();
        if (!soft_check(static_cast<bool>(shape), "obj_shape"))
            return;
        std::shared_ptr<PresentationData> presentation = obj->presentation_data_curr();
        if (!soft_check(static_cast<bool>(presentation), "presentation_data"))
            return;
        if (!obj->position().active)
            return;
        if (shape_hit_test(*shape, m_p)) {
            std::shared_ptr<MaterialObj> current = m_exact_hit.lock();
            if (!current || current->position().level() < obj->position().level())
                m_exact_hit = obj;
            return;
        }
        switch (presentation->taking_region_type) {
        case presentation_data::take_by_image: {
            if (m_exact)
                return;
            const math::RectF& q = m_box_for_intersection;
            const math::Point2F corners[4] = {{q.left, q.top}, {q.right, q.bottom}, {q.left, q.bottom}, {q.right, q.top}};
            for (const math::Point2F& c : corners) {
                if (shape_hit_test(*shape, c)) {
                    m_candidates.push_back(obj);
                    return;
                }
            }
            return;
        }
        case presentation_data::take_by_image_box:
            if (intersecting(shape->bounding_rect(), m_box_for_intersection))
                m_candidates.push_back(obj);
            return;
        case presentation_data::take_by_box:
            soft_check(intersecting(shape->bounding_rect(), m_box_for_intersection),
                       "intersecting(obj->shape()->visible_box(), m_box_for_intersection)");
            m_candidates.push_back(obj);
            return;
        default:
            return;
        }
    }

    bool has_exact_hit() const { return !m_exact_hit.expired(); }

    std::vector<ObjWeak> result()
    {
        std::shared_ptr<MaterialObj> hit = m_exact_hit.lock();
        if (hit) {
            const int level = hit->position().level();
            for (std::size_t i = 0; i < m_candidates.size();) {
                std::shared_ptr<MaterialObj> c = m_candidates[i].lock();
                if (c && c->position().level() < level) {
                    m_candidates[i] = m_candidates.back();
                    m_candidates.pop_back();
                } else {
                    ++i;
                }
            }
        }
        std::vector<ObjWeak> out;
        if (m_exact) {
            if (hit)
                out.push_back(hit);
            return out;
        }
        std::multimap<int, ObjWeak> by_level;
        if (hit)
            by_level.emplace(hit->position().level(), hit);
        for (const ObjWeak& c : m_candidates)
            if (std::shared_ptr<MaterialObj> obj = c.lock())
                by_level.emplace(obj->position().level(), c);
        out.reserve(by_level.size());
        for (auto it = by_level.rbegin(); it != by_level.rend(); ++it)
            out.push_back(it->second);
        return out;
    }

private:
    math::Point2F m_p;
    bool m_exact;
    math::RectF m_box_for_intersection;
    ObjWeak m_exact_hit;
    std::vector<ObjWeak> m_candidates;
};

LevelObjsMap::LevelObjsMap() { m_grid.reserve(3); }
LevelObjsMap::~LevelObjsMap() = default;

void LevelObjsMap::clear_cache() const
{
    m_find_cache.clear();
    m_find_obj_cache.clear();
    m_free_cache.clear();
}

void LevelObjsMap::clear()
{
    m_grid.clear();
    m_index.clear();
    clear_cache();
}

void LevelObjsMap::save(io::OStream& out) const { io::write_version(out, 0); }

void LevelObjsMap::load(io::IStream& in)
{
    std::uint8_t version = 0;
    in.read_byte(version);
    clear();
}

LevelObjsMap::Box LevelObjsMap::registration_box(const LevelContext& game, MaterialObj& obj,
                                                 const std::vector<WindowBox>& windows)
{
    std::shared_ptr<PresentationData> presentation = obj.presentation_data_curr();
    if (!soft_check(static_cast<bool>(presentation), "presentation_data"))
        return {};
    Box visible;
    if (const std::shared_ptr<Shape>& shape = obj.shape()) {
        const math::RectF r = shape->bounding_rect();
        const Position& pos = obj.position();
        math::Point2F top_left = math::Point2F(r.left, r.top) - window_position(game, windows, pos.window);
        if (pos.plane >= 0)
            if (PlanePtr plane = plane_at(game.planes(), static_cast<std::size_t>(pos.plane)))
                top_left = plane->to_plane(top_left);
        visible = Box{top_left.x, top_left.y, top_left.x + r.width(), top_left.y + r.height()};
    }
    switch (presentation->taking_region_type) {
    case presentation_data::take_by_image:
    case presentation_data::take_by_image_box:
        return visible;
    case presentation_data::take_by_box: {
        // The taking box keeps its centre shift in (left, top) and its size in the extent.
        const math::RectI& t = presentation->taking_box;
        const float w = static_cast<float>(t.right - t.left);
        const float h = static_cast<float>(t.bottom - t.top);
        const float cx = (visible.x0 + visible.x1) / 2.0f + static_cast<float>(t.left);
        const float cy = (visible.y0 + visible.y1) / 2.0f + static_cast<float>(t.top);
        Box b;
        b.x0 = cx - w / 2.0f;
        b.y0 = cy - h / 2.0f;
        b.x1 = b.x0 + w;
        b.y1 = b.y0 + h;
        return b;
    }
    default:
        return {};
    }
}

void LevelObjsMap::update(const LevelContext& game) { update(game, game.objs()); }

void LevelObjsMap::update(const LevelContext& game, const std::vector<std::shared_ptr<Obj>>& objs)
{
    ProfileScope scope("ObjsMap::update()");
    {
        ProfileScope clear_scope("clear cache");
        clear_cache();
    }
    for (const std::shared_ptr<Obj>& p : objs) {
        // A plain cast: the owning pointer is copied only when the object is inserted.
        auto* obj = dynamic_cast<MaterialObj*>(p.get());
        if (!obj)
            continue;
        const Box box = registration_box(game, *obj, m_windows);
        const int window = obj->position().window;
        const int plane = obj->position().plane;

        auto found = m_index.find(obj);
        if (found != m_index.end()) {
            Registration& r = found->second;
            if (!r.handle->second.value.expired() && r.window == window && r.plane == plane && r.box == box)
                continue;
            m_grid[static_cast<std::size_t>(r.window)][static_cast<std::size_t>(r.plane)]->remove(r.handle, r.box);
            m_index.erase(found);
        }
        // Also refuses NaN sizes: comparisons with NaN are false. The window and plane
        // size the grid, and a saved game may hold any number there: only the game's
        // own windows and planes are taken (the grid would otherwise take all memory).
        if (window < 0 || plane < 0 || !(box.width() > 0.0f) || !(box.height() > 0.0f))
            continue;
        if (static_cast<std::size_t>(window) >= std::max<std::size_t>(m_windows.size(), 1)
            || static_cast<std::size_t>(plane) >= std::max<std::size_t>(game.planes().size(), 1))
            continue;
        const auto w = static_cast<std::size_t>(window);
        const auto pl = static_cast<std::size_t>(plane);
        if (m_grid.size() <= w)
            m_grid.resize(w + 1);
        std::vector<std::shared_ptr<Map>>& planes = m_grid[w];
        while (planes.size() <= pl)
            planes.push_back(std::make_shared<Map>(1.0f));
        Registration r;
        r.handle = planes[pl]->insert(box, ObjWeak(std::shared_ptr<MaterialObj>(p, obj)));
        r.window = window;
        r.plane = plane;
        r.box = box;
        m_index.emplace(obj, r);
    }
}

LevelObjsMap::Box LevelObjsMap::obj_box(const MaterialObj& obj) const
{
    auto found = m_index.find(&obj);
    return found == m_index.end() ? Box{} : found->second.box;
}

bool LevelObjsMap::point_free(const LevelContext& game, const math::Point2F& p) const
{
    auto cached = m_free_cache.find(p);
    if (cached != m_free_cache.end())
        return cached->second;
    auto data = std::make_shared<GameActionData_ScenePointFree>(std::make_pair(p, true));
    game.send_action(GameAction(game_action_scene_point_free_query, data));
    const bool free = data->value.second;
    m_free_cache.emplace(p, free);
    return free;
}

std::vector<LevelObjsMap::ObjWeak> LevelObjsMap::search(const LevelContext& game, const math::Point2F& p, bool exact) const
{
    ProfileScope scope("ObjsMap::find(Game&, pos_draw, exact_obj)");
    std::vector<ObjWeak> answer;
    if (!point_free(game, p))
        return answer;
    std::size_t window = 0;
    while (window < m_windows.size() && !m_windows[window].contains(p))
        ++window;
    if (window >= m_windows.size() || window >= m_grid.size())
        return answer;
    const math::Point2F pw = m_windows[window].to_window(p);
    const float side = objs_box_search_size.get();
    const std::vector<std::shared_ptr<Map>>& planes = m_grid[window];
    for (std::size_t i = 0; i < planes.size(); ++i) {
        PlanePtr plane = plane_at(game.planes(), i);
        const math::Point2F pp = plane ? plane->to_plane(pw) : pw;
        const Box q = exact ? Box{pp.x, pp.y, pp.x, pp.y} : square_around(pp, side);
        Search context(p, exact);
        planes[i]->query(q, [&context](const ObjWeak& value) { context.consider(value); });
        const bool stop = context.has_exact_hit();
        std::vector<ObjWeak> part = context.result();
        answer.insert(answer.end(), part.begin(), part.end());
        if (stop)
            break;
    }
    return answer;
}

std::vector<LevelObjsMap::ObjWeak> LevelObjsMap::find(const LevelContext& game, const math::Point2F& pos_draw) const
{
    ProfileScope scope("ObjsMap::find(game, pos_draw)");
    auto cached = m_find_cache.find(pos_draw);
    if (cached != m_find_cache.end())
        return cached->second;
    std::vector<ObjWeak> answer = search(game, pos_draw, false);
    m_find_cache.emplace(pos_draw, answer);
    return answer;
}

std::shared_ptr<MaterialObj> LevelObjsMap::find_obj(const LevelContext& game, const math::Point2F& pos_draw) const
{
    ProfileScope scope("ObjsMap::find_obj(game, pos_draw)");
    auto cached = m_find_obj_cache.find(pos_draw);
    if (cached != m_find_obj_cache.end())
        return cached->second.lock();
    std::vector<ObjWeak> answer = search(game, pos_draw, true);
    ObjWeak first = answer.empty() ? ObjWeak() : answer.front();
    m_find_obj_cache.emplace(pos_draw, first);
    return first.lock();
}

} // namespace korvo::game::logic
