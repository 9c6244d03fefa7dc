// The main of a target outside the fuzz build: runs every seed of the target, then every
// file named on the command line (folders are walked), through LLVMFuzzerTestOneInput.
// A sanitizer report or a failed check ends the run with the name of the input.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void run(const std::string& name, std::string_view bytes)
{
    std::fprintf(stderr, "input %s (%zu bytes)\n", name.c_str(), bytes.size());
    // A copy of its own, so reads past the end are caught by the address sanitizer.
    std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(copy.empty() ? nullptr : copy.data(), copy.size());
}

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    korvo::fuzz::init_once();
    korvo::fuzz::Seeds seeds(run);
    fuzz_seeds(seeds);
    std::size_t files = 0;
    for (int i = 1; i < argc; ++i) {
        std::vector<fs::path> paths;
        std::error_code ec;
        if (fs::is_directory(argv[i], ec)) {
            for (const auto& entry : fs::recursive_directory_iterator(argv[i], ec))
                if (entry.is_regular_file())
                    paths.push_back(entry.path());
            std::sort(paths.begin(), paths.end());
        } else {
            paths.emplace_back(argv[i]);
        }
        for (const fs::path& path : paths) {
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "cannot read %s\n", path.c_str());
                return 1;
            }
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            run(path.string(), bytes);
            ++files;
        }
    }
    std::printf("replayed %zu seeds and %zu files\n", seeds.count(), files);
    return 0;
}
