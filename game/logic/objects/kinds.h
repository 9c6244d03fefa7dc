#pragma once
// The static, animated and compound material objects, and the creation of an object
// of the right kind from a marking place record.
#include <memory>
#include <utility>
#include <vector>

#include "game/logic/objects/material_obj.h"

namespace korvo::game::logic {

class DynamicObj;
class DynObjInfo;

class StaticObj : public MaterialObj {
public:
    StaticObj() = default;
    StaticObj(const StaticObj&) = default;
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    std::vector<Position> all_possible_positions() const override { return shared_all_possible_positions(*this); }
    void for_each_position(const PositionFunction& f) override { shared_for_each_position(*this, f); }
    StrDup presentation_name_by_kind() override { return presentation_name_from_state(); }
};

class AnimatedObj : public MaterialObj {
public:
    struct NewObj {
        std::weak_ptr<MaterialObj> obj;
        std::int32_t count = 0;
    };

    AnimatedObj() = default;
    AnimatedObj(const AnimatedObj&) = default;
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    void on_update(float dt) override;
    void on_attached() override;
    bool on_click() override;
    std::vector<Position> all_possible_positions() const override { return shared_all_possible_positions(*this); }
    void for_each_position(const PositionFunction& f) override { shared_for_each_position(*this, f); }
    StrDup presentation_name_by_kind() override { return m_step_presentation; }

    // A copy of the kind's steps.
    void set_steps(const AnimatedObjStates& steps);
    const AnimatedObjStates& steps() const { return m_steps; }
    const std::vector<NewObj>& new_objs() const { return m_new_objs; }
    bool animating() const { return m_animating; }
    int limitation() const { return m_limitation; }
    bool can_animate() const;

private:
    const AnimatedObjState* current_step() const;

    StrDup m_step_presentation;
    AnimatedObjStates m_steps;
    std::vector<NewObj> m_new_objs;
    bool m_animating = false;
    float m_animation_end = 0.0f;
    int m_limitation = 0;
};

class CompoundObj : public MaterialObj {
public:
    using Part = std::pair<StrDup, StrDup>; // needed item, next presentation

    CompoundObj() = default;
    CompoundObj(const CompoundObj&) = default;
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    void on_update(float dt) override;
    bool on_click() override;
    std::vector<Position> all_possible_positions() const override { return shared_all_possible_positions(*this); }
    void for_each_position(const PositionFunction& f) override { shared_for_each_position(*this, f); }
    StrDup presentation_name_by_kind() override { return m_compound_presentation; }

    // The kind's first presentation and its parts.
    void set_compound_data(const CompoundObjData& data);
    StrDup compound_presentation() const { return m_compound_presentation; }
    const std::vector<Part>& parts_to_come() const { return m_parts; }

private:
    StrDup m_compound_presentation;
    std::vector<Part> m_parts;
};

// Looks the record's kind up, makes a StaticObj, AnimatedObj or CompoundObj of it, sets
// it up (the parent found by its id) and adds it to the game. None for an unknown or
// dynamic kind, or a record without positions (logged).
std::shared_ptr<MaterialObj> create_obj_from_place_data(LevelContext& game, const ObjPlaceData& data);
inline std::shared_ptr<MaterialObj> create_obj_by_place_data(LevelContext& game, const ObjPlaceData& data)
{
    return create_obj_from_place_data(game, data);
}
// The dynamic object of one marking record, added to the game.
std::shared_ptr<DynamicObj> create_dyn_obj(LevelContext& game, const DynObjInfo& info);

} // namespace korvo::game::logic
