#pragma once
// The level description's records of the reactions of a level: a dialog to start or a
// message to show once a list of availability conditions holds. The generator of the
// titles mode reads and keeps them; the level logic makes one reaction object of each.
#include <memory>
#include <string>

#include "game/logic/data/xml_values.h"
#include "game/logic/tasks/availability_condition.h"
#include "game/logic/tasks/game_message.h"

namespace korvo::io {
class OStream;
class IStream;
} // namespace korvo::io

namespace korvo::game::logic {

class GameReactionWithConditionData {
public:
    GameReactionWithConditionData() = default;
    // Copies share the condition objects.
    GameReactionWithConditionData(const GameReactionWithConditionData&) = default;
    GameReactionWithConditionData& operator=(const GameReactionWithConditionData&) = default;
    virtual ~GameReactionWithConditionData() = default;

    // u8 version 0, then the conditions as shared objects.
    virtual void write(io::OStream& out) const;
    // Every "availability_condition" child, in document order; conditions that cannot
    // be made are logged and left out, and take-attempt conditions are refused (a
    // reaction is never told of take attempts, so such a condition would hold the
    // level open for good). True when at least one condition remains.
    virtual bool load_xml(const XmlNode& node);
    virtual void read(io::IStream& in);

    AvailabilityConditions m_availability_conditions;
};

class GameReactionDialogData : public GameReactionWithConditionData {
public:
    // The base record, u8 version 0, the dialog id.
    void write(io::OStream& out) const override;
    // The conditions and the required "dialog_id"; true when both are there.
    bool load_xml(const XmlNode& node) override;
    void read(io::IStream& in) override;

    std::string dialog_id;
};

class GameReactionMessageData : public GameReactionWithConditionData {
public:
    // The base record, u8 version 0, the message as a shared object.
    void write(io::OStream& out) const override;
    // The conditions and a new message read from the same node; the result is that
    // of the conditions alone.
    bool load_xml(const XmlNode& node) override;
    void read(io::IStream& in) override;

    // Shared by the copies of the record, the reaction and the action it sends.
    GameMessagePtr message;
};

} // namespace korvo::game::logic
