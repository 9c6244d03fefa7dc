#pragma once
// A set of key words (a colour, a material, a shape) carried by presentations,
// marking places and key searches. Ordered byte-wise, case-sensitive, unique.
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace korvo::engine::xml {
class Node;
}

namespace korvo::game::logic {

class Keys {
public:
    using Set = std::set<std::string>;

    // The set is made with the first key: most records read have none, and each
    // record read again would otherwise make and free one.
    Keys() = default;
    Keys(const Keys& other) : m_set(other.empty() ? nullptr : std::make_unique<Set>(*other.m_set)) {}
    Keys& operator=(const Keys& other)
    {
        if (this == &other)
            return *this;
        if (other.empty())
            clear();
        else if (m_set)
            *m_set = *other.m_set;
        else
            m_set = std::make_unique<Set>(*other.m_set);
        return *this;
    }
    Keys(Keys&& other) noexcept = default;
    Keys& operator=(Keys&& other) noexcept
    {
        m_set.swap(other.m_set);
        return *this;
    }

    bool empty() const { return !m_set || m_set->empty(); }
    std::size_t size() const { return m_set ? m_set->size() : 0; }
    void add(const std::string& key) { set().insert(key); }
    // The keys become the texts (a repeat counts once); a set that holds just these
    // already is left as it is.
    void assign(const std::vector<std::string_view>& texts);
    void clear()
    {
        if (m_set)
            m_set->clear();
    }
    const Set& keys() const { return m_set ? *m_set : empty_set(); }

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
    static const Set& empty_set();
    Set& set()
    {
        if (!m_set)
            m_set = std::make_unique<Set>();
        return *m_set;
    }

    std::unique_ptr<Set> m_set; // null while empty
};

} // namespace korvo::game::logic
