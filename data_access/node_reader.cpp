/*
 * An XML file is loaded into a pugixml tree, changed through paths and written back in the
 * encoding it came in. Plain paths are walked by element name in find_node and append_node, while
 * create_node evaluates growing prefixes as XPath queries and appends elements until they match.
 * Loading and saving share m_encoding, so the save after a load depends on what that load
 * detected. Node handles returned here point into the tree and lose their meaning when a later
 * load replaces it.
 */
#include "data_access/node_reader.h"

#include "data_access/xml_parser.h"
#include "k/exception.h"
#include "k/io/file.h"
#include "k/log.h"
#include "platform/os/codepage.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <vector>

namespace korvo::engine::xml {

namespace {

LogChannel log_reader("korvo.xml", log_kind_warning);

// Empty pieces are kept so that callers can refuse them: "a//b" gives "a", "" and "b", and an
// empty path gives one empty piece. The result thus has at least one element, which append_node
// relies on when it takes the last.
std::vector<std::string> split_pieces(std::string_view path)
{
    std::string normal(path);
    std::replace(normal.begin(), normal.end(), '\\', '/');
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = normal.find('/', start);
        pieces.push_back(normal.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return pieces;
}

// pugixml hands over its output in chunks, so each call appends to what is already there.
struct StringWriter : pugi::xml_writer {
    std::string bytes;
    void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), size); }
};

// How many appended elements may satisfy a piece: the position of a trailing "[n]",
// 1 for a piece without brackets, 0 when appending cannot help.
int appends_allowed(std::string_view piece, std::string& element_name)
{
    // For "item[3]" the brackets are at 4 and 6, the name is "item" and the answer is 3. The last
    // group counts, so an earlier one stays in the name.
    const std::size_t open = piece.rfind('[');
    const std::size_t close = piece.rfind(']');
    if (open == std::string_view::npos || close == std::string_view::npos || open > close) {
        element_name.assign(piece);
        return 1;
    }
    element_name.assign(piece.substr(0, open));
    element_name.append(piece.substr(close + 1));
    const std::string_view inside = piece.substr(open + 1, close - open - 1);
    // Six digits at most keep the number within int for stoi and limit how many elements one piece
    // can make create_node append.
    if (inside.empty() || inside.size() > 6 ||
        !std::all_of(inside.begin(), inside.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return 0;
    const int position = std::stoi(std::string(inside));
    // XPath positions start at 1, so "[0]" can match nothing.
    return position >= 1 ? position : 0;
}

// A malformed query makes pugixml throw; here it becomes a logged warning and an empty handle,
// which create_node treats as "nothing selected yet".
pugi::xml_node select(const pugi::xml_document& document, const std::string& query)
{
    try {
        return document.select_node(query.c_str()).node();
    } catch (const pugi::xpath_exception& e) {
        log_reader.entry() << "'" << query << "' is not a usable query: " << e.what() << std::endl;
        return {};
    }
}

} // namespace

PugiXmlNodeReader::PugiXmlNodeReader(const std::string& path)
{
    if (!path.empty())
        load(path);
}

PugiXmlNodeReader::~PugiXmlNodeReader() = default;

bool PugiXmlNodeReader::load(const std::string& path)
{
    std::string bytes;
    if (!fw::XMLParser::read_file(path, bytes)) {
        m_encoding = pugi::encoding_auto;
        return true;
    }
    const pugi::xml_parse_result result =
        m_document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    // A document without elements is what saving an empty tree writes: it reads as empty.
    if (result.status == pugi::status_no_document_element) {
        // Comments or a declaration may have been parsed even without an element; the reset drops
        // them, yet the encoding is kept for the next save.
        m_document.reset();
        m_encoding = result.encoding;
        return true;
    }
    if (!result) {
        // pugixml keeps the part of the tree it read before the error. It is dropped so that a
        // caller who catches the exception holds an empty document instead of half a file.
        m_document.reset();
        const std::string message = "Error loading " + path + " error offset: " + std::to_string(result.offset) +
                                    " error description: " + result.description();
        throw_runtime_error(SourceLocation{"PugiXmlNodeReader", 174, "korvo::engine::xml::PugiXmlNodeReader::load"},
                            message.c_str());
    }
    m_encoding = result.encoding;
    return true;
}

std::string PugiXmlNodeReader::serialize() const
{
    StringWriter writer;
    // With encoding_auto, as for a file that was missing, pugixml writes UTF-8. The byte order
    // mark is written even for an empty tree, so the output has bytes in any case.
    m_document.save(writer, "  ", pugi::format_indent | pugi::format_write_bom, m_encoding);
    // A member of a local object is not moved implicitly on return; without the move the whole
    // text would be copied.
    return std::move(writer.bytes);
}

bool PugiXmlNodeReader::save(const std::string& path) const
{
    if (path.empty())
        return false;
    if (!write_file_atomic(path, serialize())) {
        log_reader.entry() << "'" << path << "' could not be saved" << std::endl;
        return false;
    }
    return true;
}

pugi::xml_node PugiXmlNodeReader::find_node(std::string_view path) const
{
    // pugixml needs a terminated string, which a view does not promise. An empty path answers the
    // document node itself, and a backslash does not separate here.
    const std::string p(path);
    return m_document.first_element_by_path(p.c_str(), '/');
}

pugi::xml_node PugiXmlNodeReader::append_node(std::string_view path)
{
    const auto pieces = split_pieces(path);
    // Checked before the first append, so a refused path leaves the tree untouched.
    if (std::any_of(pieces.begin(), pieces.end(), [](const std::string& p) { return p.empty(); }))
        return {};
    pugi::xml_node current = m_document;
    // Appending "texts/menu/play" twice gives one "texts", one "menu" and two "play" elements;
    // find_node goes on answering the first.
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        pugi::xml_node next = current.child(pieces[i].c_str());
        if (!next)
            next = current.append_child(pieces[i].c_str());
        current = next;
    }
    return current.append_child(pieces.back().c_str());
}

