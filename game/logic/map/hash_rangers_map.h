#pragma once
// A spatial index of boxes: boxes are kept in bands by height (a band's cell is the
// base cell times a power of two, at least the box's height) and, inside a band, in
// rows by their top edge, ordered by their left edge. A query walks only the rows
// that can reach the query box and, in each row, only the x range that the band's
// widest box allows.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

namespace korvo::game::logic {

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
    // An entry's place in the map's store; it stays valid until the entry is removed.
    using Handle = std::uint32_t;

    struct Entry {
        Box box;
        V value;
        // Grows with every insertion: the order of entries with equal keys.
        std::uint64_t seq = 0;
        K cell{};
        std::int32_t row = 0;
        // The entry's index in its row.
        std::uint32_t at = 0;
        bool used = false;
    };
    // A row holds its entries' boxes and handles in no order, so that a query scans
    // them without a look at the entries; it puts what it finds in order.
    struct Slot {
        Box box;
        Handle handle = 0;
    };
    using Row = std::vector<Slot>;
    // Rows by ascending row number; only rows holding entries are kept.
    using Rows = std::vector<std::pair<std::int32_t, Row>>;
    struct Band {
        Rows rows;
        K cell{};
        K max_width{};
        K max_height{};
    };

    explicit HashRangersMap(K base_cell = K(1)) : m_base_cell(base_cell > K(0) ? base_cell : K(1)) {}

    Handle insert(const Box& box, V value)
    {
        const K cell = cell_for(box.height());
        Band& band = m_bands[cell];
        band.cell = cell;
        if (box.width() > band.max_width)
            band.max_width = box.width();
        if (box.height() > band.max_height)
            band.max_height = box.height();
        const std::int32_t row_number = row_of(box.y0, cell);
        Handle handle;
        if (!m_free.empty()) {
            handle = m_free.back();
            m_free.pop_back();
        } else {
            handle = static_cast<Handle>(m_entries.size());
            m_entries.emplace_back();
        }
        Entry& e = m_entries[handle];
        e.box = box;
        e.value = std::move(value);
        e.seq = ++m_seq;
        e.cell = cell;
        e.used = true;
        join_row(band.rows, row_number, handle);
        ++m_size;
        return handle;
    }

    // The entry takes a new box as if it were removed and inserted again (it goes after
    // the entries of equal key, and keeps its handle); a box that stays in its band is
    // changed in place or moved to its new row. `box` is the one the entry was
    // inserted with.
    Handle move(Handle handle, const Box& box, const Box& to)
    {
        if (handle < m_entries.size() && m_entries[handle].used) {
            Entry& e = m_entries[handle];
            const K cell = cell_for(to.height());
            auto band = m_bands.find(cell);
            if (cell == e.cell && band != m_bands.end() && cell_for(box.height()) == e.cell) {
                Rows& rows = band->second.rows;
                auto row = first_row(rows, e.row);
                if (row != rows.end() && row->first == e.row) {
                    if (to.width() > band->second.max_width)
                        band->second.max_width = to.width();
                    if (to.height() > band->second.max_height)
                        band->second.max_height = to.height();
                    e.box = to;
                    e.seq = ++m_seq;
                    const std::int32_t to_row = row_of(to.y0, cell);
                    if (to_row == e.row) {
                        row->second[e.at].box = to;
                    } else {
                        // What a removal and an insertion would do (the insertion takes
                        // back the handle the removal freed), without their lookups.
                        leave_row(rows, row, e);
                        join_row(rows, to_row, handle);
                    }
                    return handle;
                }
            }
        }
        V value = handle < m_entries.size() ? std::move(m_entries[handle].value) : V();
        remove(handle, box);
        return insert(to, std::move(value));
    }

    // The box is the one the entry was inserted with; a handle of no entry is ignored.
    void remove(Handle handle, const Box& box)
    {
        if (handle >= m_entries.size() || !m_entries[handle].used)
            return;
        Entry& e = m_entries[handle];
        auto band = m_bands.find(cell_for(box.height()));
        if (band == m_bands.end() || band->first != e.cell)
            return;
        Rows& rows = band->second.rows;
        auto row = first_row(rows, e.row);
        if (row == rows.end() || row->first != e.row)
            return;
        leave_row(rows, row, e);
        e.used = false;
        e.value = V();
        m_free.push_back(handle);
        --m_size;
    }

