#pragma once
// k distinct indices out of n, every k-subset equally likely; a random point just off
// the screen.
#include "k/math/vector2.h"
#include "k/random.h"

#include <vector>

namespace korvo::game::lib {

// In decreasing order; k > n is logged and gives nothing. The process's generator
// unless one is given.
std::vector<int> random_sample(int n, int k);
std::vector<int> random_sample(int n, int k, Random& random);

// A point on the top, right or bottom edge of a frame half a sprite of that size outside
// the 1024 x 768 screen, so that the sprite centred on it is just out of sight. The left
// side is never chosen.
math::Point2F random_offscreen_point(float width, float height);

} // namespace korvo::game::lib
