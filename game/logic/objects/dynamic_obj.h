#pragma once
// A material object that goes through states of its own (a drawer that opens, a
// cupboard that opens into a close-up window), may be locked, and carries children
// whose positions follow its state.
#include <memory>
#include <string>
#include <vector>

#include "game/logic/level/dyn_obj_info.h"
#include "game/logic/level/key_frames.h"
#include "game/logic/objects/material_obj.h"

namespace korvo::game::logic {

class DynamicObjData;

class DynamicObj : public MaterialObj {
public:
    static constexpr std::uint8_t record_version = 2;

    DynamicObj() = default;
    DynamicObj(const DynamicObj&) = default;

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    void on_update(float dt) override;
    void on_attached() override;
    bool on_click() override;
    std::vector<Position> all_possible_positions() const override;
    void for_each_position(const PositionFunction& f) override;
    StrDup presentation_name_by_kind() override;

    // Set-up from the marking's record.
    void set_from_info(const DynObjInfo& info);
    void set_id(std::string id) { m_id = std::move(id); }
    void set_states(std::vector<DynObjStateData> states);

    const std::string& id() const { return m_id; }
    const std::vector<DynObjStateData>& states() const { return m_states; }
    int dyn_state_index() const { return m_dyn_state_index; }
    int disable_count() const { return m_disable; }
    bool locked() const { return m_locked; }
    int move_phase() const { return m_move_phase; }
    const std::string& key_name() const { return m_key_name; }
    const std::string& mini_game_type() const { return m_mini_game_type; }
    const std::string& mini_game_id() const { return m_mini_game_id; }
    const std::string& start_sound() const { return m_start_sound; }
    bool advance_pending() const { return m_advance_pending; }
    bool unlock_pending() const { return m_unlock_pending; }
    const InterpolatorsManager& interpolators() const { return m_interpolators; }

    // The kind's record; a kind of another class logs and gives a default one.
    const DynamicObjData& dynamic_data() const;

    void enable(bool on);
    bool is_enable() const { return m_disable == 0; }
    bool is_final_state() const;
    void start_state_change();
    // A click beside the separate window this object shows: it goes on to its next
    // state, which leaves the window.
    void on_click_outside();
    // Another object opens a window: this one leaves its own at once.
    void leave_separate_window();
    void finish_state_change();
    void unlock();
    void on_unlocked();
    void on_mini_game_complete(bool won);

private:
    bool is_separate_window_state(int index) const;
    void set_position_of_state();

    std::string m_id;
    std::vector<DynObjStateData> m_states;
    int m_dyn_state_index = 0;
    int m_disable = 0;
    bool m_locked = false;
    int m_move_phase = 0;
    std::string m_key_name;
    std::string m_mini_game_type;
    std::string m_mini_game_id;
    std::string m_start_sound;
    InterpolatorsManager m_interpolators;
    bool m_advance_pending = false;
    bool m_unlock_pending = false;
    bool m_mini_game_requested = false;
};

} // namespace korvo::game::logic
