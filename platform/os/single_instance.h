#pragma once
// One running copy per user and name: a lock (flock) on a file in
// $XDG_RUNTIME_DIR (else the temporary folder). The lock goes with the process,
// so a crashed copy never blocks the next start.
#include <memory>
#include <string>

namespace platform::os {

class SingleInstance {
public:
    // name: e.g. the product name followed by "Mutex". Characters other than
    // letters, digits, '.', '-' and '_' become '_' in the lock file's name.
    explicit SingleInstance(const std::string& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this object holds the lock; false when another copy (or another
    // SingleInstance of this process with the same name) holds it, or the lock
    // file cannot be opened (logged; the caller may then run anyway).
    bool acquired() const { return m_fd >= 0; }
    bool already_running() const { return m_already_running; }
    const std::string& lock_file() const { return m_file; }

    static std::string lock_file_for(const std::string& name);

private:
    int m_fd = -1;
    bool m_already_running = false;
    std::string m_file;
};

} // namespace platform::os
