// The folder search of the log for files of the file layer (crash dumps and the like).
#include "k/io/file.h"
#include "k/log_file.h"

namespace korvo {

bool open_in_folders(AbstractFile& file, const std::string& path, int mode)
{
    if (file.is_open())
        return false;
    std::ios_base::openmode search_mode{};
    if (mode & open_mode::in)
        search_mode |= std::ios_base::in;
    if (mode & open_mode::out)
        search_mode |= std::ios_base::out;
    if (mode & open_mode::app)
        search_mode |= std::ios_base::app;
    if (mode & open_mode::trunc)
        search_mode |= std::ios_base::trunc;
    if (mode & open_mode::binary)
        search_mode |= std::ios_base::binary;
    return open_in_folders(path, search_mode, [&](const std::string& full) { return file.open(full, mode); });
}

} // namespace korvo
