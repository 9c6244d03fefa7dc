#pragma once
// The session's statistics file, "saves/stats.dat" below the per-user folder: an
// object stream whose body is the application's version byte (0) and the session's
// statistics (docs/formats/stats-dat.md). It is written through a temporary file that
// is flushed and renamed into place, so a failed write or a kill leaves the old file
// or the new one whole; a file that cannot be read is logged and kept aside, never
// overwritten by the next save.
#include <string>

namespace korvo::game::core {
class Session;
}

namespace korvo::game::shell {

// False (logged) when the file could not be written; the old file is then untouched.
bool save_stats(const core::Session& session, const std::string& path);
// A missing file answers true and leaves the session as it was. A damaged one keeps
// what was read before the damage, is renamed aside and answers false.
bool load_stats(core::Session& session, const std::string& path);

} // namespace korvo::game::shell
