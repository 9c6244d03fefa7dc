#include "data_access/xml_document.h"

#include "data_access/xml_parser.h"
#include "k/io/file.h"
#include "k/log.h"
#include "platform/os/codepage.h"

#include <algorithm>
#include <climits>
#include <cwctype>

namespace korvo::engine {

namespace {

LogChannel log_xml("korvo.xml", log_kind_warning);

// The framework's tokenizer as this unit uses it.
class FwXMLParser : public fw::XMLParser {};

std::vector<std::string_view> split_path(std::string_view path, std::string& storage)
{
    storage.assign(path);
    std::replace(storage.begin(), storage.end(), '\\', '/');
    std::vector<std::string_view> pieces;
    std::string_view rest(storage);
    for (;;) {
        const std::size_t slash = rest.find('/');
        pieces.push_back(rest.substr(0, slash));
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    return pieces;
}

xml::NodePtr first_named(const xml::NodeList& list, std::string_view name)
{
    for (const auto& node : list)
        if (node->name() == name)
            return node;
    return nullptr;
}

void append_reference(std::wstring& out, wchar_t c)
{
    out += L"&#";
    out += std::to_wstring(static_cast<unsigned long>(c));
    out += L';';
}

bool is_blank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

// Escapes what the tokenizer would not give back as it stands: markup characters,
// control characters (a raw one fails the whole file), characters the file's encoding
// cannot hold, and, in element text, the white space that reading collapses (any
// blank but a single space between two other characters).
void escape_into(std::wstring& out, std::wstring_view text, bool in_text, bool cp1251)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        switch (c) {
        case L'&': out += L"&amp;"; continue;
        case L'"': out += L"&quot;"; continue;
        case L'<': out += L"&lt;"; continue;
        case L'>': out += L"&gt;"; continue;
        case L'\'': out += L"&apos;"; continue;
        case L'\n': out += L"&cr;"; continue;
        default: break;
        }
        if (c == L' ' && in_text) {
            const bool single = i > 0 && i + 1 < text.size() && !is_blank(text[i - 1]) && !is_blank(text[i + 1]);
            if (!single) {
                append_reference(out, c);
                continue;
            }
        }
        const bool control = static_cast<std::uint32_t>(c) < 0x20 && (c != L'\t' || in_text);
        if (control || (cp1251 && !platform::cp1251_holds(c)))
            append_reference(out, c);
        else
            out += c;
    }
}

class Writer {
public:
    explicit Writer(XmlDocument::Encoding encoding) : m_utf8(encoding == XmlDocument::Encoding::utf8) {}

    std::string& out() { return m_out; }

    // Indentation stops growing at this depth: real documents never get there, and a
    // deeply nested one costs no more per line than a document of that depth.
    static constexpr int max_indent_depth = 32;

    void line_break() { m_out += "\r\n"; }
    void indent(int depth) { m_out.append(static_cast<std::size_t>(std::min(depth, max_indent_depth)) * 2, ' '); }
    // Names are held as UTF-8; a windows-1251 file gets them in its own encoding. A name
    // cannot be escaped: one that the encoding cannot hold makes the document unsavable.
    void name(const std::string& name)
    {
        if (m_utf8) {
            m_out += name;
            return;
        }
        if (m_unwritable.empty() && !platform::cp1251_holds(name))
            m_unwritable = name;
        m_out += platform::utf8_to_cp1251(name);
    }
    void escaped(std::wstring_view text, bool in_text)
    {
        m_scratch.clear();
        escape_into(m_scratch, text, in_text, !m_utf8);
        m_out += m_utf8 ? platform::wide_to_utf8(m_scratch) : platform::wide_to_cp1251(m_scratch);
    }

    void node(const xml::Node& node, int depth)
    {
        if (node.name().empty())
            return;
        indent(depth);
        m_out += '<';
        name(node.name());
        if (!node.attributes().empty()) {
            std::vector<const XmlAttribute*> sorted;
            sorted.reserve(node.attributes().size());
            for (const auto& a : node.attributes())
                sorted.push_back(&a);
            // The set is in name order already, so a stable sort keeps equal orders by name.
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const XmlAttribute* a, const XmlAttribute* b) { return a->order() < b->order(); });
            line_break();
            for (const XmlAttribute* a : sorted) {
                indent(depth + 1);
                name(a->name());
                m_out += "=\"";
                escaped(a->value(), false);
                m_out += '"';
                line_break();
            }
            indent(depth);
        }
        const bool empty = node.children().empty() && node.text().empty();
        if (empty)
            m_out += '/';
        m_out += '>';
        for (const auto& child : node.children()) {
            line_break();
            this->node(*child, depth + 1);
        }
        if (empty)
            return;
        if (!node.text().empty()) {
            line_break();
            indent(depth + 1);
            escaped(node.text(), true);
        }
        line_break();
        indent(depth);
        m_out += "</";
        name(node.name());
        m_out += '>';
    }

    // The first name the file's encoding cannot hold, empty when there is none.
    const std::string& unwritable() const { return m_unwritable; }

