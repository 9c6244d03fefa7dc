/*
 * Checks that a reader which keeps the parsed tree answers like one that has copied the attributes
 * into a flat map of keys such as "obj3/name/@value". Most tests load one text into both kinds of
 * reader, take the flat one's answer as the truth and put the same question to the tree by key, by
 * element view or by a one-pass read. The flat rules themselves are fixed first, against tables of
 * expected keys. Asking a tree reader for values() makes it build its flat copy, so checks that
 * mean to reach the tree come before that call. The names, depths and lengths in the tables lie on
 * both sides of the limits where a lookup changes its method.
 */
#include "data_access/xml_attributes_reader.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using korvo::engine::XmlAttributeNames;
using korvo::engine::XmlAttributesReader;
using korvo::engine::XmlAttributeValues;
using korvo::engine::XmlChildNames;
using korvo::engine::XmlChildValues;
using korvo::engine::XmlElements;
using Keys = std::map<std::string, std::string>;

// One text read both ways, as the flat keys and as the parsed tree; false when the tree
// was not kept.
bool load_flat_and_tree(const std::string& xml, XmlAttributesReader& flat, XmlAttributesReader& tree)
{
    flat.load_from_text(xml);
    return tree.load_tree_from_text(xml);
}

// Gives the full set of keys of one text. The load must report success even for malformed or empty
// text, which simply yields fewer keys or none.
Keys keys_of(const std::string& xml)
{
    XmlAttributesReader reader;
    EXPECT_TRUE(reader.load_from_text(xml));
    // Copied into an ordered map, so two readers compare equal whatever order their own containers
    // keep.
    return Keys(reader.values().begin(), reader.values().end());
}

// The expected keys are the complete set: a key too many fails a case just as a missing one does.
struct KeyCase {
    const char* what;
    const char* xml;
    Keys expected;
};

