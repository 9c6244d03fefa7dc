/*
 * Tests how the records of game objects take their values from XML and write them back: key sets,
 * pair values, presentations, shadows, reactions, object kinds and lighting. XML text is loaded
 * into an attributes reader, as flat keys or as a parsed tree, a record reads itself from an
 * element path in that reader, and the test compares its fields. Written records go the other way,
 * through a document that is serialized and read into a second record. Paths given to a document
 * start with the root element, while paths given to a reader start below it. Log captures are
 * opened after the input is loaded, so the text they hold belongs to the calls being checked.
 */
#include "game/logic/data/keys.h"
#include "game/logic/data/light_source_data.h"
#include "game/logic/data/obj_data.h"
#include "game/logic/data/presentation_data.h"

#include "k/io/stream.h"
#include "base/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace korvo::game::logic;
using korvo::engine::XmlAttributesReader;
using korvo::engine::XmlDocument;
using korvo::engine::XmlElements;
using korvo::math::Vector2F;

// The keys in the order the set holds them, and a list made the same way by an
// ordered set: equal only when the set holds its keys in order and each once.
std::vector<std::string> held_keys(const Keys& keys)
{
    return {keys.keys().begin(), keys.keys().end()};
}

std::vector<std::string> ordered_keys(const std::set<std::string>& keys)
{
    // std::string compares its characters as unsigned bytes, so "\xe9t\xe9" sorts after "z" here
    // even on a platform where char is signed. Keys has to order its texts the same way to match.
    return {keys.begin(), keys.end()};
}

// Wraps the body in one root element, which the reading paths then leave out: an element written
// as <p id="a"/> is read at "p", not at "root/p". The body may hold several sibling elements,
// since the root is added around them.
XmlAttributesReader flat(const std::string& body)
{
    XmlAttributesReader reader;
    reader.load_from_text("<root>" + body + "</root>");
    return reader;
}

// Loads the text as the parsed tree or as the flat keys, the two forms every record
// reads from; false when the tree refuses the text.
bool load_as(XmlAttributesReader& reader, const std::string& text, bool tree)
{
    if (tree)
        return reader.load_tree_from_text(text);
    // The flat load's outcome is not looked at, so only the tree form can make this function
    // return false.
    reader.load_from_text(text);
    return true;
}

// Reads into a newly made record, so a field the element does not set shows its default. The
// element has to be named p, because the path is fixed. A caller that passes no ok pointer gets
// the record even when the reading was refused, and sees that only through the fields.
PresentationData read_presentation(const std::string& element, bool* ok = nullptr)
{
    PresentationData p;
    const bool read = p.read_xml(flat(element), "p");
    if (ok)
        *ok = read;
    return p;
}

// Writes a presentation into a document and reads it back through the flat reader.
PresentationData round_trip(const PresentationData& p)
{
    XmlDocument document;
    // The node is made at root/p because the reader drops the root element; a node made at just p
    // would not be found at the path read below.
    auto node = document.create_node("root/p");
    p.write_xml(*node);
    PresentationData back;
    XmlAttributesReader reader;
    reader.load_from_text(document.serialize());
    // EXPECT and not ASSERT: the fatal form of the macro needs a function returning void. A failed
    // reading is therefore reported together with the document's text, and the half-filled record
    // is still returned to the caller.
    EXPECT_TRUE(back.read_xml(reader, "p")) << document.serialize();
    return back;
}

// Assigned texts become the set, whatever it held before (a repeat counts once); both
// small sets and big ones are checked.
TEST(Keys, AssignedTextsBecomeTheSetWhateverItHeldBefore)
{
    // k0 to k9, made in their sorted order, since the numbers have one digit each.
    std::vector<std::string> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back("k" + std::to_string(i));
    std::vector<std::string> ten_reversed(ten.rbegin(), ten.rend());
    std::vector<std::string> ten_other = ten;
    // Index 4 held k4. The new text sorts after k9, so the list runs k3, other, k5 and is no
    // longer in order, while its length still equals that of the held set.
    ten_other[4] = "other";
    std::vector<std::string> twenty_reversed;
    // The condition tests before it decrements, so the body sees 19 down to 0. The remainder gives
    // k2, k1, k0 and then k16 down to k0: twenty texts of which seventeen differ, with k0, k1 and
    // k2 met twice. As texts, k10 to k16 sort before k2, so numeric order would be wrong too.
    for (int i = 20; i-- > 0;)
        twenty_reversed.push_back("k" + std::to_string(i % 17));
    struct Case {
        std::vector<std::string> before;
        std::vector<std::string> texts;
    };
    // Equal counts do not mean equal sets: with a, b, c held and a, b, b assigned, both sides have
    // three entries, yet the result must be just a and b. The pairs "ab" and "a" check that a text
    // which is the beginning of another is told apart from it, whichever of the two was held.
    const Case cases[] = {
        {{}, {"a", "b"}},
        // A fresh set of one or two texts, in either order or repeated.
        {{}, {"z"}},
        {{}, {"b", "a"}},
        {{}, {"a", "a"}},
        {{}, {"ab", "a"}},
        {{}, {"a", "ab"}},
        {{"a", "b"}, {"b", "a"}},
        {{"a", "b"}, {"a"}},
        {{"a"}, {"a", "a"}},
        {{"a", "b"}, {"a", "c"}},
        {{"a", "b"}, {}},
        {{"a", "b", "c"}, {"a", "b", "b"}},
        {{"ab"}, {"a"}},
        {{"a"}, {"ab"}},
        {ten, ten_reversed},
        {ten, ten_other},
        {ten, {"k1", "k2"}},
        // The held keys met in their order, and texts that differ from them only at one end.
        {{"a", "b"}, {"a", "b"}},
        {ten, ten},
        {{"a", "b"}, {"b", "b"}},
        {{"abc"}, {"abd"}},
        {{"abc"}, {"xbc"}},
        {{"k1", "k2"}, {"k1", "k3"}},
        {{"k1", "k2"}, {"k1", "k22"}},
        // Texts out of order with repeats anywhere, bytes above 127 (ordered after the
        // letters), and more texts than a presentation mostly has.
        {{}, {"b", "a", "b", "c", "a"}},
        {{"x"}, {"\xe9t\xe9", "z", "a", "\xe9t\xe9"}},
        {{"k1", "k2", "k3"}, {"k3", "k1"}},
        {{}, twenty_reversed},
        {ten, twenty_reversed},
    };
    for (const Case& c : cases) {
        // The same object is filled through add and then assigned to, so keys left from before
        // would appear in the comparison as extras.
        Keys keys;
        for (const std::string& key : c.before)
            keys.add(key);
        // The views point into the strings of the case, which live as long as the table does and
        // so outlast the assign call.
        const std::vector<std::string_view> texts(c.texts.begin(), c.texts.end());
        keys.assign(texts);
        // The expected list is built from the texts alone. What was held before enters only the
        // failure message, since it must have no influence on the result.
        EXPECT_EQ(ordered_keys(std::set<std::string>(c.texts.begin(), c.texts.end())), held_keys(keys))
            << c.before.size() << " keys before, " << c.texts.size() << " texts";
    }
}

// A pair value reads its text, or its default text when absent, the same way: x before
// the first ';', y after it, and a line logged for a text without ';' when the value is
// required. An absent pair with the common default "0;0" is (0, 0) with nothing logged.
TEST(XmlValues, PairsReadTheirTextOrTheirDefault)
{
    struct Case {
        std::optional<std::string_view> value;
        std::string_view default_text;
        bool required;
        float x, y;
        bool logged;
    };
    // An absent value and a present one with the same text must give the same pair. A text without
    // ';' still yields x, as "7" gives (7, 0), and required decides only whether a line is logged.
    // An empty text counts as one without ';': (0, 0), logged when required, whether it is the
    // value or the default.
    const Case cases[] = {
        {std::nullopt, "0;0", true, 0, 0, false},
        {std::nullopt, "0;0", false, 0, 0, false},
        {std::nullopt, "3;-4", true, 3, -4, false},
        {std::nullopt, "7", true, 7, 0, true},
        {std::nullopt, "7", false, 7, 0, false},
        {std::nullopt, "", true, 0, 0, true},
        {"1;2", "0;0", true, 1, 2, false},
        {"12.5;3", "0;0", true, 12.5f, 3, false},
        {"-0;0", "0;0", true, -0.0f, 0, false},
        {"", "0;0", true, 0, 0, true},
        {"5", "0;0", false, 5, 0, false},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.value ? *c.value : "(absent)") + " / " + std::string(c.default_text);
        // One capture spans both the float and the integer reading. A case marked as not logged
        // therefore demands silence from both, while one marked as logged is met when either of
        // them writes the line.
        korvo::test::LogCapture log;
        const Vector2F f = value_vector2f(c.value, c.default_text, c.required);
        EXPECT_EQ(Vector2F(c.x, c.y), f) << what;
        // As floats -0 and 0 compare equal, so the check above cannot tell them apart; the sign
        // bit shows whether the minus of "-0;0" was kept.
        EXPECT_EQ(std::signbit(c.x), std::signbit(f.x)) << what;
        const korvo::math::Vector2I i = value_vector2i(c.value, c.default_text, c.required);
        // The casts drop the fraction, so "12.5;3" is expected to read as (12, 3) in the integer
        // form: the same table serves both functions without separate columns.
        EXPECT_EQ(korvo::math::Vector2I(static_cast<int>(c.x), static_cast<int>(c.y)), i) << what;
        const bool logged = log.text().find("incorrect string for Vector2") != std::string::npos;
        EXPECT_EQ(c.logged, logged) << what << " logged: " << log.text();
    }
}

