#include "framework/file_watcher.h"

#include "k/io/file.h"

namespace fw {

void FileWatcher::set_path(const std::string& path)
{
    m_path = path;
    m_last_write = path.empty() ? 0 : korvo::file_write_time(path);
}

void FileWatcher::check()
{
    if (m_path.empty())
        return;
    const std::int64_t now = korvo::file_write_time(m_path);
    if (now == m_last_write)
        return;
    m_last_write = now;
    if (m_callback)
        m_callback();
}

} // namespace fw
