/*
 * Answers what an object looks like now, from either of two sources: a live object held by weak
 * pointer, or a place of the level with a chosen state index. The shared base methods take an id
 * and the catalogue from the derived class and look the data up. When the object, place or kind is
 * gone, the answers are empty ids, null data or shared defaults, so callers have to expect them.
 */
#include "game/scene/obj_interface.h"

#include "game/logic/data/objs_data_manager.h"
#include "game/logic/game/game.h"
#include "game/logic/level/place.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/objects/material_obj.h"
#include "game/scene/obj_drawer.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/obj_shape.h"
#include "game/scene/presentation_drawer.h"
#include "k/log.h"

namespace korvo::game::scene {

namespace {

korvo::LogChannel log_obj_interface("Game::ObjInterface", korvo::log_kind_info);
korvo::LogChannel log_obj_interface_by_obj("Game::ObjInterfaceByObj", korvo::log_kind_info);
korvo::LogChannel log_obj_interface_by_place("Game::ObjInterfaceByPlace", korvo::log_kind_info);

// position() returns a reference, so its fallback has to outlive the call; a static does, a local
// would dangle. no_shape() serves obj_shape() the same way.
const logic::Position& default_position()
{
    static const logic::Position position;
    return position;
}

const std::shared_ptr<logic::Shape>& no_shape()
{
    static const std::shared_ptr<logic::Shape> shape;
    return shape;
}

} // namespace

std::shared_ptr<logic::ObjData> ObjInterface::obj_data() const
{
    const logic::ObjsDataManager* manager = objs_data_manager();
    const StrDup id = obj_data_id();
    return manager && !id.empty() ? manager->obj_data(id) : nullptr;
}

std::shared_ptr<logic::PresentationData> ObjInterface::presentation_data() const
{
    const logic::ObjsDataManager* manager = objs_data_manager();
    const StrDup id = presentation_curr_name();
    return manager && !id.empty() ? manager->presentation_data(id) : nullptr;
}

std::shared_ptr<logic::ShadowData> ObjInterface::shadow_data() const
{
    const logic::ObjsDataManager* manager = objs_data_manager();
    const StrDup id = shadow_data_id();
    return manager && !id.empty() ? manager->shadow_data(id) : nullptr;
}

// The light is found in two steps, through the current presentation and then the id stored in its
// light_source, so it changes along with the presentation. A presentation without a light source
// gives null.
std::shared_ptr<logic::LightSourcePresentationData> ObjInterface::light_source_data() const
{
    const logic::ObjsDataManager* manager = objs_data_manager();
    const std::shared_ptr<logic::PresentationData> presentation = presentation_data();
    if (!manager || !presentation || !presentation->light_source)
        return nullptr;
    return manager->light_source_data(presentation->light_source->presentation_id);
}

StrDup ObjInterfaceByObj::obj_data_id() const
{
    const auto obj = m_obj.lock();
    return obj ? obj->obj_data_id() : StrDup();
}

StrDup ObjInterfaceByObj::presentation_curr_name() const
{
    const auto obj = m_obj.lock();
    return obj ? obj->presentation_curr_name() : StrDup();
}

StrDup ObjInterfaceByObj::shadow_data_id() const
{
    const auto obj = m_obj.lock();
    return obj ? obj_shadow_name(*obj) : StrDup();
}

const logic::Position& ObjInterfaceByObj::position() const
{
    // The object owns the position; a renderer that outlives its object gets the default.
    const auto obj = m_obj.lock();
    // The lock ends on return, so the reference holds only while something else keeps the object
    // alive. Callers should not store it.
    return obj ? obj->position() : default_position();
}

const std::shared_ptr<logic::Shape>& ObjInterfaceByObj::obj_shape() const
{
    const auto obj = m_obj.lock();
    // An object without a shape and an object that is gone give the same null pointer.
    return obj && obj->shape() ? obj->shape() : no_shape();
}

bool ObjInterfaceByObj::light_source_on() const
{
    const auto obj = m_obj.lock();
    return obj && obj->light_on();
}

// The length comes from the drawer now on show, so it needs a renderer that has already set a
// presentation. Without one the check reports it and the answer is 0; animation_time() follows the
// same rule.
float ObjInterfaceByObj::animation_cycle_time() const
{
    const auto drawer = m_obj_renderer ? m_obj_renderer->drawer().presentation_drawer_curr() : nullptr;
    if (!soft_check(bool(drawer), "m_obj_renderer && m_obj_renderer->drawer().presentation_drawer_curr()"))
        return 0.f;
    return presentation_animation_length(*drawer);
}

float ObjInterfaceByObj::animation_time() const
{
    const auto drawer = m_obj_renderer ? m_obj_renderer->drawer().presentation_drawer_curr() : nullptr;
    if (!soft_check(bool(drawer), "m_obj_renderer && m_obj_renderer->drawer().presentation_drawer_curr()"))
        return 0.f;
    return presentation_animation_time(*drawer);
}

// Taken from the object itself and not through the catalogue, so it still answers for an object
// that has no game any more, where the base method would give null.
std::shared_ptr<logic::ObjData> ObjInterfaceByObj::obj_data() const
{
    const auto obj = m_obj.lock();
    return obj ? obj->obj_data_sp() : nullptr;
}

std::shared_ptr<logic::PresentationData> ObjInterfaceByObj::presentation_data() const
{
    // A taken object that lives on outside its level (fading, or flying to the task list)
    // has left the catalogue with the level: its look is not asked of it any more.
    const auto obj = m_obj.lock();
    return obj && obj->game() ? obj->presentation_data_curr() : nullptr;
}

// Null once the object has no game, which makes the base shadow_data() and light_source_data()
// give null as well.
const logic::ObjsDataManager* ObjInterfaceByObj::objs_data_manager() const
{
    const auto obj = m_obj.lock();
    const logic::LevelContext* game = obj ? obj->game() : nullptr;
    return game ? &game->objs_data_manager() : nullptr;
}

// ---- ObjInterfaceByPlace ----

StrDup ObjInterfaceByPlace::obj_data_id() const { return m_place ? m_place->obj_name() : StrDup(); }

StrDup ObjInterfaceByPlace::presentation_curr_name() const
{
    const std::shared_ptr<logic::ObjData> kind = obj_data();
    if (!kind)
        return StrDup();
    // With two states, index 1 gives the second state's presentation, while index 2 falls through
    // to the kind's first.
    if (m_state_index < kind->states.size())
        return kind->states[m_state_index].presentation_name;
    // The catalogue changed under the editor: the kind's first presentation. Answered by
    // value, so a caller's earlier answer is not changed by the next caller's.
    return logic::first_presentation_name(*kind);
}

StrDup ObjInterfaceByPlace::shadow_data_id() const
{
    // The shadow goes by the name of the position in use, so it can change when a parent object
    // changes state.
    return m_place ? StrDup(position().name()) : StrDup();
}

const logic::Position& ObjInterfaceByPlace::position() const
{
    if (!m_place)
        return default_position();
    // The place calls back with a parent's id to learn which state that parent is in. A parent
    // that is not found counts as state 0.
    return m_place->position_index_for([this](const std::string& id) {
        const std::shared_ptr<logic::DynamicObj> parent = m_game->dyn_obj(id);
        return parent ? parent->dyn_state_index() : 0;
    });
}

float ObjInterfaceByPlace::animation_cycle_time() const
{
    const auto drawer = m_obj_drawer ? m_obj_drawer->presentation_drawer_curr() : nullptr;
    if (!soft_check(bool(drawer), "m_obj_drawer && m_obj_drawer->presentation_drawer_curr()"))
        return 0.f;
    return presentation_animation_length(*drawer);
}

float ObjInterfaceByPlace::animation_time() const
{
    const auto drawer = m_obj_drawer ? m_obj_drawer->presentation_drawer_curr() : nullptr;
    if (!soft_check(bool(drawer), "m_obj_drawer && m_obj_drawer->presentation_drawer_curr()"))
        return 0.f;
    return presentation_animation_time(*drawer);
}

// Never null, unlike the version for live objects, but it needs m_game to be set.
const logic::ObjsDataManager* ObjInterfaceByPlace::objs_data_manager() const { return &m_game->objs_data_manager(); }

void ObjInterfaceByPlace::next_state()
{
    const std::shared_ptr<logic::ObjData> kind = obj_data();
    if (!kind)
        return;
    // With three states the index runs 0, 1, 2, 0. One left too high by a shrunken kind also
    // returns to 0, and a kind without states stays at 0.
    if (++m_state_index >= kind->states.size())
        m_state_index = 0;
}

} // namespace korvo::game::scene
