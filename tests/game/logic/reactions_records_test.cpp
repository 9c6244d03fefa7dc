// The reaction records of a level description: reading from the necessary-objects
// node of the titles mode, and the saved-game form of records and reactions.
#include "game/logic/gen/gen_titles.h"
#include "game/logic/reactions/game_reaction.h"
#include "game/logic/reactions/game_reaction_data.h"

#include "k/io/shared.h"
#include "k/io/stream.h"
#include "data_access/xml_document.h"
#include "base/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace korvo;
using namespace korvo::game::logic;

// This must spell out the same nesting as the tags in load(). Both find_node and the titles
// generator look the node up by this string, so changing one side alone leaves them without the
// node.
const std::string node_path = "root/level/play_params/necessary_objects";

// Each test gets a fresh folder and document, but within a test every load() overwrites the same
// level.xml and reloads the same document. The tests therefore finish with one node before they
// load the next.
class ReactionRecords : public ::testing::Test {
protected:
    // The necessary-objects node of a titles level holding the given XML.
    XmlNodePtr load(const std::string& inner)
    {
        dir.write_file("level.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><level><play_params>"
                                    "<necessary_objects>" +
                                        inner + "</necessary_objects></play_params></level></root>\n");
        // An EXPECT rather than an ASSERT, because gtest's ASSERT macros return without a value
        // and cannot be used in a function that returns one. After a failed load the lookup still
        // runs, so callers assert on the node they get.
        EXPECT_TRUE(document.load((dir / "level.xml").string()));
        return document.find_node(node_path);
    }
    XmlNodePtr first_child(const std::string& inner)
    {
        XmlNodePtr node = load(inner);
        // Null covers both a missing node and one without children, so one ASSERT_TRUE in the
        // caller is enough before it dereferences.
        return node && !node->children().empty() ? node->children().front() : nullptr;
    }

    test::TempDir dir;
    engine::XmlDocument document;
};

// The two conditions differ in how a reaction treats them: this one is kept in the record, the
// next is refused when the record is read.
const char* const group_condition = R"(<availability_condition type="by_elements_group_progress" group_id="g1"/>)";
const char* const take_condition = R"(<availability_condition type="by_take_obj_attempt" obj_data_id="key"/>)";

TEST_F(ReactionRecords, DialogNeedsConditionsAndAnId)
{
    struct Case {
        const char* what;
        std::string xml;
        bool loaded;
        std::size_t conditions;
        const char* logged; // nullptr: nothing particular
    };
    // The expected count is what stays in the record, whatever load_xml returns. The "no id" case
    // fails to load and still holds its one condition, while a record with an id but no usable
    // condition fails with a count of 0.
    const Case cases[] = {
        {"complete", std::string(R"(<dialog dialog_id="intro">)") + group_condition + "</dialog>", true, 1, nullptr},
        {"no id", std::string("<dialog>") + group_condition + "</dialog>", false, 1, "dialog_id"},
        {"no condition", R"(<dialog dialog_id="intro"/>)", false, 0, nullptr},
        {"a condition that cannot be made is left out",
         std::string(R"(<dialog dialog_id="intro"><availability_condition type="by_element_progress"/>)") +
             group_condition + "</dialog>",
         true, 1, "EXPECT: condition"},
        {"other children are not conditions",
         std::string(R"(<dialog dialog_id="intro"><condition type="by_elements_group_progress" group_id="g"/>)") +
             "</dialog>",
         false, 0, nullptr},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that text logged by an earlier case cannot satisfy the
        // search below.
        test::LogCapture log;
        XmlNodePtr node = first_child(c.xml);
        ASSERT_TRUE(node) << c.what;
        GameReactionDialogData data;
        EXPECT_EQ(c.loaded, data.load_xml(*node)) << c.what;
        EXPECT_EQ(c.conditions, data.m_availability_conditions.size()) << c.what;
        // A null entry means that the log is not looked at. It does not demand an empty log.
        if (c.logged) {
            EXPECT_NE(std::string::npos, log.text().find(c.logged)) << c.what << ": " << log.text();
        }
    }
}

