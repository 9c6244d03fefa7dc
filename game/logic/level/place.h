#pragma once
// Marking places: where objects may stand in a level, with their positions and the
// dynamic object they belong to.
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/logic/level/key_set.h"
#include "game/logic/level/position.h"
#include "k/str_dup.h"

namespace korvo::game::logic {

class DynObjInfo;

// The place data block: the object kind standing at the place and its placement. The
// run-time object made from a place keeps a copy.
class ObjPlaceData {
public:
    static constexpr std::uint8_t record_version = 2;

    ObjPlaceData() = default;
    // The block of a place with the given object name, every position moved to the window.
    ObjPlaceData(StrDup obj_name, const class Place& place, std::int32_t window);
    // Every field from its part: the object name, the place's own name, the place
    // point, the positions, the parent id, the light state and the extra value.
    ObjPlaceData(StrDup obj_name_, StrDup place_obj_name, const Point2F& place_point, std::vector<Position> positions_,
                 std::string parent_id_, bool light_source_on, std::int32_t extra_value)
        : obj_name(obj_name_), second_name(place_obj_name), point(place_point), positions(std::move(positions_)),
          parent_id(std::move(parent_id_)), flag(light_source_on ? 1 : 0), number(extra_value)
    {
    }
    static ObjPlaceData from_place(StrDup name, const class Place& place, std::int32_t index)
    {
        return ObjPlaceData(name, place, index);
    }

    // Binds the object to a dynamic object: its id and one position per state.
    void set_parent(std::string id, std::vector<Position> positions_)
    {
        parent_id = std::move(id);
        positions = std::move(positions_);
    }
    // The position the object starts at; an empty list logs and answers a default one.
    const Position& first_position() const;

    friend bool operator==(const ObjPlaceData&, const ObjPlaceData&) = default;

    void save(io::OStream& out) const;
    void load(io::IStream& in);

    StrDup obj_name;
    StrDup second_name;  // the name the marking place itself carries
    Point2F point{};     // the place point
    std::vector<Position> positions;
    std::string parent_id;
    std::uint8_t flag = 0;   // the light source starts on
    std::int32_t number = 0; // a value carried into the object unchanged
    // Where this place's shadow image is held (its junction point) once the editor has
    // moved the shadow of this place alone; none: the catalogue shadow's own point, shared
    // by every place that shows the shadow.
    std::optional<Point2F> shadow_offset;

    // The shadow's junction point at this place: its own, else the catalogue's.
    Point2F shadow_junction(const Point2F& catalogue_point) const { return shadow_offset.value_or(catalogue_point); }
};

class Place {
public:
    static constexpr std::uint8_t record_version = 5;

    Place() = default;
    Place(std::int32_t id, const Position& position);
    // A place of a dynamic object: one copy of the position per state.
    Place(std::int32_t id, const DynObjInfo& dyn_obj, const Position& position);

    StrDup obj_name() const { return m_obj_creation_data.obj_name; }

    // None (null): the parent is cleared and the positions cut to the first. A dynamic
    // object: parent = its id, positions resized to its state count with copies of the first.
    void set_parent_dyn_obj(const DynObjInfo* dyn_obj);

    // The position in force for a parent dynamic object in the given state (the first
    // when there is no parent, no such object, or the state is out of range).
    const Position& position_for_state(int state_index) const;
    // The position in force now: state_of answers the current state index of the game's
    // dynamic object with the given id, or -1 when the game has none.
    template <class StateOf>
        requires std::invocable<StateOf&, const std::string&>
    const Position& position_index_for(StateOf&& state_of) const
    {
        if (m_obj_creation_data.parent_id.empty())
            return position_for_state(0);
        return position_for_state(state_of(m_obj_creation_data.parent_id));
    }

    // As position_index_for, but a parent id that names no dynamic object of the game
    // (state_of answers a negative state) asks the developer whether to clear it (the
    // level hooks' Yes/No question); either way the first position is answered then.
    template <class StateOf>
        requires std::invocable<StateOf&, const std::string&>
    const Position& position_for(StateOf&& state_of)
    {
        if (m_obj_creation_data.parent_id.empty())
            return position_for_state(0);
        const int state = state_of(m_obj_creation_data.parent_id);
        return state >= 0 ? position_for_state(state) : position_for_missing_parent();
    }

    void save(io::OStream& out) const;
    void load(io::IStream& in);

    friend bool operator==(const Place&, const Place&) = default;

    std::int32_t id = -1;
    Keys keys;
    ObjPlaceData m_obj_creation_data;
    std::uint8_t first_flag = 1;
    bool everpresent = false;

private:
    // Asks whether to clear a parent that names no dynamic object; the first position.
    const Position& position_for_missing_parent();
};

using Places = std::vector<Place>;

} // namespace korvo::game::logic
