#include "framework/file_watcher.h"

#include "data_access/pak_interface.h"
#include "k/io/file.h"

namespace fw {

void FileWatcher::set_path(const std::string& path)
{
    m_path = path;
    // A file the archive holds is read from the archive, whatever lies on disk under
    // its name: the disk is not asked for its time.
    paklib::PakInterfaceBase* pak = paklib::registered_interface();
    m_in_pak = !path.empty() && pak && pak->IsInPak(path);
    m_last_write = path.empty() || m_in_pak ? 0 : korvo::file_write_time(path);
}

void FileWatcher::check()
{
    if (m_path.empty() || m_in_pak)
        return;
    const std::int64_t now = korvo::file_write_time(m_path);
    if (now == m_last_write)
        return;
    m_last_write = now;
    if (m_callback)
        m_callback();
}

} // namespace fw