    // Calls visitor(value) for every entry whose box overlaps q: with positive area,
    // or, for a point query, when the point lies strictly inside the entry's box.
    // Bands go by ascending cell, rows upward, a row's entries by left edge and, for
    // equal left edges, in insertion order.
    template <class Visitor>
    void query(const Box& q, Visitor&& visitor) const
    {
        // A visitor may query again: what a row gives is kept per call, on the stack
        // unless the row is long.
        Handle local[32];
        std::vector<Handle> spill;
        for (const auto& [cell, band] : m_bands) {
            const K x_lo = q.x0 - band.max_width;
            const K y_lo = q.y0 - band.max_height;
            const std::int32_t row_hi = row_of(q.y1, cell);
            for (auto row = first_row(band.rows, row_of(y_lo, cell)); row != band.rows.end() && row->first <= row_hi;
                 ++row) {
                const Row& slots = row->second;
                Handle* found = local;
                if (slots.size() > std::size(local)) {
                    spill.resize(slots.size());
                    found = spill.data();
                }
                std::size_t n = 0;
                for (const Slot& s : slots) {
                    const Box& b = s.box;
                    if (!(b.x0 < x_lo) && b.x0 < q.x1 && q.x0 < b.x1 && q.y0 < b.y1 && q.y1 > b.y0)
                        found[n++] = s.handle;
                }
                // Few per row: an insertion sort, which no unordered key can upset.
                for (std::size_t i = 1; i < n; ++i)
                    for (std::size_t j = i; j > 0 && before(found[j], found[j - 1]); --j)
                        std::swap(found[j], found[j - 1]);
                for (std::size_t i = 0; i < n; ++i)
                    visitor(m_entries[found[i]].value);
            }
        }
    }

    std::size_t size() const { return m_size; }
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
    // Takes the entry's slot out of its row; the last slot takes its index, and a row
    // left empty goes.
    void leave_row(Rows& rows, typename Rows::iterator row, const Entry& e)
    {
        Row& slots = row->second;
        const Slot moved = slots.back();
        slots[e.at] = moved;
        m_entries[moved.handle].at = e.at;
        slots.pop_back();
        if (slots.empty())
            rows.erase(row);
    }

    // Appends the entry (its box set) to the row of the number, made when missing.
    void join_row(Rows& rows, std::int32_t row_number, Handle handle)
    {
        auto row = first_row(rows, row_number);
        if (row == rows.end() || row->first != row_number)
            row = rows.emplace(row, row_number, Row{});
        Entry& e = m_entries[handle];
        e.row = row_number;
        e.at = static_cast<std::uint32_t>(row->second.size());
        row->second.push_back(Slot{e.box, handle});
    }

    bool before(Handle a, Handle b) const
    {
        const Entry& x = m_entries[a];
        const Entry& y = m_entries[b];
        return x.box.x0 < y.box.x0 || (!(y.box.x0 < x.box.x0) && x.seq < y.seq);
    }

    // The first row not below the number. Without branches on the comparisons: rows
    // of moving objects come in no order a branch predictor could learn.
    template <class R>
    static auto first_row(R& rows, std::int32_t row)
    {
        auto base = rows.begin();
        std::size_t n = rows.size();
        if (n == 0)
            return base;
        while (n > 1) {
            const std::size_t half = n / 2;
            base += (base[static_cast<std::ptrdiff_t>(half)].first < row) ? static_cast<std::ptrdiff_t>(half) : 0;
            n -= half;
        }
        return base + (base->first < row ? 1 : 0);
    }

    K m_base_cell;
    std::map<K, Band> m_bands;
    std::vector<Entry> m_entries;
    std::vector<Handle> m_free;
    std::uint64_t m_seq = 0;
    std::size_t m_size = 0;

};

} // namespace korvo::game::logic
