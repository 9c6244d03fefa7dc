#pragma once
// Small operations that every level generator shares: random subsets, unordered
// erasure, object pools of the catalogue, random placement of candidate objects on
// fitting places and the dropping of part of the scenery. Every draw goes through
// korvo::rand() (0..32767, a choice among n being rand() % n), and the order of the
// draws is part of the behaviour: the same seed gives the same level.
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/level/place.h"
#include "game/lib/str_dup_less.h"
#include "data_access/xml_document.h"
#include "k/random.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvo::game::logic {

// Removes one entry by moving the last entry into its slot (the order changes).
template <class T>
void erase_unordered(std::vector<T>& values, std::size_t index)
{
    if (index >= values.size())
        return;
    auto slot = values.begin() + static_cast<std::ptrdiff_t>(index);
    auto last = std::prev(values.end());
    if (slot != last)
        *slot = std::move(*last);
    values.pop_back();
}

// trunc(count * percentage / 100), never negative and never above count. Level files
// may hold any percentage (a huge one, an infinite one); converting a double beyond
// the range of long long would be undefined.
inline long long share_of(std::size_t count, double percentage)
{
    const double value = static_cast<double>(count) * percentage / 100.0;
    if (!(value > 0.0))
        return 0;
    if (value >= static_cast<double>(count))
        return static_cast<long long>(count);
    return static_cast<long long>(value);
}

// min(k, size) distinct entries, in draw order: each draw takes pool[rand() % size]
// and moves the pool's last entry into the drawn slot. k <= 0 draws nothing.
template <class T>
std::vector<T> random_subset(const std::vector<T>& values, long long k)
{
    std::vector<T> pool = values;
    std::vector<T> result;
    if (k <= 0)
        return result;
    result.reserve(std::min<std::size_t>(pool.size(), static_cast<std::size_t>(k)));
    while (static_cast<long long>(result.size()) < k && !pool.empty()) {
        const std::size_t r = static_cast<std::size_t>(korvo::rand()) % pool.size();
        result.push_back(pool[r]);
        erase_unordered(pool, r);
    }
    return result;
}

using ObjDataPtr = ObjsDataManager::ObjDataPtr;
using ObjDataList = ObjsDataManager::ObjDataList;
// Catalogue objects by name, in the byte order of the names (the catalogue's own). The
// entries lie in one sorted array, which a walk of the catalogue fills at its end
// without a search or an allocation per entry; an erased entry leaves its slot empty
// (its name stays, so the order holds), so that taking a kind out costs a binary
// search, not a move of every entry behind it.
class ObjsPool {
public:
    using value_type = std::pair<Name, ObjDataPtr>;

    // Walks the entries that are in the pool, skipping the emptied slots.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ObjsPool::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        const_iterator() = default;
        reference operator*() const { return *m_at; }
        pointer operator->() const { return m_at; }
        const_iterator& operator++()
        {
            ++m_at;
            skip();
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_at == b.m_at; }

    private:
        friend class ObjsPool;
        const_iterator(const value_type* at, const value_type* end) : m_at(at), m_end(end) { skip(); }
        void skip()
        {
            while (m_at != m_end && !m_at->second)
                ++m_at;
        }
        const value_type* m_at = nullptr;
        const value_type* m_end = nullptr;
    };
    using iterator = const_iterator;

    const_iterator begin() const { return {m_entries.data(), m_entries.data() + m_entries.size()}; }
    const_iterator end() const { return {m_entries.data() + m_entries.size(), m_entries.data() + m_entries.size()}; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void reserve(std::size_t entries) { m_entries.reserve(entries); }

    // Adds the kind under its name unless the name is in the pool already (an empty
    // kind is not added). A name that orders after every slot's goes at the end.
    void insert(Name name, ObjDataPtr obj);
    // 1 when the name was in the pool, else 0.
    std::size_t erase(Name name);
    // The entry after the erased one.
    const_iterator erase(const_iterator it);
    const_iterator find(Name name) const;
    bool contains(Name name) const { return find(name) != end(); }
    // Erases every entry the test holds for; answers how many.
    template <class Test>
    friend std::size_t erase_if(ObjsPool& pool, Test test)
    {
        std::size_t erased = 0;
        for (value_type& entry : pool.m_entries)
            if (entry.second && test(std::as_const(entry))) {
                entry.second.reset();
                ++erased;
            }
        pool.m_size -= erased;
        return erased;
    }

private:
    // The slot of the name (emptied or not), or the end.
    std::vector<value_type>::const_iterator slot(Name name) const;

    std::vector<value_type> m_entries; // by name; an empty kind marks an erased entry
    std::size_t m_size = 0;            // the entries not erased
};

