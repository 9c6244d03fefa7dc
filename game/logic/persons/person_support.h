#pragma once
// What a person's description needs of layers that are not in the tree yet: the
// movement parameters of a sliding image and the task list a person hands out. The
// task list is made through a factory that the task-list code installs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "k/io/object.h"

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

// The task list as a person holds it: a shared object of the saved game whose main
// output group shows a given number of elements at once.
class PersonTaskList : public io::Object {
public:
    virtual void set_output_group_0_size(std::int32_t size) = 0;
};

// The two kinds a person can hand out.
enum class PersonTaskListKind { titles, groups };

// Makes the list of the kind from the node at node_path of the level document
// ("root/level/persons/person_N/task_list"); none when it cannot.
using PersonTaskListFactory = std::function<std::shared_ptr<PersonTaskList>(
    PersonTaskListKind kind, const engine::XmlDocument& document, const std::string& node_path)>;
void set_person_task_list_factory(PersonTaskListFactory factory);
const PersonTaskListFactory& person_task_list_factory();

} // namespace korvo::game::logic