TEST_F(ReactionRecords, MessageLoadsItselfFromTheSameNode)
{
    // The message's own attributes and its availability conditions sit on one node, and a single
    // load_xml reads both. The shift "3; -4" must come out as x = 3 and y = -4, the blank after
    // the semicolon ignored.
    XmlNodePtr node = first_child(std::string(R"(<message image_file_path="img/note.png" image_shift="3; -4" )") +
                                  R"(text_skin_path="messages/note">)" + group_condition + "</message>");
    ASSERT_TRUE(node);
    GameReactionMessageData data;
    EXPECT_TRUE(data.load_xml(*node));
    ASSERT_TRUE(data.message);
    EXPECT_EQ("img/note.png", data.message->image_file_path);
    EXPECT_EQ(3, data.message->image_shift.x);
    EXPECT_EQ(-4, data.message->image_shift.y);
    EXPECT_EQ("messages/note", data.message->text_skin_path);

    // A message that fails its own reading still counts when its conditions are there.
    XmlNodePtr bare = first_child(std::string("<message>") + group_condition + "</message>");
    ASSERT_TRUE(bare);
    // The capture starts after the file is loaded, so the text found below comes from reading the
    // record and not from parsing the document.
    test::LogCapture log;
    GameReactionMessageData poor;
    EXPECT_TRUE(poor.load_xml(*bare));
    EXPECT_TRUE(poor.message);
    EXPECT_NE(std::string::npos, log.text().find("text_skin_path")) << log.text();
}

// A reaction is never told of take attempts: such a condition would never hold and
// the waiting reaction would keep the level from ending. It is refused on reading.
TEST_F(ReactionRecords, TakeAttemptConditionsAreRefusedWithAnError)
{
    test::LogCapture log;
    XmlNodePtr mixed = first_child(std::string(R"(<dialog dialog_id="intro">)") + take_condition + group_condition +
                                   "</dialog>");
    ASSERT_TRUE(mixed);
    GameReactionDialogData data;
    EXPECT_TRUE(data.load_xml(*mixed));
    // Two conditions go in and one stays. The ASSERT on the size protects the index used in the
    // next check.
    ASSERT_EQ(1u, data.m_availability_conditions.size());
    EXPECT_EQ(condition_by_elements_group_progress, data.m_availability_conditions[0]->type);
    EXPECT_NE(std::string::npos, log.text().find("obj_data_id = \"key\"")) << log.text();

    // The attributes are complete here, so the refused condition is the one reason left for
    // load_xml to return false.
    XmlNodePtr only = first_child(std::string("<message text_skin_path=\"m\" image_file_path=\"a.png\">") +
                                  take_condition + "</message>");
    ASSERT_TRUE(only);
    GameReactionMessageData message;
    EXPECT_FALSE(message.load_xml(*only)) << "nothing is left to wait for";
    EXPECT_TRUE(message.m_availability_conditions.empty());
}

TEST_F(ReactionRecords, TitlesGeneratorKeepsEveryRecordInOrder)
{
    // One object, three dialogs and two messages, interleaved. The second dialog has no id and the
    // second message has no condition, so each list holds one record that would fail its own
    // load_xml.
    const std::string xml = std::string(R"(<obj0>objs/cup</obj0>)") +
                            R"(<message text_skin_path="m1" image_file_path="a.png">)" + group_condition +
                            "</message>" + R"(<dialog dialog_id="d1">)" + group_condition + "</dialog>" +
                            R"(<dialog>)" + group_condition + "</dialog>" + R"(<message text_skin_path="m2"/>)" +
                            R"(<dialog dialog_id="d3">)" + group_condition + "</dialog>";
    // Called only to fill the document. The returned node is dropped because the generator finds
    // it again through node_path.
    load(xml);
    test::LogCapture log;
    NecessaryObjectsTitles titles;
    titles.load_xml(document, node_path);
    // Only obj0 becomes a task element; the message and dialog children beside it must not be
    // counted as objects to find.
    EXPECT_EQ(1u, titles.task_elements.size());
    ASSERT_EQ(3u, titles.dialog_reactions().size()) << "a record that reads badly stays";
    EXPECT_EQ("d1", titles.dialog_reactions()[0].dialog_id);
    // The record without an id keeps its place between d1 and d3, so positions in the list still
    // follow the file.
    EXPECT_EQ("", titles.dialog_reactions()[1].dialog_id);
    EXPECT_EQ("d3", titles.dialog_reactions()[2].dialog_id);
    ASSERT_EQ(2u, titles.message_reactions().size());
    EXPECT_EQ("m1", titles.message_reactions()[0].message->text_skin_path);
    EXPECT_EQ("m2", titles.message_reactions()[1].message->text_skin_path);
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: Неправильно задан GameReactionDialogData")) << log.text();
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: loaded")) << log.text();

    // Reading again replaces the records; a copy of the generator copies them.
    titles.load_xml(document, node_path);
    // Appending instead of replacing would give 6 dialogs here.
    EXPECT_EQ(3u, titles.dialog_reactions().size());
    NecessaryObjectsTitles copy(titles);
    EXPECT_EQ(2u, copy.message_reactions().size());
    // The pointers are compared, not the texts: a copied generator shares the message objects of
    // the first, so a change made to a message through one is seen through the other.
    EXPECT_EQ(titles.message_reactions()[0].message, copy.message_reactions()[0].message);
}