// An object fits a place when one of its existing presentations carries every key of
// the place (so an object without presentations fits nothing).
bool obj_fits_place(const ObjsDataManager& catalogue, const ObjData& obj, const Place& place);

// obj_fits_place for the many tests of one generation: the answer for a kind and a
// set of place keys is worked out once, whatever place carries the set, and a kind's
// presentations are looked up in the catalogue once, not for every set asked about.
// The catalogue must not change while the memo is in use.
class FitMemo {
public:
    explicit FitMemo(const ObjsDataManager& catalogue) : m_catalogue(catalogue) {}
    FitMemo(const FitMemo&) = delete;
    FitMemo& operator=(const FitMemo&) = delete;

    // A small number for the key set: equal sets get the same number.
    int keys_id(const Keys& keys);
    std::vector<int> keys_ids(const Places& places);
    // How many key sets have a number so far (the numbers are 0 .. count - 1).
    int keys_count() const { return static_cast<int>(m_keys.size()); }
    bool fits(const ObjData& obj, int keys_id);
    bool fits(const ObjData& obj, const Place& place) { return fits(obj, keys_id(place.keys)); }
    // The memo's number for the kind, met now when new; numbers stay while the memo
    // lives. fits by number spares finding the kind again, for callers that ask about
    // one kind many times.
    std::size_t kind_number(const ObjData& obj) { return kind(obj); }
    bool fits_kind(std::size_t kind_number, int keys_id);
    // Readies the answers of the kinds (by number) for the key set before they are
    // asked for one by one: the word masks of their looks are made in one pass that
    // reads ahead, so that the looks scattered over the heap are not waited for one at
    // a time. Changes no answer.
    void prepare(std::span<const std::uint32_t> kind_numbers, int keys_id);
    // The answers for the key set are worked out through word masks (else prepare has
    // nothing to ready).
    bool answers_by_masks(int keys_id) const;
    // fits_kind for every kind of the list (by number; no_kind answers 0), one byte each
    // (1 fits) into out, worked out in one tight pass over the kinds' look masks. Gives
    // the answers fits_kind gives, without keeping them. A caller that asks again
    // about a list that has only lost kinds since passes looks_masked: once the looks
    // of the list's kinds are masked it is set, and the kinds are not walked for that
    // again (a list's kinds stay masked, and a generation asks about many key sets).
    void fits_kinds(std::span<const std::uint32_t> kind_numbers, int keys_id, std::uint8_t* out,
                    bool* looks_masked = nullptr);
    const ObjsDataManager& catalogue() const { return m_catalogue; }
    // The kind's presentations that the catalogue has, in the kind's order (valid until
    // the memo meets another kind).
    std::span<const PresentationData* const> looks(const ObjData& obj);
    // One of those looks can be taken (obj_data_has_takeable_presentation).
    bool takeable(const ObjData& obj);
    bool takeable_kind(std::size_t kind_number);
    // The data of the kind's first presentation (first_presentation_data) when the
    // catalogue has it; null when it lacks it or the kind names none.
    const PresentationData* first_look(std::size_t kind_number) const;
    // The memo's numbers of the catalogue's kinds in catalogue order (no_kind for an
    // empty entry): a walk of the whole catalogue then finds no kind in the memo again.
    static constexpr std::uint32_t no_kind = static_cast<std::uint32_t>(-1);
    std::span<const std::uint32_t> catalogue_numbers();
    // The catalogue's own entries beside those numbers: a walk by index then follows
    // no tree.
    std::span<const ObjDataPtr* const> catalogue_entries();
    // Every kind of the catalogue is filed under its own name (as the catalogue's
    // readers file them), so that catalogue order is the kinds' name order.
    bool kinds_filed_by_name();
    // The catalogue's kinds for which obj_has_title_key(memo, kind, title) holds, in
    // catalogue order. The first call lists every kind's titles in one pass, so that a
    // generation that asks for many titles does not test every kind for each.
    struct TitledKind {
        const void* title = nullptr;      // the title's name handle
        const ObjDataPtr* kind = nullptr; // the catalogue's own entry
    };
    std::span<const TitledKind> kinds_titled(Name title);
    // The catalogue's kind filed under the name, as ObjsDataManager::obj_data finds it
    // (null for none), searched for once per name: every task element of a generation
    // asks again for the kinds standing on the marked places.
    const ObjData* kind_named(Name name);

private:
    // A generation meets every kind of the catalogue, so the memo keeps no record of
    // its own per kind: every kind's looks lie in one list and its answers in one table
    // (a row per kind, a column per key set), which costs no allocation per kind.
    struct Kind {
        std::uint32_t looks_begin = 0;
        std::uint32_t looks_count = 0;
        bool masked = false; // the word masks of its looks are made
        bool first_found = false; // its first look is its first presentation's
    };
    std::size_t kind(const ObjData& obj);
    std::size_t add_kind(const ObjData& obj);
    // Room for this many kinds without the kinds' table growing.
    void reserve_kinds(std::size_t kinds);
    // The kind's answer for the key set, worked out when not yet known.
    std::uint8_t answer(std::size_t kind_index, std::size_t keys_id);
    // Widens every row of the answers to hold the key set id.
    void widen_answers(std::size_t keys_id);
    // The bit of the word, given when first met (none past the 64th).
    std::uint32_t word_bit(std::string_view word);
    // Makes the word masks of the kind's looks, when first asked about a set of words.
    void mask_looks(Kind& entry);

