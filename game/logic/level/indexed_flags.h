#pragma once
// A row of boolean flags that also keeps, at all times, the ascending sets of the
// indices whose flag is true and of those whose flag is false, so the generators can
// walk "every taken place" or "every free place" without scanning the whole row.
#include <cstddef>
#include <set>
#include <vector>

namespace korvo::game::lib {

class IndexedFlags {
public:
    using Indices = std::set<int>;
    using const_iterator = Indices::const_iterator;

    IndexedFlags() = default;
    IndexedFlags(std::size_t count, bool value) { resize(count, value); }

    // Growing appends flags with the value; shrinking drops the last indices from
    // whichever set holds them.
    void resize(std::size_t count, bool value);
    // An index outside the row is ignored.
    void set(std::size_t index, bool value);
    bool get(std::size_t index) const { return index < m_flags.size() && m_flags[index]; }
    bool operator[](std::size_t index) const { return get(index); }

    std::size_t count(bool value) const { return indices(value).size(); }
    std::size_t num_elements() const { return m_flags.size(); }

    const Indices& indices(bool value) const { return value ? m_true : m_false; }
    const_iterator true_begin() const { return m_true.begin(); }
    const_iterator true_end() const { return m_true.end(); }
    const_iterator false_begin() const { return m_false.begin(); }
    const_iterator false_end() const { return m_false.end(); }

private:
    std::vector<bool> m_flags;
    Indices m_true;
    Indices m_false;
};

} // namespace korvo::game::lib
