#pragma once
// Random points drawn from a mask picture: with a probability that follows the mask's
// brightness (red + green + blue of a pixel), or, once a minimum distance is set, among
// its bright pixels (red + green + blue of 382 or more) so that no two drawn points lie
// closer than that distance. The restore-places game places its items with it.
#include "k/math/vector2.h"

#include <cstdint>
#include <vector>

namespace fw {
class MemoryImage;
}

namespace korvo::game::minigames {

class MaskImage {
public:
    // Adds the mask's pixels (set once, after the mask is made) and rebuilds the
    // candidates. A mask wider or taller than 65535 pixels is logged and left out.
    void set(const fw::MemoryImage& mask);
    void set_dist_min_between_rand_points(float distance);
    void update_points_for_dist_min();
    // (0, 0), logged, when nothing can be drawn.
    math::Point2I rand_point();
    void reset_rand_points();
    bool empty() const { return m_keys.empty(); }

    float dist_min() const { return m_dist_min; }
    std::size_t candidate_count() const { return m_points_for_dist_min.size(); }
    // The bytes the weighted points hold.
    std::size_t memory_size() const;

private:
    // The cumulative weights in rising order, each with its pixel packed as x | y << 16:
    // a pixel is drawn with a probability proportional to its own weight, found by a
    // binary search. Two flat arrays hold a large mask in a few bytes per pixel.
    std::vector<std::uint32_t> m_keys;
    std::vector<std::uint32_t> m_points;
    float m_dist_min = 0;
    std::vector<math::Point2I> m_points_for_dist_min;
    std::vector<math::Point2I> m_drawn;
};

} // namespace korvo::game::minigames
