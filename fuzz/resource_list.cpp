// Resource lists ("resources.xml" and its language variant): any bytes parse without a
// crash, every entry of a group can be looked up by its id, and no entry's path leaves
// the data root.
#include <string>

#include "framework/resource_manager.h"
#include "fuzz/support/fuzz_support.h"
#include "k/io/file.h"

using namespace korvo;

namespace {

// Derives from the manager so that the check can walk its group table directly and compare it with
// what the lookups by id return.
class List : public fw::ResourceManager {
public:
    void check_entries() const
    {
        for (const auto& [name, entries] : m_groups)
            for (const BaseRes* res : entries) {
                // Compares pointers, not contents: the lookup must give back this very entry. A
                // group that still held an entry whose id had since been taken over by another
                // would fail here.
                const bool known = res->type == ResType::image   ? image_entry(res->id) == res
                                   : res->type == ResType::font  ? font_entry(res->id) == res
                                                                 : sound_entry(res->id) == res;
                fuzz::check(known, "a group holds an entry its id does not find");
                // A reference to another entry and a system font's name are not file paths, so
                // they skip the path rule. The cast to FontRes is valid only because the type is
                // tested before it.
                const bool named = res->path.starts_with("!ref:") ||
                                   (res->type == ResType::font && static_cast<const FontRes*>(res)->sys_font);
                fuzz::check(named || korvo::path_stays_in_root(res->path), "an entry path outside the data");
            }
    }
};

} // namespace

void fuzz_seeds(fuzz::Seeds& seeds)
{
    // Holds a repeated id, two groups whose names differ only in case, and a path that climbs out
    // with "..".
    seeds.add("list.xml", R"(<ResourceManifest><Resources id="Init">
  <SetDefaults path="data/gui/" idprefix="IMAGE_"/>
  <Image id="LOGO" path="logo" alphaimage="logo_a" rows="2" cols="3" alphacolor="#00FF00"/>
  <Image id="LOGO" path="logo2"/>
  <Sound id="CLICK" path="click" volume="0.5"/>
  <Font id="MAIN" path="fonts/main.txt" tags="a, b"/><Font id="REF" path="!ref:MAIN"/>
  <Font id="SYS" path="DejaVu Sans" sysfont="true" size="12"/>
</Resources><Resources id="init"><Image id="X" path="../x"/></Resources></ResourceManifest>)");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    List list;
    list.parse_resources_text(std::string(reinterpret_cast<const char*>(data), size), "fuzz.xml");
    // The same text goes into the same list again under the second name, so the second pass meets
    // the ids left by the first.
    list.parse_resources_text(std::string(reinterpret_cast<const char*>(data), size), "fuzz_en.xml");
    list.check_entries();
    return 0;
}
