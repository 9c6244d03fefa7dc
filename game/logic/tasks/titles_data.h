#pragma once
// The data of the search-by-titles generator: its task elements as the level
// description, the saved game and the catalogue see them. The generator class itself
// holds the element list and calls these; the persons' task lists of the level logic
// read their elements with fill_task_elements as well.
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/level/place.h"
#include "game/logic/tasks/task_element.h"

#include <string>
#include <vector>

namespace korvo::engine {
class XmlDocument;
}
namespace korvo::io {
class OStream;
class IStream;
} // namespace korvo::io

namespace korvo::game::logic {

using TaskElements = std::vector<TaskElementPtr>;

// Clears elements, then, when the node exists: title elements from the texts of
// "obj0", "obj1", ... (up to the first missing number), then from the "title_key" of
// every plain "obj" child (one without it adds nothing), then every "task_element"
// child made by the task-element factory (one that makes none logs "task_element").
void fill_task_elements(const engine::XmlDocument& document, const std::string& node_path, TaskElements& elements);

// Stream form after the generator's base block: the byte 1, then int32 count and each
// element as a shared object.
void write_title_task_elements(io::OStream& out, const TaskElements& elements);
// Byte 0 (older saves): a string vector of title keys, each becoming a title element.
// Any other byte: the elements (a count of -2 is a marker before the real count).
void read_title_task_elements(io::IStream& in, TaskElements& elements);

// Appends one "task_element" child per element to the node at the path (made when
// absent); logs "parent" and writes nothing when it cannot be had.
void save_title_task_elements_xml(engine::XmlDocument& document, const std::string& node_path,
                                  const TaskElements& elements);

// Every title element has a non-item object of its title, every compound element an
// existing presentation with parts. Unknown element kinds are logged and passed over.
bool title_task_elements_correct(const ObjsDataManager& catalogue, const TaskElements& elements);

// For each "obj" child with "title_key" and "score_group": the first place whose
// object has a state with that title gets the score group.
void apply_title_score_groups(const ObjsDataManager& catalogue, const engine::XmlDocument& document,
                              const std::string& node_path, Places& places);

} // namespace korvo::game::logic
