#pragma once
// One XML file kept as a pugixml document, with the few path operations the library
// needs on it. The language texts and the property files rest on it.
//
//   auto reader = std::make_shared<korvo::engine::xml::PugiXmlNodeReader>("lang/en.xml");
//   pugi::xml_node n = reader->find_node("texts/menu/play");   // empty when absent
//   reader->add_attribute("texts/menu/play", "hint", L"Start"); // creates the path when absent
//   reader->save("lang/en.xml");                                // temporary file, then rename
//
// Paths are '/'-separated element names from the top element down ('\\' also
// separates in append_node and create_node). Names are narrow UTF-8; values pass
// as wide text and are held as UTF-8 inside the document.
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace korvo::engine::xml {

class PugiXmlNodeReader {
public:
    explicit PugiXmlNodeReader(const std::string& path = {});
    ~PugiXmlNodeReader();
    PugiXmlNodeReader(const PugiXmlNodeReader&) = delete;
    PugiXmlNodeReader& operator=(const PugiXmlNodeReader&) = delete;

    // A file that does not exist leaves the document as it is, sets the encoding
    // back to automatic and answers true. A file that does not parse throws a
    // runtime error naming the file, the offset and the reason.
    bool load(const std::string& path);
    // Writes the document indented by two spaces, with a byte-order mark, in the
    // encoding it was read in, to a temporary file that is then renamed into place.
    // False when anything fails; the old file is then kept.
    bool save(const std::string& path) const;
    // The text save writes.
    std::string serialize() const;

    // The document node (the parent of the top element).
    pugi::xml_node root() const { return m_document; }
    pugi::xml_document& document() { return m_document; }
    pugi::xml_encoding encoding() const { return m_encoding; }

    // The first element along the path, or an empty handle.
    pugi::xml_node find_node(std::string_view path) const;
    // Takes (or appends) the first element of each piece but the last and always
    // appends the last; an empty piece anywhere gives an empty handle.
    pugi::xml_node append_node(std::string_view path);
    // Query-based: each prefix of the path is evaluated as an XPath query; when it
    // selects nothing, elements named by the piece (without its last [...] group) are
    // appended until it does, so "list/item[3]" makes three items. A piece that no
    // amount of appending satisfies (a predicate that is not a position, a position
    // below 1, a query that is not XPath) gives an empty handle and leaves the
    // document as it was.
    pugi::xml_node create_node(std::string_view path);

    // True and the value copied when the node has the attribute.
    bool attribute_value(std::string_view node_path, std::string_view name, std::wstring& value) const;
    // Finds the node (append_node when absent) and appends the attribute; one of
    // the same name already there is not looked at. Answers the node.
    pugi::xml_node add_attribute(std::string_view node_path, std::string_view name, const std::wstring& value);
    // False when the node exists and has no attribute of that name; true otherwise.
    bool remove_attribute(std::string_view node_path, std::string_view name);

private:
    pugi::xml_document m_document;
    pugi::xml_encoding m_encoding = pugi::encoding_auto;
};

using PugiXmlNodeReaderPtr = std::shared_ptr<PugiXmlNodeReader>;

} // namespace korvo::engine::xml
