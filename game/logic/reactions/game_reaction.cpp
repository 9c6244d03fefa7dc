/*
 * Runs the waiting and firing of level reactions. A reaction gets its data once, hands the
 * conditions to its checker, and on each update feeds the checker the Game's play time until all
 * conditions hold. Then it sends one action through the Game and asks to be removed. The base
 * class links the packet client, the middle class owns the conditions and blocks the end of the
 * mission, and the two concrete classes differ in their data and in the action they send. The
 * records nest the same way, base part first, each level with its own version.
 */
#include "game/logic/reactions/game_reaction.h"

#include "game/logic/level/level_context.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/logic/tasks/task_element_manager.h"
#include "k/factory.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "k/log.h"

namespace korvo::game::logic {

// GameReactionWithCondition is absent here because its react is pure virtual, so no object of that
// class can be created.
KORVO_REGISTER_FACTORY(GameReactionBase);
KORVO_REGISTER_FACTORY(GameReactionDialog);
KORVO_REGISTER_FACTORY(GameReactionMessage);

// ---- GameReactionBase ---------------------------------------------------------------------

void GameReactionBase::save(io::OStream& out) const
{
    Obj::save(out);
    io::write_version(out, 0);
}

void GameReactionBase::load(io::IStream& in)
{
    Obj::load(in);
    io::skip_version(in);
}

// The sender is set before subscribe_handlers runs, because the handlers of derived classes
// subscribe through the client. Without a sender nothing is subscribed.
void GameReactionBase::subscribe_packets()
{
    LevelContext* g = game();
    GamePacketSender* sender = g ? g->packet_sender() : nullptr;
    if (!soft_check(sender != nullptr, "game_packet_sender_"))
        return;
    m_packet_client.set_sender(sender);
    subscribe_handlers();
}

// ---- GameReactionWithCondition --------------------------------------------------------------

void GameReactionWithCondition::save(io::OStream& out) const
{
    GameReactionBase::save(out);
    io::write_version(out, 0);
    io::write_ptr_vector(out, m_availability_conditions);
    m_conditions_checker.save(out);
}

// Clears the list before reading, so that a reused object does not mix old and new conditions.
void GameReactionWithCondition::load(io::IStream& in)
{
    GameReactionBase::load(in);
    io::skip_version(in);
    m_availability_conditions.clear();
    io::read_ptr_vector(in, m_availability_conditions);
    m_conditions_checker.load(in);
    // Must come last: it works on the conditions and on the checker's entries together, so both
    // have to be read already.
    m_conditions_checker.restore_old_times(m_availability_conditions);
}

// Meant to be called once, with a list that is not empty. Both checks only report; the new list
// replaces the old one in any case, and the checker is set up from the member, so the two match.
void GameReactionWithCondition::set_availability_conditions(const AvailabilityConditions& conditions)
{
    soft_check(m_availability_conditions.empty(), "m_availability_conditions.empty()");
    soft_check(!conditions.empty(), "GameReactionWithCondition не заданы conditions");
    m_availability_conditions = conditions;
    m_conditions_checker.set_conditions(m_availability_conditions);
}

void GameReactionWithCondition::subscribe_handlers()
{
    // The sender of the action passes a shared flag, and the handler can only lower it. Several
    // waiting reactions can therefore answer the same question in any order, and one of them is
    // enough to refuse.
    m_packet_client.subscribe(game_action_may_complete_mission, [](const GameAction& action) {
        auto* data = action.data<GameActionData_Bool>();
        if (soft_check(data != nullptr, "data"))
            data->value = false;
    });
}

// A detached or already fired reaction does nothing beyond the base update.
void GameReactionWithCondition::on_update(float dt)
{
    GameReactionBase::on_update(dt);
    LevelContext* g = game();
    if (!g || m_fired)
        return;
    const ConditionsCheckingDataByGame data(*g);
    // The checker is advanced before it is asked, and both calls use the play time rather than dt,
    // so the answer belongs to the current state of the Game.
    m_conditions_checker.update(data, g->play_time());
    if (m_conditions_checker.all_satisfied(g->play_time())) {
        // The Game drops the reaction only after this update; it must not fire twice.
        m_fired = true;
        // Stays the last step, since react asks the Game to remove this object.
        react();
    }
}

// ---- GameReactionDialog -----------------------------------------------------------------------

void GameReactionDialog::save(io::OStream& out) const
{
    GameReactionWithCondition::save(out);
    io::write_version(out, 0);
    m_reaction_data.write(out);
}

// The conditions come in twice, through the base part and again inside m_reaction_data, just as
// save wrote them. Dropping either read would shift what follows.
void GameReactionDialog::load(io::IStream& in)
{
    GameReactionWithCondition::load(in);
    io::skip_version(in);
    m_reaction_data.read(in);
}

// Keeps the whole record for saving and data(), and passes its conditions on to the base, which
// starts the checker.
void GameReactionDialog::set_data(const GameReactionDialogData& data)
{
    m_reaction_data = data;
    set_availability_conditions(m_reaction_data.m_availability_conditions);
}

void GameReactionDialog::react()
{
    LevelContext* g = game();
    if (!g)
        return;
    // The second argument is an empty function: the reaction leaves nothing to be called back, as
    // it is about to be removed.
    g->send_action(GameAction(game_action_start_dialog,
                              std::make_shared<GameActionData_StartDialog>(m_reaction_data.dialog_id,
                                                                           std::function<void()>())));
    // Removal follows the sending, so the reaction is still part of the Game while the action is
    // handled. Nothing may use the object's members after this call.
    g->remove_obj(*this);
}

// ---- GameReactionMessage ----------------------------------------------------------------------

void GameReactionMessage::save(io::OStream& out) const
{
    GameReactionWithCondition::save(out);
    io::write_version(out, 0);
    m_reaction_data.write(out);
}

void GameReactionMessage::load(io::IStream& in)
{
    GameReactionWithCondition::load(in);
    io::skip_version(in);
    m_reaction_data.read(in);
}

void GameReactionMessage::set_data(const GameReactionMessageData& data)
{
    m_reaction_data = data;
    set_availability_conditions(m_reaction_data.m_availability_conditions);
}

// Same order as for the dialog: send first, then remove. The action shares the message object with
// the reaction's data, so the message outlives the reaction as long as the action data is held.
void GameReactionMessage::react()
{
    LevelContext* g = game();
    if (!g)
        return;
    g->send_action(GameAction(game_action_show_message,
                              std::make_shared<GameActionData_ShowMessage>(m_reaction_data.message)));
    g->remove_obj(*this);
}

// ---- creation -----------------------------------------------------------------------------------

std::vector<std::shared_ptr<GameReactionWithCondition>> make_game_reactions(
    const std::vector<GameReactionDialogData>& dialogs, const std::vector<GameReactionMessageData>& messages)
{
    // The result is reserved for both kinds and filled in two passes. Two dialogs and one message
    // give dialog 0, dialog 1, message 0. The reactions are not yet attached to a Game; adding
    // them is left to the caller.
    std::vector<std::shared_ptr<GameReactionWithCondition>> reactions;
    reactions.reserve(dialogs.size() + messages.size());
    for (const GameReactionDialogData& data : dialogs) {
        auto reaction = std::make_shared<GameReactionDialog>();
        // Set before the reaction is handed out, because an update needs the checker to know its
        // conditions.
        reaction->set_data(data);
        reactions.push_back(std::move(reaction));
    }
    for (const GameReactionMessageData& data : messages) {
        auto reaction = std::make_shared<GameReactionMessage>();
        reaction->set_data(data);
        reactions.push_back(std::move(reaction));
    }
    return reactions;
}

} // namespace korvo::game::logic
