/*
 * Reads the data of dialog and message reactions from the level XML and stores it as nested binary
 * records. The base part collects the availability conditions, and each derived part calls it
 * first and then adds its own dialog id or message. The result of load_xml tells whether the node
 * gave a usable reaction, which takes at least one condition.
 */
#include "game/logic/reactions/game_reaction_data.h"

#include "game/logic/tasks/task_xml.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "k/log.h"

namespace korvo::game::logic {

void GameReactionWithConditionData::write(io::OStream& out) const
{
    io::write_version(out, 0);
    io::write_ptr_vector(out, m_availability_conditions);
}

void GameReactionWithConditionData::read(io::IStream& in)
{
    io::skip_version(in);
    m_availability_conditions.clear();
    io::read_ptr_vector(in, m_availability_conditions);
}

// Replaces the former conditions, so calling it again does not add to them.
bool GameReactionWithConditionData::load_xml(const XmlNode& node)
{
    m_availability_conditions.clear();
    for (const XmlNodePtr& child : node.children()) {
        // The same node also carries the reaction's own content, so children with other names are
        // passed over without a report.
        if (!child || child->name() != "availability_condition")
            continue;
        AvailabilityConditionPtr condition = create_availability_condition(*child);
        // A condition that cannot be created is reported and left out, while the remaining ones
        // are still read.
        if (!soft_check(condition != nullptr, "condition"))
            continue;
        m_availability_conditions.push_back(std::move(condition));
    }
    reject_take_attempt_conditions(m_availability_conditions, "the reaction <" + node.name() + ">");
    return !m_availability_conditions.empty();
}

void GameReactionDialogData::write(io::OStream& out) const
{
    GameReactionWithConditionData::write(out);
    io::write_version(out, 0);
    out << dialog_id;
}

void GameReactionDialogData::read(io::IStream& in)
{
    GameReactionWithConditionData::read(in);
    io::skip_version(in);
    io::read_string(in, dialog_id);
}

bool GameReactionDialogData::load_xml(const XmlNode& node)
{
    // The result is kept rather than returned at once, so the dialog id is read even when the
    // conditions are missing.
    const bool conditions = GameReactionWithConditionData::load_xml(node);
    dialog_id = tasks_xml::read_string(node, "dialog_id", "", true);
    // Both parts are needed: without an id there would be no dialog to start.
    return conditions && !dialog_id.empty();
}

void GameReactionMessageData::write(io::OStream& out) const
{
    GameReactionWithConditionData::write(out);
    io::write_version(out, 0);
    io::write_ptr(out, message);
}

void GameReactionMessageData::read(io::IStream& in)
{
    GameReactionWithConditionData::read(in);
    io::skip_version(in);
    io::read_ptr(in, message);
}

bool GameReactionMessageData::load_xml(const XmlNode& node)
{
    const bool conditions = GameReactionWithConditionData::load_xml(node);
    // A new message object is made for each load. Copies of this record share the message by
    // pointer, and filling the old object would change theirs too.
    message = std::make_shared<GameMessage>();
    message->load_xml(node);
    return conditions;
}

} // namespace korvo::game::logic
