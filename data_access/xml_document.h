#pragma once
// The library's XML document model: a tree of shared nodes with narrow (UTF-8)
// names, wide texts and wide attribute values, addressed by '/'-separated paths.
//
//   korvo::engine::XmlDocument doc;
//   auto obj = doc.create_node("objs/obj");          // always appends the last piece
//   obj->set_value("name", L"lamp");                 // written after every other attribute
//   doc.set_attribute("objs/obj", "kind", L"static"); // first "obj"; keeps an existing value
//   if (!doc.save("data/objs.xml")) ...              // temporary file, then renamed into place
//
// Files are read through the framework's tokenizer and written in one fixed layout
// (CR LF line ends, two-space indentation, one attribute per line). A document
// loaded from a file that starts with a UTF-8 byte-order mark is written back as
// UTF-8 with the mark; every other document is written in windows-1251.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace korvo::engine {

class XmlAttribute {
public:
    // The order given to values stored by xml::Node::set_value: after all others.
    static constexpr std::int32_t last_order = 2147483647;

    XmlAttribute(std::string name, std::wstring value, std::int32_t order)
        : m_name(std::move(name)), m_value(std::move(value)), m_order(order) {}

    const std::string& name() const { return m_name; }
    const std::wstring& value() const { return m_value; }
    std::int32_t order() const { return m_order; }
    // The value as a decimal integer, read like the C library's wtoi: leading white
    // space and a sign are accepted, reading stops at the first non-digit, 0 when
    // there is no number; out-of-range values are clamped.
    int as_int() const;

private:
    std::string m_name;
    std::wstring m_value;
    std::int32_t m_order;
};

// Attributes of one node, ordered byte-wise by name; names are unique.
struct XmlAttributeNameLess {
    using is_transparent = void;
    bool operator()(const XmlAttribute& a, const XmlAttribute& b) const { return a.name() < b.name(); }
    bool operator()(const XmlAttribute& a, std::string_view b) const { return a.name() < b; }
    bool operator()(std::string_view a, const XmlAttribute& b) const { return a < b.name(); }
};
using XmlAttributes = std::set<XmlAttribute, XmlAttributeNameLess>;

namespace xml {

class Node;
using NodePtr = std::shared_ptr<Node>;
using NodeList = std::vector<NodePtr>;

// Always held by a shared pointer; lives as long as any holder.
class Node {
public:
    explicit Node(std::string name = {}) : m_name(std::move(name)) {}
    // Frees the subtree without recursion, so a deeply nested file cannot exhaust the stack.
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& name() const { return m_name; }
    void set_name(std::string name) { m_name = std::move(name); }

    const std::wstring& text() const { return m_text; }
    void set_text(std::wstring text) { m_text = std::move(text); }

    const XmlAttributes& attributes() const { return m_attributes; }
    // The attribute of that name, or null.
    const XmlAttribute* attribute(std::string_view name) const;
    // Adds an attribute ordered after those the node has (order = their count).
    // An attribute of that name already there keeps its value: answers false.
    bool add_attribute(std::string name, std::wstring value);
    // Replaces any attribute of that name by one written after all others.
    void set_value(const std::string& name, const std::wstring& value);
    // The same with a narrow (UTF-8) value.
    void set_value(const std::string& name, std::string_view value);
    bool remove_attribute(std::string_view name);

    const NodeList& children() const { return m_children; }
    NodeList& children() { return m_children; }
    // Appends a new empty child as the last one and answers it.
    NodePtr add_child(const std::string& name);
    // The first child of that name, or null.
    NodePtr find_child(std::string_view name) const;

private:
    std::string m_name;
    std::wstring m_text;
    XmlAttributes m_attributes;
    NodeList m_children;
};

} // namespace xml

class XmlDocument {
public:
    enum class Encoding { utf8, windows_1251 };

    // An empty document in windows-1251 mode; a non-empty path is loaded (its result ignored).
    explicit XmlDocument(const std::string& path = {});
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Replaces the content by the file. False for an empty path or a file that
    // cannot be read (the document is then empty, the encoding unchanged). A file
    // that is malformed loads as true with the nodes read up to the fault.
    bool load(const std::string& path);
    // Writes the whole document to a temporary file beside the target and renames it
    // into place, creating missing folders. False when any step fails; the old file
    // is then left as it was.
    bool save(const std::string& path) const;
    // The bytes save writes. Characters that the encoding cannot hold and control
    // characters are written as character references; false (the bytes made all the
    // same) when a name cannot be written in windows-1251, which save then refuses.
    std::string serialize() const;
    bool serialize(std::string& bytes) const;

    const xml::NodeList& nodes() const { return m_nodes; }
    xml::NodeList& nodes() { return m_nodes; }

    // Each piece names the first element of that name among the current list; a
    // backslash works as '/'; an empty path or an empty piece (leading, trailing or
    // doubled '/') gives null.
    xml::NodePtr find_node(std::string_view path) const;
    // Takes or appends the elements of every piece but the last and always appends
    // the last one; empty pieces are skipped; null when no piece is left.
    xml::NodePtr create_node(std::string_view path);
    // True and the value copied when the node has the attribute; value untouched otherwise.
    bool get_attribute(std::string_view node_path, std::string_view name, std::wstring& value) const;
    // Finds (or creates) the node and adds the attribute; an attribute already there
    // keeps its value and order. Answers the node, null when there is none.
    xml::NodePtr set_attribute(std::string_view node_path, const std::string& name, const std::wstring& value);

    Encoding encoding() const { return m_encoding; }
    void set_encoding(Encoding encoding) { m_encoding = encoding; }

private:
    xml::NodeList m_nodes;
    Encoding m_encoding = Encoding::windows_1251;
};

} // namespace korvo::engine
