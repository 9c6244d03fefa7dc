#include "data_access/xml_attributes_reader.h"

#include "data_access/pak_interface.h"
#include "data_access/xml_parser.h"
#include "k/io/file.h"
#include "k/log.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

namespace korvo::engine {

namespace {

namespace fs = std::filesystem;

// Whether the handle names an attribute, tested inline: the handle is the one pointer
// its header declares, and the library's own test is a call per attribute.
bool is_attribute(const pugi::xml_attribute& a)
{
    static_assert(sizeof(pugi::xml_attribute) == sizeof(void*) &&
                  std::is_trivially_copyable_v<pugi::xml_attribute>);
    return std::bit_cast<const void*>(a) != nullptr;
}

// The tokenizer of the data files also knows the entities "cr" (a line feed) and
// "nbsp" (a plain space); pugixml leaves unknown entities as text, so they are
// turned into character references before parsing.
// Whether the text holds either entity: one pass over it (the texts are whole data
// files, and a search per entity read each file twice more than the parse does).
bool has_extra_entities(std::string_view xml)
{
    for (std::size_t at = xml.find('&'); at != std::string_view::npos; at = xml.find('&', at + 1)) {
        const std::string_view rest = xml.substr(at + 1);
        if (rest.starts_with("cr;") || rest.starts_with("nbsp;"))
            return true;
    }
    return false;
}

void replace_extra_entities(std::string& xml)
{
    if (!has_extra_entities(xml))
        return;
    std::string out;
    out.reserve(xml.size());
    for (std::size_t i = 0; i < xml.size();) {
        if (xml.compare(i, 4, "&cr;") == 0) {
            out += "&#10;";
            i += 4;
        } else if (xml.compare(i, 6, "&nbsp;") == 0) {
            out += "&#32;";
            i += 6;
        } else {
            out += xml[i++];
        }
    }
    xml.swap(out);
}

// The text of a file parsed in place: grown without zero-filling, since the file's
// bytes are read over it at once (a std::string is zeroed when sized, a pass over
// the whole file for nothing).
class RawText {
public:
    char* data()
    {
        if (!m_data)
            reserve(1); // never null: the parser is given a buffer even when empty
        return m_data.get();
    }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void clear() { m_size = 0; }
    // The bytes past the old size are left unset for the caller to fill.
    void resize(std::size_t size)
    {
        reserve(size);
        m_size = size;
    }
    void append(const char* bytes, std::size_t count)
    {
        const std::size_t at = m_size;
        if (at + count > m_capacity)
            reserve(std::max(at + count, m_capacity * 2));
        std::char_traits<char>::copy(m_data.get() + at, bytes, count);
        m_size = at + count;
    }
    void assign(std::string_view text)
    {
        m_size = 0;
        append(text.data(), text.size());
    }
    std::string_view view() const { return {m_data.get(), m_size}; }
    // Every buffer has room for this many bytes past its capacity, so that padding the
    // text never moves it (a copy of the whole file).
    static constexpr std::size_t padding = 16;
    // Zeroed bytes after the text, for readers of its names in words.
    void pad()
    {
        std::memset(data() + m_size, 0, padding);
    }

private:
    void reserve(std::size_t capacity)
    {
        if (capacity <= m_capacity && m_data)
            return;
        capacity = std::max<std::size_t>(capacity, 1);
        std::unique_ptr<char[]> more(new char[capacity + padding]);
        if (m_size > 0)
            std::char_traits<char>::copy(more.get(), m_data.get(), m_size);
        m_data = std::move(more);
        m_capacity = capacity;
    }

    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

void replace_extra_entities(RawText& text)
{
    const std::string_view view = text.view();
    if (!has_extra_entities(view))
        return;
    std::string xml(view);
    replace_extra_entities(xml);
    text.assign(xml);
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

class FlatWalker {
public:
    explicit FlatWalker(Pairs& values) : m_values(values) {}

    // path: the element names from the root joined by '/', un-numbered (the key
    // of the numbering counters); key_path: the numbered path below the root.
    void walk(const pugi::xml_node& parent, const std::string& parent_path,
              const std::string& parent_key, int depth)
    {
        // Broken files can nest without end; the walk recurses, so it stops where the
        // framework's tokenizer would, before the call stack runs out.
        if (depth >= static_cast<int>(fw::XMLParser::max_depth)) {
            m_too_deep = true;
            return;
        }
        std::string path;
        std::string key;
        for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            std::string_view name = child.name();
            path.assign(parent_path);
            if (!path.empty())
                path += '/';
            path += name;

            const bool has_attributes = static_cast<bool>(child.first_attribute());
            if (has_attributes && !name.empty() && name.back() == '.')
                ++m_counters[path];

            // The numbered form of this component: the counter of its un-numbered
            // path, when there is one (also for an element without attributes,
            // whose children then use the last attributed sibling's number).
            key.assign(parent_key);
            if (depth > 0) {
                if (!key.empty())
                    key += '/';
                key += name;
                if (!m_counters.empty()) {
                    auto it = m_counters.find(path);
                    if (it != m_counters.end())
                        key += std::to_string(it->second);
                }
            }

            if (has_attributes) {
                // The root element's own attributes keep its name.
                const std::string& base = depth == 0 ? path : key;
                for (pugi::xml_attribute a = child.first_attribute(); a; a = a.next_attribute()) {
                    std::string full;
                    full.reserve(base.size() + 2 + std::char_traits<char>::length(a.name()));
                    full += base;
                    full += "/@";
                    full += a.name();
                    m_values.emplace_back(std::move(full), a.value());
                }
            }

            if (child.first_child())
                walk(child, path, key, depth + 1);

            // Numbering inside an element restarts when it ends.
            if (!m_counters.empty()) {
                std::string prefix = path + '/';
                auto it = m_counters.lower_bound(prefix);
                while (it != m_counters.end() && it->first.compare(0, prefix.size(), prefix) == 0)
                    it = m_counters.erase(it);
            }
        }
    }

    bool too_deep() const { return m_too_deep; }

private:
    Pairs& m_values;
    std::map<std::string, int> m_counters;
    bool m_too_deep = false;
};

} // namespace

// The parsed file, for lookups without the flat copy. A key "a/b/@x" names the
// attribute x of every element b inside an element a below a top element (and, for a
// single component, of a top element a itself); of those the last in document order
// wins, as in the flat copy.
//
// Lookups do not walk the parser's nodes: prepare() lays every element out once in a
// table, in document order, with its name and length and links to its element children,
// so a lookup by name is a tight loop over a few rows of the table. Elements with many
// children also get their children hashed by name.
struct XmlAttributesReader::Tree {
    static constexpr std::size_t indexed_from = 8; // element children
    static constexpr std::size_t most_components = 32;
    using Path = std::array<std::string_view, most_components>;
    using Index = std::uint32_t;