TEST(XmlAttributesReader, KeysFollowElementPathsBelowTheRoot)
{
    // In the case of the two lists, both write the key "list/item.1/@v", so the later "c" replaces
    // "a", while "b" stays because the second list has no second item. Among the entities,
    // "&amp;cr;" must give the text "&cr;" and no line break: what one decoding produces is not
    // decoded again.
    const KeyCase cases[] = {
        {"root keeps its name only for its own attributes",
         R"(<root a="1"><x b="2"/></root>)",
         {{"root/@a", "1"}, {"x/@b", "2"}}},
        {"any root name; deeper elements joined by slashes",
         R"(<whatever><obj3><name value="cup"/></obj3></whatever>)",
         {{"obj3/name/@value", "cup"}}},
        {"text and elements without attributes give no keys",
         R"(<root><a>text<b/></a></root>)",
         {}},
        {"a later element with the same key wins",
         R"(<root><a v="1"/><a v="2"/></root>)",
         {{"a/@v", "2"}}},
        {"numbered elements count among siblings and restart in each parent",
         R"(<root><list><item. v="a"/><item. v="b"/></list><list><item. v="c"/></list></root>)",
         {{"list/item.1/@v", "c"}, {"list/item.2/@v", "b"}}},
        {"descendants use the numbered form; numbering restarts inside each item",
         R"(<root><item. v="1"><sub. w="x"/></item.><item. v="2"><sub. w="y"/><sub. w="z"/></item.></root>)",
         {{"item.1/@v", "1"}, {"item.1/sub.1/@w", "x"}, {"item.2/@v", "2"},
          {"item.2/sub.1/@w", "y"}, {"item.2/sub.2/@w", "z"}}},
        {"an unattributed numbered element does not count; its children use the last number",
         R"(<root><item. v="1"/><item.><sub v="s"/></item.></root>)",
         {{"item.1/@v", "1"}, {"item.1/sub/@v", "s"}}},
        {"entities, including cr and nbsp, are decoded",
         R"(<root><a v="x&lt;y&amp;z&cr;w&nbsp;q" t="&amp;cr;"/></root>)",
         {{"a/@v", "x<y&z\nw q"}, {"a/@t", "&cr;"}}},
        {"nbsp alone is decoded", R"(<root><a v="x&nbsp;y"/></root>)", {{"a/@v", "x y"}}},
        {"cr after other ampersands is decoded", R"(<root><a v="&amp;&amp;" w="&cr;"/></root>)",
         {{"a/@v", "&&"}, {"a/@w", "\n"}}},
        {"an entity cut at the end of the text is no entity", R"(<root><a v="1"/></root>&cr)", {{"a/@v", "1"}}},
        {"a malformed file keeps what came before the fault",
         R"(<root><a v="1"/><b v="2"/></wrong><c v="3"/></root>)",
         {{"a/@v", "1"}, {"b/@v", "2"}}},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(c.expected, keys_of(c.xml)) << c.what;
}

// Views of the elements at the key's path, taken whole or one component at a time,
// from either reader, answer the key's value by lookup and by a one-pass read.
void expect_element_views_answer(const XmlAttributesReader& flat, const XmlAttributesReader& tree,
                                 const std::string& key, const std::string& value)
{
    // The last "/@" parts the path from the attribute: "obj3/name/@value" gives "obj3/name" and,
    // two characters further on, "value". The callers pass keys taken from the flat map, so the
    // mark is there.
    const std::size_t at = key.rfind("/@");
    const std::string path = key.substr(0, at);
    const std::string attribute = key.substr(at + 2);
    // The first name is one that no document has, so the read must leave its place empty and put
    // the answer in the second place.
    const XmlAttributeNames names{"no such attribute", attribute};
    for (const XmlAttributesReader* reader : {&flat, &tree}) {
        // A list keeps each view at its address while further steps are added, so taking a child
        // of the last view and storing it behind that view disturbs nothing.
        std::list<XmlElements> steps;
        std::size_t begin = 0;
        // Walks the path one component at a time, the first from the reader and the others from
        // the view before. For the last component slash is npos, the count given to substr is then
        // larger than the rest, and substr takes what is left. begin is not moved after that and
        // still marks the last component, which the check below uses.
        for (std::size_t slash = path.find('/');; slash = path.find('/', begin)) {
            const std::string component = path.substr(begin, slash - begin);
            if (steps.empty())
                steps.emplace_back(*reader, component);
            else
                steps.push_back(steps.back().child(component));
            if (slash == std::string::npos)
                break;
            begin = slash + 1;
        }
        const XmlElements whole(*reader, path);
        for (const XmlElements* view : {&whole, static_cast<const XmlElements*>(&steps.back())}) {
            EXPECT_EQ(std::optional<std::string_view>(value), view->find(attribute)) << key;
            EXPECT_FALSE(view->exists(attribute + "x")) << key;
            // The view has to be able to rebuild the full key, whether it was made from the whole
            // path or step by step.
            EXPECT_EQ(key, view->key(attribute));
            XmlAttributeValues values;
            view->read(names, values);
            EXPECT_FALSE(values[0]) << key;
            EXPECT_EQ(std::optional<std::string_view>(value), values[1]) << key;
        }
        // The last step asked of the one before it without a view of its own.
        if (steps.size() >= 2) {
            // The view just before the last one; the condition on the size guarantees that there
            // is one.
            const XmlElements& parent = *std::prev(steps.end(), 2);
            const std::string last = path.substr(begin);
            EXPECT_EQ(std::optional<std::string_view>(value), parent.child_find(last, attribute)) << key;
            EXPECT_FALSE(parent.child_find(last, attribute + "x")) << key;
            EXPECT_FALSE(parent.child_find(last + "x", attribute)) << key;
        }
    }
}

// A reader that looks keys up in the parsed tree answers exactly what the flat copy
// holds, for keys present and absent, before and after it makes the flat copy.
TEST(XmlAttributesReader, TreeLookupsAnswerAsTheFlatCopy)
{
    // Twenty elements share twelve names, so obj0 to obj7 occur twice and the later one gives the
    // value. obj3 comes a third time with another attribute and no name child: its name must still
    // read "n15", from the second, beside extra="e" from the third.
    std::string many = "<root>";
    for (int i = 0; i < 20; ++i)
        many += "<obj" + std::to_string(i % 12) + "><name value=\"n" + std::to_string(i) + "\"/></obj" +
                std::to_string(i % 12) + ">";
    many += "<obj3 extra=\"e\"/></root>";
    const std::string documents[] = {
        R"(<root a="1"><x b="2"/></root>)",
        R"(<whatever><obj3><name value="cup"/></obj3></whatever>)",
        R"(<root><a>text<b/></a></root>)",
        R"(<root><a v="1"/><a v="2"/></root>)",
        R"(<root><a v="1"><b w="1"/></a><a><b w="2"/></a><a v="3"/></root>)",
        R"(<root><root a="inner"/></root>)",
        R"(<root a="outer"><x/></root><root><root a="second"/></root>)",
        R"(<root><a v="1" v="2"/></root>)",
        R"(<root><list><item. v="a"/><item. v="b"/></list></root>)",
        R"(<root><a v="x&lt;y&amp;z&cr;w&nbsp;q"/></root>)",
        R"(<root><a v="1"/><b v="2"/></wrong><c v="3"/></root>)",
        many,
        "",
    };
    for (const std::string& xml : documents) {
        XmlAttributesReader flat, tree;
        EXPECT_TRUE(load_flat_and_tree(xml, flat, tree)) << xml;
        // The first round asks the tree; the comparison of all values at its end makes the tree
        // build its flat copy, and the second round repeats the questions to the reader in that
        // state.
        for (int round = 0; round < 2; ++round) {
            for (const auto& [key, value] : flat.values()) {
                const std::string* found = tree.find(key);
                ASSERT_NE(nullptr, found) << xml << ": " << key;
                EXPECT_EQ(value, *found) << xml << ": " << key;
                // Near misses of the key: one character more at either end, one less, and the
                // root's name put in front. They are compared with the flat reader's answer, not
                // assumed to be absent, so the two have to agree in either case.
                for (const std::string& miss : {key + "x", "x" + key, "root/" + key, key.substr(0, key.size() - 1)})
                    EXPECT_EQ(flat.find(miss) != nullptr, tree.exists(miss)) << xml << ": " << miss;
                if (round == 0)
                    expect_element_views_answer(flat, tree, key, value);
            }
            // The second round asks again after the tree made its flat copy.
            EXPECT_EQ(Keys(flat.values().begin(), flat.values().end()),
                      Keys(tree.values().begin(), tree.values().end()))
                << xml;
        }
        // The copy is taken before the change, and the change must then show in the original only.
        XmlAttributesReader copy = tree;
        tree.set_value("added/@k", "v");
        EXPECT_EQ("v", tree.value("added/@k"));
        EXPECT_FALSE(copy.exists("added/@k")) << "a copy keeps its own keys";
    }
}

// Elements nested n deep, the innermost with an attribute and the given content.
std::string nested(int depth, const std::string& innermost)
{
    // A depth of 3 gives <e0><e1><e2 v="deep">, the content and the closing tags in reverse. e0
    // serves as the root, so the depth counts the root as well.
    std::string xml;
    for (int i = 0; i < depth; ++i)
        xml += "<e" + std::to_string(i) + (i + 1 == depth ? " v=\"deep\">" : ">");
    xml += innermost;
    // The test comes before the decrement, so the body runs from depth - 1 down to 0 and not at
    // all for depth 0.
    for (int i = depth; i-- > 0;)
        xml += "</e" + std::to_string(i) + ">";
    return xml;
}

// A file is kept as a tree for lookups unless it needs the flat copy's own rules: an
// element name ending in '.', or anything nested past the deepest path a key can
// hold. Either way it answers the flat reading's keys.
TEST(XmlAttributesReader, TreeIsKeptUnlessTheFileNeedsTheFlatRules)
{
    struct Case {
        const char* what;
        std::string xml;
        // Whether the reader is expected to have kept the tree.
        bool tree;
    };
    // The limit is 31 nested elements. Anything the parse keeps below the 31st counts as a level
    // more, text and character data included, while a dropped comment does not. A branch of 31
    // inside <root> is therefore 32 deep, and nested(30) with an <x/> inside is exactly 31. One
    // place past the limit is enough to give up the tree for the whole file.
    const Case cases[] = {
        {"elements 31 deep", nested(31, ""), true},
        {"elements 32 deep", nested(32, ""), false},
        {"text below elements 31 deep", nested(31, "text"), false},
        {"character data below elements 31 deep", nested(31, "<![CDATA[x]]>"), false},
        {"a comment below elements 31 deep (the parse drops it)", nested(31, "<!-- note -->"), true},
        {"a deep branch after a shallow one", "<root><a v=\"1\"/>" + nested(31, "") + "</root>", false},
        {"a shallow branch after one 31 deep", nested(30, "<x/>") + "", true},
        {"a name ending in '.' with attributes", R"(<root><list><item. v="a"/></list></root>)", false},
        {"a name ending in '.' without attributes", R"(<root><x><item./></x></root>)", false},
        {"a top element ending in '.'", R"(<root.><a v="1"/></root.>)", false},
        {"a name ending in '.' before a fault", R"(<root><a v="1"/><b.></wrong>)", false},
        {"dots inside names", R"(<root><a.b v="1"/><a..b v="2"/><.a v="3"/></root>)", true},
        {"an attribute name ending in '.'", R"(<root><a b.="1"/></root>)", true},
        {"instructions and a doctype before the root", R"(<?pi x?><!DOCTYPE r><root a="1"/>)", true},
        {"no elements", "", true},
    };
    for (const Case& c : cases) {
        XmlAttributesReader tree;
        EXPECT_TRUE(tree.load_tree_from_text(c.xml)) << c.what;
        // Asking for a path that no case has tells the two states apart: with the tree kept, the
        // view knows that nothing is there; without it, found_none() stays false. The load itself
        // succeeds either way, so its result would not show this.
        EXPECT_EQ(c.tree, XmlElements(tree, "absent").found_none()) << c.what;
        EXPECT_EQ(keys_of(c.xml), Keys(tree.values().begin(), tree.values().end())) << c.what;
    }
}

// Siblings that differ in a trailing number are found by their number among many
// siblings (the hashed case) as the flat copy finds them: whole families, families with
// gaps, repeats and numbers written with leading zeros, two families side by side,
// numbers too long to be read as one, and plain names among them; numbers below,
// inside and past each family are asked for.
TEST(XmlElements, NumberedSiblingsAnswerAsTheFlatCopy)
{
    auto element = [](const std::string& name, const std::string& value) {
        return "<" + name + " v=\"" + value + "\"/>";
    };
    // Elements stem<from> up to but not including stem<to>. Each carries its own name as its
    // value, so an answer taken from the wrong sibling shows in the comparison. A step of 3 from 0
    // to 60 gives obj0, obj3 and so on to obj57.
    auto family = [&](const std::string& stem, int from, int to, int step = 1) {
        std::string out;
        for (int n = from; n < to; n += step)
            out += element(stem + std::to_string(n), stem + std::to_string(n));
        return out;
    };
    struct Case {
        const char* what;
        std::string body;
        // The beginnings of names to ask for, which need not be families themselves. The stem
        // "obj0" with 1 asks for "obj01", which is a different element from "obj1", and "ob" or
        // "state" ask for names that stop short of a family.
        std::vector<std::string> stems;
    };
    const Case cases[] = {
        {"one family", family("obj", 0, 40), {"obj"}},
        {"every third number", family("obj", 0, 60, 3), {"obj"}},
        {"numbers from far up", family("obj", 1000, 1030), {"obj"}},
        {"repeats: the later wins", family("obj", 0, 20) + family("obj", 5, 15), {"obj"}},
        {"leading zeros are other names",
         family("obj", 0, 12) + element("obj01", "zero-one") + element("obj001", "zero-zero-one") +
             element("obj00", "zero-zero"),
         {"obj", "obj0", "obj00"}},
        {"two families interleaved",
         family("state_", 0, 15) + family("s", 0, 15) + family("state_", 15, 30) + family("x", 0, 3),
         {"state_", "s", "x", "state"}},
        {"plain names among them",
         family("obj", 0, 16) + element("name", "n") + element("obj", "no number") + element("o", "o") +
             element("objx", "x") + family("obj", 16, 24),
         {"obj", "ob", "o", "objx"}},
        {"long numbers", element("obj1234567890", "ten digits") + element("obj123456789", "nine") +
                             element("obj4294967296", "past 32 bits") + element("obj99999999999999999999", "twenty") +
                             family("obj", 0, 10),
         {"obj", "obj1", "obj12", "obj1234567890"}},
        {"a name of digits only", element("x0", "x0") + family("n", 0, 10) + "<a.b/>", {"n", "x"}},
        {"in an inner element", "<inner>" + family("obj", 0, 30) + "</inner>" + family("obj", 0, 3), {"inner/obj", "obj"}},
    };
    for (const Case& c : cases) {
        const std::string xml = "<root>" + c.body + "</root>";
        XmlAttributesReader flat, tree;
        ASSERT_TRUE(load_flat_and_tree(xml, flat, tree)) << c.what;
        // The probes are the bare stem, the stem with plain numbers around the edges of the
        // families, and the stem with numbers in unusual spelling.
        std::vector<std::string> probes;
        for (const std::string& stem : c.stems) {
            probes.push_back(stem);
            for (int n : {0, 1, 2, 3, 5, 9, 10, 11, 12, 14, 15, 16, 19, 20, 23, 24, 29, 30, 39, 40, 41, 57, 60, 999,
                          1000, 1015, 1029, 1030, 123456789})
                probes.push_back(stem + std::to_string(n));
            // Leading zeros must not be read as the number they amount to, and 4294967296, the
            // first number past 32 bits, must not wrap round to 0 and find obj0.
            for (const char* written : {"00", "01", "001", "1234567890", "4294967296", "99999999999999999999"})
                probes.push_back(stem + written);
        }
        for (const std::string& probe : probes) {
            const std::string key = probe + "/@v";
            const std::string* expected = flat.find(key);
            EXPECT_EQ(expected != nullptr, tree.exists(key)) << c.what << ": " << key;
            if (expected) {
                EXPECT_EQ(*expected, tree.value(key)) << c.what << ": " << key;
            }
            // Absence is made part of the value, so one comparison covers a wrong answer, a
            // missing one and one too many. The view points into the flat reader's string, which
            // lives to the end of the case.
            const std::optional<std::string_view> wanted =
                expected ? std::optional<std::string_view>(*expected) : std::nullopt;
            EXPECT_EQ(wanted, XmlElements(tree, probe).find("v")) << c.what << ": " << key;
        }
    }
}

// Names that differ from the name in one byte anywhere, that extend it by one, and
// that it extends by one.
std::vector<std::string> names_beside(const std::string& name)
{
    // For "ab" the result is "Zb", "aZ", "abz" and "a": a change in each byte, one byte more and
    // one byte less.
    std::vector<std::string> beside;
    for (std::size_t at = 0; at < name.size(); ++at) {
        std::string other = name;
        // None of the names passed in holds a Z, so each of these really differs from the name.
        other[at] = 'Z';
        beside.push_back(other);
    }
    beside.push_back(name + "z");
    // Left out for a name of one byte, because an empty string cannot be the name of an element or
    // an attribute.
    if (name.size() > 1)
        beside.push_back(name.substr(0, name.size() - 1));
    return beside;
}

// The names beside the name, the name itself, and two that nothing in the text has.
std::vector<std::string> probes_for(const std::string& name)
{
    // Some of these exist in the text and some do not; the tests take the expected answer from the
    // flat reader and need not know which.
    std::vector<std::string> probes = names_beside(name);
    probes.push_back(name);
    probes.push_back(name + "zz");
    probes.push_back("Z" + name);
    return probes;
}

// Element names are told apart in words of eight bytes: names around those sizes,
// among siblings that differ from them in one byte anywhere, in a short run of
// children and in a long one (which is hashed), answer as the flat copy answers.
TEST(XmlElements, ChildNamesAroundWordSizesAnswerAsTheFlatCopy)
{
    // Lengths 1 to 4, then 7, 8 and 9, then 15, 16 and 17, then 25: one byte less than a whole
    // number of words, an exact fit, and one byte more.
    const std::string names[] = {"a", "ab", "abc", "abcd", "abcdefg", "abcdefgh", "abcdefghi",
                                 "abcdefghijklmno", "abcdefghijklmnop", "abcdefghijklmnopq",
                                 "abcdefghijklmnopqrstuvwxy"};
    for (const std::string& name : names) {
        const std::vector<std::string> siblings = names_beside(name);
        // The name itself among a few siblings, and last among all of them.
        std::string xml = "<root><few><" + siblings.front() + " v=\"s0\"/><" + name + " v=\"n\"/><" +
                          siblings.back() + " v=\"s1\"/></few><many>";
        // Each sibling has its own number as its value, so a mix-up between two of them is seen.
        // The name itself follows last, after every near match has been passed.
        for (std::size_t i = 0; i < siblings.size(); ++i)
            xml += "<" + siblings[i] + " v=\"s" + std::to_string(i) + "\"/>";
        // The name stands once more directly under the root with another value, so that looking it
        // up at the top and looking it up inside few or many cannot be confused.
        xml += "<" + name + " v=\"n\"/></many><" + name + " v=\"top\"/></root>";
        XmlAttributesReader flat, tree;
        ASSERT_TRUE(load_flat_and_tree(xml, flat, tree));
        const std::vector<std::string> probes = probes_for(name);
        for (const std::string& probe : probes) {
            // The same name is asked for below both parents, in a run of three children and in one
            // that grows with the length of the name.
            for (const char* holder : {"few", "many"}) {
                const std::string key = std::string(holder) + "/" + probe + "/@v";
                const std::string* expected = flat.find(key);
                const std::optional<std::string_view> wanted =
                    expected ? std::optional<std::string_view>(*expected) : std::nullopt;
                // The parent's view is made once and asked in two ways, through a view of the
                // child and directly; the full path from the root and the plain key follow, so
                // four routes to one element are compared.
                const XmlElements parent(tree, holder);
                EXPECT_EQ(wanted, parent.child(probe).find("v")) << key;
                EXPECT_EQ(wanted, parent.child_find(probe, "v")) << key;
                EXPECT_EQ(wanted, XmlElements(tree, std::string(holder) + "/" + probe).find("v")) << key;
                EXPECT_EQ(expected != nullptr, tree.exists(key)) << key;
                if (expected) {
                    EXPECT_EQ(*expected, tree.value(key)) << key;
                }
            }
            // Here the probe is a top element, reached by a path of a single component.
            const std::string* top = flat.find(probe + "/@v");
            EXPECT_EQ(top ? std::optional<std::string_view>(*top) : std::nullopt, XmlElements(tree, probe).find("v"))
                << probe;
        }
    }
}

// Attribute names are told apart in words of eight bytes too: names around those sizes,
// among attributes that differ from them in one byte anywhere, that extend them or that
// they extend, answer as the flat copy answers, on an element asked directly, as a child
// and by its key.
TEST(XmlElements, AttributeNamesAroundWordSizesAnswerAsTheFlatCopy)
{
    // One name consists of bytes above 127. Changing a single byte of it breaks a character apart,
    // so names have to be compared as bytes for these variants to be told from it.
    const std::string names[] = {"a",        "ab",        "abcdefg",          "abcdefgh",
                                 "abcdefghi", "abcdefghijklmn", "abcdefghijklmno", "abcdefghijklmnop",
                                 "abcdefghijklmnopq", "\xD0\x9B\xD0\xB0\xD0\xBC\xD0\xBF\xD0\xB0", "abcdefghijklmnopqrstuvwxy"};
    for (const std::string& name : names) {
        const std::vector<std::string> others = names_beside(name);
        // The name stands once before its near matches and once after them, so a search that stops
        // too early at a similar name fails in one order or the other.
        for (bool name_last : {false, true}) {
            std::string attributes;
            if (!name_last)
                attributes += " " + name + "=\"n\"";
            for (std::size_t i = 0; i < others.size(); ++i)
                attributes += " " + others[i] + "=\"o" + std::to_string(i) + "\"";
            if (name_last)
                attributes += " " + name + "=\"n\"";
            const std::string xml = "<root><p><e" + attributes + "/></p></root>";
            XmlAttributesReader flat, tree;
            ASSERT_TRUE(load_flat_and_tree(xml, flat, tree));
            const std::vector<std::string> probes = probes_for(name);
            for (const std::string& probe : probes) {
                const std::string key = "p/e/@" + probe;
                const std::string* expected = flat.find(key);
                const std::optional<std::string_view> wanted =
                    expected ? std::optional<std::string_view>(*expected) : std::nullopt;
                EXPECT_EQ(wanted, XmlElements(tree, "p/e").find(probe)) << key;
                EXPECT_EQ(wanted, XmlElements(tree, "p").child_find("e", probe)) << key;
                // A list with the probe as its sole name, so the one-pass read answers the same
                // question as the two lookups above, in place 0.
                const XmlAttributeNames listed{probe};
                XmlAttributeValues values;
                XmlElements(tree, "p/e").read(listed, values);
                EXPECT_EQ(wanted, values[0]) << key;
                const std::string* by_key = tree.find(key);
                EXPECT_EQ(expected != nullptr, by_key != nullptr) << key;
                // Both pointers are tested because the EXPECT before does not end the test: if
                // just one is null it has been reported already, and neither may then be followed.
                if (expected && by_key) {
                    EXPECT_EQ(*expected, *by_key) << key;
                }
            }
        }
    }
}

// Values are measured in the parsed text a word at a time: values of every length
// around the word sizes, empty ones, ones that entities shorten and ones at the very
// end of a text cut short answer as the flat copy answers, through every lookup.
TEST(XmlElements, ValuesOfEveryLengthAnswerAsTheFlatCopy)
{
    // Written as they stand in the file, so the length in the text and the length of the value
    // differ: "abcdefg&amp;" takes 12 bytes and stands for 8 characters.
    std::vector<std::string> values = {"", "&amp;", "a&lt;b", "&#10;&#32;x", "&cr;", "&nbsp;&nbsp;", "abcdefg&amp;",
                                       "abcdefgh&amp;", "abcdefghijklmno&quot;"};
    // Up to 33, to pass the multiples of eight up to 32 and one byte beyond. The letter changes
    // with the length, so values of neighbouring lengths differ in content too.
    for (std::size_t size = 1; size <= 33; ++size)
        values.push_back(std::string(size, static_cast<char>('a' + size % 26)));
    for (const std::string& value : values) {
        // The same value stands under a plain name and under the first name of a numbered family,
        // so both kinds of read have to measure it.
        const std::string attributes = " v=\"" + value + "\" key0=\"" + value + "\"";
        // Another attribute follows the value, then the value comes last in its element, then the
        // root is left unclosed, and finally the text breaks off right after the closing quote,
        // where nothing at all follows the value.
        const std::string documents[] = {
            "<root><p><e" + attributes + " w=\"x\"/></p></root>",
            "<root><p><e w=\"x\"" + attributes + "/></p></root>",
            "<root><p><e" + attributes + "/></p>",
            "<root><p><e" + attributes,
        };
        for (const std::string& xml : documents) {
            XmlAttributesReader flat, tree;
            ASSERT_TRUE(load_flat_and_tree(xml, flat, tree)) << xml;
            // What a text cut short still yields is not written down here; the flat reading
            // decides, and the tree has to agree with it.
            const std::string* expected = flat.find("p/e/@v");
            const std::optional<std::string_view> wanted =
                expected ? std::optional<std::string_view>(*expected) : std::nullopt;
            EXPECT_EQ(wanted, XmlElements(tree, "p/e").find("v")) << xml;
            EXPECT_EQ(wanted, XmlElements(tree, "p").child_find("e", "v")) << xml;
            // The places follow the list, w at 0 and v at 1; the second argument is the stem of
            // the numbered family, collected apart from them.
            const XmlAttributeNames names({"w", "v"}, "key");
            XmlAttributeValues read;
            XmlElements(tree, "p/e").read(names, read);
            EXPECT_EQ(wanted, read[1]) << xml;
            const std::string* numbered = flat.find("p/e/@key0");
            const std::string* by_key = tree.find("p/e/@key0");
            EXPECT_EQ(numbered != nullptr, by_key != nullptr) << xml;
            if (numbered && by_key) {
                EXPECT_EQ(*numbered, *by_key) << xml;
            }
            EXPECT_EQ(numbered ? std::vector<std::string_view>{*numbered} : std::vector<std::string_view>{},
                      read.numbered())
                << xml;
            // A copy has to give the same answers as the values it was made from, the numbered
            // family included.
            const XmlAttributeValues copy = read;
            EXPECT_EQ(read[0], copy[0]) << xml;
            EXPECT_EQ(read[1], copy[1]) << xml;
            EXPECT_EQ(read.numbered(), copy.numbered()) << xml;
        }
    }
}

// A numbered family reads from 0 up to the first missing number, the later of repeated
// elements giving the value, in both kinds of reader; numbers written otherwise than
// plainly ("key01") are other names. Long families (more than a record usually has)
// read the same way.
TEST(XmlElements, NumberedFamilyReadsUpToTheFirstGap)
{
    // Written from the highest number down, so a reader that relied on the order in the text would
    // fail: family(0, 3) gives key2, key1, key0. The default of -1 for the skipped number never
    // matches, since the numbers start at 0 or above.
    auto family = [](int from, int to, int skipped = -1) {
        std::string out;
        for (int n = to - 1; n >= from; --n)
            if (n != skipped)
                out += " key" + std::to_string(n) + "=\"v" + std::to_string(n) + "\"";
        return out;
    };
    // What a family without gaps has to read as, in rising order: v0 up to the number before to.
    auto values_up_to = [](int to) {
        std::vector<std::string> out;
        for (int n = 0; n < to; ++n)
            out.push_back("v" + std::to_string(n));
        return out;
    };
    struct Case {
        std::string xml;
        std::vector<std::string> expected;
    };
    std::vector<std::string> repeated = values_up_to(40);
    // The second <p> of its case replaces this one value and leaves its neighbours; the later list
    // does the same with number 70, beyond 64.
    repeated[3] = "later";
    std::vector<std::string> repeated_past = values_up_to(90);
    repeated_past[70] = "later";
    // In the first case two <p> elements are read as one: key1 takes the later value, key3 comes
    // from the second and counts as present although it is empty, key01 is passed over, and the
    // key5 of <q> belongs to another element. Five values result. The later cases put the gap at
    // 63, 64 and 65, fill a gap at 64 from a second element, and leave a far key200 that the run
    // up to 90 never reaches.
    const Case cases[] = {
        {R"(<root><p id="a" key0="zero" key2="two" key1="one" key01="x" key4="four"/>)"
         R"(<p key1="later" key3=""/><q key5="five"/></root>)",
         {"zero", "later", "two", "", "four"}},
        {"<root><p id=\"a\"" + family(0, 40) + "/></root>", values_up_to(40)},
        {"<root><p id=\"a\"" + family(0, 40, 25) + "/></root>", values_up_to(25)},
        {"<root><p id=\"a\"" + family(0, 40) + "/><p key3=\"later\"/></root>", repeated},
        {"<root><p id=\"a\"" + family(1, 40) + "/></root>", {}},
        {"<root><p id=\"a\" key0=\"v0\" key1=\"v1\"" + family(30, 40) + "/></root>", values_up_to(2)},
        {"<root><p id=\"a\"" + family(0, 90) + "/></root>", values_up_to(90)},
        {"<root><p id=\"a\"" + family(0, 90, 63) + "/></root>", values_up_to(63)},
        {"<root><p id=\"a\"" + family(0, 90, 64) + "/></root>", values_up_to(64)},
        {"<root><p id=\"a\"" + family(0, 90, 65) + "/></root>", values_up_to(65)},
        {"<root><p id=\"a\"" + family(0, 64) + family(65, 90) + "/><p key64=\"v64\"/></root>", values_up_to(90)},
        {"<root><p id=\"a\"" + family(0, 90) + "/><p key70=\"later\" key200=\"far\"/></root>", repeated_past},
        {"<root><p id=\"a\"" + family(64, 90) + "/></root>", {}},
    };
    // One plain name and one family: id goes to place 0, the values of key0, key1 and so on to
    // numbered().
    const XmlAttributeNames names({"id"}, "key");
    for (const Case& c : cases) {
        XmlAttributesReader flat;
        flat.load_from_text(c.xml);
        XmlAttributesReader tree;
        tree.load_tree_from_text(c.xml);
        for (const XmlAttributesReader* reader : {&flat, &tree}) {
            XmlAttributeValues values;
            XmlElements(*reader, "p").read(names, values);
            EXPECT_EQ(std::optional<std::string_view>("a"), values[0]) << c.xml;
            EXPECT_EQ(std::vector<std::string_view>(c.expected.begin(), c.expected.end()), values.numbered())
                << c.xml;
            // The same values object is used again on purpose: the read of an element that is not
            // there has to empty what the first read left in it.
            XmlElements(*reader, "missing").read(names, values);
            EXPECT_FALSE(values[0]) << "a second read starts afresh";
            EXPECT_TRUE(values.numbered().empty());
        }
    }
}

// Children read in one pass answer as their lookups one by one, from the flat keys and
// from the tree: the later of repeated children and attributes gives the value, a
// child without the attribute leaves the value alone, and the numbered family runs up
// to the first number no child has, written plainly ("state_01" is another name).
TEST(XmlElements, ChildrenReadInOnePassAnswerAsTheirLookups)
{
    // Bare elements without attributes, so what counts is that they are there. states(0, 5, 2)
    // writes 0, 1, 3 and 4, a run of length 2.
    auto states = [](int from, int to, int skipped = -1) {
        std::string out;
        for (int n = from; n < to; ++n)
            if (n != skipped)
                out += "<state_" + std::to_string(n) + "/>";
        return out;
    };
    struct Case {
        const char* what;
        std::string body; // inside <root>
        std::string path;
        // How many numbered children there are from 0 up to the first missing number, which is
        // also that number.
        std::size_t run;
    };
    // The run is gathered over every element at the path: with state_0 in one <o> and state_1 in
    // another it is 2. The order of the children plays no part, "state_00" and "state_1a" do not
    // count, and the cases with a gap at 63, 64 and 70 test both sides of 64.
    const Case cases[] = {
        {"every kind of child", R"(<o><name value="n"/><group value="g"/><item value="true"/><state_0/><state_1/>)"
                                R"(<presentation id="p"/><state_2 x="1"/></o>)",
         "o", 3},
        {"nothing asked is there", R"(<o><other value="x"/></o>)", "o", 0},
        {"no children", R"(<o value="x"/>)", "o", 0},
        {"no such element", R"(<o><group value="g"/></o>)", "missing", 0},
        {"repeated children: the later wins", R"(<o><group value="a"/><group value="b"/><group/></o>)", "o", 0},
        {"repeated attributes: the later wins", R"(<o><group value="a" value="b"/></o>)", "o", 0},
        {"a gap ends the run", "<o>" + states(0, 5, 2) + "</o>", "o", 2},
        {"the run out of order", "<o><state_2/><state_0/><state_1/></o>", "o", 3},
        {"numbers written otherwise", "<o><state_00/><state_01/><state_/><state_x/><state_1a/><state_0/></o>", "o", 1},
        {"a run that does not start at 0", "<o>" + states(1, 4) + "</o>", "o", 0},
        {"elements in two places", R"(<o><group value="a"/><state_0/></o><o><group value="b"/><state_1/></o>)",
         "o", 2},
        {"many children (hashed)",
         R"(<o><name value="n"/><a/><b/><c/><d/><e/><f/><g/><h/><group value="late"/>)" + states(0, 3) + "</o>", "o",
         3},
        {"a run past 64", "<o>" + states(0, 80) + "</o>", "o", 80},
        {"a gap at 64", "<o>" + states(0, 80, 64) + "</o>", "o", 64},
        {"a gap past 64", "<o>" + states(0, 80, 70) + "</o>", "o", 70},
        {"a gap at 63", "<o>" + states(0, 80, 63) + "</o>", "o", 63},
        {"an inner path", R"(<o><p><group value="inner"/><state_0/></p></o>)", "o/p", 1},
        {"a top element's own children are not its elements'", R"(<o><group value="g"/></o>)", "root", 0},
    };
    // Pairs of child and attribute, with the stem of the numbered family after them.
    // "presentation" has no attribute and asks just whether the child exists. state_0 and state_2
    // are listed singly as well, so one child has to serve both its own place and the run.
    const XmlChildNames names({{"name", "value"},
                               {"group", "value"},
                               {"item", "value"},
                               {"randomable", "value"},
                               {"presentation", {}},
                               {"state_0", "x"},
                               {"state_2", "x"}},
                              "state_");
    for (const Case& c : cases) {
        const std::string xml = "<root>" + c.body + "</root>";
        XmlAttributesReader flat, tree;
        ASSERT_TRUE(load_flat_and_tree(xml, flat, tree)) << c.what;
        for (const XmlAttributesReader* reader : {&flat, &tree}) {
            SCOPED_TRACE(std::string(c.what) + (reader == &tree ? " (tree)" : " (flat)"));
            const XmlElements view(*reader, c.path);
            XmlChildValues values;
            view.read_children(names, values);
            for (std::size_t i = 0; i < names.size(); ++i) {
                const XmlChildNames::Read& read = names.read(i);
                // With an attribute the one-pass value is held against two lookups, one in the
                // flat reader and one in the view itself. Without an attribute there is no value
                // to expect, whether the child exists or not.
                if (!read.attribute.empty()) {
                    EXPECT_EQ(XmlElements(flat, c.path).child_find(read.child, read.attribute), values[i]) << read.child;
                    EXPECT_EQ(view.child_find(read.child, read.attribute), values[i]) << read.child;
                } else {
                    EXPECT_FALSE(values[i]) << read.child;
                }
                // Compared within the same reader, so each kind is held to its own notion of a
                // child that is not there.
                EXPECT_EQ(view.child(read.child).found_none(), values.found_none(i)) << read.child;
            }
            // The flat keys hold elements only through their attributes, so a bare <state_0/>
            // leaves no trace there and the run cannot be counted. The reader has to say so with
            // unknown_run instead of giving a number.
            if (reader == &flat) {
                EXPECT_EQ(XmlChildValues::unknown_run, values.numbered_run());
                continue;
            }
            EXPECT_EQ(c.run, values.numbered_run());
            // The bound is included: the children 0 to run - 1 have to be found, and the one
            // numbered run has to be missing, which proves that the run stops neither early nor
            // late.
            for (std::size_t n = 0; n <= c.run; ++n)
                EXPECT_EQ(n == c.run, view.child("state_", static_cast<int>(n)).found_none()) << n;
        }
    }
}

TEST(XmlAttributesReader, TypedReadersUseDefaultsOnlyForMissingKeys)
{
    XmlAttributesReader reader;
    // "-7x" reads as -7, the number at its start, while "abc" has no number at its start and reads
    // as 0.
    reader.load_from_text(R"(<root><a i="42" n="-7x" f="2.5" bad="abc" t="true" one="1" yes="yes"/></root>)");
    EXPECT_EQ(42, reader.get_int("a/@i", 5));
    EXPECT_EQ(-7, reader.get_int("a/@n", 5));
    EXPECT_EQ(0, reader.get_int("a/@bad", 5)) << "present but unreadable reads as 0";
    EXPECT_EQ(5, reader.get_int("a/@missing", 5));
    EXPECT_FLOAT_EQ(2.5f, reader.get_float("a/@f", 1.0f));
    EXPECT_FLOAT_EQ(0.0f, reader.get_float("a/@bad", 1.0f));
    EXPECT_FLOAT_EQ(1.0f, reader.get_float("a/@missing", 1.0f));
    EXPECT_TRUE(reader.get_bool("a/@t", false));
    EXPECT_TRUE(reader.get_bool("a/@one", false));
    // The default here is true, so the false shows that a value which is present but not
    // understood does not fall back to the default.
    EXPECT_FALSE(reader.get_bool("a/@yes", true));
    EXPECT_TRUE(reader.get_bool("a/@missing", true));
    EXPECT_EQ("", reader.value("a/@missing"));
    EXPECT_EQ("dflt", reader.value("a/@missing", "dflt"));
}

TEST(XmlAttributesReader, AttributesOfOneNode)
{
    XmlAttributesReader reader;
    reader.load_from_text(R"(<root><a x="1" y="2"><b z="3"/></a><ab w="4"/><c/></root>)");
    XmlAttributesReader out;
    // An entry from before, which the call has to remove and not merely add to.
    out.set_value("stale", "1");
    // The names come without their path. The z of the inner <b> belongs to another node, and <ab>
    // must not be taken for <a> because its name begins alike.
    reader.attributes("a", out);
    EXPECT_EQ((Keys{{"x", "1"}, {"y", "2"}}), Keys(out.values().begin(), out.values().end()));
    // The same result object again, now holding x and y, which have to be gone afterwards.
    reader.attributes("c", out);
    EXPECT_TRUE(out.values().empty()) << "a node without attributes gives an empty result";
}

// A tree read from a file answers as the flat reading of the same text: the file's bytes
// arrive whole and unchanged, whatever their size, entities or rules.
TEST(XmlAttributesReader, TreeReadFromAFileAnswersAsItsText)
{
    std::string big = "<root>";
    // Four thousand elements come to well over 100,000 bytes, so a file that is read in part or in
    // wrongly joined pieces would lose or spoil keys.
    for (int i = 0; i < 4000; ++i)
        big += "<obj" + std::to_string(i) + "><name value=\"n" + std::to_string(i) + "\"/></obj" + std::to_string(i) + ">";
    big += "</root>";
    const std::string documents[] = {
        "",
        R"(<root a="1"><x b="2"/></root>)",
        R"(<root><a v="x&lt;y&amp;z&cr;w&nbsp;q"/></root>)",
        R"(<root><list><item. v="a"/><item. v="b"/></list></root>)",
        R"(<root><a v="1"/><b v="2"/></wrong><c v="3"/></root>)",
        big,
    };
    korvo::test::TempDir dir;
    for (const std::string& xml : documents) {
        // Each document replaces the one before under the same name, and the empty text makes an
        // empty file, which must still load.
        dir.write_file("file.xml", xml);
        XmlAttributesReader from_text;
        from_text.load_from_text(xml);
        XmlAttributesReader from_file;
        ASSERT_TRUE(from_file.load_tree(dir.str() + "/file.xml")) << xml.substr(0, 80);
        EXPECT_EQ(Keys(from_text.values().begin(), from_text.values().end()),
                  Keys(from_file.values().begin(), from_file.values().end()))
            << xml.substr(0, 80);
    }
    XmlAttributesReader missing;
    // The empty file above loads; a file that is not there must be reported as a failure and leave
    // the reader not loaded.
    EXPECT_FALSE(missing.load_tree(dir.str() + "/nothing.xml"));
    EXPECT_FALSE(missing.is_loaded());
}

TEST(XmlAttributesReader, LoadsFilesByDataPathsAndReportsMissingOnes)
{
    korvo::test::TempDir dir;
    // The folder and file names are written in mixed case, so the path asked for below matches
    // none of them letter by letter.
    std::filesystem::create_directories(dir / "Data" / "Logic");
    dir.write_file("Data/Logic/Static.xml", R"(<root><obj0><name value="cup"/></obj0></root>)");

    XmlAttributesReader reader;
    const std::string mixed = dir.str() + "\\data\\\\logic/static.XML";
    ASSERT_TRUE(reader.load(mixed)) << "backslashes, doubled separators and case are resolved";
    EXPECT_TRUE(reader.is_loaded());
    EXPECT_EQ("cup", reader.value("obj0/name/@value"));

    // The same reader that has just loaded a file is used, so the check for no values shows that
    // the failed load also drops the earlier keys.
    EXPECT_FALSE(reader.load(dir.str() + "/nothing.xml"));
    EXPECT_FALSE(reader.is_loaded());
    EXPECT_TRUE(reader.values().empty()) << "a failed load leaves no keys from before";
}

} // namespace

