// Campaign progress records (a player's place in the campaign, inside the profiles
// file): a record that reads is saved, and that reads back and saves the same bytes.
#include <memory>
#include <stdexcept>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "game/core/campaign/campaign_graph.h"
#include "game/core/campaign/campaign_graph_groups.h"
#include "game/core/campaign/campaign_progress.h"
#include "game/core/campaign/campaign_random_level.h"
#include "k/io/stream.h"
#include "data_access/xml_attributes_reader.h"

namespace {

using namespace korvo;
namespace core = game::core;

// Picks the campaign class by the fixture's file name. A name that matches neither comparison,
// such as "graph.xml", becomes a plain CampaignGraph, so a fixture of a further kind needs its own
// branch here.
std::unique_ptr<core::CampaignBase> campaign_of(const char* file)
{
    engine::XmlReader reader;
    reader.load((fuzz::fixtures_dir() / "campaign" / file).string());
    // A std::string, so that the comparisons below are by content and not by pointer.
    const std::string type = file;
    if (type == "graph_groups.xml")
        return std::make_unique<core::CampaignGraphGroups>(reader);
    if (type == "random_level.xml")
        return std::make_unique<core::CampaignRandomLevel>(reader);
    return std::make_unique<core::CampaignGraph>(reader);
}

// The fixtures are loaded on the first call and shared by the later ones, so the inputs do not pay
// for parsing them again.
const std::vector<std::unique_ptr<core::CampaignBase>>& campaigns()
{
    static const auto all = [] {
        std::vector<std::unique_ptr<core::CampaignBase>> list;
        for (const char* file : {"graph.xml", "graph_groups.xml", "random_level.xml"})
            list.push_back(campaign_of(file));
        return list;
    }();
    return all;
}

// The record read and saved again; empty when the read failed.
std::string settle(const core::CampaignBase& campaign, const std::string& bytes)
{
    std::shared_ptr<core::CampaignProgressBase> progress = campaign.create_progress();
    io::MemStream in(bytes);
    // A bad record may show itself by an exception or by the stream's fail state, and both end as
    // an empty string. The save below is outside the try, so an exception from it gets through.
    try {
        progress->load(in);
    } catch (const std::exception&) {
        return {};
    }
    if (in.fail())
        return {};
    io::MemStream out;
    progress->save(out);
    return out.str();
}

} // namespace

void fuzz_seeds(fuzz::Seeds& seeds)
{
    // One record of a newly started progress for each campaign kind.
    for (const auto& campaign : campaigns()) {
        auto progress = campaign->create_progress();
        progress->start_campaign(*campaign);
        io::MemStream out;
        progress->save(out);
        seeds.add("started", out.str());
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    const std::string input(reinterpret_cast<const char*>(data), size);
    // The input does not say which kind it belongs to, so it is tried against each campaign.
    for (const auto& campaign : campaigns()) {
        const std::string first = settle(*campaign, input);
        if (first.empty())
            continue;
        const std::string second = settle(*campaign, first);
        fuzz::check(!second.empty(), "a saved campaign progress does not read back");
        // The comparison starts at the second save: if the input saves as A, A as B and B as B,
        // this passes even where A and B differ. B giving anything but B fails.
        fuzz::check(settle(*campaign, second) == second, "a saved campaign progress does not settle");
    }
    return 0;
}
