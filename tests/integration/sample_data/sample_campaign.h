#pragma once
// The sample campaign as the sample-data tests walk it.
#include <string>
#include <vector>

namespace sample {

// The campaign's level folder, relative to the data folder's parent.
inline constexpr const char* levels_dir = "data/logic/levels";

// The level file of every game action of the campaign, in the campaign's order.
std::vector<std::string> campaign_levels();

} // namespace sample