TEST(ReactionStream, WaitingReactionComesBackWithItsConditionsShared)
{
    // The group id and the delay are given values of their own so that the checks after loading
    // can tell a condition that was really read back from a freshly made one.
    auto condition = std::make_shared<ConditionByTaskElementsGroupProgress>();
    condition->group_id = StrDup("g1");
    condition->delay_time = 2.0f;
    GameReactionMessageData record;
    record.m_availability_conditions = {condition};
    record.message = std::make_shared<GameMessage>();
    record.message->text_skin_path = "messages/hello";

    auto reaction = std::make_shared<GameReactionMessage>();
    reaction->set_data(record);
    EXPECT_EQ(condition, reaction->availability_conditions()[0]) << "the record's own condition object";
    EXPECT_EQ(record.message, reaction->data().message);

    // Written and read through the base type Obj, so the stream itself has to carry the concrete
    // type. The dynamic cast after reading gives null if another type comes back.
    io::MemStream out;
    io::write_ptr(out, std::static_pointer_cast<Obj>(reaction));
    io::MemStream in(out.str());
    auto back = std::dynamic_pointer_cast<GameReactionMessage>(io::read_ptr<Obj>(in));
    ASSERT_TRUE(back);
    ASSERT_EQ(1u, back->availability_conditions().size());
    ASSERT_EQ(1u, back->data().m_availability_conditions.size());
    // Equality of pointers, not of contents. The condition is reachable through both the record
    // and the reaction, and reading must rebuild one object for both instead of two equal ones.
    EXPECT_EQ(back->availability_conditions()[0], back->data().m_availability_conditions[0])
        << "the record and the reaction share the condition after a load too";
    ASSERT_EQ(1u, back->conditions_checker().stats().size());
    // The checker keeps its own reference in its stats, and that must lead to the same object too.
    // With a separate copy, progress would be tracked on a condition that the reaction does not
    // hold.
    EXPECT_EQ(back->availability_conditions()[0], back->conditions_checker().stats()[0].m_condition);
    auto group = std::dynamic_pointer_cast<ConditionByTaskElementsGroupProgress>(back->availability_conditions()[0]);
    ASSERT_TRUE(group);
    EXPECT_EQ(StrDup("g1"), group->group_id);
    EXPECT_FLOAT_EQ(2.0f, group->delay_time);
    ASSERT_TRUE(back->data().message);
    EXPECT_EQ("messages/hello", back->data().message->text_skin_path);

    // The dialog kind goes through the same round trip in a stream of its own, reusing the
    // condition object from above.
    GameReactionDialogData dialog_record;
    dialog_record.m_availability_conditions = {condition};
    dialog_record.dialog_id = "intro";
    auto dialog = std::make_shared<GameReactionDialog>();
    dialog->set_data(dialog_record);
    io::MemStream dialog_out;
    io::write_ptr(dialog_out, std::static_pointer_cast<Obj>(dialog));
    io::MemStream dialog_in(dialog_out.str());
    auto dialog_back = std::dynamic_pointer_cast<GameReactionDialog>(io::read_ptr<Obj>(dialog_in));
    ASSERT_TRUE(dialog_back);
    EXPECT_EQ("intro", dialog_back->data().dialog_id);
    EXPECT_EQ(1u, dialog_back->availability_conditions().size());
}

} // namespace

namespace {

using namespace korvo;
using namespace korvo::game::logic;

// Copying a reaction is shallow: the copy gets its own lists, but the pointers in them lead to the
// condition and message objects of the source.
TEST(ReactionCopy, SharesConditionsAndMessage)
{
    GameReactionMessageData record;
    record.m_availability_conditions = {std::make_shared<ConditionByTaskElementsGroupProgress>()};
    record.message = std::make_shared<GameMessage>();
    GameReactionMessage reaction;
    reaction.set_data(record);
    GameReactionMessage copy(reaction);
    EXPECT_EQ(record.message, copy.data().message);
    ASSERT_EQ(1u, copy.availability_conditions().size());
    EXPECT_EQ(record.m_availability_conditions[0], copy.availability_conditions()[0]);
    // The copy's checker has to be filled as well, with the same condition that its list holds.
    EXPECT_EQ(record.m_availability_conditions[0], copy.conditions_checker().stats()[0].m_condition);
}

} // namespace
