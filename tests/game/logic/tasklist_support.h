#pragma once
// A level with a few objects of titled kinds and a task list installed in it, and a
// record of the packets the list sends.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/logic/data/presentation_data.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "game/logic/tasks/task_analysis.h"
#include "support/objects_game_double.h"

namespace korvo::test {

struct TaskListLevel {
    TaskListLevel()
    {
        listener.set_sender(g.sender.get());
        for (int id : {45, 46, 47})
            listener.subscribe(id, [this, id](const GameAction& a) {
                if (id == 47)
                    packets.emplace_back(id, static_cast<int>(a.data<GameActionData_TaskElementIndex>()->value));
                else
                    packets.emplace_back(id, a.data<GameActionData_EraseFromTask>()->element_index);
            });
    }

    // A kind whose one presentation has the title "t/<name>" and the keys given.
    std::shared_ptr<StaticObj> add_titled(const std::string& name, math::Point2F at, const std::vector<std::string>& keys = {})
    {
        if (!g.data->presentations.count(Name(name + "0"))) {
            auto p = g.add_presentation(name + "0");
            p->title_key = Name("t/" + name);
            for (const std::string& k : keys)
                p->keys.add(k);
            g.add_kind(name, {name + "0"});
        }
        return g.add_static(name, at);
    }

    static std::shared_ptr<TaskElementObjByTitle> by_title(const std::string& name)
    {
        auto e = make_title_task_element("t/" + name);
        e->id = Name(name);
        return e;
    }

    // Packets with the given id, in order: the element (45, 46) or the group (47).
    std::vector<int> of(int id) const
    {
        std::vector<int> out;
        for (const auto& [pid, value] : packets)
            if (pid == id)
                out.push_back(value);
        return out;
    }

    GameDouble g;
    GamePacketClient listener;
    std::vector<std::pair<int, int>> packets;
};

} // namespace korvo::test
