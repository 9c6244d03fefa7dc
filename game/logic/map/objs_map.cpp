/*
 * Keeps material objects findable by screen point: update() measures each object's taking box and
 * files it in a grid of spatial indexes by window and plane, and find() and find_obj() look a
 * point up there. An index entry holds a slot number into m_regs, which leads to the object's weak
 * pointer, its box and its handle. Each search collects one plane's matches in a Search object,
 * which tests the shapes themselves and orders the answer. Answers are cached by point until the
 * next update() or clear(), so a change made between two updates does not show in them.
 */
#include "game/logic/map/objs_map.h"

#include "game/logic/data/objs_data_manager.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/data/xml_values.h"
#include "game/logic/level/level_context.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/material_obj.h"
#include "k/io/stream.h"
#include "k/log.h"
#include "k/profiler.h"
#include "data_access/config.h"

#include <algorithm>

namespace korvo::game::logic {
namespace {

// The side of the square a non-exact search puts around the point. With the default 5, a search at
// (100, 100) covers 97.5 to 102.5 on both axes.
engine::ConfigValueReadOnly<float> objs_box_search_size("game/@objs_box_search_size", 5.0f);

using Box = LevelObjsMap::Box;

// An index outside the given windows falls back to the game's own origin, which is what places
// objects while no windows are set.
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

// No owning copy: asked per object and per searched plane.
const Plane* plane_or_null(const LevelContext& game, int index)
{
    // Any index without a plane gives null, negative ones included. Both registration_box() and
    // search() then stay in window coordinates, so boxes and queries still agree.
    const Planes& planes = game.planes();
    return index >= 0 && static_cast<std::size_t>(index) < planes.size() ? planes[static_cast<std::size_t>(index)].get()
                                                                          : nullptr;
}

math::RectF to_rect(const Box& b) { return {b.x0, b.y0, b.x1, b.y1}; }

} // namespace

// Rectangles that share only an edge do not intersect: with a.right and b.left both 5, the test 5
// < 5 fails.
bool intersecting(const math::RectF& a, const math::RectF& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// One plane's share of a search: the exact hit (the highest object whose pixel is
// under the point) and the candidates near it.
class LevelObjsMap::Search {
public:
    // The point is in draw coordinates, like the shapes tested against it, while the query that
    // feeds consider() runs in plane coordinates. The two must not be mixed.
    Search(const math::Point2F& p, bool exact) : m_p(p), m_exact(exact)
    {
        m_box_for_intersection = to_rect(square_around(p, objs_box_search_size.get()));
    }

    // Judges one object whose registered box matched the query. That box was measured at the last
    // update, so whether the object still lives, is active and shows a pixel here is asked now.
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
        // An object with a pixel under the point competes for the exact hit and never becomes a
        // candidate. The comparison is strict, so between equal levels the object visited first
        // stays.
        if (shape_hit_test(*shape, m_p)) {
            std::shared_ptr<MaterialObj> current = m_exact_hit.lock();
            if (!current || current->position().level() < obj->position().level())
                m_exact_hit = obj;
            return;
        }
        switch (presentation->taking_region_type) {
        case presentation_data::take_by_image: {
            // An exact search returns the hit alone, so the four corner tests would be wasted
            // work.
            if (m_exact)
                return;
            // The pixel test takes single points, so the square is sampled at its corners. An
            // object that shows pixels only between the corners is not taken.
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
            // The check does not decide anything here: the object becomes a candidate whatever its
            // result, because matching the registered taking box is enough for this type.
            soft_check(intersecting(shape->bounding_rect(), m_box_for_intersection),
                       "intersecting(obj->shape()->visible_box(), m_box_for_intersection)");
            m_candidates.push_back(obj);
            return;
        default:
            return;
        }
    }

    bool has_exact_hit() const { return !m_exact_hit.expired(); }

    // Appends the plane's answer to out.
    void add_result_to(std::vector<ObjWeak>& out)
    {
        if (m_candidates.empty() && m_exact_hit.expired())
            return; // most planes under a point hold nothing there
        // The hit is locked once and held for the rest of the method, so its level stays readable
        // while candidates are compared with it.
        std::shared_ptr<MaterialObj> hit = m_exact_hit.lock();
        if (hit) {
            const int level = hit->position().level();
            // Candidates below the hit's level are covered by it and go. The last candidate fills
            // the gap and has not been looked at yet, so the index advances only when nothing was
            // removed.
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
        if (m_exact) {
            if (hit)
                out.push_back(hit);
            return;
        }
        // From the highest level down; within a level the last placed first, the hit
        // placed before the candidates.
        std::vector<std::pair<int, std::shared_ptr<MaterialObj>>> placed;
        placed.reserve(m_candidates.size() + 1);
        if (hit)
            placed.emplace_back(hit->position().level(), hit);
        for (const ObjWeak& c : m_candidates)
            if (std::shared_ptr<MaterialObj> obj = c.lock())
                placed.emplace_back(obj->position().level(), std::move(obj));
        // Reversing first and then sorting stably puts later ones first within a level. With a hit
        // at level 5 and candidates A at 5 and B at 7, placed is hit, A, B; reversed it is B, A,
        // hit, and the sort by falling level keeps that order.
        std::reverse(placed.begin(), placed.end());
        std::stable_sort(placed.begin(), placed.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (auto& [level, obj] : placed)
            out.push_back(obj);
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

// m_regs, m_slots and m_seen must be emptied together with the grid: the other three hold slot
// numbers into m_regs. The windows set by set_windows() stay.
void LevelObjsMap::clear()
{
    m_grid.clear();
    m_regs.clear();
    m_slots.clear();
    m_seen.clear();
    m_registered_count = 0;
    m_world_changed = true;
    clear_cache();
}

void LevelObjsMap::save(io::OStream& out) const { io::write_version(out, 0); }

void LevelObjsMap::load(io::IStream& in)
{
    std::uint8_t version = 0;
    in.read_byte(version);
    // With m_seen empty, the next update meets every object as new and gives it a fresh slot.
    clear();
}

// Turns the shape's draw rectangle into plane coordinates in two steps, window first and then
// plane. Bounds starting at (120, 80), sized 40 by 30, in a window at (100, 50) with no plane give
// the box (20, 30, 60, 60). Without a shape the visible box is all zeros.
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
        // Only the corner is converted; width and height are carried over from the draw rectangle.
        if (pos.plane >= 0)
            if (const Plane* plane = plane_or_null(game, pos.plane))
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
        // Take the visible box (20, 30, 60, 60) and a taking box (10, 0, 30, 20): the size is 20
        // by 20, the centre (40, 45) shifts to (50, 45), and the result is (40, 35, 60, 55).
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

// Consumes m_world_changed and overwrites what it remembers, so a second call in the same update
// would report no change. update() calls it once and applies the answer to all objects.
bool LevelObjsMap::world_changed(const LevelContext& game)
{
    bool changed = m_world_changed;
    m_world_changed = false;
    const Planes& planes = game.planes();
    if (m_planes_seen.size() != planes.size()) {
        m_planes_seen.resize(planes.size());
        changed = true;
    }
    // There is no early exit at the first difference: every plane's remembered state has to be
    // brought up to date, or the rest would count as changes again next time.
    for (std::size_t i = 0; i < planes.size(); ++i) {
        PlaneSeen& seen = m_planes_seen[i];
        const Plane* plane = planes[i].get();
        const math::Point2F position = plane ? plane->position() : math::Point2F{};
        if (seen.plane != plane || !(seen.position == position)) {
            seen.plane = plane;
            seen.position = position;
            changed = true;
        }
    }
    const void* catalogue = game.objs_data_manager().data().get();
    if (catalogue != m_catalogue_seen) {
        m_catalogue_seen = catalogue;
        changed = true;
    }
    // Without windows of its own the map places window 0 by the game's origin.
    const math::Point2F origin = m_windows.empty() ? game.window_origin(0) : math::Point2F{};
    if (!(origin == m_origin_seen)) {
        m_origin_seen = origin;
        changed = true;
    }
    return changed;
}

// The index finds the entry's band by the height of the box it was inserted with, so r.box must
// still be that box here and may be overwritten only afterwards. Calling this for an unregistered
// object does nothing.
void LevelObjsMap::unregister(Registration& r)
{
    if (!r.registered)
        return;
    m_grid[static_cast<std::size_t>(r.window)][static_cast<std::size_t>(r.plane)]->remove(r.handle, r.box);
    r.registered = false;
    --m_registered_count;
}

// Returns the object's place in m_regs, making one on first sight, or no_slot for an object that
// is not a MaterialObj. Adding a registration can move the whole vector, so references into m_regs
// taken before this call must not be used after it.
std::uint32_t LevelObjsMap::slot_for(const std::shared_ptr<Obj>& p)
{
    auto found = m_slots.find(p.get());
    if (found != m_slots.end()) {
        Registration& r = m_regs[found->second];
        // The old entry leaves the index before the registration is reset, since the reset loses
        // the handle and box needed to remove it.
        if (r.weak.expired()) {
            // Another object at the address of one that is gone.
            unregister(r);
            auto* obj = dynamic_cast<MaterialObj*>(p.get());
            if (!obj) {
                // The address stays mapped to this emptied slot. Its weak pointer counts as
                // expired, so a later object at the same address comes through this branch again
                // and can reuse the slot.
                r = Registration{};
                return no_slot;
            }
            r = Registration{};
            r.obj = obj;
            r.weak = ObjWeak(std::shared_ptr<MaterialObj>(p, obj));
        }
        return found->second;
    }
    auto* obj = dynamic_cast<MaterialObj*>(p.get());
    if (!obj)
        return no_slot;
    const auto slot = static_cast<std::uint32_t>(m_regs.size());
    Registration& r = m_regs.emplace_back();
    r.obj = obj;
    // The weak pointer shares p's control block while pointing at the MaterialObj, so it expires
    // together with the object in the list.
    r.weak = ObjWeak(std::shared_ptr<MaterialObj>(p, obj));
    m_slots.emplace(p.get(), slot);
    return slot;
}

// Without a measured shape the object's revision alone decides.
bool LevelObjsMap::unchanged(const Registration& r)
{
    // The shape is the one measured: replacing it raises the object's revision.
    return r.revision == r.obj->revision() && (!r.shape || r.shape->bounds_revision() == r.shape_revision);
}

// Compares the same inputs as the early return in refresh() and leaves the revision out, so it can
// catch a change that the revision did not report.
bool LevelObjsMap::same_inputs(Registration& r)
{
    MaterialObj& obj = *r.obj;
    const Position& pos = obj.position();
    const Shape* shape = obj.shape().get();
    return r.computed && r.shape == shape && r.shape_revision == (shape ? shape->bounds_revision() : 0) &&
           r.presentation == obj.presentation_curr_name() && r.pos_window == pos.window &&
           r.pos_plane == pos.plane && r.point == pos.point && r.geometry.same_as(pos.image_box);
}

// Works in three stages: return if no input of the box changed, measure the box, then bring the
// index in line by keeping, moving, inserting or removing the entry. r must be an element of
// m_regs, because its position there becomes the value stored in the index.
void LevelObjsMap::refresh(const LevelContext& game, Registration& r, bool world_changed)
{
    MaterialObj& obj = *r.obj;
    // Read first: a change made while the box is measured shows next frame.
    r.revision = obj.revision();
    // Asked whenever the revision moved, so that the object's choice between its
    // state's and its kind's presentation follows every change of either (asked with
    // neither changed, it answers as before and changes nothing).
    const StrDup presentation = obj.presentation_curr_name();
    const Position& pos = obj.position();
    const Shape* shape = obj.shape().get();
    const std::uint64_t shape_revision = shape ? shape->bounds_revision() : 0;
    // The revision can move for reasons that leave the box alone. A changed world skips this
    // shortcut, since a window or plane may have moved under an object whose own inputs are the
    // same.
    if (r.computed && !world_changed && r.shape == shape && r.shape_revision == shape_revision &&
        r.presentation == presentation && r.pos_window == pos.window && r.pos_plane == pos.plane &&
        r.point == pos.point && r.geometry.same_as(pos.image_box))
        return;
    r.computed = true;
    r.shape = shape;
    r.shape_revision = shape_revision;
    r.presentation = presentation;
    r.pos_window = pos.window;
    r.pos_plane = pos.plane;
    r.point = pos.point;
    r.geometry = BoxGeometry(pos.image_box);

    const Box box = registration_box(game, obj, m_windows);
    const int window = pos.window;
    const int plane = pos.plane;
    // An equal box keeps its entry untouched, and with it its place among entries of equal left
    // edge.
    if (r.registered && r.window == window && r.plane == plane && r.box == box)
        return;
    // Also refuses NaN sizes: comparisons with NaN are false. The window and plane
    // size the grid, and a saved game may hold any number there: only the game's
    // own windows and planes are taken (the grid would otherwise take all memory).
    if (window < 0 || plane < 0 || !(box.width() > 0.0f) || !(box.height() > 0.0f) ||
        static_cast<std::size_t>(window) >= std::max<std::size_t>(m_windows.size(), 1) ||
        static_cast<std::size_t>(plane) >= std::max<std::size_t>(game.planes().size(), 1)) {
        unregister(r);
        return;
    }
    const auto w = static_cast<std::size_t>(window);
    const auto pl = static_cast<std::size_t>(plane);
    if (r.registered && r.window == window && r.plane == plane) {
        // As taken out and put in again, without the two searches for its row.
        r.handle = m_grid[w][pl]->move(r.handle, r.box, box);
        r.box = box;
        return;
    }
    // The window or plane differs, or the object was not registered. The old entry is taken out
    // while r.window, r.plane and r.box still describe it.
    unregister(r);
    if (m_grid.size() <= w)
        m_grid.resize(w + 1);
    std::vector<std::shared_ptr<Map>>& planes = m_grid[w];
    // Planes below the wanted one get empty indexes too, so that search() can walk the row without
    // null checks. The base cell is 1: a box 5 high goes through 1, 2 and 4 into the band of cell
    // 8.
    while (planes.size() <= pl)
        planes.push_back(std::make_shared<Map>(1.0f));
    // A slot number is stored instead of a pointer because m_regs may reallocate as it grows.
    r.handle = planes[pl]->insert(box, static_cast<std::uint32_t>(&r - m_regs.data()));
    r.registered = true;
    r.window = window;
    r.plane = plane;
    r.box = box;
    ++m_registered_count;
}

void LevelObjsMap::update(const LevelContext& game, const std::vector<std::shared_ptr<Obj>>& objs)
{
    ProfileScope scope("ObjsMap::update()");
    {
        ProfileScope clear_scope("clear cache");
        clear_cache();
    }
    const bool changed = world_changed(game);
    const std::uint64_t update = ++m_updates;
    // Objects gone from the end of the list leave no differing index for the loop to notice; the
    // size tells of them.
    bool list_changed = m_seen.size() != objs.size();
    if (m_seen.size() > objs.size())
        m_seen.resize(objs.size());
    for (std::size_t i = 0; i < objs.size(); ++i) {
        const std::shared_ptr<Obj>& p = objs[i];
        if (!p)
            continue;
        if (i == m_seen.size())
            m_seen.emplace_back();
        Seen& seen = m_seen[i];
        // The list mostly holds the same objects at the same indices as last frame.
        // The weak pointer kept there holds the object's control block, so no other
        // object shares the address and the control block: comparing both (pointers
        // only, nothing read through them) tells it is the object seen there.
        if (seen.raw != p.get() || seen.weak.owner_before(p) || p.owner_before(seen.weak)) {
            seen.raw = p.get();
            seen.weak = p;
            seen.slot = slot_for(p);
            list_changed = true;
        }
        if (seen.slot == no_slot)
            continue;
        Registration& r = m_regs[seen.slot];
        // Marked before the shortcut below, so that unchanged objects also count as met in
        // drop_left().
        r.met = update;
        if (!changed && unchanged(r)) {
            // With the check off, matching revisions are enough. With it on, the inputs are
            // compared as well, and an object that differs falls through to refresh().
            if (!m_check_revisions || same_inputs(r))
                continue;
            ++m_unannounced_changes;
            soft_check_failed("an object's box changed without its revision");
        }
        refresh(game, r, changed);
    }
    // Going over all registrations is needed only when an object may have left the list.
    if (list_changed)
        drop_left();
}

void LevelObjsMap::drop_left()
{
    // Being missing from the list is not enough to be dropped: an object that is alive and still
    // has a game keeps its entry and can still be found.
    for (Registration& r : m_regs) {
        if (!r.registered || r.met == m_updates)
            continue;
        std::shared_ptr<MaterialObj> obj = r.weak.lock();
        if (obj && obj->game())
            continue;
        unregister(r);
        // Measured again should it come back.
        r.revision = 0;
        r.computed = false;
    }
}

// Gives the box as of the last update that measured the object, not one computed from its present
// position.
LevelObjsMap::Box LevelObjsMap::obj_box(const MaterialObj& obj) const
{
    auto found = m_slots.find(&obj);
    if (found == m_slots.end())
        return Box{};
    const Registration& r = m_regs[found->second];
    return r.registered ? r.box : Box{};
}

bool LevelObjsMap::point_free(const LevelContext& game, const math::Point2F& p) const
{
    auto cached = m_free_cache.find(p);
    if (cached != m_free_cache.end())
        return cached->second;
    // The answer starts as true and is read back from the shared data after the action was sent,
    // so the point counts as free unless a receiver changes it. The cache keeps this to one action
    // per point until the next update.
    auto data = std::make_shared<GameActionData_ScenePointFree>(std::make_pair(p, true));
    game.send_action(GameAction(game_action_scene_point_free_query, data));
    const bool free = data->value.second;
    m_free_cache.emplace(p, free);
    return free;
}

// A point that is not free or lies in no window gives an empty answer. That includes a map without
// windows, although its objects are registered under window 0.
std::vector<LevelObjsMap::ObjWeak> LevelObjsMap::search(const LevelContext& game, const math::Point2F& p, bool exact) const
{
    ProfileScope scope("ObjsMap::find(Game&, pos_draw, exact_obj)");
    std::vector<ObjWeak> answer;
    if (!point_free(game, p))
        return answer;
    std::size_t window = 0;
    while (window < m_windows.size() && !m_windows[window].contains(p))
        ++window;
    // The grid grows only as objects are registered, so it can be shorter than the list of
    // windows.
    if (window >= m_windows.size() || window >= m_grid.size())
        return answer;
    const math::Point2F pw = m_windows[window].to_window(p);
    const float side = objs_box_search_size.get();
    const std::vector<std::shared_ptr<Map>>& planes = m_grid[window];
    for (std::size_t i = 0; i < planes.size(); ++i) {
        const Plane* plane = plane_or_null(game, static_cast<int>(i));
        const math::Point2F pp = plane ? plane->to_plane(pw) : pw;
        // An exact search queries with a box of no size, which matches boxes that hold the point
        // strictly inside. The wider square is needed only to gather candidates near the point.
        const Box q = exact ? Box{pp.x, pp.y, pp.x, pp.y} : square_around(pp, side);
        Search context(p, exact);
        planes[i]->query(q, [this, &context](std::uint32_t slot) { context.consider(m_regs[slot].weak); });
        // An object with a pixel under the point hides the planes that follow. Candidates alone do
        // not stop the walk, so an answer can join objects from several planes, in plane order.
        const bool stop = context.has_exact_hit();
        context.add_result_to(answer);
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

// The cache holds a weak pointer and does not keep the object alive. If the object dies before the
// next update, the cached answer is null and no new search is made; finding nothing is cached in
// the same way.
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
