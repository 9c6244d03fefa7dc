#pragma once
// A visible object of a level: a kind in the catalogue, a current state with its
// presentation, a position, a shape made by the interface and the reactions of its
// states. StaticObj, AnimatedObj, CompoundObj and DynamicObj complete it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "game/logic/data/obj_data.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/logic/level/place.h"
#include "game/logic/level/position.h"
#include "game/logic/objects/obj.h"
#include "k/math/rect.h"

namespace korvo::game::logic {

class DynamicObj;
class Shape;

// An object event: a GameAction whose id is an ObjEventId, with ObjEventData.
class ObjEventPayload : public GameActionData {
public:
    explicit ObjEventPayload(std::shared_ptr<ObjEventData> d) : data(std::move(d)) {}
    std::shared_ptr<ObjEventData> data;
};
GameAction make_obj_event(int id, std::shared_ptr<ObjEventData> data = {});
const ObjEventData* obj_event_data(const GameAction& event);

class PresentationStats {
public:
    // Sizes the part flags for a compound presentation (kept entries stay).
    void compound_parts_count(const PresentationData& presentation);
    std::vector<bool> compound_parts_stats;
};

class MaterialObj : public Obj {
public:
    using PositionFunction = std::function<void(Position&)>;

    MaterialObj();
    MaterialObj(const MaterialObj& other);
    ~MaterialObj() override;

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    void on_update(float dt) override;
    void on_attached() override;
    void call_runtime_callback() override;
    void reset_runtime() override;
    void subscribe_packets() override;

    // Answers whether the object reacted.
    virtual bool on_click();
    virtual std::vector<Position> all_possible_positions() const = 0;
    // The current position first, then the others; an empty function throws.
    virtual void for_each_position(const PositionFunction& f) = 0;
    virtual StrDup presentation_name_by_kind() = 0;

    // ---- set-up, before attaching ----
    void set_obj_data_id(StrDup id);
    // Name, place point, first position, creation data and (by its id) the parent.
    void set_from_place_data(const ObjPlaceData& data, LevelContext* game_for_parent);
    void set_name(StrDup name) { m_name = name; }
    void set_position(const Position& p)
    {
        m_position = p;
        note_change();
    }
    void set_parent(const std::shared_ptr<DynamicObj>& parent, std::vector<Position> parent_positions);

    // ---- queries ----
    StrDup obj_data_id() const { return m_obj_data_id; }
    StrDup name() const { return m_name; }
    const math::Point2F& place_point() const { return m_place_point; }
    const Position& position() const { return m_position; }
    // The position to change: raises the revision, so the objects map measures the box
    // again. Take it only where the position is written, and write before the next frame.
    Position& edit_position()
    {
        note_change();
        return m_position;
    }
    bool light_on() const { return m_light_on; }
    std::shared_ptr<DynamicObj> parent() const { return m_parent.lock(); }
    const std::vector<Position>& parent_positions() const { return m_parent_positions; }
    std::vector<Position>& parent_positions() { return m_parent_positions; }
    const std::shared_ptr<Shape>& shape() const { return m_shape; }
    const ObjPlaceData& creation_data() const { return m_creation_data; }
    unsigned state_index() const { return m_state_index; }
    unsigned states_num() const;
    std::shared_ptr<ObjData> obj_data_sp() const;
    const ObjData* obj_data() const { return obj_data_cached().get(); }
    StrDup presentation_name_from_state() const
    {
        const ObjData* data = obj_data_cached().get();
        return data && m_state_index < data->states.size() ? data->states[m_state_index].presentation_name : StrDup();
    }
    StrDup presentation_curr_name();
    std::shared_ptr<PresentationData> presentation_data_curr();
    const PresentationStats& presentation_curr_stats() const;
    const std::vector<PresentationStats>& states_stats() const;
    std::size_t pending_state_changes() const;
    bool is_compound_part_set(unsigned part_index);
    bool can_set_compound_part(unsigned part_index);
    void set_compound_part(unsigned part_index);
    // Every part of a compound presentation is installed (true for other kinds).
    bool is_complete();
    math::RectF bounding_box_on_plane() const;
    // Raised by every change of what the object's box and current presentation are made
    // of: position, shape, kind, state and the kind-specific presentation. Not saved.
    std::uint64_t revision() const { return m_revision; }
    bool reaction_exists(unsigned state, int event, const ObjEventData* data = nullptr) const;
    bool reaction_exists_at_curr_state(int event, const ObjEventData* data = nullptr) const;
    // Every sound the objects of the kind can play, for the shell's sound loader.
    static std::vector<std::string> load_sounds(const ObjData& data);

    // ---- changes ----
    // Subject to the veto of game_action_may_change_obj_state; answers whether the state is the wanted one.
    bool set_state(unsigned index, bool defer);

    // ---- reactions ----
    bool on_obj_event(const GameAction& event);
    void execute_action(const ObjReaction& reaction);

    // This object's owning pointer in the game, or none.
    std::shared_ptr<MaterialObj> self() const;

protected:
    // Called by every write to what revision() covers.
    void note_change() { ++m_revision; }
    GamePacketClient& packet_client() { return m_packet_client; }
    // A click on the object's light source; answers whether the light changed.
    bool switch_light_by_click();
    void update_light_cursor();

private:
    friend void set_light_on(MaterialObj& obj, bool on);
    // Read per object and frame: no owning copy of the kind.
    const std::shared_ptr<ObjData>& obj_data_cached() const
    {
        return m_obj_data_cache_key == m_obj_data_id && m_obj_data_cache ? m_obj_data_cache : obj_data_lookup();
    }
    const std::shared_ptr<ObjData>& obj_data_lookup() const;

    class Impl;
    // The run-time record, held inside the object rather than in an allocation of its
    // own: a level load makes and a level's end destroys hundreds of objects at once.
    class ImplSlot {
    public:
        explicit ImplSlot(MaterialObj* owner);
        ImplSlot(MaterialObj* owner, const ImplSlot& other);
        ~ImplSlot();
        ImplSlot(const ImplSlot&) = delete;
        ImplSlot& operator=(const ImplSlot&) = delete;
        Impl* get() const { return m_impl; }
        Impl* operator->() const { return m_impl; }
        Impl& operator*() const { return *m_impl; }

        static constexpr std::size_t bytes = 192;

    private:
        alignas(std::max_align_t) unsigned char m_storage[bytes];
        Impl* m_impl;
    };
    ImplSlot m;
    GamePacketClient m_packet_client;
    StrDup m_obj_data_id;
    StrDup m_name;
    math::Point2F m_place_point{};
    Position m_position;
    std::uint64_t m_revision = 1;
    bool m_light_on = false;
    std::weak_ptr<DynamicObj> m_parent;
    std::vector<Position> m_parent_positions;
    std::shared_ptr<Shape> m_shape;
    ObjPlaceData m_creation_data;
    unsigned m_state_index = 0;
    StrDup m_presentation_curr_name;
    StrDup m_last_kind_presentation_name;
    StrDup m_last_state_presentation_name;
    mutable std::shared_ptr<ObjData> m_obj_data_cache;
    mutable StrDup m_obj_data_cache_key;
};

// Sets the object's light-source state without any event or game action: the state a
// level's marking gives the object at creation.
void set_light_on(MaterialObj& obj, bool on);

// The positions every material object kind but the dynamic one shares.
std::vector<Position> shared_all_possible_positions(const MaterialObj& obj);
void shared_for_each_position(MaterialObj& obj, const MaterialObj::PositionFunction& f);

} // namespace korvo::game::logic
