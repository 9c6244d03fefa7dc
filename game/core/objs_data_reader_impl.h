#pragma once
// The private record of the catalogue reader, shared by its source files.
#include "game/core/mask_data.h"
#include "game/core/objs_data_reader.h"
#include "game/lib/node_block.h"
#include "game/logic/data/presentation_data.h"
#include "k/log.h"
#include "data_access/config.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace korvo::game::core {

extern korvo::LogChannel log_catalogue;

// Keys that cut a map into runs of about equal length in key order, chosen when the
// map was last indexed and kept for the next indexing. They are searched for in the
// map, so any keys will do: a map changed since cuts it elsewhere, or into fewer runs.
struct IndexCuts {
    static constexpr std::size_t most_runs = 8;
    // No cuts below this many entries: a short walk gains nothing from them.
    static constexpr std::size_t cut_from = 64;

    std::vector<logic::Name> keys; // in the map's order
    // The keys each run met, in order (room kept from one indexing to the next). They
    // point into the map, and serve only while it is indexed.
    std::array<std::vector<const logic::Name*>, most_runs> met;

    // Where the last indexing found its names in the pool's memory: per stretch of 64 KiB,
    // how many and between which offsets. The next indexing lays its table out by them
    // (see HandleIndex::start); pooled texts never move, so they mostly still hold.
    struct Stretch {
        std::uintptr_t id = 0; // the address above its low 16 bits, plus 1 (0: none)
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        std::size_t count = 0;
    };
    static constexpr unsigned stretch_bits = 8;
    static constexpr std::size_t stretch_slots = std::size_t{1} << stretch_bits;
    static constexpr std::size_t most_stretches = stretch_slots / 2; // 8 MiB of names
    static std::uintptr_t stretch_of(const void* key) { return (reinterpret_cast<std::uintptr_t>(key) >> 16) + 1; }
    static std::uint32_t offset_of(const void* key)
    {
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(key) & 0xffff);
    }
    static std::size_t stretch_home(std::uintptr_t id)
    {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(id) * 0x9e3779b97f4a7c15ull) >> (64 - stretch_bits));
    }
    std::array<Stretch, stretch_slots> stretches{};
    std::size_t stretched = 0; // the names counted there; 0 when none were, or too many stretches

    // The runs of the indexing just done, in key order, together hold size keys: the
    // new cuts split them evenly.
    void choose(std::size_t runs, std::size_t size)
    {
        keys.clear();
        if (size < cut_from)
            return;
        std::size_t r = 0;
        std::size_t before = 0; // keys of the runs before r
        for (std::size_t c = 1; c < most_runs; ++c) {
            const std::size_t place = size * c / most_runs;
            while (r < runs && place >= before + met[r].size())
                before += met[r++].size();
            if (r == runs)
                break;
            keys.push_back(*met[r][place - before]);
        }
    }
};

// The slots of one catalogue map by pooled handle, for the lookups of one reading of
// the files: a map's own search compares texts at every level, a handle is one hashed
// probe. Built from the map when the reading starts and kept up to date by it; the
// map's order, which the searches follow, is untouched. Map nodes never move, so the
// slots stay valid while nothing else erases from the map, which holds during a
// reading (only the reader's own stores run).
template <class Map>
class HandleIndex {
public:
    using Slot = typename Map::mapped_type;

    // cuts: where the last index of this map cut it into runs (see IndexCuts); the
    // new cuts are left there for the next one.
    // defer: the map is empty and nothing but this index looks into it until settle():
    // the records of names new to it are kept aside meanwhile, and settle() puts them
    // into the map in key order at once. A map filled one name at a time searches its
    // tree for each, comparing texts that lie anywhere at every level, and its nodes
    // end up far apart.
    HandleIndex(Map& map, IndexCuts& cuts, bool defer = false) : m_map(map), m_defer(defer && map.empty())
    {
        std::size_t size = 64;
        while (size < map.size() * 2)
            size *= 2;
        resize(size);
        plan_runs(cuts);
        fill(cuts);
    }

    // The slot of the name, or null when the map has none.
    Slot* find(const logic::Name& name) const
    {
        if (m_defer) {
            const std::size_t at = name.ordinal() - m_base; // past the end when below the base
            return at < m_by_ordinal.size() ? m_by_ordinal[at] : nullptr;
        }
        const void* key = name.handle();
        for (std::size_t i = start(key);; i = (i + 1) & m_mask) {
            const Entry& e = m_entries[i];
            if (e.key == key)
                return e.slot;
            if (!e.key)
                return nullptr;
        }
    }

