#pragma once
// The description of one person of a level: how it looks and slides in, which
// dialogs it starts, the task list it hands out, the size of the bonus task it
// starts and the dynamic object that stays disabled until it appears.
#include <cstdint>
#include <memory>
#include <string>

#include "game/logic/persons/person_support.h"
#include "k/math/vector2.h"
#include "k/str_dup.h"
#include "data_access/xml_attributes_reader.h"

namespace korvo::game::logic {

class PersonParams {
public:
    static constexpr std::uint8_t record_version = 1;

    // Reads the person at key ("level/persons/person_" + N) of the level description;
    // the task list comes from the level document. False when the node describes no
    // person (no image and no dialog, or neither a task list nor a bonus task): the
    // list of persons ends there. A task-list type other than "titles" and "groups"
    // throws.
    bool load_xml(const engine::XmlAttributesReader& reader, const engine::XmlDocument& document,
                  const std::string& key);

    void save(io::OStream& out) const;
    // Any older version; a version 0 record has no disabled dynamic object.
    void load(io::IStream& in);

    // A dialog person starts a dialog; an image person slides into view.
    bool is_dialog_person() const { return !dialog_before_task_id.empty(); }

    std::string image_path;
    std::string lang_xml_path;
    MovementParams move_params;
    math::Vector2I tooltip_position;
    std::string dialog_before_task_id;
    std::string dialog_after_task_success_id;
    std::string dialog_after_task_fail_id;
    std::shared_ptr<TaskList> task_list;
    std::string title_key;
    std::int32_t bonus_task_size = 0;
    StrDup disable_dyn_obj_id;
};

} // namespace korvo::game::logic