    const ObjsDataManager& m_catalogue;
    // The ids of the key sets by a hash of their words: an open-addressed table, at
    // most half full, whose cells hold id + 1 (0 is free). Every place of a marking
    // asks for its set's id, often more than once.
    struct SetCell {
        std::size_t hash = 0;
        int id_plus_one = 0;
    };
    static std::size_t hash_of(const Keys::Set& words);
    std::vector<SetCell> m_ids;
    std::vector<const Keys*> m_keys; // by id; the keys stay alive in m_sets
    std::vector<std::unique_ptr<Keys>> m_sets;
    // Asked for every kind against every key set: an open-addressed table from the kind
    // to its entry in m_kinds (slots hold index + 1, 0 is free), at most half full.
    std::vector<Kind> m_kinds;
    std::vector<const PresentationData*> m_looks;
    std::vector<std::uint8_t> m_answers; // m_kinds x m_row: 0 not yet known, 1 fits, 2 does not
    std::size_t m_row = 0;
    std::vector<Name> m_names; // a kind's presentation names, one buffer for every kind
    // The presentation found last: kinds met in catalogue order mostly show looks
    // that follow each other in the presentations' own order, so the next entry is
    // tried before a search of the map.
    std::optional<ObjsDataManager::Data::Map<PresentationData>::const_iterator> m_last_look;
    // Every word of the looks asked about and of the key sets gets a bit, the first
    // 64 of them: whether a look carries a set is then one test of masks, not a search
    // of its words for each word of the set. A look's mask holds all its words that
    // have bits, so it stays right as new words arrive; a set with a word beyond the
    // 64th is searched word by word.
    struct SetMask {
        std::uint64_t bits = 0;
        bool exact = true; // every word of the set has a bit
    };
    // Views of the looks' and the sets' words with their bits: an open-addressed table,
    // at most half full (a word is met once per look, so its search is kept short).
    struct WordCell {
        std::string_view word;
        std::uint32_t bit = 0;
        bool used = false;
    };
    std::vector<WordCell> m_word_bits;
    std::uint32_t m_words = 0;
    std::vector<SetMask> m_set_masks;                                // by keys id
    std::vector<std::uint64_t> m_look_masks;                         // beside m_looks
    bool m_catalogue_met = false;
    bool m_filed_by_name = true;
    std::vector<std::uint32_t> m_catalogue_numbers;
    std::vector<const ObjDataPtr*> m_catalogue_entries;
    bool m_titles_listed = false;
    void list_titles();
    std::vector<TitledKind> m_titled; // grouped by title, each group in catalogue order
    // The groups by title handle: an open-addressed table, at most half full, whose
    // cells hold the group's number + 1 (0 is free); a group's kinds lie in m_titled
    // from its start up to the next group's.
    struct TitleCell {
        const void* title = nullptr;
        std::uint32_t group_plus_one = 0;
    };
    std::vector<TitleCell> m_title_cells;
    std::vector<std::size_t> m_title_starts;
    // The kind and its entry side by side: a lookup waits for one line, not two.
    struct KindSlot {
        const ObjData* obj = nullptr;
        std::uint32_t entry = 0; // index + 1; 0: free
    };
    std::vector<KindSlot> m_slots;
    // The kinds found by name: an open-addressed table by name handle, at most half full.
    struct NamedCell {
        const void* name = nullptr;
        const ObjData* kind = nullptr;
        bool used = false;
    };
    std::vector<NamedCell> m_named;
    std::size_t m_named_count = 0;
};

