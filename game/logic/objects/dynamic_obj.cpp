/*
 * Moves an object through its list of states. A click either starts a state change or, on a locked
 * object, tries the mini-game or the key first; start_state_change begins the movement, on_update
 * plays it, and finish_state_change enters the next state. m_disable ties these steps together: it
 * counts the enable(false) calls not yet undone, and clicks change nothing here until it is back
 * at zero. An unlock ends in m_advance_pending, which the next on_update turns into a state
 * change.
 */
#include "game/logic/objects/dynamic_obj.h"

#include "game/logic/level/level_context.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/shape.h"
#include "game/logic/objects/sound.h"
#include "k/factory.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "k/log.h"
#include "k/profiler.h"

namespace korvo::game::logic {

KORVO_REGISTER_FACTORY(korvo::game::logic::DynamicObj);

const DynamicObjData& DynamicObj::dynamic_data() const
{
    // Static because a reference is returned: an object whose data is missing or of another kind
    // gets these defaults after a logged check.
    static const DynamicObjData fallback;
    const ObjData* kind = obj_data();
    auto* dyn = dynamic_cast<const DynamicObjData*>(kind);
    if (!soft_check(dyn != nullptr, "dynamic_cast<const DynamicObjData*>(&data)"))
        return fallback;
    return *dyn;
}

void DynamicObj::set_from_info(const DynObjInfo& info)
{
    set_obj_data_id(info.name);
    m_id = info.id;
    set_states(info.states);
    if (info.locked) {
        m_locked = true;
        m_key_name = info.key_name;
    }
    // Both strings are needed, since on_click and on_update test them together. If the info names
    // a key as well, the mini-game still takes precedence, because on_click looks at it first.
    if (!info.mini_game_type.empty() && !info.mini_game_id.empty()) {
        m_locked = true;
        m_mini_game_type = info.mini_game_type;
        m_mini_game_id = info.mini_game_id;
        m_start_sound = info.start_sound_file_path;
    }
}

void DynamicObj::set_states(std::vector<DynObjStateData> states)
{
    m_states = std::move(states);
    note_change();
    set_position_of_state();
}

void DynamicObj::set_position_of_state()
{
    // With an index outside the list, such as 0 with no states, the current position is left
    // alone.
    if (m_dyn_state_index >= 0 && static_cast<std::size_t>(m_dyn_state_index) < m_states.size())
        set_position(m_states[static_cast<std::size_t>(m_dyn_state_index)].position);
}

bool DynamicObj::is_separate_window_state(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < m_states.size() &&
           m_states[static_cast<std::size_t>(index)].separate_window;
}

void DynamicObj::on_attached()
{
    MaterialObj::on_attached();
    set_position_of_state();
}

std::vector<Position> DynamicObj::all_possible_positions() const
{
    std::vector<Position> positions;
    for (const DynObjStateData& s : m_states)
        positions.push_back(s.position);
    return positions;
}

void DynamicObj::for_each_position(const PositionFunction& f)
{
    if (!f)
        throw std::bad_function_call();
    // The current position is held apart from those of the states, so f has to reach both. If it
    // changed the current one alone, the next set_position_of_state would overwrite the result.
    f(edit_position());
    for (DynObjStateData& s : m_states)
        f(s.position);
}

StrDup DynamicObj::presentation_name_by_kind()
{
    if (m_dyn_state_index >= 0 && static_cast<std::size_t>(m_dyn_state_index) < m_states.size())
        return m_states[static_cast<std::size_t>(m_dyn_state_index)].name;
    return {};
}

void DynamicObj::enable(bool on)
{
    ProfileScope scope("DynamicObj::enable()");
    // Calls nest: two enable(false) bring the counter from 0 to 2, one enable(true) leaves the
    // object disabled at 1, and the second brings it to 0 and sends the packet.
    m_disable += on ? -1 : 1;
    soft_check(m_disable >= 0, "m_disable >= 0");
    if (m_disable == 0 && game())
        game()->send_action(GameAction(game_action_dyn_obj_enabled,
                                       std::make_shared<GameActionData_DynObj>(
                                           std::dynamic_pointer_cast<DynamicObj>(game()->shared_obj(*this)))));
}

bool DynamicObj::is_final_state() const
{
    // While mode() is not 0 no state is final, so the last state wraps round to the first even
    // without states_cyclic.
    const bool editor = game() && game()->mode() != 0;
    return !editor && !m_states.empty() && static_cast<std::size_t>(m_dyn_state_index) + 1 == m_states.size() &&
           !dynamic_data().states_cyclic;
}

bool DynamicObj::on_click()
{
    // The base class sees the click first, even on a disabled object; its answer is returned
    // wherever this method makes no use of the click.
    const bool result = MaterialObj::on_click();
    if (m_disable != 0)
        return result;
    LevelContext* g = game();
    if (dynamic_data().change_state_only_if_no_child && g && !g->child_objs(m_id).empty())
        return result;
    if (m_locked) {
        // Out of a level there is no inventory to take the key from and no host for the
        // mini-game: the object stays locked (MaterialObj::on_click has logged it).
        if (!g)
            return result;
        if (!m_mini_game_type.empty() && !m_mini_game_id.empty()) {
            // The result may arrive after the object has gone, so the callback holds a weak
            // reference and does not extend its life. raw is used for comparison alone: an empty
            // me locks to null, which never equals it.
            std::weak_ptr<DynamicObj> me = std::dynamic_pointer_cast<DynamicObj>(g->shared_obj(*this));
            DynamicObj* raw = this;
            g->send_action(GameAction(game_action_run_mini_game,
                                      std::make_shared<GameActionRunMiniGame>(
                                          m_mini_game_type, m_mini_game_id, [me, raw](bool won) {
                                              if (std::shared_ptr<DynamicObj> obj = me.lock(); obj.get() == raw)
                                                  obj->on_mini_game_complete(won);
                                          })));
            if (!m_start_sound.empty())
                g->sound().play_sound_file(m_start_sound, false, true);
            return true;
        }
        // Reached when no mini-game is set. If the inventory does not yield the key, the object
        // stays locked.
        if (g->inventory_take(StrDup(m_key_name))) {
            unlock();
            return true;
        }
        return result;
    }
    // A click on the object does not leave a separate window state; on_click_outside and
    // leave_separate_window do that.
    if (!is_separate_window_state(m_dyn_state_index)) {
        start_state_change();
        return true;
    }
    return result;
}

void DynamicObj::on_mini_game_complete(bool won)
{
    if (won)
        unlock();
    // Lets on_update ask for the mini-game again if the object is still locked after a loss.
    m_mini_game_requested = false;
}

void DynamicObj::unlock()
{
    m_locked = false;
    // Keeps the object from being clicked while the unlock is under way; on_unlocked gives this
    // back.
    enable(false);
    LevelContext* g = game();
    if (!g)
        return;
    std::weak_ptr<DynamicObj> me = std::dynamic_pointer_cast<DynamicObj>(g->shared_obj(*this));
    DynamicObj* raw = this;
    auto data = std::make_shared<GameActionDynObjUnlock>(*this, [me, raw] {
        if (std::shared_ptr<DynamicObj> obj = me.lock(); obj.get() == raw)
            obj->on_unlocked();
    });
    g->send_action(GameAction(game_action_dyn_obj_unlock, data));
    // Read after sending, because on_unlocked may already have run inside send_action. Setting the
    // flag after that would make a later load complete the same unlock again.
    if (!data->done)
        m_unlock_pending = true;
}

void DynamicObj::on_unlocked()
{
    enable(true);
    // The change itself waits for on_update. The enable(true) above has to come first, since
    // start_state_change refuses a disabled object.
    m_advance_pending = true;
    m_unlock_pending = false;
}

void DynamicObj::start_state_change()
{
    if (is_final_state())
        return;
    if (!soft_check(is_enable(), "is_enable()"))
        return;
    // Blocks further clicks during the movement; finish_state_change undoes it.
    enable(false);
    const KeyFrames* keys = nullptr;
    // The key frames belong to the state being left. With no states or no key frames, the next
    // state is entered at once.
    if (static_cast<std::size_t>(m_dyn_state_index) < m_states.size())
        keys = &m_states[static_cast<std::size_t>(m_dyn_state_index)].movement;
    if (!keys || keys->empty()) {
        finish_state_change();
        return;
    }
    // Phase 2 is the one on_update plays; finish_state_change sets it back to 0.
    m_move_phase = 2;
    m_interpolators.set_keys(*keys);
    m_interpolators.set_time(0.0f);
}

void DynamicObj::on_click_outside()
{
    if (is_separate_window_state(m_dyn_state_index) && is_enable())
        start_state_change();
}

// Enters the next state at once, without the key frames that on_click_outside would play through
// start_state_change.
void DynamicObj::leave_separate_window()
{
    if (!is_separate_window_state(m_dyn_state_index))
        return;
    enable(false); // finish_state_change enables it again
    finish_state_change();
}

void DynamicObj::finish_state_change()
{
    if (is_final_state())
        return;
    LevelContext* g = game();
    const int left = m_dyn_state_index;
    // The window of the old state is given up before the index moves, so a following state with a
    // window of its own can set it anew below.
    if (is_separate_window_state(left)) {
        if (g)
            g->reset_dyn_obj_in_separate_window(*this);
        if (shape())
            shape()->reset();
    }
    // With three states the index runs 0, 1, 2 and back to 0. An empty list keeps it at 0 and
    // avoids a division by zero.
    m_dyn_state_index = m_states.empty() ? 0 : (m_dyn_state_index + 1) % static_cast<int>(m_states.size());
    note_change();
    m_move_phase = 0;
    // Balances the enable(false) that callers make before this method. The final state test has to
    // follow the index change; its extra enable(false) then keeps clicks from advancing the
    // object.
    enable(true);
    if (is_final_state())
        enable(false);
    set_position_of_state();
    if (!g || m_states.empty())
        return;
    std::shared_ptr<DynamicObj> me = g->dyn_obj(m_id);
    if (is_separate_window_state(m_dyn_state_index) && me)
        g->set_dyn_obj_in_separate_window(*me);
    // Sent after index and position have changed, so receivers find the object in its new state;
    // the packet names the state left and the state entered.
    g->send_action(GameAction(game_action_dyn_obj_change_state,
                              std::make_shared<GameActionData_DynObjChangeState>(
                                  me, m_states[static_cast<std::size_t>(left) % m_states.size()],
                                  m_states[static_cast<std::size_t>(m_dyn_state_index)])));
    g->on_dyn_obj_state_changed(*this);
}

void DynamicObj::on_update(float dt)
{
    ProfileScope scope("DynamicObj::on_update()");
    MaterialObj::on_update(dt);
    LevelContext* g = game();
    if (!g)
        return;
    if (m_advance_pending) {
        // Cleared before the change starts, so one unlock leads to one state change.
        m_advance_pending = false;
        start_state_change();
    }
    if (m_move_phase == 2) {
        // Tested before stepping, so the update that reaches the end still applies its values and
        // the state changes on the following one.
        if (m_interpolators.is_finished()) {
            finish_state_change();
        } else {
            m_interpolators.update(dt);
            // A channel without key frames leaves its part of the position as it is.
            if (!m_interpolators.positions_empty())
                edit_position().point = m_interpolators.values();
            if (!m_interpolators.angles_empty())
                edit_position().image_box.set_angle(m_interpolators.angle());
            if (!m_interpolators.alphas_empty())
                edit_position().image_box.alpha_factor = m_interpolators.alpha();
        }
    }
    if (m_disable == 0 && !is_separate_window_state(m_dyn_state_index) && g->is_obj_of_dyn_obj_in_separate_window(*this) &&
        g->obj_at_cursor().get() == this) {
        // The lock decides first. Otherwise the cursor depends on the next state, found with the
        // same wrap-around as in finish_state_change.
        if (m_locked)
            g->set_cursor_name("dyn_obj_locked");
        else if (!m_states.empty() &&
                 is_separate_window_state((m_dyn_state_index + 1) % static_cast<int>(m_states.size())))
            g->set_cursor_name("dyn_obj_change_to_separate_window");
        else
            g->set_cursor_name("dyn_obj_change");
    }
    // m_mini_game_requested holds this to one request until on_mini_game_complete clears it.
    if (!m_mini_game_requested && m_disable == 0 && m_locked && !m_mini_game_type.empty() && !m_mini_game_id.empty()) {
        m_mini_game_requested = true;
        g->send_action(GameAction(game_action_load_mini_game,
                                  std::make_shared<GameActionLoadMiniGame>(m_mini_game_type, m_mini_game_id, 1)));
    }
}

void DynamicObj::save(io::OStream& out) const
{
    MaterialObj::save(out);
    io::write_version(out, record_version);
    out << m_id;
    io::write_count(out, m_states.size());
    for (const DynObjStateData& s : m_states)
        s.save(out);
    // The full counter is saved, not a yes or no, so nested disables can be undone one by one
    // after loading.
    out << static_cast<std::int32_t>(m_dyn_state_index) << static_cast<std::int32_t>(m_disable);
    out.write_byte(m_locked ? 1 : 0);
    out << static_cast<std::int32_t>(m_move_phase);
    out << m_key_name << m_mini_game_type << m_mini_game_id << m_start_sound;
    m_interpolators.save(out);
    out.write_byte(m_advance_pending ? 1 : 0);
    out.write_byte(m_unlock_pending ? 1 : 0);
}

void DynamicObj::load(io::IStream& in)
{
    MaterialObj::load(in);
    std::uint8_t version = 0;
    in.read_byte(version);
    in >> m_id;
    m_states.clear();
    std::int32_t count = 0;
    if (io::read_count(in, count, 1 + position_record_min_bytes)) {
        m_states.reserve(static_cast<std::size_t>(count < 1024 ? count : 1024)); // a damaged count is not trusted further
        for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
            m_states.emplace_back();
            m_states.back().load(in);
        }
    }
    std::int32_t state = 0, disable = 0, phase = 0;
    std::uint8_t locked = 0;
    if (version >= 1) {
        in >> state >> disable;
        in.read_byte(locked);
        in >> phase;
    } else {
        // A version 0 record has an extra byte that is skipped, puts the phase before the state,
        // and holds an enabled flag where later ones have the counter: a set flag becomes 0, a
        // clear one becomes 1.
        std::uint8_t dropped = 0, enabled = 0;
        in.read_byte(dropped);
        in >> phase >> state;
        in.read_byte(enabled);
        in.read_byte(locked);
        disable = enabled != 0 ? 0 : 1;
    }
    m_dyn_state_index = state;
    m_disable = disable;
    m_locked = locked != 0;
    m_move_phase = phase;
    in >> m_key_name >> m_mini_game_type >> m_mini_game_id;
    if (version >= 2) {
        in >> m_start_sound;
        keep_saved_data_path(m_start_sound, "start sound");
    }
    m_interpolators.load(in);
    std::uint8_t advance = 0, unlock_pending = 0;
    in.read_byte(advance);
    in.read_byte(unlock_pending);
    m_advance_pending = advance != 0;
    m_unlock_pending = unlock_pending != 0;
    if (m_states.empty() || m_dyn_state_index < 0 || static_cast<std::size_t>(m_dyn_state_index) >= m_states.size())
        m_dyn_state_index = 0; // a state outside the list cannot be shown
    // The enable(false) made by unlock is part of the saved m_disable, but the callback that would
    // undo it is not saved. The steps of on_unlocked are therefore done here, and the next
    // on_update starts the state change.
    if (m_unlock_pending) {
        // The unlock effect was under way when the game was saved: complete it.
        enable(true);
        m_advance_pending = true;
        m_unlock_pending = false;
    }
}

} // namespace korvo::game::logic