    // The element or attribute name equals the text (no length is taken of the name).
    static bool named(const char* name, std::string_view text)
    {
        for (char c : text)
            if (*name++ != c)
                return false;
        return *name == '\0';
    }

    template <class Word>
    static Word word_at(const char* at)
    {
        Word word;
        std::memcpy(&word, at, sizeof word);
        return word;
    }

    // One element; [0] is the document itself. The rows follow document order, so the
    // first element child of an element is the next row; each child links to the next.
    struct Element {
        pugi::xml_node_struct* node;
        const char* name;
        Index name_size;
        Index child_count;
        Index next_sibling; // the next element child of the same parent; 0: none
        bool hashed; // its children are in the table of names
        bool named(std::string_view text) const
        {
            // Most names differ in length. Those of one length are compared in two words
            // that may overlap, the first and the last bytes of both, which stay inside
            // both texts: siblings mostly differ in their last bytes ("state_0",
            // "state_1"), and a byte loop ran to its end on every name found.
            const std::size_t size = text.size();
            if (name_size != size)
                return false;
            const char* other = text.data();
            if (size >= 8) {
                if (word_at<std::uint64_t>(name + size - 8) != word_at<std::uint64_t>(other + size - 8) ||
                    word_at<std::uint64_t>(name) != word_at<std::uint64_t>(other))
                    return false;
                return size <= 16 || std::char_traits<char>::compare(name + 8, other + 8, size - 16) == 0;
            }
            if (size >= 4)
                return word_at<std::uint32_t>(name + size - 4) == word_at<std::uint32_t>(other + size - 4) &&
                       word_at<std::uint32_t>(name) == word_at<std::uint32_t>(other);
            for (std::size_t i = 0; i < size; ++i)
                if (name[i] != other[i])
                    return false;
            return true;
        }
    };
    // Two rows to a cache line: the walk writes every one of them, and lookups read them.
    static_assert(sizeof(Element) == 32);

