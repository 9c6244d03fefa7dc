/*
 * Fills a person's description from the level XML and writes and reads it as a versioned binary
 * record. The XML reader yields the plain attributes, while the task list is built by a factory
 * kept in one process-wide slot, so the factory has to be installed before a level with task lists
 * is read. The record nests the movement parameters, which carry their own version byte, and the
 * task list as a pointer. Saving and loading walk the fields in the same order, and the newest
 * field stands at the end of the record.
 */
#include "game/logic/persons/person_params.h"

#include "game/logic/data/xml_values.h"
#include "game/logic/tasklist/task_list.h"
#include "k/exception.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "k/log.h"

namespace korvo::game::logic {
namespace {

// The slot is a function-local static, so it is built on first use and can be filled even while
// other static objects are still being initialised. The setter and the getter both go through it.
PersonTaskListFactory& factory_slot()
{
    static PersonTaskListFactory factory;
    return factory;
}

void write_text(io::OStream& out, std::string_view text) { out.write_string(text); }

} // namespace

// Replaces whatever was installed before; an empty function clears the slot.
void set_person_task_list_factory(PersonTaskListFactory factory) { factory_slot() = std::move(factory); }
// Returns the slot itself, not a copy. The function is empty until one is installed, so a caller
// has to test it before the call, as load_xml does.
const PersonTaskListFactory& person_task_list_factory() { return factory_slot(); }

void MovementParams::save(io::OStream& out) const
{
    io::write_version(out, 0);
    out << accel_abs << speed_max_abs << back_accel_abs;
}

void MovementParams::load(io::IStream& in)
{
    io::read_version(in, 0, "MovementParams");
    in >> accel_abs >> speed_max_abs >> back_accel_abs;
}

// The early return leaves the fields untouched, whereas a false at the end comes after they have
// been filled. A caller should therefore use the object only when the result is true.
bool PersonParams::load_xml(const engine::XmlAttributesReader& reader, const engine::XmlDocument& document,
                            const std::string& key)
{
    if (!reader.exists(key + "/@image_path") && !reader.exists(key + "/@dialog_before_task_id"))
        return false;
    image_path = xml_read_string(reader, key + "/@image_path", "", false);
    // The language file, movement and tooltip matter only to a person with an image. A person that
    // has just a dialog skips these reads and keeps the values the fields already had.
    if (!image_path.empty()) {
        lang_xml_path = xml_read_string(reader, key + "/@lang_xml_path", "", true);
        const std::string move = key + "/move_params";
        move_params.accel_abs = xml_read_float(reader, move + "/@accel_abs", 0.0f, true);
        move_params.speed_max_abs = xml_read_float(reader, move + "/@speed_max_abs", 0.0f, true);
        move_params.back_accel_abs = xml_read_float(reader, move + "/@back_accel_abs", 0.0f, true);
        tooltip_position = xml_read_vector2i(reader, key + "/@tooltip_position", "0;0", true);
    }
    dialog_before_task_id = xml_read_string(reader, key + "/@dialog_before_task_id", "", false);
    dialog_after_task_success_id = xml_read_string(reader, key + "/@dialog_after_task_success_id", "", false);
    dialog_after_task_fail_id = xml_read_string(reader, key + "/@dialog_after_task_fail_id", "", false);
    disable_dyn_obj_id = StrDup(xml_read_string(reader, key + "/@disable_dyn_obj_id", "", false));
    // Zero stands for no bonus task, which the return value at the end relies on.
    bonus_task_size = xml_read_int(reader, key + "/bonus_task/@size", 0, false);

    const std::string list_key = key + "/task_list";
    // The type attribute decides whether there is a task list at all; without it the whole block
    // is skipped and only a bonus task can make the person valid.
    if (reader.exists(list_key + "/@type")) {
        const std::string type = reader.value(list_key + "/@type");
        PersonTaskListKind kind = PersonTaskListKind::titles;
        if (type == "titles") {
            kind = PersonTaskListKind::titles;
        } else if (type == "groups") {
            kind = PersonTaskListKind::groups;
        } else if (type == "pairs" || type == "differences" || type == "images") {
            throw_exception("NOT IMPLEMENTED");
        } else {
            const std::string message = "Not exists enum string = " + type;
            throw_runtime_error(KORVO_HERE, message.c_str());
        }
        std::shared_ptr<TaskList> list;
        // The reader's keys leave out the document's root element but the factory's paths include
        // it. For the key "level/persons/person_2" the factory gets
        // "root/level/persons/person_2/task_list".
        if (const PersonTaskListFactory& make = person_task_list_factory())
            list = make(kind, document, "root/" + list_key);
        else
            soft_check_failed("person_task_list_factory()");
        // When the factory is missing or returns none, the output group and the title are not read
        // either, and the person then counts only if it has a bonus task.
        if (list) {
            task_list = list;
            task_list->set_output_group_0_size(xml_read_int(reader, list_key + "/@output_group", 0, true));
            title_key = xml_read_string(reader, list_key + "/@title_key", "", false);
        }
    }
    return bonus_task_size != 0 || task_list;
}

// The order of the writes is the record format. A change here needs the same change in load and,
// if older records are to stay readable, a higher record_version.
void PersonParams::save(io::OStream& out) const
{
    io::write_version(out, record_version);
    write_text(out, image_path);
    write_text(out, lang_xml_path);
    io::write_ptr(out, task_list);
    move_params.save(out);
    out << tooltip_position.x << tooltip_position.y;
    write_text(out, title_key);
    out << bonus_task_size;
    write_text(out, dialog_before_task_id);
    write_text(out, dialog_after_task_success_id);
    write_text(out, dialog_after_task_fail_id);
    write_text(out, disable_dyn_obj_id.view());
}

void PersonParams::load(io::IStream& in)
{
    const int version = io::read_version(in, record_version, "Person::Params");
    in.read_string(image_path);
    in.read_string(lang_xml_path);
    io::read_ptr(in, task_list);
    move_params.load(in);
    in >> tooltip_position.x >> tooltip_position.y;
    in.read_string(title_key);
    in >> bonus_task_size;
    in.read_string(dialog_before_task_id);
    in.read_string(dialog_after_task_success_id);
    in.read_string(dialog_after_task_fail_id);
    // Emptied first, so that a version 0 record loaded into a used object does not keep the former
    // id.
    disable_dyn_obj_id = StrDup();
    if (version >= 1) {
        std::string id;
        if (in.read_string(id))
            disable_dyn_obj_id = StrDup(id);
    }
}

} // namespace korvo::game::logic
