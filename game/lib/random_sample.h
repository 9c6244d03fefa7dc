#pragma once
// k distinct indices out of n, every k-subset equally likely.
#include "k/random.h"

#include <vector>

namespace korvo::game {

// In decreasing order; k > n is logged and gives nothing. The process's generator
// unless one is given.
std::vector<int> random_sample(int n, int k);
std::vector<int> random_sample(int n, int k, Random& random);

} // namespace korvo::game
