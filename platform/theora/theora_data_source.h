#pragma once
// Where a Theora clip's bytes come from. The worker thread reads a clip's source, so a
// source is used by one thread at a time but not always the thread that made it.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::theora {

class TheoraDataSource {
public:
    virtual ~TheoraDataSource() = default;
    // Up to count bytes; fewer (0) at the end.
    virtual int read(void* buffer, int count) = 0;
    // The name for messages.
    virtual std::string repr() = 0;
    virtual void seek(uint64_t byte_offset) = 0; // from the start
    virtual uint64_t size() = 0;
    virtual uint64_t tell() = 0;
};

// A clip held in memory (tests, fuzzing, clips already read).
class TheoraMemoryDataSource : public TheoraDataSource {
public:
    TheoraMemoryDataSource(std::vector<uint8_t> bytes, std::string name);
    int read(void* buffer, int count) override;
    std::string repr() override { return m_name; }
    void seek(uint64_t byte_offset) override;
    uint64_t size() override { return m_bytes.size(); }
    uint64_t tell() override { return m_position; }

private:
    std::vector<uint8_t> m_bytes;
    std::string m_name;
    uint64_t m_position = 0;
};

} // namespace platform::theora
