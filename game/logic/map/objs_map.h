#pragma once
// Which level objects lie under a draw position. Every material object with a box is
// kept in a spatial index per window and per depth plane, in its plane's coordinates;
// update() refreshes the index once per frame and empties the answers cached for the
// frame. Searches go through the planes of the window under the point in index order
// and stop at the first plane whose object shows a pixel under the point.
//
// A box is computed again only when what it is made of changed since the last frame:
// the object's revision (raised by every change of its position, shape, kind, state or
// presentation), its shape's bounds revision, or the level's windows, planes and
// catalogue. An unchanged object costs a look at two counters. With the check on (the
// default in debug builds) the map also compares what each box was made of, counts
// every change that came without a revision and measures that box again.
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/logic/objects/game_action.h"
#include "game/logic/objects/shape.h"
#include "game/logic/level/obj_box.h"
#include "game/logic/level/plane.h"
#include "game/logic/map/hash_rangers_map.h"
#include "k/math/rect.h"
#include "k/math/vector2.h"
#include "k/str_dup.h"

namespace korvo::io {
class OStream;
class IStream;
} // namespace korvo::io

namespace korvo::game::logic {

class LevelContext;
class Obj;
class MaterialObj;

// The shape's pixel test.
inline bool shape_hit_test(const Shape& shape, const math::Point2F& draw_pos) { return shape.hit_test(draw_pos); }
// Overlap with positive area.
bool intersecting(const math::RectF& a, const math::RectF& b);

class LevelObjsMap {
public:
    using Box = RangerBox<float>;
    using ObjWeak = std::weak_ptr<MaterialObj>;
    // The index holds registration slots: no reference count moves when a box goes in
    // or out.
    using Map = HashRangersMap<float, std::uint32_t>;

    LevelObjsMap();
    ~LevelObjsMap();

    // Empties the index, the grid (no windows) and the frame caches.
    void clear();
    // The record is one version byte; nothing of the index is kept, the next update
    // rebuilds it.
    void save(io::OStream& out) const;
    void load(io::IStream& in);

    // The level's windows in draw coordinates; the first one containing a point owns it.
    void set_windows(std::vector<WindowBox> windows)
    {
        m_windows = std::move(windows);
        m_world_changed = true;
    }
    const std::vector<WindowBox>& windows() const { return m_windows; }

    // Re-registers the objects whose window, plane or box changed, in list order.
    void update(const LevelContext& game, const std::vector<std::shared_ptr<Obj>>& objs);
    void update(const LevelContext& game);

    // The objects under the point: by drawing level from the highest down, within a
    // level the later placed first; the object whose pixel is under the point comes
    // after the others of its own level.
    std::vector<ObjWeak> find(const LevelContext& game, const math::Point2F& pos_draw) const;
    // The object with a visible pixel under the point, the highest level winning.
    std::shared_ptr<MaterialObj> find_obj(const LevelContext& game, const math::Point2F& pos_draw) const;

    // The registered box, zeros when the object is not registered.
    Box obj_box(const MaterialObj& obj) const;
    std::size_t registered_count() const { return m_registered_count; }

    // Compare every unchanged object with what its box was made of (see above).
    void set_check_revisions(bool on) { m_check_revisions = on; }
    // Changes the check found that no revision announced.
    std::size_t unannounced_changes() const { return m_unannounced_changes; }
    std::size_t grid_windows() const { return m_grid.size(); }
    std::size_t grid_planes(std::size_t window) const
    {
        return window < m_grid.size() ? m_grid[window].size() : 0;
    }

    // The box the object is registered with on its plane (zeros when it has none).
    static Box registration_box(const LevelContext& game, MaterialObj& obj, const std::vector<WindowBox>& windows);

private:
    struct PointLess {
        bool operator()(const math::Point2F& a, const math::Point2F& b) const
        {
            return a.x != b.x ? a.x < b.x : a.y < b.y;
        }
    };
    // What of an image box a shape's bounds can follow; the drawing adjustments cannot.
    struct BoxGeometry {
        ObjBox::Corners corners{};
        math::Point2F size{};
        math::Point2F pivot{};
        float angle = 0.0f;
        float scale = 0.0f;
        bool inited = false;
        bool mirror_x = false;
        bool mirror_y = false;