// A name read in words from a padded text, whatever follows its terminator, finds the
// same place as the name read byte by byte: names of every length around the word
// sizes, names that are prefixes or extensions of listed ones, and names that differ
// from one only in their last byte.
TEST(XmlAttributeNames, NamesReadInWordsAnswerAsNamesReadByteByByte)
{
    // A name's place in this list is the answer to look for: "x" is 0, "id" is 1. The lengths lie
    // around 8 and 16 bytes, with a few ordinary names among them.
    const XmlAttributeNames names{"x", "id", "key", "file", "abcdefg", "abcdefgh", "abcdefghi", "abcdefghijklmno",
                                  "abcdefghijklmnop", "abcdefghijklmnopq", "junction_point", "title_key"};
    // The names are mixed with cut, lengthened and altered forms; "abcdefgH" differs from a listed
    // name in the last byte of a full word, "abcdefghI" in the first byte of the next.
    const std::string probes[] = {
        "", "x", "xy", "i", "id", "ids", "ke", "key", "key0", "keys", "fil", "file", "file_name",
        "abcdef", "abcdefg", "abcdefG", "abcdefgh", "abcdefgH", "abcdefghi", "abcdefghI", "abcdefghij",
        "abcdefghijklmn", "abcdefghijklmno", "abcdefghijklmnO", "abcdefghijklmnop", "abcdefghijklmnoP",
        "abcdefghijklmnopq", "abcdefghijklmnopQ", "abcdefghijklmnopqr", "junction_point", "junction_poinT",
        "title_key", "title_kez", "\xc3\xa9t\xc3\xa9",
    };
    // What follows the terminator: other text of the file, or the padding's zeros.
    const std::string tails[] = {"", "=\"v\" abcdefghijklmnopq", "abcdefghijklmnop"};
    for (const std::string& probe : probes) {
        // The lookup by length and characters gives the reference for the other two, and for a
        // probe that is not listed they have to return the same answer for "not found" as well.
        const std::size_t expected = names.index(std::string_view(probe));
        EXPECT_EQ(expected, names.index(probe.c_str())) << probe;
        for (const std::string& tail : tails) {
            std::string text = probe;
            // Added as a single character, because appending "\0" as a string literal would add
            // nothing.
            text += '\0';
            text += tail;
            // A read in words may run past the terminator, so the text has to have this many
            // further bytes that can be read; index_padded relies on the caller for them.
            text.append(XmlAttributeNames::padding, '\0');
            EXPECT_EQ(expected, names.index_padded(text.c_str())) << probe << " followed by " << tail;
        }
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string text(names.name(i));
        // One zero ends the name and the rest is the padding, so the name is followed by nothing
        // but zeros.
        text.append(XmlAttributeNames::padding + 1, '\0');
        // Each listed name has to find its own place, which also holds the list to having no name
        // twice.
        EXPECT_EQ(i, names.index_padded(text.c_str())) << names.name(i);
    }
}
