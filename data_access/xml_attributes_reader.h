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
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pugi {
struct xml_node_struct;
}

namespace korvo::engine {

class XmlElements;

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
    // What was wrong with the text of the last flat load (empty when it was whole), for
    // a reader that must not take the part before a fault for the whole file.
    const std::string& damage() const { return m_damage; }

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
        m_damage.clear();
    }
    XmlAttributesReader(const XmlAttributesReader& other)
        : m_tree(other.m_tree), m_values(other.m_values), m_flat(other.m_flat), m_loaded(other.m_loaded),
          m_damage(other.m_damage)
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
            m_damage = other.m_damage;
            reindex();
        }
        return *this;
    }
    XmlAttributesReader(XmlAttributesReader&&) = default;
    XmlAttributesReader& operator=(XmlAttributesReader&&) = default;
    ~XmlAttributesReader();

private:
    friend class XmlElements;
    struct Tree;
    void reindex();
    // Parses the tree's text for lookups; false, loading nothing, when the file needs
    // the flat copy's own rules.
    bool adopt_tree(std::shared_ptr<Tree> tree);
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
    std::string m_damage;
};

// The subsystem's own name for the same reader.
using XmlReader = XmlAttributesReader;

// The names of the attributes a record reads from one element, to be read in one pass
// over the element's attributes rather than by one lookup per name; optionally a
// numbered family ("key" for "key0", "key1", ...). Names are kept as views: give texts
// that outlive the list (literals).
class XmlAttributeNames {
public:
    static constexpr std::size_t most = 32;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    XmlAttributeNames(std::initializer_list<std::string_view> names, std::string_view numbered = {});
    std::size_t size() const { return m_size; }
    std::string_view name(std::size_t i) const { return m_names[i]; }
    std::string_view numbered() const { return m_numbered; }
    // The place of the name in the list, or npos.
    std::size_t index(std::string_view name) const;
    std::size_t index(const char* name) const;
    // The same for a name that at least padding readable bytes follow, from its
    // terminator on included (the names of the parsed tree, whose text keeps them): it
    // is read in words rather than byte by byte.
    static constexpr std::size_t padding = 16;
    std::size_t index_padded(const char* name) const;

private:
    friend struct XmlNamesLookup; // index_padded's work, entered inline where attributes are read
    static std::size_t slot_of(std::string_view name);
    static std::size_t slot_of(const char* name);
    static std::size_t slot_of_head(std::uint32_t head);
    std::array<std::string_view, most> m_names{};
    // The first sixteen bytes of each name, zero past its end (names up to fifteen bytes).
    std::array<std::uint64_t, most> m_first_words{};
    std::array<std::uint64_t, most> m_second_words{};
    std::size_t m_size = 0;
    std::string_view m_numbered;
    std::array<std::uint8_t, 128> m_slots{}; // place + 1 by hash of the name, 0 for none
};

// Texts by place, up to N of them, each place with a bit that tells whether it holds
// one. A read starts by clearing the bits alone: the texts of places without a bit are
// never looked at, so they are left unset (a record's list has up to 32 names, and most
// of them are absent from most elements), and a copy takes only the texts marked.
template <std::size_t N>
class MarkedTexts {
public:
    static_assert(N <= 32);
    MarkedTexts() = default;
    MarkedTexts(const MarkedTexts& other) { *this = other; }
    MarkedTexts& operator=(const MarkedTexts& other)
    {
        m_marks = other.m_marks;
        for (std::uint32_t left = m_marks; left != 0; left &= left - 1)
            m_texts[std::countr_zero(left)] = other.m_texts[std::countr_zero(left)];
        return *this;
    }
    std::optional<std::string_view> operator[](std::size_t i) const
    {
        if ((m_marks >> i & 1) == 0)
            return std::nullopt;
        return std::string_view(m_texts[i].data, m_texts[i].size);
    }
    void clear() { m_marks = 0; }
    void set(std::size_t i, std::string_view text)
    {
        m_texts[i] = {text.data(), text.size()};
        mark(i);
    }
    // Marks the place alone: its text must be set before it is read.
    void mark(std::size_t i) { m_marks |= std::uint32_t{1} << i; }
    std::uint32_t marks() const { return m_marks; }

private:
    struct Text {
        const char* data;
        std::size_t size;
    };
    std::uint32_t m_marks = 0;
    std::array<Text, N> m_texts;
};

// The values of one read: per name of the list the value in force (the later one
// where elements or attributes repeat), or none; and the numbered family from 0 up to
// the first number without a value.
class XmlAttributeValues {
public:
    std::optional<std::string_view> operator[](std::size_t i) const { return m_values[i]; }
    const std::vector<std::string_view>& numbered() const { return m_numbered; }

private:
    friend class XmlElements;
    MarkedTexts<XmlAttributeNames::most> m_values;
    std::vector<std::string_view> m_numbered;
};

