#pragma once
// The task list's work on the scene: a taken object that completes a task element flies
// to its cell (or into the group renderer that shows the element), an installed part
// flies into its compound object, a group element's items gather round their base
// object, a compound element that finishes appearing gets the items of its missing parts,
// and the mission completes only while nothing on the scene asks to wait.
//
//   DesktopTasks tasks(host);                 // host: the desktop, or a test's stand-in
//   tasks.listen_to(session.packet_sender()); // the task list's elements as they appear
//   if (!tasks.start_take_flight(action)) ... // the object disappears where it stood
#include <memory>

namespace korvo::game::logic {
class Game;
class GameAction;
class GamePacketClient;
class GamePacketSender;
class Obj;
} // namespace korvo::game::logic

namespace korvo::game::scene {
class GameInterface;
} // namespace korvo::game::scene

namespace korvo::game::level {

class Interface;

// What the task list's work is given by the desktop whose scene it plays on.
class DesktopTasksHost {
public:
    virtual ~DesktopTasksHost() = default;
    // The scene the flights and item renderers are made on.
    virtual scene::GameInterface& tasks_scene() = 0;
    virtual logic::Game& tasks_game() = 0;
    // The HUD, whose task list holds the cells taken objects fly to; none without one.
    virtual Interface* tasks_hud() const = 0;
    // A question to the level's subscribers, answered during the send.
    virtual void ask_subscribers(const logic::GameAction& action) = 0;
};

class DesktopTasks {
public:
    explicit DesktopTasks(DesktopTasksHost& host);
    ~DesktopTasks();

    // A taken object that completes an element flies to its cell; true when it does.
    bool start_take_flight(const logic::GameAction& action);
    // The mission may complete only while nothing on the scene or in the task list asks
    // to wait: the scene's subscribers are asked whether they are idle.
    void answer_may_complete_mission(const logic::GameAction& action);
    // An installed part flies into its compound object.
    void start_compound_part_flight(const logic::GameAction& action);
    // A group task element's manager gets the items around its base object; false for
    // any other object.
    bool add_task_group_renderer(const std::shared_ptr<logic::Obj>& obj);
    // The task list's elements as they finish appearing (game_action_task_element_shown).
    void listen_to(logic::GamePacketSender& sender);
    // A compound object's element that has appeared gets the items of its missing parts.
    void on_task_list_element(const logic::GameAction& action);

private:
    DesktopTasksHost& m_host;
    std::unique_ptr<logic::GamePacketClient> m_task_list_packets;
};

} // namespace korvo::game::level
