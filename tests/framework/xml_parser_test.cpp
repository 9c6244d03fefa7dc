/*
 * Feeds small documents to the XML parser and compares the items it gives back with written-out
 * lists. Input goes in through set_bytes, or through open_file in the last two tests, and items_of
 * pulls next_element until it returns false. That false stands for a normal end as well as for a
 * fault, so tests that care which it was ask has_failed afterwards. The file reader is static
 * state shared between parsers, so the test that replaces it has to reset it before it can return.
 */
#include "data_access/xml_parser.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fw::XMLElement;

// The part of an element that the lists compare. Attributes are left out and have a test of their
// own.
struct Item {
    XMLElement::Type type;
    std::wstring section;
    std::wstring value;
    bool operator==(const Item& o) const { return type == o.type && section == o.section && value == o.value; }
};

// Lets GoogleTest print readable items when a comparison fails. Each wide character is cut down to
// a char, so text outside ASCII comes out garbled in the message; the comparison itself uses the
// wide strings.
std::ostream& operator<<(std::ostream& os, const Item& item)
{
    std::string narrow(item.value.begin(), item.value.end());
    std::string section(item.section.begin(), item.section.end());
    return os << "{" << item.type << ", '" << section << "', '" << narrow << "'}";
}

// Leaves the parser at its end or at its fault, so the caller can still ask it for has_failed and
// error_text.
std::vector<Item> items_of(fw::XMLParser& parser)
{
    std::vector<Item> items;
    XMLElement e;
    while (parser.next_element(e))
        items.push_back({e.type, e.section, e.value});
    return items;
}

std::vector<Item> items_of(const std::string& bytes)
{
    fw::XMLParser parser;
    parser.set_bytes(bytes);
    return items_of(parser);
}

// The single text item of <a>...</a>, or "<none>".
std::wstring text_of(const std::string& inner)
{
    for (const Item& item : items_of("<a>" + inner + "</a>"))
        if (item.type == XMLElement::TYPE_TEXT)
            return item.value;
    return L"<none>";
}

TEST(XmlParserTest, ItemsComeInDocumentOrderWithTheirSections)
{
    const auto items = items_of("<?xml version=\"1.0\"?>\n<!-- note -->\n<app a=\"1\">\n  <list>\n    <item/>\n"
                                "  </list>\n  tail\n</app>");
    // A start item carries the path of its parents, an end item the path including the element
    // itself: item starts in "app/list" and ends in "app/list/item". The self-closing tag yields
    // both, and the white space between tags yields no text item.
    const std::vector<Item> expected = {
        {XMLElement::TYPE_INSTRUCTION, L"", L"xml version=\"1.0\""},
        {XMLElement::TYPE_COMMENT, L"", L" note "},
        {XMLElement::TYPE_START, L"", L"app"},
        {XMLElement::TYPE_START, L"app", L"list"},
        {XMLElement::TYPE_START, L"app/list", L"item"},
        {XMLElement::TYPE_END, L"app/list/item", L"item"},
        {XMLElement::TYPE_END, L"app/list", L"list"},
        {XMLElement::TYPE_TEXT, L"app", L"tail"},
        {XMLElement::TYPE_END, L"app", L"app"},
    };
    EXPECT_EQ(expected, items);
}

TEST(XmlParserTest, AttributesKeepDocumentOrderQuotesAndEntities)
{
    fw::XMLParser parser;
    parser.set_bytes("<e z='1' a=\"x &gt; y\" m = \"it's\" gt=\"a>b\" nl=\"&cr;\"/>");
    XMLElement e;
    ASSERT_TRUE(parser.next_element(e));
    ASSERT_EQ(XMLElement::TYPE_START, e.type);
    const std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {L"z", L"1"}, {L"a", L"x > y"}, {L"m", L"it's"}, {L"gt", L"a>b"}, {L"nl", L"\n"}};
    EXPECT_EQ(expected, e.attributes);
    ASSERT_NE(nullptr, e.attribute(L"m"));
    EXPECT_EQ(L"it's", *e.attribute(L"m"));
    EXPECT_EQ(nullptr, e.attribute(L"missing"));
    ASSERT_TRUE(parser.next_element(e));
    EXPECT_EQ(XMLElement::TYPE_END, e.type);
    // The self-closing tag gave a start and an end, and then the input is used up. Only has_failed
    // tells this false from a fault.
    EXPECT_FALSE(parser.next_element(e));
    EXPECT_FALSE(parser.has_failed()) << parser.error_text();
}