pugi::xml_node PugiXmlNodeReader::create_node(std::string_view path)
{
    const auto pieces = split_pieces(path);
    pugi::xml_node current = m_document;
    std::string query;
    for (const std::string& piece : pieces) {
        if (piece.empty())
            return {};
        if (!query.empty())
            query += '/';
        query += piece;
        // The query runs from the document each time: for "list/item[3]" first "list", then
        // "list/item[3]".
        pugi::xml_node found = select(m_document, query);
        if (found) {
            current = found;
            continue;
        }
        std::string element_name;
        const int allowed = appends_allowed(piece, element_name);
        if (element_name.empty())
            return {};
        std::vector<pugi::xml_node> appended;
        // Appending more than the position asks for can never help, so the count
        // bounds the loop.
        while (!found && static_cast<int>(appended.size()) < std::max(allowed, 1)) {
            appended.push_back(current.append_child(element_name.c_str()));
            found = select(m_document, query);
        }
        // The trial elements of this piece are taken out again, since none of them made the query
        // match.
        if (!found) {
            for (auto& node : appended)
                current.remove_child(node);
            return {};
        }
        current = found;
    }
    return current;
}

bool PugiXmlNodeReader::attribute_value(std::string_view node_path, std::string_view name, std::wstring& value) const
{
    const pugi::xml_node node = find_node(node_path);
    if (!node)
        return false;
    const pugi::xml_attribute attribute = node.attribute(std::string(name).c_str());
    if (!attribute)
        return false;
    value = platform::utf8_to_wide(attribute.value());
    return true;
}

pugi::xml_node PugiXmlNodeReader::add_attribute(std::string_view node_path, std::string_view name,
                                                const std::wstring& value)
{
    pugi::xml_node node = find_node(node_path);
    if (!node)
        node = append_node(node_path);
    // The node is still empty when append_node refused the path; nothing is added then and the
    // caller gets the empty handle. Callers check for an existing attribute first, because lookups
    // answer the first of two equal names.
    if (node)
        node.append_attribute(std::string(name).c_str()).set_value(platform::wide_to_utf8(value).c_str());
    return node;
}

bool PugiXmlNodeReader::remove_attribute(std::string_view node_path, std::string_view name)
{
    pugi::xml_node node = find_node(node_path);
    // No node means no attribute, so the wanted state already holds and the answer is true.
    if (!node)
        return true;
    return node.remove_attribute(std::string(name).c_str());
}

} // namespace korvo::engine::xml
