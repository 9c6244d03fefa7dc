#pragma once
// A Game as the level objects of the bonus and reaction tests see it: the screen's
// side (packets first, then a record of every action), a mission, and a task list
// whose elements are served by the objects the test names. A frame runs the steps
// of the Game's update that these objects take part in.
#include <map>
#include <memory>
#include <vector>

#include "game/logic/game/game.h"
#include "game/logic/objects/kinds.h"
#include "game/logic/tasklist/mission.h"
#include "game/logic/tasklist/task_list.h"

namespace korvo::test {

using namespace korvo::game::logic;

// n elements; an element is finished by taking an object that serves it while shown.
class ServedTaskList : public TaskList {
public:
    explicit ServedTaskList(std::uint32_t n) : TaskList(task_list_type_images), m_n(n) {}

    void serve(const MaterialObj& obj, std::uint32_t element) { m_served[&obj].push_back(element); }

    std::uint32_t elements_num() const override { return m_n; }
    int element_objs_num(std::uint32_t element_index) const override { return element_expired(element_index) ? 0 : 1; }
    std::shared_ptr<TaskElementBase> element_data(std::uint32_t) const override { return {}; }
    ConditionsChecker* element_availability_stats(std::uint32_t) override { return nullptr; }
    std::vector<std::uint32_t> elements_for_obj(const MaterialObj& obj) const override
    {
        std::vector<std::uint32_t> shown;
        auto it = m_served.find(&obj);
        if (it == m_served.end())
            return shown;
        for (int group = 2; group >= 0; --group)
            for (std::uint32_t e : output_group(static_cast<std::uint32_t>(group)))
                for (std::uint32_t s : it->second)
                    if (s == e)
                        shown.push_back(e);
        return shown;
    }
    int on_obj_taken(const MaterialObj& obj) override
    {
        const std::vector<std::uint32_t> shown = elements_for_obj(obj);
        return shown.empty() ? task_element_id_none : static_cast<int>(shown.front());
    }
    StrDup element_id(std::uint32_t) const override { return {}; }

private:
    std::uint32_t m_n;
    std::map<const MaterialObj*, std::vector<std::uint32_t>> m_served;
};

class LevelObjectsFixture {
public:
    LevelObjectsFixture()
    {
        game.set_action_handler([this](const GameAction& action) {
            if (auto* asked = action.data<GameActionData_GamePacketSender>()) {
                if (give_sender)
                    asked->sender = sender;
                return;
            }
            sender->send(action);
            actions.push_back(action);
        });
        game.set_mission(mission);
    }

    // Installs a task list of n elements.
    std::shared_ptr<ServedTaskList> set_task_list(std::uint32_t n)
    {
        auto list = std::make_shared<ServedTaskList>(n);
        game.set_task_list(list, false);
        return list;
    }
    std::shared_ptr<StaticObj> add_obj()
    {
        auto obj = std::make_shared<StaticObj>();
        game.add_obj(obj);
        return obj;
    }

    // Play time, every object's update, the mission's check, the removal pass.
    void frame(float dt)
    {
        game.set_play_time(game.play_time() + dt);
        for (std::size_t i = 0; i < game.objs().size(); ++i) {
            const Game::ObjPtr obj = game.objs()[i];
            obj->on_update(dt);
        }
        mission->on_update();
        game.remove_expired_objs();
    }
    // A packet from the screen's side (no record).
    void send_packet(int id, std::shared_ptr<GameActionData> data = {}) { sender->send(GameAction(id, data)); }

    int count(int id) const
    {
        int n = 0;
        for (const GameAction& a : actions)
            n += a.id() == id ? 1 : 0;
        return n;
    }
    const GameAction* last(int id) const
    {
        for (auto it = actions.rbegin(); it != actions.rend(); ++it)
            if (it->id() == id)
                return &*it;
        return nullptr;
    }
    template <class T>
    std::size_t objs_of() const
    {
        std::size_t n = 0;
        for (const Game::ObjPtr& obj : game.objs())
            n += dynamic_cast<const T*>(obj.get()) ? 1 : 0;
        return n;
    }

    std::shared_ptr<GamePacketSender> sender = std::make_shared<GamePacketSender>();
    std::vector<GameAction> actions;
    bool give_sender = true;
    std::shared_ptr<Mission> mission = std::make_shared<Mission>();
    Game game; // last: it goes first, while the sender still exists
};

} // namespace korvo::test
