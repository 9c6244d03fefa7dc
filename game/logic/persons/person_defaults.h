#pragma once
// What the persons need from outside the level logic, with defaults that work on the
// game's data folder when the interface installs nothing of its own: the task lists a
// person hands out are built from the level description, the skin's texts are the
// loaded language texts and a person's image size is read from its PNG file.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "game/logic/persons/person.h"
#include "game/logic/persons/person_support.h"

namespace korvo::game::logic {

// A titles list from the task elements below the node, or a groups list from its
// "group" children (a "title_key", a "num", default 1, and the keys), in document
// order. A group without a title key is logged and left out.
std::shared_ptr<TaskList> make_person_task_list(PersonTaskListKind kind, const engine::XmlDocument& document,
                                                const std::string& node_path);

// Image sizes from the PNG headers of files below the data root (names that leave
// it are refused and logged); texts from the language stores loaded in the process.
class DataPersonSkin : public PersonSkin {
public:
    explicit DataPersonSkin(std::filesystem::path data_root = ".") : m_data_root(std::move(data_root)) {}
    std::optional<math::Vector2I> image_size(const std::string& image_path) const override;
    bool text_exist(const std::string& key) const override;

private:
    std::filesystem::path m_data_root;
};

// Installs make_person_task_list and a DataPersonSkin on the current folder where
// nothing is installed yet; what the interface installed stays. The Game calls it
// whenever it creates a level.
void install_persons_defaults();

} // namespace korvo::game::logic
