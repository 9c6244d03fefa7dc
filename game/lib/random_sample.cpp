#include "game/lib/random_sample.h"

#include "k/log.h"

namespace korvo::game {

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
    for (int m = n; m >= 1 && wanted > 0; --m)
        if (random.next() % m < wanted) {
            taken.push_back(m - 1);
            --wanted;
        }
    return taken;
}

} // namespace korvo::game
