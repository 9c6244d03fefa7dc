/*
 * Turns a mask's pixels into a running sum of weights and draws points from it in one of two ways,
 * chosen by whether m_dist_min is zero. Without a distance, a random number is looked up in the
 * sums, and a point may come up again. With one, candidates leave a list as they are tried, and
 * the accepted ones gather in m_drawn until reset_rand_points.
 */
#include "game/minigames/frame/mask_image.h"

#include "imaging/images/memory_image.h"
#include "k/log.h"
#include "k/random.h"

#include <algorithm>
#include <limits>

namespace korvo::game::minigames {

namespace {

// A packed point has 16 bits for each coordinate.
constexpr int side_max = 65535;
constexpr long long rand_32_max = 32767LL * 32768LL;

math::Point2I unpack(std::uint32_t packed) { return {std::int32_t(packed & 0xFFFFu), std::int32_t(packed >> 16)}; }

// If korvo::rand() gives 0 to 32767, the largest result is 32767 * 32767 + 32767, which equals
// rand_32_max.
long long rand_32() { return (long long)korvo::rand() * 32767 + korvo::rand(); }

} // namespace

void MaskImage::set(const fw::MemoryImage& mask)
{
    const int width = mask.GetWidth(), height = mask.GetHeight();
    if (!soft_check(width <= side_max && height <= side_max, "mask image side above 65535"))
        return;
    if ((long long)width * height * (3 * 255) >= rand_32_max)
        soft_check_failed("((long long)image_non_const.GetWidth()) * image_non_const.GetHeight() * (3 * 255) < "
                          "rand_32_max()");
    if (width > 0 && height > 0) {
        const std::uint32_t* bits = mask.GetBits();
        // Reserved exactly, so that a large mask does not hold twice its room.
        const std::size_t count = std::size_t(std::count_if(bits, bits + mask.PixelCount(),
                                                            [](std::uint32_t p) { return (p & 0xFFFFFFu) != 0; }));
        m_keys.reserve(m_keys.size() + count);
        m_points.reserve(m_points.size() + count);
        // Going on from the last key keeps the sums rising when another mask is added, as the
        // binary search in rand_point needs.
        std::uint32_t total = m_keys.empty() ? 0 : m_keys.back();
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y) {
                const std::uint32_t p = bits[std::size_t(x) + std::size_t(y) * std::size_t(width)];
                const std::uint32_t w = ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255);
                if (w == 0)
                    continue;
                // Tested before adding, since a wrapped sum would break the rising order. Setting
                // x ends the outer loop as well; the points stored so far stay.
                if (total > std::numeric_limits<std::uint32_t>::max() - w) {
                    soft_check_failed("mask image weights above 32 bits");
                    x = width;
                    break;
                }
                total += w;
                m_keys.push_back(total);
                m_points.push_back(std::uint32_t(x) | (std::uint32_t(y) << 16));
            }
    }
    EXPECT(!m_keys.empty());
    update_points_for_dist_min();
}

void MaskImage::set_dist_min_between_rand_points(float distance)
{
    if (distance == m_dist_min)
        return;
    m_dist_min = distance;
    // The list depends on whether a distance is set, not on its size, so one that still has
    // entries is kept.
    if (m_points_for_dist_min.empty())
        update_points_for_dist_min();
}

void MaskImage::update_points_for_dist_min()
{
    m_points_for_dist_min.clear();
    if (m_dist_min == 0)
        return;
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        // The step between neighbouring keys is the pixel's own weight: keys 400 and 900 give 500,
        // which passes.
        if (m_keys[i] - previous > 381)
            m_points_for_dist_min.push_back(unpack(m_points[i]));
        previous = m_keys[i];
    }
}

math::Point2I MaskImage::rand_point()
{
    if (m_dist_min == 0) {
        if (m_keys.empty()) {
            soft_check_failed("!m_points.empty()");
            return {0, 0};
        }
        // The value stays below the last key, so the search finds an entry. Weights 100 and 300
        // make keys 100 and 400: 0 to 99 picks the first pixel, 100 to 399 the second.
        const std::uint32_t value = std::uint32_t(rand_32() % (long long)m_keys.back());
        const auto it = std::upper_bound(m_keys.begin(), m_keys.end(), value);
        return unpack(m_points[std::size_t(it - m_keys.begin())]);
    }
    const double d2 = double(m_dist_min) * double(m_dist_min);
    while (!m_points_for_dist_min.empty()) {
        const std::size_t index = std::size_t(rand_32() % (long long)m_points_for_dist_min.size());
        const math::Point2I candidate = m_points_for_dist_min[index];
        // The last entry fills the gap, as order does not matter here. Rejected candidates go too,
        // so the loop ends.
        m_points_for_dist_min[index] = m_points_for_dist_min.back();
        m_points_for_dist_min.pop_back();
        const bool far_enough = std::all_of(m_drawn.begin(), m_drawn.end(), [&](const math::Point2I& p) {
            const long long dx = candidate.x - p.x, dy = candidate.y - p.y;
            return double(dx * dx + dy * dy) >= d2;
        });
        if (far_enough) {
            m_drawn.push_back(candidate);
            return candidate;
        }
    }
    soft_check_failed("m_points_for_dist_min is empty");
    return {0, 0};
}

void MaskImage::reset_rand_points()
{
    // The first candidate tried is accepted, having no neighbour to be too close to, so while
    // m_drawn is empty the list has lost nothing.
    if (m_drawn.empty())
        return;
    m_drawn.clear();
    update_points_for_dist_min();
}

std::size_t MaskImage::memory_size() const
{
    return (m_keys.capacity() + m_points.capacity()) * sizeof(std::uint32_t) +
           m_points_for_dist_min.capacity() * sizeof(math::Point2I);
}

} // namespace korvo::game::minigames
