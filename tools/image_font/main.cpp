// image_font FACE POINTS OUT_STEM: writes OUT_STEM.txt and OUT_STEM.png (characters 32 to 126
// and the game's further characters: Latin-1, Cyrillic and their punctuation) from an
// installed face, e.g. "DejaVu Sans".
#include "image_font_writer.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: image_font FACE POINTS OUT_STEM\n");
        return 2;
    }
    const std::string stem = argv[3];
    const std::size_t slash = stem.find_last_of('/');
    const std::string sheet_file = (slash == std::string::npos ? stem : stem.substr(slash + 1)) + ".png";
    auto font = korvo::tools::image_font::make_image_font(argv[1], std::atoi(argv[2]), u' ', u'~', sheet_file,
                                                         korvo::tools::image_font::game_extra_characters());
    if (!korvo::tools::image_font::write_image_font(font, stem + ".txt", stem + ".png")) {
        std::fprintf(stderr, "image_font: cannot make or write the font\n");
        return 1;
    }
    return 0;
}
