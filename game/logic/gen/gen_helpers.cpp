/*
 * Matches catalogue objects to places by their key words and draws random pairs for the scene
 * generators. FitMemo gives each object record and each distinct key set a small number and
 * remembers whether the two fit; the other classes and functions ask through those numbers.
 * FittingKinds and FittingPlaces keep counting trees over shrinking lists, so the n-th fitting
 * entry is found without a walk, while ObjsPool holds objects in name order and empties slots in
 * place. A usual run builds one memo over the catalogue, then the pools or fitting lists, then
 * draws, removing each used place from the place list and the fitting list together. The memo
 * keeps raw pointers into the catalogue, which therefore has to outlive it and stay unchanged.
 */
#include "game/logic/gen/gen_helpers.h"

#include "k/log.h"
#include "k/io/file.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>

namespace korvo::game::logic {

// Looks only at the keys of the place, not at whether an object already stands there, so callers
// filter out occupied places themselves. Nothing is remembered between calls; FitMemo::fits is the
// form for repeated questions.
bool obj_fits_place(const ObjsDataManager& catalogue, const ObjData& obj, const Place& place)
{
    return obj_data_has_keys(catalogue, obj, place.keys);
}

// Reads two spellings of one list and joins them: numbered attributes on the node first, then
// children called obj that carry the given attribute. Names stay in document order and duplicates
// are kept.
std::vector<std::string> listed_obj_names(const engine::xml::Node& node, const std::string& child_attribute)
{
    std::vector<std::string> names;
    // The numbering has to be gapless from 0, because the first missing number ends the loop: with
    // obj0, obj1 and obj3 present, only the first two are read.
    for (int i = 0;; ++i) {
        const engine::XmlAttribute* a = node.attribute("obj" + std::to_string(i));
        if (!a)
            break;
        names.push_back(korvo::narrow(a->value()));
    }
    for (const engine::xml::NodePtr& child : node.children()) {
        if (!child || child->name() != "obj")
            continue;
        if (const engine::XmlAttribute* a = child->attribute(child_attribute))
            names.push_back(korvo::narrow(a->value()));
    }
    return names;
}

// The result depends on the order of the words, so equal sets have to list their words in the same
// order to meet in one cell. Two different sets may share a hash; keys_id compares the words
// themselves before it accepts a match.
std::size_t FitMemo::hash_of(const Keys::Set& words)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::string& word : words) {
        for (char c : word) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
        hash ^= 0xFF; // ends the word: {"ab"} and {"a", "b"} differ
        hash *= 1099511628211ull;
    }
    // The tables take the low bits of a hash as the cell index, so the high bits are folded down
    // into them.
    return static_cast<std::size_t>(hash ^ (hash >> 29));
}

// Gives a key set its number: the old one if an equal set was met before, otherwise the next one,
// counted from 0. The numbers index m_keys and m_set_masks and the columns of m_answers, so they
// never change once given. Call it once per set and reuse the number, since each call hashes the
// words again.
int FitMemo::keys_id(const Keys& keys)
{
    const std::size_t hash = hash_of(keys.keys());
    // Keeps the table at most half full, so that a probe is sure to reach a free cell and stop.
    // The size starts at 32 and doubles, which keeps it a power of two as the masking needs; with
    // 16 sets stored, the next call sees 34 > 32 and grows to 64. Growing comes before the search
    // because it moves the cells.
    if ((m_keys.size() + 1) * 2 > m_ids.size()) {
        std::vector<SetCell> cells(std::max<std::size_t>(32, m_ids.size() * 2));
        for (const SetCell& cell : m_ids) {
            if (cell.id_plus_one == 0)
                continue;
            std::size_t j = cell.hash & (cells.size() - 1);
            while (cells[j].id_plus_one != 0)
                j = (j + 1) & (cells.size() - 1);
            cells[j] = cell;
        }
        m_ids = std::move(cells);
    }
    const std::size_t mask = m_ids.size() - 1;
    std::size_t i = hash & mask;
    for (;; i = (i + 1) & mask) {
        const SetCell& cell = m_ids[i];
        if (cell.id_plus_one == 0)
            break;
        // The stored hash is compared first, so the words are compared only for a likely match.
        // Cells hold the number plus one, which leaves 0 to mean a free cell.
        if (cell.hash == hash && m_keys[static_cast<std::size_t>(cell.id_plus_one - 1)]->keys() == keys.keys())
            return cell.id_plus_one - 1;
    }
    m_ids[i] = {hash, static_cast<int>(m_keys.size()) + 1};
    // The memo keeps its own copy behind a pointer, so its address holds when m_sets grows. Both
    // m_keys and the word views taken below by word_bit refer to that copy, not to the caller's
    // object.
    m_sets.push_back(std::make_unique<Keys>(keys));
    m_keys.push_back(m_sets.back().get());
    // One bit per word makes the later fit test a single AND. Only the first 64 words met by the
    // memo have a bit; a set with a later word is marked inexact and is answered by comparing the
    // words.
    SetMask set_mask;
    for (const std::string& word : m_sets.back()->keys()) {
        const std::uint32_t bit = word_bit(word);
        if (bit < 64)
            set_mask.bits |= std::uint64_t{1} << bit;
        else
            set_mask.exact = false;
    }
    m_set_masks.push_back(set_mask);
    return static_cast<int>(m_keys.size()) - 1;
}

std::vector<int> FitMemo::keys_ids(const Places& places)
{
    std::vector<int> ids;
    ids.reserve(places.size());
    for (const Place& place : places)
        ids.push_back(keys_id(place.keys));
    return ids;
}

// Numbers words in the order they are first met, from 0, for key sets and looks alike, so the same
// word means the same bit in both kinds of mask. Numbers go on past 63, and callers must test for
// that before shifting. The table keeps a view and not a copy, so the text passed in has to live
// as long as the memo.
std::uint32_t FitMemo::word_bit(std::string_view word)
{
    // The views stay valid: the looks belong to the catalogue and the sets to the memo.
    auto hash_of = [](std::string_view text) {
        std::uint64_t hash = 14695981039346656037ull;
        for (char c : text) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
        return static_cast<std::size_t>(hash ^ (hash >> 29));
    };
    if ((static_cast<std::size_t>(m_words) + 1) * 2 > m_word_bits.size()) {
        std::vector<WordCell> cells(std::max<std::size_t>(64, m_word_bits.size() * 2));
        for (const WordCell& cell : m_word_bits) {
            if (!cell.used)
                continue;
            std::size_t j = hash_of(cell.word) & (cells.size() - 1);
            while (cells[j].used)
                j = (j + 1) & (cells.size() - 1);
            cells[j] = cell;
        }
        m_word_bits = std::move(cells);
    }
    const std::size_t mask = m_word_bits.size() - 1;
    for (std::size_t i = hash_of(word) & mask;; i = (i + 1) & mask) {
        WordCell& cell = m_word_bits[i];
        if (!cell.used) {
            cell = {word, m_words++, true};
            return cell.bit;
        }
        if (cell.word == word)
            return cell.bit;
    }
}

namespace {
// Spreads addresses over a table whose size is a power of two, with mask as the size less one. Low
// address bits are much alike because of alignment, so they are dropped and the rest mixed.
// Callers compare the full address afterwards.
std::size_t slot_of(const void* p, std::size_t mask)
{
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(p) >> 4) * 0x9E3779B97F4A7C15ull >> 20) & mask;
}
} // namespace

// Returns the number of an object record, adding it on first sight. Identity is the address of the
// record, so two records with equal contents are two kinds. The empty table is handled apart,
// because a size of 0 gives no usable mask.
std::size_t FitMemo::kind(const ObjData& obj)
{
    if (!m_slots.empty()) {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = slot_of(&obj, mask);; i = (i + 1) & mask) {
            const KindSlot& slot = m_slots[i];
            if (slot.entry == 0)
                break;
            if (slot.obj == &obj)
                return slot.entry - 1;
        }
    }
    return add_kind(obj);
}