    // The slot of the name, made empty in the map when it has none.
    Slot& slot(const logic::Name& name)
    {
        if (Slot* found = find(name))
            return *found;
        if (m_defer) {
            Slot& made = made_aside(name);
            place_by_ordinal(name.ordinal(), &made);
            return made;
        }
        Slot& made = m_map.try_emplace(name).first->second;
        if ((m_count + 1) * 2 > m_entries.size()) {
            std::vector<Entry> old(m_entries.size() * 2);
            old.swap(m_entries);
            resize(m_entries.size());
            for (const Entry& e : old)
                if (e.key)
                    place(e.key, e.slot);
        }
        place(name.handle(), &made);
        return made;
    }

    // Puts the names made aside (see defer) into the map, in key order, its nodes made
    // one after the other: nodes made one at a time would lie between the records and
    // everything else the reading made, a line and mostly a page apart, and every later
    // walk of the map (each reading indexes it, level generation walks it) would wait
    // on each. The records' handles are moved, not copied, so that their counts (beside
    // each record) are not touched. After it the index is not to be used.
    void settle() noexcept
    {
        if (m_aside_order.empty())
            return;
        sort_aside();
        std::size_t moved = 0;
        // A map still empty (nothing but the index looked into it) is built afresh with
        // room for every node at once, made in key order one after the other, and then
        // takes its place: no heap search per node, and walks in key order step through
        // memory.
        const bool fresh = m_map.empty();
        Map built;
        if constexpr (std::is_constructible_v<typename Map::allocator_type, std::shared_ptr<lib::NodeBlock>>) {
            if (fresh) {
                try {
                    built = Map(m_map.key_comp(), typename Map::allocator_type(
                                                      std::make_shared<lib::NodeBlock>(m_aside_order.size())));
                } catch (...) {
                    // No room for the block: the nodes are made one at a time.
                }
            }
        }
        Map& into = fresh ? built : m_map;
        try {
            for (; moved < m_aside_order.size(); ++moved) {
                // The map compares each name with the last one placed, reading the text's
                // header, and the names lie in the pool in the order they were met, not
                // in this one: the header of a name placed a few steps on is asked for
                // now, and so is its record's handle.
                if (const std::size_t ahead = moved + 8; ahead < m_aside_order.size()) {
                    __builtin_prefetch(&korvo::detail::header_of(m_aside_order[ahead].name.c_str()));
                    __builtin_prefetch(&m_aside.at(m_aside_order[ahead].at));
                }
                const AsideKey& key = m_aside_order[moved];
                into.emplace_hint(into.end(), key.name, std::move(m_aside.at(key.at)));
            }
        } catch (...) {
            log_catalogue.entry() << "out of memory: " << m_aside_order.size() - moved
                                  << " catalogue entries left out" << std::endl;
        }
        if (fresh)
            m_map = std::move(built);
        m_aside.clear();
        m_aside_order.clear();
    }

private:
    struct Entry {
        const void* key = nullptr;
        Slot* slot = nullptr;
    };
    using Iterator = typename Map::iterator;
    struct AsideKey {
        std::array<std::uint64_t, 2> prefix; // the text's first sixteen bytes, big-endian, zero past its end
        logic::Name name;
        std::size_t at; // in m_aside
    };
    static std::uint64_t text_word(std::string_view text, std::size_t from)
    {
        if constexpr (std::endian::native == std::endian::little) {
            // By whole loads, as most texts reach eight bytes: at its place when the word
            // lies within the text, else the text's last eight bytes shifted into place.
            std::uint64_t word;
            if (text.size() >= from + 8) {
                std::memcpy(&word, text.data() + from, sizeof word);
                return __builtin_bswap64(word);
            }
            if (text.size() > from && text.size() >= 8) {
                std::memcpy(&word, text.data() + text.size() - 8, sizeof word);
                return __builtin_bswap64(word) << (8 * (from + 8 - text.size()));
            }
        }
        unsigned char bytes[8] = {};
        if (from < text.size())
            std::memcpy(bytes, text.data() + from, std::min<std::size_t>(8, text.size() - from));
        std::uint64_t word;
        std::memcpy(&word, bytes, sizeof word);
        if constexpr (std::endian::native == std::endian::little)
            word = __builtin_bswap64(word);
        return word;
    }

