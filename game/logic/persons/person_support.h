#pragma once
// The movement parameters of a sliding image and the making of the task list a
// person hands out. The list is read from the level document by a factory that the
// task-list code installs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace korvo::engine {
class XmlDocument;
}
namespace korvo::io {
class OStream;
class IStream;
} // namespace korvo::io

namespace korvo::game::logic {

// How a value slides to its target: acceleration, top speed and the braking
// acceleration, all absolute values.
struct MovementParams {
    float accel_abs = 0.0f;
    float speed_max_abs = 0.0f;
    float back_accel_abs = 0.0f;

    // u8 version 0, then the three floats.
    void save(io::OStream& out) const;
    void load(io::IStream& in);
    friend bool operator==(const MovementParams& a, const MovementParams& b)
    {
        return a.accel_abs == b.accel_abs && a.speed_max_abs == b.speed_max_abs && a.back_accel_abs == b.back_accel_abs;
    }
};

class TaskList;

// The two kinds a person can hand out.
enum class PersonTaskListKind { titles, groups };

// Makes the list of the kind from the node at node_path of the level document
// ("root/level/persons/person_N/task_list"); none when it cannot.
using PersonTaskListFactory = std::function<std::shared_ptr<TaskList>(
    PersonTaskListKind kind, const engine::XmlDocument& document, const std::string& node_path)>;
void set_person_task_list_factory(PersonTaskListFactory factory);
const PersonTaskListFactory& person_task_list_factory();

} // namespace korvo::game::logic