    // An attribute's value with its length. The values of a tree parsed in place lie in
    // its text, which is padded with zeroes: they are measured a word at a time, inline
    // (the library's empty value lies elsewhere and is measured as any text).
    std::string_view value_of(const char* value) const
    {
        const char* begin = text.view().data();
        if (value < begin || value >= begin + text.size())
            return value;
        for (std::size_t size = 0;; size += sizeof(std::uint64_t)) {
            const std::uint64_t word = word_at<std::uint64_t>(value + size);
            static_assert(std::endian::native == std::endian::little);
            // The lowest byte that is zero sets the top bit of its place first.
            const std::uint64_t zero = (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
            if (zero != 0)
                return {value, size + static_cast<std::size_t>(std::countr_zero(zero)) / 8};
        }
    }

    // The first element child of the element, 0 for none: the row after its own.
    Index first_child(Index element) const { return elements[element].child_count > 0 ? element + 1 : 0; }

    // A child in the table of names: open addressing with linear probing, filled in
    // document order, so the children of one name are met in document order.
    struct Hashed {
        Index parent = 0;
        Index child = 0; // 0: empty (the document is nobody's child)
    };

    RawText text;
    pugi::xml_document document;
    std::vector<Element> elements;
    std::vector<Hashed> hashed;
    std::size_t hashed_mask = 0;
    std::mutex lock;
    std::unordered_map<const void*, std::string> texts; // attribute -> its value as answered

    // Siblings that differ in a trailing number only ("obj0", "obj1", ...) take every
    // other slot from one place on, in number order: readers look them up in that order,
    // and the table is then read in one direction rather than at random. The gaps keep
    // the runs of filled slots short for other names that land among them.
    static std::size_t hash_of(Index parent, std::string_view name)
    {
        std::size_t stem = name.size();
        while (stem > 0 && name.size() - stem < 9 && name[stem - 1] >= '0' && name[stem - 1] <= '9')
            --stem;
        std::uint64_t h = 0xcbf29ce484222325ull ^ parent;
        for (char c : name.substr(0, stem))
            h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
        const std::size_t start = static_cast<std::size_t>(h ^ (h >> 29));
        if (stem == name.size())
            return start;
        std::size_t number = 0;
        for (char c : name.substr(stem))
            number = number * 10 + static_cast<std::size_t>(c - '0');
        return (start & ~std::size_t{1}) + 2 * number;
    }

    // False when the file needs the flat copy's own rules (numbered elements, names
    // that would read as key separators, nesting cut at the depth limit).
    bool prepare()
    {
        // One walk in document order, the order in which the parser laid its nodes out
        // in memory: each node is fetched once, and the fetches run one way through it
        // (listing the children of each element before descending fetched every element
        // twice, far apart).
        class Walk final : public pugi::xml_tree_walker {
        public:
            explicit Walk(Tree& tree) : m_tree(tree) {}
            bool fits = true;
            std::size_t hashed_count = 0;
            // The elements whose children are hashed, so that the table is not read
            // through again to find them.
            std::vector<Index> hashed_parents;

            bool for_each(pugi::xml_node& node) override
            {
                // The depth of the node's parent, the document's being 0.
                const std::size_t parent_depth = static_cast<std::size_t>(depth());
                if (parent_depth >= fw::XMLParser::max_depth || parent_depth + 2 > most_components)
                    return fits = false;
                if (node.type() != pugi::node_element)
                    return true;
                // The parser's names are never empty and hold neither '/' nor '@' (it
                // reads letters, digits, '_', ':', '-', '.' and bytes above 127), so
                // only the numbered form needs the flat rules.
                const char* name = node.name();
                const std::size_t length = std::char_traits<char>::length(name);
                if (length == 0 || name[length - 1] == '.')
                    return fits = false;
                std::vector<Element>& elements = m_tree.elements;
                const Index self = static_cast<Index>(elements.size());
                elements.push_back({node.internal_object(), name, static_cast<Index>(length), 0, 0, false});
                Element& parent = elements[m_open[parent_depth]];
                if (parent.child_count++ > 0)
                    elements[m_last_child[parent_depth]].next_sibling = self;
                if (parent.child_count == indexed_from) {
                    parent.hashed = true;
                    hashed_count += indexed_from;
                    hashed_parents.push_back(m_open[parent_depth]);
                } else if (parent.child_count > indexed_from) {
                    ++hashed_count;
                }
                m_last_child[parent_depth] = self;
                m_open[parent_depth + 1] = self;
                return true;
            }

        private:
            Tree& m_tree;
            // By depth: the element open there (the document at 0) and its last element
            // child met so far.
            std::array<Index, most_components> m_open{};
            std::array<Index, most_components> m_last_child{};
        };
        // A guess from the text's length, to spare most regrowing of the table.
        elements.reserve(text.size() / 20 + 16);
        elements.push_back({document.internal_object(), "", 0, 0, 0, false});
        Walk walk(*this);
        document.traverse(walk);
        if (!walk.fits)
            return false;
        if (walk.hashed_count > 0) {
            std::size_t size = 16;
            while (size < walk.hashed_count * 2)
                size *= 2;
            hashed.assign(size, Hashed{});
            hashed_mask = size - 1;
            for (const Index i : walk.hashed_parents) {
                for (Index c = first_child(i); c != 0; c = elements[c].next_sibling) {
                    const Element& child = elements[c];
                    std::size_t slot = hash_of(i, {child.name, child.name_size}) & hashed_mask;
                    while (hashed[slot].child != 0)
                        slot = (slot + 1) & hashed_mask;
                    hashed[slot] = {i, c};
                }
            }
        }
        return true;
    }

    // The element children of the parent named so, in document order.
    template <class Visit>
    void each_child(Index parent, std::string_view name, Visit visit) const
    {
        const Element& p = elements[parent];
        if (p.hashed) {
            for (std::size_t slot = hash_of(parent, name) & hashed_mask; hashed[slot].child != 0;
                 slot = (slot + 1) & hashed_mask)
                if (hashed[slot].parent == parent && elements[hashed[slot].child].named(name))
                    visit(hashed[slot].child);
            return;
        }
        for (Index c = first_child(parent); c != 0; c = elements[c].next_sibling)
            if (elements[c].named(name))
                visit(c);
    }

    // The last attribute of that name (a broken file may repeat one).
    static pugi::xml_attribute last_attribute(const pugi::xml_node& node, std::string_view name)
    {
        pugi::xml_attribute found;
        for (pugi::xml_attribute a = node.first_attribute(); is_attribute(a); a = a.next_attribute())
            if (named(a.name(), name))
                found = a;
        return found;
    }

    // The element children of the element named so, last first, until visit says stop.
    template <class Visit>
    bool children_named(Index parent, std::string_view name, Visit visit) const
    {
        // The links run forward: the ones named so are gathered first (inline for the
        // few children of an element that is not hashed).
        std::array<Index, indexed_from> few;
        std::vector<Index> many;
        std::size_t count = 0;
        each_child(parent, name, [&](Index c) {
            if (count < few.size())
                few[count] = c;
            else
                many.push_back(c);
            ++count;
        });
        while (count-- > 0)
            if (visit(count < few.size() ? few[count] : many[count - few.size()]))
                return true;
        return false;
    }

    pugi::xml_attribute below(Index element, const Path& path, std::size_t size, std::size_t i,
                              std::string_view attribute) const
    {
        pugi::xml_attribute found;
        children_named(element, path[i], [&](Index child) {
            found = i + 1 == size ? last_attribute(pugi::xml_node(elements[child].node), attribute)
                                  : below(child, path, size, i + 1, attribute);
            return static_cast<bool>(found);
        });
        return found;
    }

    pugi::xml_attribute find(std::string_view key) const
    {
        const std::size_t at = key.rfind("/@");
        if (at == std::string_view::npos || at == 0)
            return {};
        const std::string_view attribute = key.substr(at + 2);
        if (attribute.empty() || attribute.find('/') != std::string_view::npos)
            return {};
        // No element of the tree lies deeper than the path can hold (prepare says so).
        Path path;
        std::size_t size = 0;
        for (std::string_view rest = key.substr(0, at);;) {
            const std::size_t slash = rest.find('/');
            if (size == path.size())
                return {};
            path[size] = rest.substr(0, slash);
            if (path[size++].empty())
                return {};
            if (slash == std::string_view::npos)
                break;
            rest.remove_prefix(slash + 1);
        }
        // Top elements last first: each one's inner elements come after its own
        // attributes in document order.
        std::vector<Index> tops;
        for (Index top = first_child(0); top != 0; top = elements[top].next_sibling)
            tops.push_back(top);
        for (auto at_top = tops.rbegin(); at_top != tops.rend(); ++at_top) {
            const Index top = *at_top;
            if (pugi::xml_attribute a = below(top, path, size, 0, attribute))
                return a;
            if (size == 1 && elements[top].named(path[0]))
                if (pugi::xml_attribute a = last_attribute(pugi::xml_node(elements[top].node), attribute))
                    return a;
        }
        return {};
    }
};

XmlAttributesReader::~XmlAttributesReader() = default;

std::string resolve_data_path(std::string_view path)
{
    return korvo::resolve_path(path);
}

bool data_file_exists(std::string_view path)
{
    if (path.empty())
        return false;
    // A pak record, or a regular file on disk (a folder is no data file).
    paklib::PakInterfaceBase* pak = paklib::registered_interface();
    if (pak && pak->IsInPak(std::string(path)))
        return true;
    std::error_code ec;
    return fs::is_regular_file(resolve_data_path(path), ec);
}

namespace {
// The same for both kinds of text (a std::string for callers, raw text for the
// tree that parses it in place).
template <class Text>
bool read_data_file_into(std::string_view path, Text& bytes)
{
    bytes.clear();
    if (path.empty())
        return false;
    paklib::PFILE* f = paklib::p_fopen(std::string(path), "rb");
    if (!f)
        return false;
    bool ok = true;
    if (f->record) {
        bytes.resize(f->record->size);
        ok = bytes.empty() || paklib::p_fread(bytes.data(), bytes.size(), 1, f) == 1;
    } else {
        // A file on disk is read at its length in one piece (growing the text chunk by
        // chunk copies it over and over), then on to its end should it have grown.
        // A file that cannot tell its length is read as the framework reads it.
        const long size = paklib::p_fseek(f, 0, SEEK_END) == 0 ? paklib::p_ftell(f) : -1;
        if (size < 0 || paklib::p_fseek(f, 0, SEEK_SET) != 0) {
            paklib::p_fclose(f);
            if constexpr (std::is_same_v<Text, std::string>) {
                return paklib::p_read_file(std::string(path), bytes);
            } else {
                std::string read;
                const bool read_ok = paklib::p_read_file(std::string(path), read);
                bytes.assign(read);
                return read_ok;
            }
        }
        if (size > 0) {
            bytes.resize(static_cast<std::size_t>(size));
            bytes.resize(paklib::p_fread(bytes.data(), 1, bytes.size(), f));
        }
        char chunk[4096];
        for (std::size_t got; ok && (got = paklib::p_fread(chunk, 1, sizeof chunk, f)) > 0;)
            bytes.append(chunk, got);
        ok = ok && f->disk && !std::ferror(f->disk);
    }
    paklib::p_fclose(f);
    if (!ok)
        bytes.clear();
    return ok;
}
} // namespace

bool read_data_file(std::string_view path, std::string& bytes)
{
    return read_data_file_into(path, bytes);
}

bool XmlAttributesReader::load(const std::string& path)
{
    clear();
    std::string bytes;
    if (!read_data_file(path, bytes))
        return false;
    return load_from_text(bytes);
}

bool XmlAttributesReader::load_from_text(std::string_view xml)
{
    clear();
    std::string text(xml);
    replace_extra_entities(text);
    pugi::xml_document document;
    // A parse error keeps the part of the tree read before it, as the data files
    // expect of their tokenizer.
    const pugi::xml_parse_result parsed =
        document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed)
        m_damage = std::string(parsed.description()) + " at byte " + std::to_string(parsed.offset);
    Pairs pairs;
    FlatWalker walker(pairs);
    walker.walk(document, std::string(), std::string(), 0);
    if (walker.too_deep())
        default_warning_channel.entry() << "XML nested deeper than " << fw::XMLParser::max_depth
                                        << " elements: the deeper ones are left out" << std::endl;
    // Of equal keys the last in document order wins.
    for (auto& [key, value] : pairs)
        m_values.insert_or_assign(std::move(key), std::move(value));
    reindex();
    m_loaded = true;
    return true;
}

bool XmlAttributesReader::load_tree(const std::string& path)
{
    clear();
    auto tree = std::make_shared<Tree>();
    if (!read_data_file_into(path, tree->text))
        return false;
    if (adopt_tree(std::move(tree)))
        return true;
    // The in-place parse took the bytes: the flat reading reads them again.
    std::string bytes;
    return read_data_file(path, bytes) ? load_from_text(bytes) : false;
}

bool XmlAttributesReader::load_tree_from_text(std::string_view xml)
{
    clear();
    auto tree = std::make_shared<Tree>();
    tree->text.assign(xml);
    return adopt_tree(std::move(tree)) || load_from_text(xml);
}

bool XmlAttributesReader::adopt_tree(std::shared_ptr<Tree> tree)
{
    replace_extra_entities(tree->text);
    // The names the parse leaves in the text are read in words (index_padded).
    static_assert(RawText::padding >= XmlAttributeNames::padding);
    tree->text.pad();
    // The parser takes the last byte it is given for its own end mark: it is given the
    // first byte of the padding too, so that a text cut short just after a value reads
    // as the flat copy, parsed from a copy, reads it (the value decoded and ended).
    tree->document.load_buffer_inplace(tree->text.data(), tree->text.size() + 1, pugi::parse_default,
                                       pugi::encoding_utf8);
    if (!tree->prepare())
        return false;
    m_tree = std::move(tree);
    m_flat = false;
    m_loaded = true;
    return true;
}

const std::string* XmlAttributesReader::find_in_tree(std::string_view key) const
{
    const pugi::xml_attribute found = m_tree->find(key);
    if (!found)
        return nullptr;
    std::lock_guard<std::mutex> guard(m_tree->lock);
    auto [it, added] = m_tree->texts.try_emplace(found.internal_object());
    if (added)
        it->second = found.value();
    return &it->second;
}

void XmlAttributesReader::flatten() const
{
    if (m_flat || !m_tree)
        return;
    std::lock_guard<std::mutex> guard(m_tree->lock);
    Pairs pairs;
    FlatWalker walker(pairs);
    walker.walk(m_tree->document, std::string(), std::string(), 0);
    for (auto& [key, value] : pairs)
        m_values.insert_or_assign(std::move(key), std::move(value));
    m_index.clear();
    m_index.reserve(m_values.size());
    for (const auto& [key, value] : m_values)
        m_index.emplace(std::string_view(key), &value);
    m_flat = true;
}

void XmlAttributesReader::reindex()
{
    m_index.clear();
    m_index.reserve(m_values.size());
    for (const auto& [key, value] : m_values)
        m_index.emplace(std::string_view(key), &value);
}

void XmlAttributesReader::set_value(std::string key, std::string value)
{
    flatten();
    m_tree.reset();
    auto [it, inserted] = m_values.insert_or_assign(std::move(key), std::move(value));
    m_index[std::string_view(it->first)] = &it->second;
}

const std::string& XmlAttributesReader::value(std::string_view key) const
{
    static const std::string empty;
    const std::string* found = find(key);
    return found ? *found : empty;
}

std::string XmlAttributesReader::value(std::string_view key, std::string_view default_value) const
{
    const std::string* found = find(key);
    return found ? *found : std::string(default_value);
}

int XmlAttributesReader::get_int(std::string_view key, int default_value) const
{
    const std::string* found = find(key);
    return found ? text_to_int(*found) : default_value;
}

float XmlAttributesReader::get_float(std::string_view key, float default_value) const
{
    const std::string* found = find(key);
    return found ? text_to_float(*found) : default_value;
}

bool XmlAttributesReader::get_bool(std::string_view key, bool default_value) const
{
    const std::string* found = find(key);
    return found ? text_to_bool(*found) : default_value;
}

void XmlAttributesReader::attributes(std::string_view node_path, XmlAttributesReader& out) const
{
    out.clear();
    flatten();
    std::string prefix(node_path);
    prefix += "/@";
    for (auto it = m_values.lower_bound(prefix);
         it != m_values.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
        out.set_value(it->first.substr(prefix.size()), it->second);
}

int text_to_int(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 2147483648LL)
            value = 2147483648LL;
    }
    if (negative)
        value = -value;
    return static_cast<int>(std::clamp<long long>(value, -2147483647LL - 1, 2147483647LL));
}

float text_to_float(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    float value = 0.0f;
    auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return value;
    return result.ec == std::errc() ? value : 0.0f;
}

bool text_to_bool(std::string_view text)
{
    return text == "true" || text == "1";
}

} // namespace korvo::engine

