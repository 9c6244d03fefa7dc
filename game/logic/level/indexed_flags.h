#pragma once
// A row of boolean flags that also walks, in ascending order, the indices whose flag is
// true and those whose flag is false, so the generators can visit "every taken place"
// or "every free place". The flags lie in machine words: a walk skips a word of 64
// flags that holds none it wants in one step, and the row costs no allocation per flag
// (a generation copies and fills several rows for each level).
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace korvo::game::logic {

class IndexedFlags {
public:
    // The ascending indices whose flag is one value.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = int;
        using difference_type = std::ptrdiff_t;
        using pointer = const int*;
        using reference = int;

        const_iterator() = default;
        int operator*() const { return static_cast<int>(m_at); }
        const_iterator& operator++()
        {
            m_at = m_flags->next(m_at + 1, m_value);
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_at == b.m_at; }

    private:
        friend class IndexedFlags;
        const_iterator(const IndexedFlags* flags, bool value, std::size_t at) : m_flags(flags), m_at(at), m_value(value) {}
        const IndexedFlags* m_flags = nullptr;
        std::size_t m_at = 0;
        bool m_value = false;
    };

    // The indices of one value, as a sorted set would show them.
    class Indices {
    public:
        const_iterator begin() const { return {m_flags, m_value, m_flags->next(0, m_value)}; }
        const_iterator end() const { return {m_flags, m_value, m_flags->num_elements()}; }
        std::size_t size() const { return m_flags->count(m_value); }
        bool empty() const { return size() == 0; }
        // 1 when the index is among them, else 0.
        std::size_t count(int index) const
        {
            return index >= 0 && static_cast<std::size_t>(index) < m_flags->num_elements() &&
                           m_flags->get(static_cast<std::size_t>(index)) == m_value
                       ? 1
                       : 0;
        }

    private:
        friend class IndexedFlags;
        Indices(const IndexedFlags* flags, bool value) : m_flags(flags), m_value(value) {}
        const IndexedFlags* m_flags;
        bool m_value;
    };

    IndexedFlags() = default;
    IndexedFlags(std::size_t count, bool value) { resize(count, value); }

    // Growing appends flags with the value; shrinking drops the last indices.
    void resize(std::size_t count, bool value);
    // An index outside the row is ignored.
    void set(std::size_t index, bool value);
    bool get(std::size_t index) const { return index < m_size && (m_words[index / 64] >> (index % 64) & 1) != 0; }
    bool operator[](std::size_t index) const { return get(index); }

    std::size_t count(bool value) const { return value ? m_true : m_size - m_true; }
    std::size_t num_elements() const { return m_size; }

    Indices indices(bool value) const { return {this, value}; }
    const_iterator true_begin() const { return indices(true).begin(); }
    const_iterator true_end() const { return indices(true).end(); }
    const_iterator false_begin() const { return indices(false).begin(); }
    const_iterator false_end() const { return indices(false).end(); }

private:
    // Gives the flags [from, to) the value, word by word; answers how many changed.
    std::size_t assign(std::size_t from, std::size_t to, bool value);
    // The first index from `from` on whose flag is the value, or the row's size.
    std::size_t next(std::size_t from, bool value) const;

    std::vector<std::uint64_t> m_words; // flag i is bit i % 64 of word i / 64; bits past the size are 0
    std::size_t m_size = 0;
    std::size_t m_true = 0;
};

} // namespace korvo::game::logic
