// resource_list OUT.xml GROUP=FOLDER[,DATA_PREFIX[,ID_PREFIX]] ...
// Writes a resource list with one group per argument: every image, sound and font
// descriptor below FOLDER, named DATA_PREFIX + its path below FOLDER.
#include "resource_list_writer.h"

#include <iostream>

// Returns 2 for a malformed command line, 1 when a folder cannot be collected or the list cannot
// be written, and 0 otherwise. The output is written after the last group is collected, so an
// earlier error leaves an existing OUT.xml alone.
int main(int argc, char** argv)
{
    using namespace korvo::tools::resource_list;
    if (argc < 3) {
        std::cerr << "usage: resource_list OUT.xml GROUP=FOLDER[,DATA_PREFIX[,ID_PREFIX]] ...\n";
        return 2;
    }
    std::vector<Group> groups;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // The first '=' splits the argument, so a folder name may contain further ones; an empty
        // group name is refused.
        const std::size_t eq = arg.find('=');
        if (eq == std::string::npos || eq == 0) {
            std::cerr << "resource_list: not GROUP=FOLDER: " << arg << "\n";
            return 2;
        }
        std::string rest = arg.substr(eq + 1), parts[3];
        // Parts left out stay empty, and the third takes all that remains: "art,data/" gives
        // "art", "data/" and "", while "a,b,c,d" gives "a", "b" and "c,d".
        for (int p = 0; p < 3; ++p) {
            const std::size_t comma = p < 2 ? rest.find(',') : std::string::npos;
            parts[p] = rest.substr(0, comma);
            rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
        }
        Group group{arg.substr(0, eq), {}};
        std::string error;
        if (!collect_group(parts[0], parts[1], parts[2], group, error)) {
            std::cerr << "resource_list: " << error << "\n";
            return 1;
        }
        groups.push_back(std::move(group));
    }
    std::string error;
    if (!write_list(argv[1], groups, error)) {
        std::cerr << "resource_list: " << error << "\n";
        return 1;
    }
    return 0;
}