// A text set into a string is what the string holds after, whether it fits the room
// the string had or not.
TEST(XmlValues, SetTextGivesTheTextWhateverTheStringHeld)
{
    const std::string long_text = "objects/a_name_longer_than_its_room.png";
    struct Case {
        std::string held;
        std::size_t room;
        std::string text;
    };
    // The cases go from short to long, where the string has to grow, and from long to short or
    // empty, where characters of the held text would remain if the length were not cut. The last
    // one sets the text that is already there.
    const Case cases[] = {
        {"", 0, "cup.png"},
        {"", 0, long_text},
        {"", 100, long_text},
        {long_text, 0, "cup.png"},
        {"cup.png", 0, long_text},
        {long_text, 0, long_text + long_text},
        {long_text, 0, ""},
        {"cup.png", 0, "cup.png"},
    };
    for (const Case& c : cases) {
        std::string target = c.held;
        // Room is only a lower bound. Reserving less than the held length does not shorten the
        // text, so a room of 0 leaves the string with at least the capacity its present text
        // needs.
        target.reserve(c.room);
        set_text(target, c.text);
        EXPECT_EQ(c.text, target) << '"' << c.held << "\" with room for " << c.room;
    }
}

// Goes from what makes a presentation readable at all, through the values of absent attributes, to
// attributes with unknown words or gaps in their numbering.
TEST(PresentationData, ReadsAttributesWithTheirDefaults)
{
    bool ok = true;
    // A title alone does not identify a presentation, so read_xml has to return false here.
    read_presentation(R"(<p title_key="x"/>)", &ok);
    EXPECT_FALSE(ok) << "neither id nor file name";

    PresentationData p = read_presentation(R"(<p file_name="cup.png"/>)", &ok);
    EXPECT_TRUE(ok);
    // With no id attribute, the file name is taken as the id.
    EXPECT_EQ(Name("cup.png"), p.id);
    EXPECT_TRUE(p.takeable);
    EXPECT_EQ(1, p.num_rows);
    EXPECT_FLOAT_EQ(1.0f, p.play_time);
    EXPECT_TRUE(p.animation_looped);
    EXPECT_EQ(presentation_data::out_usual, p.out_type);

    // The region is a plain int because an unknown word yields 3, a value that is held without an
    // enumerator's name.
    struct Case {
        const char* what;
        const char* xml;
        int region;
        korvo::math::RectI box;
    };
    // In the second case the shift gives the first corner of the box and the size is added to it:
    // -10 + 40 = 30 and -20 + 30 = 10, so the box is {-10, -20, 30, 10}. In the first case the
    // take_by_box flag overrides the type word, and the box stays empty although the element has
    // one.
    const Case regions[] = {
        {"take_by_box flag wins and no box is read",
         R"(<p id="a" taking_region_type="take_by_box" take_by_box="true"><taking_box center_shift="1;1" size="2;2"/></p>)",
         presentation_data::take_by_image_box, {}},
        {"a box from centre shift and size",
         R"(<p id="a" taking_region_type="take_by_box"><taking_box center_shift="-10;-20" size="40;30"/></p>)",
         presentation_data::take_by_box, {-10, -20, 30, 10}},
        {"an unknown word matches no region", R"(<p id="a" taking_region_type="by_magic"/>)", 3, {}},
    };
    for (const Case& c : regions) {
        PresentationData r = read_presentation(c.xml);
        EXPECT_EQ(c.region, r.taking_region_type) << c.what;
        EXPECT_EQ(c.box, r.taking_box) << c.what;
    }

    p = read_presentation(R"(<p id="a" takeable="false" junction_point="12.5;3" key0="red" key1="big" key3="lost"
                              out_type="no_such_type" additive="1"><light_source presentation_id="fire"/></p>)");
    EXPECT_FALSE(p.takeable);
    EXPECT_EQ(Vector2F(12.5f, 3), p.junction_point) << "the pair is read as floats";
    // Reading fills both fields with the same pair, the one in use and the one remembered as the
    // file gave it.
    EXPECT_EQ(p.junction_point, p.junction_point_in_file);
    // key3 is present but comes after the gap, so "lost" must not appear. The set returns its keys
    // sorted, big before red, although the file gives red first. The extra parentheses keep the
    // comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<std::string>{"big", "red"}), held_keys(p.keys)) << "the keys end at the missing key2";
    // An unknown out_type falls back to the usual one, whereas an unknown region word above became
    // 3; the two attributes treat bad input differently.
    EXPECT_EQ(presentation_data::out_usual, p.out_type);
    EXPECT_TRUE(p.additive);
    // ASSERT ends the test here on a null pointer, which the next line would dereference. The same
    // pattern guards the other optional records below.
    ASSERT_TRUE(p.light_source);
    EXPECT_EQ(presentation_data::draw_above_obj, p.light_source->draw_order) << "reading defaults to above_obj";
}

// Covers the nested data that belongs to an out_type. Its numbered lists end at the first entry
// that lacks a needed attribute, and entries after that one are not read even when they are
// complete.
TEST(PresentationData, OutDataOfCompoundRainAndCyclic)
{
    // part_2 lacks only its shift, yet it takes part_3 with it: two parts are left of four. A
    // shift of 0;0 that is written out is not the same as a missing one.
    PresentationData c = read_presentation(R"(<p id="c" out_type="compound"><compound_out_data install_parts_in_order="true">
        <part_0 file_name="a.png" shift="1;2"/><part_1 file_name="b.png" shift="3.5;4"/><part_2 file_name="c.png"/>
        <part_3 file_name="d.png" shift="0;0"/></compound_out_data></p>)");
    ASSERT_EQ(2u, c.compound_out_data.parts.size()) << "part_2 has no shift: the list ends there";
    EXPECT_EQ(Vector2F(3.5f, 4), c.compound_out_data.parts[1].shift);
    EXPECT_TRUE(c.compound_out_data.install_parts_in_order);

    // key_2 has a time but no value, so the darkening list ends with two keys. The raining time
    // and speed intervals are absent and must read as (0, 0), while the angle interval beside them
    // keeps its own 1;2.
    PresentationData r = read_presentation(R"(<p id="r" out_type="rain"><rain_data angle_interval="1;2" num_per_sec="7">
        <darkening_animation_data><key_0 time="0" value="1"/><key_1 time="1" value="0.5"/><key_2 time="2"/>
        </darkening_animation_data></rain_data></p>)");
    ASSERT_TRUE(r.rain_data);
    EXPECT_EQ(Vector2F(0, 0), r.rain_data->raining_time_interval);
    EXPECT_EQ(Vector2F(0, 0), r.rain_data->speed_interval);
    EXPECT_EQ(Vector2F(1, 2), r.rain_data->angle_interval);
    EXPECT_EQ(2u, r.rain_data->darkening_animation_data.size());
    EXPECT_FLOAT_EQ(1.0f, r.rain_data->darkening_increasing_decreasing_speed);

    PresentationData y = read_presentation(R"(<p id="y" out_type="cyclic"><cyclic_out_data cycle_time="2" output_size="64;32"/></p>)");
    ASSERT_TRUE(y.cyclic_out_data);
    EXPECT_EQ(korvo::math::Vector2I(64, 32), y.cyclic_out_data->output_size);
}