// Makes room for the given total of kinds, not for that many more. The slot table stays at least
// twice as large as the count: the first kind makes 64 slots, enough for 32 kinds, and the 33rd
// doubles them to 128. Kind numbers survive the rehash since each slot carries its own.
void FitMemo::reserve_kinds(std::size_t kinds)
{
    if (kinds * 2 <= m_slots.size())
        return;
    std::size_t size = std::max<std::size_t>(64, m_slots.size() * 2);
    while (size < kinds * 2)
        size *= 2;
    std::vector<KindSlot> slots(size);
    for (const KindSlot& slot : m_slots) {
        if (slot.entry == 0)
            continue;
        std::size_t j = slot_of(slot.obj, size - 1);
        while (slots[j].entry != 0)
            j = (j + 1) & (size - 1);
        slots[j] = slot;
    }
    m_slots = std::move(slots);
    m_kinds.reserve(size / 2);
    m_answers.reserve(size / 2 * std::max<std::size_t>(m_row, 1));
}

// Expects a record that is not in the table yet, which kind has just checked; a second call for
// one record would give it two numbers. The new kind gets a row of zeros in m_answers, meaning
// nothing asked so far, and its looks are appended as one unbroken run of m_looks.
std::size_t FitMemo::add_kind(const ObjData& obj)
{
    reserve_kinds(m_kinds.size() + 1);
    std::size_t i = slot_of(&obj, m_slots.size() - 1);
    while (m_slots[i].entry != 0)
        i = (i + 1) & (m_slots.size() - 1);
    // This reference into m_kinds holds to the end of the method because no other kind is added
    // meanwhile.
    Kind& added = m_kinds.emplace_back();
    m_slots[i] = {&obj, static_cast<std::uint32_t>(m_kinds.size())};
    m_answers.resize(m_kinds.size() * m_row, 0);
    added.looks_begin = static_cast<std::uint32_t>(m_looks.size());
    // Without catalogue data the kind is still numbered but has no looks, so it fits no key set,
    // not even the empty one.
    if (m_catalogue.data()) {
        const auto& presentations = m_catalogue.data()->presentations;
        obj.collect_presentations_names(m_names);
        for (Name id : m_names) {
            auto found = presentations.end();
            // Tries the presentation found last and the one after it before searching, which pays
            // off when kinds are met in an order close to that of the presentations. The
            // remembered iterator points at a real entry, so stepping once from it is valid, and
            // the step may reach the end, which is tested.
            if (m_last_look) {
                if ((*m_last_look)->first == id)
                    found = *m_last_look;
                else if (auto next = std::next(*m_last_look); next != presentations.end() && next->first == id)
                    found = next;
            }
            if (found == presentations.end())
                found = presentations.find(id);
            if (found != presentations.end())
                m_last_look = found;
            if (found != presentations.end() && found->second) {
                // Records whether the first name listed led to a look. If the names are A and B
                // and only B is found, the run holds one look but first_look must answer null, not
                // B.
                added.first_found = added.first_found || id == m_names.front(); // the names are unique
                m_looks.push_back(found->second.get());
                // Masks run parallel to m_looks, so each look gets its entry now; the 0 is a
                // placeholder until the kind is marked as masked.
                m_look_masks.push_back(0);
            }
        }
    }
    added.looks_count = static_cast<std::uint32_t>(m_looks.size() - added.looks_begin);
    return m_kinds.size() - 1;
}

// Answers lie in one array, row by kind and column by key set, so a longer row moves each of them.
// Going from 8 to 16 columns takes the answer of kind 2 for set 3 from index 19 to 35. New columns
// start at 0, not yet asked. Doubling keeps such copies rare.
void FitMemo::widen_answers(std::size_t keys_id)
{
    const std::size_t row = std::max<std::size_t>({keys_id + 1, m_keys.size(), m_row * 2, 8});
    std::vector<std::uint8_t> wider(m_kinds.size() * row, 0);
    for (std::size_t k = 0; k < m_kinds.size(); ++k)
        std::copy_n(m_answers.begin() + static_cast<std::ptrdiff_t>(k * m_row), m_row,
                    wider.begin() + static_cast<std::ptrdiff_t>(k * row));
    m_answers = std::move(wider);
    m_row = row;
}

// The span points into m_looks, which may be reallocated when a new kind is met. Finish with it
// before asking about a record the memo has not seen.
std::span<const PresentationData* const> FitMemo::looks(const ObjData& obj)
{
    const Kind& entry = m_kinds[kind(obj)];
    return {m_looks.data() + entry.looks_begin, entry.looks_count};
}

// Gives the kind number for each catalogue entry, in catalogue order, and fills
// m_catalogue_entries beside it. The walk happens once, so entries added to the catalogue later do
// not appear. Kinds met earlier keep their numbers, which is why a catalogue index and a kind
// number can differ and must not be swapped.
std::span<const std::uint32_t> FitMemo::catalogue_numbers()
{
    if (!m_catalogue_met) {
        m_catalogue_met = true;
        if (m_catalogue.data()) {
            const std::size_t kinds = m_catalogue.data()->objs.size();
            m_catalogue_numbers.reserve(kinds);
            m_catalogue_entries.reserve(kinds);
            // Room for every kind met at once, and for their looks (mostly one a kind).
            reserve_kinds(m_kinds.size() + kinds);
            m_looks.reserve(m_looks.size() + kinds);
            m_look_masks.reserve(m_look_masks.size() + kinds);
            // The tree is walked first, alone; the kinds are then met by index, their
            // records fetched a stride ahead, so that the walk's waits and the kinds'
            // waits do not queue one behind the other.
            std::vector<const void*> filed_as; // each entry's key, beside it
            filed_as.reserve(kinds);
            for (const auto& entry : m_catalogue.data()->objs) {
                // Keeps the address of the catalogue's own pointer, so no reference count is
                // touched; the entry has to stay where it is for as long as the memo is used.
                m_catalogue_entries.push_back(&entry.second);
                filed_as.push_back(entry.first.handle());
            }
            constexpr std::size_t stride = 8;
            for (std::size_t at = 0; at < m_catalogue_entries.size(); ++at) {
                if (at + stride < m_catalogue_entries.size())
                    if (const ObjData* ahead = m_catalogue_entries[at + stride]->get()) {
                        __builtin_prefetch(ahead);
                        __builtin_prefetch(reinterpret_cast<const char*>(ahead) + 64);
                    }
                const ObjDataPtr& obj = *m_catalogue_entries[at];
                // An entry without a record still takes a position, filled with no_kind, so that
                // index at means the same entry in both lists. Readers must test for it before
                // they use the number.
                m_catalogue_numbers.push_back(obj ? static_cast<std::uint32_t>(kind(*obj)) : no_kind);
                if (obj && obj->name.handle() != filed_as[at])
                    m_filed_by_name = false;
            }
        }
    }
    return m_catalogue_numbers;
}

// The flag is settled by the catalogue walk, so that walk has to run before it is read.
bool FitMemo::kinds_filed_by_name()
{
    catalogue_numbers();
    return m_filed_by_name;
}

std::span<const ObjDataPtr* const> FitMemo::catalogue_entries()
{
    catalogue_numbers();
    return m_catalogue_entries;
}

// Turns the words of each look into bits. A word past the 64th is left out without harm: a key set
// that contains it is inexact and does not use these masks.
void FitMemo::mask_looks(Kind& entry)
{
    for (std::uint32_t l = entry.looks_begin; l < entry.looks_begin + entry.looks_count; ++l) {
        std::uint64_t mask = 0;
        for (const std::string& word : m_looks[l]->keys.keys())
            if (const std::uint32_t bit = word_bit(word); bit < 64)
                mask |= std::uint64_t{1} << bit;
        m_look_masks[l] = mask;
    }
    entry.masked = true;
}

// True only for a known set that has at least one word and whose words all own a bit. The empty
// set is excluded because it asks for no bits, which would need no masks; the callers answer it
// from the number of looks.
bool FitMemo::answers_by_masks(int keys_id) const
{
    const std::size_t id = static_cast<std::size_t>(keys_id);
    return id < m_set_masks.size() && m_set_masks[id].exact && m_set_masks[id].bits != 0;
}

