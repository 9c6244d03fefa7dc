#pragma once
// Watches one file on disk for changes of its last-write time and calls back when it
// changed. A file that is removed reads as time 0, which counts as a change once; a file
// made again later counts again. Files inside the pak archive have no disk time (0) and
// never change, even when a file of the same name lies on disk (reads take the archive's).
//
//   fw::FileWatcher watcher;
//   watcher.set_callback([this] { reload(); });
//   watcher.set_path("data/gui/button.png");
//   ... watcher.check(); // from a developer key: reloads when the file changed
#include <cstdint>
#include <functional>
#include <string>

namespace fw {

class FileWatcher {
public:
    void set_callback(std::function<void()> callback) { m_callback = std::move(callback); }
    // Stores the path and, when it is not empty, records its current last-write time.
    void set_path(const std::string& path);
    const std::string& path() const { return m_path; }
    std::int64_t last_write() const { return m_last_write; }
    // With a path, calls back once per change of the file's last-write time.
    void check();

private:
    std::function<void()> m_callback;
    std::string m_path;
    std::int64_t m_last_write = 0;
    bool m_in_pak = false;
};

} // namespace fw
