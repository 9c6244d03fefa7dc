/*
 * Hands web links to xdg-open and refuses other targets. shell_open() sorts its target into a
 * link, a ".url" file or a refusal, and both accepted kinds go on to open_link(), which checks the
 * link itself before building the argument vector. The vector then goes to the launcher stored by
 * set_link_launcher() or, when none is set, to spawn_detached(). That launcher is the only mutable
 * state shared between calls, and a mutex guards it.
 */
#include "platform/os/shell.h"

#include "platform/os/log_sink.h"

#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace platform::os {
namespace {

constexpr const char* k_channel = "platform.os";
constexpr size_t k_max_link = 4096;
// In bytes: a file of exactly 65536 still passes, one more byte is refused.
constexpr std::streamoff k_max_shortcut = 64 * 1024;

std::mutex g_launcher_mutex;
LinkLauncher g_launcher;

bool starts_with_nocase(const std::string& text, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

// Runs in the parent before any fork, so a missing program can be logged by name. Empty and
// relative PATH entries are skipped, which keeps the current folder out of the search.
std::string find_in_path(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // With "/a:/b" start goes 0, 3, 6, and 6 is past the size of 5, so the loop ends after the
    // last folder.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty() && folder[0] == '/') {
            const std::string candidate = folder + "/" + program;
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

// Starts the opener detached: the child forks the program and leaves at once,
// so the program is never our child and leaves no zombie.
bool spawn_detached(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return false;
    const std::string program = find_in_path(argv[0].c_str());
    if (program.empty()) {
        log(LogLevel::error, k_channel, "cannot open a link: \"%s\" is not installed", argv[0].c_str());
        return false;
    }
    // The pointers refer to the strings in argv, which outlive the call. The array is built before
    // fork() because a child of a threaded process should not allocate: another thread may have
    // held the heap lock.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        log(LogLevel::error, k_channel, "cannot open a link: fork failed: %s", std::strerror(errno));
        return false;
    }
    if (child == 0) {
        // A session of its own detaches the opener from our terminal and its signals.
        setsid();
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            const int null_fd = open("/dev/null", O_RDWR);
            if (null_fd >= 0) {
                dup2(null_fd, 0);
                dup2(null_fd, 1);
                // If descriptor 0 or 1 was closed, open() may have returned that very number, and
                // closing it would undo the redirection.
                if (null_fd > 2)
                    close(null_fd);
            }
            execv(program.c_str(), args.data());
            // _exit() skips exit handlers and stdio buffers, which are copies of the parent's and
            // must not run or be flushed twice.
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    // The wait is short, since the child leaves right after its own fork; a signal may interrupt
    // it, hence the retry. The status tells only whether that second fork worked.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        log(LogLevel::error, k_channel, "cannot open a link: the opener could not be started");
        return false;
    }
    return true;
}

} // namespace

bool is_web_link(const std::string& url)
{
    size_t host = 0;
    if (starts_with_nocase(url, "http://"))
        host = 7;
    else if (starts_with_nocase(url, "https://"))
        host = 8;
    else
        return false;
    if (url.size() > k_max_link || url.size() <= host || url[host] == '/' || url[host] == '?' || url[host] == '#')
        return false;
    // The unsigned type matters: as signed char, UTF-8 bytes from 0x80 up would be negative and
    // fall under the 0x20 test.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

bool open_link(const std::string& url)
{
    if (!is_web_link(url)) {
        log(LogLevel::error, k_channel, "refused to open \"%.200s\": only http and https links are opened",
            url.c_str());
        return false;
    }
    log(LogLevel::info, k_channel, "opening the link \"%s\"", url.c_str());
    const std::vector<std::string> argv{"xdg-open", url};
    LinkLauncher launcher;
    {
        // The launcher is copied under the lock and called outside it, so it may itself call
        // set_link_launcher() without a deadlock.
        std::lock_guard lock(g_launcher_mutex);
        launcher = g_launcher;
    }
    return launcher ? launcher(argv) : spawn_detached(argv);
}

std::string shortcut_link(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    in.seekg(0, std::ios::end);
    if (in.tellg() > k_max_shortcut) {
        log(LogLevel::error, k_channel, "the shortcut \"%s\" is too large to be one", path.c_str());
        return {};
    }
    in.seekg(0);
    std::string line;
    bool in_section = false;
    while (std::getline(in, line)) {
        // Binary mode keeps the '\r' of CRLF files; left on, it would make is_web_link() refuse
        // the link as holding a control character.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Any other section header switches the flag off again, so a "URL=" outside
        // [InternetShortcut] is ignored. The first one inside wins.
        if (!line.empty() && line[0] == '[') {
            in_section = starts_with_nocase(line, "[InternetShortcut]");
            continue;
        }
        if (in_section && starts_with_nocase(line, "URL="))
            return line.substr(4);
    }
    return {};
}

bool shell_open(const std::string& target)
{
    if (is_web_link(target))
        return open_link(target);
    struct stat info {};
    const bool is_file = stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    // The size test keeps the pointer arithmetic within the string and demands a character before
    // the extension.
    const bool shortcut = target.size() > 4 && strcasecmp(target.c_str() + target.size() - 4, ".url") == 0;
    if (is_file && shortcut) {
        const std::string link = shortcut_link(target);
        // An empty result from shortcut_link() is refused here too, with the shortcut's path in
        // the log.
        if (!is_web_link(link)) {
            log(LogLevel::error, k_channel, "refused to open the shortcut \"%s\": its link \"%.200s\" is not a "
                "web link", target.c_str(), link.c_str());
            return false;
        }
        return open_link(link);
    }
    log(LogLevel::error, k_channel, "refused to open \"%.200s\": only web links and Internet shortcuts are opened",
        target.c_str());
    return false;
}

void set_link_launcher(LinkLauncher launcher)
{
    std::lock_guard lock(g_launcher_mutex);
    g_launcher = std::move(launcher);
}

} // namespace platform::os