// The fields are mostly given values that differ from what reading falls back to, so an attribute
// that was not written shows up as a default in the record read back.
TEST(PresentationData, WrittenRecordsReadBack)
{
    PresentationData p;
    // The id and the file name differ on purpose: if the id were lost in writing, the reading
    // would put box.png in its place.
    p.set_id(Name("box_look"), "box.png");
    p.title_key = Name("objs/box");
    p.takeable = false;
    p.taking_region_type = presentation_data::take_by_box;
    p.taking_box = korvo::math::RectI(-10, -20, 30, 10);
    p.set_junction_point(Vector2F(12.5f, 3));
    p.num_rows = 4;
    p.keys.add("wood");
    p.keys.add("brown");
    // The light source and the speed dependence are optional and held by pointer; the record has
    // them only once they are made here, and both must exist again after the reading.
    p.light_source = std::make_shared<presentation_data::LightSource>();
    p.light_source->presentation_id = Name("lamp_light");
    // Reading falls back to draw_above_obj, so this value survives only if the attribute is really
    // written.
    p.light_source->draw_order = presentation_data::draw_below_obj;
    p.light_source->turn_off_available = true;
    p.playing_speed_dependence = std::make_shared<presentation_data::PlayingSpeedDependence>();
    p.playing_speed_dependence->cursor_speed_1 = 300;
    p.out_type = presentation_data::out_compound;
    // A part needs both a file name and a shift to be read back; the fraction and the minus sign
    // must come through the text form as well.
    p.compound_out_data.parts.push_back({"lid.png", Vector2F(1.5f, -2)});

    PresentationData back = round_trip(p);
    EXPECT_EQ(p.id, back.id);
    EXPECT_EQ("box.png", back.file_name);
    EXPECT_EQ(p.title_key, back.title_key);
    EXPECT_FALSE(back.takeable);
    EXPECT_EQ(p.taking_box, back.taking_box);
    EXPECT_EQ(p.junction_point, back.junction_point);
    EXPECT_EQ(4, back.num_rows);
    EXPECT_EQ(p.keys, back.keys);
    ASSERT_TRUE(back.light_source);
    EXPECT_EQ(presentation_data::draw_below_obj, back.light_source->draw_order);
    EXPECT_TRUE(back.light_source->turn_off_available);
    ASSERT_TRUE(back.playing_speed_dependence);
    EXPECT_FLOAT_EQ(300.0f, back.playing_speed_dependence->cursor_speed_1);
    ASSERT_EQ(1u, back.compound_out_data.parts.size());
    EXPECT_EQ(Vector2F(1.5f, -2), back.compound_out_data.parts[0].shift);
}

// The playing speed is a straight line between two points and is held at the end values outside
// them. For a cursor speed of 200 between 100 and 300 it is 1 + (200 - 100) / (300 - 100) * (2 -
// 1) = 1.5, while 50 gives 1 and 400 gives 2.
TEST(PresentationData, PlayingSpeedFollowsTheCursorSpeed)
{
    presentation_data::PlayingSpeedDependence d;
    d.cursor_speed_0 = 100;
    d.cursor_speed_1 = 300;
    d.playing_speed_0 = 1;
    d.playing_speed_1 = 2;
    const std::pair<float, float> cases[] = {{50, 1.0f}, {100, 1.0f}, {200, 1.5f}, {300, 2.0f}, {400, 2.0f}};
    for (auto [speed, expected] : cases)
        EXPECT_FLOAT_EQ(expected, d.playing_speed(speed)) << speed;
    // Both points now lie at 100, so the line would divide by zero. The result has to become a
    // step instead: 100 still gives the first speed and 101 gives the second.
    d.cursor_speed_1 = 100;
    EXPECT_FLOAT_EQ(1.0f, d.playing_speed(100));
    EXPECT_FLOAT_EQ(2.0f, d.playing_speed(101));
}

// A shadow entry of a list reads as the shadow does where it has a file name, the last
// element that has an attribute giving it; one without ends the list, reading and
// logging nothing, from the flat keys as from the parsed tree.
TEST(ShadowData, EntriesReadAsShadowsAndEndTheListWithoutAFileName)
{
    struct Case {
        const char* what;
        const char* body;
        bool read;
        const char* file_name;
        Vector2F junction_point;
    };
    // Attributes are looked up one by one, not element by element. In "the later element wins" the
    // name comes from the second element, b.png, while the junction point stays 1;1 from the first
    // because the second has none. An empty file name is still a file name and does not end the
    // list; only a missing one does.
    const Case cases[] = {
        {"both attributes", R"(<s file_name="a.png" junction_point="3;-4"/>)", true, "a.png", {3, -4}},
        {"no junction point", R"(<s file_name="a.png"/>)", true, "a.png", {0, 0}},
        {"an empty file name", R"(<s file_name="" junction_point="1;2"/>)", true, "", {1, 2}},
        {"the later element wins", R"(<s file_name="a.png" junction_point="1;1"/><s file_name="b.png"/>)", true,
         "b.png", {1, 1}},
        {"the name on another element", R"(<s junction_point="5;6"/><s file_name="c.png"/>)", true, "c.png", {5, 6}},
        {"no file name", R"(<s junction_point="5;6"/>)", false, "kept.png", {7, 8}},
        {"no element", R"(<t file_name="a.png"/>)", false, "kept.png", {7, 8}},
    };
    for (const Case& c : cases) {
        // Both loading forms run against the same expected values, so a difference between them
        // fails under the trace that names the form.
        for (const bool tree : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (tree ? " (tree)" : " (flat)"));
            const std::string text = std::string("<root>") + c.body + "</root>";
            XmlAttributesReader reader;
            ASSERT_TRUE(load_as(reader, text, tree));
            ShadowData entry;
            // Values that the input does not contain. After a refused entry they must be
            // untouched, and after an accepted one without a junction point the {7, 8} must have
            // been replaced by {0, 0}.
            entry.file_name = "kept.png";
            entry.junction_point = {7, 8};
            korvo::test::LogCapture log;
            EXPECT_EQ(c.read, entry.read_entry_xml(XmlElements(reader, "s")));
            EXPECT_EQ(c.file_name, entry.file_name);
            EXPECT_EQ(c.junction_point, entry.junction_point);
            // Holds for refused entries as well: a missing file name is the normal end of a list,
            // so it must not be logged as an error.
            EXPECT_EQ("", log.text());
            if (!c.read)
                continue;
            // A newly made shadow reads the same elements through the full reading, which ties the
            // list form to it field by field.
            ShadowData shadow;
            shadow.read_xml(XmlElements(reader, "s"));
            EXPECT_EQ(shadow.file_name, entry.file_name) << "as the shadow reads";
            EXPECT_EQ(shadow.junction_point, entry.junction_point);
        }
    }
}

// --- reactions ------------------------------------------------------------------------

std::vector<ObjReaction> reactions_of(const std::string& state_body)
{
    ObjState state;
    // The state is given a presentation, so callers pass only what follows it. The callback
    // receives the reader and the path of the presentation element and appends the attribute to
    // that path.
    state.read_xml(flat("<s><presentation id=\"p\"/>" + state_body + "</s>"), "s",
                   [](const XmlAttributesReader& r, const std::string& k) { return Name(r.value(k + "/@id")); });
    // The list is copied out of the local state. Its event and action data are shared pointers, so
    // they stay alive after the state is gone.
    return state.reactions;
}

TEST(ObjReaction, ReadsEventsAndActionsWithTheirData)
{
    // Two kinds of bad input are set apart here. An action with no type, as in reaction_4, ends
    // the list, so the complete reaction_5 is not read. Unknown words, as in reaction_3, do not
    // end it: that reaction is kept with both types at -1.
    auto reactions = reactions_of(R"(<reactions>
        <reaction_0><event type="click"><data x="1"/></event><action type="set_state"/></reaction_0>
        <reaction_1><event type="lighting_changed"/><action type="tooltip" lang_xml_path="tips/a"/></reaction_1>
        <reaction_2><event type="task_element_complete" task_element_id="t1"/><action type="run_mini_game" mini_game_type="puzzle" mini_game_id="m1"/></reaction_2>
        <reaction_3><event type="nonsense"/><action type="dance"/></reaction_3>
        <reaction_4><event type="take"/><action/></reaction_4>
        <reaction_5><event type="take"/><action type="play_sound" file_path_relative="a.ogg"/></reaction_5>
        </reactions>)");
    ASSERT_EQ(4u, reactions.size()) << "an action without a type ends the list";

    EXPECT_EQ(obj_event_click, reactions[0].event_type);
    // The event has a data child, but a click has no data type of its own, so the child is passed
    // over and the pointer stays null.
    EXPECT_FALSE(reactions[0].event_data) << "click carries no data";
    auto set_state = std::dynamic_pointer_cast<ObjActionSetState>(reactions[0].action_data);
    ASSERT_TRUE(set_state);
    EXPECT_EQ(0, set_state->state_index) << "a missing required index reads as 0";

    auto lighting = std::dynamic_pointer_cast<ObjEventLightingChanged>(reactions[1].event_data);
    ASSERT_TRUE(lighting);
    // The fallback used by the reading and the initial value of the record differ, so a missing
    // attribute cannot be left to the constructor: the reading has to set false explicitly.
    EXPECT_FALSE(lighting->lighting_is_on) << "missing: false, while a new record holds true";
    EXPECT_TRUE(ObjEventLightingChanged().lighting_is_on);
    auto tooltip = std::dynamic_pointer_cast<ObjActionTooltip>(reactions[1].action_data);
    ASSERT_TRUE(tooltip);
    EXPECT_TRUE(tooltip->default_position);
    // With the attribute absent the count is -1 and not 0.
    EXPECT_EQ(-1, tooltip->times_num);

    auto game = std::dynamic_pointer_cast<ObjActionData_RunMiniGame>(reactions[2].action_data);
    ASSERT_TRUE(game);
    EXPECT_EQ("puzzle", game->mini_game_type);
    EXPECT_EQ(Name("m1"), game->mini_game_id);

    EXPECT_EQ(-1, reactions[3].event_type);
    EXPECT_EQ(-1, reactions[3].action_type);
    // With an unknown action there is no class to create, so code that uses a reaction of type -1
    // must expect a null pointer here.
    EXPECT_FALSE(reactions[3].action_data);
}

