#pragma once
// The flat XML reader: a whole XML file read at once into a sorted map from key
// paths to attribute texts.
//
//   <root a="1"><level><darkening file_name="night.png"/></level></root>
//
// gives "root/@a" = "1" and "level/darkening/@file_name" = "night.png": the root
// element keeps its own name only for its own attributes; every deeper element is
// keyed by its path below the root. Elements whose name ends with "." are numbered
// among their siblings of the same path ("item." becomes "item.1", "item.2", ...).
// Only attributes make keys; element text is ignored. When two elements give the
// same key, the later value wins.
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace korvo::engine {

class XmlAttributesReader {
public:
    using Values = std::map<std::string, std::string, std::less<>>;

    XmlAttributesReader() = default;
    explicit XmlAttributesReader(const std::string& path) { load(path); }

    // Replaces the key set by the file's. A file that cannot be opened gives false
    // and an empty key set; a malformed file keeps the keys read up to the error
    // and still answers true.
    bool load(const std::string& path);
    // The same from XML text in memory (generated documents, tests).
    bool load_from_text(std::string_view xml);
    // The same keys and answers, looked up in the parsed tree instead of a flat copy
    // made of every attribute: for big files read by probing keys. values(),
    // attributes() and set_value() make the flat copy when first asked. A file with
    // numbered elements, or one nested too deep, is read flat at once.
    bool load_tree(const std::string& path);
    bool load_tree_from_text(std::string_view xml);
    bool is_loaded() const { return m_loaded; }

    bool exists(std::string_view key) const { return find(key) != nullptr; }
    // The stored text of the key, or null when absent.
    const std::string* find(std::string_view key) const
    {
        if (m_tree)
            return find_in_tree(key);
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : it->second;
    }
    // The text of the key, or the empty text when absent.
    const std::string& value(std::string_view key) const;
    std::string value(std::string_view key, std::string_view default_value) const;
    // Typed readers: the default when the key is absent. A present but unreadable
    // value reads as 0 (int, float) or false (bool: only "true" and "1" are true).
    int get_int(std::string_view key, int default_value) const;
    float get_float(std::string_view key, float default_value) const;
    bool get_bool(std::string_view key, bool default_value) const;

    // Copies every attribute of the node at node_path into out, keyed by the
    // attribute name alone; out is cleared first, so an absent node leaves it empty.
    void attributes(std::string_view node_path, XmlAttributesReader& out) const;

    const Values& values() const
    {
        flatten();
        return m_values;
    }
    // Sets one key directly (documents built in memory).
    void set_value(std::string key, std::string value);
    void clear()
    {
        m_tree.reset();
        m_index.clear();
        m_values.clear();
        m_flat = true;
        m_loaded = false;
    }
    XmlAttributesReader(const XmlAttributesReader& other)
        : m_tree(other.m_tree), m_values(other.m_values), m_flat(other.m_flat), m_loaded(other.m_loaded)
    {
        reindex();
    }
    XmlAttributesReader& operator=(const XmlAttributesReader& other)
    {
        if (this != &other) {
            m_tree = other.m_tree;
            m_values = other.m_values;
            m_flat = other.m_flat;
            m_loaded = other.m_loaded;
            reindex();
        }
        return *this;
    }
    XmlAttributesReader(XmlAttributesReader&&) = default;
    XmlAttributesReader& operator=(XmlAttributesReader&&) = default;
    ~XmlAttributesReader();

private:
    struct Tree;
    void reindex();
    const std::string* find_in_tree(std::string_view key) const;
    // Fills the flat copy from the tree once (values() and attributes() need it).
    void flatten() const;

    std::shared_ptr<Tree> m_tree; // shared by copies; its own lock guards its caches
    mutable Values m_values;
    // Exact lookups by hash: probing keys that share long prefixes is the readers'
    // main cost. Points into the nodes of m_values, which never move.
    mutable std::unordered_map<std::string_view, const std::string*> m_index;
    mutable bool m_flat = true; // m_values holds every key (false while only the tree does)
    bool m_loaded = false;
};

// The subsystem's own name for the same reader.
using XmlReader = XmlAttributesReader;

// Conversions shared by the readers of XML values (C locale, no exceptions).
// Integer in the manner of atoi: leading blanks and a sign, digits up to the first
// other character, 0 without digits.
int text_to_int(std::string_view text);
// Float in the C locale: the longest leading number, 0 without one.
float text_to_float(std::string_view text);
// True exactly for "true" and "1".
bool text_to_bool(std::string_view text);

// Data paths arrive with backslashes, doubled slashes and mixed case: '\\' becomes
// '/', repeats collapse, and when the exact path does not exist each component is
// matched case-insensitively. Answers the path to open (the cleaned path when
// nothing matches).
std::string resolve_data_path(std::string_view path);
// A record of the mounted pak archive, or a regular file on disk.
bool data_file_exists(std::string_view path);
// Reads a whole file from the pak archive or, when it is not there, from the disk;
// false when it cannot be read.
bool read_data_file(std::string_view path, std::string& bytes);

} // namespace korvo::engine
