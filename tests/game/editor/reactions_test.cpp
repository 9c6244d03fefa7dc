// The dialog's reaction commands on an object state of the catalogue: the event and
// action of a reaction come with the data record their id needs, and the last reaction
// of a state goes only when there is one.
#include "base/log_capture.h"
#include "game/editor/editor_interface.h"
#include "game/logic/data/obj_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

namespace logic = korvo::game::logic;
using Editor = korvo::game::editor::EditorInterface;

TEST(EditorReactions, AnEventComesWithTheRecordItsIdNeeds)
{
    struct Case {
        int id;
        // Kept as text rather than a type so that a mismatch prints both names.
        const char* record; // the class of the event data, "" for none
    };
    const Case cases[] = {
        {logic::obj_event_click, ""},
        {logic::obj_event_animation_has_played, ""},
        {logic::obj_event_cursor_pointing, ""},
        {logic::obj_event_take, ""},
        {logic::obj_event_state_is_set, ""},
        {logic::obj_event_lighting_changed, "lighting"},
        {logic::obj_event_task_element_complete, "task element"},
        {logic::obj_event_mini_game_complete, "mini-game"},
        {logic::obj_events_num, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The reaction starts with a mini-game record, so in a row that expects none a leftover
        // would show up as "mini-game" instead of an empty name.
        logic::ObjReaction reaction;
        // The record of an earlier choice never stays behind.
        reaction.event_data = std::make_shared<logic::ObjEventMiniGameComplete>();
        Editor::set_reaction_event(reaction, logic::ObjEventId(c.id));
        EXPECT_EQ(reaction.event_type, c.id);
        const logic::ObjEventData* data = reaction.event_data.get();
        // Names the record by its run-time class. A class outside the three gives "other", which
        // no row expects, so an unforeseen record fails instead of passing as none.
        const std::string record = !data                                                    ? ""
                                   : dynamic_cast<const logic::ObjEventLightingChanged*>(data) ? "lighting"
                                   : dynamic_cast<const logic::ObjEventTaskElementComplete*>(data) ? "task element"
                                   : dynamic_cast<const logic::ObjEventMiniGameComplete*>(data)    ? "mini-game"
                                                                                                  : "other";
        EXPECT_EQ(record, c.record);
    }
}

TEST(EditorReactions, AnActionComesWithTheRecordItsIdNeeds)
{
    struct Case {
        int id;
        // Judges the record left after the call. Rows that need one check its class; the last row
        // accepts only a null pointer.
        std::function<bool(const logic::ObjActionData*)> is_record;
    };
    // Builds a class check from a typed null pointer. The pointer only carries the type for
    // deduction and is never dereferenced. As dynamic_cast of null yields null, a missing record
    // fails these checks too.
    auto of = [](auto* sample) {
        using T = std::remove_pointer_t<decltype(sample)>;
        return std::function<bool(const logic::ObjActionData*)>(
            [](const logic::ObjActionData* d) { return dynamic_cast<const T*>(d) != nullptr; });
    };
    const Case cases[] = {
        {logic::obj_action_set_state, of(static_cast<logic::ObjActionSetState*>(nullptr))},
        {logic::obj_action_set_cursor_type, of(static_cast<logic::ObjActionData_CursorType*>(nullptr))},
        {logic::obj_action_tooltip, of(static_cast<logic::ObjActionTooltip*>(nullptr))},
        {logic::obj_action_compound_set_part, of(static_cast<logic::ObjActionDataCompoundSetPart*>(nullptr))},
        {logic::obj_action_play_sound, of(static_cast<logic::ObjActionData_PlaySound*>(nullptr))},
        {logic::obj_action_run_mini_game, of(static_cast<logic::ObjActionData_RunMiniGame*>(nullptr))},
        {logic::obj_actions_num, [](const logic::ObjActionData* d) { return d == nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        logic::ObjReaction reaction;
        // Starts from a tooltip record, so the other rows pass only if the call replaces it or,
        // for the last row, clears it.
        reaction.action_data = std::make_shared<logic::ObjActionTooltip>();
        Editor::set_reaction_action(reaction, logic::ObjActionId(c.id));
        EXPECT_EQ(reaction.action_type, c.id);
        EXPECT_TRUE(c.is_record(reaction.action_data.get()));
    }
}

// Three removals on a state with two reactions: the first must take the back one, the second
// empties the list, and the third meets an empty list, which must stay empty and be logged.
TEST(EditorReactions, TheLastReactionGoesOnlyWhenThereIsOne)
{
    logic::ObjState state;
    state.reactions.resize(2);
    // The two events differ so that the survivor can be told apart: click left at index 0 proves
    // that take, the last one, was removed.
    Editor::set_reaction_event(state.reactions[0], logic::obj_event_click);
    Editor::set_reaction_event(state.reactions[1], logic::obj_event_take);
    Editor::remove_last_reaction(state);
    ASSERT_EQ(state.reactions.size(), 1u);
    EXPECT_EQ(state.reactions[0].event_type, logic::obj_event_click);
    Editor::remove_last_reaction(state);
    // The capture starts only after both valid removals, so the message looked for below can come
    // only from the call on the empty list.
    korvo::test::LogCapture log;
    Editor::remove_last_reaction(state);
    EXPECT_TRUE(state.reactions.empty());
    // The log is searched for the text of the condition itself, so rewording that check in the
    // editor code breaks this line.
    EXPECT_NE(log.text().find("!obj_state.reactions.empty()"), std::string::npos);
}

} // namespace