// An event's type and data come from its elements as any attribute does, the last
// element that has one giving it, whether the reaction is read from the flat keys or
// from the parsed tree.
TEST(ObjReaction, EventTypeAndDataComeFromTheLastEventThatHasThem)
{
    struct Case {
        const char* what;
        const char* body;
        bool read;
        int event_type;
        int lighting_is_on; // -1: no lighting data
    };
    // Type and data are searched for separately. Two event elements, one with the type and the
    // next with lighting_is_on, make one event that has both. A later element without a type
    // leaves the earlier type in force. With the attribute missing everywhere the data still
    // exists and holds false, which is the 0 in the table; -1 stands for no data object.
    const Case cases[] = {
        {"a click", R"(<event type="click"/><action type="set_state"/>)", true, obj_event_click, -1},
        {"data with its type", R"(<event type="lighting_changed" lighting_is_on="true"/><action type="set_state"/>)",
         true, obj_event_lighting_changed, 1},
        {"the later type wins", R"(<event type="click"/><event type="lighting_changed"/><action type="set_state"/>)",
         true, obj_event_lighting_changed, 0},
        {"data on an element without type",
         R"(<event type="lighting_changed"/><event lighting_is_on="true"/><action type="set_state"/>)", true,
         obj_event_lighting_changed, 1},
        {"a later element without type keeps the type",
         R"(<event type="click"/><event x="1"/><action type="set_state"/>)", true, obj_event_click, -1},
        {"no type", R"(<event lighting_is_on="true"/><action type="set_state"/>)", false, 0, -1},
        {"no event", R"(<action type="set_state"/>)", false, 0, -1},
    };
    for (const Case& c : cases) {
        for (const bool tree : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (tree ? " (tree)" : " (flat)"));
            const std::string text = std::string("<root><r>") + c.body + "</r></root>";
            XmlAttributesReader reader;
            ASSERT_TRUE(load_as(reader, text, tree));
            ObjReaction reaction;
            // Without an event type the reading returns false, even if the action is complete.
            // Such cases stop here, and the contents of a refused reaction are not looked at.
            ASSERT_EQ(c.read, reaction.read_xml(XmlElements(reader, "r")));
            if (!c.read)
                continue;
            EXPECT_EQ(c.event_type, reaction.event_type);
            auto lighting = std::dynamic_pointer_cast<ObjEventLightingChanged>(reaction.event_data);
            EXPECT_EQ(c.lighting_is_on >= 0, lighting != nullptr);
            // EXPECT does not stop the test, so when the data is missing against expectation this
            // condition keeps the next line from dereferencing null.
            if (lighting) {
                EXPECT_EQ(c.lighting_is_on == 1, lighting->lighting_is_on);
            }
        }
    }
}

// A reaction reads the set_state action's data in the pass that finds the action's type:
// what it reads and logs is what the action reads from the elements alone, whichever
// element gives each attribute, and a reaction read again holds only what it read last.
TEST(ObjReaction, SetStateDataReadWithTheTypeAsTheActionReadsIt)
{
    struct Case {
        const char* what;
        const char* action;
        const char* obj_name;
        int state_index;
        const char* item_required;
        bool logged;
    };
    // The type may stand on a later action element than the data, so the reading cannot depend on
    // having seen the type before it meets obj_name or state_index. In the third case both
    // elements have an index, and the later 3 replaces 1.
    const Case cases[] = {
        {"every attribute", R"(<action type="set_state" obj_name="door" state_index="2" item_required_obj_name="key"/>)",
         "door", 2, "key", false},
        {"no index", R"(<action type="set_state" obj_name="door"/>)", "door", 0, "", true},
        {"the later element wins",
         R"(<action type="set_state" obj_name="door" state_index="1"/><action obj_name="lid" state_index="3"/>)", "lid",
         3, "", false},
        {"the type on a later element", R"(<action obj_name="box" state_index="4"/><action type="set_state"/>)", "box", 4,
         "", false},
    };
    for (const Case& c : cases) {
        for (const bool tree : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (tree ? " (tree)" : " (flat)"));
            const std::string text = std::string("<root><r><event type=\"click\"/>") + c.action + "</r></root>";
            XmlAttributesReader reader;
            ASSERT_TRUE(load_as(reader, text, tree));
            // The action reads the same elements with no reaction around it. Its fields and its
            // log text are the measure for the combined reading below.
            ObjActionSetState alone;
            korvo::test::LogCapture alone_log;
            alone.read_xml(XmlElements(reader, "r/action"));
            // Copied while this is still the only capture open, so the comparison covers just what
            // the action logged by itself.
            const std::string alone_text = alone_log.text();

            ObjReaction reaction;
            // Held by the reaction alone: it is read again in place.
            reaction.action_data = std::make_shared<ObjActionSetState>();
            // The three held values occur in no case. With "no index" the expected index is 0 and
            // not 9, and the expected item is empty and not held_item, so anything surviving from
            // before the reading is noticed. The reference is used only before the reading, which
            // may replace the object.
            auto& held = static_cast<ObjActionSetState&>(*reaction.action_data);
            held.obj_name = Name("held");
            held.state_index = 9;
            held.item_required_obj_name = Name("held_item");
            reaction.action_type = obj_action_set_state;
            korvo::test::LogCapture log;
            ASSERT_TRUE(reaction.read_xml(XmlElements(reader, "r")));
            EXPECT_EQ(alone_text, log.text());
            // The logged line has to name the attribute by its full path, so that a missing index
            // can be found in the file.
            EXPECT_EQ(c.logged, log.text().find("r/action/@state_index") != std::string::npos) << log.text();
            EXPECT_EQ(obj_action_set_state, reaction.action_type);
            auto set_state = std::dynamic_pointer_cast<ObjActionSetState>(reaction.action_data);
            ASSERT_TRUE(set_state);
            EXPECT_EQ(Name(c.obj_name), set_state->obj_name);
            EXPECT_EQ(c.state_index, set_state->state_index);
            EXPECT_EQ(Name(c.item_required), set_state->item_required_obj_name);
            EXPECT_EQ(alone.obj_name, set_state->obj_name);
            EXPECT_EQ(alone.state_index, set_state->state_index);
            EXPECT_EQ(alone.item_required_obj_name, set_state->item_required_obj_name);
        }
    }
}

