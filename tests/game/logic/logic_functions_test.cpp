// The shared functions of the level logic: named children, key curves, objects by
// name, room in the drawing levels, pooled attributes and the coins' parallelogram.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/logic/logic_functions.h"
#include "k/io/stream.h"
#include "k/random.h"
#include "base/log_capture.h"
#include "support/objects_game_double.h"

namespace korvo::game::logic {

using engine::XmlAttributesReader;

namespace {

// Counts overlapping matches too, because the search resumes one character after the last hit:
// "aa" occurs twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(LogicFunctionsTest, FindNamedAnswersTheFirstChildOfThatName)
{
    XmlNode node("task_element");
    XmlNodePtr first = node.add_child("completion_message");
    node.add_child("other");
    XmlNodePtr second = node.add_child("completion_message");
    EXPECT_EQ(first, find_named(node, "completion_message"));
    EXPECT_NE(second, find_named(node, "completion_message"));
    // "completion" is a prefix of two child names, so a lookup that matched by prefix instead of
    // by the whole name would answer a node here.
    EXPECT_EQ(nullptr, find_named(node, "completion"));
    EXPECT_EQ(nullptr, find_named(*first, "completion_message")) << "only direct children count";
}

TEST(LogicFunctionsTest, ValueTimeKeysStopAtTheFirstIncompleteKey)
{
    // Reading counts up from key_0 and ends at the first index that has no element or lacks an
    // attribute. Case one has no key_0 and gives nothing; case two has a gap at key_1, so key_2 is
    // dropped; in case three key_1 has no value, which also hides the complete key_2.
    struct Case {
        const char* xml;
        ValueTimeKeys want;
    } cases[] = {
        {"<r><c><key_1 time='1' value='2'/></c></r>", {}},
        {"<r><c><key_0 time='0.5' value='-2'/><key_2 time='3' value='4'/></c></r>", {{0.5f, -2.0f}}},
        {"<r><c><key_0 time='0' value='1'/><key_1 time='2'/><key_2 time='3' value='4'/></c></r>", {{0.0f, 1.0f}}},
        {"<r><c><key_0 time='0' value='1'/><key_1 time='2' value='5'/></c></r>", {{0.0f, 1.0f}, {2.0f, 5.0f}}},
    };
    for (const Case& c : cases) {
        XmlAttributesReader reader;
        ASSERT_TRUE(reader.load_from_text(c.xml));
        // The vector starts with a stale key, so the comparison also proves that reading replaces
        // old contents. For the first case the result must be empty, not {9, 9}.
        ValueTimeKeys keys{{9.0f, 9.0f}};
        read_value_time_keys(reader, "c", keys);
        EXPECT_EQ(c.want, keys) << c.xml;
    }

    XmlNode node("curve");
    write_value_time_keys(node, {{0.25f, 1.0f}, {2.0f, -3.5f}});
    // The size is asserted before children()[1] is read, since a shorter list would make that
    // index invalid.
    ASSERT_EQ(2u, node.children().size());
    EXPECT_EQ("key_1", node.children()[1]->name());
    ASSERT_NE(nullptr, node.children()[1]->attribute("value"));
    // Attribute values are held as wide text, and -3.5f must be written in its short form, without
    // trailing zeros.
    EXPECT_EQ(L"-3.5", node.children()[1]->attribute("value")->value());
}

class LogicFunctionsGameTest : public ::testing::Test {
protected:
    LogicFunctionsGameTest()
    {
        g.add_kind("cup", {"cup"});
        g.add_kind("pen", {"pen"});
    }
    test::GameDouble g;
};

TEST_F(LogicFunctionsGameTest, ObjByNameAnswersTheLastMatchAndLogsEachExtraOne)
{
    test::LogCapture log;
    EXPECT_EQ(nullptr, obj_by_name(g.game, Name("cup")));
    auto first = g.add_static("cup", {0, 0});
    g.add_static("pen", {0, 0});
    EXPECT_EQ(first, obj_by_name(g.game, Name("cup")));
    // A single match logs nothing; the line is written just for matches beyond the first.
    EXPECT_EQ(0u, occurrences(log.text(), "найдено неск-ко")) << log.text();

    auto second = g.add_static("cup", {1, 1});
    EXPECT_EQ(second, obj_by_name(g.game, Name("cup")));
    EXPECT_EQ(1u, occurrences(log.text(), "EXPECT: find_obj(obj_name): найдено неск-ко объектов с obj_name = cup"))
        << log.text();
    auto third = g.add_static("cup", {2, 2});
    EXPECT_EQ(third, obj_by_name(g.game, Name("cup")));
    // The capture keeps the text of earlier lookups. The search over two cups wrote one line and
    // the search over three writes two, so 1 + 2 = 3.
    EXPECT_EQ(3u, occurrences(log.text(), "obj_name = cup")) << "two more lines for three matches";
}

TEST_F(LogicFunctionsGameTest, RaiseLevelsAboveMovesOnlyHigherLevels)
{
    // The levels 9, 10, 11 and 12 must become 9, 10, 12 and 13. The object on the base level
    // itself stays, so the comparison is strict, and a gap opens at level 11.
    const int base = 10;
    std::vector<std::shared_ptr<StaticObj>> objs;
    for (int level : {base - 1, base, base + 1, base + 2})
        objs.push_back(g.add_static("cup", {0, 0}, level));
    raise_levels_above(g.game, base);
    const int want[] = {base - 1, base, base + 2, base + 3};
    for (std::size_t i = 0; i < objs.size(); ++i)
        EXPECT_EQ(want[i], objs[i]->position().level()) << "object " << i;
}

TEST(LogicFunctionsTest, XmlAttributeStrdupPoolsTheValueOrLogsAMissingRequiredOne)
{
    XmlNode node("message");
    node.set_value("obj_for_image_id", std::string_view("lamp"));
    test::LogCapture log;
    // The third argument is the fallback and the last one says whether the attribute is required.
    // A value that is present wins over the fallback "x".
    EXPECT_EQ(StrDup("lamp"), xml_attribute_strdup(node, "obj_for_image_id", StrDup("x"), true));
    EXPECT_EQ(StrDup("x"), xml_attribute_strdup(node, "missing", StrDup("x"), false));
    EXPECT_EQ(std::string::npos, log.text().find("нет атрибута")) << "an optional attribute is not logged";
    // A required attribute that is absent still yields the fallback; the only difference from the
    // optional case is the log line, which names both the node and the attribute.
    EXPECT_EQ(StrDup(), xml_attribute_strdup(node, "id", StrDup(), true));
    EXPECT_NE(std::string::npos, log.text().find("У xml_node (name = \"message\") нет атрибута с attr_name = \"id\""))
        << log.text();
}

TEST(ParallelogramAreaTest, TheFourthCornerLiesOppositeTheSecond)
{
    ParallelogramArea area;
    EXPECT_TRUE(area.empty());
    Random random(3);
    EXPECT_EQ(math::Point2F(0, 0), area.random_point(random)) << "an empty area gives (0, 0)";

    // The fourth corner is p0 + p2 - p1. For the third case that is (1 + 6 - 4, 1 + 7 - 2) = (3,
    // 6). The first two cases give the same rectangle in both winding directions.
    struct Case {
        math::Point2F p0, p1, p2, want;
    } cases[] = {
        {{0, 0}, {10, 0}, {10, 5}, {0, 5}},
        {{0, 0}, {0, 5}, {10, 5}, {10, 0}},
        {{1, 1}, {4, 2}, {6, 7}, {3, 6}},
    };
    // The same area is reused for all cases, so each call must replace the corners left by the one
    // before.
    for (const Case& c : cases) {
        area.set_from_corners(c.p0, c.p1, c.p2);
        EXPECT_FALSE(area.empty());
        EXPECT_EQ(c.want, area.corner(3)) << "p1 = (" << c.p1.x << ", " << c.p1.y << ")";
    }

    // An axis-aligned rectangle of 10 by 5 lets the sampled points be checked with plain x and y
    // bounds; for a slanted parallelogram these bounds would accept points outside it.
    area.set_from_corners({0, 0}, {10, 0}, {10, 5});
    for (int i = 0; i < 200; ++i) {
        const math::Point2F p = area.random_point(random);
        ASSERT_TRUE(p.x >= 0 && p.x <= 10 && p.y >= 0 && p.y <= 5) << p.x << ", " << p.y;
    }
}

TEST(ParallelogramAreaTest, RecordRoundTripsAndAShortRecordChangesNothing)
{
    ParallelogramArea area;
    area.set_from_corners({1, 2}, {3, 4}, {5, 7});
    io::MemStream out;
    area.save(out);
    // The record is one byte followed by four corners of two 4-byte coordinates, 1 + 4 * 8 = 33
    // bytes. A change of this size would make existing records unreadable.
    EXPECT_EQ(1u + 4 * 8, out.str().size());

    io::MemStream in(out.str());
    ParallelogramArea back;
    back.load(in);
    EXPECT_FALSE(back.empty());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(area.corner(i), back.corner(i)) << "corner " << i;

    // Ten bytes hold the leading byte, the first corner and one byte of the second. Loading must
    // not keep that partial corner: the target stays as it was, here empty.
    io::MemStream short_in(out.str().substr(0, 10));
    ParallelogramArea untouched;
    untouched.load(short_in);
    EXPECT_TRUE(untouched.empty());
}

}  // namespace
}  // namespace korvo::game::logic
