/*
 * Checks an XML reader built on pugixml: loading and saving files, finding and creating nodes by
 * path, and handling attributes as wide strings, with a short test of zero-padded numbers at the
 * end. File tests write into a temporary directory and mostly load the saved file with a second
 * reader, so what is compared has really passed through the disk. Node tests start from an empty
 * reader and build their tree by path. Failure is reported in two ways: malformed text throws,
 * while a refused path or a failed save returns an empty node or false.
 */
#include "data_access/node_reader.h"
#include "data_access/xml_numbering.h"

#include "k/exception.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using korvo::engine::xml::PugiXmlNodeReader;

// Counts only direct children of that name. A null pugixml node has no children, so a missing
// parent gives 0 instead of a crash.
int count_children(pugi::xml_node node, const char* name)
{
    int n = 0;
    for (pugi::xml_node child = node.child(name); child; child = child.next_sibling(name))
        ++n;
    return n;
}

TEST(PugiXmlNodeReaderTest, MissingFileIsAnEmptyDocument)
{
    korvo::test::TempDir dir;
    PugiXmlNodeReader reader;
    // A missing file counts as a successful load, so a first start needs no special case; the
    // encoding stays on automatic as no bytes were seen.
    EXPECT_TRUE(reader.load((dir / "missing.xml").string()));
    EXPECT_FALSE(reader.root().first_child());
    EXPECT_EQ(pugi::encoding_auto, reader.encoding());
}

// Saving an empty tree writes a document without elements; it must load again (as the
// empty tree), or the next start cannot read its own file.
TEST(PugiXmlNodeReaderTest, SavedEmptyDocumentLoadsBackEmpty)
{
    korvo::test::TempDir dir;
    const std::string path = (dir / "empty.xml").string();
    ASSERT_TRUE(PugiXmlNodeReader().save(path));
    // An empty file, a lone declaration and a lone comment: pugixml reports "no document element"
    // for such text, a status the reader has to let pass while other parse errors throw.
    for (const char* text : {"", "<?xml version=\"1.0\"?>\n", "  <!-- nothing -->  "}) {
        dir.write_file("other.xml", text);
        for (const std::string& file : {path, (dir / "other.xml").string()}) {
            PugiXmlNodeReader reader;
            EXPECT_NO_THROW(reader.load(file)) << file << " " << text;
            // Having no first child means that neither the declaration nor the comment is kept as
            // a node.
            EXPECT_FALSE(reader.root().first_child()) << file << " " << text;
        }
    }
}

TEST(PugiXmlNodeReaderTest, MalformedFileThrowsWithOffsetAndReason)
{
    korvo::test::TempDir dir;
    // The end tag of "a" arrives while "b" is still open, which is a mismatch for the parser.
    dir.write_file("bad.xml", "<a><b></a>");
    const std::string path = (dir / "bad.xml").string();
    try {
        PugiXmlNodeReader reader(path);
        FAIL() << "no exception for a malformed file";
    } catch (const std::exception& e) {
        const std::string what = e.what();
        // Only the fixed words and the path are compared; the offset and pugixml's own wording are
        // left free.
        EXPECT_NE(std::string::npos, what.find("Error loading " + path + " error offset: ")) << what;
        EXPECT_NE(std::string::npos, what.find(" error description: ")) << what;
    }
}

TEST(PugiXmlNodeReaderTest, SavesInTheEncodingItReadWithMarkAndIndent)
{
    korvo::test::TempDir dir;
    const struct {
        const char* label;
        // The UTF-16 text holds zero bytes, so its length of 10 is given: two for the mark and two
        // for each of four characters. Without it the string would end at the first zero. The
        // UTF-8 input has no mark, yet the saved file must begin with one.
        std::string bytes;
        std::string mark;
    } cases[] = {
        {"UTF-8", "<a><b v=\"\xD0\x96\"/></a>", "\xEF\xBB\xBF"},
        {"UTF-16LE", std::string("\xFF\xFE<\0a\0/\0>\0", 10), "\xFF\xFE"},
    };
    for (const auto& c : cases) {
        dir.write_file("in.xml", c.bytes);
        PugiXmlNodeReader reader((dir / "in.xml").string());
        // The node "c" does not exist yet and is made on the way. The letter lies outside ASCII
        // (in UTF-8 it is the two bytes D0 96), so a save in the wrong encoding would not read
        // back equal.
        reader.add_attribute("a/c", "w", L"\x416");
        ASSERT_TRUE(reader.save((dir / "out.xml").string())) << c.label;
        const std::string out = dir.read_file("out.xml");
        EXPECT_EQ(c.mark, out.substr(0, c.mark.size())) << c.label;
        PugiXmlNodeReader back((dir / "out.xml").string());
        std::wstring w;
        EXPECT_TRUE(back.attribute_value("a/c", "w", w)) << c.label;
        EXPECT_EQ(L"\x416", w) << c.label;
    }
    dir.write_file("in.xml", "<a><b/></a>");
    PugiXmlNodeReader reader((dir / "in.xml").string());
    ASSERT_TRUE(reader.save((dir / "out.xml").string()));
    EXPECT_NE(std::string::npos, dir.read_file("out.xml").find("\n  <b />")) << "two-space indentation";
}

