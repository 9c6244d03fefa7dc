/*
 * Gives placed objects their click and per-frame behaviour, their saved form, and their creation
 * from a place record. Creation sets an object up completely from its kind's data before handing
 * it to the game. After that, a click changes state or starts a timed animation, and the per-frame
 * update ends that animation, may create a further object through the same creation path, and
 * picks the cursor. Save and load mirror each other field by field, base class part first, so a
 * change to one needs the same change in the other.
 */
#include "game/logic/objects/kinds.h"

#include "game/logic/data/objs_data_manager.h"
#include "game/logic/level/level_context.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/level/dyn_obj_info.h"
#include "game/logic/level/record_io.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/objects/ptr_record.h"
#include "k/factory.h"
#include "k/io/shared.h"
#include "k/io/str_dup_io.h"
#include "k/io/stream.h"
#include "k/log.h"

namespace korvo::game::logic {

KORVO_REGISTER_FACTORY(korvo::game::logic::StaticObj);
KORVO_REGISTER_FACTORY(korvo::game::logic::AnimatedObj);
KORVO_REGISTER_FACTORY(korvo::game::logic::CompoundObj);

// ---- StaticObj ------------------------------------------------------------------------------

void StaticObj::save(io::OStream& out) const
{
    MaterialObj::save(out);
    io::write_version(out, 0);
}

void StaticObj::load(io::IStream& in)
{
    // The version byte is read but not used for a decision; it still has to be consumed, or the
    // next read from the stream would start one byte early.
    MaterialObj::load(in);
    std::uint8_t version = 0;
    in.read_byte(version);
}

// ---- AnimatedObj ----------------------------------------------------------------------------

void AnimatedObj::set_steps(const AnimatedObjStates& steps)
{
    m_steps = steps;
    // A start index outside the list falls back to the first step. With no steps at all, 0 is
    // still out of range, and current_step() answers null for it.
    if (m_steps.current < 0 || static_cast<std::size_t>(m_steps.current) >= m_steps.states.size())
        m_steps.current = 0;
    // One entry per step, at the same index as the step; can_animate() and on_update() rely on
    // this pairing.
    m_new_objs.assign(m_steps.states.size(), NewObj{});
}

const AnimatedObjState* AnimatedObj::current_step() const
{
    if (m_steps.current < 0 || static_cast<std::size_t>(m_steps.current) >= m_steps.states.size())
        return nullptr;
    return &m_steps.states[static_cast<std::size_t>(m_steps.current)];
}

void AnimatedObj::on_attached()
{
    MaterialObj::on_attached();
    if (const AnimatedObjState* step = current_step())
        m_step_presentation = step->presentation_name;
    note_change();
}

bool AnimatedObj::can_animate() const
{
    const AnimatedObjState* step = current_step();
    if (!step)
        return false;
    // Under this limitation the object cannot be used while the thing created by the step before
    // the current one still exists. The link is weak, so it expires by itself once nobody owns
    // that object.
    if (m_limitation == limitation_disable_parent && !m_new_objs.empty()) {
        const std::size_t n = m_new_objs.size();
        // Adding n before subtracting keeps the unsigned value from wrapping below zero: with 3
        // steps, current 0 gives (0 + 3 - 1) % 3 = 2, and current 2 gives 1.
        const std::size_t previous = (static_cast<std::size_t>(m_steps.current) + n - 1) % n;
        if (!m_new_objs[previous].obj.expired())
            return false;
    }
    return !step->animation_file_name.empty();
}

bool AnimatedObj::on_click()
{
    const bool result = MaterialObj::on_click();
    if (!can_animate())
        return result;
    const AnimatedObjState& step = *current_step();
    // The object's own picture is emptied for the length of the animation; on_update() sets the
    // next step's picture when the time is up.
    m_step_presentation = StrDup();
    note_change();
    game()->send_action(GameAction(game_action_animation, std::make_shared<GameActionAnimation>(
                                                              step.animation_file_name, position(), step.animation_time)));
    m_animating = true;
    // An absolute play time, not a remaining one: a click at 12.0 with an animation of 1.5 ends in
    // the first update at 13.5 or later.
    m_animation_end = game()->play_time() + step.animation_time;
    return true;
}

void AnimatedObj::on_update(float dt)
{
    MaterialObj::on_update(dt);
    LevelContext* g = game();
    if (!g)
        return;
    if (m_animating && g->play_time() >= m_animation_end) {
        m_animating = false;
        // Step and index are taken before advance() below, since the new object belongs to the
        // step whose animation has just ended.
        const AnimatedObjState* step = current_step();
        const std::size_t index = static_cast<std::size_t>(m_steps.current);
        // The count lets a step create its object only once, even if the step becomes current
        // again after that object is gone.
        if (step && !step->obj_new_name.empty() && index < m_new_objs.size() && m_new_objs[index].count == 0) {
            Position new_position = position();
            new_position.set_level(position().level() + 1);
            // The step holds an offset from this object, not a place: at (100, 40) on level 3, a
            // delta of (0, -10) puts the new object at (100, 30) on level 4.
            new_position.point = new_position.point + step->obj_new_position_delta;
            soft_check(new_position.level() == position().level() + 1,
                       "obj_new_position.level() == position().level() + 1");
            g->raise_levels_above(position().level());
            ObjPlaceData data;
            data.obj_name = step->obj_new_name;
            data.point = new_position.point; // the new object's place is where it appears
            data.positions.push_back(new_position);
            data.flag = 0;
            data.number = -1;
            const int limitation = step->limitation;
            std::shared_ptr<MaterialObj> created = create_obj_by_place_data(*g, data);
            // A failed creation leaves an empty link but is counted too, so it is not tried again;
            // an empty link counts as expired and blocks no click.
            m_new_objs[index].obj = created;
            ++m_new_objs[index].count;
            // Stays in force until another step creates an object; steps that create nothing leave
            // it as it is.
            m_limitation = limitation;
        }
        m_steps.advance();
        if (const AnimatedObjState* next = current_step())
            m_step_presentation = next->presentation_name;
        note_change();
    }
    if (can_animate() && g->obj_at_cursor().get() == this)
        g->set_cursor_name("animated_obj_change");
}

void AnimatedObj::save(io::OStream& out) const
{
    MaterialObj::save(out);
    io::write_version(out, 0);
    out << m_step_presentation;
    m_steps.write(out);
    io::write_count(out, m_new_objs.size());
    for (const NewObj& n : m_new_objs) {
        // An object that is already gone is written as a null pointer, while its count is kept, so
        // a loaded game does not create it a second time.
        write_ptr_often_empty(out, n.obj.lock());
        out << n.count;
    }
    out.write_byte(m_animating ? 1 : 0);
    out << m_animation_end << static_cast<std::int32_t>(m_limitation);
}

void AnimatedObj::load(io::IStream& in)
{
    MaterialObj::load(in);
    std::uint8_t version = 0;
    in.read_byte(version);
    rec::get_str_dup(in, m_step_presentation);
    // Has to be read before the resize below, which takes its length from the loaded steps:
    // surplus entries are dropped, and missing ones are added with no object and a count of 0.
    m_steps.read(in);
    m_new_objs.clear();
    std::int32_t count = 0;
    if (io::read_count(in, count, 16)) {
        for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
            NewObj n;
            io::read_ptr(in, n.obj);
            in >> n.count;
            m_new_objs.push_back(n);
        }
    }
    // One entry per step, whatever the record held.
    m_new_objs.resize(m_steps.states.size());
    std::uint8_t animating = 0;
    in.read_byte(animating);
    m_animating = animating != 0;
    std::int32_t limitation = 0;
    in >> m_animation_end >> limitation;
    m_limitation = limitation;
}

