/*
 * Names save folders after GUIDs and deletes such folders. A GUID from the platform becomes 32
 * characters, and a name must have that form again before remove_player_folder joins it to the
 * saves root. Deletion is reached only after the name, the root and the resolved folder have each
 * passed their check; a refusal is logged and answered with false.
 */
#include "game/core/campaign/player_folder.h"

#include "k/io/file.h"
#include "k/log.h"
#include "platform/os/guid.h"

#include <filesystem>
#include <system_error>

namespace korvo::game::core {

namespace {
LogChannel& folder_log()
{
    static LogChannel channel("game.player_folder", log_kind_warning);
    return channel;
}
} // namespace

std::string save_folder_id_from_guid(const std::array<std::uint8_t, 16>& bytes)
{
    // The digits start at '1' and '0' stands for nine, so this is not ordinary hexadecimal: the
    // byte 0x1F gives 'F' for its low half, then '2' for its high half.
    static constexpr char digits[] = "1234567890ABCDEF";
    std::string id;
    id.reserve(32);
    for (std::uint8_t b : bytes) {
        id += digits[b & 0x0F];
        id += digits[b >> 4];
    }
    return id;
}

std::string new_save_folder_id() { return save_folder_id_from_guid(platform::os::create_guid().bytes()); }

bool is_save_folder_name(std::string_view name)
{
    // Only a 33rd character may be the suffix; a 32-character name ending in S keeps it and fails
    // the digit test.
    if (name.size() == 33 && name.back() == 'S')
        name.remove_suffix(1);
    if (name.size() != 32)
        return false;
    for (char c : name)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

bool remove_player_folder(const std::string& saves_root, std::string_view name)
{
    if (!is_save_folder_name(name)) {
        folder_log().entry() << "A player folder named \"" << name
                             << "\" is not one the game makes; nothing is deleted." << std::endl;
        return false;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(fs::path(resolve_path(saves_root)), ec);
    if (ec || root.empty()) {
        folder_log().entry() << "The saves folder '" << saves_root << "' cannot be resolved; nothing is deleted."
                             << std::endl;
        return false;
    }
    const fs::path folder = root / std::string(name);
    // symlink_status looks at the link itself, so a link with no target still counts as existing
    // and goes on to the refusal instead of being answered as gone.
    if (!fs::exists(fs::symlink_status(folder, ec)))
        return true;
    // A folder that is a link, or that resolves elsewhere, is not removed: only what
    // really lies inside the saves folder may go.
    const fs::path resolved = fs::weakly_canonical(folder, ec);
    if (ec || fs::is_symlink(fs::symlink_status(folder, ec)) || resolved.parent_path() != root) {
        folder_log().entry() << "The player folder '" << folder.string()
                             << "' does not lie inside the saves folder; nothing is deleted." << std::endl;
        return false;
    }
    return remove_directory(resolved.string());
}

} // namespace korvo::game::core
