#include "platform/os/mapped_file.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

MappedFile::~MappedFile()
{
    close();
}

bool MappedFile::open(const std::string& path)
{
    close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size > 0) {
        void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map == MAP_FAILED) {
            ::close(fd);
            return false;
        }
        m_data = static_cast<const unsigned char*>(map);
    }
    // The mapping stays valid after the descriptor is closed.
    ::close(fd);
    m_size = size;
    m_open = true;
    return true;
}

void MappedFile::release(std::size_t offset, std::size_t size) const
{
    if (!m_data || size == 0 || offset >= m_size)
        return;
    // The blocks lie at multiples of their size in the file; the mapping starts at
    // the file's first byte, so they do in it too.
    constexpr std::size_t block = std::size_t(2) << 20;
    const std::size_t from = offset / block * block;
    const std::size_t end = std::min(m_size, (offset + std::min(size, m_size - offset) + block - 1) / block * block);
    // Read-only and never written, the pages hold nothing but the file's bytes:
    // dropping them loses nothing, whoever else reads there meanwhile.
    madvise(const_cast<unsigned char*>(m_data) + from, end - from, MADV_DONTNEED);
}

void MappedFile::close()
{
    if (m_data)
        munmap(const_cast<unsigned char*>(m_data), m_size);
    m_data = nullptr;
    m_size = 0;
    m_open = false;
}

} // namespace platform