TEST(PugiXmlNodeReaderTest, FailedSaveKeepsTheOldFile)
{
    korvo::test::TempDir dir;
    PugiXmlNodeReader reader;
    reader.append_node("a/b");
    // 255 bytes is the longest file name on the common Linux file systems, so a longer name
    // derived from it cannot be created.
    const std::string long_name(255, 'p');
    dir.write_file(long_name, "old");
    EXPECT_FALSE(reader.save((dir / long_name).string()));
    EXPECT_EQ("old", dir.read_file(long_name));
    // Writing "folder/x" makes "folder" a directory, which a save cannot replace with a file.
    dir.write_file("folder/x", "");
    EXPECT_FALSE(reader.save((dir / "folder").string()));
}

TEST(PugiXmlNodeReaderTest, AppendNodeTakesFirstElementsAndAppendsTheLast)
{
    PugiXmlNodeReader reader;
    const pugi::xml_node first = reader.append_node("a/b");
    // A backslash separates steps like a slash. The existing "a" is entered again, but the last
    // step is appended without a search, hence one "a" with two "b".
    const pugi::xml_node second = reader.append_node("a\\b");
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_EQ(1, count_children(reader.root(), "a"));
    EXPECT_EQ(2, count_children(reader.root().child("a"), "b"));
    EXPECT_EQ(first, reader.find_node("a/b"));
    // Each of these has an empty step somewhere. The path is refused as a whole, so no leading
    // part of it stays behind in the tree.
    for (const char* bad : {"", "a//b", "/a", "a/"})
        EXPECT_FALSE(reader.append_node(bad)) << "'" << bad << "'";
    EXPECT_EQ(1, count_children(reader.root(), "a")) << "nothing created for a bad path";
}

TEST(PugiXmlNodeReaderTest, CreateNodeAppendsUntilTheQuerySelects)
{
    PugiXmlNodeReader reader;
    reader.append_node("a/b");
    // XPath positions count from 1. One "b" is there, so a single append makes "b[2]" select
    // something.
    const pugi::xml_node second = reader.create_node("a/b[2]");
    ASSERT_TRUE(second);
    EXPECT_EQ(2, count_children(reader.root().child("a"), "b"));
    EXPECT_EQ(second, reader.root().child("a").last_child());
    EXPECT_EQ(second, reader.create_node("a/b[2]")) << "an existing node is found, not made";

    // Each step is brought into being before the next: "list" is made, four items are appended
    // until "item[4]" selects, and "name" goes under that one.
    const pugi::xml_node fourth = reader.create_node("list/item[4]/name");
    ASSERT_TRUE(fourth);
    EXPECT_EQ(4, count_children(reader.root().child("list"), "item"));
    EXPECT_STREQ("name", fourth.name());
}

TEST(PugiXmlNodeReaderTest, CreateNodeRefusesWhatAppendingCannotSatisfy)
{
    // Position 0 selects nothing, an appended element has no attribute "x", and last()+1 moves on
    // with each append, so adding more would never end. The other three are not well formed.
    for (const char* path : {"a/b[0]", "a/b[@x='1']", "a/b[last()+1]", "a/b[", "a//b", "a/[1]"}) {
        // A new reader for each path keeps the leftovers of one case from hiding those of another.
        PugiXmlNodeReader reader;
        reader.append_node("a/b");
        EXPECT_FALSE(reader.create_node(path)) << path;
        EXPECT_EQ(1, count_children(reader.root().child("a"), "b")) << path << ": appended elements are taken back";
    }
}

TEST(PugiXmlNodeReaderTest, AttributesAddReadAndRemove)
{
    PugiXmlNodeReader reader;
    std::wstring value = L"untouched";
    EXPECT_FALSE(reader.attribute_value("a", "x", value));
    EXPECT_TRUE(reader.remove_attribute("a", "x")) << "an absent node counts as removed";
    ASSERT_TRUE(reader.add_attribute("a/b", "x", L"1"));
    // The element now carries "x" twice. Reading gives the first value, and each removal takes one
    // of the two away.
    reader.add_attribute("a/b", "x", L"2"); // appended without looking
    ASSERT_TRUE(reader.attribute_value("a/b", "x", value));
    EXPECT_EQ(L"1", value);
    EXPECT_TRUE(reader.remove_attribute("a/b", "x"));
    EXPECT_TRUE(reader.remove_attribute("a/b", "x"));
    // The node exists here but has no "x" left, which gives false, unlike the absent node above.
    EXPECT_FALSE(reader.remove_attribute("a/b", "x"));
    EXPECT_EQ(L"1", value);
}

TEST(PaddedStringTest, RightAlignsInFiveZeroFilledPlaces)
{
    // The sign takes one of the five places and the zeros follow it, so -7 becomes "-0007"; longer
    // numbers are not cut. The lowest int is written as a subtraction because 2147483648 does not
    // fit an int.
    const struct {
        int number;
        const char* text;
    } cases[] = {{0, "00000"}, {7, "00007"}, {99999, "99999"}, {123456, "123456"}, {-7, "-0007"},
                 {-2147483647 - 1, "-2147483648"}};
    for (const auto& c : cases)
        EXPECT_EQ(std::string(c.text), korvo::to_padded_string(c.number)) << c.number;
}

} // namespace
