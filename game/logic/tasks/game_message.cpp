/*
 * Fills a message record from a level description node or from a saved stream, and writes it to a
 * stream as a version followed by the fields. Saving and loading must keep the same field order,
 * because loading reads the values back by position.
 */
#include "game/logic/tasks/game_message.h"

#include "game/logic/objects/sound.h"
#include "game/logic/tasks/task_xml.h"
#include "k/factory.h"
#include "k/io/str_dup_io.h"
#include "k/io/stream.h"
#include "k/log.h"
#include "data_access/xml_attributes_reader.h"

namespace korvo::game::logic {

KORVO_REGISTER_FACTORY(GameMessage);

void GameMessage::save(io::OStream& out) const
{
    io::write_version(out, 0);
    out << obj_for_image_id << image_file_path;
    out.write_pod(image_shift.x);
    out.write_pod(image_shift.y);
    out << text_skin_path;
}

void GameMessage::load(io::IStream& in)
{
    std::uint8_t version = 0;
    in.read_byte(version);
    in >> obj_for_image_id >> image_file_path;
    keep_saved_data_path(image_file_path, "message image");
    in.read_pod(image_shift.x);
    in.read_pod(image_shift.y);
    in >> text_skin_path;
}

void GameMessage::load_xml(const XmlNode& node)
{
    using namespace tasks_xml;
    obj_for_image_id = read_id(node, "obj_for_image_id", false);
    image_file_path = read_string(node, "image_file_path", "", false);
    const std::string shift = read_string(node, "image_shift", "0; 0", false);
    const std::size_t semicolon = shift.find(';');
    // The text before the semicolon becomes x and the rest y: "12; -5" is cut into "12" and " -5".
    // Without a semicolon, find returns npos, so the whole text goes to x and y is 0.
    image_shift.x = engine::text_to_int(shift.substr(0, semicolon));
    image_shift.y = semicolon == std::string::npos ? 0 : engine::text_to_int(shift.substr(semicolon + 1));
    text_skin_path = read_string(node, "text_skin_path", "", true);
    soft_check(!obj_for_image_id.empty() || !image_file_path.empty(),
               "!obj_for_image_id.empty() || !image_file_path.empty()");
}

void GameMessage::save_xml(XmlNode&) const { soft_check_failed("false"); }

} // namespace korvo::game::logic