TEST(XmlParserTest, TextIsTrimmedCollapsedAndDecoded)
{
    // Trimming and collapsing work on the raw text and entities are decoded afterwards. An unknown
    // entity or one without its semicolon stays as written, and CDATA is neither trimmed nor
    // decoded.
    const struct {
        const char* inner;
        const wchar_t* expected;
    } cases[] = {
        {"  two\n\t  words  ", L"two words"},
        {"   \n\t ", L"<none>"},
        {"&lt;&gt;&amp;&quot;&apos;", L"<>&\"'"},
        {"line&cr;next", L"line\nnext"},
        {"&cr;kept&cr;", L"\nkept\n"},  // decoded after trimming, so it survives
        {"&nbsp;x", L" x"},
        {"&#65;&#x42;&#x3a9;", L"AB\x3a9"},
        {"&unknown; &amp", L"&unknown; &amp"},
        {"<![CDATA[  raw <b> &lt; ]]>", L"  raw <b> &lt; "},
        {"a\r\nb", L"a b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(c.expected), text_of(c.inner)) << "inner: " << c.inner;
}

TEST(XmlParserTest, EncodingFollowsMarkThenDeclarationThenContent)
{
    // The same letter is written in different encodings and must always come out as U+0416. The
    // utf8 column is true only for the byte mark: declared or detected UTF-8 is decoded properly,
    // yet is_utf8 stays false. The UTF-16 strings contain zero bytes, so their length is given: 2
    // for the mark and 8 characters of 2 bytes make 18.
    const struct {
        const char* label;
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"UTF-8 mark", "\xEF\xBB\xBF<a>\xD0\x96</a>", true},
        {"UTF-16LE mark", std::string("\xFF\xFE<\0a\0>\0\x16\x04<\0/\0a\0>\0", 18), false},
        {"UTF-16BE mark", std::string("\xFE\xFF\0<\0a\0>\x04\x16\0<\0/\0a\0>", 18), false},
        {"declared windows-1251", "<?xml version=\"1.0\" encoding=\"windows-1251\"?><a>\xC6</a>", false},
        {"declared utf-8, no mark", "<?xml version='1.0' encoding='UTF-8'?><a>\xD0\x96</a>", false},
        {"undeclared valid UTF-8", "<a>\xD0\x96</a>", false},
        {"undeclared, not UTF-8", "<a>\xC6</a>", false},
    };
    for (const auto& c : cases) {
        fw::XMLParser parser;
        parser.set_bytes(c.bytes);
        EXPECT_EQ(c.utf8, parser.is_utf8()) << c.label;
        std::wstring text;
        for (const Item& item : items_of(parser))
            if (item.type == XMLElement::TYPE_TEXT)
                text = item.value;
        EXPECT_EQ(std::wstring(L"\x416"), text) << c.label; // CYRILLIC CAPITAL LETTER ZHE
        EXPECT_FALSE(parser.has_failed()) << c.label << ": " << parser.error_text();
    }
}

TEST(XmlParserTest, FaultsEndTheItemsAfterWhatWasReadBefore)
{
    // items_before counts the items delivered ahead of the fault. In the first case these are the
    // start of a and the start and end of b; the text with the bad character is not delivered.
    // Text cut off by the end of input is, which makes 3 for "<a><b>text".
    const struct {
        const char* label;
        std::string bytes;
        std::size_t items_before;
    } cases[] = {
        {"control character in text", std::string("<a><b/>x\x01y</a>"), 3},
        {"control character in a value", std::string("<a><b v=\"\x02\"/></a>"), 1},
        {"end tag that does not match", "<a><b></a>", 2},
        {"cut off inside a tag", "<a><b x=\"1", 1},
        {"cut off inside an element", "<a><b>text", 3},
        {"unclosed comment", "<a><!-- never", 1},
        {"value without quotes", "<a x=1/>", 0},
        {"nested too deeply", [] {
             std::string s;
             // The loop runs to max_depth inclusive and so writes one tag too many. The first
             // max_depth start tags are delivered and the extra one is the fault.
             for (std::size_t i = 0; i <= fw::XMLParser::max_depth; ++i)
                 s += "<a>";
             return s;
         }(),
         fw::XMLParser::max_depth},
    };
    for (const auto& c : cases) {
        fw::XMLParser parser;
        parser.set_bytes(c.bytes);
        EXPECT_EQ(c.items_before, items_of(parser).size()) << c.label;
        EXPECT_TRUE(parser.has_failed()) << c.label;
        EXPECT_FALSE(parser.error_text().empty()) << c.label;
        XMLElement e;
        EXPECT_FALSE(parser.next_element(e)) << c.label << ": no items after a fault";
    }
}

TEST(XmlParserTest, ErrorTextNamesTheLine)
{
    fw::XMLParser parser;
    parser.set_bytes("<a>\n<b>\n</c>");
    // The items don't matter here, but the parser meets the fault only by reading up to it. The
    // wrong end tag is on the third line, counting from 1.
    items_of(parser);
    ASSERT_TRUE(parser.has_failed());
    EXPECT_NE(std::string::npos, parser.error_text().find("(3)")) << parser.error_text();
}

TEST(XmlParserTest, OpensFilesByDataPath)
{
    korvo::test::TempDir dir;
    dir.write_file("Sub/Data.XML", "<r>1</r>");
    fw::XMLParser parser;
    // Backslashes and a different case, as data files name their files.
    ASSERT_TRUE(parser.open_file(dir.str() + "\\sub\\data.xml"));
    EXPECT_EQ(3u, items_of(parser).size());
    EXPECT_FALSE(parser.open_file(dir.str() + "/missing.xml"));
    EXPECT_FALSE(parser.open_file(dir.str())) << "a folder is no file";
    XMLElement e;
    EXPECT_FALSE(parser.next_element(e));
}

TEST(XmlParserTest, FileReaderCanBeReplaced)
{
    // The reader compares against forward slashes although the file is opened with backslashes, so
    // the path must be converted before the reader sees it.
    fw::XMLParser::set_file_reader([](const std::string& path, std::string& bytes) {
        if (path != "pak/in/archive.xml")
            return false;
        bytes = "<from_pak/>";
        return true;
    });
    fw::XMLParser parser;
    const bool opened = parser.open_file("pak\\in\\archive.xml");
    const auto items = items_of(parser);
    // Reset before the first ASSERT, which returns from the test when it fails and would leave the
    // replacement active for later tests. That is why the result of open_file is kept in a
    // variable.
    fw::XMLParser::set_file_reader(nullptr);
    ASSERT_TRUE(opened);
    ASSERT_EQ(2u, items.size());
    EXPECT_EQ(L"from_pak", items[0].value);
}

} // namespace
