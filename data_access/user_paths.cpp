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

const std::string& root_path() { return paths().root; }

void init_paths()
{
    Paths& p = paths();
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

std::string resource_local_path(std::string_view path, std::string_view language)
{
    ProfileScope scope("resource_local_path");
    const std::string process = lower(process_path());
    const std::string text = lower(path);
    std::size_t m = text.find("data");
    if (m != 0) {
        std::size_t t = process.rfind("data");
        if (t != std::string::npos) {
            std::size_t after = text.find("data", t + 4);
            m = after == std::string::npos ? 0 : after;
        } else if (m == std::string::npos) {
            m = 0;
        }
    }
    const std::string rest = m + 4 <= text.size() ? text.substr(m + 4) : std::string();
    if (!paths().local_resource_root.empty())
        return paths().local_resource_root + rest;
    return "data/" + std::string(language) + rest;
}

std::string path_file(std::string_view path)
{
    std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string path_dir(std::string_view path)
{
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string path_stem(std::string_view path)
{
    std::string file = path_file(path);
    std::size_t dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

void reset_paths_for_test() { paths() = Paths{}; }

} // namespace korvo::engine
