// video_clip: writes a short demo clip rendered by the tool itself.
//
//   video_clip OUT.ivf [--size WxH] [--frames N] [--fps F] [--alpha]
//   video_clip OUT.ogv [--size WxH] [--frames N] [--fps F]
//
// An IVF clip is VP8; --alpha also writes its alpha companion "_OUT.ivf" beside it.
#include "video_clip_writer.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: video_clip OUT.ivf|OUT.ogv [--size WxH] [--frames N] [--fps F] [--alpha]\n");
        return 2;
    }
    const std::string out = argv[1];
    int width = 64, height = 48, frames = 25, fps = 25;
    bool alpha = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--alpha")
            alpha = true;
        else if (a == "--size" && i + 1 < argc && std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2)
            ++i;
        else if (a == "--frames" && i + 1 < argc)
            frames = std::atoi(argv[++i]);
        else if (a == "--fps" && i + 1 < argc)
            fps = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "video_clip: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    if (width < 2 || height < 2 || width > 4096 || height > 4096 || frames < 1 || frames > 10000 || fps < 1 ||
        fps > 240) {
        std::fprintf(stderr, "video_clip: size 2..4096, frames 1..10000, fps 1..240\n");
        return 2;
    }
    const auto pictures = video_clip::demo_frames(width, height, frames);
    const bool ogv = out.size() > 4 && out.compare(out.size() - 4, 4, ".ogv") == 0;
    const bool ok = ogv ? video_clip::write_theora_clip(out, pictures, fps)
                        : video_clip::write_vp8_clip(out, pictures, fps, alpha);
    return ok ? 0 : 1;
}