    // The byte of the key's first sixteen at that place.
    static unsigned key_byte(const AsideKey& key, unsigned byte)
    {
        return static_cast<unsigned>(key.prefix[byte / 8] >> (56 - 8 * (byte % 8))) & 0xffu;
    }
    // The map's order, settled by the first sixteen bytes kept beside the names, most
    // without reading a text. Sixteen equal bytes, no zero byte among them (no pooled
    // text holds one), are sixteen bytes of both texts, which then differ after them.
    bool key_less(const AsideKey& a, const AsideKey& b) const
    {
        if (a.prefix[0] != b.prefix[0])
            return a.prefix[0] < b.prefix[0];
        if (a.prefix[1] != b.prefix[1])
            return a.prefix[1] < b.prefix[1];
        return m_map.key_comp()(a.name, b.name);
    }
    // Puts the names made aside in the map's order. Comparisons of names that share
    // long beginnings ("static_1...") branch unpredictably at every step: the keys are
    // dealt into buckets by their bytes from the first, only runs that short, or alike
    // in all sixteen bytes, being compared.
    void sort_aside()
    {
        // The keys are trivially copied, so their room is taken unset.
        std::allocator<AsideKey> room;
        const std::size_t count = m_aside_order.size();
        AsideKey* other = nullptr;
        try {
            other = room.allocate(count);
        } catch (...) {
            // No room to deal them out: compared throughout.
            std::sort(m_aside_order.begin(), m_aside_order.end(),
                      [this](const AsideKey& a, const AsideKey& b) { return key_less(a, b); });
            return;
        }
        sort_keys(m_aside_order.data(), other, count, 0, false);
        room.deallocate(other, count);
    }
    // The keys, which agree in their bytes before `byte`, put in order where the
    // sorted run is to end: in `other` (as long) when to_other, else where they are.
    // Each deal goes from one to the other and the buckets are sorted on from there,
    // so no deal copies its keys back.
    void sort_keys(AsideKey* keys, AsideKey* other, std::size_t count, unsigned byte, bool to_other)
    {
        static constexpr std::size_t compared_below = 48;
        static_assert(std::is_trivially_copyable_v<AsideKey>);
        if (count < compared_below) {
            for (std::size_t i = 1; i < count; ++i) {
                const AsideKey key = keys[i];
                std::size_t j = i;
                for (; j > 0 && key_less(key, keys[j - 1]); --j)
                    keys[j] = keys[j - 1];
                keys[j] = key;
            }
            if (to_other)
                std::copy(keys, keys + count, other);
            return;
        }
        for (;;) {
            if (byte == 16) {
                std::sort(keys, keys + count, [this](const AsideKey& a, const AsideKey& b) { return key_less(a, b); });
                if (to_other)
                    std::copy(keys, keys + count, other);
                return;
            }
            // The buckets between the lowest byte met and the highest are the only ones
            // walked: names mostly part at letters or digits, a few dozen bytes apart.
            std::array<std::uint32_t, 256> counts{};
            unsigned low = 255;
            unsigned high = 0;
            for (std::size_t i = 0; i < count; ++i) {
                const unsigned b = key_byte(keys[i], byte);
                ++counts[b];
                low = std::min(low, b);
                high = std::max(high, b);
            }
            if (low == high) {
                // All alike there: on to the first byte they part at, found in one pass
                // rather than a count of each shared byte.
                byte = first_parting(keys, count, byte);
                continue;
            }
            std::array<std::uint32_t, 256> starts;
            std::uint32_t start = 0;
            for (unsigned b = low; b <= high; ++b) {
                starts[b] = start;
                start += counts[b];
            }
            for (std::size_t i = 0; i < count; ++i)
                other[starts[key_byte(keys[i], byte)]++] = keys[i];
            std::size_t from = 0;
            for (unsigned b = low; b <= high; ++b) {
                const std::uint32_t n = counts[b];
                if (n > 1)
                    sort_keys(other + from, keys + from, n, byte + 1, !to_other);
                else if (n == 1 && !to_other)
                    keys[from] = other[from];
                from += n;
            }
            return;
        }
    }
    // The first byte from `byte` on at which the keys differ; 16 when they agree in all.
    static unsigned first_parting(const AsideKey* keys, std::size_t count, unsigned byte)
    {
        std::uint64_t differ[2] = {0, 0};
        for (std::size_t i = 1; i < count; ++i) {
            differ[0] |= keys[i].prefix[0] ^ keys[0].prefix[0];
            differ[1] |= keys[i].prefix[1] ^ keys[0].prefix[1];
        }
        if (byte < 8 && (differ[0] & (~std::uint64_t{0} >> (8 * byte))) != 0)
            return static_cast<unsigned>(std::countl_zero(differ[0] & (~std::uint64_t{0} >> (8 * byte)))) / 8;
        if (const unsigned from = std::max(byte, 8u) - 8; from < 8 && (differ[1] & (~std::uint64_t{0} >> (8 * from))) != 0)
            return 8 + static_cast<unsigned>(std::countl_zero(differ[1] & (~std::uint64_t{0} >> (8 * from)))) / 8;
        return 16;
    }

