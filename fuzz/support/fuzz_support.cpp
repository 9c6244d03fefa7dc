/*
 * Holds the helpers the fuzz targets share: gathering seeds, one scratch folder per process,
 * packing two files into one input, and failing a run. Seeds reach the sink given to the collector
 * at once, so nothing is kept here but a count. The scratch folder is made on the first request,
 * emptied between inputs by the targets that use it, and removed at normal exit. A failed check
 * aborts instead.
 */
#include "fuzz/support/fuzz_support.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "k/log.h"

namespace korvo::fuzz {

namespace fs = std::filesystem;

void Seeds::add(const std::string& name, std::string_view bytes)
{
    // The sink gets a view of the caller's bytes, so it must use or copy them before it returns.
    m_sink(name, bytes);
    ++m_count;
}

void Seeds::add_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    add(path.filename().string(), bytes);
}

void Seeds::add_tree(const fs::path& dir, std::initializer_list<std::string_view> extensions)
{
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        return;
    std::vector<fs::path> files;
    // An error while walking ends the loop, yet the files found so far are still added.
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        std::string ext = it->path().extension().string();
        // Only the file's extension is lowered, so the wanted ones must be given in lower case
        // with their dot: "A.XML" matches ".xml".
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        bool wanted = extensions.size() == 0
            || std::find(extensions.begin(), extensions.end(), ext) != extensions.end();
        if (wanted)
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end()); // the same seeds in the same order on every run
    for (const fs::path& file : files)
        add_file(file);
}

fs::path sample_data_dir()
{
#ifdef KORVO_FUZZ_DATA_DIR
    return KORVO_FUZZ_DATA_DIR;
#else
    return {};
#endif
}

fs::path source_dir() { return KORVO_FUZZ_SOURCE_DIR; }

fs::path fixtures_dir() { return source_dir() / "tests" / "game" / "fixtures"; }

namespace {

fs::path& scratch_path()
{
    static fs::path path;
    return path;
}

void remove_scratch()
{
    std::error_code ec;
    if (!scratch_path().empty())
        fs::remove_all(scratch_path(), ec);
}

} // namespace

void init_once()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The last argument 0 keeps a value already set in the environment, so a run can choose
    // another driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("KORVO_MESSAGEBOX", "auto", 0);
    // Damaged input is logged by design; millions of such lines would only slow the run.
    if (!std::getenv("KORVO_FUZZ_LOG"))
        set_log_levels(log_kind_error | log_kind_warning | log_kind_info, INT_MIN + 1);
}

fs::path scratch_dir()
{
    if (scratch_path().empty()) {
        std::string pattern = (fs::temp_directory_path() / "korvo-fuzz-XXXXXX").string();
        // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated
        // copy.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data()))
            fail("cannot make a scratch folder");
        scratch_path() = buffer.data();
        // Registered after the static path was constructed, so the handler runs before that path
        // is destroyed.
        std::atexit(remove_scratch);
    }
    return scratch_path();
}

void clear_scratch_dir()
{
    std::error_code ec;
    // Removes the entries but not the folder, so paths to it stay valid.
    for (const auto& entry : fs::directory_iterator(scratch_dir(), ec))
        fs::remove_all(entry.path(), ec);
}

std::string two_files_input(std::string_view first, std::string_view second)
{
    const auto n = static_cast<std::uint32_t>(first.size());
    std::string bytes(4, '\0');
    // Lowest byte first: a length of 258 becomes 02 01 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[std::size_t(i)] = char((n >> (8 * i)) & 0xFF);
    return bytes + std::string(first) + std::string(second);
}

TwoFiles split_two_files(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t n = 0;
    // Length bytes that are absent count as zero, so an input under four bytes gives two empty
    // files.
    for (std::size_t i = 0; i < 4 && i < size; ++i)
        n |= std::uint32_t(data[i]) << (8 * i);
    const std::string_view rest =
        size > 4 ? std::string_view(reinterpret_cast<const char*>(data) + 4, size - 4) : std::string_view();
    // With a length of 10 and 6 bytes left, the split is 6 and the second file is empty. Both
    // views point into data and live no longer than it.
    const std::size_t split = std::min<std::size_t>(n, rest.size());
    return {rest.substr(0, split), rest.substr(split)};
}

void write_file(const fs::path& path, std::string_view bytes)
{
    // A bare file name has no parent folder to make.
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

void fail(std::string_view what)
{
    std::fprintf(stderr, "fuzz check failed: %.*s\n", int(what.size()), what.data());
    std::fflush(stderr);
    // abort skips the exit handlers, so the scratch folder stays behind after a failure.
    std::abort();
}

} // namespace korvo::fuzz
