#pragma once
// A spatial index of boxes: boxes are kept in bands by height (a band's cell is the
// base cell times a power of two, at least the box's height) and, inside a band, in
// rows by their top edge, ordered by their left edge. A query walks only the rows
// that can reach the query box and, in each row, only the x range that the band's
// widest box allows.
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

namespace korvo::game::lib {

template <class K>
struct RangerBox {
    K x0{}, y0{}, x1{}, y1{};

    K width() const { return x1 - x0; }
    K height() const { return y1 - y0; }
    friend bool operator==(const RangerBox& a, const RangerBox& b)
    {
        return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
    }
    friend bool operator!=(const RangerBox& a, const RangerBox& b) { return !(a == b); }
};

template <class K, class V>
class HashRangersMap {
public:
    using Box = RangerBox<K>;

    struct Key {
        std::int32_t row = 0;
        K x0{};
    };
    struct KeyLess {
        bool operator()(const Key& a, const Key& b) const
        {
            return a.row != b.row ? a.row < b.row : a.x0 < b.x0;
        }
    };
    struct Entry {
        V value;
        Box box;
    };
    using Entries = std::multimap<Key, Entry, KeyLess>;
    using Handle = typename Entries::iterator;

    struct Band {
        Entries entries;
        K cell{};
        K max_width{};
        K max_height{};
    };

    explicit HashRangersMap(K base_cell = K(1)) : m_base_cell(base_cell > K(0) ? base_cell : K(1)) {}

    // Equal keys keep their insertion order (a multimap inserts after its equals).
    Handle insert(const Box& box, V value)
    {
        const K cell = cell_for(box.height());
        Band& band = m_bands[cell];
        band.cell = cell;
        if (box.width() > band.max_width)
            band.max_width = box.width();
        if (box.height() > band.max_height)
            band.max_height = box.height();
        return band.entries.emplace(Key{row_of(box.y0, cell), box.x0}, Entry{std::move(value), box});
    }

    // The box must be the one the entry was inserted with (it picks the band).
    void remove(Handle handle, const Box& box)
    {
        auto band = m_bands.find(cell_for(box.height()));
        if (band != m_bands.end())
            band->second.entries.erase(handle);
    }

    // Calls visitor(value) for every entry whose box overlaps q: with positive area,
    // or, for a point query, when the point lies strictly inside the entry's box.
    template <class Visitor>
    void query(const Box& q, Visitor&& visitor) const
    {
        for (const auto& [cell, band] : m_bands) {
            const Entries& entries = band.entries;
            const K x_lo = q.x0 - band.max_width;
            const K y_lo = q.y0 - band.max_height;
            const std::int32_t row_hi = row_of(q.y1, cell);
            auto it = entries.lower_bound(Key{row_of(y_lo, cell), x_lo});
            while (it != entries.end()) {
                const Key& key = it->first;
                if (key.row > row_hi)
                    break;
                if (key.x0 < x_lo) {
                    it = entries.lower_bound(Key{key.row, x_lo});
                    continue;
                }
                if (!(key.x0 < q.x1)) {
                    if (key.row == INT32_MAX)
                        break;
                    it = entries.lower_bound(Key{key.row + 1, x_lo});
                    continue;
                }
                const Box& b = it->second.box;
                if (q.x0 < b.x1 && q.y0 < b.y1 && q.y1 > b.y0)
                    visitor(it->second.value);
                ++it;
            }
        }
    }

    std::size_t size() const
    {
        std::size_t n = 0;
        for (const auto& band : m_bands)
            n += band.second.entries.size();
        return n;
    }
    const std::map<K, Band>& bands() const { return m_bands; }
    K base_cell() const { return m_base_cell; }

    // The band cell of a box of the given height.
    K cell_for(K height) const
    {
        K cell = m_base_cell;
        // Doubling ends at infinity even for an infinite height; NaN never loops.
        while (cell < height)
            cell = cell * K(2);
        return cell;
    }

    // y / cell truncated toward zero, held inside the int32 range (a float outside it
    // would make the conversion undefined).
    static std::int32_t row_of(K y, K cell)
    {
        const double r = static_cast<double>(y / cell);
        if (!(r == r))
            return 0;
        if (r >= static_cast<double>(INT32_MAX))
            return INT32_MAX;
        if (r <= static_cast<double>(INT32_MIN))
            return INT32_MIN;
        return static_cast<std::int32_t>(r);
    }

private:
    K m_base_cell;
    std::map<K, Band> m_bands;
};

} // namespace korvo::game::lib