// Builds the masks of many kinds in one go, with the same result as mask_looks on each. Kinds
// already masked and numbers the memo has not given out are skipped, so a mixed list is fine.
void FitMemo::prepare(std::span<const std::uint32_t> kind_numbers, int keys_id)
{
    if (!answers_by_masks(keys_id))
        return;
    // The looks still to mask, in the order the kinds are asked about (which gives
    // their words the bits the one-by-one answers would give).
    std::vector<std::uint32_t> looks;
    for (std::uint32_t k : kind_numbers) {
        if (k >= m_kinds.size())
            continue;
        Kind& entry = m_kinds[k];
        if (entry.masked)
            continue;
        // Marked before its masks exist, so that a number listed twice queues its looks once. The
        // loop below fills the masks before the method returns.
        entry.masked = true;
        for (std::uint32_t l = entry.looks_begin; l < entry.looks_begin + entry.looks_count; ++l)
            looks.push_back(l);
    }
    // A look is read in two steps (the record, then its list of words), so the record
    // is fetched two strides ahead and its words one stride ahead.
    constexpr std::size_t stride = 8;
    for (std::size_t j = 0; j < looks.size(); ++j) {
        if (j + 2 * stride < looks.size())
            __builtin_prefetch(&m_looks[looks[j + 2 * stride]]->keys);
        if (j + stride < looks.size()) {
            const KeyList& words = m_looks[looks[j + stride]]->keys.keys();
            if (!words.empty())
                __builtin_prefetch(&*words.begin());
        }
        std::uint64_t mask = 0;
        for (const std::string& word : m_looks[looks[j]]->keys.keys())
            if (const std::uint32_t bit = word_bit(word); bit < 64)
                mask |= std::uint64_t{1} << bit;
        m_look_masks[looks[j]] = mask;
    }
}

// Returns 1 for a fit and 2 for none, computing it at the first question and keeping it; 0 in the
// table means not asked. The row must already be wide enough for id, which fits_kind sees to.
std::uint8_t FitMemo::answer(std::size_t k, std::size_t id)
{
    std::uint8_t& answer = m_answers[k * m_row + id];
    if (answer == 0) {
        Kind& entry = m_kinds[k];
        bool any = false;
        if (const SetMask& wanted = m_set_masks[id]; wanted.exact && wanted.bits == 0) {
            any = entry.looks_count > 0; // every look carries the empty set
        } else if (wanted.exact) {
            if (!entry.masked)
                mask_looks(entry);
            const std::uint64_t* first = m_look_masks.data() + entry.looks_begin;
            // One look has to carry all the wanted words by itself. With wanted bits 5, a look
            // with mask 7 fits, since 7 & 5 is 5, but looks with masks 1 and 4 do not fit
            // together.
            any = std::any_of(first, first + entry.looks_count,
                              [&](std::uint64_t mask) { return (mask & wanted.bits) == wanted.bits; });
        } else {
            const Keys& wanted_keys = *m_keys[id];
            const PresentationData* const* first = m_looks.data() + entry.looks_begin;
            any = std::any_of(first, first + entry.looks_count,
                              [&](const PresentationData* look) { return look->keys.matches(wanted_keys); });
        }
        answer = any ? 1 : 2;
    }
    return answer;
}

bool FitMemo::fits(const ObjData& obj, int keys_id)
{
    return fits_kind(kind(obj), keys_id);
}

// Widens the table before asking, since answer indexes it unchecked. The kind number has to come
// from this memo.
bool FitMemo::fits_kind(std::size_t kind_number, int keys_id)
{
    const std::size_t id = static_cast<std::size_t>(keys_id);
    if (id >= m_row)
        widen_answers(id);
    return answer(kind_number, id) == 1;
}

// Answers one key set for a whole list, writing 1 or 0 to out, which needs a cell for each number.
// Numbers the memo does not know give 0, so lists may contain emptied slots. The mask path tests
// the looks directly and leaves m_answers as it was.
void FitMemo::fits_kinds(std::span<const std::uint32_t> kind_numbers, int keys_id, std::uint8_t* out,
                         bool* looks_masked)
{
    const std::size_t id = static_cast<std::size_t>(keys_id);
    if (id < m_set_masks.size() && m_set_masks[id].exact && m_set_masks[id].bits == 0) {
        for (std::size_t i = 0; i < kind_numbers.size(); ++i)
            out[i] = kind_numbers[i] < m_kinds.size() && m_kinds[kind_numbers[i]].looks_count > 0 ? 1 : 0;
        return;
    }
    if (!answers_by_masks(keys_id)) {
        // Sets with words past the 64th: the answers one by one.
        for (std::size_t i = 0; i < kind_numbers.size(); ++i)
            out[i] = kind_numbers[i] < m_kinds.size() && fits_kind(kind_numbers[i], keys_id) ? 1 : 0;
        return;
    }
    // The caller's flag says that the looks of this list are masked, which spares a second pass
    // for the next key set. It may be reused only with the same kinds or fewer: a kind not yet
    // masked has zeros in its masks and would be answered as not fitting.
    if (!looks_masked || !*looks_masked) {
        prepare(kind_numbers, keys_id);
        if (looks_masked)
            *looks_masked = true;
    }
    const std::uint64_t wanted = m_set_masks[id].bits;
    const Kind* kinds = m_kinds.data();
    const std::uint64_t* masks = m_look_masks.data();
    const std::size_t known = m_kinds.size();
    for (std::size_t i = 0; i < kind_numbers.size(); ++i) {
        const std::uint32_t k = kind_numbers[i];
        std::uint8_t any = 0;
        if (k < known) {
            const std::uint64_t* look = masks + kinds[k].looks_begin;
            const std::uint64_t* const end = look + kinds[k].looks_count;
            for (; look != end; ++look)
                if ((*look & wanted) == wanted) {
                    any = 1;
                    break;
                }
        }
        out[i] = any;
    }
}

// Builds a binary indexed tree: node i holds the count of marked positions in a block that ends at
// i and is as long as the lowest set bit of i. The expression i & (~i + 1) isolates that bit.
// Marks {1, 0, 1} give nodes 1, 1, 1 for i = 1 to 3.
PositionCounts::PositionCounts(const std::vector<std::uint8_t>& marked) : m_tree(marked.size() + 1, 0)
{
    // One pass in order: a node's children all come before it, so it is complete when
    // it is reached, and adds itself to its parent.
    int* const tree = m_tree.data();
    const std::size_t size = m_tree.size();
    for (std::size_t i = 1; i < size; ++i) {
        tree[i] += marked[i - 1] != 0 ? 1 : 0;
        if (const std::size_t parent = i + (i & (~i + 1)); parent < size)
            tree[parent] += tree[i];
    }
}

// Takes a position counted from 0 while nodes count from 1. Climbs to each larger block that
// contains the position: index 4 touches nodes 5, 6 and 8, as far as they exist. The caller passes
// the difference, so it must know the old mark.
void PositionCounts::add(std::size_t index, int delta)
{
    for (std::size_t i = index + 1; i < m_tree.size(); i += i & (~i + 1))
        m_tree[i] += delta;
}

// Walks down from the last node by removing the lowest set bit, which joins disjoint blocks into
// the whole list: for 7 positions it adds nodes 7, 6 and 4.
std::size_t PositionCounts::total() const
{
    long long total = 0;
    for (std::size_t i = size(); i > 0; i -= i & (~i + 1))
        total += m_tree[i];
    return static_cast<std::size_t>(total);
}

