// The reference start-up of the showcase benchmark in a process of its own: a program
// that links only what a window decoding and drawing images needs (SDL, the GL loader,
// the image decoders and the pak reader), started by the benchmark with the pak, the
// table of images and the side to measure in its variables. It answers the benchmark's
// "name=value" fields: the wall time from its spawning to its first frame, the processor
// time by then, its resident memory and its peak so far with the window open and the
// images held, and the bytes of those images decoded.
#include "reference_window.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main()
{
    using namespace korvo::bench::showcase;
    const char* side = std::getenv("KORVO_BENCH_SHOWCASE_RESIDENT");
    const char* pak = std::getenv("KORVO_BENCH_SHOWCASE_PAK");
    const char* table = std::getenv("KORVO_BENCH_SHOWCASE_REFERENCE");
    if (!side || !pak || !table) {
        std::fprintf(stderr, "started without its variables: run by bench_showcase only\n");
        return 2;
    }
    std::vector<ImageLib::ImagePtr> held;
    // Measured with its window open, as the showcase is.
    const auto at_first_frame = [&held] {
        print_startup_times("KORVO_BENCH_SHOWCASE_SPAWNED_NS");
        std::printf("resident_MB=%f\npeak_MB=%f\nimages_MB=%f\n", resident_mb(), status_mb("VmHWM:"),
                    decoded_mb(held));
        std::fflush(stdout);
        print_resident_owners();
    };
    return reference_start_up(pak, read_reference(table), held, at_first_frame, 0,
                              std::string(side) == "reference drawn")
               ? 0
               : 1;
}