// ---- CompoundObj ----------------------------------------------------------------------------

void CompoundObj::set_compound_data(const CompoundObjData& data)
{
    // The object starts with the first picture, and each part then brings the picture to show once
    // its item has been attached, in the order of the data.
    m_compound_presentation = data.first_presentation_id;
    note_change();
    m_parts.clear();
    for (const CompoundState& s : data.compound_states)
        m_parts.emplace_back(s.item_obj_name, s.presentation_id);
}

bool CompoundObj::on_click()
{
    const bool result = MaterialObj::on_click();
    if (m_parts.empty())
        return result;
    // Parts are attached strictly in order, as only the front one is asked for. If the item cannot
    // be taken, nothing changes and the base class's answer stands.
    if (!game()->inventory_take(m_parts.front().first))
        return result;
    // Copied out before the erase, which removes the front part together with its picture name.
    m_compound_presentation = m_parts.front().second;
    note_change();
    m_parts.erase(m_parts.begin());
    // Sent last, so that whoever handles the action finds the new picture and the shortened list
    // of parts.
    game()->send_action(
        GameAction(game_action_compound_obj_changed, std::make_shared<GameActionCompoundObjChanged>(*this)));
    return true;
}

void CompoundObj::on_update(float dt)
{
    MaterialObj::on_update(dt);
    LevelContext* g = game();
    if (!g || m_parts.empty() || !g->is_obj_of_dyn_obj_in_separate_window(*this))
        return;
    const StrDup needed = m_parts.front().first;
    // Only looks for the item by name; it is taken by the click, not by hovering.
    if (!g->names_contain(needed) || g->obj_at_cursor().get() != this)
        return;
    const StrDup candle = g->settings().candle_item_name;
    // The test for an empty setting keeps a part with an empty item name from matching an unset
    // candle name.
    g->set_cursor_name(!candle.empty() && needed == candle ? "candle" : "attach");
}

