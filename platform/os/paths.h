#pragma once
// The folders a program needs to find itself and its per-user data.
#include <string>

namespace platform {

// Full path of the running executable; empty when it cannot be had.
std::string executable_path();

// The per-user application-data folder: $XDG_DATA_HOME, or ~/.local/share.
// Empty when neither the variable nor a home folder is known. No trailing '/'.
std::string app_data_folder();

// The folder for temporary files: $TMPDIR, or /tmp. No trailing '/'.
std::string temp_folder();

// Creates one folder (not its parents). True only when it was created by this call.
bool create_folder(const std::string& path);

} // namespace platform