// Two events match when their types are equal and their data do not contradict each other. Missing
// data on one side sets no condition, so t1 against null matches. Data of different classes never
// matches in these cases, even under the same type number.
TEST(ObjReaction, EventsMatchByTypeAndData)
{
    // t1 and t1_again are separate objects with the same id, so a comparison of addresses would
    // fail the first case.
    ObjEventTaskElementComplete t1(Name("t1")), t1_again(Name("t1")), t2(Name("t2"));
    ObjEventLightingChanged on(true);
    struct Case {
        const char* what;
        int type_a;
        const ObjEventData* a;
        int type_b;
        const ObjEventData* b;
        bool match;
    };
    const Case cases[] = {
        {"same id", obj_event_task_element_complete, &t1, obj_event_task_element_complete, &t1_again, true},
        {"other id", obj_event_task_element_complete, &t1, obj_event_task_element_complete, &t2, false},
        {"other class", obj_event_task_element_complete, &t1, obj_event_task_element_complete, &on, false},
        {"data on one side only", obj_event_task_element_complete, &t1, obj_event_task_element_complete, nullptr, true},
        {"other type", obj_event_click, nullptr, obj_event_take, nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.match, ObjReaction::events_match(c.type_a, c.a, c.type_b, c.b)) << c.what;
}

// The first half counts the attributes of a node that stands alone; the second half adds the
// optional shift and follows it through a document and back.
TEST(ObjReaction, WritesOnlyTheAttributesThatAreSet)
{
    ObjReaction reaction;
    reaction.event_type = obj_event_click;
    reaction.action_type = obj_action_compound_set_part;
    auto part = std::make_shared<ObjActionDataCompoundSetPart>();
    part->compound_obj_name = Name("candlestick");
    part->part_index = 1;
    reaction.action_data = part;
    XmlNode node("reaction_0");
    reaction.write_xml(node);
    auto action = node.find_child("action");
    ASSERT_TRUE(action);
    EXPECT_EQ(4u, action->attributes().size()) << "type and exactly three attributes of the action";

    // The reaction shares this object through its action_data, so the change is seen by the next
    // write without assigning it again. The shift counts only together with its flag, which is why
    // both are set and both are checked after the reading.
    part->has_pos_shift_dst = true;
    part->pos_shift_dst = Vector2F(1, 2);
    XmlDocument document;
    reaction.write_xml(*document.create_node("root/r"));
    XmlAttributesReader reader;
    reader.load_from_text(document.serialize());
    ObjReaction back;
    ASSERT_TRUE(back.read_xml(reader, "r"));
    auto back_part = std::dynamic_pointer_cast<ObjActionDataCompoundSetPart>(back.action_data);
    ASSERT_TRUE(back_part);
    EXPECT_EQ(1, back_part->part_index);
    EXPECT_TRUE(back_part->has_pos_shift_dst);
    EXPECT_EQ(Vector2F(1, 2), back_part->pos_shift_dst);
}

TEST(ObjReaction, NameTablesAreExactAndLogUnknownNames)
{
    struct Case {
        const char* name;
        int (*from)(std::string_view);
        int expected;
    };
    // Case and spaces count: "Click" and "play_sound " with a space at its end are unknown names
    // and give -1. Both directions of failure are checked, since a known name must not be logged
    // either.
    const Case cases[] = {
        {"click", obj_event_id_from_str, obj_event_click},
        {"mini_game_complete", obj_event_id_from_str, obj_event_mini_game_complete},
        {"Click", obj_event_id_from_str, -1},
        {"set_state", obj_action_id_from_str, obj_action_set_state},
        {"run_mini_game", obj_action_id_from_str, obj_action_run_mini_game},
        {"play_sound ", obj_action_id_from_str, -1},
    };
    for (const Case& c : cases) {
        korvo::test::LogCapture log;
        EXPECT_EQ(c.expected, c.from(c.name)) << c.name;
        const bool logged = log.text().find(std::string("type: ") + c.name) != std::string::npos;
        EXPECT_EQ(c.expected < 0, logged) << c.name << " logged: " << log.text();
    }
    // Goes through the whole id range, so an added event without a name fails here, and so do two
    // events with the same name, because one name can lead back to only one id.
    for (int id = 0; id < obj_events_num; ++id)
        EXPECT_EQ(id, obj_event_id_from_str(obj_event_id_to_str(id))) << id;
    for (int id = 0; id < obj_actions_num; ++id)
        EXPECT_EQ(id, obj_action_id_from_str(obj_action_id_to_str(id))) << id;

    korvo::test::LogCapture log;
    EXPECT_EQ("", obj_event_id_to_str(-1));
    // The count is one past the last valid id, the nearest value above the range. Like -1 before
    // it, it must give an empty text and a log line.
    EXPECT_EQ("", obj_action_id_to_str(obj_actions_num));
    EXPECT_NE(std::string::npos, log.text().find("Not exists enum value = -1")) << log.text();
    // The line contains the value passed in, so this 6 has to change together with obj_actions_num
    // when an action is added or removed.
    EXPECT_NE(std::string::npos, log.text().find("Not exists enum value = 6")) << log.text();
}

// reaction_1 is missing, so reading stops after reaction_0 and the complete reaction_2 is not
// taken: the numbers must run from 0 without a gap.
TEST(ObjReaction, ReadingStopsAtTheFirstMissingNumber)
{
    auto reactions = reactions_of(R"(<reactions>
        <reaction_0><event type="click"/><action type="set_state"/></reaction_0>
        <reaction_2><event type="take"/><action type="play_sound"/></reaction_2>
        </reactions>)");
    ASSERT_EQ(1u, reactions.size());
    EXPECT_EQ(obj_event_click, reactions[0].event_type);
}

TEST(ObjReaction, StatesWriteTheirReactionsRenumberedAndInOrder)
{
    ObjState state(Name("lamp"));
    // take stands before click although its id is the larger one, so a writer that sorted by event
    // id would be caught by the order checks below.
    for (int event : {obj_event_take, obj_event_click, obj_event_state_is_set}) {
        ObjReaction reaction;
        reaction.event_type = event;
        reaction.action_type = obj_action_set_cursor_type;
        reaction.action_data = std::make_shared<ObjActionData_CursorType>();
        state.reactions.push_back(reaction);
    }
    // Receives the node made for the presentation and puts just the id on it; returning true
    // reports that the presentation was written. It is the counterpart of the reading callback
    // below, which looks for the same attribute.
    auto write_presentation = [](XmlNode& node, Name id) {
        node.set_value("id", id.view());
        return true;
    };
    auto read_presentation = [](const XmlAttributesReader& r, const std::string& k) { return Name(r.value(k + "/@id")); };

    // Written, read and written again: the order holds and the numbers start at 0.
    for (int pass = 0; pass < 2; ++pass) {
        XmlDocument document;
        // The return value is the number of reactions written, which lets a caller check for
        // losses without looking into the node.
        EXPECT_EQ(3u, state.write_xml(*document.create_node("root/s"), write_presentation));
        XmlAttributesReader reader;
        reader.load_from_text(document.serialize());
        EXPECT_TRUE(reader.exists("s/reactions/reaction_0/event/@type")) << document.serialize();
        ObjState back;
        back.read_xml(reader, "s", read_presentation);
        EXPECT_EQ(Name("lamp"), back.presentation_name);
        ASSERT_EQ(3u, back.reactions.size()) << document.serialize();
        EXPECT_EQ(obj_event_take, back.reactions[0].event_type);
        EXPECT_EQ(obj_event_click, back.reactions[1].event_type);
        EXPECT_EQ(obj_event_state_is_set, back.reactions[2].event_type);
        // The second pass writes the state that was read, not the one built by hand, so a change
        // that appears only after a reading is found as well.
        state = back;
    }

    ObjState bare(Name("bare"));
    XmlNode node("state_0");
    EXPECT_EQ(0u, bare.write_xml(node, write_presentation));
    auto list = node.find_child("reactions");
    ASSERT_TRUE(list) << "a state without reactions still gets the list";
    EXPECT_TRUE(list->children().empty());

    // Without a presentation the check is logged, and the reactions are still kept.
    korvo::test::LogCapture log;
    // A copy that keeps the three reactions and lacks only the name. The presentation node must
    // then be left out altogether, not written with an empty id, while the count returned stays 3.
    ObjState nameless = state;
    nameless.presentation_name = Name();
    XmlNode nameless_node("state_1");
    EXPECT_EQ(3u, nameless.write_xml(nameless_node, write_presentation));
    EXPECT_FALSE(nameless_node.find_child("presentation"));
    ASSERT_TRUE(nameless_node.find_child("reactions"));
    EXPECT_EQ(3u, nameless_node.find_child("reactions")->children().size());
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: !presentation_name.empty()")) << log.text();
}

TEST(ObjReaction, TypedDataAccessRefusesOtherKinds)
{
    ObjReaction reaction;
    reaction.event_type = obj_event_lighting_changed;
    reaction.event_data = std::make_shared<ObjEventLightingChanged>(true);
    reaction.action_type = obj_action_play_sound;
    reaction.action_data = std::make_shared<ObjActionData_PlaySound>();

    EXPECT_TRUE(reaction.event_data_as<ObjEventLightingChanged>());
    EXPECT_TRUE(reaction.action_data_as<ObjActionData_PlaySound>());
    // Opened after the two accesses that succeed, so it covers the three that are refused: an
    // event of another class, an action of another class, and data that is not there at all.
    korvo::test::LogCapture log;
    EXPECT_FALSE(reaction.event_data_as<ObjEventMiniGameComplete>());
    EXPECT_FALSE(reaction.action_data_as<ObjActionSetState>());
    reaction.action_data.reset();
    EXPECT_FALSE(reaction.action_data_as<ObjActionData_PlaySound>());
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: dynamic_cast<T*>(m_data.get())")) << log.text();
}

// --- object kinds ---------------------------------------------------------------------

Name id_reader(const XmlAttributesReader& r, const std::string& k)
{
    // An empty name is how this callback says that the presentation could not be read; a kind ends
    // its list of states when it gets one.
    if (!r.exists(k + "/@id"))
        return Name();
    return Name(r.value(k + "/@id"));
}

TEST(ObjData, CommonPartAndStateLists)
{
    StaticObjData kind;
    // The kind has a name and no other common field, so the group must become "Others" and both
    // flags false. state_3 comes after the gap at state_2 and is not taken.
    kind.read_xml(flat(R"(<o><name value="vase"/>
        <state_0><presentation id="a"/></state_0><state_1><presentation id="b"/></state_1>
        <state_3><presentation id="d"/></state_3></o>)"), "o", id_reader);
    EXPECT_EQ(Name("vase"), kind.name);
    EXPECT_EQ("Others", kind.group);
    EXPECT_FALSE(kind.item);
    EXPECT_FALSE(kind.randomable);
    EXPECT_EQ(2u, kind.states.size()) << "the states end at the missing state_2";

    StaticObjData broken;
    // state_1 does have a presentation element, but without an id id_reader returns an empty name
    // for it. The list ends there and state_2 is dropped with it.
    broken.read_xml(flat(R"(<o><name value="v"/><state_0><presentation id="a"/></state_0>
        <state_1><presentation/></state_1><state_2><presentation id="c"/></state_2></o>)"), "o", id_reader);
    EXPECT_EQ(1u, broken.states.size()) << "a state whose presentation cannot be read ends the list";

    kind.set_single_state(Name("z"));
    EXPECT_EQ(2u, kind.states.size()) << "set_single_state leaves existing states alone";
}

// What a reading of a kind gave, field by field, in one text.
std::string kind_summary(const ObjData& kind)
{
    // Reactions appear as r and their event id. A kind named vase with one state a that reacts to
    // a click comes out as "name=vase group=Others item=0 randomable=0 states: [a r0]". The parts
    // have a fixed order, so two readings can be compared as whole texts.
    std::string out = "name=" + kind.name.str() + " group=" + kind.group + " item=" + (kind.item ? "1" : "0") +
                      " randomable=" + (kind.randomable ? "1" : "0") + " states:";
    for (const ObjState& state : kind.states) {
        out += " [" + state.presentation_name.str();
        for (const ObjReaction& reaction : state.reactions)
            out += " r" + std::to_string(reaction.event_type);
        out += "]";
    }
    // The cast gives null for other kinds, so the lists of a kind are added only where it has
    // them; a static kind ends after its states.
    if (const auto* animated = dynamic_cast<const AnimatedObjData*>(&kind))
        for (const AnimatedObjState& state : animated->animated_states.states)
            out += " animated[" + state.presentation_name.str() + " " + state.animation_file_name + "]";
    if (const auto* compound = dynamic_cast<const CompoundObjData*>(&kind)) {
        out += " first=" + compound->first_presentation_id.str();
        for (const CompoundState& state : compound->compound_states)
            out += " compound[" + state.item_obj_name.str() + " " + state.presentation_id.str() + "]";
    }
    return out;
}

// A kind's common part, its states and their reactions, and its own lists read from the
// parsed tree in one pass over each element's children give what the flat keys give,
// with the same lines logged: repeated children (the later wins), lists with gaps or
// numbers written otherwise, and kinds with many children.
TEST(ObjData, KindsReadFromTheTreeAsFromTheFlatKeys)
{
    const std::string click = R"(<reaction_0><event type="click"/><action type="set_state"/></reaction_0>)";
    // One expected text serves both loading forms, and the kind number selects the class to
    // create.
    struct Case {
        const char* what;
        int kind;
        std::string body;
        const char* expected;
    };
    // For repeated children the last value present wins: a third group without a value leaves g2
    // in place. Numbers are matched as written, so state_00 and state_01 are not state_0 and
    // state_1. A kind's own presentation becomes its state only when there are no numbered ones.
    // Two reactions elements are read as one list: reaction_1 from the second fills the gap
    // between reaction_0 and reaction_2 of the first, giving r0 r3 r3.
    const Case cases[] = {
        {"every common field", obj_kind_static,
         R"(<name value="vase"/><group value="pots"/><item value="1"/><randomable value="true"/>)"
         R"(<state_0><presentation id="a"/><reactions>)" + click + R"(</reactions></state_0>)"
         R"(<state_1><presentation id="b"/></state_1>)",
         "name=vase group=pots item=1 randomable=1 states: [a r0] [b]"},
        {"defaults", obj_kind_static, R"(<name value="vase"/><state_0><presentation id="a"/></state_0>)",
         "name=vase group=Others item=0 randomable=0 states: [a]"},
        {"repeated children", obj_kind_static,
         R"(<name value="a"/><group value="g1"/><name value="b"/><group value="g2"/><group/><item value="true"/>)"
         R"(<item value="false"/><state_0><presentation id="a"/></state_0>)",
         "name=b group=g2 item=0 randomable=0 states: [a]"},
        {"states with a gap", obj_kind_static,
         R"(<name value="v"/><state_0><presentation id="a"/></state_0><state_2><presentation id="c"/></state_2>)",
         "name=v group=Others item=0 randomable=0 states: [a]"},
        {"states written otherwise", obj_kind_static,
         R"(<name value="v"/><state_00><presentation id="x"/></state_00><state_0><presentation id="a"/></state_0>)"
         R"(<state_01><presentation id="y"/></state_01>)",
         "name=v group=Others item=0 randomable=0 states: [a]"},
        {"states out of order", obj_kind_static,
         R"(<name value="v"/><state_1><presentation id="b"/></state_1><state_0><presentation id="a"/></state_0>)",
         "name=v group=Others item=0 randomable=0 states: [a] [b]"},
        {"a static kind's own presentation", obj_kind_static, R"(<name value="v"/><presentation id="own"/>)",
         "name=v group=Others item=0 randomable=0 states: [own]"},
        {"an own presentation beside states", obj_kind_static,
         R"(<name value="v"/><state_0><presentation id="a"/></state_0><presentation id="own"/>)",
         "name=v group=Others item=0 randomable=0 states: [a]"},
        {"nothing but a name", obj_kind_static, R"(<name value="v"/>)",
         "name=v group=Others item=0 randomable=0 states:"},
        {"reactions with a gap and repeated", obj_kind_static,
         R"(<name value="v"/><state_0><presentation id="a"/><reactions>)" + click +
             R"(<reaction_2><event type="take"/><action type="set_state"/></reaction_2></reactions>)"
             R"(<reactions><reaction_1><event type="take"/><action type="set_state"/></reaction_1></reactions>)"
             R"(</state_0>)",
         "name=v group=Others item=0 randomable=0 states: [a r0 r3 r3]"},
        {"many children", obj_kind_static,
         R"(<a/><b/><c/><d/><e/><f/><g/><h/><name value="v"/><group value="g"/>)"
         R"(<state_0><presentation id="a"/></state_0><state_1><presentation id="b"/></state_1>)",
         "name=v group=g item=0 randomable=0 states: [a] [b]"},
        {"animated steps", obj_kind_animated,
         R"(<name value="bird"/><group value="birds"/><state_0><presentation id="a"/></state_0><AnimatedObj>)"
         R"(<state0><presentation file_name="s0.png"/><animation file_name="s0.anim"/></state0>)"
         R"(<state1><presentation file_name="s1.png"/></state1><state3><presentation file_name="s3.png"/></state3>)"
         R"(</AnimatedObj>)",
         "name=bird group=birds item=0 randomable=0 states: [a] animated[s0.png s0.anim] animated[s1.png ]"},
        {"animated without steps", obj_kind_animated, R"(<name value="bird"/><state_0><presentation id="a"/></state_0>)",
         "name=bird group=Others item=0 randomable=0 states: [a]"},
        {"compound states", obj_kind_compound,
         R"(<name value="chest"/><state_0><presentation id="shut"/></state_0><CompoundObj><presentation id="f"/>)"
         R"(<state0 item_obj_name="lid"><presentation id="with_lid"/></state0>)"
         R"(<state1 item_obj_name="lock"><presentation id="locked"/></state1>)"
         R"(<state3 item_obj_name="gem"><presentation id="gem"/></state3></CompoundObj>)",
         "name=chest group=Others item=0 randomable=0 states: [shut] first=f compound[lid with_lid] "
         "compound[lock locked]"},
        {"compound without its element", obj_kind_compound,
         R"(<name value="chest"/><state_0><presentation id="shut"/></state_0>)",
         "name=chest group=Others item=0 randomable=0 states: [shut] first="},
    };
    // This form of the callback gets the presentation's elements directly and not a reader with a
    // path. It looks at the id alone, so the names s0.png and s1.png expected for the animated
    // steps do not come from it but from the file names.
    const PresentationElementsReader read_id = [](const XmlElements& p) {
        const XmlValue id = p.find("id");
        return id ? Name(*id) : Name();
    };
    for (const Case& c : cases) {
        // Indexed by the bool of the loop: 0 holds the flat form and 1 the tree form.
        std::string logged[2];
        std::string summaries[2];
        for (const bool tree : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (tree ? " (tree)" : " (flat)"));
            XmlAttributesReader reader;
            ASSERT_TRUE(load_as(reader, "<root><o>" + c.body + "</o></root>", tree));
            std::unique_ptr<ObjData> kind;
            // The object must be of the class the case names before reading starts, because the
            // AnimatedObj and CompoundObj elements are read by their own kinds.
            if (c.kind == obj_kind_animated)
                kind = std::make_unique<AnimatedObjData>();
            else if (c.kind == obj_kind_compound)
                kind = std::make_unique<CompoundObjData>();
            else
                kind = std::make_unique<StaticObjData>();
            korvo::test::LogCapture log;
            kind->read_xml(XmlElements(reader, "o"), read_id);
            logged[tree] = log.text();
            summaries[tree] = kind_summary(*kind);
            EXPECT_EQ(c.expected, summaries[tree]);
        }
        // Checked after both forms have run. The expected text is no substitute for it, since the
        // log lines are not part of the summary.
        EXPECT_EQ(logged[0], logged[1]) << c.what;
    }
}

// A kind read again holds what a fresh reading gives: states and reactions beyond the
// file's are gone, reused records carry no field of the earlier reading, and data that
// someone else holds keeps its values.
TEST(ObjData, ReadingAgainGivesWhatAFreshReadingGives)
{
    // The first reading fills many optional attributes, among them an object name, an index, a
    // count and a position, so that a second reading without them has something to leave behind by
    // mistake.
    const std::string first = R"(<o><name value="vase"/>
        <state_0><presentation id="a"/><reactions>
          <reaction_0><event type="click"/><action type="set_state" obj_name="door" state_index="3"/></reaction_0>
          <reaction_1><event type="lighting_changed" lighting_is_on="true"/><action type="tooltip" lang_xml_path="t/a" times_num="2" position="5;6"/></reaction_1>
        </reactions></state_0>
        <state_1><presentation id="b"/><reactions>
          <reaction_0><event type="take"/><action type="play_sound" file_path_relative="a.ogg"/></reaction_0>
        </reactions></state_1></o>)";
    struct Case {
        const char* what;
        std::string second;
    };
    // The cases shrink the lists, swap the types at the same positions so that data of another
    // class is needed, and keep the types while dropping the attributes. In "a state ending the
    // list" the first presentation has no id, so the two states of the earlier reading must both
    // disappear.
    const Case cases[] = {
        {"fewer states and reactions", R"(<o><name value="vase"/><state_0><presentation id="c"/><reactions>
          <reaction_0><event type="click"/><action type="set_state" state_index="1"/></reaction_0>
          </reactions></state_0></o>)"},
        {"other event and action types", R"(<o><name value="vase"/><state_0><presentation id="a"/><reactions>
          <reaction_0><event type="lighting_changed"/><action type="tooltip"/></reaction_0>
          <reaction_1><event type="click"/><action type="set_state" item_required_obj_name="key"/></reaction_1>
          </reactions></state_0><state_1><presentation id="b"/></state_1><state_2><presentation id="d"/></state_2></o>)"},
        {"the same types without their attributes", R"(<o><name value="vase"/><state_0><presentation id="a"/><reactions>
          <reaction_0><event type="click"/><action type="set_state"/></reaction_0>
          <reaction_1><event type="lighting_changed"/><action type="tooltip"/></reaction_1>
          </reactions></state_0></o>)"},
        {"a state ending the list", R"(<o><name value="vase"/><state_0><presentation/><reactions>
          <reaction_0><event type="click"/><action type="set_state"/></reaction_0></reactions></state_0></o>)"},
        {"the same file", first},
    };
    for (const Case& c : cases) {
        StaticObjData again;
        again.read_xml(flat(first), "o", id_reader);
        // A second owner for this one action. The reading may refill data that only the reaction
        // holds, but here it has to make a new object or change would reach whoever else has the
        // pointer.
        const std::shared_ptr<ObjActionData> held = again.states[0].reactions[0].action_data;
        again.read_xml(flat(c.second), "o", id_reader);
        // The yardstick for the case: it has never seen the first text, so a difference between
        // the two can come only from the earlier reading.
        StaticObjData fresh;
        fresh.read_xml(flat(c.second), "o", id_reader);

        const auto write_presentation = [](XmlNode& node, Name id) {
            node.set_value("id", id.view());
            return true;
        };
        XmlDocument written_again;
        XmlDocument written_fresh;
        again.write_xml(written_again, "root/o", write_presentation);
        fresh.write_xml(written_fresh, "root/o", write_presentation);
        // Comparing the written documents covers the fields that are written without naming them
        // here; the checks that follow add the list lengths and the tooltip position.
        EXPECT_EQ(written_fresh.serialize(), written_again.serialize()) << c.what;
        ASSERT_EQ(fresh.states.size(), again.states.size()) << c.what;
        // The sizes are asserted before the indexing, so a list of the wrong length ends the test
        // and is not read past its end.
        for (std::size_t i = 0; i < fresh.states.size(); ++i) {
            ASSERT_EQ(fresh.states[i].reactions.size(), again.states[i].reactions.size()) << c.what << ", state " << i;
            for (std::size_t j = 0; j < fresh.states[i].reactions.size(); ++j) {
                // A field that the reading leaves alone when its attribute is missing.
                auto tooltip = std::dynamic_pointer_cast<ObjActionTooltip>(again.states[i].reactions[j].action_data);
                auto expected = std::dynamic_pointer_cast<ObjActionTooltip>(fresh.states[i].reactions[j].action_data);
                // Either both are tooltips or neither is. When "the same types without their
                // attributes" reads its tooltip again, the position 5;6 of the first text must be
                // gone.
                ASSERT_EQ(expected != nullptr, tooltip != nullptr) << c.what;
                if (tooltip) {
                    EXPECT_EQ(expected->position.x, tooltip->position.x) << c.what;
                    EXPECT_EQ(expected->position.y, tooltip->position.y) << c.what;
                }
            }
        }

        auto kept = std::dynamic_pointer_cast<ObjActionSetState>(held);
        ASSERT_TRUE(kept) << c.what;
        // The second text gives another index or another action in this position, yet this object
        // must still show door and 3 from the first reading.
        EXPECT_EQ(Name("door"), kept->obj_name) << c.what << ": data held elsewhere is not read into";
        EXPECT_EQ(3, kept->state_index) << c.what;
    }
}

TEST(ObjData, CompoundReadAgainGivesWhatAFreshReadingGives)
{
    // Builds the text of a compound kind from pairs of item and presentation. {"lid", "with_lid"}
    // at index 0 becomes <state0 item_obj_name="lid"><presentation id="with_lid"/></state0>. A
    // null item leaves the attribute out entirely, which is different from an empty one.
    const auto file = [](const std::vector<std::pair<const char*, const char*>>& states) {
        std::string body = R"(<o><name value="chest"/><state_0><presentation id="shut"/></state_0><CompoundObj>)"
                           R"(<presentation id="empty"/>)";
        for (std::size_t i = 0; i < states.size(); ++i) {
            body += "<state" + std::to_string(i);
            if (states[i].first)
                body += std::string(" item_obj_name=\"") + states[i].first + "\"";
            body += std::string("><presentation id=\"") + states[i].second + "\"/></state" + std::to_string(i) + ">";
        }
        return body + "</CompoundObj></o>";
    };
    const std::string first = file({{"lid", "with_lid"}, {"lock", "locked"}, {"key", "keyed"}});
    struct Case {
        const char* what;
        std::string second;
    };
    // The changed items and presentations are old words in new combinations, so a state that kept
    // one of its two fields would form a wrong pair. The state without an item cuts the list after
    // lid, although a complete state follows it.
    const Case cases[] = {
        {"fewer states", file({{"lid", "with_lid"}})},
        {"more states", file({{"lid", "with_lid"}, {"lock", "locked"}, {"key", "keyed"}, {"gem", "jewelled"}})},
        {"other items and presentations", file({{"gem", "jewelled"}, {"lid", "locked"}, {"lock", "with_lid"}})},
        {"a state without item ending the list", file({{"lid", "with_lid"}, {nullptr, "locked"}, {"key", "keyed"}})},
        {"no states", file({})},
        {"the same file", first},
    };
    // Turns the states into pairs of plain strings, which compare with == and print readably when
    // a case fails.
    const auto states_of = [](const CompoundObjData& kind) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const CompoundState& state : kind.compound_states)
            out.emplace_back(state.item_obj_name.str(), state.presentation_id.str());
        return out;
    };
    for (const Case& c : cases) {
        CompoundObjData again;
        again.read_xml(flat(first), "o", id_reader);
        // The second reading goes into the same object, where states of the first one are still
        // present.
        again.read_xml(flat(c.second), "o", id_reader);
        CompoundObjData fresh;
        fresh.read_xml(flat(c.second), "o", id_reader);
        EXPECT_EQ(states_of(fresh), states_of(again)) << c.what;
        EXPECT_EQ(fresh.first_presentation_id, again.first_presentation_id) << c.what;
    }
}

