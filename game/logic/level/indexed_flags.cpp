#include "game/logic/level/indexed_flags.h"

namespace korvo::game::lib {

void IndexedFlags::resize(std::size_t count, bool value)
{
    const std::size_t old = m_flags.size();
    if (count < old) {
        for (std::size_t i = count; i < old; ++i) {
            m_true.erase(static_cast<int>(i));
            m_false.erase(static_cast<int>(i));
        }
        m_flags.resize(count);
        return;
    }
    m_flags.resize(count, value);
    Indices& target = value ? m_true : m_false;
    for (std::size_t i = old; i < count; ++i)
        target.insert(target.end(), static_cast<int>(i));
}

void IndexedFlags::set(std::size_t index, bool value)
{
    if (index >= m_flags.size() || m_flags[index] == value)
        return;
    m_flags[index] = value;
    const int i = static_cast<int>(index);
    (value ? m_false : m_true).erase(i);
    (value ? m_true : m_false).insert(i);
}

} // namespace korvo::game::lib
