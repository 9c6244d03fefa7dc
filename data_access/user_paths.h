#pragma once
// The program's file locations: the executable's folder, the per-user folder under
// the user's application-data folder ($XDG_DATA_HOME or ~/.local/share), and the
// language-specific form of data paths. Set up once on the main thread at start-up.
//
//   korvo::engine::set_root_path("Company/Product/publisher");
//   korvo::engine::user_path("config.xml");   // ~/.local/share/Company/Product/publisher/config.xml
#include <string>
#include <string_view>

namespace korvo::engine {

// Stores the per-user sub-folder and computes the paths (only the first computation
// counts: a later root changes root() but not the product path).
void set_root_path(const std::string& root);
// Computes the paths once per process; creates the product folder.
void init_paths();

// The executable's folder with its trailing "/".
const std::string& process_path();
// The application-data folder followed by "/".
const std::string& system_user_path();
// The application-data folder, the root and "/"; empty when there was no root.
const std::string& product_path();

// The product path + name; the process path + name when there is no product path.
std::string user_path(std::string_view name);

// The language form of a data path: "data/gui/cursor.png" with the language "en"
// gives "data/en/gui/cursor.png" (a "data" of the program's own folder is skipped).
std::string resource_local_path(std::string_view path, std::string_view language);

std::string path_file(std::string_view path);
std::string path_dir(std::string_view path);
std::string path_stem(std::string_view path);

// Forgets the computed paths (tests only).
void reset_paths_for_test();

} // namespace korvo::engine
