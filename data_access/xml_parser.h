#pragma once
// The framework's XML tokenizer: reads a whole file and hands out its items one at a
// time (start and end of elements, text, comments, instructions), as wide texts.
//
//   fw::XMLParser parser;
//   if (parser.open_file("data/app.xml")) {
//       fw::XMLElement e;
//       while (parser.next_element(e))
//           if (e.type == fw::XMLElement::TYPE_START) ...
//       if (parser.has_failed()) log(parser.error_text());
//   }
//
// Decoding: a file that begins with EF BB BF is UTF-8 (is_utf8() answers true); one
// that begins with FF FE or FE FF is UTF-16 (is_utf8() false). Otherwise the encoding
// named in the declaration is used ("utf-8", "windows-1251", or any iconv knows);
// without one, valid UTF-8 is read as UTF-8 and anything else as windows-1251.
// CR LF and lone CR become LF.
//
// Text items: leading and trailing white space is removed, inner runs become one
// space, and white space alone gives no item; then the entities are decoded, so
// "&cr;" (a line feed) and "&nbsp;" (a plain space) survive the trimming. CDATA
// sections are text items taken verbatim. Entities known: lt, gt, amp, quot, apos,
// cr, nbsp and numeric ones (&#65; &#x41;); any other is kept as written.
// Attribute values are decoded the same way but not trimmed.
//
// Errors (a control character other than white space, a tag that does not close,
// an end tag that does not match, nesting deeper than max_depth) end the items: next_element answers false and
// has_failed() true. Running out of input inside an element also ends the items
// (has_failed() true); the items handed out before stay valid.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fw {

struct XMLElement {
    enum Type {
        TYPE_NONE,
        TYPE_START,       // value: element name; attributes in document order
        TYPE_END,         // value: element name (also sent for an empty element <a/>)
        TYPE_TEXT,        // value: the text
        TYPE_COMMENT,     // value: the text between <!-- and -->
        TYPE_INSTRUCTION, // value: the text between <? and ?>, the declaration included
        TYPE_OTHER,       // <!DOCTYPE ...> and the like; value: the text between <! and >
    };

    Type type = TYPE_NONE;
    // The path of open elements when the item was read, names joined by '/':
    // for a start item the enclosing elements (empty for the top element), for an
    // end item the path that includes the element ending, for text the element
    // that holds it.
    std::wstring section;
    std::wstring value;
    std::vector<std::pair<std::wstring, std::wstring>> attributes;

    // The first attribute of that name, or null.
    const std::wstring* attribute(std::wstring_view name) const;
    void clear();
};

class XMLParser {
public:
    // Deeper nesting than this is taken for a broken file: an error.
    static constexpr std::size_t max_depth = 4096;

    // How files are read. The default reads through the pak layer, so data files
    // are found inside a mounted archive first and on disk second; tests and tools
    // may install their own. Answers false
    // when the file cannot be read.
    using FileReader = std::function<bool(const std::string& path, std::string& bytes)>;
    static void set_file_reader(FileReader reader);
    static bool read_file(const std::string& path, std::string& bytes);

    XMLParser();
    virtual ~XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    // Reads the file; false when it cannot be read. Backslashes in the path are
    // taken as folder separators.
    bool open_file(const std::string& path);
    // Takes the bytes of a document held in memory.
    void set_bytes(std::string_view bytes);

    // The next item; false when there are no more (end of input or first error).
    bool next_element(XMLElement& element);

    // Whether items carry their section (on by default). Readers that keep their
    // own element stack turn it off and save a copy per item.
    void set_track_sections(bool track) { m_track_sections = track; }

    bool is_utf8() const { return m_utf8; }
    bool has_failed() const { return m_failed; }
    // "<file>(<line>): <reason>", empty while nothing failed.
    const std::string& error_text() const { return m_error; }
    int current_line() const;
    const std::string& file_name() const { return m_file_name; }

private:
    void reset();
    void decode(std::string_view bytes);
    bool fail(const char* reason);
    void set_section(XMLElement& element) const;
    bool usable_to(std::size_t end);
    bool read_start(XMLElement& element);
    bool read_end(XMLElement& element);
    bool read_text(XMLElement& element);
    std::wstring decode_entities(std::wstring_view raw) const;

    std::wstring m_text;
    std::size_t m_pos = 0;
    std::size_t m_bad_pos = 0; // first control character, or m_text.size()
    std::vector<std::wstring> m_open; // names of the open elements
    std::wstring m_section;
    bool m_pending_end = false; // an empty element still owes its end item
    bool m_track_sections = true;
    bool m_utf8 = false;
    bool m_failed = false;
    bool m_done = false;
    std::string m_error;
    std::string m_file_name;
};

} // namespace fw
