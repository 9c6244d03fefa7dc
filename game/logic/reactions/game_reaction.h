#pragma once
// Reactions of a level: one-shot level objects that wait for their availability
// conditions and then start a dialog (game_action_start_dialog) or show a message (game_action_show_message), and
// remove themselves. While one waits it refuses game_action_may_complete_mission, so the mission cannot
// complete before every reaction has fired.
#include <memory>
#include <vector>

#include "game/logic/objects/game_packets.h"
#include "game/logic/objects/obj.h"
#include "game/logic/reactions/game_reaction_data.h"
#include "game/logic/tasks/conditions_checker.h"

namespace korvo::game::logic {

class GameReactionBase : public Obj {
public:
    GameReactionBase() = default;
    // The copy's packet client starts unlinked.
    GameReactionBase(const GameReactionBase& other) = default;

    // The Obj record, then u8 version 0.
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    // Links the packet client to the Game's sender, then subscribe_handlers.
    void subscribe_packets() override;

protected:
    virtual void subscribe_handlers() {}
    GamePacketClient m_packet_client;
};

class GameReactionWithCondition : public GameReactionBase {
public:
    GameReactionWithCondition() = default;
    // Shares the condition objects; the checker's entries are copied.
    GameReactionWithCondition(const GameReactionWithCondition& other) = default;

    // The base record, u8 version 0, the conditions, the checker.
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    // Advances the checker over the Game's play time and fires once all hold.
    void on_update(float dt) override;

    // Takes the list (the same condition objects); every entry starts unsatisfied.
    void set_availability_conditions(const AvailabilityConditions& conditions);
    const AvailabilityConditions& availability_conditions() const { return m_availability_conditions; }
    const ConditionsChecker& conditions_checker() const { return m_conditions_checker; }

protected:
    // Refuses game_action_may_complete_mission while the reaction waits.
    void subscribe_handlers() override;
    // Sends the reaction's action and removes the reaction from the Game.
    virtual void react() = 0;

    AvailabilityConditions m_availability_conditions;
    ConditionsChecker m_conditions_checker;

private:
    bool m_fired = false; // not saved: a fired reaction leaves the Game before any save
};

class GameReactionDialog : public GameReactionWithCondition {
public:
    // The base record, u8 version 0, the record.
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;

    void set_data(const GameReactionDialogData& data);
    const GameReactionDialogData& data() const { return m_reaction_data; }

protected:
    void react() override;

private:
    GameReactionDialogData m_reaction_data;
};

class GameReactionMessage : public GameReactionWithCondition {
public:
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;

    void set_data(const GameReactionMessageData& data);
    const GameReactionMessageData& data() const { return m_reaction_data; }

protected:
    void react() override;

private:
    GameReactionMessageData m_reaction_data;
};

// The level's reactions as the level-object creation makes them: dialogs first, then
// messages, each in the order of the records.
std::vector<std::shared_ptr<GameReactionWithCondition>> make_game_reactions(
    const std::vector<GameReactionDialogData>& dialogs, const std::vector<GameReactionMessageData>& messages);

} // namespace korvo::game::logic
