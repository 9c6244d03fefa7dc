#pragma once
// Opening links in the user's browser.
//
// Only web links are ever opened: "http://" or "https://" (any case) followed by
// a host, without spaces or control characters. They are handed to `xdg-open` as
// one argument of an argument vector (no shell ever sees them). Anything else,
// other schemes ("file:", "javascript:" ...), programs and documents, is
// refused and logged; nothing is ever executed.
#include <functional>
#include <string>
#include <vector>

namespace platform::os {

// Whether open_link() would accept the text.
bool is_web_link(const std::string& url);

// Opens a web link without waiting for the browser. False when the link is
// refused or the opener cannot be started (both logged).
bool open_link(const std::string& url);

// Opens what a Windows program would hand to the shell: a web link, or an
// Internet shortcut file (".url", an INI text whose [InternetShortcut] section
// has "URL=") whose link is a web link. Programs and every other file are refused.
bool shell_open(const std::string& target);

// The link of an Internet shortcut file, empty when it has none or cannot be read.
std::string shortcut_link(const std::string& path);

// Tests replace the launcher to see the argument vector instead of starting a
// browser; null restores the real one (fork and exec of xdg-open from PATH).
using LinkLauncher = std::function<bool(const std::vector<std::string>& argv)>;
void set_link_launcher(LinkLauncher launcher);

} // namespace platform::os
