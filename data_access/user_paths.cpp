/*
 * Works out the program's folders once, keeps them in one shared static, and rewrites data paths
 * into their language form. The path getters and user_path run the computation on demand, so the
 * root has to be set before the first of them is called; otherwise the product path stays empty
 * and user_path falls back to the program's folder. Nothing here takes a lock.
 */
#include "data_access/user_paths.h"

#include "k/io/file.h"
#include "k/log.h"
#include "k/profiler.h"
#include "platform/os/paths.h"

#include <algorithm>

namespace korvo::engine {

namespace {

struct Paths {
    std::string root;
    std::string process;
    std::string system_user;
    std::string product;
    std::string local_resource_root;
};

// Built on first use, so it is ready even for callers that run during static initialisation.
Paths& paths()
{
    static Paths p;
    return p;
}

LogChannel& path_log()
{
    static LogChannel channel("EngineWrapper.PathManager", log_kind_info);
    return channel;
}

std::string lower(std::string_view text) { return to_lower_copy(text); }

} // namespace

void set_root_path(const std::string& root)
{
    paths().root = root;
    init_paths();
}

void init_paths()
{
    Paths& p = paths();
    // The process path doubles as the "already computed" mark: it is never empty afterwards, since
    // a name without a separator gives "./".
    if (!p.process.empty())
        return;
    std::string exe = platform::executable_path();
    std::size_t slash = exe.find_last_of("/\\");
    p.process = slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
    p.system_user = platform::app_data_folder() + "/";
    if (!p.root.empty()) {
        p.product = p.system_user + p.root;
        if (p.product.back() != '/')
            p.product += '/';
        // The path ends in "/" by now, so "x" is a file name inside the product folder and not
        // part of the folder's own name.
        create_directories_for(p.product + "x");
    }
    path_log().entry() << "Postfix: " << p.root << std::endl;
    path_log().entry() << "Process path: " << p.process << std::endl;
    path_log().entry() << "System's user path: " << p.system_user << std::endl;
    path_log().entry() << "System's product path: " << p.product << std::endl;
}

const std::string& process_path()
{
    init_paths();
    return paths().process;
}
const std::string& system_user_path()
{
    init_paths();
    return paths().system_user;
}
const std::string& product_path()
{
    init_paths();
    return paths().product;
}

std::string user_path(std::string_view name)
{
    init_paths();
    const Paths& p = paths();
    return (p.product.empty() ? p.process : p.product) + std::string(name);
}

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Where the folder "data" (any case) begins in the lower-cased path: a whole path part
// followed by a separator, looked for after the program's folder when the path lies in
// it. npos when the path names no data folder.
std::size_t data_folder_at(const std::string& text)
{
    const std::string process = lower(process_path());
    // Skipping the program's folder keeps a "data" in its own path from matching: with
    // "/data/game/" as that folder, "/data/game/data/gui/a.png" is searched from 11, not 0.
    std::size_t from = !process.empty() && text.compare(0, process.size(), process) == 0 ? process.size() : 0;
    for (std::size_t at = text.find("data", from); at != std::string::npos; at = text.find("data", at + 1)) {
        // Position "from" is either the start of the text or just after the program folder's
        // separator, so it begins a part. "metadata/" fails this test, and "database/" or a final
        // "data" fails the next one.
        const bool starts_part = at == from || (at > 0 && is_separator(text[at - 1]));
        if (starts_part && at + 4 < text.size() && is_separator(text[at + 4]))
            return at;
    }
    return std::string::npos;
}

} // namespace

std::string resource_local_path(std::string_view path, std::string_view language)
{
    ProfileScope scope("resource_local_path");
    const std::string text = lower(path);
    const std::size_t at = data_folder_at(text);
    if (at == std::string::npos)
        return std::string(path);
    // Everything before the data folder is dropped and the rest stays lower-cased:
    // "C:/Game/Data/GUI/A.png" with "en" gives "data/en/gui/a.png". A path without a data folder
    // was returned above with its case unchanged.
    const std::string rest = text.substr(at + 4);
    if (!paths().local_resource_root.empty())
        return paths().local_resource_root + rest;
    return "data/" + std::string(language) + rest;
}

std::string path_file(std::string_view path)
{
    std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The separator is kept, so path_dir followed by path_file gives the whole path back.
std::string path_dir(std::string_view path)
{
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// Only the last extension goes, and dots in folder names do not count: "v1.2/cat.tar.gz" gives
// "cat.tar", "v1.2/cat" gives "cat", and ".config" gives an empty stem.
std::string path_stem(std::string_view path)
{
    std::string file = path_file(path);
    std::size_t dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

// Clearing the process path makes the next getter compute again. References the getters handed out
// stay valid but read as empty until then.
void reset_paths_for_test() { paths() = Paths{}; }

} // namespace korvo::engine
