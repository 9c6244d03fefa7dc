/*
 * Flattens the campaign's chapters, levels and actions into one list of level names for the tests
 * to loop over.
 */
#include "sample_campaign.h"

#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/campaign_graph.h"
#include "game/core/campaign/level_actions.h"

namespace sample {

std::vector<std::string> campaign_levels()
{
    using namespace korvo::game;
    // Must come before campaign_xml(), which the graph is built from.
    core::load_campaign_xml(std::string(levels_dir) + "/campaign.xml");
    core::CampaignGraph campaign(core::campaign_xml());
    std::vector<std::string> out;
    // Actions of other kinds fail the cast and are skipped; a name used twice is listed twice.
    for (const auto& chapter : campaign.chapters())
        for (const core::GraphLevel& level : chapter->levels)
            for (const core::LevelActionDescriptor& action : level.actions)
                if (auto* game = dynamic_cast<const core::LevelActionData_Game*>(action.data.get()))
                    out.push_back(game->fname);
    return out;
}

} // namespace sample
