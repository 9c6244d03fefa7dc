/*
 * Looks a name up in the pak first and on disk second, and builds the list of a sound's variants
 * on that lookup. The path helpers lean on the data layer's splits; only the extension is cut
 * here.
 */
#include "game/lib/media_paths.h"

#include "data_access/pak_interface.h"
#include "data_access/user_paths.h"
#include "k/profiler.h"

namespace korvo::game::lib {

namespace {
std::size_t file_name_start(std::string_view path)
{
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string_view::npos ? 0 : separator + 1;
}
} // namespace

bool file_with_any_ext_exists(const std::string& path)
{
    ProfileScope scope("file_with_any_ext_exists()");
    if (paklib::p_AnyExtensionExists(path))
        return true;
    // A dot counts only inside the file name: in "a.b/c" the last dot is at 1, before the name's
    // start at 4, so the disk is asked for "a.b/c.*".
    const std::size_t dot = path.rfind('.');
    const bool has_extension = dot != std::string::npos && dot >= file_name_start(path);
    return paklib::p_DiskMatchExists(has_extension ? path : path + ".*");
}

std::vector<std::string> play_sound_rand_files_existent(const std::string& name)
{
    ProfileScope scope("play_sound_rand_files_existent()");
    std::vector<std::string> files;
    if (file_with_any_ext_exists(name))
        files.push_back(name);
    // The first gap ends the list: with name_0 and name_2 present, name_2 is not found.
    for (int i = 0;; ++i) {
        std::string variant = name + "_" + std::to_string(i);
        if (!file_with_any_ext_exists(variant))
            break;
        files.push_back(std::move(variant));
    }
    return files;
}

// The splits are the data layer's own, under the names the game's code uses.
std::string file_name(std::string_view path) { return engine::path_file(path); }

std::string file_extension(std::string_view path)
{
    const std::string name = engine::path_file(path);
    // Searching the bare file name keeps a folder's dot out of the result.
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string file_folder(std::string_view path) { return engine::path_dir(path); }

std::string file_stem(std::string_view path) { return engine::path_stem(path); }

} // namespace korvo::game::lib
