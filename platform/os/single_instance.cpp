/*
 * Takes a non-blocking exclusive flock on a per-name file in the constructor and holds it through
 * the open descriptor until the destructor runs.
 */
#include "platform/os/single_instance.h"

#include "platform/os/log_sink.h"
#include "platform/os/paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform::os {

// "My App" gives "My_App.lock", and so does "My_App": such names share one lock. A leading dot
// gets a '_' before it, so "../x" becomes "_.._x".
std::string SingleInstance::lock_file_for(const std::string& name)
{
    std::string safe;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-' || c == '_';
        safe += ok ? c : '_';
    }
    if (safe.empty() || safe[0] == '.')
        safe = "_" + safe;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = runtime && runtime[0] == '/' ? std::string(runtime) : platform::temp_folder();
    return folder + "/" + safe + ".lock";
}

SingleInstance::SingleInstance(const std::string& name) : m_file(lock_file_for(name))
{
    // O_CLOEXEC keeps a program started by this process from inheriting the descriptor, which
    // would hold the lock after we exit.
    const int fd = open(m_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        log(LogLevel::error, "platform.os", "cannot open the instance lock \"%s\": %s", m_file.c_str(),
            std::strerror(errno));
        return;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            m_already_running = true;
        else
            log(LogLevel::error, "platform.os", "cannot lock \"%s\": %s", m_file.c_str(), std::strerror(errno));
        close(fd);
        return;
    }
    m_fd = fd;
}

SingleInstance::~SingleInstance()
{
    // The file stays on disk: removing it could let two copies lock different files under one
    // path.
    if (m_fd >= 0) {
        flock(m_fd, LOCK_UN);
        close(m_fd);
    }
}

} // namespace platform::os
