// Data sources of the playback kit.
#include "platform/theora/theora_data_source.h"

#include <algorithm>
#include <cstring>

namespace platform::theora {

TheoraMemoryDataSource::TheoraMemoryDataSource(std::vector<uint8_t> bytes, std::string name)
    : m_bytes(std::move(bytes)), m_name(std::move(name))
{
}

// Returns the bytes copied and advances the position by them: with 10 bytes held and position 8, a
// request for 5 gives 2, the next 0.
int TheoraMemoryDataSource::read(void* buffer, int count)
{
    if (count <= 0 || m_position >= m_bytes.size())
        return 0;
    const std::size_t n = std::min<std::size_t>(std::size_t(count), m_bytes.size() - m_position);
    std::memcpy(buffer, m_bytes.data() + m_position, n);
    m_position += n;
    return int(n);
}

// Clamping to the size makes a seek past the end land there, where read() gives 0.
void TheoraMemoryDataSource::seek(uint64_t byte_offset) { m_position = std::min<uint64_t>(byte_offset, m_bytes.size()); }

} // namespace platform::theora
