#include "game/logic/level/indexed_flags.h"

#include <bit>

namespace korvo::game::lib {

void IndexedFlags::resize(std::size_t count, bool value)
{
    if (count < m_size) {
        for (std::size_t i = count; i < m_size; ++i)
            set(i, false); // keeps the true count and leaves the bits past the size clear
        m_size = count;
        m_words.resize((count + 63) / 64);
        return;
    }
    const std::size_t old = m_size;
    m_words.resize((count + 63) / 64, 0);
    m_size = count;
    if (!value)
        return;
    std::size_t i = old;
    for (; i < count && i % 64 != 0; ++i)
        m_words[i / 64] |= std::uint64_t{1} << (i % 64);
    for (; i + 64 <= count; i += 64)
        m_words[i / 64] = ~std::uint64_t{0};
    for (; i < count; ++i)
        m_words[i / 64] |= std::uint64_t{1} << (i % 64);
    m_true += count - old;
}

void IndexedFlags::set(std::size_t index, bool value)
{
    if (index >= m_size || get(index) == value)
        return;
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

} // namespace korvo::game::lib