private:
    bool m_utf8;
    std::string m_out;
    std::wstring m_scratch;
    std::string m_unwritable;
};

} // namespace

int XmlAttribute::as_int() const
{
    std::size_t i = 0;
    while (i < m_value.size() && std::iswspace(static_cast<wint_t>(m_value[i])))
        ++i;
    bool negative = false;
    if (i < m_value.size() && (m_value[i] == L'+' || m_value[i] == L'-')) {
        negative = m_value[i] == L'-';
        ++i;
    }
    long long n = 0;
    for (; i < m_value.size() && m_value[i] >= L'0' && m_value[i] <= L'9'; ++i) {
        n = n * 10 + (m_value[i] - L'0');
        if (n > static_cast<long long>(INT_MAX) + 1)
            n = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        n = -n;
    return static_cast<int>(std::clamp<long long>(n, INT_MIN, INT_MAX));
}

namespace xml {

Node::~Node()
{
    // Children held by no one else are taken over and emptied one by one; a child
    // that has other holders keeps its subtree.
    NodeList pending;
    for (auto& child : m_children)
        if (child.use_count() == 1)
            pending.push_back(std::move(child));
    m_children.clear();
    while (!pending.empty()) {
        NodePtr node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->m_children)
            if (child.use_count() == 1)
                pending.push_back(std::move(child));
        node->m_children.clear();
    }
}

const XmlAttribute* Node::attribute(std::string_view name) const
{
    auto it = m_attributes.find(name);
    return it == m_attributes.end() ? nullptr : &*it;
}

bool Node::add_attribute(std::string name, std::wstring value)
{
    if (m_attributes.find(std::string_view(name)) != m_attributes.end())
        return false;
    const auto order = static_cast<std::int32_t>(m_attributes.size());
    m_attributes.emplace(std::move(name), std::move(value), order);
    return true;
}

void Node::set_value(const std::string& name, const std::wstring& value)
{
    remove_attribute(name);
    m_attributes.emplace(name, value, XmlAttribute::last_order);
}

void Node::set_value(const std::string& name, std::string_view value)
{
    set_value(name, platform::utf8_to_wide(value));
}

bool Node::remove_attribute(std::string_view name)
{
    auto it = m_attributes.find(name);
    if (it == m_attributes.end())
        return false;
    m_attributes.erase(it);
    return true;
}

NodePtr Node::add_child(const std::string& name)
{
    m_children.push_back(std::make_shared<Node>(name));
    return m_children.back();
}

NodePtr Node::find_child(std::string_view name) const { return first_named(m_children, name); }

} // namespace xml

XmlDocument::XmlDocument(const std::string& path)
{
    if (!path.empty())
        load(path);
}

XmlDocument::~XmlDocument() = default;

bool XmlDocument::load(const std::string& path)
{
    m_nodes.clear();
    if (path.empty())
        return false;
    FwXMLParser parser;
    parser.set_track_sections(false);
    if (!parser.open_file(path))
        return false;
    m_encoding = parser.is_utf8() ? Encoding::utf8 : Encoding::windows_1251;

    // The open elements, innermost last; kept on the heap so that deep nesting in a
    // broken file cannot exhaust the call stack.
    std::vector<xml::Node*> open;
    fw::XMLElement item;
    while (parser.next_element(item)) {
        switch (item.type) {
        case fw::XMLElement::TYPE_START: {
            auto node = std::make_shared<xml::Node>(platform::wide_to_utf8(item.value));
            for (auto& [name, value] : item.attributes)
                node->add_attribute(platform::wide_to_utf8(name), std::move(value));
            xml::Node* raw = node.get();
            if (open.empty())
                m_nodes.push_back(std::move(node));
            else
                open.back()->children().push_back(std::move(node));
            open.push_back(raw);
            break;
        }
        case fw::XMLElement::TYPE_END:
            if (!open.empty())
                open.pop_back();
            break;
        case fw::XMLElement::TYPE_TEXT:
            // The last text inside an element wins, wherever it stands.
            if (!open.empty())
                open.back()->set_text(std::move(item.value));
            break;
        default:
            break;
        }
    }
    if (parser.has_failed())
        log_xml.entry() << "'" << path << "' is malformed, read up to the fault: " << parser.error_text()
                        << std::endl;
    return true;
}

