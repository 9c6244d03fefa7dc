// frame_data: writes the "_anim.dat" frame data of an image cut into a grid of equal
// frames, for animations that the game loads by path, where no resource list gives the
// image's grid.
//
//   frame_data OUTPUT_anim.dat WIDTH HEIGHT COLUMNS ROWS
//
// WIDTH and HEIGHT are the whole image's; the frames run down the first column, then
// down the next. The file is written to a temporary file and renamed into place.
#include "engine/gui/animation_data.h"
#include "k/io/file.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool positive(const char* text, int* out)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value <= 0 || value > 1 << 20)
        return false;
    *out = int(value);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int width = 0, height = 0, columns = 0, rows = 0;
    if (argc != 6 || !positive(argv[2], &width) || !positive(argv[3], &height) || !positive(argv[4], &columns) ||
        !positive(argv[5], &rows)) {
        std::fprintf(stderr, "usage: frame_data OUTPUT_anim.dat WIDTH HEIGHT COLUMNS ROWS (positive numbers)\n");
        return 2;
    }
    const korvo::engine::AnimationRegularData grid({width, height}, columns, rows);
    if (!korvo::write_file_atomic(argv[1], korvo::engine::frame_animation_bytes(grid))) {
        std::fprintf(stderr, "frame_data: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