// Finds the position of the n-th marked entry, counted from 0, by halving steps instead of a scan.
// For marks {1, 0, 1} and n = 1, step 2 covers one mark and is taken, leaving rest 0; step 1
// covers another and is refused, so the result is 2. With n equal to the total or more, the result
// is the number of positions, which is no valid index.
std::size_t PositionCounts::nth(std::size_t n) const
{
    const std::size_t positions = size();
    std::size_t step = 1;
    while (step * 2 <= positions)
        step *= 2;
    std::size_t at = 0; // the positions before at hold n marked ones at most
    long long rest = static_cast<long long>(n);
    for (; step > 0; step /= 2) {
        if (at + step <= positions && m_tree[at + step] <= rest) {
            at += step;
            rest -= m_tree[at];
        }
    }
    return at;
}

// m_kinds points at the elements of m_owned, so that list must not change afterwards; removals
// only drop pointers from m_kinds. Null objects keep a slot that fits nothing. Numbers are asked
// from the memo later, when a count first needs them.
FittingKinds::FittingKinds(FitMemo& memo, ObjDataList kinds) : m_memo(memo), m_owned(std::move(kinds))
{
    m_kinds.reserve(m_owned.size());
    for (const ObjDataPtr& kind : m_owned)
        m_kinds.push_back(kind ? &kind : nullptr);
    m_numbers.assign(m_kinds.size(), unknown);
    index_names();
}

// Builds the list straight from the catalogue, with pointers to its entries and the numbers they
// already have, so nothing is copied and number_all has nothing to do. The entries stay in
// catalogue order.
FittingKinds FittingKinds::searched_kinds(FitMemo& memo, bool only_randomable, bool without_items)
{
    FittingKinds list(memo);
    const std::span<const std::uint32_t> numbers = memo.catalogue_numbers();
    const std::span<const ObjDataPtr* const> entries = memo.catalogue_entries();
    list.m_kinds.reserve(entries.size());
    list.m_numbers.reserve(entries.size());
    for (std::size_t at = 0; at < entries.size(); ++at) {
        const ObjDataPtr& kind = *entries[at];
        if (!kind || !ObjsDataManager::searched(*kind, only_randomable, without_items))
            continue;
        list.m_kinds.push_back(&kind);
        list.m_numbers.push_back(numbers[at]);
    }
    list.m_numbered = true;
    list.index_names();
    return list;
}

// Takes indices into catalogue_entries, as pooled_kinds returns them, not kind numbers. Indices
// out of range and entries without a record are dropped, so the list can be shorter than the
// input.
FittingKinds FittingKinds::catalogue_kinds(FitMemo& memo, std::span<const std::uint32_t> catalogue_indices)
{
    FittingKinds list(memo);
    const std::span<const std::uint32_t> numbers = memo.catalogue_numbers();
    const std::span<const ObjDataPtr* const> entries = memo.catalogue_entries();
    std::vector<std::uint32_t> order; // the indices taken, in the kinds' name order
    order.reserve(catalogue_indices.size());
    for (std::uint32_t at : catalogue_indices)
        if (at < entries.size() && *entries[at])
            order.push_back(at);
    // A catalogue files every kind under its own name, so its order is the names'
    // already. Otherwise the kinds go where their names sort, and of two kinds of one
    // name the first in the catalogue stays, as in an ObjsPool.
    if (!memo.kinds_filed_by_name())
        order_as_pool(order, [&](std::uint32_t at) -> const Name& { return (*entries[at])->name; });
    list.m_kinds.reserve(order.size());
    list.m_numbers.reserve(order.size());
    for (std::uint32_t at : order) {
        list.m_kinds.push_back(entries[at]);
        list.m_numbers.push_back(numbers[at]);
    }
    list.m_numbered = true;
    list.index_names();
    return list;
}

void FittingKinds::index_names()
{
    // The list only shrinks, so the table never grows: names come and go, the
    // entries present never outnumber the list's first size.
    std::size_t cells = 16;
    while (cells < m_kinds.size() * 2)
        cells *= 2;
    m_positions.assign(cells, PositionCell{});
    // A name listed twice stands for its first entry.
    for (std::size_t i = 0; i < m_kinds.size(); ++i)
        if (m_kinds[i])
            if (std::size_t* cell = position_cell((*m_kinds[i])->name.handle()); *cell == 0)
                *cell = i + 1;
}

// A cell stores the position plus one, 0 for free, or the erased mark. For an absent name the cell
// is claimed at once by writing the name, so the caller has to store a slot value in it. Use
// position for a plain lookup.
std::size_t* FittingKinds::position_cell(const void* name)
{
    // The cell of the name, or (when absent) the first free or erased cell of its run.
    const std::size_t mask = m_positions.size() - 1;
    PositionCell* reusable = nullptr;
    for (std::size_t i = slot_of(name, mask);; i = (i + 1) & mask) {
        PositionCell& cell = m_positions[i];
        if (cell.slot == 0) {
            PositionCell& taken = reusable ? *reusable : cell;
            taken.name = name;
            return &taken.slot;
        }
        // An erased cell does not end the search: the name may lie further on, pushed there when
        // this cell was in use. Only after a free cell proves the name absent is the erased one
        // reused, which avoids two cells for one name.
        if (cell.name == name && cell.slot != erased)
            return &cell.slot;
        if (cell.slot == erased && !reusable)
            reusable = &cell;
    }
}

void FittingKinds::number_all()
{
    if (m_numbered)
        return;
    for (std::size_t i = 0; i < m_kinds.size(); ++i)
        if (m_kinds[i] && m_numbers[i] == unknown)
            m_numbers[i] = static_cast<std::uint32_t>(m_memo.kind_number(**m_kinds[i]));
    m_numbered = true;
}

// Builds the tree for a key set at the first question and keeps it up to date after that through
// m_built, which clear and erase_unordered walk. The marks stay in m_fits because those methods
// need the old value to compute a difference. A later call with a larger id may move the trees, so
// do not hold the reference across calls.
PositionCounts& FittingKinds::counts(int keys_id)
{
    const std::size_t id = static_cast<std::size_t>(keys_id);
    if (m_counts.size() <= id) {
        m_counts.resize(id + 1);
        m_fits.resize(id + 1);
    }
    PositionCounts& tree = m_counts[id];
    if (!tree.built()) {
        number_all(); // an emptied slot's number is unknown, which the memo answers 0
        std::vector<std::uint8_t>& fits = m_fits[id];
        fits.resize(m_kinds.size());
        // The one flag serves all key sets of this list: its kinds only become fewer, so looks
        // masked for the first set are enough for the later ones.
        m_memo.fits_kinds(m_numbers, keys_id, fits.data(), &m_looks_masked);
        tree = PositionCounts(fits);
        m_built.push_back(id);
    }
    return tree;
}

std::size_t FittingKinds::count(int keys_id)
{
    return counts(keys_id).total();
}

// Needs n below count for the same key set, with no removal between the two calls. Equal chances
// for the fitting kinds come from drawing n evenly in that range.
const ObjDataPtr& FittingKinds::nth(int keys_id, std::size_t n)
{
    return at(counts(keys_id).nth(n));
}

// Gives -1 for a name that was not listed or has been removed. Unlike position_cell it claims no
// cell, so it can be const.
std::ptrdiff_t FittingKinds::position(Name name) const
{
    if (m_positions.empty())
        return -1;
    const std::size_t mask = m_positions.size() - 1;
    for (std::size_t i = slot_of(name.handle(), mask);; i = (i + 1) & mask) {
        const PositionCell& cell = m_positions[i];
        if (cell.slot == 0)
            return -1;
        if (cell.name == name.handle() && cell.slot != erased)
            return static_cast<std::ptrdiff_t>(cell.slot - 1);
    }
}

// Empties a slot without moving the others, so positions and the name order hold. Use it where the
// order matters, and erase_unordered where the list should shrink. A second call for the same slot
// does nothing. Trees built later see the unknown number and count the slot as not fitting.
void FittingKinds::clear(std::size_t index)
{
    if (index >= m_kinds.size() || !m_kinds[index])
        return;
    for (std::size_t id : m_built) {
        std::uint8_t& fits = m_fits[id][index];
        if (fits != 0)
            m_counts[id].add(index, -1);
        fits = 0;
    }
    *position_cell((*m_kinds[index])->name.handle()) = erased;
    m_kinds[index] = nullptr;
    m_numbers[index] = unknown;
}