        BoxGeometry() = default;
        explicit BoxGeometry(const ObjBox& b)
            : corners(b.corners()), size(b.size()), pivot(b.pivot()), angle(b.angle()), scale(b.scale()),
              inited(b.image_params_inited()), mirror_x(b.mirror_x), mirror_y(b.mirror_y)
        {
        }
        bool same_as(const ObjBox& b) const
        {
            return corners == b.corners() && size == b.size() && pivot == b.pivot() && angle == b.angle() &&
                   scale == b.scale() && inited == b.image_params_inited() && mirror_x == b.mirror_x &&
                   mirror_y == b.mirror_y;
        }
    };
    // One material object met in the list: what its box was made of (read every frame,
    // so first), and its entry in the index.
    struct Registration {
        MaterialObj* obj = nullptr;
        // 0: not measured since it was made or left the game.
        std::uint64_t revision = 0;
        const Shape* shape = nullptr;
        std::uint64_t shape_revision = 0;
        // The last update that met the object in the list.
        std::uint64_t met = 0;
        StrDup presentation;
        std::int32_t pos_window = 0;
        std::int32_t pos_plane = -1;
        math::Point2F point{};
        bool computed = false;
        bool registered = false;
        BoxGeometry geometry;
        ObjWeak weak;
        Map::Handle handle{};
        int window = -1;
        int plane = -1;
        Box box;
    };
    // The list entry at one index last frame; slot is no_slot for objects that are not
    // material objects.
    struct Seen {
        const Obj* raw = nullptr;
        std::weak_ptr<Obj> weak;
        std::uint32_t slot = 0;
    };
    static constexpr std::uint32_t no_slot = 0xffffffffu;
    struct PlaneSeen {
        const Plane* plane = nullptr;
        math::Point2F position{};
    };
    class Search;

    void clear_cache() const;
    // Whether the windows, planes or catalogue changed since the last update.
    bool world_changed(const LevelContext& game);
    std::uint32_t slot_for(const std::shared_ptr<Obj>& p);
    // Whether the object's revisions are those its box was measured with.
    static bool unchanged(const Registration& r);
    // Whether what the box was made of is still as it was (the check's slow way).
    static bool same_inputs(Registration& r);
    void refresh(const LevelContext& game, Registration& r, bool world_changed);
    // Takes out of the index the objects the list no longer holds that are gone or
    // out of the game.
    void drop_left();
    void unregister(Registration& r);
    bool point_free(const LevelContext& game, const math::Point2F& p) const;
    std::vector<ObjWeak> search(const LevelContext& game, const math::Point2F& p, bool exact) const;

    mutable std::map<math::Point2F, std::vector<ObjWeak>, PointLess> m_find_cache;
    mutable std::map<math::Point2F, ObjWeak, PointLess> m_find_obj_cache;
    mutable std::map<math::Point2F, bool, PointLess> m_free_cache;
    std::vector<std::vector<std::shared_ptr<Map>>> m_grid;
    std::vector<Registration> m_regs;
    // Looked up only when the list changed at an index: hashed, since its order never shows.
    std::unordered_map<const Obj*, std::uint32_t> m_slots;
    std::vector<Seen> m_seen;
    std::size_t m_registered_count = 0;
    std::uint64_t m_updates = 0;
#ifdef NDEBUG
    bool m_check_revisions = false;
#else
    bool m_check_revisions = true;
#endif
    std::size_t m_unannounced_changes = 0;
    std::vector<WindowBox> m_windows;
    bool m_world_changed = true;
    std::vector<PlaneSeen> m_planes_seen;
    const void* m_catalogue_seen = nullptr;
    math::Point2F m_origin_seen{};
};

} // namespace korvo::game::logic
