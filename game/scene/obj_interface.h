#pragma once
// The read-only view of one drawn thing that a drawing state hands to its fire and
// light-source parts: which kind and presentation it is, where it stands, its shape,
// its light, the timing of its animation and the catalogue records of those names,
// without knowing whether a live object or a marking place stands behind it.
#include <memory>

#include "k/str_dup.h"

namespace korvo::game::logic {
class Game;
class LightSourcePresentationData;
class Place;
class MaterialObj;
class ObjData;
class ObjsDataManager;
class Position;
class PresentationData;
class ShadowData;
class Shape;
} // namespace korvo::game::logic

namespace korvo::game::scene {

class ObjDrawer;
class ObjRenderer;

class ObjInterface {
public:
    virtual ~ObjInterface() = default;
    virtual bool expired() const = 0;
    // Names are answered by value: a fallback shared between callers could be changed
    // under an earlier caller's reference by the next call.
    virtual StrDup obj_data_id() const = 0;
    virtual StrDup presentation_curr_name() const = 0;
    virtual StrDup shadow_data_id() const = 0;
    virtual const logic::Position& position() const = 0;
    virtual const std::shared_ptr<logic::Shape>& obj_shape() const = 0;
    virtual bool light_source_on() const = 0;
    // Seconds; 0 without a running animation.
    virtual float animation_cycle_time() const = 0;
    virtual float animation_time() const = 0;
    virtual std::shared_ptr<logic::ObjData> obj_data() const;
    virtual std::shared_ptr<logic::PresentationData> presentation_data() const;
    virtual std::shared_ptr<logic::ShadowData> shadow_data() const;
    virtual std::shared_ptr<logic::LightSourcePresentationData> light_source_data() const;
    // May be null.
    virtual const logic::ObjsDataManager* objs_data_manager() const = 0;
};

// A live level object shown by an object renderer; every answer falls back to empty
// once the object is gone.
class ObjInterfaceByObj : public ObjInterface {
public:
    ObjInterfaceByObj(std::weak_ptr<logic::MaterialObj> obj, const ObjRenderer* renderer)
        : m_obj(std::move(obj)), m_obj_renderer(renderer)
    {
    }

    bool expired() const override { return m_obj.expired(); }
    StrDup obj_data_id() const override;
    StrDup presentation_curr_name() const override;
    StrDup shadow_data_id() const override;
    const logic::Position& position() const override;
    const std::shared_ptr<logic::Shape>& obj_shape() const override;
    bool light_source_on() const override;
    float animation_cycle_time() const override;
    float animation_time() const override;
    std::shared_ptr<logic::ObjData> obj_data() const override;
    std::shared_ptr<logic::PresentationData> presentation_data() const override;
    const logic::ObjsDataManager* objs_data_manager() const override;

private:
    std::weak_ptr<logic::MaterialObj> m_obj;
    const ObjRenderer* m_obj_renderer;
};

// A marking place shown by the level editor: the object kind fixed for the place, in the
// state the developer steps through.
class ObjInterfaceByPlace : public ObjInterface {
public:
    ObjInterfaceByPlace(logic::Place* place, logic::Game& game, ObjDrawer* drawer)
        : m_game(&game), m_place(place), m_obj_drawer(drawer)
    {
    }

    // The editor detaches the place: every place-derived answer falls back to empty.
    void detach() { m_place = nullptr; }
    void set_obj_shape(std::shared_ptr<logic::Shape> shape) { m_shape = std::move(shape); }
    // The next state of the kind, back to the first after the last.
    void next_state();
    unsigned state_index() const { return m_state_index; }

    bool expired() const override { return m_place == nullptr; }
    StrDup obj_data_id() const override;
    StrDup presentation_curr_name() const override;
    StrDup shadow_data_id() const override;
    const logic::Position& position() const override;
    const std::shared_ptr<logic::Shape>& obj_shape() const override { return m_shape; }
    bool light_source_on() const override { return light_source_data() != nullptr; }
    float animation_cycle_time() const override;
    float animation_time() const override;
    const logic::ObjsDataManager* objs_data_manager() const override;

private:
    logic::Game* m_game;
    logic::Place* m_place;
    std::shared_ptr<logic::Shape> m_shape;
    ObjDrawer* m_obj_drawer;
    unsigned m_state_index = 0;
};

} // namespace korvo::game::scene