// --- reading records element by element -----------------------------------------------

namespace korvo::engine {

namespace {
// The parser's name equals the text (no length is taken of the name).
bool name_is(const char* name, std::string_view text)
{
    for (char c : text)
        if (*name++ != c)
            return false;
    return *name == '\0';
}

bool same_text(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::char_traits<char>::compare(a.data(), b.data(), a.size()) == 0;
}

// The number of "prefix" + decimal digits written as to_string writes them (no sign,
// no leading zero); npos otherwise.
std::size_t number_after(const char* name, std::string_view prefix)
{
    for (char c : prefix)
        if (*name++ != c)
            return XmlAttributeNames::npos;
    if (*name == '\0' || (name[0] == '0' && name[1] != '\0'))
        return XmlAttributeNames::npos;
    std::size_t n = 0;
    for (std::size_t digits = 0; *name != '\0'; ++name, ++digits) {
        if (*name < '0' || *name > '9' || digits == 9)
            return XmlAttributeNames::npos;
        n = n * 10 + static_cast<std::size_t>(*name - '0');
    }
    return n;
}
// The same for a name of known length (inline: it runs once per child of a list).
[[gnu::always_inline]] inline std::size_t number_after(std::string_view name, std::string_view prefix)
{
    if (name.size() <= prefix.size() || name.size() - prefix.size() > 9 || name[0] != prefix[0] ||
        std::char_traits<char>::compare(name.data(), prefix.data(), prefix.size()) != 0)
        return XmlAttributeNames::npos;
    const std::string_view digits = name.substr(prefix.size());
    if (digits[0] == '0' && digits.size() > 1)
        return XmlAttributeNames::npos;
    std::size_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return XmlAttributeNames::npos;
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    return n;
}

// The run from 0 of the numbers marked below 64 and, when all of those are there, of
// the others found.
std::size_t run_of(std::uint64_t marked, const std::vector<std::size_t>& beyond_64)
{
    std::size_t run = static_cast<std::size_t>(std::countr_one(marked));
    if (run < 64 || beyond_64.empty())
        return run;
    // The run past 64 can be no longer than the numbers found there.
    std::vector<bool> there(beyond_64.size());
    for (std::size_t n : beyond_64)
        if (n - 64 < there.size())
            there[n - 64] = true;
    while (run - 64 < there.size() && there[run - 64])
        ++run;
    return run;
}
} // namespace

XmlChildNames::XmlChildNames(std::initializer_list<Read> reads, std::string_view numbered) : m_numbered(numbered)
{
    for (const Read& read : reads) {
        if (m_size == most)
            break;
        const std::size_t length = std::min(read.child.size(), m_by_length.size() - 1);
        m_by_length[length] |= std::uint32_t{1} << m_size;
        m_reads[m_size++] = read;
    }
}

XmlAttributeNames::XmlAttributeNames(std::initializer_list<std::string_view> names, std::string_view numbered)
    : m_numbered(numbered)
{
    for (std::string_view name : names) {
        if (m_size == most || index(name) != npos)
            continue; // the list's own mistake: a name given twice or one too many
        std::size_t slot = slot_of(name);
        while (m_slots[slot] != 0)
            slot = (slot + 1) % m_slots.size();
        m_names[m_size] = name;
        if (name.size() < 2 * sizeof(std::uint64_t)) {
            char bytes[2 * sizeof(std::uint64_t)] = {};
            std::char_traits<char>::copy(bytes, name.data(), name.size());
            std::memcpy(&m_first_words[m_size], bytes, sizeof(std::uint64_t));
            std::memcpy(&m_second_words[m_size], bytes + sizeof(std::uint64_t), sizeof(std::uint64_t));
        }
        m_slots[slot] = static_cast<std::uint8_t>(++m_size);
    }
}

// From the first four bytes at most, zero past the end (names of the parser's tree
// are read without taking their length).
[[gnu::always_inline]] inline std::size_t XmlAttributeNames::slot_of_head(std::uint32_t head)
{
    return static_cast<std::size_t>((head * 0x9e3779b1u) >> 25); // 128 slots
}

std::size_t XmlAttributeNames::slot_of(std::string_view name)
{
    std::uint32_t head = 0;
    for (std::size_t i = 0; i < name.size() && i < 4; ++i)
        head |= static_cast<std::uint32_t>(static_cast<unsigned char>(name[i])) << (8 * i);
    return slot_of_head(head);
}

std::size_t XmlAttributeNames::slot_of(const char* name)
{
    std::uint32_t head = 0;
    for (std::size_t i = 0; i < 4 && name[i] != '\0'; ++i)
        head |= static_cast<std::uint32_t>(static_cast<unsigned char>(name[i])) << (8 * i);
    return slot_of_head(head);
}

std::size_t XmlAttributeNames::index(std::string_view name) const
{
    for (std::size_t slot = slot_of(name); m_slots[slot] != 0; slot = (slot + 1) % m_slots.size())
        if (same_text(m_names[m_slots[slot] - 1], name))
            return m_slots[slot] - 1;
    return npos;
}

std::size_t XmlAttributeNames::index(const char* name) const
{
    for (std::size_t slot = slot_of(name); m_slots[slot] != 0; slot = (slot + 1) % m_slots.size())
        if (name_is(name, m_names[m_slots[slot] - 1]))
            return m_slots[slot] - 1;
    return npos;
}

namespace {
// Eight bytes of a name with every byte from its terminator on cleared (all eight kept
// when none of them ends it).
// Apart, so that the common path keeps its few registers.
[[gnu::noinline]] bool long_name_is(const char* name, std::string_view text)
{
    return name_is(name, text);
}

[[gnu::always_inline]] inline std::uint64_t word_of_name(const char* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    static_assert(std::endian::native == std::endian::little);
    // The lowest byte that is zero sets the top bit of its place; bytes above it may
    // set theirs too, but they are cleared anyway.
    const std::uint64_t zero = (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
    const std::uint64_t below = ((zero & (0 - zero)) >> 7) - 1;
    return word & below;
}
} // namespace

struct XmlNamesLookup {
    [[gnu::always_inline]] static std::size_t index_padded(const XmlAttributeNames& names, const char* name)
    {
        // This runs once per attribute read: one word of the name picks the slot and
        // settles most names; a second one the longer names.
        const std::uint64_t first = word_of_name(name);
        for (std::size_t slot = XmlAttributeNames::slot_of_head(static_cast<std::uint32_t>(first));
             names.m_slots[slot] != 0; slot = (slot + 1) % names.m_slots.size()) {
            const std::size_t i = names.m_slots[slot] - 1;
            const std::size_t size = names.m_names[i].size();
            if (size < sizeof(std::uint64_t)) {
                if (first == names.m_first_words[i])
                    return i;
            } else if (size < 2 * sizeof(std::uint64_t)) {
                if (first == names.m_first_words[i] &&
                    word_of_name(name + sizeof(std::uint64_t)) == names.m_second_words[i])
                    return i;
            } else if (long_name_is(name, names.m_names[i])) {
                return i;
            }
        }
        return XmlAttributeNames::npos;
    }
};

std::size_t XmlAttributeNames::index_padded(const char* name) const
{
    return XmlNamesLookup::index_padded(*this, name);
}

template <class Visit>
void XmlElements::each_entry(Visit visit) const
{
    if (m_count == 0)
        return;
    visit(m_first);
    for (const Entry& e : m_more)
        visit(e);
}

XmlElements::XmlElements(const XmlAttributesReader& reader, std::string_view key)
    : m_reader(&reader), m_tree(reader.m_tree.get())
{
    if (!m_tree) {
        m_text.assign(key);
        return;
    }
    set_name(key);
    // The first component names elements below any top element, and the top element
    // itself for its own attributes; deeper ones name children.
    const std::size_t slash = key.find('/');
    const std::string_view first = key.substr(0, slash);
    if (first.empty())
        return;
    using Tree = XmlAttributesReader::Tree;
    for (Tree::Index top = m_tree->first_child(0); top != 0; top = m_tree->elements[top].next_sibling) {
        if (slash == std::string_view::npos && m_tree->elements[top].named(first))
            add(top, true);
        m_tree->each_child(top, first, [&](Tree::Index child) { add(child, false); });
    }
    if (slash == std::string_view::npos)
        return;
    // A longer key: the rest is walked one child at a time (the views stay internal).
    std::string_view rest = key.substr(slash + 1);
    while (m_count > 0) {
        const std::size_t next = rest.find('/');
        const std::string_view name = rest.substr(0, next);
        if (name.empty()) {
            m_count = 0;
            m_more.clear();
            break;
        }
        XmlElements inner(*this, name);
        m_first = inner.m_first;
        m_more.swap(inner.m_more);
        m_count = inner.m_count;
        if (next == std::string_view::npos)
            break;
        rest.remove_prefix(next + 1);
    }
}

XmlElements::XmlElements(const XmlElements& parent, std::string_view name)
    : m_reader(parent.m_reader), m_tree(parent.m_tree), m_parent(&parent)
{
    if (!m_tree) {
        m_text.reserve(parent.m_text.size() + 1 + name.size());
        m_text += parent.m_text;
        m_text += '/';
        m_text += name;
        return;
    }
    parent.each_entry([&](const Entry& e) {
        if (!e.own_attributes_only)
            m_tree->each_child(e.element, name, [&](XmlAttributesReader::Tree::Index child) { add(child, false); });
    });
    // Elements found carry the name in the tree, which outlives the view; only a name
    // that found nothing is copied.
    if (m_count > 0) {
        m_tree_name = m_tree->elements[m_first.element].name;
        m_short_size = name.size();
    } else {
        set_name(name);
    }
}

XmlElements XmlElements::child(std::string_view name) const
{
    return XmlElements(*this, name);
}

XmlElements XmlElements::child(std::string_view name, int number) const
{
    char text[96];
    if (name.size() + 12 > sizeof text)
        return XmlElements(*this, std::string(name) + std::to_string(number));
    std::char_traits<char>::copy(text, name.data(), name.size());
    // Lists are mostly short: a number of one digit is written as it is.
    if (number >= 0 && number < 10) {
        text[name.size()] = static_cast<char>('0' + number);
        return XmlElements(*this, std::string_view(text, name.size() + 1));
    }
    const auto end = std::to_chars(text + name.size(), text + sizeof text, number).ptr;
    return XmlElements(*this, std::string_view(text, static_cast<std::size_t>(end - text)));
}

std::optional<std::string_view> XmlElements::find(std::string_view attribute) const
{
    if (!m_tree) {
        std::string full;
        full.reserve(m_text.size() + 2 + attribute.size());
        full += m_text;
        full += "/@";
        full += attribute;
        if (const std::string* value = m_reader->find(full))
            return std::string_view(*value);
        return std::nullopt;
    }
    // The value is measured once, for the last attribute found.
    const char* found = nullptr;
    each_entry([&](const Entry& e) {
        for (pugi::xml_attribute a = pugi::xml_node(m_tree->elements[e.element].node).first_attribute();
             is_attribute(a); a = a.next_attribute())
            if (XmlAttributesReader::Tree::named(a.name(), attribute))
                found = a.value();
    });
    return found ? std::optional<std::string_view>(m_tree->value_of(found)) : std::nullopt;
}

std::optional<std::string_view> XmlElements::child_find(std::string_view name, std::string_view attribute) const
{
    if (!m_tree)
        return child(name).find(attribute);
    // The children in the order the view would hold them, the last value winning.
    const char* found = nullptr;
    each_entry([&](const Entry& e) {
        if (e.own_attributes_only)
            return;
        m_tree->each_child(e.element, name, [&](XmlAttributesReader::Tree::Index child) {
            for (pugi::xml_attribute a = pugi::xml_node(m_tree->elements[child].node).first_attribute();
                 is_attribute(a); a = a.next_attribute())
                if (XmlAttributesReader::Tree::named(a.name(), attribute))
                    found = a.value();
        });
    });
    return found ? std::optional<std::string_view>(m_tree->value_of(found)) : std::nullopt;
}

bool XmlElements::may_have_children() const
{
    if (!m_tree)
        return true;
    bool any = false;
    each_entry([&](const Entry& e) { any = any || (!e.own_attributes_only && m_tree->elements[e.element].child_count > 0); });
    return any;
}

void XmlElements::read(const XmlAttributeNames& names, XmlAttributeValues& values) const
{
    values.m_values.clear();
    values.m_numbered.clear();
    const std::string_view family = names.numbered();
    if (!m_tree) {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (const std::optional<std::string_view> value = find(names.name(i)))
                values.m_values.set(i, *value);
        if (!family.empty())
            for (int n = 0;; ++n) {
                std::string name(family);
                name += std::to_string(n);
                auto value = find(name);
                if (!value)
                    break;
                values.m_numbered.push_back(*value);
            }
        return;
    }
    // One pass in document order: a later value replaces an earlier one. The numbered
    // values below 64 (a record has a handful) are kept inline, marked by number; the
    // rest only matter when all of those are there.
    constexpr std::size_t inline_count = 64;
    const char* low[inline_count]; // read only where marked
    std::uint64_t marked = 0;
    struct Numbered {
        std::size_t number;
        const char* value;
    };
    std::vector<Numbered> high;
    each_entry([&](const Entry& e) {
        for (pugi::xml_attribute a = pugi::xml_node(m_tree->elements[e.element].node).first_attribute();
             is_attribute(a); a = a.next_attribute()) {
            const char* name = a.name();
            const std::size_t i = XmlNamesLookup::index_padded(names, name);
            if (i != XmlAttributeNames::npos) {
                values.m_values.set(i, m_tree->value_of(a.value()));
                continue;
            }
            if (!family.empty()) {
                const std::size_t n = number_after(name, family);
                if (n < inline_count) {
                    low[n] = a.value();
                    marked |= std::uint64_t{1} << n;
                } else if (n != XmlAttributeNames::npos) {
                    high.push_back({n, a.value()});
                }
            }
        }
    });
    if (marked == 0)
        return;
    const std::size_t run = static_cast<std::size_t>(std::countr_one(marked));
    std::vector<const char*> beyond;
    if (run == inline_count && !high.empty()) {
        // The run past 64 can be no longer than the values found there.
        beyond.assign(high.size(), nullptr);
        for (const Numbered& entry : high)
            if (entry.number - inline_count < beyond.size())
                beyond[entry.number - inline_count] = entry.value;
    }
    std::size_t more = 0;
    while (more < beyond.size() && beyond[more])
        ++more;
    values.m_numbered.reserve(run + more);
    for (std::size_t k = 0; k < run; ++k)
        values.m_numbered.push_back(m_tree->value_of(low[k]));
    for (std::size_t k = 0; k < more; ++k)
        values.m_numbered.push_back(m_tree->value_of(beyond[k]));
}

void XmlElements::read_children(const XmlChildNames& names, XmlChildValues& values) const
{
    values.m_values.clear();
    const std::string_view family = names.numbered();
    if (!m_tree) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            const XmlChildNames::Read& read = names.read(i);
            if (read.attribute.empty())
                continue;
            if (const std::optional<std::string_view> value = child_find(read.child, read.attribute))
                values.m_values.set(i, *value);
        }
        values.m_found = ~std::uint32_t{0};
        values.m_run = XmlChildValues::unknown_run;
        return;
    }
    using Tree = XmlAttributesReader::Tree;
    // One pass over the children in document order, a later value replacing an earlier
    // one as in child_find. The values are measured once, at the end.
    std::array<const char*, XmlChildNames::most> found;
    std::uint32_t found_mask = 0;
    std::uint64_t marked = 0;
    std::vector<std::size_t> beyond_64;
    each_entry([&](const Entry& e) {
        if (e.own_attributes_only)
            return;
        for (Tree::Index c = m_tree->first_child(e.element); c != 0; c = m_tree->elements[c].next_sibling) {
            const Tree::Element& child = m_tree->elements[c];
            for (std::uint32_t left = names.of_length(child.name_size); left != 0; left &= left - 1) {
                const std::size_t i = static_cast<std::size_t>(std::countr_zero(left));
                const XmlChildNames::Read& read = names.read(i);
                if (!child.named(read.child))
                    continue;
                found_mask |= std::uint32_t{1} << i;
                if (read.attribute.empty())
                    continue;
                for (pugi::xml_attribute a = pugi::xml_node(child.node).first_attribute(); is_attribute(a);
                     a = a.next_attribute())
                    if (Tree::named(a.name(), read.attribute)) {
                        found[i] = a.value();
                        values.m_values.mark(i);
                    }
            }
            if (!family.empty()) {
                const std::size_t n = number_after(std::string_view(child.name, child.name_size), family);
                if (n < 64)
                    marked |= std::uint64_t{1} << n;
                else if (n != XmlAttributeNames::npos)
                    beyond_64.push_back(n);
            }
        }
    });
    for (std::uint32_t left = values.m_values.marks(); left != 0; left &= left - 1) {
        const int i = std::countr_zero(left);
        values.m_values.set(static_cast<std::size_t>(i), m_tree->value_of(found[i]));
    }
    values.m_found = found_mask;
    values.m_run = run_of(marked, beyond_64);
}

void XmlElements::name_into(std::string& out) const
{
    if (m_parent) {
        m_parent->name_into(out);
        out += '/';
    }
    out += name();
}

void XmlElements::set_name(std::string_view name)
{
    if (name.size() <= m_short.size()) {
        std::char_traits<char>::copy(m_short.data(), name.data(), name.size());
        m_short_size = name.size();
    } else {
        m_text.assign(name);
    }
}

std::string XmlElements::key() const
{
    if (!m_tree)
        return m_text;
    std::string out;
    name_into(out);
    return out;
}

std::string XmlElements::key(std::string_view attribute) const
{
    std::string out = key();
    out += "/@";
    out += attribute;
    return out;
}

} // namespace korvo::engine