// Fills the gap with the last entry, in the marks, trees, names and numbers alike. With marks {0,
// 1, 1} and index 0, the last mark is taken off, position 0 gains one, and the marks become {1,
// 1}: the total stays 2, as the removed kind did not fit. Positions remembered for the last entry
// are stale afterwards.
void FittingKinds::erase_unordered(std::size_t index)
{
    if (index >= m_kinds.size())
        return;
    const std::size_t last = m_kinds.size() - 1;
    for (std::size_t id : m_built) {
        std::vector<std::uint8_t>& fits = m_fits[id];
        PositionCounts& tree = m_counts[id];
        const int moved = fits[last];
        if (moved != 0)
            tree.add(last, -moved);
        if (index != last) {
            if (const int change = moved - fits[index]; change != 0)
                tree.add(index, change);
            fits[index] = static_cast<std::uint8_t>(moved);
        }
        fits.pop_back();
        tree.pop_back(); // the last position is empty now
    }
    if (m_kinds[index])
        *position_cell((*m_kinds[index])->name.handle()) = erased;
    // The erased name is marked before the moved one is entered, and the moved entry's cell then
    // gets its new position. When the last entry itself goes, nothing moves.
    if (index != last) {
        m_kinds[index] = m_kinds[last];
        m_numbers[index] = m_numbers[last];
        if (m_kinds[index])
            *position_cell((*m_kinds[index])->name.handle()) = index + 1;
    }
    m_kinds.pop_back();
    m_numbers.pop_back();
}

FittingPlaces::FittingPlaces(FitMemo& memo, const Places& places) : FittingPlaces(memo, memo.keys_ids(places)) {}

// The ids must come from this memo, since they index a table sized by its count of key sets; the
// constructor above numbers the places' sets first for that reason. m_asked_ids lists each set in
// use once, so a kind is tested per distinct set and not per place.
FittingPlaces::FittingPlaces(FitMemo& memo, std::vector<int> place_keys) : m_memo(memo), m_ids(std::move(place_keys))
{
    m_asked.assign(static_cast<std::size_t>(memo.keys_count()), 0);
    for (int id : m_ids)
        m_asked[static_cast<std::size_t>(id)] = 1;
    for (std::size_t id = 0; id < m_asked.size(); ++id)
        if (m_asked[id] != 0)
            m_asked_ids.push_back(static_cast<int>(id));
}

// Kinds that fit the same key sets fit the same places, so they share one tree. With three sets,
// two kinds that both answer {1, 0, 1} lead to one entry of m_answers and one tree. m_answer_of
// remembers the tree's index plus one for each kind, with 0 for not yet asked.
PositionCounts& FittingPlaces::counts(std::size_t kind_number)
{
    if (kind_number >= m_answer_of.size())
        m_answer_of.resize(std::max<std::size_t>({kind_number + 1, m_answer_of.size() * 2, 64}), 0);
    std::uint32_t& known = m_answer_of[kind_number];
    if (known != 0)
        return m_counts[known - 1];
    m_answer.assign(m_asked.size(), 0);
    for (int id : m_asked_ids)
        m_answer[static_cast<std::size_t>(id)] = m_memo.fits_kind(kind_number, id) ? 1 : 0;
    auto [index, fresh] = m_answer_index.try_emplace(m_answer, m_answers.size());
    if (fresh) {
        std::vector<std::uint8_t> fitting(m_ids.size(), 0);
        for (std::size_t p = 0; p < m_ids.size(); ++p)
            fitting[p] = m_answer[static_cast<std::size_t>(m_ids[p])];
        m_counts.emplace_back(fitting);
        m_answers.push_back(m_answer);
    }
    known = static_cast<std::uint32_t>(index->second + 1);
    return m_counts[index->second];
}

// Call it with the same index as the removal from the matching place list, or the positions
// returned by nth will name other places. Each tree is corrected by the difference between the
// last place's mark and the removed one's, then loses its last position.
void FittingPlaces::erase_unordered(std::size_t index)
{
    if (index >= m_ids.size())
        return;
    const std::size_t last = m_ids.size() - 1;
    const std::size_t moved = static_cast<std::size_t>(m_ids[last]);
    const std::size_t left = static_cast<std::size_t>(m_ids[index]);
    for (std::size_t a = 0; a < m_answers.size(); ++a) {
        const int moved_fits = m_answers[a][moved];
        PositionCounts& tree = m_counts[a];
        tree.add(last, -moved_fits);
        if (index != last)
            tree.add(index, moved_fits - m_answers[a][left]);
        tree.pop_back();
    }
    // Qualified, because the plain name would find this member and not the free function. It runs
    // last, as the loop still needs the old ids.
    logic::erase_unordered(m_ids, index);
}

bool FitMemo::takeable(const ObjData& obj)
{
    return takeable_kind(kind(obj));
}

bool FitMemo::takeable_kind(std::size_t kind_number)
{
    const Kind& entry = m_kinds[kind_number];
    const PresentationData* const* first = m_looks.data() + entry.looks_begin;
    return std::any_of(first, first + entry.looks_count, [](const PresentationData* look) { return look->takeable; });
}

// Null when the first listed presentation was not found, even if later ones were. Callers must not
// take it as a sign that the kind has no looks.
const PresentationData* FitMemo::first_look(std::size_t kind_number) const
{
    const Kind& entry = m_kinds[kind_number];
    return entry.first_found ? m_looks[entry.looks_begin] : nullptr;
}

// Lists the titles at the first call and answers later ones from the same arrays, so the spans
// stay valid. A group runs from its own start to the start of the next, with a closing entry after
// the last one. An unknown title gives an empty span.
std::span<const FitMemo::TitledKind> FitMemo::kinds_titled(Name title)
{
    if (!m_titles_listed) {
        m_titles_listed = true;
        if (m_catalogue.data())
            list_titles();
    }
    if (m_title_cells.empty())
        return {};
    const std::size_t mask = m_title_cells.size() - 1;
    for (std::size_t i = slot_of(title.handle(), mask);; i = (i + 1) & mask) {
        const TitleCell& cell = m_title_cells[i];
        if (cell.group_plus_one == 0)
            return {};
        if (cell.title == title.handle()) {
            const std::size_t group = cell.group_plus_one - 1;
            return {m_titled.data() + m_title_starts[group], m_title_starts[group + 1] - m_title_starts[group]};
        }
    }
}

// Remembers the catalogue's answer per name, null included, so a missing name is also looked up
// only once. That is why a separate used flag marks the cells and not the kind pointer.
const ObjData* FitMemo::kind_named(Name name)
{
    if (2 * (m_named_count + 1) > m_named.size()) {
        std::vector<NamedCell> cells(std::max<std::size_t>(64, 2 * m_named.size()));
        for (const NamedCell& cell : m_named) {
            if (!cell.used)
                continue;
            std::size_t j = slot_of(cell.name, cells.size() - 1);
            while (cells[j].used)
                j = (j + 1) & (cells.size() - 1);
            cells[j] = cell;
        }
        m_named = std::move(cells);
    }
    const std::size_t mask = m_named.size() - 1;
    for (std::size_t i = slot_of(name.handle(), mask);; i = (i + 1) & mask) {
        NamedCell& cell = m_named[i];
        if (cell.used && cell.name == name.handle())
            return cell.kind;
        if (!cell.used) {
            // The catalogue keeps its records for as long as the memo may be used.
            cell = {name.handle(), m_catalogue.obj_data(name).get(), true};
            ++m_named_count;
            return cell.kind;
        }
    }
}