    // A slot for the name outside the map (see defer).
    Slot& made_aside(const logic::Name& name)
    {
        const std::string_view text = name.view();
        m_aside_order.push_back({{name.order_prefix(), text_word(text, 8)}, name, m_aside.size()});
        try {
            return m_aside.add();
        } catch (...) {
            m_aside_order.pop_back();
            throw;
        }
    }

    // The map's nodes lie anywhere in memory, and each step of a walk in key order
    // waits for the node it reaches: the map is walked in several runs side by side,
    // whose steps wait together. The order in which slots are placed changes no
    // answer.
    void fill(IndexCuts& cuts)
    {
        std::array<Iterator, IndexCuts::most_runs> at;
        std::array<Iterator, IndexCuts::most_runs> stop;
        std::size_t runs = 0;
        at[0] = m_map.begin();
        const auto less = m_map.key_comp();
        const logic::Name* previous = nullptr;
        for (const logic::Name& cut : cuts.keys) {
            if (runs + 1 == IndexCuts::most_runs)
                break;
            // Cuts out of order would make runs that overlap: such a cut is passed over.
            if (previous && !less(*previous, cut))
                continue;
            previous = &cut;
            const Iterator from = m_map.lower_bound(cut);
            if (from == at[runs])
                continue;
            stop[runs] = from;
            at[++runs] = from;
        }
        stop[runs++] = m_map.end();
        for (std::size_t r = 0; r < runs; ++r)
            cuts.met[r].clear();
        std::array<IndexCuts::Stretch, IndexCuts::stretch_slots> counted{};
        std::size_t distinct = 0;
        for (bool more = true; more;) {
            more = false;
            for (std::size_t r = 0; r < runs; ++r) {
                if (at[r] == stop[r])
                    continue;
                const void* key = at[r]->first.handle();
                place(key, &at[r]->second);
                cuts.met[r].push_back(&at[r]->first);
                if (distinct <= IndexCuts::most_stretches)
                    distinct += count_stretch(counted, key);
                ++at[r];
                more = true;
            }
        }
        cuts.stretches = counted;
        cuts.stretched = distinct <= IndexCuts::most_stretches ? m_count : 0;
        cuts.choose(runs, m_map.size());
    }

    // Counts the name in its stretch; 1 when the stretch is new.
    static std::size_t count_stretch(std::array<IndexCuts::Stretch, IndexCuts::stretch_slots>& counted,
                                     const void* key)
    {
        const std::uintptr_t id = IndexCuts::stretch_of(key);
        const std::uint32_t offset = IndexCuts::offset_of(key);
        std::size_t i = IndexCuts::stretch_home(id);
        while (counted[i].id != 0 && counted[i].id != id)
            i = (i + 1) & (IndexCuts::stretch_slots - 1);
        IndexCuts::Stretch& s = counted[i];
        const bool added = s.id == 0;
        if (added)
            s = {id, offset, offset, 0};
        s.low = std::min(s.low, offset);
        s.high = std::max(s.high, offset);
        ++s.count;
        return added ? 1 : 0;
    }

    // Where a stretch's names go in the table: a run of its own.
    struct Run {
        std::uintptr_t id = 0; // as in IndexCuts::Stretch
        std::uint32_t low = 0; // the lowest offset counted
        std::uint32_t base = 0; // the run's first slot
        std::uint64_t scale = 0; // slots of the run per byte of the stretch counted, 32.32
    };

