#pragma once
// Special folders of the user, found the XDG way. Application data (roaming or
// local) is the base library's per-user folder, platform::app_data_folder();
// the user's own folders come from $XDG_CONFIG_HOME/user-dirs.dirs, with the
// usual defaults under the home folder. Results have no trailing '/'; empty when
// no home folder is known.
#include <string>

namespace platform::os {

enum class SpecialFolder {
    app_data,          // roaming application data: $XDG_DATA_HOME or ~/.local/share
    local_app_data,    // the same folder: Linux keeps no separate machine-local copy
    common_app_data,   // data shared by all users; per-user here, since games run unprivileged
    config,            // $XDG_CONFIG_HOME or ~/.config
    cache,             // $XDG_CACHE_HOME or ~/.cache
    home,
    desktop,           // XDG_DESKTOP_DIR or ~/Desktop
    documents,         // XDG_DOCUMENTS_DIR or ~/Documents
    pictures,          // XDG_PICTURES_DIR or ~/Pictures
    music,             // XDG_MUSIC_DIR or ~/Music
    videos,            // XDG_VIDEOS_DIR or ~/Videos
};

std::string special_folder(SpecialFolder folder);

} // namespace platform::os