// Counts of marked positions in a list that changes one slot at a time (a Fenwick
// tree): the marked total and the n-th marked position each cost a walk of log n
// steps instead of a pass over the list.
class PositionCounts {
public:
    PositionCounts() = default;
    // Built in one pass: each node adds itself to its parent once.
    explicit PositionCounts(const std::vector<std::uint8_t>& marked);

    // False until built; a tree over no positions is built too.
    bool built() const { return !m_tree.empty(); }
    std::size_t size() const { return m_tree.empty() ? 0 : m_tree.size() - 1; }
    void add(std::size_t index, int delta);
    std::size_t total() const;
    // The n-th marked position (0-based, n < total()).
    std::size_t nth(std::size_t n) const;
    // Drops the last position, which must hold no mark (its node adds nothing then).
    void pop_back() { m_tree.pop_back(); }

private:
    std::vector<int> m_tree; // 1-based
};

// Puts the places of kinds in the order an ObjsPool holds its kinds: by their names
// (name_of answers a place's), and of two kinds of one name the first stays. A
// catalogue that files every kind under its own name lists them so already.
template <class Place, class NameOf>
void order_as_pool(std::vector<Place>& places, NameOf name_of)
{
    std::stable_sort(places.begin(), places.end(),
                     [&](Place a, Place b) { return lib::StrDupLess()(name_of(a), name_of(b)); });
    places.erase(std::unique(places.begin(), places.end(), [&](Place a, Place b) { return name_of(a) == name_of(b); }),
                 places.end());
}