void FitMemo::list_titles()
{
    std::vector<TitledKind> found; // in catalogue order
    std::vector<const void*> seen;
    const std::span<const std::uint32_t> numbers = catalogue_numbers();
    found.reserve(numbers.size());
    constexpr std::size_t stride = 8; // the looks' records are fetched ahead
    for (std::size_t at = 0; at < numbers.size(); ++at) {
        if (at + stride < numbers.size() && numbers[at + stride] != no_kind)
            if (const Kind& ahead = m_kinds[numbers[at + stride]]; ahead.looks_count > 0)
                __builtin_prefetch(m_looks[ahead.looks_begin]);
        const ObjDataPtr& obj = *m_catalogue_entries[at];
        if (!obj)
            continue;
        seen.clear();
        // The first look with a title decides, as obj_has_title_key does.
        const Kind& entry = m_kinds[numbers[at]];
        for (std::uint32_t l = entry.looks_begin; l < entry.looks_begin + entry.looks_count; ++l) {
            const PresentationData* look = m_looks[l];
            const void* handle = look->title_key.handle();
            if (std::find(seen.begin(), seen.end(), handle) != seen.end())
                continue;
            // Noted before the id is tested, so a first look without an id shuts out later looks
            // with the same title. One kind may still enter several groups through looks with
            // different titles.
            seen.push_back(handle);
            if (!look->id.empty())
                found.push_back({handle, &obj});
        }
    }
    // Grouped by title, each group in catalogue order: a count per title, then every
    // kind put in its group's place (no sort of the whole list).
    std::size_t cells = 16;
    while (cells < found.size() * 2)
        cells *= 2;
    m_title_cells.assign(cells, TitleCell{});
    std::vector<std::uint32_t> group_of(found.size());
    std::vector<std::size_t> sizes;
    for (std::size_t i = 0; i < found.size(); ++i) {
        for (std::size_t c = slot_of(found[i].title, cells - 1);; c = (c + 1) & (cells - 1)) {
            TitleCell& cell = m_title_cells[c];
            if (cell.group_plus_one == 0) {
                cell = {found[i].title, static_cast<std::uint32_t>(sizes.size() + 1)};
                sizes.push_back(0);
            }
            if (cell.title == found[i].title) {
                group_of[i] = cell.group_plus_one - 1;
                ++sizes[group_of[i]];
                break;
            }
        }
    }
    // Running sums turn group sizes into start positions. Titles A, B, A give sizes 2 and 1 and
    // starts 0, 2, 3; the three entries then go to positions 0, 2 and 1, which keeps both A
    // entries in catalogue order.
    m_title_starts.assign(sizes.size() + 1, 0);
    for (std::size_t g = 0; g < sizes.size(); ++g)
        m_title_starts[g + 1] = m_title_starts[g] + sizes[g];
    // A working copy of the starts without the closing one: each placed entry moves its group's
    // mark on, while m_title_starts has to stay as it is for kinds_titled.
    std::vector<std::size_t> next(m_title_starts.begin(), m_title_starts.end() - 1);
    m_titled.resize(found.size());
    for (std::size_t i = 0; i < found.size(); ++i)
        m_titled[next[group_of[i]]++] = found[i];
}

bool obj_has_title_key(FitMemo& memo, const ObjData& obj, Name title_key)
{
    for (const PresentationData* look : memo.looks(obj))
        if (look->title_key == title_key)
            return !look->id.empty();
    return false;
}

bool obj_has_title_key(FitMemo& memo, const ObjData& obj, std::string_view title_key)
{
    // The first look with the title decides, as the catalogue's own search does.
    for (const PresentationData* look : memo.looks(obj))
        if (look->title_key.view() == title_key)
            return !look->id.empty();
    return false;
}

int count_empty_places(const Places& places)
{
    return static_cast<int>(std::count_if(places.begin(), places.end(),
                                          [](const Place& p) { return p.obj_name().empty(); }));
}

// Binary search over entries sorted by name. It also finds a slot whose object was erased, so
// callers have to test the object before they treat the name as present.
std::vector<ObjsPool::value_type>::const_iterator ObjsPool::slot(Name name) const
{
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), name,
                                     [](const value_type& entry, Name wanted) {
                                         return lib::StrDupLess()(entry.first, wanted);
                                     });
    return at != m_entries.end() && at->first == name ? at : m_entries.end();
}

// Keeps one slot per name in sorted order, and m_size counts only the slots that hold an object. A
// null object is ignored. When the name already has an object, the first one stays.
void ObjsPool::insert(Name name, ObjDataPtr obj)
{
    if (!obj)
        return;
    // The catalogue lists kinds in the byte order of their names, the pool's own
    // order, so a walk of it adds every entry at the end without a search.
    if (m_entries.empty() || lib::StrDupLess()(m_entries.back().first, name)) {
        m_entries.emplace_back(name, std::move(obj));
        ++m_size;
        return;
    }
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), name,
                                     [](const value_type& entry, Name wanted) {
                                         return lib::StrDupLess()(entry.first, wanted);
                                     });
    if (at != m_entries.end() && at->first == name) {
        // An erased name still has its slot, so it is filled again in place and counted once more.
        if (!at->second) {
            at->second = std::move(obj);
            ++m_size;
        }
        return;
    }
    m_entries.emplace(at, name, std::move(obj));
    ++m_size;
}

// Only resets the object, so the remaining entries keep their positions and the order needs no
// repair. Returns how many were removed, 0 or 1.
std::size_t ObjsPool::erase(Name name)
{
    const auto at = slot(name);
    if (at == m_entries.end() || !at->second)
        return 0;
    m_entries[static_cast<std::size_t>(at - m_entries.begin())].second.reset();
    --m_size;
    return 1;
}

// For the end or an emptied slot the count stays as it is. Since no entry moves, pointers held by
// other iterators remain valid.
ObjsPool::const_iterator ObjsPool::erase(const_iterator it)
{
    const value_type* last = m_entries.data() + m_entries.size();
    if (it.m_at == last || !it.m_at->second)
        return {it.m_at, last};
    m_entries[static_cast<std::size_t>(it.m_at - m_entries.data())].second.reset();
    --m_size;
    return {it.m_at, last};
}

ObjsPool::const_iterator ObjsPool::find(Name name) const
{
    const auto at = slot(name);
    const value_type* last = m_entries.data() + m_entries.size();
    if (at == m_entries.end() || !at->second)
        return end();
    return {m_entries.data() + (at - m_entries.begin()), last};
}

namespace {
void add_to_pool(const ObjsDataManager& catalogue, ObjsPool& pool, const ObjDataPtr& obj, bool takeable_only)
{
    if (!obj || (takeable_only && !obj_data_has_takeable_presentation(catalogue, *obj)))
        return;
    pool.insert(obj->name, obj);
}
} // namespace

ObjsPool objs_pool_by_keys(const ObjsDataManager& catalogue, const Keys& keys, bool takeable_only)
{
    ObjsPool pool;
    for (const ObjDataPtr& obj : catalogue.objs_data_by_keys(keys, true, true))
        add_to_pool(catalogue, pool, obj, takeable_only);
    return pool;
}

namespace {
// The catalogue's own walk for randomable non-items that fit the keys (and can be
// taken, with takeable_only), without a list of them made first: visit(index, kind).
template <class Visit>
void visit_pooled(FitMemo& memo, const Keys& keys, bool takeable_only, Visit visit)
{
    if (!memo.catalogue().data())
        return;
    const int id = memo.keys_id(keys);
    const std::span<const std::uint32_t> numbers = memo.catalogue_numbers();
    const std::span<const ObjDataPtr* const> entries = memo.catalogue_entries();
    // The kinds the walk below asks about, readied together (a set answered without
    // word masks, such as the empty one, has nothing to ready).
    if (memo.answers_by_masks(id)) {
        std::vector<std::uint32_t> asked;
        asked.reserve(numbers.size());
        for (std::size_t at = 0; at < numbers.size(); ++at)
            if (const ObjDataPtr& obj = *entries[at]; obj && obj->randomable && !obj->item)
                asked.push_back(numbers[at]);
        memo.prepare(asked, id);
    }
    for (std::size_t at = 0; at < numbers.size(); ++at) {
        const std::uint32_t number = numbers[at];
        const ObjDataPtr& obj = *entries[at];
        // The record is tested first, since an entry without one has no_kind as its number and
        // must not reach fits_kind. The cheap flags come before the fit test.
        if (!obj || !obj->randomable || obj->item || !memo.fits_kind(number, id))
            continue;
        if (takeable_only && !memo.takeable_kind(number))
            continue;
        visit(at, obj);
    }
}
} // namespace