TEST(ObjData, AnimatedStepsAndTheirStreamForm)
{
    AnimatedObjData kind;
    // The steps are named state0 and state1, without the underscore that the common states have.
    // state_2 is therefore not the next step, and the list has two entries.
    kind.read_xml(flat(R"(<o><name value="bird"/><AnimatedObj>
        <state0 obj_new_limitation="disable_parent" obj_new_position_delta="3;4" animation_time="0.5">
          <presentation file_name="a.png"/><animation file_name="a.anim"/></state0>
        <state1><presentation file_name="b.png"/></state1><state_2><presentation file_name="c.png"/></state_2>
        </AnimatedObj></o>)"), "o", id_reader);
    ASSERT_EQ(2u, kind.animated_states.states.size());
    EXPECT_EQ(0, kind.animated_states.current);
    // A reference into the list that is used again after the stream has been read. It stays valid
    // only as long as the states of this kind are not resized.
    const AnimatedObjState& first = kind.animated_states.states[0];
    EXPECT_EQ(limitation_disable_parent, first.limitation);
    EXPECT_EQ(Vector2F(3, 4), first.obj_new_position_delta);
    EXPECT_EQ("a.anim", first.animation_file_name);

    kind.animated_states.advance();
    kind.animated_states.advance();
    EXPECT_EQ(0, kind.animated_states.current) << "advancing past the last step wraps";
    // Leaves the current step at 1, so that the stream has to carry a value other than the one a
    // new list starts with.
    kind.animated_states.advance();

    korvo::io::MemStream stream;
    kind.animated_states.write(stream);
    AnimatedObjStates back;
    // More entries than the stream holds; reading must cut the list to two and not just overwrite
    // the first ones.
    back.states.resize(5);
    back.read(stream);
    ASSERT_FALSE(stream.fail());
    ASSERT_EQ(2u, back.states.size());
    EXPECT_EQ(1, back.current);
    EXPECT_EQ(first.presentation_name, back.states[0].presentation_name);
    EXPECT_EQ(first.obj_new_position_delta, back.states[0].obj_new_position_delta);
    EXPECT_FLOAT_EQ(0.5f, back.states[0].animation_time);

    // The byte and the number stand where read expects them, so 1 << 28 is taken as the count:
    // 268,435,456 steps with no bytes after it. The stream has to fail, and the two states still
    // held from the reading above must be cleared, so that no partial or old list is left.
    korvo::io::MemStream huge;
    huge.write_byte(0);
    huge.write_pod(std::int32_t(1 << 28));
    back.read(huge);
    EXPECT_TRUE(huge.fail()) << "a count beyond the bytes left fails the stream";
    EXPECT_TRUE(back.states.empty());

    AnimatedObjData bad;
    // An unknown limitation word throws, in contrast to an unknown event or action word, which is
    // logged and read as -1. Callers that load animated kinds have to be ready for the exception.
    EXPECT_ANY_THROW(bad.read_xml(flat(R"(<o><name value="b"/><AnimatedObj><state0 obj_new_limitation="fly">
        <presentation file_name="a.png"/></state0></AnimatedObj></o>)"), "o", id_reader));
}

TEST(ObjData, PresentationNamesPerKind)
{
    CompoundObjData compound;
    // state1 has no item, so it ends the compound list and "ignored" must not be among the names.
    compound.read_xml(flat(R"(<o><name value="c"/><state_0><presentation id="first"/></state_0>
        <CompoundObj><presentation id="first"/><state0 item_obj_name="part"><presentation id="full"/></state0>
        <state1><presentation id="ignored"/></state1></CompoundObj></o>)"), "o", id_reader);
    // The order is the states, then the first presentation, then the compound states. "first"
    // appears twice because it is both the presentation of state_0 and the first presentation of
    // the compound element.
    EXPECT_EQ((std::vector<Name>{Name("first"), Name("first"), Name("full")}), compound.presentations_names())
        << "the first presentation is appended without a test";

    CompoundObjData no_item;
    no_item.read_xml(flat(R"(<o><name value="c"/><CompoundObj><presentation id="f"/>
        <state0><presentation id="x"/></state0></CompoundObj></o>)"), "o", id_reader);
    EXPECT_TRUE(no_item.compound_states.empty());

    // Here repeats are dropped and the order of first appearance is kept: closed, closed, open,
    // closed gives closed and open.
    DynamicObjData dynamic;
    dynamic.states.emplace_back(Name("closed"));
    dynamic.states.emplace_back(Name("closed"));
    dynamic.add_presentation(Name("open"));
    dynamic.add_presentation(Name("closed"));
    EXPECT_EQ((std::vector<Name>{Name("closed"), Name("open")}), dynamic.presentations_names());

    XmlDocument document;
    // Writing this kind throws, but the document is not rolled back: the name node made before the
    // exception remains, so a caller that catches it is left with a partly written object.
    EXPECT_ANY_THROW(dynamic.write_xml(document, "root/obj0", nullptr));
    EXPECT_TRUE(document.find_node("root/obj0/name")) << "the common part is written first";
}

// The group and the randomable flag differ from the defaults "Others" and false, so they come back
// right only if they are written.
TEST(ObjData, WrittenStaticKindsReadBack)
{
    StaticObjData kind;
    kind.name = Name("chair");
    kind.group = "Furniture";
    kind.randomable = true;
    kind.states.emplace_back(Name("chair"));
    ObjReaction reaction;
    reaction.event_type = obj_event_click;
    reaction.action_type = obj_action_set_cursor_type;
    auto cursor = std::make_shared<ObjActionData_CursorType>();
    cursor->cursor_id = "hand";
    reaction.action_data = cursor;
    kind.states[0].reactions.push_back(reaction);

    XmlDocument document;
    kind.write_xml(document, "root/obj0", [](XmlNode& node, Name id) {
        node.set_value("id", id.view());
        return true;
    });
    XmlAttributesReader reader;
    reader.load_from_text(document.serialize());
    StaticObjData back;
    // Written at root/obj0 and read at obj0, since the reader leaves the root element out of its
    // paths.
    back.read_xml(reader, "obj0", id_reader);
    EXPECT_EQ(kind.name, back.name);
    EXPECT_EQ("Furniture", back.group);
    EXPECT_TRUE(back.randomable);
    ASSERT_EQ(1u, back.states.size());
    ASSERT_EQ(1u, back.states[0].reactions.size());
    auto back_cursor = std::dynamic_pointer_cast<ObjActionData_CursorType>(back.states[0].reactions[0].action_data);
    ASSERT_TRUE(back_cursor);
    EXPECT_EQ("hand", back_cursor->cursor_id);
}

TEST(ObjData, PairsModeEquality)
{
    StaticObjData s;
    DynamicObjData d;
    // All three have the same title. They differ in one thing each: a has a key, b has none, and
    // the third cannot be taken.
    PresentationData a, b, untakeable;
    a.title_key = b.title_key = untakeable.title_key = Name("objs/cup");
    a.keys.add("red");
    untakeable.takeable = false;
    // The members are references, so the records above must outlive the table; in return one
    // record can be used on both sides of a case.
    struct Case {
        const char* what;
        const ObjData& ka;
        const PresentationData& pa;
        const ObjData& kb;
        const PresentationData& pb;
        int mode;
        bool equal;
    };
    // Mode 0 compares the titles, and mode 1 asks for equal keys as well, which is why a and b are
    // equal in the first and not in the second. With mode 2 even a record compared with itself is
    // unequal, and the same goes for a dynamic kind on one side.
    const Case cases[] = {
        {"titles", s, a, s, b, 0, true},
        {"titles and keys", s, a, s, b, 1, false},
        {"same keys", s, a, s, a, 1, true},
        {"dynamic kind", d, a, s, a, 0, false},
        {"untakeable", s, a, s, untakeable, 0, false},
        {"mode 2", s, a, s, a, 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.equal, are_presentations_equal(c.ka, c.pa, c.kb, c.pb, c.mode)) << c.what;
}

// --- lighting -------------------------------------------------------------------------

TEST(LightSourcePresentationData, AnimationsAndDefaults)
{
    LightSourcePresentationData light;
    // A file name does not stand in for the id here, unlike in a presentation, so the reading is
    // refused. The same object is then read again with an id and must succeed.
    EXPECT_FALSE(light.read_xml(flat(R"(<l file_name="x"/>)"), "l"));
    ASSERT_TRUE(light.read_xml(flat(R"(<l id="candle">
        <light_source_animation_0 file_name="a.anim"/><light_source_animation_1 num_rows="3"/>
        <light_source_animation_2 file_name="c.anim"/></l>)"), "l"));
    ASSERT_EQ(1u, light.light_source_animations.size()) << "animation 1 has no file name: the list ends";
    EXPECT_TRUE(light.light_source_animations[0].additive);
    EXPECT_EQ(1, light.light_source_animations[0].num_rows);
    // The flag is needed because (0, 0) is also a possible centre: it tells a centre that was not
    // given from one given as zero.
    EXPECT_TRUE(light.default_center_missing);
    EXPECT_EQ(Vector2F(0, 0), light.lighting_default_center_pos);
}

TEST(LevelLighting, DarkeningOfALevel)
{
    korvo::test::TempDir dir;
    // The darkening element lies in a level element, and the load below gets only the path of the
    // file, so finding it is up to the record.
    dir.write_file("dark.xml", R"(<root><level><darkening file_name="night.png" reflection_hor="true"/></level></root>)");
    dir.write_file("light.xml", R"(<root><level/></root>)");
    LevelLighting dark;
    dark.load((dir / "dark.xml").string());
    // The file holds the bare name, and file_path puts the folder in front of it.
    EXPECT_EQ("data/gui/Lightings/night.png", dark.file_path());
    EXPECT_TRUE(dark.reflection_hor);
    LevelLighting none;
    none.load((dir / "light.xml").string());
    // Without a darkening the path must be empty and not the folder alone, so an empty text can
    // serve as the test for no darkening.
    EXPECT_EQ("", none.file_path());
    EXPECT_FALSE(none.reflection_hor);
}

} // namespace
