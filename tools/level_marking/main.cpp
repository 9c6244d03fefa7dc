// level_marking: writes a level marking file from its readable source.
//
//   level_marking SOURCE.xml OUTPUT.dat
//
// The source format is docs/formats/level-marking-source.md; the output is the marking
// file the game reads (docs/formats/level-marking.md), written to a temporary file and
// renamed into place.
#include <cstdio>
#include <string>

#include "k/io/file.h"
#include "marking_source.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: level_marking SOURCE.xml OUTPUT.dat\n");
        return 2;
    }
    korvo::game::logic::LevelMarkingData data;
    std::string error;
    if (!korvo::tools::read_marking_source(argv[1], data, error)) {
        std::fprintf(stderr, "level_marking: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::string bytes;
    try {
        bytes = korvo::tools::marking_file_bytes(data);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "level_marking: cannot make the marking: %s\n", e.what());
        return 1;
    }
    if (!korvo::write_file_atomic(argv[2], bytes)) {
        std::fprintf(stderr, "level_marking: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("level_marking: %s: %zu places, %zu dynamic objects\n", argv[2], data.places().size(),
                data.dyn_objs().size());
    return 0;
}