std::string XmlDocument::serialize() const
{
    std::string bytes;
    serialize(bytes);
    return bytes;
}

namespace {

// Whether some element of the nodes lies deeper than the reader accepts (walked
// without recursion, so any depth can be measured).
bool nested_beyond_reader(const xml::NodeList& nodes)
{
    std::vector<std::pair<const xml::NodeList*, std::size_t>> open{{&nodes, 0}};
    while (!open.empty()) {
        auto& [list, next] = open.back();
        if (next == list->size()) {
            open.pop_back();
            continue;
        }
        const xml::Node& node = *(*list)[next++];
        if (node.name().empty() || node.children().empty())
            continue;
        if (open.size() >= fw::XMLParser::max_depth)
            return true;
        open.emplace_back(&node.children(), 0);
    }
    return false;
}

} // namespace

bool XmlDocument::serialize(std::string& bytes) const
{
    // A file that the reader refuses to read back would lose the document; the writer
    // (which recurses) never sees one that deep.
    if (nested_beyond_reader(m_nodes)) {
        log_xml.entry() << "the document is nested deeper than " << fw::XMLParser::max_depth
                        << " elements and cannot be written" << std::endl;
        bytes.clear();
        return false;
    }
    Writer writer(m_encoding);
    std::string& out = writer.out();
    if (m_encoding == Encoding::utf8)
        out += "\xEF\xBB\xBF";
    out += "<?xml version=\"1.0\" encoding=\"";
    out += m_encoding == Encoding::utf8 ? "utf-8" : "windows-1251";
    out += "\"?>\r\n\r\n";
    // Top-level nodes follow one another directly; the file ends with the last one.
    for (const auto& node : m_nodes)
        writer.node(*node, 0);
    bytes = std::move(out);
    if (!writer.unwritable().empty()) {
        log_xml.entry() << "the name '" << writer.unwritable() << "' cannot be written in windows-1251" << std::endl;
        return false;
    }
    return true;
}

bool XmlDocument::save(const std::string& path) const
{
    if (path.empty())
        return false;
    // write_file_atomic creates the folders, writes beside the target, checks every
    // write and the close, and renames into place; a failure leaves the old file.
    // A name the encoding cannot hold would come back as another name: refused. A file
    // that holds these bytes already is left alone.
    std::string bytes;
    if (!serialize(bytes) || !write_file_atomic_unless_same(path, bytes)) {
        log_xml.entry() << "'" << path << "' could not be saved" << std::endl;
        return false;
    }
    return true;
}

xml::NodePtr XmlDocument::find_node(std::string_view path) const
{
    if (path.empty())
        return nullptr;
    std::string storage;
    const auto pieces = split_path(path, storage);
    const xml::NodeList* list = &m_nodes;
    xml::NodePtr found;
    for (std::string_view piece : pieces) {
        if (piece.empty())
            return nullptr;
        found = first_named(*list, piece);
        if (!found)
            return nullptr;
        list = &found->children();
    }
    return found;
}

xml::NodePtr XmlDocument::create_node(std::string_view path)
{
    std::string storage;
    auto pieces = split_path(path, storage);
    pieces.erase(std::remove_if(pieces.begin(), pieces.end(), [](std::string_view p) { return p.empty(); }),
                 pieces.end());
    if (pieces.empty())
        return nullptr;
    xml::NodeList* list = &m_nodes;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        xml::NodePtr node = first_named(*list, pieces[i]);
        if (!node) {
            list->push_back(std::make_shared<xml::Node>(std::string(pieces[i])));
            node = list->back();
        }
        list = &node->children();
    }
    list->push_back(std::make_shared<xml::Node>(std::string(pieces.back())));
    return list->back();
}

bool XmlDocument::get_attribute(std::string_view node_path, std::string_view name, std::wstring& value) const
{
    const xml::NodePtr node = find_node(node_path);
    if (!node)
        return false;
    const XmlAttribute* attribute = node->attribute(name);
    if (!attribute)
        return false;
    value = attribute->value();
    return true;
}

xml::NodePtr XmlDocument::set_attribute(std::string_view node_path, const std::string& name,
                                        const std::wstring& value)
{
    xml::NodePtr node = find_node(node_path);
    if (!node)
        node = create_node(node_path);
    if (node)
        node->add_attribute(name, value);
    return node;
}

} // namespace korvo::engine
