#pragma once
// A set of key words (a colour, a material, a shape) carried by presentations,
// marking places and key searches. Ordered byte-wise, case-sensitive, unique.
#include <compare>
#include <string>
#include <string_view>
#include <vector>

namespace korvo::engine::xml {
class Node;
}

namespace korvo::game::logic {

// The keys of one set in ascending byte order, each once, side by side in one block:
// sets hold a few short words, and a record read again compares its keys with the
// file's in one run of memory rather than through a tree node per key. Compares and
// orders as the ordered set of the same keys would.
class KeyList {
public:
    using value_type = std::string;
    using const_iterator = std::vector<std::string>::const_iterator;
    using iterator = const_iterator;

    const_iterator begin() const { return m_keys.begin(); }
    const_iterator end() const { return m_keys.end(); }
    std::size_t size() const { return m_keys.size(); }
    bool empty() const { return m_keys.empty(); }
    // The key, or end().
    const_iterator find(std::string_view key) const;
    std::size_t count(std::string_view key) const { return find(key) == end() ? 0 : 1; }
    // Adds the key in its place; false when the list holds it already.
    bool insert(std::string_view key);
    void clear() { m_keys.clear(); }
    // Room for that many keys, so that filling a fresh list allocates once.
    void reserve(std::size_t count) { m_keys.reserve(count); }
    // The keys become these, which are in order and each once: one allocation, no
    // search per key.
    void assign_ordered(const std::string_view* keys, std::size_t count);

    friend bool operator==(const KeyList& a, const KeyList& b) = default;
    friend std::strong_ordering operator<=>(const KeyList& a, const KeyList& b) = default;

private:
    std::vector<std::string> m_keys;
};

class Keys {
public:
    using Set = KeyList;

    bool empty() const { return m_set.empty(); }
    std::size_t size() const { return m_set.size(); }
    void add(const std::string& key) { m_set.insert(key); }
    // The keys become the texts (a repeat counts once); a set that holds just these
    // already is left as it is.
    void assign(const std::vector<std::string_view>& texts);
    void clear() { m_set.clear(); }
    const Set& keys() const { return m_set; }

    // True when every key of wanted is in this set (an empty wanted set gives true).
    bool contains_all(const Keys& wanted) const;
    bool matches(const Keys& wanted) const { return contains_all(wanted); }
    friend bool operator==(const Keys& a, const Keys& b) { return a.keys() == b.keys(); }
    friend bool operator!=(const Keys& a, const Keys& b) { return !(a == b); }

    // Attributes "key0", "key1", ... up to the first missing number.
    void load_xml(const engine::xml::Node& node);
    // The keys in ascending order as "key0", "key1", ...
    void save_xml(engine::xml::Node& node) const;
    // The stream form is write_keys / read_keys (game/logic/gen/key_set.h).

private:
    Set m_set;
};

} // namespace korvo::game::logic
