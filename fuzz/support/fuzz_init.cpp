// Linked into the libFuzzer programs only. With KORVO_FUZZ_WRITE_SEEDS=<folder> the
// program writes its seeds there and exits, so scripts/fuzz.sh can start from them.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/support/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    korvo::fuzz::init_once();
    const char* out = std::getenv("KORVO_FUZZ_WRITE_SEEDS");
    if (!out || !*out)
        return 0;
    namespace fs = std::filesystem;
    fs::create_directories(out);
    std::size_t index = 0;
    korvo::fuzz::Seeds seeds([&](const std::string& name, std::string_view bytes) {
        std::string file = std::to_string(index++) + "-" + name;
        std::ofstream(fs::path(out) / file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    });
    fuzz_seeds(seeds);
    std::printf("wrote %zu seeds to %s\n", seeds.count(), out);
    std::exit(0);
}