void CompoundObj::save(io::OStream& out) const
{
    MaterialObj::save(out);
    io::write_version(out, 0);
    io::write_count(out, m_parts.size());
    for (const Part& p : m_parts)
        out << p.first << p.second;
    out << m_compound_presentation;
}

void CompoundObj::load(io::IStream& in)
{
    MaterialObj::load(in);
    std::uint8_t version = 0;
    in.read_byte(version);
    m_parts.clear();
    std::int32_t count = 0;
    if (io::read_count(in, count, 8)) {
        for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
            Part p;
            rec::get_str_dup(in, p.first);
            rec::get_str_dup(in, p.second);
            // A part goes in only when both of its names were read, so a record that breaks off
            // leaves no half-filled part at the end.
            if (!in.fail())
                m_parts.push_back(p);
        }
    }
    rec::get_str_dup(in, m_compound_presentation);
}

// ---- creation -------------------------------------------------------------------------------

std::shared_ptr<MaterialObj> create_obj_from_place_data(LevelContext& game, const ObjPlaceData& data)
{
    if (!soft_check(!data.positions.empty(), "!positions.empty()"))
        return {};
    const std::shared_ptr<ObjData> kind = game.objs_data_manager().obj_data(data.obj_name);
    if (!soft_check(static_cast<bool>(kind), "obj_data"))
        return {};
    std::shared_ptr<MaterialObj> obj;
    switch (kind->kind) {
    case obj_kind_static:
        obj = std::make_shared<StaticObj>();
        break;
    case obj_kind_animated: {
        auto animated = std::make_shared<AnimatedObj>();
        // If the data is not of the type its kind value announces, the object is still created,
        // but without steps, and so it cannot animate.
        if (auto* d = dynamic_cast<const AnimatedObjData*>(kind.get()))
            animated->set_steps(d->animated_states);
        obj = animated;
        break;
    }
    case obj_kind_compound: {
        auto compound = std::make_shared<CompoundObj>();
        if (auto* d = dynamic_cast<const CompoundObjData*>(kind.get()))
            compound->set_compound_data(*d);
        obj = compound;
        break;
    }
    // Any other kind, dynamic ones included, ends here before anything has been added to the game.
    default:
        soft_check_failed("obj_data->kind != obj_kind_dynamic");
        return {};
    }
    obj->set_obj_data_id(kind->name);
    obj->set_from_place_data(data, &game);
    set_light_on(*obj, data.flag != 0);
    // Added only after its id, place and light are set, so the game never receives a half-prepared
    // object.
    game.add_obj(obj);
    return obj;
}

std::shared_ptr<DynamicObj> create_dyn_obj(LevelContext& game, const DynObjInfo& info)
{
    auto obj = std::make_shared<DynamicObj>();
    // Filled from the record before it is added, in the same order as for the other kinds.
    obj->set_from_info(info);
    game.add_obj(obj);
    return obj;
}

} // namespace korvo::game::logic
