// Values of texts, flat XML and skins: defaults, the soft checks, and numbers too big
// for an int.
#include "game/lib/value_readers.h"

#include "game/lib/enum_string.h"
#include "lib_test_support.h"

#include <gtest/gtest.h>

#include <climits>

namespace lib = korvo::game::lib;
using lib::test::count_of;

namespace {

TEST(ValueTexts, PairsAndTriplesWithTheirChecks)
{
    struct Case {
        const char* text;
        int x, y;
        bool logged; // when required
    };
    // The separator decides whether a text is correct: "7" lacks it and is logged, while "7;"
    // passes with an empty second part read as 0. A space after the separator does no harm.
    const Case cases[] = {
        {"12;7", 12, 7, false},
        {"7", 7, 0, true},
        {"7;", 7, 0, false},
        {"-3; 4", -3, 4, false},
        {"", 0, 0, true},
        // Beyond the int range: held at its ends, and an incorrect text.
        {"99999999999;1", INT_MAX, 1, true},
        {"1;-99999999999", 1, INT_MIN, true},
        {"-2147483648;2147483647", INT_MIN, INT_MAX, false},
        {"2147483648;0", INT_MAX, 0, true},
    };
    for (const Case& c : cases) {
        // A new capture for each row starts the counts at zero.
        korvo::test::LogCapture log;
        const auto [x, y] = lib::vector2i_from_string(c.text, true);
        EXPECT_EQ(c.x, x) << c.text;
        EXPECT_EQ(c.y, y) << c.text;
        EXPECT_EQ(c.logged ? 1 : 0, count_of(log.text(), std::string("EXPECT: incorrect string for Vector2I: ") + c.text))
            << c.text;
        lib::vector2i_from_string(c.text, false);
        // The log still holds what the required call wrote, so an unchanged count shows that the
        // second call added nothing.
        EXPECT_EQ(c.logged ? 1 : 0, count_of(log.text(), "EXPECT:")) << "silent when not required: " << c.text;
    }

    korvo::test::LogCapture log;
    const auto [fx, fy] = lib::vector2f_from_string("2.5", true);
    EXPECT_EQ(2.5f, fx);
    EXPECT_EQ(0.f, fy);
    EXPECT_EQ(1, count_of(log.text(), "EXPECT: incorrect string for Vector2F: 2.5"));

    const lib::IntTriple t = lib::parse_int_triple("1;2");
    EXPECT_EQ(1, t.a);
    EXPECT_EQ(2, t.b);
    EXPECT_EQ(0, t.c);
    // The third number is held at the end of the int range as well, but without a log line.
    EXPECT_EQ(INT_MAX, lib::parse_int_triple("1;2;88888888888").c);
    const lib::FloatTriple f = lib::parse_float_triple("0.5;-1;2e1");
    EXPECT_EQ(0.5f, f.a);
    EXPECT_EQ(-1.f, f.b);
    EXPECT_EQ(20.f, f.c);
    EXPECT_EQ(0.f, lib::parse_float_triple("3").b);
    // The one line counted is the Vector2F one from above; the short and overflowing triples added
    // none.
    EXPECT_EQ(1, count_of(log.text(), "EXPECT:")) << "triples never log";
}

TEST(ValueTexts, EnumerationsByName)
{
    static const char* const names[] = {"a", "b", "a", "c"};
    korvo::test::LogCapture log;
    // "a" stands at 0 and at 2, and the later index wins.
    EXPECT_EQ(2, lib::enum_from_string(names, "a")) << "the last of equal names";
    // A name not found gives the number of names, here 4, one past the last valid index, so
    // callers must test for it before using the result as an index.
    EXPECT_EQ(4, lib::enum_from_string(names, "zz"));
    EXPECT_EQ(4, lib::enum_from_string(names, "zz", false));
    EXPECT_EQ("", lib::enum_to_string(names, -1));
    EXPECT_EQ("", lib::enum_to_string(names, 4, false));
    EXPECT_EQ("c", lib::enum_to_string(names, 3));
    // Of the four failed lookups only two log: passing false as the last argument silences the
    // others, though their results are the same.
    const std::string text = log.text();
    EXPECT_EQ(1, count_of(text, "EXPECT: Not exists enum string = zz"));
    EXPECT_EQ(1, count_of(text, "EXPECT: Not exists enum value = -1"));
    EXPECT_EQ(2, count_of(text, "EXPECT:"));
}

TEST(ValueReaders, FlatXmlWithDefaultsAndChecks)
{
    korvo::engine::XmlReader reader;
    ASSERT_TRUE(reader.load_from_text(
        R"(<r><t font_id="big" color="10;20;30" position="5;6" dimensions="70;80"/><n v="2.5" s="x"/></r>)"));
    korvo::test::LogCapture log;
    // The last argument says whether the value is required. A missing value gives the default
    // either way; being required only adds the log line.
    EXPECT_EQ(2.5f, lib::xml_float(reader, "n/@v", 9, true));
    EXPECT_EQ(9.f, lib::xml_float(reader, "n/@absent", 9, false));
    EXPECT_EQ(9.f, lib::xml_float(reader, "n/@w", 9, true));
    EXPECT_EQ("x", lib::xml_string(reader, "n/@s", "d", true));
    EXPECT_EQ("d", lib::xml_string(reader, "n/@q", "d", true));
    lib::TextParams params;
    params.read(reader, "t");
    EXPECT_EQ("big", params.font_id);
    // Three numbers make an opaque colour: alpha becomes 255.
    EXPECT_EQ(fw::Color(10, 20, 30, 255), params.color);
    EXPECT_EQ(korvo::math::Vector2I(5, 6), params.position);
    EXPECT_EQ(korvo::math::Vector2I(70, 80), params.dimensions);
    const std::string text = log.text();
    EXPECT_EQ(1, count_of(text, "EXPECT: Not exists value for: n/@w"));
    EXPECT_EQ(1, count_of(text, "EXPECT: Not exists value for: n/@q"));
    EXPECT_EQ(2, count_of(text, "EXPECT:"));
}

TEST(ValueReaders, SkinRecords)
{
    lib::test::FakeSkin skin;
    skin.values = {
        {"menu/a/@font_id", "small"},          {"menu/b/@font_id", "small"}, {"menu/b/@color", "1;2;3"},
        {"menu/item/@fname", "vase.png"},      {"menu/item/@price", "12.9"}, {"menu/item/@pos", "3;4"},
        {"menu/p/@at", "8;9"},
    };
    lib::TextStyle style;
    // A marker that shows whether a failed load touches the style. menu/a does have a font_id, but
    // without a colour the load is refused as a whole and "kept" survives.
    style.font_id = "kept";
    EXPECT_FALSE(style.load(skin, "menu/a", false)) << "no colour";
    EXPECT_EQ("kept", style.font_id);
    // With true as the last argument the colour may be missing, and opaque white takes its place.
    EXPECT_TRUE(style.load(skin, "menu/a", true));
    EXPECT_EQ("small", style.font_id);
    EXPECT_EQ(fw::Color(255, 255, 255, 255), style.color);
    EXPECT_TRUE(style.load(skin, "menu/b", false));
    EXPECT_EQ(fw::Color(1, 2, 3, 255), style.color);

    lib::ShopItem item;
    EXPECT_FALSE(item.load(skin, "menu/none"));
    ASSERT_TRUE(item.load(skin, "menu/item")) << "depth and group may be missing";
    EXPECT_EQ("vase.png", item.fname);
    // The fraction is cut off, not rounded: 12.9 gives 12.
    EXPECT_EQ(12, item.price);
    EXPECT_EQ(korvo::math::Vector2I(3, 4), item.pos);
    EXPECT_EQ(0, item.depth);
    EXPECT_EQ("", item.group);

    korvo::test::LogCapture log;
    EXPECT_EQ(korvo::math::Vector2I(8, 9), lib::skin_vector2i(skin, "menu/p", "at"));
    // One missing attribute logs twice: first for the empty value, then because the empty text is
    // parsed as a required pair, which gives (0, 0).
    EXPECT_EQ(korvo::math::Vector2I(0, 0), lib::skin_vector2i(skin, "menu/p", "gone"));
    // A missing font only fails a soft check; the load still reports success when the colour may
    // be absent.
    EXPECT_TRUE(style.load(skin, "menu/none", true));
    const std::string text = log.text();
    EXPECT_EQ(1, count_of(text, "EXPECT: Empty value for Vector2I in skin_common. skin_path = menu/p attr_name = gone"));
    // The line break right after the colon pins down that the rejected text was empty.
    EXPECT_EQ(1, count_of(text, "EXPECT: incorrect string for Vector2I: \n"));
    EXPECT_EQ(1, count_of(text, "EXPECT: !font_id.empty()"));
    // Two lines come from "gone" and one from the missing font, so the valid "8;9" logged nothing.
    EXPECT_EQ(3, count_of(text, "EXPECT:"));
}

} // namespace
