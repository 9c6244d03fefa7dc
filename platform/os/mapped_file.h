#pragma once
// A whole file mapped read-only into memory, for archives that are read in place.
#include <cstddef>
#include <string>

namespace platform {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // False when the file cannot be opened or mapped; an empty file maps to no bytes
    // and still answers true.
    bool open(const std::string& path);
    void close();

    bool is_open() const { return m_open; }
    const unsigned char* data() const { return m_data; }
    std::size_t size() const { return m_size; }

    // Lets go of the memory holding bytes [offset, offset + size) once they have been
    // read: the mapping stays valid, and a later read brings the same bytes back from
    // the file (the system keeps them cached). The system may have mapped a whole
    // block of the file around a byte read (up to 2 MB), so every such block the
    // range touches goes, neighbours included.
    void release(std::size_t offset, std::size_t size) const;

private:
    const unsigned char* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_open = false;
};

} // namespace platform
