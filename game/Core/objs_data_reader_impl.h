#pragma once
// The private record of the catalogue reader, shared by its source files.
#include "game/Core/mask_data.h"
#include "game/Core/objs_data_reader.h"
#include "game/logic/data/presentation_data.h"
#include "k/log.h"
#include "korvo/engine/config.h"

#include <array>
#include <cstdint>
#include <memory>
#include <map>
#include <set>
#include <string>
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

    std::vector<Name> keys; // in the map's order
    // The keys each run met, in order (room kept from one indexing to the next). They
    // point into the map, and serve only while it is indexed.
    std::array<std::vector<const Name*>, most_runs> met;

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
    HandleIndex(Map& map, IndexCuts& cuts) : m_map(map)
    {
        std::size_t size = 64;
        while (size < map.size() * 2)
            size *= 2;
        resize(size);
        fill(cuts);
    }

    // The slot of the name, or null when the map has none.
    Slot* find(const Name& name) const
    {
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
    Slot& slot(const Name& name)
    {
        if (Slot* found = find(name))
            return *found;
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

private:
    struct Entry {
        const void* key = nullptr;
        Slot* slot = nullptr;
    };
    using Iterator = typename Map::iterator;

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
        const Name* previous = nullptr;
        for (const Name& cut : cuts.keys) {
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
        for (bool more = true; more;) {
            more = false;
            for (std::size_t r = 0; r < runs; ++r) {
                if (at[r] == stop[r])
                    continue;
                place(at[r]->first.handle(), &at[r]->second);
                cuts.met[r].push_back(&at[r]->first);
                ++at[r];
                more = true;
            }
        }
        cuts.choose(runs, m_map.size());
    }

    // Pooled texts lie side by side in the order they were first met, at least 24 bytes
    // apart, and a reading meets its names in about that order again. Within 64 KiB of
    // memory a name's slot follows its address (16 bytes to a slot, so two names never
    // share one); each such stretch starts at a hashed place. The lookups of a reading
    // then step through the table instead of jumping about it.
    std::size_t start(const void* key) const
    {
        const auto address = reinterpret_cast<std::uintptr_t>(key);
        const std::uint64_t stretch = static_cast<std::uint64_t>(address >> 16) * 0x9e3779b97f4a7c15ull;
        return static_cast<std::size_t>((address >> 4) + (stretch >> 32)) & m_mask;
    }
    void resize(std::size_t size)
    {
        m_entries.assign(size, Entry{});
        m_mask = size - 1;
        m_count = 0;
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
    std::vector<Entry> m_entries;
    std::size_t m_mask = 0;
    std::size_t m_count = 0;
};

// The slot of the name in the map, through the index when there is one; null when absent.
template <class Map>
typename Map::mapped_type* find_slot(Map& map, HandleIndex<Map>* index, const Name& name)
{
    if (index)
        return index->find(name);
    auto it = map.find(name);
    return it == map.end() ? nullptr : &it->second;
}

// The same, made empty when absent.
template <class Map>
typename Map::mapped_type& make_slot(Map& map, HandleIndex<Map>* index, const Name& name)
{
    return index ? index->slot(name) : map[name];
}

// The indexes of the catalogue's maps while the common files are read.
struct CatalogueIndexes {
    // The cuts of the four maps, kept from one reading to the next.
    struct Cuts {
        IndexCuts objs;
        IndexCuts presentations;
        IndexCuts shadows;
        IndexCuts light_sources;
    };
    CatalogueIndexes(ObjsDataManager::Data& data, Cuts& cuts)
        : objs(data.objs, cuts.objs), presentations(data.presentations, cuts.presentations),
          shadows(data.shadows, cuts.shadows), light_sources(data.light_sources, cuts.light_sources)
    {
    }
    HandleIndex<ObjsDataManager::Data::Map<logic::ObjData>> objs;
    HandleIndex<ObjsDataManager::Data::Map<logic::PresentationData>> presentations;
    HandleIndex<ObjsDataManager::Data::Map<logic::ShadowData>> shadows;
    HandleIndex<ObjsDataManager::Data::Map<logic::LightSourcePresentationData>> light_sources;
};
// The names one reading of the common files pooled, in the order it met them. The
// next reading mostly meets the same texts in the same order: a text equal to the
// name met at its place takes that name without a lookup in the pool (which hashes
// the text and probes a table far off in memory). Any text still gives the name the
// pool would give it.
class NameSequence {
public:
    void restart() { m_next = 0; }
    // The name met at the next place, or the empty name.
    Name guess() const { return m_next < m_names.size() ? m_names[m_next] : Name(); }
    void met(Name name)
    {
        if (m_next < m_names.size())
            m_names[m_next] = name;
        else
            m_names.push_back(name);
        ++m_next;
    }
    Name name(std::string_view text)
    {
        Name guessed = guess();
        if (guessed.view() != text)
            guessed = Name(text);
        met(guessed);
        return guessed;
    }

private:
    std::vector<Name> m_names;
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
// reading already does.
class Reading {
public:
    Reading(CatalogueIndexes*& indexes, ObjsDataManager::Data& data, NameSequence& names,
            CatalogueIndexes::Cuts& cuts)
        : m_indexes(indexes)
    {
        if (!indexes) {
            m_own = std::make_unique<CatalogueIndexes>(data, cuts);
            indexes = m_own.get();
            names.restart();
        }
    }
    ~Reading()
    {
        if (m_own)
            m_indexes = nullptr;
    }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

private:
    CatalogueIndexes*& m_indexes;
    std::unique_ptr<CatalogueIndexes> m_own;
};

} // namespace korvo::game::core