    // Gives each stretch the last indexing counted a run of the table as long as its
    // share of the names counted.
    void plan_runs(const IndexCuts& cuts)
    {
        m_by_stretch = cuts.stretched > 0;
        if (!m_by_stretch)
            return;
        std::size_t base = 0;
        for (std::size_t i = 0; i < IndexCuts::stretch_slots; ++i) {
            const IndexCuts::Stretch& s = cuts.stretches[i];
            if (s.id == 0)
                continue;
            const std::size_t run = std::max<std::size_t>(1, m_entries.size() * s.count / cuts.stretched);
            const std::uint64_t span = std::uint64_t{s.high} - s.low + 1;
            m_runs[i] = {s.id, s.low, static_cast<std::uint32_t>(base), (static_cast<std::uint64_t>(run) << 32) / span};
            base += run;
        }
    }

    // Pooled texts lie side by side in the order they were first met, and a reading
    // meets its names in about that order again: a name's slot follows its address, so
    // the lookups of a reading step through the table instead of jumping about it.
    // Each 64 KiB stretch of memory the last indexing met has a run of the table of its
    // own (see plan_runs): runs laid at hashed places would overlap once the pool
    // outgrows the table, and names where they overlap probe far. A name of a stretch
    // not met starts at a hashed place for its stretch, 16 bytes of address to a slot.
    std::size_t start(const void* key) const
    {
        const auto address = reinterpret_cast<std::uintptr_t>(key);
        if (m_by_stretch) {
            const std::uintptr_t id = IndexCuts::stretch_of(key);
            for (std::size_t i = IndexCuts::stretch_home(id); m_runs[i].id != 0;
                 i = (i + 1) & (IndexCuts::stretch_slots - 1)) {
                const Run& run = m_runs[i];
                if (run.id != id)
                    continue;
                const std::uint32_t offset = IndexCuts::offset_of(key);
                const std::uint64_t from_low = offset > run.low ? offset - run.low : 0;
                return static_cast<std::size_t>(run.base + ((from_low * run.scale) >> 32)) & m_mask;
            }
        }
        if (!m_by_stretch) {
            // Nothing counted (a map that held entries when first indexed; an empty one
            // finds its names by ordinal): the texts of one 64 KiB block would
            // take one run of slots each, and runs that overlap probe far, so every
            // name gets a place of its own.
            return static_cast<std::size_t>((static_cast<std::uint64_t>(address) * 0x9e3779b97f4a7c15ull) >> 20)
                   & m_mask;
        }
        const std::uint64_t stretch = static_cast<std::uint64_t>(address >> 16) * 0x9e3779b97f4a7c15ull;
        return static_cast<std::size_t>((address >> 4) + (stretch >> 32)) & m_mask;
    }
    void resize(std::size_t size)
    {
        m_entries.assign(size, Entry{});
        m_mask = size - 1;
        m_count = 0;
    }
    // A deferred map's slots are found by the names' ordinals (see StrDup::ordinal), in
    // a table of every ordinal from the lowest met to the highest (and some past it,
    // null): the names a reading makes are pooled as it goes, mostly one after the
    // other, so the table is about as long as the names are many, and a lookup is one
    // read where the last ones were. It grows at either end by at least its length.
    void place_by_ordinal(std::size_t ordinal, Slot* slot)
    {
        if (m_by_ordinal.empty())
            m_base = ordinal;
        if (ordinal < m_base) {
            const std::size_t grow = std::max(m_base - ordinal, m_by_ordinal.size());
            const std::size_t base = m_base > grow ? m_base - grow : 0;
            m_by_ordinal.insert(m_by_ordinal.begin(), m_base - base, nullptr);
            m_base = base;
        } else if (const std::size_t at = ordinal - m_base; at >= m_by_ordinal.size()) {
            // Nulls past the highest ordinal met answer as the end does: the table is
            // filled out ahead rather than lengthened (a call) at each new name.
            m_by_ordinal.resize(std::max(at + 1, 2 * m_by_ordinal.size()), nullptr);
        }
        m_by_ordinal[ordinal - m_base] = slot;
    }
    void place(const void* key, Slot* slot)
    {
        std::size_t i = start(key);
        while (m_entries[i].key)
            i = (i + 1) & m_mask;
        m_entries[i] = {key, slot};
        ++m_count;
    }

