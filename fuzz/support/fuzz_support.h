#pragma once
// What every fuzz target shares. A target is one source file in fuzz/ that defines
//
//   extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
//   void fuzz_seeds(korvo::fuzz::Seeds& seeds);   // its starting inputs
//
// The same file builds two ways: with the "fuzz" preset as a libFuzzer program (clang,
// address and undefined-behaviour sanitizers), and in every other build as a replay
// program that runs its seeds and the files it is given through the same entry. CTest
// runs the replay program over the target's seeds and its regression inputs in
// fuzz/regressions/<target>/. scripts/fuzz.sh runs the libFuzzer programs.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace korvo::fuzz {

// Collects a target's starting inputs. Files of the sample data or the test fixtures
// that are missing (a build without the sample data) are skipped quietly.
class Seeds {
public:
    using Sink = std::function<void(const std::string& name, std::string_view bytes)>;
    explicit Seeds(Sink sink) : m_sink(std::move(sink)) {}

    void add(const std::string& name, std::string_view bytes);
    void add_file(const std::filesystem::path& path);
    // Every regular file below dir whose name ends with one of the given extensions
    // (compared without case; an empty list takes every file).
    void add_tree(const std::filesystem::path& dir, std::initializer_list<std::string_view> extensions = {});
    std::size_t count() const { return m_count; }

private:
    Sink m_sink;
    std::size_t m_count = 0;
};

// The source tree, the built sample data (empty when the build made none) and the
// test fixtures.
std::filesystem::path source_dir();
std::filesystem::path sample_data_dir();
std::filesystem::path fixtures_dir();

// Quiets the logs and sets the headless drivers; called once before the first input.
void init_once();

// A folder of its own for targets that must read or write files, emptied per input.
std::filesystem::path scratch_dir();
void clear_scratch_dir();

// An input that stands for two files: a 4-byte little-endian length, the first file's
// bytes of that length, then the second file's bytes.
std::string two_files_input(std::string_view first, std::string_view second);
// The two files of such an input; a length beyond the input gives the first everything.
struct TwoFiles {
    std::string_view first, second;
};
TwoFiles split_two_files(const std::uint8_t* data, std::size_t size);

// Writes bytes to path, making its folders, replacing what was there.
void write_file(const std::filesystem::path& path, std::string_view bytes);

// Fails the run the way a sanitizer does (libFuzzer keeps the input) when a check
// beyond "no crash" does not hold, e.g. what was saved does not load back equal.
[[noreturn]] void fail(std::string_view what);
inline void check(bool condition, std::string_view what)
{
    if (!condition)
        fail(what);
}

} // namespace korvo::fuzz

void fuzz_seeds(korvo::fuzz::Seeds& seeds);
