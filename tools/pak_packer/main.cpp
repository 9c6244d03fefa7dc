// pak_packer OUTPUT.pak FOLDER [PREFIX]
// Packs every file below FOLDER into a pak archive, each named PREFIX followed by its
// path below FOLDER, e.g. "pak_packer main.pak build/data data/" names "data/x.xml".
#include <cstdio>
#include <string>
#include <vector>

#include "pak_writer.h"

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: pak_packer OUTPUT.pak FOLDER [PREFIX]\n");
        return 2;
    }
    std::vector<paklib::tools::PakInput> files;
    std::string error;
    std::string prefix = argc == 4 ? argv[3] : "";
    if (!prefix.empty() && prefix.back() != '/' && prefix.back() != '\\')
        prefix += '/';
    if (!paklib::tools::collect_folder(argv[2], prefix, files, error) ||
        !paklib::tools::write_pak(argv[1], files, error)) {
        std::fprintf(stderr, "pak_packer: %s\n", error.c_str());
        return 1;
    }
    std::printf("%zu files packed into %s\n", files.size(), argv[1]);
    return 0;
}
