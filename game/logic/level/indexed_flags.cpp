/*
 * Keeps a row of flags in 64-bit words with a running tally of the true ones, so a count needs no
 * scan. Both writers move that tally by what really changed. Resizing leaves the unused high bits
 * of the last word clear, and growing with false values relies on finding them so.
 */
#include "game/logic/level/indexed_flags.h"

#include <algorithm>
#include <bit>

namespace korvo::game::logic {

void IndexedFlags::resize(std::size_t count, bool value)
{
    const std::size_t words = (count + 63) / 64;
    if (count < m_size) {
        // Comes before the words are dropped, because assign still writes up to the old size.
        m_true -= assign(count, m_size, false); // the bits past the size stay clear
        m_words.resize(words);
    } else {
        m_words.resize(words, 0);
        if (value)
            m_true += assign(m_size, count, true);
    }
    m_size = count;
}

std::size_t IndexedFlags::assign(std::size_t from, std::size_t to, bool value)
{
    std::size_t changed = 0;
    while (from < to) {
        const std::size_t low = from % 64;
        const std::size_t high = std::min<std::size_t>(64, low + (to - from));
        // For from = 70 and to = 75, low is 6 and high is 11, so bits 6 to 10 of word 1 are
        // covered. A high of 64 is handled apart because shifting a 64-bit value by 64 is
        // undefined.
        const std::uint64_t mask = (high == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << high) - 1) &
                                   (~std::uint64_t{0} << low);
        std::uint64_t& word = m_words[from / 64];
        changed += static_cast<std::size_t>(std::popcount((value ? ~word : word) & mask));
        word = value ? word | mask : word & ~mask;
        from += high - low;
    }
    return changed;
}

void IndexedFlags::set(std::size_t index, bool value)
{
    if (index >= m_size || get(index) == value)
        return;
    // The value is known to differ here, so a flip sets it and the tally moves by one.
    m_words[index / 64] ^= std::uint64_t{1} << (index % 64);
    if (value)
        ++m_true;
    else
        --m_true;
}

std::size_t IndexedFlags::next(std::size_t from, bool value) const
{
    if (from >= m_size)
        return m_size;
    std::size_t word = from / 64;
    // The flags wanted, as ones, from `from` on within its word.
    std::uint64_t bits = (value ? m_words[word] : ~m_words[word]) & (~std::uint64_t{0} << (from % 64));
    while (bits == 0) {
        if (++word == m_words.size())
            return m_size;
        bits = value ? m_words[word] : ~m_words[word];
    }
    const std::size_t at = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
    return at < m_size ? at : m_size; // the clear bits past the size are no false flags
}

} // namespace korvo::game::logic
