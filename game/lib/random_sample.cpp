/*
 * Draws k distinct indices below n in one downward pass, so they come out in descending order, and
 * picks random points around a 1024 by 768 rectangle. Asking for more than n is logged and gives
 * an empty list.
 */
#include "game/lib/random_sample.h"

#include "k/log.h"

namespace korvo::game::lib {

std::vector<int> random_sample(int n, int k) { return random_sample(n, k, Random::global()); }

std::vector<int> random_sample(int n, int k, Random& random)
{
    std::vector<int> taken;
    if (k > n) {
        soft_check_failed("k <= n");
        return taken;
    }
    // Selection sampling: index m - 1 is taken with the chance (still wanted) / m.
    int wanted = k;
    // Once wanted equals m the test cannot fail, so the pass ends with all k found.
    for (int m = n; m >= 1 && wanted > 0; --m)
        if (random.next() % m < wanted) {
            taken.push_back(m - 1);
            --wanted;
        }
    return taken;
}

math::Point2F random_offscreen_point(float width, float height)
{
    // Pushed out by half the size, so a sprite centred there does not overlap the rectangle.
    const math::Point2F corners[4] = {{-width / 2.f, -height / 2.f},
                                      {1024.f + width / 2.f, -height / 2.f},
                                      {1024.f + width / 2.f, 768.f + height / 2.f},
                                      {-width / 2.f, 768.f + height / 2.f}};
    // Sides 0 to 2 keep side + 1 within the array; the side at x = -width / 2 is not drawn.
    const int side = korvo::rand() % 3;
    const math::Point2F from = corners[side], to = corners[side + 1];
    const float length = math::length(to - from);
    const float along = static_cast<float>(korvo::rand()) / static_cast<float>(Random::max) * length;
    return length > 0.f ? from + (to - from) * (along / length) : from;
}

} // namespace korvo::game::lib
