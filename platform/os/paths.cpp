/*
 * Works out the program's own path and its data and temporary folders from /proc, the environment
 * and the user database. Environment values count only when absolute, and folders that cannot be
 * determined come back as empty strings.
 */
#include "platform/os/paths.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// A lone "/" is kept, while "/tmp//" becomes "/tmp".
std::string without_trailing_slash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Only absolute values count: a relative XDG or TMPDIR value is meaningless here.
std::string absolute_env(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return {};
    return without_trailing_slash(value);
}

std::string home_folder()
{
    std::string home = absolute_env("HOME");
    if (!home.empty())
        return home;
    // Without a usable HOME the user database is asked. Its record lives in storage that later
    // calls may overwrite, so the folder is copied out at once.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return without_trailing_slash(pw->pw_dir);
    return {};
}

} // namespace

std::string executable_path()
{
    std::vector<char> buffer(1024);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        // readlink cuts a long path silently and adds no terminator. A completely filled buffer
        // may therefore hold a cut path, and the read is repeated with twice the room, up to 65536
        // bytes.
        if (static_cast<std::size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        if (buffer.size() >= 65536)
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::string app_data_folder()
{
    std::string data = absolute_env("XDG_DATA_HOME");
    if (!data.empty())
        return data;
    const std::string home = home_folder();
    return home.empty() ? std::string() : home + "/.local/share";
}

std::string temp_folder()
{
    std::string tmp = absolute_env("TMPDIR");
    return tmp.empty() ? std::string("/tmp") : tmp;
}

// A folder that already exists gives false, as mkdir then fails. The process umask can narrow the
// mode further.
bool create_folder(const std::string& path)
{
    return !path.empty() && mkdir(path.c_str(), 0755) == 0;
}

} // namespace platform