    Map& m_map;
    bool m_defer = false;
    // Slots that stay where they are made, in chunks: a deque's own growth took as many
    // instructions as the rest of keeping a name aside.
    class AsideSlots {
    public:
        Slot& add()
        {
            if (m_used == chunk) {
                m_chunks.push_back(std::make_unique<Slot[]>(chunk));
                m_used = 0;
            }
            return m_chunks.back()[m_used++];
        }
        Slot& at(std::size_t i) { return m_chunks[i / chunk][i % chunk]; }
        std::size_t size() const { return m_chunks.empty() ? 0 : (m_chunks.size() - 1) * chunk + m_used; }
        void clear()
        {
            m_chunks.clear();
            m_used = chunk;
        }

    private:
        static constexpr std::size_t chunk = 256;
        std::vector<std::unique_ptr<Slot[]>> m_chunks;
        std::size_t m_used = chunk; // in the last chunk
    };
    AsideSlots m_aside; // the records of names new to a deferred map, in the order made
    std::vector<AsideKey> m_aside_order;
    std::vector<Slot*> m_by_ordinal; // a deferred map's slots by ordinal, from m_base on
    std::size_t m_base = 0;
    std::vector<Entry> m_entries;
    std::size_t m_mask = 0;
    std::size_t m_count = 0;
    std::array<Run, IndexCuts::stretch_slots> m_runs{}; // by stretch, as the cuts count them
    bool m_by_stretch = false;
};

// The slot of the name in the map, through the index when there is one; null when absent.
template <class Map>
typename Map::mapped_type* find_slot(Map& map, HandleIndex<Map>* index, const logic::Name& name)
{
    if (index)
        return index->find(name);
    auto it = map.find(name);
    return it == map.end() ? nullptr : &it->second;
}

// The same, made empty when absent.
template <class Map>
typename Map::mapped_type& make_slot(Map& map, HandleIndex<Map>* index, const logic::Name& name)
{
    return index ? index->slot(name) : map[name];
}

// Where the records one reading makes are placed: side by side in blocks, in the order
// they are made, instead of wherever the heap finds room for each. A first reading
// makes some tens of thousands, each a heap search, and every later walk over them in
// file order (the next reading's, which reads them in place) then steps through memory
// instead of jumping about it. The blocks go when the reading that made them and every
// record made in them are gone; a record's own memory is not reused before that.
class RecordBlocks {
public:
    // Blocks for one reading, which lets them go with release().
    static RecordBlocks* open() { return new RecordBlocks; }
    void release() noexcept { drop(); }

    void* take(std::size_t bytes, std::size_t align)
    {
        void* at = place(bytes, align);
        m_holders.fetch_add(1, std::memory_order_relaxed); // the reading holds one already
        return at;
    }
    // A record made here is gone (from any thread).
    void give_back() noexcept { drop(); }

private:
    using Word = std::max_align_t;
    static constexpr std::size_t block_bytes = 64 * 1024;

    RecordBlocks() = default;
    RecordBlocks(const RecordBlocks&) = delete;
    RecordBlocks& operator=(const RecordBlocks&) = delete;

