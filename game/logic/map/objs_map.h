#pragma once
// Which level objects lie under a draw position. Every material object with a box is
// kept in a spatial index per window and per depth plane, in its plane's coordinates;
// update() refreshes the index once per frame and empties the answers cached for the
// frame. Searches go through the planes of the window under the point in index order
// and stop at the first plane whose object shows a pixel under the point.
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/logic/objects/game_action.h"
#include "game/logic/objects/shape.h"
#include "game/logic/level/plane.h"
#include "game/logic/map/hash_rangers_map.h"
#include "k/math/rect.h"
#include "k/math/vector2.h"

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
    using Box = lib::RangerBox<float>;
    using ObjWeak = std::weak_ptr<MaterialObj>;
    using Map = lib::HashRangersMap<float, ObjWeak>;

    LevelObjsMap();
    ~LevelObjsMap();

    // Empties the index, the grid (no windows) and the frame caches.
    void clear();
    // The record is one version byte; nothing of the index is kept, the next update
    // rebuilds it.
    void save(io::OStream& out) const;
    void load(io::IStream& in);

    // The level's windows in draw coordinates; the first one containing a point owns it.
    void set_windows(std::vector<WindowBox> windows) { m_windows = std::move(windows); }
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
    std::size_t registered_count() const { return m_index.size(); }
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
    struct Registration {
        Map::Handle handle;
        int window = -1;
        int plane = -1;
        Box box;
    };
    class Search;

    void clear_cache() const;
    bool point_free(const LevelContext& game, const math::Point2F& p) const;
    std::vector<ObjWeak> search(const LevelContext& game, const math::Point2F& p, bool exact) const;

    mutable std::map<math::Point2F, std::vector<ObjWeak>, PointLess> m_find_cache;
    mutable std::map<math::Point2F, ObjWeak, PointLess> m_find_obj_cache;
    mutable std::map<math::Point2F, bool, PointLess> m_free_cache;
    std::vector<std::vector<std::shared_ptr<Map>>> m_grid;
    // Looked up once per object and frame: hashed, since its order never shows.
    std::unordered_map<const MaterialObj*, Registration> m_index;
    std::vector<WindowBox> m_windows;
};

} // namespace korvo::game::logic
