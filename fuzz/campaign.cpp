// Campaign descriptions ("campaign.xml") of every kind, with the progress of a player
// who starts them: the progress record saved reads back and saves the very same bytes.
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

// The saved bytes are the form in which two progress records are compared, so no field-by-field
// equality is needed.
std::string saved(const core::CampaignProgressBase& progress)
{
    io::MemStream out;
    progress.save(out);
    return out.str();
}

// Takes one parsed description through a single campaign kind: build it, query its levels, start a
// progress, then save, load and save again. A refusal while building or starting just ends this
// kind.
template <class Campaign>
void exercise(const engine::XmlReader& reader)
{
    std::unique_ptr<Campaign> campaign;
    try {
        campaign = std::make_unique<Campaign>(reader);
    } catch (const std::exception&) {
        return; // a description the campaign refuses is reported by throwing
    }
    // The results are dropped, as only the calls matter. They stand outside any try block, so an
    // exception for an id the campaign itself listed is not swallowed.
    for (StrDup id : campaign->level_ids()) {
        (void)campaign->chapter_index(id);
        (void)campaign->level_actions(id);
    }
    std::shared_ptr<core::CampaignProgressBase> progress = campaign->create_progress();
    if (!progress)
        return;
    try {
        progress->start_campaign(*campaign);
    } catch (const std::exception&) {
        return;
    }
    const std::string first = saved(*progress);
    // A new progress that is never started, so what the second save holds comes from load or from
    // its initial state, not from start_campaign.
    std::shared_ptr<core::CampaignProgressBase> back = campaign->create_progress();
    io::MemStream in(first);
    back->load(in);
    fuzz::check(!in.fail(), "a campaign progress saved does not read back");
    fuzz::check(saved(*back) == first, "a campaign progress read back saves different bytes");
}

} // namespace

void fuzz_seeds(fuzz::Seeds& seeds)
{
    seeds.add_tree(fuzz::fixtures_dir() / "campaign", {".xml"});
    seeds.add_tree(fuzz::sample_data_dir() / "Logic" / "levels", {".xml"});
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    engine::XmlReader reader;
    reader.load_from_text(std::string_view(reinterpret_cast<const char*>(data), size));
    // All three kinds get the same parsed tree, whatever kind it was written for. A kind that
    // refuses it returns from its own call only, and the next still runs.
    exercise<core::CampaignGraph>(reader);
    exercise<core::CampaignGraphGroups>(reader);
    exercise<core::CampaignRandomLevel>(reader);
    return 0;
}