// What a record reads from several children of one element, read in one pass over the
// element's children rather than by a lookup each: per entry, one attribute of the
// children of one name ({"group", "value"} answers as child_find("group", "value")), or
// only whether there is such a child (no attribute); optionally a numbered family of
// children ("state_" for "state_0", "state_1", ...), whose run from 0 the same pass
// tells. Names are kept as views: give texts that outlive the list (literals).
class XmlChildNames {
public:
    static constexpr std::size_t most = 16;
    struct Read {
        std::string_view child;
        std::string_view attribute; // empty: whether such a child is there
    };
    XmlChildNames(std::initializer_list<Read> reads, std::string_view numbered = {});
    std::size_t size() const { return m_size; }
    const Read& read(std::size_t i) const { return m_reads[i]; }
    std::string_view numbered() const { return m_numbered; }
    // The entries whose child names have the length, one bit each (names longer than
    // the table share its last place): most children are told apart by it alone.
    std::uint32_t of_length(std::size_t length) const
    {
        return m_by_length[length < m_by_length.size() ? length : m_by_length.size() - 1];
    }

private:
    std::array<Read, most> m_reads{};
    std::size_t m_size = 0;
    std::string_view m_numbered;
    std::array<std::uint32_t, 33> m_by_length{};
};

// The answers of one pass over the children: per entry of the list the attribute's
// value in force (the later one where children or attributes repeat) and whether the
// children are known to hold none of that name; and how many children of the numbered
// family follow on from 0 without a gap.
class XmlChildValues {
public:
    // The run where it cannot be told (the reader's keys answer): read the family until
    // a child is found missing.
    static constexpr std::size_t unknown_run = static_cast<std::size_t>(-1);
    XmlChildValues() = default;
    XmlChildValues(const XmlChildValues&) = delete;
    XmlChildValues& operator=(const XmlChildValues&) = delete;
    std::optional<std::string_view> operator[](std::size_t i) const { return m_values[i]; }
    // True when no child of the entry's name is there (false where the reader's keys
    // answer, which cannot tell).
    bool found_none(std::size_t i) const { return (m_found >> i & 1) == 0; }
    std::size_t numbered_run() const { return m_run; }

private:
    friend class XmlElements;
    MarkedTexts<XmlChildNames::most> m_values;
    std::uint32_t m_found = 0;
    std::size_t m_run = 0;
};

// The elements that one key path names in a reader ("obj3/state_0/presentation"): the
// keys below that path answer as the reader answers them, looked up in the parsed tree
// when the reader holds one (nodes visited once, no key texts made) and through the
// reader's keys otherwise. Where several elements share the path, each attribute takes
// the value of the last element that has it, as the reader's keys do. A view holds on
// to the reader and to the view it was taken from: both must outlive it.
class XmlElements {
public:
    XmlElements(const XmlAttributesReader& reader, std::string_view key);
    XmlElements(const XmlElements&) = delete;
    XmlElements& operator=(const XmlElements&) = delete;
    XmlElements(XmlElements&&) = default;
    ~XmlElements() = default; // inline: a view is made and dropped per element read

    // The elements named so inside these ones (the key path with "/name" added).
    XmlElements child(std::string_view name) const;
    // The same for the name followed by the number ("state_" and 2: "state_2").
    XmlElements child(std::string_view name, int number) const;

    std::optional<std::string_view> find(std::string_view attribute) const;
    // child(name).find(attribute), without making the child view.
    std::optional<std::string_view> child_find(std::string_view name, std::string_view attribute) const;
    bool exists(std::string_view attribute) const { return find(attribute).has_value(); }
    // True when the view is known to name no element: a lookup in the tree that found
    // none (false where the reader's keys answer, which cannot tell).
    bool found_none() const { return m_tree && m_count == 0; }
    // False when no child view can name anything: none of the elements has inner
    // elements (always true where the reader's keys answer).
    bool may_have_children() const;
    // Every name of the list at once.
    void read(const XmlAttributeNames& names, XmlAttributeValues& values) const;

    // Every entry of the list from the children at once.
    void read_children(const XmlChildNames& names, XmlChildValues& values) const;

    // The key path, and the key of an attribute of these elements ("path/@name"), for
    // logged lines.
    std::string key() const;
    std::string key(std::string_view attribute) const;

private:
    struct Entry {
        std::uint32_t element; // its place in the tree's table of elements
        bool own_attributes_only; // a top element named as the path's only component
    };
    XmlElements(const XmlElements& parent, std::string_view name);
    void add(std::uint32_t element, bool own_only)
    {
        if (m_count++ == 0)
            m_first = {element, own_only};
        else
            m_more.push_back({element, own_only});
    }
    template <class Visit>
    void each_entry(Visit visit) const;
    void name_into(std::string& out) const;
    void set_name(std::string_view name);

    const XmlAttributesReader* m_reader;
    const XmlAttributesReader::Tree* m_tree; // null: the reader's keys answer
    std::string_view name() const
    {
        if (m_tree_name)
            return {m_tree_name, m_short_size};
        return m_text.empty() ? std::string_view(m_short.data(), m_short_size) : m_text;
    }

    const XmlElements* m_parent = nullptr;
    // The last component (the whole key for the first view): short ones kept inline.
    std::array<char, 40> m_short;
    std::size_t m_short_size = 0;
    const char* m_tree_name = nullptr; // or the name of the elements found, in the tree (m_short_size long)
    // The whole key when the reader's keys answer; otherwise the last component when it
    // is too long for m_short (one text for both: a view is made per element read).
    std::string m_text;
    Entry m_first{0, false};
    std::vector<Entry> m_more;
    std::size_t m_count = 0;
};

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