// A list of kinds that generation draws from, with, for every key set asked about, a
// count of the fitting entries by position: the n-th fitting entry in list order is
// found without a pass over the list, so filling every place costs a pass per key
// set, not per place. Entries leave the list either as erase_unordered does (the
// last entry takes the freed slot) or by leaving their slot empty. Names are unique
// in the list (a name listed twice stands for its first entry).
class FittingKinds {
public:
    // Over the given list, which the counted list keeps.
    FittingKinds(FitMemo& memo, ObjDataList kinds);
    // Over the catalogue's kinds that ObjsDataManager::searched admits, in catalogue
    // order, held as the catalogue's own entries with the memo's numbers: the list is
    // made by one walk of the memo's array, with no copy of the kinds' records.
    static FittingKinds searched_kinds(FitMemo& memo, bool only_randomable, bool without_items);
    // Over the catalogue's kinds at the given indices (ascending, as pooled_kinds gives
    // them), held the same way, in the kinds' name order as an ObjsPool of them holds
    // them (a name twice stands for its first kind).
    static FittingKinds catalogue_kinds(FitMemo& memo, std::span<const std::uint32_t> catalogue_indices);
    FittingKinds(FittingKinds&&) = default;
    FittingKinds(const FittingKinds&) = delete;
    FittingKinds& operator=(const FittingKinds&) = delete;

    FitMemo& memo() const { return m_memo; }
    // Slots in the list, empty ones included.
    std::size_t size() const { return m_kinds.size(); }
    // The entry in the slot; empty for an emptied slot.
    const ObjDataPtr& at(std::size_t index) const { return m_kinds[index] ? *m_kinds[index] : m_none; }
    // Fitting entries that are still in the list.
    std::size_t count(int keys_id);
    // The n-th of them (0-based, n < count(keys_id)) in list order.
    const ObjDataPtr& nth(int keys_id, std::size_t n);
    // The entry's slot, or -1.
    std::ptrdiff_t position(Name name) const;
    // The last entry moves into the slot and the list shrinks by one.
    void erase_unordered(std::size_t index);
    // The slot stays, empty.
    void clear(std::size_t index);

private:
    explicit FittingKinds(FitMemo& memo) : m_memo(memo) {}
    void index_names();
    PositionCounts& counts(int keys_id);
    // The memo's number for the entry in every slot, found once per entry.
    void number_all();

    static constexpr std::uint32_t unknown = FitMemo::no_kind;
    FitMemo& m_memo;
    ObjDataList m_owned;                   // the list given, when one was given
    std::vector<const ObjDataPtr*> m_kinds; // by slot: the entry (in m_owned or the catalogue), null when emptied
    std::vector<std::uint32_t> m_numbers;  // by slot: the memo's number of its entry, or unknown (always for an emptied slot)
    bool m_numbered = false;               // every slot's number is known
    bool m_looks_masked = false;           // the memo has masked the looks of every kind listed
    ObjDataPtr m_none;
    // The slot of every entry by its name handle: an open-addressed table, at most half
    // full, whose cells hold slot + 1 (0 is free); a name leaving the list leaves a
    // tombstone (erased), so that later names in its probe run are still found.
    struct PositionCell {
        const void* name = nullptr;
        std::size_t slot = 0;
    };
    static constexpr std::size_t erased = static_cast<std::size_t>(-1);
    std::size_t* position_cell(const void* name);
    std::vector<PositionCell> m_positions;
    // By keys id, once asked about: the count of fitting slots, and beside it each
    // slot's answer (1 fits), which moves with its entry, so that a change of the list
    // asks the memo nothing.
    std::vector<PositionCounts> m_counts; // unbuilt until asked for
    std::vector<std::vector<std::uint8_t>> m_fits;
    std::vector<std::size_t> m_built; // the keys ids whose counts are built
};

// The other side of FittingKinds: a list of places kept beside the caller's own, with,
// for every kind asked about, a count of the places it fits by position. Kinds that
// fit the same of the places' key sets share one count, so a draw among the places a
// kind fits costs a walk of log n steps, not a pass over the places. Places leave as
// erase_unordered does, through erase_unordered here and on the caller's list.
class FittingPlaces {
public:
    FittingPlaces(FitMemo& memo, const Places& places);
    // The same for a caller that keeps the places' key set ids (memo.keys_ids) beside them.
    FittingPlaces(FitMemo& memo, std::vector<int> place_keys);