    void drop() noexcept
    {
        if (m_holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    // The bytes from `at` to the next address on an `align` boundary.
    static std::size_t skip_to(const void* at, std::size_t align)
    {
        return (align - reinterpret_cast<std::uintptr_t>(at) % align) % align;
    }
    void* place(std::size_t bytes, std::size_t align)
    {
        if (bytes > block_bytes / 4) {
            // Nothing the catalogue reads is that big: kept apart, so a block never overflows.
            // A block starts on a word's boundary; room for a stricter one is added.
            const std::size_t room = bytes + (align > alignof(Word) ? align : 0);
            m_blocks.push_back(std::unique_ptr<Word[]>(new Word[(room + sizeof(Word) - 1) / sizeof(Word)]));
            auto* start = reinterpret_cast<unsigned char*>(m_blocks.back().get());
            return start + skip_to(start, align);
        }
        std::size_t skip = m_next ? skip_to(m_next, align) : 0;
        if (!m_next || skip + bytes > m_left) {
            m_blocks.push_back(std::unique_ptr<Word[]>(new Word[block_bytes / sizeof(Word)]));
            m_next = reinterpret_cast<unsigned char*>(m_blocks.back().get());
            m_left = block_bytes;
            skip = skip_to(m_next, align); // nothing but for an alignment stricter than a word's
        }
        void* at = m_next + skip;
        m_next += skip + bytes;
        m_left -= skip + bytes;
        return at;
    }

    std::atomic<std::size_t> m_holders{1}; // the reading, and each record made here
    std::vector<std::unique_ptr<Word[]>> m_blocks;
    unsigned char* m_next = nullptr;
    std::size_t m_left = 0;
};

// Makes records in a reading's blocks; its copies (the one each record keeps) only
// point at them, as every record made there holds them.
template <class T>
class RecordAllocator {
public:
    using value_type = T;
    explicit RecordAllocator(RecordBlocks& blocks) noexcept : m_blocks(&blocks) {}
    template <class U>
    RecordAllocator(const RecordAllocator<U>& other) noexcept : m_blocks(other.blocks())
    {
    }
    T* allocate(std::size_t count) { return static_cast<T*>(m_blocks->take(count * sizeof(T), alignof(T))); }
    void deallocate(T*, std::size_t) noexcept { m_blocks->give_back(); }
    RecordBlocks* blocks() const noexcept { return m_blocks; }
    template <class U>
    friend bool operator==(const RecordAllocator& a, const RecordAllocator<U>& b) noexcept
    {
        return a.m_blocks == b.blocks();
    }

private:
    RecordBlocks* m_blocks;
};

// The indexes of the catalogue's maps while the common files are read.
struct CatalogueIndexes {
    // The cuts of the four maps, kept from one reading to the next.
    struct Cuts {
        IndexCuts objs;
        IndexCuts presentations;
        IndexCuts shadows;
        IndexCuts light_sources;
    };
    // defer_empty_maps: the maps found empty get their entries when settle() is called
    // (see HandleIndex).
    CatalogueIndexes(logic::ObjsDataManager::Data& data, Cuts& cuts, bool defer_empty_maps = false)
        : objs(data.objs, cuts.objs, defer_empty_maps),
          presentations(data.presentations, cuts.presentations, defer_empty_maps),
          shadows(data.shadows, cuts.shadows, defer_empty_maps),
          light_sources(data.light_sources, cuts.light_sources, defer_empty_maps)
    {
    }
    ~CatalogueIndexes()
    {
        if (m_blocks)
            m_blocks->release();
    }
    CatalogueIndexes(const CatalogueIndexes&) = delete;
    CatalogueIndexes& operator=(const CatalogueIndexes&) = delete;
    // A new record for the reading (see RecordBlocks).
    template <class T, class... Args>
    std::shared_ptr<T> make(Args&&... args)
    {
        if (!m_blocks)
            m_blocks = RecordBlocks::open();
        return std::allocate_shared<T>(RecordAllocator<T>(*m_blocks), std::forward<Args>(args)...);
    }
    void settle() noexcept
    {
        objs.settle();
        presentations.settle();
        shadows.settle();
        light_sources.settle();
    }
    HandleIndex<logic::ObjsDataManager::Data::Map<logic::ObjData>> objs;
    HandleIndex<logic::ObjsDataManager::Data::Map<logic::PresentationData>> presentations;
    HandleIndex<logic::ObjsDataManager::Data::Map<logic::ShadowData>> shadows;
    HandleIndex<logic::ObjsDataManager::Data::Map<logic::LightSourcePresentationData>> light_sources;

    using PresentationSlot = HandleIndex<logic::ObjsDataManager::Data::Map<logic::PresentationData>>::Slot;
    // The presentations' slot of the name the last reading met at that place (see
    // NameSequence), or null when there is none. The lookups are made in one sweep
    // when the reading starts: the names come in about the order of the table's
    // slots, so the sweep reads the table in one direction, and a presentation's
    // reading then fetches the records of the next places without waiting on the
    // table. Slots live in map nodes, which stay put while the reading lasts; a null
    // is only a guess, as the name may be stored meanwhile.
    void guess_presentations(const std::vector<logic::Name>& met_before)
    {
        m_guessed.resize(met_before.size());
        for (std::size_t place = 0; place < met_before.size(); ++place)
            m_guessed[place] = presentations.find(met_before[place]);
    }
    PresentationSlot* presentation_guessed(std::size_t place) const
    {
        return place < m_guessed.size() ? m_guessed[place] : nullptr;
    }

private:
    std::vector<PresentationSlot*> m_guessed;
    RecordBlocks* m_blocks = nullptr; // opened with the first record made
};

// A new record: placed with the reading's others while the common files are read.
template <class T, class... Args>
std::shared_ptr<T> make_record(CatalogueIndexes* indexes, Args&&... args)
{
    return indexes ? indexes->make<T>(std::forward<Args>(args)...) : std::make_shared<T>(std::forward<Args>(args)...);
}

// The names one reading of the common files pooled, in the order it met them. The
// next reading mostly meets the same texts in the same order: a text equal to the
// name met at its place takes that name without a lookup in the pool (which hashes
// the text and probes a table far off in memory). Any text still gives the name the
// pool would give it.
class NameSequence {
public:
    void restart() { m_next = 0; }
    // The next place, counted from the restart.
    std::size_t place() const { return m_next; }
    // Whether the last reading met no more names than this one has so far: the names
    // met from here on are new to the sequence (a first reading, or one that went on).
    bool met_all() const { return m_next >= m_names.size(); }
    // The names met, in order: those of the last reading from the next place on.
    const std::vector<logic::Name>& names() const { return m_names; }
    // The name met at the next place; past the last reading's names (a first reading),
    // the name met just before, which a kind's first presentation mostly takes for its
    // id; the empty name at the start of a first reading.
    logic::Name guess() const
    {
        if (m_next < m_names.size())
            return m_names[m_next];
        return m_next > 0 ? m_names[m_next - 1] : logic::Name();
    }
    void met(logic::Name name)
    {
        if (m_next < m_names.size())
            m_names[m_next] = name;
        else
            m_names.push_back(name);
        ++m_next;
    }
    logic::Name name(std::string_view text)
    {
        logic::Name guessed = guess();
        if (guessed.view() != text)
            guessed = logic::Name(text);
        met(guessed);
        return guessed;
    }

private:
    std::vector<logic::Name> m_names;
    std::size_t m_next = 0;
};

// "debug/@cheating": the level editor is on.
bool cheating_value();

struct ObjsDataReader::Impl {
    DataPtr data;
    std::map<std::string, MaskPtr> masks;
    std::map<std::string, float> scalings;
    std::int32_t objs_data_version = 0;
    std::int32_t presentations_data_version = 0;
    std::map<std::string, LevelObjsData> levels_objs_data;
    std::map<std::string, NameSet> levels_shadows_data;

    // Set while the common files are read (see Reading).
    CatalogueIndexes* indexes = nullptr;
    // The names the common files' reading meets, kept from one reading to the next.
    NameSequence names;
    CatalogueIndexes::Cuts index_cuts;

    // Records shared with the reader this one was assigned from.
    std::set<const void*> inherited;
    // Whether the record was shared so, no longer counted as such: a reader that shares
    // none (the usual case) answers without a search, once per record read.
    bool take_inherited(const void* record) { return !inherited.empty() && inherited.erase(record) > 0; }
    bool is_inherited(const void* record) const { return !inherited.empty() && inherited.count(record) > 0; }
    // The attributes of the presentation being registered, kept from one to the next
    // for their buffers.
    logic::PresentationData::Attributes presentation_attributes;
    // The masks as they were loaded, assigned or last saved: what save_masks compares
    // against to tell this reader's own changes.
    std::map<std::string, std::pair<MaskPtr, std::uint64_t>> remembered_masks;

    bool folders = false;
    std::string objects_folder;
    std::string images_folder;
    std::string mask_file = "data/logic/objects/mask_data.dat";
    std::string data_root = ".";

    void remember_masks()
    {
        remembered_masks.clear();
        for (const auto& [name, mask] : masks)
            remembered_masks[name] = {mask, mask ? mask->revision() : 0};
    }
};

// Indexes the maps for the common files' reading in its scope, unless an outer
// reading already does. A map the reading found empty gets its entries when the
// reading ends, even one cut short by an exception, laid out in key order (see
// HandleIndex::settle): nothing outside could hold one of its nodes before.
class Reading {
public:
    Reading(CatalogueIndexes*& indexes, logic::ObjsDataManager::Data& data, NameSequence& names,
            CatalogueIndexes::Cuts& cuts)
        : m_indexes(indexes)
    {
        if (!indexes) {
            m_own = std::make_unique<CatalogueIndexes>(data, cuts, true);
            m_own->guess_presentations(names.names());
            indexes = m_own.get();
            names.restart();
        }
    }
    ~Reading()
    {
        if (!m_own)
            return;
        m_indexes = nullptr;
        m_own->settle();
        m_own.reset(); // its slots point into the nodes
    }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

private:
    CatalogueIndexes*& m_indexes;
    std::unique_ptr<CatalogueIndexes> m_own;
};

} // namespace korvo::game::core
