#pragma once
// A set of key words (a colour, a material, a shape) carried by presentations,
// marking places and key searches. Ordered byte-wise, case-sensitive, unique.
#include <memory>
#include <set>
#include <string>

namespace korvo::engine::xml {
class Node;
}

namespace korvo::game::logic {

class Keys {
public:
    using Set = std::set<std::string>;

    Keys() : m_set(std::make_unique<Set>()) {}
    Keys(const Keys& other) : m_set(std::make_unique<Set>(*other.m_set)) {}
    Keys& operator=(const Keys& other)
    {
        if (this != &other)
            *m_set = *other.m_set;
        return *this;
    }
    Keys(Keys&& other) noexcept : m_set(std::make_unique<Set>()) { m_set.swap(other.m_set); }
    Keys& operator=(Keys&& other) noexcept
    {
        m_set.swap(other.m_set);
        return *this;
    }

    bool empty() const { return m_set->empty(); }
    std::size_t size() const { return m_set->size(); }
    void add(const std::string& key) { m_set->insert(key); }
    void clear() { m_set->clear(); }
    const Set& keys() const { return *m_set; }

    // True when every key of wanted is in this set (an empty wanted set gives true).
    bool contains_all(const Keys& wanted) const;
    bool matches(const Keys& wanted) const { return contains_all(wanted); }
    friend bool operator==(const Keys& a, const Keys& b) { return *a.m_set == *b.m_set; }
    friend bool operator!=(const Keys& a, const Keys& b) { return !(a == b); }

    // Attributes "key0", "key1", ... up to the first missing number.
    void load_xml(const engine::xml::Node& node);
    // The keys in ascending order as "key0", "key1", ...
    void save_xml(engine::xml::Node& node) const;
    // The stream form is write_keys / read_keys (game/logic/gen/key_set.h).

private:
    std::unique_ptr<Set> m_set;
};

} // namespace korvo::game::logic