    std::size_t size() const { return m_ids.size(); }
    FitMemo& memo() const { return m_memo; }
    // The places the kind fits.
    std::size_t count(const ObjData& kind) { return counts(m_memo.kind_number(kind)).total(); }
    // The n-th of them (0-based, n < count(kind)) in list order.
    std::size_t nth(const ObjData& kind, std::size_t n) { return counts(m_memo.kind_number(kind)).nth(n); }
    // The same two by the memo's number of the kind.
    std::size_t count_kind(std::size_t kind_number) { return counts(kind_number).total(); }
    std::size_t nth_kind(std::size_t kind_number, std::size_t n) { return counts(kind_number).nth(n); }
    void erase_unordered(std::size_t index);

private:
    PositionCounts& counts(std::size_t kind_number);

    FitMemo& m_memo;
    std::vector<int> m_ids;             // keys id of each place
    std::vector<std::uint8_t> m_asked;  // by keys id: some place carries it
    std::vector<int> m_asked_ids;       // those ids, ascending
    // What a kind fits, by keys id (0 for ids no place carries), one entry per
    // distinct answer, with its count of fitting places.
    std::vector<std::vector<std::uint8_t>> m_answers;
    std::vector<PositionCounts> m_counts;
    std::map<std::vector<std::uint8_t>, std::size_t> m_answer_index;
    std::vector<std::uint8_t> m_answer;      // the answer being worked out, one buffer for every kind
    std::vector<std::uint32_t> m_answer_of;  // by kind number: its answer's index + 1; 0 not yet asked
};

// obj_data_has_title_key through the memo's looks.
bool obj_has_title_key(FitMemo& memo, const ObjData& obj, std::string_view title_key);
// The same for a pooled title, compared by its handle.
bool obj_has_title_key(FitMemo& memo, const ObjData& obj, Name title_key);

int count_empty_places(const Places& places);

// The objects a generator's node lists: its attributes "obj0", "obj1", ... up to the
// first missing one, then the given attribute of each child element "obj".
std::vector<std::string> listed_obj_names(const engine::xml::Node& node, const std::string& child_attribute);

// Randomable non-item objects that fit the keys; with takeable_only, only those with
// a takeable presentation.
ObjsPool objs_pool_by_keys(const ObjsDataManager& catalogue, const Keys& keys, bool takeable_only);
ObjsPool objs_pool(const ObjsDataManager& catalogue, bool takeable_only);
// Removes every object with a presentation carrying all the keys.
void erase_objs_with_keys(const ObjsDataManager& catalogue, ObjsPool& pool, const Keys& keys);
// The same two through a generation's memo, for a generator that asks about many key sets.
ObjsPool objs_pool_by_keys(FitMemo& memo, const Keys& keys, bool takeable_only);
ObjsPool objs_pool(FitMemo& memo, bool takeable_only);
void erase_objs_with_keys(FitMemo& memo, ObjsPool& pool, const Keys& keys);

// The kinds of objs_pool_by_keys(memo, keys, takeable_only), in the same order, as their
// indices in the memo's walk of the catalogue (FitMemo::catalogue_entries, whose order
// is the pools' order, as the catalogue keeps every kind under its own name): a
// generator that keeps its pools as flags by index reads a kind's record and memo
// number without a search, and holds no share of the kind per entry.
std::vector<std::uint32_t> pooled_kinds(FitMemo& memo, const Keys& keys, bool takeable_only);
// The randomable non-item kinds, which every pool draws from, by catalogue index with
// their memo numbers beside: a generator that asks for the pools of many key sets finds
// them once, and its pools then read no kind's record again.
struct RandomableKinds {
    std::vector<std::uint32_t> indices;
    std::vector<std::uint32_t> numbers;
    bool looks_masked = false; // see FitMemo::fits_kinds
};
RandomableKinds randomable_kinds(FitMemo& memo);
// pooled_kinds(memo, keys, false) among them.
std::vector<std::uint32_t> pooled_kinds(FitMemo& memo, RandomableKinds& among, const Keys& keys);
// The entry of indices (ascending catalogue indices of kinds) that holds the kind with
// the name, or indices.size(): a binary search, as ObjsPool::find.
std::size_t find_pooled_kind(FitMemo& memo, std::span<const std::uint32_t> indices, Name name);

