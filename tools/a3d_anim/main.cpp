// a3d_anim SOURCE.xml OUTPUT.a3d: writes a scene animation file from its description.
#include <fstream>
#include <iostream>
#include <sstream>

#include "a3d_source.h"
#include "engine/a3d/scene.h"

// Exit status 2 means wrong usage, 1 a source or output that failed, and 0 that everything was
// written.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: a3d_anim SOURCE.xml OUTPUT.a3d\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    // The whole description is accepted before the output is opened, so a mistake in it leaves an
    // existing output file as it was.
    auto animation = korvo::tools::animation_from_source(text.str(), error);
    if (!animation) {
        std::cerr << argv[1] << ": " << error << "\n";
        return 1;
    }
    if (!korvo::tools::write_animation_file(*animation, argv[2])) {
        std::cerr << argv[2] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
