// The profiles file: the profiles read before any damage are written again, and that
// copy reads back whole and writes the very same bytes.
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/profiles.h"
#include "k/io/stream.h"

namespace {

using namespace korvo;
namespace core = game::core;

// The list's payload written again, and whether the read went through to the end.
std::string settle(const std::string& bytes, bool& whole)
{
    core::ProfilesList list;
    io::MemStream in(bytes);
    in.exceptions(io::Stream::badbit | io::Stream::failbit);
    whole = true;
    try {
        list.read_list(in);
    } catch (const std::exception&) {
        whole = false; // the profiles read completely stay
    }
    io::MemStream out;
    list.write_list(out);
    return out.str();
}

} // namespace

void fuzz_seeds(fuzz::Seeds& seeds)
{
    core::register_profile_factories();
    core::ProfilesList list;
    list.add(std::make_shared<core::Profile>("Anna"));
    auto profile = std::make_shared<core::Profile>("\xD0\x91\xD0\xBE\xD0\xB1");
    auto player = std::make_shared<core::CampaignPlayer>();
    player->add_trophy({1, 2, 3});
    player->add_dialog_text("met_owl");
    player->set_tutor_lesson_done(2);
    player->set_carried_counters(3, 400);
    profile->set_property<core::CampaignPlayer>(player);
    list.add(profile);
    io::MemStream out;
    list.write_list(out);
    seeds.add("two-profiles", out.str());
    io::MemStream empty;
    core::ProfilesList none;
    none.write_list(empty);
    seeds.add("empty", empty.str());
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    core::register_profile_factories();
    bool whole = false;
    const std::string first = settle(std::string(reinterpret_cast<const char*>(data), size), whole);
    const std::string second = settle(first, whole);
    fuzz::check(whole, "written profiles do not read back whole");
    fuzz::check(second == first, "written profiles read back different");
    return 0;
}
