/*
 * Pins down how XmlDocument turns a tree into exact bytes, reads files back, looks nodes up by
 * path and refuses saves it cannot do faithfully. A test builds its tree through the document's
 * own calls or writes raw bytes into its own temporary folder, then compares serialized bytes,
 * reloads the saved file, or checks that an old file is unchanged. The tests share nothing but the
 * two header constants, so they can run in any order. Byte layout is checked literally, so a
 * change to line breaks, indentation or attribute order shows up here first.
 */
#include "data_access/xml_document.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cwchar>
#include <fstream>
#include <string>

namespace {

using korvo::engine::XmlAttribute;
using korvo::engine::XmlDocument;

// Both headers end with an empty line, and the first element follows directly. The UTF-8 one also
// starts with the three-byte mark, so expected strings can be built as header plus body.
const std::string header_1251 = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n\r\n";
const std::string header_utf8 = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n\r\n";

TEST(XmlDocumentTest, NewDocumentWritesOnlyTheHeader)
{
    korvo::test::TempDir dir;
    XmlDocument doc;
    // A fresh document starts in windows-1251, which is why tests that neither load a file nor set
    // an encoding expect header_1251.
    EXPECT_EQ(XmlDocument::Encoding::windows_1251, doc.encoding());
    ASSERT_TRUE(doc.save((dir / "new/sub/empty.xml").string())) << "missing folders are created";
    EXPECT_EQ(header_1251, dir.read_file("new/sub/empty.xml"));
}

TEST(XmlDocumentTest, LayoutOfAttributesChildrenAndText)
{
    XmlDocument doc;
    auto root = doc.create_node("root");
    auto obj = root->add_child("obj");
    obj->add_attribute("b", L"2");
    obj->add_attribute("a", L"1");
    obj->set_value("z_last", L"9");
    obj->add_attribute("c", L"3");       // added after set_value, still written before it
    root->add_child("empty");
    auto both = root->add_child("both");
    both->set_text(L"words");
    both->add_child("inner");
    auto plain = root->add_child("plain");
    plain->set_text(L"only text");
    root->add_child("");                 // a nameless node writes nothing

    // Ordinary attributes keep the order they were added, b before a, and are not sorted. The one
    // given through set_value comes after them. An element's text follows its children, as "words"
    // follows inner. The empty line before the closing root tag is what the nameless child leaves:
    // no tag, but still a line break.
    const std::string expected = header_1251 +
                                 "<root>\r\n"
                                 "  <obj\r\n"
                                 "    b=\"2\"\r\n"
                                 "    a=\"1\"\r\n"
                                 "    c=\"3\"\r\n"
                                 "    z_last=\"9\"\r\n"
                                 "  />\r\n"
                                 "  <empty/>\r\n"
                                 "  <both>\r\n"
                                 "    <inner/>\r\n"
                                 "    words\r\n"
                                 "  </both>\r\n"
                                 "  <plain>\r\n"
                                 "    only text\r\n"
                                 "  </plain>\r\n"
                                 "\r\n"
                                 "</root>";
    EXPECT_EQ(expected, doc.serialize());
}

TEST(XmlDocumentTest, AttributeOnlyElementClosesWithSlashOnItsOwnLine)
{
    XmlDocument doc;
    doc.set_attribute("cfg/screen", "lx", L"1024");
    EXPECT_EQ(header_1251 + "<cfg>\r\n  <screen\r\n    lx=\"1024\"\r\n  />\r\n</cfg>", doc.serialize());
}

TEST(XmlDocumentTest, EscapedValuesRoundTrip)
{
    korvo::test::TempDir dir;
    // The second value is the literal four characters "&lt;". Its ampersand must itself be
    // escaped, or it would load back as a single "<". The last value holds U+0416, U+0451 and
    // U+20AC, which windows-1251 stores as the single bytes C6, B8 and 88.
    const std::wstring values[] = {L"a<b\nc", L"&lt;", L"\"q\" & 'a' > 0", L"\x416\x451 \x20AC"};
    XmlDocument doc;
    auto node = doc.create_node("r/v");
    for (std::size_t i = 0; i < std::size(values); ++i)
        node->add_attribute("v" + std::to_string(i), values[i]);
    doc.create_node("r/t")->set_text(L"x<y\nz");
    const std::string bytes = doc.serialize();
    // A line feed goes out as the entity &cr;, which is not one of XML's predefined entities, so
    // reader and writer have to agree on it.
    EXPECT_NE(std::string::npos, bytes.find("v0=\"a&lt;b&cr;c\"")) << bytes;
    EXPECT_NE(std::string::npos, bytes.find("v1=\"&amp;lt;\"")) << bytes;
    EXPECT_NE(std::string::npos, bytes.find("v2=\"&quot;q&quot; &amp; &apos;a&apos; &gt; 0\"")) << bytes;
    EXPECT_NE(std::string::npos, bytes.find("v3=\"\xC6\xB8 \x88\"")) << "windows-1251 bytes";

    const std::string path = (dir / "esc.xml").string();
    ASSERT_TRUE(doc.save(path));
    XmlDocument back(path);
    for (std::size_t i = 0; i < std::size(values); ++i) {
        std::wstring value;
        ASSERT_TRUE(back.get_attribute("r/v", "v" + std::to_string(i), value)) << i;
        EXPECT_EQ(values[i], value) << i;
    }
    ASSERT_NE(nullptr, back.find_node("r/t"));
    EXPECT_EQ(L"x<y\nz", back.find_node("r/t")->text());
}

// Characters the tokenizer would not give back as written (control characters, which
// fail a whole file; characters windows-1251 lacks; white space that text collapses)
// go out as references, so every value and text loads back as it was.
TEST(XmlDocumentTest, EveryCharacterLoadsBackInBothEncodings)
{
    korvo::test::TempDir dir;
    // The third value mixes two characters that windows-1251 lacks with U+0416, which it has, so
    // in that mode one value needs both references and plain bytes.
    const std::wstring values[] = {L"\x01\x1F", L"cr\r tab\t", L"\x4E2D\x6587 \x416", L"  two  spaces "};
    // Covers white space at the start, at the end and doubled in the middle, plus a control
    // character and one outside windows-1251, since text is treated differently from attribute
    // values on load.
    const std::wstring text = L" \tlead, \x01 tab\t and  gap\x4E2D ";
    for (auto encoding : {XmlDocument::Encoding::windows_1251, XmlDocument::Encoding::utf8}) {
        XmlDocument doc;
        doc.set_encoding(encoding);
        auto node = doc.create_node("r/v");
        for (std::size_t i = 0; i < std::size(values); ++i)
            node->add_attribute("v" + std::to_string(i), values[i]);
        node->set_text(text);
        const std::string path = (dir / "chars.xml").string();
        ASSERT_TRUE(doc.save(path));
        const std::string bytes = dir.read_file("chars.xml");
        EXPECT_EQ(std::string::npos, bytes.find('\x01')) << "no raw control character";
        XmlDocument back(path);
        for (std::size_t i = 0; i < std::size(values); ++i) {
            std::wstring value;
            ASSERT_TRUE(back.get_attribute("r/v", "v" + std::to_string(i), value)) << i;
            EXPECT_EQ(values[i], value) << i;
        }
        ASSERT_NE(nullptr, back.find_node("r/v"));
        EXPECT_EQ(text, back.find_node("r/v")->text());
        // Serializing the reloaded document must give the same bytes, which also shows that load
        // took over the encoding of the file and that the same characters are written as
        // references again.
        EXPECT_EQ(bytes, back.serialize());
    }
}

// A name cannot be escaped: one windows-1251 lacks would load back as another name, so
// the save is refused and the old file stays; in UTF-8 the same document saves.
TEST(XmlDocumentTest, NameWindows1251CannotHoldIsRefused)
{
    korvo::test::TempDir dir;
    XmlDocument doc;
    // Names are passed as UTF-8 bytes in a narrow string, unlike the wide attribute values. These
    // three bytes are the single character U+540D.
    doc.create_node("root/\xE5\x90\x8D")->add_attribute("v", L"1");
    dir.write_file("doc.xml", "old");
    std::string bytes;
    EXPECT_FALSE(doc.serialize(bytes));
    EXPECT_FALSE(doc.save((dir / "doc.xml").string()));
    EXPECT_EQ("old", dir.read_file("doc.xml"));

    doc.set_encoding(XmlDocument::Encoding::utf8);
    ASSERT_TRUE(doc.save((dir / "doc.xml").string()));
    XmlDocument back((dir / "doc.xml").string());
    EXPECT_NE(nullptr, back.find_node("root/\xE5\x90\x8D"));
}

TEST(XmlDocumentTest, EncodingModeFollowsTheFileRead)
{
    korvo::test::TempDir dir;
    // The mode for writing is UTF-8 only in the case that starts with the mark. Without a mark or
    // declaration the bytes D0 96 are still decoded as UTF-8 into U+0416, but the document is
    // written as windows-1251, where that character is the single byte C6.
    const struct {
        const char* label;
        std::string bytes;
        std::string header;
        std::string written_value;
    } cases[] = {
        {"UTF-8 with mark", "\xEF\xBB\xBF<a v=\"\xD0\x96\"/>", header_utf8, "\xD0\x96"},
        {"UTF-8 without mark", "<a v=\"\xD0\x96\"/>", header_1251, "\xC6"},
        {"windows-1251", "<?xml version=\"1.0\" encoding=\"windows-1251\"?><a v=\"\xC6\"/>", header_1251, "\xC6"},
    };
    for (const auto& c : cases) {
        dir.write_file("in.xml", c.bytes);
        XmlDocument doc;
        ASSERT_TRUE(doc.load((dir / "in.xml").string())) << c.label;
        ASSERT_TRUE(doc.save((dir / "out.xml").string())) << c.label;
        EXPECT_EQ(c.header + "<a\r\n  v=\"" + c.written_value + "\"\r\n/>", dir.read_file("out.xml")) << c.label;
    }
}

TEST(XmlDocumentTest, LoadBuildsTheTree)
{
    korvo::test::TempDir dir;
    dir.write_file("t.xml", "<?xml version=\"1.0\"?><!-- c --><root z=\"1\" a=\"2\">first<obj n=\" 42x\"/>"
                            "<obj n=\"-7\">last</obj>second</root>");
    XmlDocument doc((dir / "t.xml").string());
    // The XML declaration and the comment before root do not become nodes.
    ASSERT_EQ(1u, doc.nodes().size());
    const auto root = doc.nodes().front();
    EXPECT_EQ("root", root->name());
    EXPECT_EQ(L"second", root->text()) << "the last text in an element wins";
    ASSERT_EQ(2u, root->children().size());
    // Order numbers count from 0 in the order the attributes stand in the file, so z gets 0 and a
    // gets 1 despite their names.
    EXPECT_EQ(0, root->attribute("z")->order());
    EXPECT_EQ(1, root->attribute("a")->order());
    // The value is " 42x": leading white space is skipped and reading stops at the first character
    // that is not a digit.
    EXPECT_EQ(42, root->children()[0]->attribute("n")->as_int());
    EXPECT_EQ(-7, root->children()[1]->attribute("n")->as_int());
    EXPECT_EQ(L"last", root->children()[1]->text());
    EXPECT_EQ(nullptr, root->attribute("missing"));
}

TEST(XmlDocumentTest, AsIntReadsLikeWtoi)
{
    // Values outside the range of int are clamped to its nearest end instead of wrapping. The
    // smallest int is spelled as a subtraction because 2147483648 does not fit an int literal.
    const struct {
        const wchar_t* text;
        int value;
    } cases[] = {{L"12", 12},      {L"  -3", -3},         {L"+8z", 8},         {L"x1", 0},
                 {L"", 0},          {L"99999999999", 2147483647}, {L"-99999999999", -2147483647 - 1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.value, XmlAttribute("n", c.text, 0).as_int()) << "'" << std::string(c.text, c.text + wcslen(c.text)) << "'";
}

TEST(XmlDocumentTest, MalformedFileKeepsWhatWasRead)
{
    korvo::test::TempDir dir;
    dir.write_file("cut.xml", "<root><a x=\"1\"/><b><c y=\"2\"/><d z=");
    XmlDocument doc;
    // Input that ends in the middle of a tag still counts as loaded. Element b is kept though its
    // end tag never comes, while d is absent because its start tag was never completed.
    EXPECT_TRUE(doc.load((dir / "cut.xml").string()));
    EXPECT_NE(nullptr, doc.find_node("root/a"));
    EXPECT_NE(nullptr, doc.find_node("root/b/c"));
    EXPECT_EQ(nullptr, doc.find_node("root/b/d"));
}

TEST(XmlDocumentTest, DeepNestingNeitherOverflowsOnLoadNorOnRelease)
{
    korvo::test::TempDir dir;
    std::string deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    dir.write_file("deep.xml", deep);
    // Declared outside the block so that it outlives the document. Deep chains are thus released
    // twice: once when the document goes, and once at the final reset. Releasing one level inside
    // another would use stack for each level.
    korvo::engine::xml::NodePtr kept;
    {
        XmlDocument doc;
        EXPECT_TRUE(doc.load((dir / "deep.xml").string()));
        ASSERT_EQ(1u, doc.nodes().size());
        kept = doc.find_node("a/a/a");
        ASSERT_NE(nullptr, kept);
    }
    EXPECT_EQ(1u, kept->children().size()) << "a subtree held elsewhere is left whole";
    kept.reset();
}

// The deepest document the reader accepts saves to a file that grows with its elements
// (not with the square of its depth) and loads back whole; one nested deeper could not be
// read back, so its save is refused and the old file stays.
TEST(XmlDocumentTest, DeepestReadableDocumentSavesAndDeeperIsRefused)
{
    korvo::test::TempDir dir;
    const std::size_t readable = 4096; // the reader's limit of open elements
    // Following the first child alone is enough, because every element in these documents has at
    // most one.
    auto depth_of = [](const XmlDocument& doc) {
        std::size_t depth = 0;
        const korvo::engine::xml::NodeList* list = &doc.nodes();
        while (!list->empty()) {
            ++depth;
            list = &list->front()->children();
        }
        return depth;
    };
    // Starts as 8192 letters. Turning each odd position into a slash leaves a trailing one, which
    // must go because find_node does not match a path that ends in a separator.
    std::string path(2 * readable, 'a');
    for (std::size_t i = 1; i < path.size(); i += 2)
        path[i] = '/';
    path.pop_back(); // "a/a/.../a", readable pieces
    XmlDocument doc;
    doc.set_attribute(path, "v", L"deep");
    ASSERT_EQ(readable, depth_of(doc));
    const std::string file = (dir / "deep.xml").string();
    ASSERT_TRUE(doc.save(file));
    // The bound is 4096 * 160 = 655360 bytes. Two spaces for each level would cost 4096 * 4095,
    // about 16.8 million bytes, for the start tags alone, so indentation has to stop growing at
    // some depth.
    EXPECT_LT(dir.read_file("deep.xml").size(), readable * 160) << "indentation grows with the depth";
    XmlDocument again;
    ASSERT_TRUE(again.load(file));
    EXPECT_EQ(readable, depth_of(again));
    ASSERT_NE(nullptr, again.find_node(path));
    EXPECT_EQ(std::wstring(L"deep"), again.find_node(path)->attribute("v")->value());

    // The existing 4096 levels are reused and one is appended, which puts the document a single
    // level over the limit.
    doc.set_attribute(path + "/a", "v", L"deeper");
    EXPECT_FALSE(doc.save(file));
    XmlDocument kept;
    ASSERT_TRUE(kept.load(file));
    EXPECT_EQ(readable, depth_of(kept)) << "the old file stays";
}

TEST(XmlDocumentTest, LoadFailureEmptiesButKeepsTheEncoding)
{
    korvo::test::TempDir dir;
    dir.write_file("u.xml", "\xEF\xBB\xBF<a/>");
    XmlDocument doc((dir / "u.xml").string());
    ASSERT_EQ(XmlDocument::Encoding::utf8, doc.encoding());
    // A failed load drops the tree read before it, so the document does not keep showing the old
    // content, yet a later save would still write UTF-8.
    EXPECT_FALSE(doc.load((dir / "missing.xml").string()));
    EXPECT_TRUE(doc.nodes().empty());
    EXPECT_EQ(XmlDocument::Encoding::utf8, doc.encoding());
    EXPECT_FALSE(doc.load(""));
}

TEST(XmlDocumentTest, FindNodeFollowsPathsExactly)
{
    XmlDocument doc;
    doc.create_node("root/obj")->add_attribute("i", L"0");
    doc.create_node("root/obj")->add_attribute("i", L"1");
    // Both slashes separate pieces, but an empty piece matches nothing, so doubled, leading and
    // trailing separators fail. Names are compared whole and with case: "root/ob" does not match
    // obj.
    const struct {
        const char* path;
        bool found;
    } cases[] = {
        {"root/obj", true}, {"root\\obj", true}, {"root", true},    {"root//obj", false}, {"/root/obj", false},
        {"root/obj/", false}, {"", false},     {"Root/obj", false}, {"root/ob", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.found, doc.find_node(c.path) != nullptr) << "'" << c.path << "'";
    std::wstring i;
    ASSERT_TRUE(doc.get_attribute("root/obj", "i", i));
    EXPECT_EQ(L"0", i) << "the first of equal names";
}

TEST(XmlDocumentTest, CreateNodeAppendsTheLastPieceOnly)
{
    XmlDocument doc;
    EXPECT_EQ(nullptr, doc.create_node(""));
    EXPECT_EQ(nullptr, doc.create_node("//"));
    auto first = doc.create_node("root/obj");
    // Unlike find_node, create_node skips empty pieces, so this path means root, then obj. The
    // existing root is reused, but the last piece is appended even when a node of that name
    // exists. A path with no pieces at all, such as "//", gives null.
    auto second = doc.create_node("/root//obj/");
    ASSERT_EQ(1u, doc.nodes().size());
    ASSERT_EQ(2u, doc.nodes()[0]->children().size());
    EXPECT_EQ(first, doc.nodes()[0]->children()[0]);
    EXPECT_EQ(second, doc.nodes()[0]->children()[1]);
}

TEST(XmlDocumentTest, SetAttributeKeepsAnExistingValue)
{
    XmlDocument doc;
    auto node = doc.set_attribute("app/screen", "lx", L"800");
    ASSERT_NE(nullptr, node);
    // The same node comes back and no second screen is appended, unlike with create_node. The
    // value stays 800, so set_attribute works as a way to supply defaults.
    EXPECT_EQ(node, doc.set_attribute("app/screen", "lx", L"1024"));
    std::wstring value = L"untouched";
    ASSERT_TRUE(doc.get_attribute("app/screen", "lx", value));
    EXPECT_EQ(L"800", value);
    // The marker is put back so that the two failing lookups below can show that they leave the
    // caller's variable alone.
    value = L"untouched";
    EXPECT_FALSE(doc.get_attribute("app/screen", "ly", value));
    EXPECT_FALSE(doc.get_attribute("app/none", "lx", value));
    EXPECT_EQ(L"untouched", value);
    EXPECT_EQ(nullptr, doc.set_attribute("", "x", L"1"));

    // Replacing through set_value also moves the attribute to last_order, so it is written after
    // the attributes that have ordinary positions.
    node->set_value("lx", std::string("1280"));
    EXPECT_EQ(L"1280", node->attribute("lx")->value()) << "set_value replaces";
    EXPECT_EQ(XmlAttribute::last_order, node->attribute("lx")->order());
}

TEST(XmlDocumentTest, NodesOutliveTheirDocument)
{
    korvo::test::TempDir dir;
    dir.write_file("a.xml", "<a><b v=\"1\"/></a>");
    korvo::engine::xml::NodePtr b;
    {
        XmlDocument doc((dir / "a.xml").string());
        b = doc.find_node("a/b");
        ASSERT_NE(nullptr, b);
        // Loading again builds new nodes instead of reusing old ones. The address comparison is
        // meaningful because b still holds the old node, so its memory cannot have been given to
        // the new one.
        doc.load((dir / "a.xml").string());
        EXPECT_NE(b, doc.find_node("a/b"));
    }
    EXPECT_EQ(L"1", b->attribute("v")->value());
}

TEST(XmlDocumentTest, FailedSaveIsReportedAndKeepsTheOldFile)
{
    korvo::test::TempDir dir;
    XmlDocument doc;
    doc.set_attribute("new/content", "v", L"1");

    dir.write_file("folder_target/keep.txt", "x");
    EXPECT_FALSE(doc.save((dir / "folder_target").string())) << "the target is a folder";
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder_target"));

    dir.write_file("plain_file", "old");
    // Save creates missing folders, but it must not replace a file that stands where a folder is
    // needed.
    EXPECT_FALSE(doc.save((dir / "plain_file/sub.xml").string())) << "a folder of the path is a file";
    EXPECT_EQ("old", dir.read_file("plain_file"));

    // A name at the length limit leaves no room for a temporary name beside it: the
    // save fails before the old file is touched.
    const std::string long_name(255, 'n');
    dir.write_file(long_name, "old content");
    EXPECT_FALSE(doc.save((dir / long_name).string()));
    EXPECT_EQ("old content", dir.read_file(long_name));

    // A folder that cannot be written (not for a user who may write anywhere).
    const auto locked = dir / "locked";
    dir.write_file("locked/doc.xml", "old");
    // Without write permission no entry can be created in the folder, while read and execute still
    // let the test reach doc.xml and check its content.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Found out by trying, because a user such as root is not held back by permission bits. In
    // that case the check below would fail for no fault of save, so it is skipped.
    const bool can_write_anyway = std::ofstream(locked / "probe").good();
    if (!can_write_anyway) {
        EXPECT_FALSE(doc.save((locked / "doc.xml").string()));
        EXPECT_EQ("old", dir.read_file("locked/doc.xml"));
    }
    std::filesystem::remove(locked / "probe");
    // Restored so that the folder's entries can be deleted again. Keep only EXPECT checks between
    // the change and this line: a failing ASSERT would return early and leave the folder locked.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);

    // Nothing is left behind beside the targets, and a good save still works.
    ASSERT_TRUE(doc.save((dir / "good.xml").string()));
    // A stray temporary file would appear here under a name not in the list. A new target added at
    // the top level of the folder has to be added to the condition too.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "folder_target" || name == "plain_file" || name == long_name || name == "locked" ||
                    name == "good.xml")
            << "left behind: " << name;
    }
}

} // namespace
