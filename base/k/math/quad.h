#pragma once
// Four corners numbered 0..3 around a quad, with fixed tables of edges and diagonals.
// Edge i joins corners i and (i + 1) mod 4. The vertex operations take any record whose
// first two members are the corner's x and y as floats (e.g. a textured vertex).
#include <array>
#include <cstdint>
#include <utility>

#include "k/math/line.h"
#include "k/math/vector2.h"

namespace korvo::math {

class Quad {
public:
    using Pair = std::pair<int, int>;

    static constexpr Pair edge_corners(int i) { return k_edge_corners[static_cast<unsigned>(i) & 3u]; }
    static constexpr Pair diagonal_corners(int i) { return k_diagonal_corners[static_cast<unsigned>(i) & 1u]; }
    static constexpr Pair opposite_edges(int i) { return k_opposite_edges[static_cast<unsigned>(i) & 1u]; }

    // The edge joining two neighbouring corners.
    static constexpr int edge_between(int a, int b)
    {
        unsigned ua = static_cast<unsigned>(a), ub = static_cast<unsigned>(b);
        unsigned lo = ua < ub ? ua : ub, hi = ua < ub ? ub : ua;
        if (lo == 0 && hi == 3)
            return 3;
        return static_cast<int>(lo);
    }

    struct EdgeParts {
        int other_pair; // index into opposite_edges of the pair without e
        int own_pair;   // index of the pair that holds e
        int member;     // which member of its pair e is
    };
    static constexpr EdgeParts edge_parts(int e) { return {e & 1, 1 - (e & 1), e >> 1}; }

    template <class V>
    static Vector2F corner(const V& v) { return Vector2F(reinterpret_cast<const float*>(&v)[0], reinterpret_cast<const float*>(&v)[1]); }

    // Edge i as a segment from the corner given second in the table to the one given first.
    template <class V>
    static SegmentF edge(const V* quad, int i)
    {
        Pair p = edge_corners(i);
        return SegmentF{corner(quad[p.second]), corner(quad[p.first])};
    }

    // Index of the longest edge; of equal edges the first wins.
    template <class V>
    static int longest_edge(const V* quad)
    {
        float best = -1.f;
        int index = 0;
        for (int i = 0; i < 4; ++i) {
            Pair p = edge_corners(i);
            Vector2F a = corner(quad[p.first]), b = corner(quad[p.second]);
            float dx = a.x - b.x, dy = a.y - b.y;
            float d = dx * dx + dy * dy;
            if (d > best) {
                best = d;
                index = i;
            }
        }
        return index;
    }

    // Intersection of the diagonals; false (out untouched) for a degenerate quad.
    template <class V>
    static bool center(const V* quad, Vector2F& out)
    {
        Vector2F c0 = corner(quad[0]), c1 = corner(quad[1]), c2 = corner(quad[2]), c3 = corner(quad[3]);
        return intersect_lines(Line2F{c0, c2 - c0}, Line2F{c1, c3 - c1}, out);
    }

private:
    static constexpr std::array<Pair, 4> k_edge_corners{{{1, 0}, {1, 2}, {2, 3}, {0, 3}}};
    static constexpr std::array<Pair, 2> k_diagonal_corners{{{0, 2}, {1, 3}}};
    static constexpr std::array<Pair, 2> k_opposite_edges{{{1, 3}, {0, 2}}};
};

} // namespace korvo::math