// Draws a candidate, then one of the places it fits (a place's current object is not
// looked at) and writes the candidate's name into that place; a candidate that fits
// nowhere is removed (one draw spent on it) and the next is drawn. (place index,
// candidate index), or (-1, -1) when the candidates or places run out.
std::pair<int, int> pick_random_obj_and_place(const ObjsDataManager& catalogue, ObjDataList& candidates,
                                              Places& places);
std::pair<int, int> pick_random_obj_and_place(FitMemo& memo, ObjDataList& candidates, Places& places);
// The same for a caller that keeps the places' fitting counts beside them, so that
// repeated picks neither look every place's keys up again nor pass over the places.
std::pair<int, int> pick_random_obj_and_place(FittingPlaces& fitting, ObjDataList& candidates, Places& places);
// The same with the candidates as catalogue indices (pooled_kinds).
std::pair<int, int> pick_random_obj_and_place(FittingPlaces& fitting, std::vector<std::uint32_t>& candidates,
                                              Places& places);

struct PlacedCandidate {
    ObjDataPtr obj;
    Place place;
};
// pick_random_obj_and_place, then one object record per copy (copy index c is the
// window of the record) appended to objs; the chosen place and candidate are removed
// from their lists (unordered). Nothing when no candidate fits any place.
std::optional<PlacedCandidate> place_random_candidate(const ObjsDataManager& catalogue,
                                                      std::vector<ObjPlaceData>& objs, ObjDataList& candidates,
                                                      Places& places, int copies);
// The same with the places' fitting counts kept beside them (the chosen place leaves them too).
std::optional<PlacedCandidate> place_random_candidate(FitMemo& memo, FittingPlaces& fitting,
                                                      std::vector<ObjPlaceData>& objs, ObjDataList& candidates,
                                                      Places& places, int copies);
// The same with the candidates as catalogue indices (pooled_kinds).
std::optional<PlacedCandidate> place_random_candidate(FittingPlaces& fitting, std::vector<ObjPlaceData>& objs,
                                                      std::vector<std::uint32_t>& candidates, Places& places,
                                                      int copies);
ObjDataPtr place_random_candidate_obj(const ObjsDataManager& catalogue, std::vector<ObjPlaceData>& objs,
                                      ObjDataList& candidates, Places& places, int copies);

// Removes (last to first, unordered) every candidate with the presentation among its states.
void erase_candidates_with_presentation(const ObjsDataManager& catalogue, ObjDataList& candidates, Name presentation);

struct PlaceAndObj {
    bool found = false;
    int place_index = -1;
    Name obj_name;
};
// Among the empty places that some candidate fits: a random such place, then a random
// fitting candidate for it. The places are not changed.
PlaceAndObj choose_place_and_obj(const ObjsDataManager& catalogue, const ObjDataList& candidates,
                                 const Places& places);
// The same through a generation's memo.
PlaceAndObj choose_place_and_obj(FitMemo& memo, std::span<const ObjDataPtr> candidates, const Places& places);
// The same for a caller that keeps the places' key set ids (memo.keys_ids) beside them.
PlaceAndObj choose_place_and_obj(FitMemo& memo, std::span<const ObjDataPtr> candidates, const Places& places,
                                 std::span<const int> place_keys);
// The same with every non-item object (randomable or not) that has the presentation.
PlaceAndObj choose_place_and_obj_for_presentation(const ObjsDataManager& catalogue, const Places& places,
                                                  Name presentation);

// Drops (100 - percentage)% of the placements that are not everpresent (truncated),
// chosen at random; each removal moves the last placement into the freed slot.
void drop_not_everpresent(Places& placements, float percentage);

} // namespace korvo::game::logic
