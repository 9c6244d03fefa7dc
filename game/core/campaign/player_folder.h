#pragma once
// The player's save folder: its name is made by the system (32 characters of 0-9 and
// A-F, "S" appended in the second game mode) and is the only part of the path that
// comes from the profiles file, so it is checked before the folder is used or removed.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvo::game::core {

// The name of a new folder from the 16 bytes of a GUID (memory order): per byte the
// digit of the low four bits, then of the high four bits, digits "1234567890ABCDEF".
std::string save_folder_id_from_guid(const std::array<std::uint8_t, 16>& bytes);
std::string new_save_folder_id();

// 32 characters of 0-9 and A-F, optionally followed by one "S".
bool is_save_folder_name(std::string_view name);

// Removes saves_root + "/" + name with everything in it. A name of any other form is
// refused (logged), and so is a folder that resolves outside saves_root. Answers
// whether the folder is gone (a missing folder counts as gone).
bool remove_player_folder(const std::string& saves_root, std::string_view name);

} // namespace korvo::game::core