ObjsPool objs_pool_by_keys(FitMemo& memo, const Keys& keys, bool takeable_only)
{
    ObjsPool pool;
    visit_pooled(memo, keys, takeable_only, [&](std::size_t, const ObjDataPtr& obj) { pool.insert(obj->name, obj); });
    return pool;
}

// Returns positions in catalogue_entries, ascending, because the walk goes forward. Look up the
// kind number in catalogue_numbers before asking the memo about one.
std::vector<std::uint32_t> pooled_kinds(FitMemo& memo, const Keys& keys, bool takeable_only)
{
    std::vector<std::uint32_t> indices;
    visit_pooled(memo, keys, takeable_only,
                 [&](std::size_t at, const ObjDataPtr&) { indices.push_back(static_cast<std::uint32_t>(at)); });
    return indices;
}

// Filters the catalogue once for callers that ask about many key sets. The two lists run parallel:
// indices point into the catalogue, numbers into the memo, so the result works only with this
// memo.
RandomableKinds randomable_kinds(FitMemo& memo)
{
    RandomableKinds kinds;
    if (!memo.catalogue().data())
        return kinds;
    const std::span<const std::uint32_t> numbers = memo.catalogue_numbers();
    const std::span<const ObjDataPtr* const> entries = memo.catalogue_entries();
    for (std::size_t at = 0; at < numbers.size(); ++at)
        if (const ObjDataPtr& obj = *entries[at]; obj && obj->randomable && !obj->item) {
            kinds.indices.push_back(static_cast<std::uint32_t>(at));
            kinds.numbers.push_back(numbers[at]);
        }
    return kinds;
}

// The among list also carries the masked flag, so the first key set with words pays for the masks
// and later ones reuse them. It is changed for that reason and must not be refilled with other
// kinds while the flag is set.
std::vector<std::uint32_t> pooled_kinds(FitMemo& memo, RandomableKinds& among, const Keys& keys)
{
    std::vector<std::uint32_t> indices;
    if (!memo.catalogue().data())
        return indices;
    // One buffer for the whole run: every key set of every generation asks through it.
    static thread_local std::vector<std::uint8_t> fits;
    // May leave values from an earlier call, which is fine because fits_kinds writes each cell.
    fits.resize(among.numbers.size());
    memo.fits_kinds(among.numbers, memo.keys_id(keys), fits.data(), &among.looks_masked);
    for (std::size_t k = 0; k < among.indices.size(); ++k)
        if (fits[k] != 0)
            indices.push_back(among.indices[k]);
    return indices;
}

// A binary search, so the indices must lead to records in name order; an ascending list does so
// only when the catalogue files its kinds by name. Each index has to lead to a record. Returns
// indices.size() when the name is absent.
std::size_t find_pooled_kind(FitMemo& memo, std::span<const std::uint32_t> indices, Name name)
{
    const std::span<const ObjDataPtr* const> entries = memo.catalogue_entries();
    const auto at = std::lower_bound(indices.begin(), indices.end(), name, [&](std::uint32_t index, Name wanted) {
        return lib::StrDupLess()((*entries[index])->name, wanted);
    });
    return at != indices.end() && (*entries[*at])->name == name ? static_cast<std::size_t>(at - indices.begin())
                                                                : indices.size();
}

// The empty key set asks for no words, so a kind needs just one look to pass it; a kind without
// looks stays out.
ObjsPool objs_pool(FitMemo& memo, bool takeable_only)
{
    return objs_pool_by_keys(memo, Keys(), takeable_only);
}

ObjsPool objs_pool(const ObjsDataManager& catalogue, bool takeable_only)
{
    return objs_pool_by_keys(catalogue, Keys(), takeable_only);
}

void erase_objs_with_keys(const ObjsDataManager& catalogue, ObjsPool& pool, const Keys& keys)
{
    erase_if(pool, [&](const ObjsPool::value_type& entry) { return obj_data_has_keys(catalogue, *entry.second, keys); });
}

void erase_objs_with_keys(FitMemo& memo, ObjsPool& pool, const Keys& keys)
{
    const int id = memo.keys_id(keys);
    erase_if(pool, [&](const ObjsPool::value_type& entry) { return memo.fits(*entry.second, id); });
}

// Builds a memo for a single draw. For repeated draws, pass a memo or a FittingPlaces so that
// known answers are reused.
std::pair<int, int> pick_random_obj_and_place(const ObjsDataManager& catalogue, ObjDataList& candidates,
                                              Places& places)
{
    FitMemo memo(catalogue);
    return pick_random_obj_and_place(memo, candidates, places);
}

std::pair<int, int> pick_random_obj_and_place(FitMemo& memo, ObjDataList& candidates, Places& places)
{
    FittingPlaces fitting(memo, places);
    return pick_random_obj_and_place(fitting, candidates, places);
}

// Draws a candidate first and then one of the places it fits, each evenly. Returns the place index
// and the candidate index, or -1 twice when no pair is left. The name is written to the place, but
// both entries remain listed for the caller to remove. Names already on places are not looked at,
// so pass only free ones.
std::pair<int, int> pick_random_obj_and_place(FittingPlaces& fitting, ObjDataList& candidates, Places& places)
{
    if (!soft_check(fitting.size() == places.size(), "fitting.size() == places.size()"))
        return {-1, -1};
    while (!candidates.empty() && !places.empty()) {
        const int a = korvo::rand() % static_cast<int>(candidates.size());
        const ObjDataPtr& candidate = candidates[static_cast<std::size_t>(a)];
        const std::size_t count = candidate ? fitting.count(*candidate) : 0;
        if (count > 0) {
            const std::size_t p = fitting.nth(*candidate, static_cast<std::size_t>(korvo::rand()) % count);
            places[p].m_obj_creation_data.obj_name = candidate->name;
            return {static_cast<int>(p), a};
        }
        // A candidate that fits no remaining place, or is null, is dropped for good, so the loop
        // ends and later draws skip it. The list can therefore shrink even when the draw fails,
        // and the returned candidate index refers to the shortened list.
        erase_unordered(candidates, static_cast<std::size_t>(a));
    }
    return {-1, -1};
}

// Works like the overload above, but the candidates are catalogue indices. An index out of range
// or without a record is treated as fitting nothing and dropped.
std::pair<int, int> pick_random_obj_and_place(FittingPlaces& fitting, std::vector<std::uint32_t>& candidates,
                                              Places& places)
{
    if (!soft_check(fitting.size() == places.size(), "fitting.size() == places.size()"))
        return {-1, -1};
    FitMemo& memo = fitting.memo();
    const std::span<const std::uint32_t> numbers = memo.catalogue_numbers();
    const std::span<const ObjDataPtr* const> entries = memo.catalogue_entries();
    while (!candidates.empty() && !places.empty()) {
        const int a = korvo::rand() % static_cast<int>(candidates.size());
        const std::uint32_t at = candidates[static_cast<std::size_t>(a)];
        const std::uint32_t number = at < numbers.size() ? numbers[at] : FitMemo::no_kind;
        const std::size_t count = number != FitMemo::no_kind ? fitting.count_kind(number) : 0;
        if (count > 0) {
            const std::size_t p = fitting.nth_kind(number, static_cast<std::size_t>(korvo::rand()) % count);
            places[p].m_obj_creation_data.obj_name = (*entries[at])->name;
            return {static_cast<int>(p), a};
        }
        erase_unordered(candidates, static_cast<std::size_t>(a));
    }
    return {-1, -1};
}

