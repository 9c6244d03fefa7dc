#pragma once
// Media found by path: whether a file of a name exists with any extension (in the
// mounted pak or on disk), the numbered variants of a sound name, and the parts of a
// path split at its last separator ("\\" or "/") and its file name's last ".".
#include <string>
#include <string_view>
#include <vector>

namespace korvo::game::lib {

// Whether the thing asked for must exist (its absence is logged) or is only probed.
enum CheckType : int { no_check = 0, check_existance = 1 };

bool file_with_any_ext_exists(const std::string& path);

// The variants of a sound name, without extensions: the name itself when a file of it
// exists, then name_0, name_1 and so on up to the first number without a file.
std::vector<std::string> play_sound_rand_files_existent(const std::string& name);

// For "data/gui/coin_big.png": "coin_big.png", ".png", "data/gui/" and "coin_big".
std::string file_name(std::string_view path);
std::string file_extension(std::string_view path);
std::string file_folder(std::string_view path);
std::string file_stem(std::string_view path);

} // namespace korvo::game::lib
