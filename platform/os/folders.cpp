#include "platform/os/folders.h"

#include "platform/os/paths.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace platform::os {
namespace {

std::string home_folder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

std::string strip_slash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// An absolute XDG base folder from the environment, else home + fallback.
std::string base_folder(const char* variable, const char* fallback)
{
    if (const char* value = std::getenv(variable); value && value[0] == '/')
        return strip_slash(value);
    const std::string home = home_folder();
    return home.empty() ? std::string() : home + fallback;
}

// The user folder of the given name (e.g. "XDG_DOCUMENTS_DIR") from
// user-dirs.dirs: lines of NAME="$HOME/Folder" or NAME="/absolute/folder".
std::string user_dir(const char* name, const char* fallback)
{
    const std::string home = home_folder();
    const std::string config = base_folder("XDG_CONFIG_HOME", "/.config");
    if (!config.empty()) {
        std::ifstream in(config + "/user-dirs.dirs");
        std::string line;
        const std::string prefix = std::string(name) + "=\"";
        while (std::getline(in, line)) {
            if (line.compare(0, prefix.size(), prefix) != 0 || line.back() != '"')
                continue;
            std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
            if (value.compare(0, 5, "$HOME") == 0 && !home.empty())
                value = home + value.substr(5);
            if (!value.empty() && value[0] == '/')
                return strip_slash(value);
        }
    }
    return home.empty() ? std::string() : home + fallback;
}

} // namespace

std::string special_folder(SpecialFolder folder)
{
    switch (folder) {
    case SpecialFolder::app_data:
    case SpecialFolder::local_app_data:
    case SpecialFolder::common_app_data: return platform::app_data_folder();
    case SpecialFolder::config: return base_folder("XDG_CONFIG_HOME", "/.config");
    case SpecialFolder::cache: return base_folder("XDG_CACHE_HOME", "/.cache");
    case SpecialFolder::home: return home_folder();
    case SpecialFolder::desktop: return user_dir("XDG_DESKTOP_DIR", "/Desktop");
    case SpecialFolder::documents: return user_dir("XDG_DOCUMENTS_DIR", "/Documents");
    case SpecialFolder::pictures: return user_dir("XDG_PICTURES_DIR", "/Pictures");
    case SpecialFolder::music: return user_dir("XDG_MUSIC_DIR", "/Music");
    case SpecialFolder::videos: return user_dir("XDG_VIDEOS_DIR", "/Videos");
    }
    return {};
}

} // namespace platform::os
