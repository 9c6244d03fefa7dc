// The registry file: whatever it holds (or nothing, when it is damaged and put aside)
// is written back by the next change and reads back the same.
#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_support.h"
#include "platform/os/registry.h"

namespace {

using platform::os::Registry;
using platform::os::RegistryRoot;

void dump(const Registry& r, RegistryRoot root, const std::string& key, std::string& out, int depth)
{
    for (const std::string& name : r.value_names(key, root)) {
        out += key + "|" + name + "=";
        if (auto s = r.read_string(key, name, root))
            out += "s:" + *s;
        if (auto d = r.read_dword(key, name, root))
            out += "d:" + std::to_string(*d);
        if (auto b = r.read_binary(key, name, root))
            out += "b:" + std::string(b->begin(), b->end());
        out += '\n';
    }
    for (const std::string& sub : r.sub_keys(key, root))
        dump(r, root, key.empty() ? sub : key + "\\" + sub, out, depth + 1);
}

std::string dump(const Registry& r)
{
    std::string out;
    dump(r, RegistryRoot::current_user, "", out, 0);
    out += "--\n";
    dump(r, RegistryRoot::local_machine, "", out, 0);
    return out;
}

} // namespace

void fuzz_seeds(korvo::fuzz::Seeds& seeds)
{
    korvo::fuzz::clear_scratch_dir();
    const std::string file = (korvo::fuzz::scratch_dir() / "seed.xml").string();
    {
        Registry r(file);
        r.write_string("Software\\Korvo\\Player", "name", "Ann & <Bob>");
        r.write_string("Software\\Korvo\\Player", "", "\x01 not xml safe");
        r.write_dword("Software\\Korvo", "count", 7);
        r.write_binary("Software\\Korvo\\Data", "bytes", {0, 1, 255});
        r.write_dword("System", "x", 1, RegistryRoot::local_machine);
    }
    seeds.add_file(file);
    korvo::fuzz::clear_scratch_dir();
    // Keys nested far beyond any real file: reading, writing and freeing them recurse.
    std::string deep = "<registry><root name=\"HKEY_CURRENT_USER\">";
    for (int i = 0; i < 100000; ++i)
        deep += "<key name=\"k\">";
    seeds.add("deep.xml", deep);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korvo::fuzz::init_once();
    korvo::fuzz::clear_scratch_dir();
    const std::string file = (korvo::fuzz::scratch_dir() / "registry.xml").string();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    std::string before;
    {
        Registry r(file);
        before = dump(r);
        std::string lower = before;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower.find("fuzz probe") != std::string::npos)
            return 0; // the probe would take the file's own key with it
        // A change writes the whole file; taking it back leaves the contents as read.
        if (!r.write_dword("fuzz probe", "probe", 1) || !r.delete_key("fuzz probe"))
            return 0;
    }
    Registry again(file);
    korvo::fuzz::check(dump(again) == before, "the registry written back reads back different");
    return 0;
}
