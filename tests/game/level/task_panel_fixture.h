#pragma once
// A level's HUD over a game assembled by hand, for the task list's panels: the skin gives
// the panel's grid, the packets go through a sender of the test's own, and the host
// answers as a level on top of the screen stack.
#include "engine/button_fixture.h"
#include "game/level/hud/interface.h"
#include "game/level/hud/task_list_interface.h"
#include "game/logic/game/game.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"

#include <map>
#include <memory>
#include <string>

namespace korvo::test {

struct TaskPanelHost : game::level::InterfaceHost {
    explicit TaskPanelHost(engine::Control& c) : parent(c) {}
    engine::Control& control() override { return parent; }
    game::logic::Game& game() override { return *current; }
    std::string level_id() const override { return "study"; }
    float play_time() const override { return 0.0f; }
    int level_score() const override { return 0; }
    math::Point2<int> cursor_pos() const override { return cursor; }
    bool game_paused() const override { return false; }
    bool may_leave_level() const override { return true; }
    bool owner_screen_on_top() const override { return true; }
    void send_packet(const game::logic::GameAction& action) override { ++sent[action.id()]; }
    void show_tip_on_objs(const game::logic::TipActions&) override { ++tips_shown; }
    void show_tip_not_available() override { ++tip_refusals; }
    void save_if_in_progress() override {}
    void confirm_restart() override {}

    engine::Control& parent;
    game::logic::Game first_game;
    game::logic::Game* current = &first_game;
    math::Point2<int> cursor{-100, -100};
    std::map<int, int> sent;
    int tips_shown = 0, tip_refusals = 0;
};

// The HUD's buttons and a task list of one column: 5 rows of 40 with gaps of 10 from
// (100, 50), 300 high; the layout of each test's own skin text replaces it.
inline std::string task_panel_skin(const std::string& tasks_list)
{
    return "<menu><game><interface position=\"0;700\">"
           "<menu dimensions=\"20;20\" position=\"0;0\"/><campaign dimensions=\"20;20\" position=\"30;0\"/>"
           "<restart dimensions=\"20;20\" position=\"60;0\"/><close_dyn_obj dimensions=\"20;20\"/>"
           "<task_element_dialog dimensions=\"20;20\" position=\"80;0\"/>"
           "<tasks_list appear_alpha_speed=\"255\">" +
           tasks_list + "</tasks_list></interface></game></menu>";
}

inline const char* const one_column_layout =
    "<joining acceleration=\"100000\" speed_max=\"100000\" back_acceleration=\"100000\"/>"
    "<task_list_common_params position=\"100;50\" dimensions=\"200;300\" rows_num=\"5\" cols_num=\"1\" "
    "element_ly_type=\"const\" element_ly_const=\"40\" elements_col_placing_type=\"with_interval\" "
    "elements_interval_y=\"10\"/>";

class TaskPanel : public ButtonScreen {
protected:
    void make_hud(const std::string& tasks_list = one_column_layout, const std::string& texts = {})
    {
        root().set_dimensions({1024, 768});
        make_skin(task_panel_skin(tasks_list), texts.empty() ? "<menu/>" : texts);
        hud = std::make_unique<game::level::Interface>(host, &sender);
    }
    game::level::TaskListInterface& panel() { return hud->task_list_interface(); }
    // The game's list: set in the game (which announces it) and told to the HUD.
    template <class List>
    std::shared_ptr<List> install(std::shared_ptr<List> list, std::int32_t capacity = 100)
    {
        list->set_output_group_0_size(capacity);
        host.game().set_task_list(list, false);
        panel().on_task_list_set();
        return list;
    }
    void run(float seconds, float dt = 0.01f)
    {
        for (float t = 0.0f; t < seconds - 1e-6f; t += dt)
            hud->update_panels(dt);
    }

    game::logic::GamePacketSender sender;
    TaskPanelHost host{root()};
    std::unique_ptr<game::level::Interface> hud;
};

} // namespace korvo::test
