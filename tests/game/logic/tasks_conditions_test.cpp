// Availability conditions, the conditions checker and the progress records.
#include "game/logic/tasks/availability_condition.h"
#include "game/logic/tasks/conditions_checker.h"
#include "game/logic/tasks/task_element.h"
#include "game/logic/tasks/task_element_stats.h"

#include "k/io/shared.h"
#include "k/io/str_dup_io.h"
#include "k/io/stream.h"
#include "data_access/xml_document.h"
#include "base/log_capture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <map>
#include <utility>

namespace {

using namespace korvo;
using namespace korvo::game::logic;
using Attrs = std::initializer_list<std::pair<const char*, const char*>>;
// Stands for the time of a condition that has not held yet. No finite clock value reaches
// infinity, and infinity compares equal to itself, so EXPECT_EQ can check for it.
constexpr float never = std::numeric_limits<float>::infinity();

// Builds the XML node in memory, so a test can leave out an attribute or spoil one without a level
// file.
XmlNodePtr make_node(Attrs attrs)
{
    auto node = std::make_shared<XmlNode>("availability_condition");
    for (const auto& [key, value] : attrs)
        node->set_value(key, std::string_view(value));
    return node;
}

// Counts matches that do not overlap: after a hit the search goes on behind it, so "aa" is found
// twice in "aaaa". The searched text must not be empty, since its length is what moves the search
// forward.
std::size_t count_of(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// The level's elements with their records, as the Game would answer them.
class Progress : public ConditionByTaskElements_CheckingData {
public:
    // The position in pairs follows the order of the calls, and the tests rely on it when they
    // change pairs[1] later. With with_record false the element is known but its record pointer
    // stays null.
    TaskElementPtr add(const char* id, float progress, bool completed, std::vector<const char*> groups = {},
                       bool with_record = true)
    {
        auto element = std::make_shared<TaskElementObjByTitle>();
        element->id = StrDup(id);
        for (const char* g : groups)
            element->groups.insert(StrDup(g));
        TaskElementStatsPtr stats;
        if (with_record) {
            stats = std::make_shared<TaskElementStatsBase>();
            if (completed)
                stats->set_completed();
            // Comes after set_completed(), which itself raises progress to 1. In the other order
            // the case "complete at 0.2" would silently become "complete at 1".
            stats->progress = progress;
        }
        pairs.emplace_back(element, stats);
        return element;
    }
    // Elements without a record are left out here, while group_elements() still returns them. That
    // difference lets a group average count an element that has no progress yet.
    std::vector<TaskElementProgress> task_elements_progress() const override
    {
        std::vector<TaskElementProgress> out;
        for (const auto& p : pairs)
            if (p.second)
                out.push_back(p);
        return out;
    }
    // Matches by address, not by id. A known element without a record gives its pair with a null
    // second part; an unknown one gives an empty pair.
    TaskElementProgress task_element_progress(const TaskElementBase* element) const override
    {
        for (const auto& p : pairs)
            if (p.first.get() == element)
                return p;
        return {};
    }
    // Does not look at the records, so an element added without one is still a member of its
    // group.
    std::vector<TaskElementPtr> group_elements(StrDup group) const override
    {
        std::vector<TaskElementPtr> out;
        for (const auto& p : pairs)
            if (p.first->groups.count(group))
                out.push_back(p.first);
        return out;
    }
    // Open to the tests, which change or replace records between two evaluations to play the
    // course of a level.
    std::vector<TaskElementProgress> pairs;
};

// Sets no type: the class supplies it, which SavedRecords confirms after reading back. A delay of
// 0 means the condition counts from the moment it is seen to hold.
std::shared_ptr<ConditionByTaskElementProgress> progress_condition(const char* id, float progress, float delay = 0)
{
    auto c = std::make_shared<ConditionByTaskElementProgress>();
    c->task_element_id = StrDup(id);
    c->progress = progress;
    c->delay_time = delay;
    return c;
}

std::shared_ptr<ConditionByTakeObjAttempt> take_condition(const char* id, float delay = 0)
{
    auto c = std::make_shared<ConditionByTakeObjAttempt>();
    c->obj_data_id = StrDup(id);
    c->delay_time = delay;
    return c;
}

TEST(ConditionTests, ElementProgress)
{
    struct Case {
        float required, progress;
        bool completed, expected;
    };
    // The threshold itself is enough (0.5 at 0.5 holds, 0.49 does not), and completion outweighs
    // the number: a complete element at 0.1 meets 0.5, and one at 0.2 meets 1.
    const Case cases[] = {
        {1.0f, 0.99f, false, false}, {1.0f, 1.0f, false, false}, // exactly 1 needs completion
        {1.0f, 0.2f, true, true},    {0.5f, 0.5f, false, true},  {0.5f, 0.49f, false, false},
        {0.5f, 0.1f, true, true},
    };
    for (const Case& c : cases) {
        Progress data;
        // A complete element placed first. If the condition ignored the id and took the first
        // element, the rows that expect false would pass as true.
        data.add("other", 1.0f, true);
        data.add("cup", c.progress, c.completed);
        EXPECT_EQ(c.expected, progress_condition("cup", c.required)->satisfied(data))
            << "required " << c.required << ", at " << c.progress << (c.completed ? ", complete" : "");
    }
}

TEST(ConditionTests, GroupProgress)
{
    auto condition = std::make_shared<ConditionByTaskElementsGroupProgress>();
    condition->group_id = StrDup("g");
    condition->progress = 0.5f;
    Progress data;
    // The numbers are chosen so that a wrong divisor shows. The group has a, b and c, giving 1/3.
    // Dropping c for its missing record would give 1/2, and letting d in would give 2/4; both
    // would reach 0.5 and break the first expectation.
    data.add("a", 1.0f, false, {"g"});
    data.add("b", 0.0f, false, {"g"});
    data.add("c", 0.0f, false, {"g"}, false);
    data.add("d", 1.0f, true, {"other"});
    EXPECT_FALSE(condition->satisfied(data)) << "average 1/3 stays below 0.5";
    // Raises b to 0.5, so the sum is 1.5 over three elements, exactly the threshold, which is
    // enough.
    data.pairs[1].second->progress = 0.5f;
    EXPECT_TRUE(condition->satisfied(data)) << "average 1.5/3 reaches 0.5";

    condition->progress = 1.0f;
    Progress complete;
    complete.add("a", 1.0f, true, {"g"});
    // Complete with a progress of 0: for a required 1 the completion decides, since the plain
    // average here would be 0.5.
    complete.add("b", 0.0f, true, {"g"});
    EXPECT_TRUE(condition->satisfied(complete));
    // Replaces b's record with a new one on which set_completed() was not called, the reverse of
    // the case above: full progress, no completion.
    complete.pairs[1].second = std::make_shared<TaskElementStatsBase>();
    complete.pairs[1].second->progress = 1.0f;
    EXPECT_FALSE(condition->satisfied(complete)) << "a progress of 1 without completion does not meet 1";

    // Created this late so that the count below covers just the evaluation of the empty group.
    test::LogCapture log;
    condition->group_id = StrDup("nobody");
    EXPECT_TRUE(condition->satisfied(complete)) << "a group without elements holds at once";
    EXPECT_EQ(1u, count_of(log.text(), "EXPECT: !group_elements.empty()")) << log.text();
}

TEST(ConditionTests, ReadingFromTheLevelDescription)
{
    struct Case {
        const char* what;
        // An initializer_list does not own its pairs. Their array lives as long as the cases array
        // that the braces initialise, so a list must not be kept beyond it.
        Attrs attrs;
        bool made;
        // Null is a check too: then no "EXPECT: " line at all may appear in the log.
        const char* message;
    };
    // Three outcomes are told apart. A missing type is silently no condition, an unknown type or a
    // missing id is reported and gives none, and a progress of 1.5 is reported but the condition
    // is still made.
    const Case cases[] = {
        {"no type", {{"task_element_id", "a"}}, false, nullptr},
        {"type with a trailing blank", {{"type", "by_element_progress "}, {"task_element_id", "a"}}, false,
         "EXPECT: type != task_element_availability_condition_types_num"},
        {"no id", {{"type", "by_element_progress"}}, false, "EXPECT: task_element->load(xml_node)"},
        {"no group", {{"type", "by_elements_group_progress"}}, false, "EXPECT: task_element->load(xml_node)"},
        {"no object", {{"type", "by_take_obj_attempt"}}, false, "EXPECT: task_element->load(xml_node)"},
        {"progress out of range", {{"type", "by_elements_group_progress"}, {"group_id", "g"}, {"progress", "1.5"}},
         true, "EXPECT: 0 <= progress && progress <= 1"},
        {"plain", {{"type", "by_take_obj_attempt"}, {"obj_data_id", "box"}}, true, nullptr},
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        // The node is a temporary that lives until the end of this statement, which is long enough
        // for the call that reads it.
        AvailabilityConditionPtr condition = create_availability_condition(*make_node(c.attrs));
        EXPECT_EQ(c.made, bool(condition)) << c.what;
        const std::string text = log.text();
        if (c.message) {
            EXPECT_EQ(1u, count_of(text, c.message)) << c.what << "\n" << text;
        } else {
            EXPECT_EQ(0u, count_of(text, "EXPECT: ")) << c.what << "\n" << text;
        }
    }
    {
        test::LogCapture log;
        create_availability_condition(*make_node({{"type", "by_element_progress "}, {"task_element_id", "a"}}));
        // The blank before the line end is part of the expected text: the type is compared and
        // reported untrimmed.
        EXPECT_EQ(1u, count_of(log.text(), "EXPECT: Not exists enum string = by_element_progress \n")) << log.text();
        // The line end in the searched text matters. Without it the search would also accept
        // "EXPECT: task_element->load(xml_node)", which belongs to a different failure.
        EXPECT_EQ(1u, count_of(log.text(), "EXPECT: task_element\n")) << log.text();
    }
    auto c = std::dynamic_pointer_cast<ConditionByTaskElementProgress>(
        create_availability_condition(*make_node({{"type", "by_element_progress"}, {"task_element_id", "a"}})));
    ASSERT_TRUE(c);
    EXPECT_EQ(1.0f, c->progress) << "without progress the condition waits for completion";
    EXPECT_EQ(0.0f, c->delay_time);

    XmlNode out("availability_condition");
    // Both values differ from the defaults checked just above (delay 0, progress 1), so an
    // attribute lost in writing or reading would show.
    c->delay_time = 1.0f;
    c->progress = 0.25f;
    // Must write the type as well, because create_availability_condition() returns nothing for a
    // node without one.
    c->save_xml(out);
    auto back = std::dynamic_pointer_cast<ConditionByTaskElementProgress>(create_availability_condition(out));
    ASSERT_TRUE(back);
    EXPECT_EQ("a", back->task_element_id.view());
    EXPECT_EQ(0.25f, back->progress);
    EXPECT_EQ(1.0f, back->delay_time);
}

TEST(ConditionTests, SavedRecords)
{
    AvailabilityConditions list = {progress_condition("cup", 0.75f, 2.0f), take_condition("box", 1.0f)};
    auto group = std::make_shared<ConditionByTaskElementsGroupProgress>();
    group->group_id = StrDup("g");
    group->progress = 0.3f;
    group->delay_time = 0.5f;
    list.push_back(group);
    io::MemStream out;
    // The whole list and then its second entry go into one stream. Sharing is recognised within a
    // stream, so the reads below must follow the same order.
    io::write_ptr_vector(out, list);
    io::write_ptr(out, list[1]);
    io::MemStream in(out.str());
    AvailabilityConditions back;
    io::read_ptr_vector(in, back);
    AvailabilityConditionPtr again;
    io::read_ptr(in, again);
    ASSERT_FALSE(in.fail());
    ASSERT_EQ(3u, back.size());
    // Compares pointers, not contents: an equal copy would fail here.
    EXPECT_EQ(back[1], again) << "a condition held twice comes back as one object";
    auto p = std::dynamic_pointer_cast<ConditionByTaskElementProgress>(back[0]);
    auto t = std::dynamic_pointer_cast<ConditionByTakeObjAttempt>(back[1]);
    auto g = std::dynamic_pointer_cast<ConditionByTaskElementsGroupProgress>(back[2]);
    // Checked before the fields are touched, since a record restored as the wrong class gives a
    // null pointer here.
    ASSERT_TRUE(p && t && g);
    EXPECT_EQ(condition_by_element_progress, p->type);
    EXPECT_EQ("cup", p->task_element_id.view());
    EXPECT_EQ(0.75f, p->progress);
    EXPECT_EQ(2.0f, p->delay_time);
    EXPECT_EQ(condition_by_take_obj_attempt, t->type);
    EXPECT_EQ("box", t->obj_data_id.view());
    EXPECT_EQ(1.0f, t->delay_time);
    EXPECT_EQ("g", g->group_id.view());
    // Exact comparison is fine even for 0.3, as the saved record holds the float's own four bytes
    // and not decimal text.
    EXPECT_EQ(0.3f, g->progress);
    EXPECT_EQ(0.5f, g->delay_time);

    // The element progress record holds the base block twice: 2 x (1 + 4 + 4) + 2 + id + progress.
    io::MemStream raw;
    progress_condition("cup", 0.75f)->save(raw);
    // The sum is 31 bytes: 18 for the two base blocks, 2 more, 7 for "cup" (a four-byte length and
    // three characters) and 4 for the progress.
    EXPECT_EQ(2u * 9u + 2u + (4u + 3u) + 4u, raw.str().size());

    // Version-0 base blocks take the type from the class; a take attempt has none.
    struct Old {
        AvailabilityConditionPtr condition;
        std::int32_t expected_type;
    };
    const Old olds[] = {{std::make_shared<ConditionByTaskElementProgress>(), 0},
                        {std::make_shared<ConditionByTaskElementsGroupProgress>(), 1},
                        {std::make_shared<ConditionByTakeObjAttempt>(), 3}};
    for (const Old& old : olds) {
        io::MemStream rec;
        const bool take = old.expected_type == 3;
        if (take) {
            // A take attempt puts its own version and object id ahead of the base block, unlike
            // the other two, whose id follows it.
            rec.write_byte(0);
            rec << std::string("box");
        } else if (old.expected_type == 1) {
            rec.write_byte(0);
            rec.write_byte(0);
        }
        rec.write_byte(0);
        rec << 1.25f; // version-0 base block: delay only
        if (old.expected_type == 0)
            rec.write_byte(0); // kind's version 0: one base block only
        if (!take)
            rec << std::string("el") << 0.5f;
        // A value that none of the rows expects, so the type check after load() proves that load()
        // set it.
        old.condition->type = 99;
        io::MemStream in2(rec.str());
        test::LogCapture log;
        old.condition->load(in2);
        EXPECT_FALSE(in2.fail());
        EXPECT_EQ(old.expected_type, old.condition->type);
        EXPECT_EQ(1.25f, old.condition->delay_time);
        // The take attempt gets its type 3 too, but at the price of one logged message; the other
        // two load silently.
        EXPECT_EQ(take ? 1u : 0u, count_of(log.text(), "EXPECT: false")) << log.text();
    }
}

TEST(ConditionsCheckerTests, DelaysAndLatching)
{
    Progress data;
    data.add("cup", 0.0f, false);
    ConditionsChecker checker;
    // Needs a progress of 0.5 and then a wait of 2 seconds.
    checker.set_conditions({progress_condition("cup", 0.5f, 2.0f)});
    checker.update(data, 9.0f);
    // Even a far later time does not help: the delay starts when an update sees the condition
    // hold, and none has.
    EXPECT_FALSE(checker.all_satisfied(100.0f)) << "not held yet";
    data.pairs[0].second->progress = 0.6f;
    // The condition is first seen to hold at 10, so its time becomes 10 + 2 = 12. The next two
    // checks stand on both sides of that moment, and 12 itself already counts.
    checker.update(data, 10.0f);
    EXPECT_FALSE(checker.all_satisfied(11.9f));
    EXPECT_TRUE(checker.all_satisfied(12.0f));
    data.pairs[0].second->progress = 0.0f;
    // The progress has dropped back to 0, yet this update neither withdraws the recorded time nor
    // moves it.
    checker.update(data, 20.0f);
    EXPECT_TRUE(checker.all_satisfied(20.0f)) << "once satisfied, always satisfied";
    EXPECT_EQ(12.0f, checker.stats()[0].m_satisfaction_time);

    ConditionsChecker two;
    // The first condition asks for 0 and cup stands at 0, so it holds at once; the second names an
    // element that the data does not have. One open condition is enough to hold back the whole
    // checker.
    two.set_conditions({progress_condition("cup", 0.0f), progress_condition("nothing", 0.5f)});
    two.update(data, 5.0f);
    EXPECT_EQ(5.0f, two.stats()[0].m_satisfaction_time);
    // The last value is huge but finite, so it still lies before the infinite time of the second
    // condition.
    for (float t : {5.0f, 1000.0f, 1e30f})
        EXPECT_FALSE(two.all_satisfied(t)) << t;

    ConditionsChecker empty;
    // With no conditions there is nothing to wait for, so the answer is yes even at time 0.
    EXPECT_TRUE(empty.all_satisfied(0.0f));
}

TEST(ConditionsCheckerTests, TakeAttempts)
{
    ConditionsChecker checker;
    checker.set_conditions({take_condition("box", 1.5f), progress_condition("cup", 1.0f)});
    // The return value tells whether the attempt may go on. "lamp" matches no condition, so it
    // passes and leaves the times untouched.
    EXPECT_TRUE(checker.on_take_attempt(StrDup("lamp"), 3.0f)) << "another kind is not refused";
    EXPECT_EQ(never, checker.stats()[0].m_satisfaction_time);
    // The first attempt on the awaited object is refused but starts the clock: 3 + 1.5 = 4.5.
    EXPECT_FALSE(checker.on_take_attempt(StrDup("box"), 3.0f));
    EXPECT_EQ(4.5f, checker.stats()[0].m_satisfaction_time);
    // Refused although 8 is already past 4.5. Had the clock restarted, the time would now be 9.5.
    EXPECT_FALSE(checker.on_take_attempt(StrDup("box"), 8.0f)) << "refused again";
    EXPECT_EQ(4.5f, checker.stats()[0].m_satisfaction_time) << "the time does not move";
    Progress data;
    // The data is empty, so cup stays open too. An update that treated the take attempt as newly
    // met would move its time to 10.5.
    checker.update(data, 9.0f);
    EXPECT_EQ(4.5f, checker.stats()[0].m_satisfaction_time) << "update leaves take attempts alone";
}

TEST(ConditionsCheckerTests, SavedStateKeepsSharedConditions)
{
    AvailabilityConditions list;
    // Five separate objects, of which just the third names an element present in the data. A shift
    // by one on reading would put the time at the wrong index.
    for (int i = 0; i < 5; ++i)
        list.push_back(progress_condition(i == 2 ? "e" : "x", 0.5f));
    Progress data;
    data.add("e", 0.5f, false);
    ConditionsChecker saved;
    saved.set_conditions(list);
    saved.update(data, 3.5f); // only the third one holds
    // The owner writes its condition list before its checker.
    io::MemStream out;
    // The conditions are written in full here, and the checker's record then refers to the same
    // objects. Reading follows the same order, list first, so that the checker finds them again.
    io::write_ptr_vector(out, list);
    saved.save(out);
    io::MemStream in(out.str());
    AvailabilityConditions list_back;
    io::read_ptr_vector(in, list_back);
    ConditionsChecker back;
    back.load(in);
    ASSERT_FALSE(in.fail());
    ASSERT_EQ(5u, back.stats().size());
    for (std::size_t i = 0; i < 5; ++i) {
        // Pointer equality: the checker must hold the owner's objects, not copies with equal
        // fields.
        EXPECT_EQ(list_back[i], back.stats()[i].m_condition) << i;
        // Infinity has to survive the saved game as well, or a condition still open would count as
        // met after loading.
        EXPECT_EQ(i == 2 ? 3.5f : never, back.stats()[i].m_satisfaction_time) << i;
    }
}

TEST(ConditionsCheckerTests, OlderFormOfTimes)
{
    io::MemStream out;
    out.write_byte(0);
    out << std::int32_t(-2) << std::int32_t(3); // the marker form of the count
    // An entry is a zero byte and the time. The old form holds no conditions, so the times mean
    // something only by their position.
    for (float t : {1.0f, never, 7.0f}) {
        out.write_byte(0);
        out << t;
    }
    // Kept as a string because both blocks below read the same record from its start.
    const std::string bytes = out.str();
    AvailabilityConditions three = {progress_condition("a", 1), progress_condition("b", 1), progress_condition("c", 1)};
    {
        io::MemStream in(bytes);
        ConditionsChecker checker;
        checker.load(in);
        // The loaded times wait apart from the conditions, so the checker still counts as empty
        // until restore_old_times() joins them by index.
        EXPECT_TRUE(checker.empty());
        checker.restore_old_times(three);
        ASSERT_EQ(3u, checker.stats().size());
        EXPECT_EQ(three[1], checker.stats()[1].m_condition);
        EXPECT_EQ(1.0f, checker.stats()[0].m_satisfaction_time);
        EXPECT_EQ(never, checker.stats()[1].m_satisfaction_time);
        EXPECT_EQ(7.0f, checker.stats()[2].m_satisfaction_time);
    }
    {
        io::MemStream in(bytes);
        ConditionsChecker checker;
        checker.load(in);
        test::LogCapture log;
        // Two conditions against three times: no pairing by index can be right, so nothing is
        // restored and the mismatch is reported once.
        checker.restore_old_times({three[0], three[1]});
        EXPECT_TRUE(checker.empty());
        EXPECT_EQ(1u, count_of(log.text(), "EXPECT: conditions.size() == m_satisfaction_times_old.size()"));
    }
    // A count that the file cannot hold fails the read and reserves nothing.
    for (std::uint8_t form : {std::uint8_t(0), std::uint8_t(1)}) {
        io::MemStream bad;
        bad.write_byte(form);
        // Claims 1073741824 entries while the stream ends right after the count.
        bad << std::int32_t(0x40000000);
        io::MemStream in(bad.str());
        ConditionsChecker checker;
        checker.load(in);
        // Cast to int for the failure message, as a std::uint8_t would be printed as a character.
        EXPECT_TRUE(in.fail()) << int(form);
        EXPECT_TRUE(checker.empty()) << int(form);
        EXPECT_TRUE(checker.old_times().empty()) << int(form);
    }
}

TEST(ProgressRecords, Versions)
{
    struct Case {
        std::uint8_t version;
        float progress;
        std::uint8_t stored_completed;
        bool expected_completed;
    };
    // Version 0 stores no completion and derives it from the progress, so 1 reads as complete.
    // From version 1 the stored flag decides, in both directions: complete at 0.5, not complete at
    // 1.
    const Case cases[] = {{0, 1.0f, 0, true}, {0, 0.5f, 0, false}, {1, 0.5f, 1, true}, {1, 1.0f, 0, false}};
    for (const Case& c : cases) {
        io::MemStream out;
        out.write_byte(c.version);
        out << std::int32_t(0); // older form of the legacy condition times: none
        out.write_byte(1);      // dialog_before_appear_done
        out << c.progress;
        // Version 0 ends with the progress, so stored_completed has no effect in its rows.
        if (c.version >= 1)
            out.write_byte(c.stored_completed);
        io::MemStream in(out.str());
        TaskElementStatsBase stats;
        // Preset to the opposite of what is expected, so the check fails unless load() clears it.
        stats.completion_message_shown = true;
        stats.load(in);
        EXPECT_FALSE(in.fail());
        EXPECT_EQ(c.expected_completed, stats.completed()) << "version " << int(c.version) << " at " << c.progress;
        EXPECT_TRUE(stats.dialog_before_appear_done);
        EXPECT_FALSE(stats.completion_message_shown) << "before version 2 the message was never shown";
    }
    // Version 3 carries the legacy conditions in the current form; writing drops them.
    auto condition = progress_condition("a", 0.5f);
    ConditionsChecker legacy;
    legacy.set_conditions({condition});
    io::MemStream out;
    // By hand, in order: version, the checker's own record, the dialog flag (0), the progress, the
    // completion flag (0) and the flag of the shown message (1).
    out.write_byte(3);
    legacy.save(out);
    out.write_byte(0);
    out << 0.25f;
    out.write_byte(0);
    out.write_byte(1);
    io::MemStream in(out.str());
    TaskElementStatsBase stats;
    stats.load(in);
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(1u, stats.legacy_conditions.stats().size());
    EXPECT_EQ(0.25f, stats.progress);
    EXPECT_TRUE(stats.completion_message_shown);
    io::MemStream again;
    stats.save(again);
    // Eight bytes: version, dialog flag, the float, completion and shown message. The loaded
    // record still holds its legacy condition in memory at this point.
    EXPECT_EQ(1u + 1u + 4u + 1u + 1u, again.str().size()) << "version 4 has no legacy conditions";

    stats.progress = 0.3f;
    // Lifts the progress from 0.3 to 1, so the two cannot disagree after completion.
    stats.set_completed();
    EXPECT_TRUE(stats.completed());
    EXPECT_EQ(1.0f, stats.progress);
}

// A reaction's condition that waits for a take attempt never holds (only the task
// list feeds take attempts), so the reaction would veto the level's end for good.
// The reaction's conditions are cleaned of it when the level is read.
TEST(ReactionConditions, TakeAttemptConditionsAreRejected)
{
    AvailabilityConditions list = {progress_condition("cup", 1.0f), take_condition("box"), take_condition("jar")};
    Progress data;
    data.add("cup", 1.0f, true);

    ConditionsChecker before;
    before.set_conditions(list);
    // The cup condition is met here, so what holds the checker back can be only the two take
    // attempts.
    before.update(data, 1.0f);
    EXPECT_FALSE(before.all_satisfied(1e9f)) << "the fault: without the cleaning it never fires";

    test::LogCapture log;
    // Removes from the list in place and returns how many went. The second argument names the
    // owner in the log, which is how a level's author finds the bad entry.
    EXPECT_EQ(2u, reject_take_attempt_conditions(list, "reaction \"r1\""));
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(condition_by_element_progress, list[0]->type);
    const std::string text = log.text();
    // Each removed condition is logged separately, with its object and its owner, hence one match
    // for "box" and one for "jar".
    EXPECT_EQ(1u, count_of(text, "obj_data_id = \"box\") of reaction \"r1\"")) << text;
    EXPECT_EQ(1u, count_of(text, "obj_data_id = \"jar\") of reaction \"r1\"")) << text;

    ConditionsChecker after;
    after.set_conditions(list);
    after.update(data, 1.0f);
    EXPECT_TRUE(after.all_satisfied(1.0f));

    AvailabilityConditions clean = {progress_condition("cup", 1.0f)};
    // A list without take attempts comes back untouched, with a count of 0.
    EXPECT_EQ(0u, reject_take_attempt_conditions(clean, "reaction"));
    EXPECT_EQ(1u, clean.size());
}

} // namespace
