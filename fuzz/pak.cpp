// Pak archives: a directory that reads is packed again from its files, and the new
// archive must list the same files with the same bytes; the archive mounted through the
// pak layer serves each file's bytes, whole and in pieces.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "data_access/pak_format.h"
#include "data_access/pak_interface.h"
#include "fuzz/support/fuzz_support.h"
#include "pak_writer.h"

namespace {

using namespace korvo;
namespace format = paklib::format;

std::string slice(const std::uint8_t* data, const format::Entry& e)
{
    return std::string(reinterpret_cast<const char*>(data) + e.start, e.size);
}

// Reads each file of the mounted archive through the pak layer.
void check_mounted(const std::uint8_t* data, std::size_t size, const std::vector<format::Entry>& entries)
{
    const std::string path = (fuzz::scratch_dir() / "input.pak").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    paklib::PakInterface pak(false);
    fuzz::check(pak.MountPakFile(path), "an archive whose directory reads does not mount");
    // A name given twice, or two names that look the same to the pak, serve one record.
    std::set<std::string> seen, twice;
    for (const auto& e : entries)
        if (!seen.insert(paklib::normalize_name(e.name)).second)
            twice.insert(paklib::normalize_name(e.name));
    for (const auto& e : entries) {
        if (twice.count(paklib::normalize_name(e.name)))
            continue;
        paklib::PFILE* file = pak.OpenFile(e.name, "rb");
        if (!file)
            continue; // a name the pak layer cannot look up (e.g. one that climbs out)
        std::string whole(e.size, '\0');
        const std::size_t got = pak.FRead(whole.data(), 1, whole.size(), file);
        fuzz::check(got == e.size && whole == slice(data, e), "a mounted file reads other bytes");
        if (e.size > 1) {
            pak.FSeek(file, long(e.size / 2), SEEK_SET);
            fuzz::check(pak.FGetC(file) == static_cast<unsigned char>(whole[e.size / 2]),
                        "a mounted file reads other bytes after a seek");
        }
        pak.FClose(file);
    }
    paklib::FindData found;
    if (paklib::FindHandle search = pak.FindFirstFile("*", found)) {
        for (int i = 0; i < 4096 && pak.FindNextFile(search, found); ++i) {
        }
        pak.FindClose(search);
    }
    pak.UnmountAll();
}

} // namespace

void fuzz_seeds(fuzz::Seeds& seeds)
{
    seeds.add("empty.pak", paklib::tools::build_pak({}));
    seeds.add("two.pak", paklib::tools::build_pak({{"data/images/cat.png", "meow", 1},
                                                   {"data\\levels\\a.xml", "<level/>", 132000000000000000}}));
    seeds.add("nested.pak", paklib::tools::build_pak({{"data/a/b/c/d.txt", std::string(300, 'x'), 0},
                                                      {"data/a/e.txt", "", 7},
                                                      {"DATA/A/B/f", "f", 9}}));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    std::vector<format::Entry> entries;
    std::string error;
    if (!format::read_directory(data, size, entries, error))
        return 0;
    std::vector<paklib::tools::PakInput> files;
    for (const auto& e : entries)
        files.push_back({e.name, slice(data, e), e.file_time});
    const std::string packed = paklib::tools::build_pak(files);
    std::vector<format::Entry> again;
    fuzz::check(format::read_directory(reinterpret_cast<const unsigned char*>(packed.data()), packed.size(), again,
                                       error),
                "an archive packed from a valid one does not read");
    fuzz::check(again.size() == entries.size(), "a packed archive lists another number of files");
    for (std::size_t i = 0; i < again.size(); ++i) {
        fuzz::check(again[i].name == entries[i].name && again[i].file_time == entries[i].file_time,
                    "a packed archive names a file differently");
        fuzz::check(slice(reinterpret_cast<const std::uint8_t*>(packed.data()), again[i]) == files[i].bytes,
                    "a packed archive holds other bytes");
    }
    check_mounted(data, size, entries);
    return 0;
}