// Makes one complete placement: the draw, the records in objs, and the removal of the place and
// the candidate. With copies = 2, two records are added, numbered 0 and 1; with 0 none is added,
// yet the place and the candidate are still used up. Without a fitting pair it returns nullopt and
// leaves objs and places alone.
std::optional<PlacedCandidate> place_random_candidate(FittingPlaces& fitting, std::vector<ObjPlaceData>& objs,
                                                      std::vector<std::uint32_t>& candidates, Places& places,
                                                      int copies)
{
    const auto [p, a] = pick_random_obj_and_place(fitting, candidates, places);
    if (p < 0 || static_cast<std::size_t>(p) >= places.size())
        return std::nullopt;
    Place& place = places[static_cast<std::size_t>(p)];
    soft_check(fitting.memo().catalogue().exist(place.obj_name()), "objs_data_manager.exist(place.obj_name())");
    // The records have to be made while the place is intact, because its contents are moved into
    // the result below.
    for (int c = 0; c < copies; ++c)
        objs.emplace_back(place.obj_name(), place, c);
    // The place leaves the list: its record moves out rather than being copied.
    PlacedCandidate result{*fitting.memo().catalogue_entries()[candidates[static_cast<std::size_t>(a)]],
                           std::move(place)};
    erase_unordered(places, static_cast<std::size_t>(p));
    // Has to mirror the removal from places, with the same index, so that the next draw finds both
    // lists in step.
    fitting.erase_unordered(static_cast<std::size_t>(p));
    erase_unordered(candidates, static_cast<std::size_t>(a));
    return result;
}

std::optional<PlacedCandidate> place_random_candidate(const ObjsDataManager& catalogue,
                                                      std::vector<ObjPlaceData>& objs, ObjDataList& candidates,
                                                      Places& places, int copies)
{
    FitMemo memo(catalogue);
    FittingPlaces fitting(memo, places);
    return place_random_candidate(memo, fitting, objs, candidates, places, copies);
}

// The same placement for candidates held as object pointers. The memo should be the one that
// fitting was built with.
std::optional<PlacedCandidate> place_random_candidate(FitMemo& memo, FittingPlaces& fitting,
                                                      std::vector<ObjPlaceData>& objs, ObjDataList& candidates,
                                                      Places& places, int copies)
{
    const auto [p, a] = pick_random_obj_and_place(fitting, candidates, places);
    if (p < 0 || static_cast<std::size_t>(p) >= places.size())
        return std::nullopt;
    Place& place = places[static_cast<std::size_t>(p)];
    soft_check(memo.catalogue().exist(place.obj_name()), "objs_data_manager.exist(place.obj_name())");
    for (int c = 0; c < copies; ++c)
        objs.emplace_back(place.obj_name(), place, c);
    // The place leaves the list: its record moves out rather than being copied.
    PlacedCandidate result{candidates[static_cast<std::size_t>(a)], std::move(place)};
    erase_unordered(places, static_cast<std::size_t>(p));
    fitting.erase_unordered(static_cast<std::size_t>(p));
    erase_unordered(candidates, static_cast<std::size_t>(a));
    return result;
}

ObjDataPtr place_random_candidate_obj(const ObjsDataManager& catalogue, std::vector<ObjPlaceData>& objs,
                                      ObjDataList& candidates, Places& places, int copies)
{
    auto placed = place_random_candidate(catalogue, objs, candidates, places, copies);
    return placed ? placed->obj : nullptr;
}

void erase_candidates_with_presentation(const ObjsDataManager& catalogue, ObjDataList& candidates, Name presentation)
{
    // Runs from the back because a removal moves the last entry into the gap: that entry has
    // already been tested, so none is skipped.
    for (std::size_t i = candidates.size(); i-- > 0;)
        if (candidates[i] && obj_data_has_presentation(*candidates[i], presentation))
            erase_unordered(candidates, i);
}

PlaceAndObj choose_place_and_obj(const ObjsDataManager& catalogue, const ObjDataList& candidates,
                                 const Places& places)
{
    FitMemo memo(catalogue);
    return choose_place_and_obj(memo, candidates, places);
}

// Only empty places get a key set number; occupied ones keep -1, which the overload below does not
// use because it tests the name first.
PlaceAndObj choose_place_and_obj(FitMemo& memo, std::span<const ObjDataPtr> candidates, const Places& places)
{
    std::vector<int> place_keys(places.size(), -1);
    for (std::size_t i = 0; i < places.size(); ++i)
        if (places[i].obj_name().empty())
            place_keys[i] = memo.keys_id(places[i].keys);
    return choose_place_and_obj(memo, candidates, places, place_keys);
}

// Draws the place first and then a candidate for it, the reverse of pick_random_obj_and_place, so
// the chances differ. It changes neither list; the caller has to put the returned name on the
// place. Places without a matching entry in place_keys are ignored.
PlaceAndObj choose_place_and_obj(FitMemo& memo, std::span<const ObjDataPtr> candidates, const Places& places,
                                 std::span<const int> place_keys)
{
    // Whether some candidate fits a key set is asked once per set, not per place.
    std::vector<std::size_t> numbers;
    numbers.reserve(candidates.size());
    // A null candidate gets a marker and not a gap, so that index c means the same object in
    // numbers and candidates.
    for (const ObjDataPtr& c : candidates)
        numbers.push_back(c ? memo.kind_number(*c) : static_cast<std::size_t>(-1));
    std::vector<std::uint8_t> answers; // by keys id: 0 not yet asked, 1 some candidate fits, 2 none
    auto any_fits = [&](int keys) {
        const std::size_t id = static_cast<std::size_t>(keys);
        if (id >= answers.size())
            answers.resize(id + 1, 0);
        if (answers[id] == 0) {
            const bool any = std::any_of(numbers.begin(), numbers.end(), [&](std::size_t number) {
                return number != static_cast<std::size_t>(-1) && memo.fits_kind(number, keys);
            });
            answers[id] = any ? 1 : 2;
        }
        return answers[id] == 1;
    };
    // The places some candidate fits, in place order; a place's fitting candidates are
    // listed again only for the place drawn.
    std::vector<int> fitting_places;
    for (std::size_t i = 0; i < places.size() && i < place_keys.size(); ++i)
        if (places[i].obj_name().empty() && any_fits(place_keys[i]))
            fitting_places.push_back(static_cast<int>(i));
    if (fitting_places.empty())
        return {};
    const int place_index = fitting_places[static_cast<std::size_t>(korvo::rand()) % fitting_places.size()];
    const int keys = place_keys[static_cast<std::size_t>(place_index)];
    std::vector<const ObjData*> fitting;
    for (std::size_t c = 0; c < candidates.size(); ++c)
        if (numbers[c] != static_cast<std::size_t>(-1) && memo.fits_kind(numbers[c], keys))
            fitting.push_back(candidates[c].get());
    // The list cannot be empty here: the place was kept only because some candidate fits its key
    // set, so the modulo has a divisor.
    const ObjData* obj = fitting[static_cast<std::size_t>(korvo::rand()) % fitting.size()];
    return {true, place_index, obj->name};
}

PlaceAndObj choose_place_and_obj_for_presentation(const ObjsDataManager& catalogue, const Places& places,
                                                  Name presentation)
{
    return choose_place_and_obj(catalogue, catalogue.objs_data_by_presentation(presentation, false, true), places);
}

// The percentage is the share to keep of the placements not marked everpresent: with 30, the drawn
// share is 70 percent of them. Marked placements stay. The order of the remaining entries may
// change.
void drop_not_everpresent(Places& placements, float percentage)
{
    std::vector<int> droppable;
    for (std::size_t i = 0; i < placements.size(); ++i)
        if (!placements[i].everpresent)
            droppable.push_back(static_cast<int>(i));
    std::vector<int> drawn =
        random_subset(droppable, share_of(droppable.size(), 100.0 - static_cast<double>(percentage)));
    // Removal goes from the highest index down, because the last entry moves into each gap. With
    // five placements and 1 and 4 drawn, removing 1 first would move entry 4 to position 1 and
    // leave index 4 past the end.
    std::sort(drawn.begin(), drawn.end(), std::greater<int>());
    for (int index : drawn)
        erase_unordered(placements, static_cast<std::size_t>(index));
}

} // namespace korvo::game::logic
