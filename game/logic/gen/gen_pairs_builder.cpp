/*
 * Groups object kinds that can form a pair and places such pairs on the level. Entries, one per
 * kind, are compared into groups of one or two kinds; the builder takes both lists and keeps, for
 * each group, whether two places can still be found for it. To avoid scanning all places for every
 * group, it counts empty places by key set and marked places by kind, and corrects those counts as
 * each place is taken. use_groups has to come before add_pair, and again whenever the entries
 * change, because groups refer to entries by index.
 */
#include "game/logic/gen/gen_pairs_builder.h"

#include "game/logic/tasklist/task_list_kinds.h"
#include "k/log.h"
#include "k/random.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace korvo::game::logic::pairs {

namespace {
// The entries of each title in entry order, chained: next[i] is the next entry after i
// with i's title (none: alone). Partners share a title key, one pooled name, so only
// entries of one chain are compared.
std::vector<std::uint32_t> title_chains(const std::vector<Entry>& entries)
{
    // For entries titled A, B, A, A the result is 2, alone, 3, alone.
    const std::size_t n = entries.size();
    std::vector<std::uint32_t> next(n, Group::alone);
    std::size_t size = 16;
    // The size is a power of two, so the mask works as a remainder, and at least twice the entry
    // count, so a probe always meets a free slot. With 20 entries it is 64.
    while (size < n * 2)
        size *= 2;
    struct Slot {
        const void* title = nullptr;
        std::uint32_t last = Group::alone; // the title's last entry so far; alone: free
    };
    std::vector<Slot> slots(size);
    const std::size_t mask = size - 1;
    for (std::uint32_t i = 0; i < n; ++i) {
        const void* title = entries[i].look->title_key.handle();
        std::size_t at = static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(title) >> 3) * 0x9E3779B97F4A7C15ull >> 17) & mask;
        // A slot is free by its last entry, not by its title, so a null title handle would be
        // handled like any other.
        while (slots[at].last != Group::alone && slots[at].title != title)
            at = (at + 1) & mask;
        if (slots[at].last != Group::alone)
            next[slots[at].last] = i;
        slots[at] = {title, i};
    }
    return next;
}
} // namespace

// Emits one group for each matching pair, and a lone group for an entry that matches no later one;
// a lone group means the same kind on both places. If entries 0, 1 and 2 all match, the groups are
// 0-1, 0-2, 1-2 and 2 alone. Their order matters, since the builder draws a group by its position.
std::vector<Group> group_entries(const std::vector<Entry>& entries, std::int32_t mode)
{
    std::vector<Group> groups;
    groups.reserve(entries.size());
    const std::uint32_t n = static_cast<std::uint32_t>(entries.size());
    const bool all_looks = std::all_of(entries.begin(), entries.end(), [](const Entry& e) { return e.look != nullptr; });
    // The chains read every entry's title through its look, so one missing look sends the whole
    // list to the plain comparison below. Both ways give the groups in the same order.
    if (all_looks) {
        const std::vector<std::uint32_t> next = title_chains(entries);
        for (std::uint32_t i = 0; i < n; ++i) {
            bool partnered = false;
            for (std::uint32_t j = next[i]; j != Group::alone; j = next[j]) {
                if (are_presentations_equal(*entries[i].obj, *entries[i].look, *entries[j].obj, *entries[j].look,
                                            mode)) {
                    groups.push_back({i, j});
                    partnered = true;
                }
            }
            if (!partnered)
                groups.push_back({i, Group::alone});
        }
        return groups;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        bool partnered = false;
        for (std::uint32_t j = i + 1; j < n; ++j) {
            // An entry without a look matches nothing, is reported for each comparison, and still
            // gets its lone group.
            if (!soft_check(entries[i].look && entries[j].look, "pres_data0 && pres_data1"))
                continue;
            if (are_presentations_equal(*entries[i].obj, *entries[i].look, *entries[j].obj, *entries[j].look, mode)) {
                groups.push_back({i, j});
                partnered = true;
            }
        }
        if (!partnered)
            groups.push_back({i, Group::alone});
    }
    return groups;
}

namespace {
// The one order for the candidate list: the sortedness test in the constructor and the binary
// search in erase both rely on it.
bool name_less(const Name& a, const Name& b)
{
    return lib::StrDupLess()(a, b);
}
} // namespace

Candidates::Candidates(FitMemo& memo)
{
    const ObjsDataManager& catalogue = memo.catalogue();
    if (!catalogue.data())
        return;
    m_all.reserve(catalogue.data()->objs.size());
    m_kinds.reserve(catalogue.data()->objs.size());
    const std::span<const std::uint32_t> numbers = memo.catalogue_numbers();
    const std::span<const ObjDataPtr* const> catalogue_entries = memo.catalogue_entries();
    for (std::size_t at = 0; at < numbers.size(); ++at) {
        const ObjDataPtr& obj = *catalogue_entries[at];
        if (!obj)
            continue;
        // The memo looks the kind's presentations up when it first meets it; a kind
        // without its first one is asked again, which logs a kind that names none.
        const std::size_t number = numbers[at];
        const PresentationData* look = memo.first_look(number);
        if (!look)
            look = first_presentation_data(catalogue, *obj).get();
        m_all.emplace_back(*obj, look, number);
        // Points at the catalogue's own entry, so the catalogue must stay unchanged while the
        // candidates are in use.
        m_kinds.push_back(&obj);
    }
    // The catalogue files every kind under its own name, so the list is in name order
    // already; a kind filed under another name goes where its name sorts, and of two
    // kinds of one name the first in the catalogue stays.
    auto out_of_order = [](const Entry& a, const Entry& b) { return !name_less(a.name, b.name); };
    if (std::adjacent_find(m_all.begin(), m_all.end(), out_of_order) != m_all.end()) {
        std::vector<std::size_t> order(m_all.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        order_as_pool(order, [&](std::size_t at) -> const Name& { return m_all[at].name; });
        std::vector<Entry> all;
        std::vector<const ObjDataPtr*> kinds;
        for (std::size_t i : order) {
            all.push_back(m_all[i]);
            kinds.push_back(m_kinds[i]);
        }
        m_all = std::move(all);
        m_kinds = std::move(kinds);
    }
    // Sized only now, because the rebuild can change both the order and the number of entries.
    m_in.assign(m_all.size(), 1);
    m_left = m_all.size();
}

// Clears a flag instead of removing the entry, so the list stays sorted for the next search.
// Unknown names and repeated calls change nothing, and the count of those left drops once per
// kind.
void Candidates::erase(Name name)
{
    auto it = std::lower_bound(m_all.begin(), m_all.end(), name,
                               [](const Entry& c, const Name& n) { return name_less(c.name, n); });
    if (it == m_all.end() || it->name != name)
        return;
    std::uint8_t& in = m_in[static_cast<std::size_t>(it - m_all.begin())];
    if (in != 0) {
        in = 0;
        --m_left;
    }
}

// Returns a fresh list without the erased kinds, so its indexes differ from those of an earlier
// call and groups made from the earlier list do not fit it.
std::vector<Entry> Candidates::entries() const
{
    std::vector<Entry> out;
    out.reserve(m_left);
    for (std::size_t i = 0; i < m_all.size(); ++i)
        if (m_in[i] != 0)
            out.push_back(m_all[i]);
    return out;
}

ObjDataList Candidates::kinds() const
{
    ObjDataList out;
    out.reserve(m_left);
    for (std::size_t i = 0; i < m_all.size(); ++i)
        if (m_in[i] != 0)
            out.push_back(*m_kinds[i]);
    return out;
}

PairBuilder::PairBuilder(const ObjsDataManager& catalogue, Places& working, Places& chosen, TasksListPairs& list)
    : m_catalogue(catalogue), m_working(working), m_chosen(chosen), m_list(list), m_memo(catalogue)
{
    // One key set number per working place, kept parallel to the places; every erase from one list
    // has to be repeated on the other.
    m_keys = m_memo.keys_ids(m_working);
    for (std::size_t p = 0; p < m_working.size(); ++p) {
        const Place& place = m_working[p];
        if (place.obj_name().empty()) {
            const std::size_t k = static_cast<std::size_t>(m_keys[p]);
            // The table reaches only as far as the highest key set seen on an empty place. A
            // marked place's number may lie beyond it, so the tables by key set are indexed
            // through empty places alone.
            if (m_empty.size() <= k)
                m_empty.resize(k + 1, 0);
            ++m_empty[k];
        } else {
            ++m_marked[place.obj_name().handle()];
        }
    }
}

// Gives equal bit sets the same number and new ones the next number from zero up. evaluate
// recognises a new signature by that number being equal to the size of its own lists.
std::uint32_t Signatures::number(const std::uint64_t* bits)
{
    // Growing first keeps the table at most half full, so the probe below always ends. With 16
    // slots the eighth signature still fits, and the ninth doubles the table.
    if ((m_count + 1) * 2 > m_slots.size())
        grow();
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash(bits) & mask;; i = (i + 1) & mask) {
        const std::uint32_t slot = m_slots[i];
        if (slot == 0) {
            m_bits.insert(m_bits.end(), bits, bits + m_words);
            // Slots hold the number plus one, since zero marks a free slot.
            m_slots[i] = static_cast<std::uint32_t>(++m_count);
            return m_slots[i] - 1;
        }
        if (std::equal(bits, bits + m_words, this->bits(slot - 1)))
            return slot - 1;
    }
}

std::size_t Signatures::hash(const std::uint64_t* bits) const
{
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (std::size_t w = 0; w < m_words; ++w)
        h = (h ^ bits[w]) * 0xFF51AFD7ED558CCDull;
    // The slot index uses only the low bits, so the high ones are folded into them.
    return static_cast<std::size_t>(h ^ (h >> 29));
}

void Signatures::grow()
{
    std::vector<std::uint32_t> slots(std::max<std::size_t>(16, m_slots.size() * 2), 0);
    const std::size_t mask = slots.size() - 1;
    for (std::uint32_t slot : m_slots) {
        if (slot == 0)
            continue;
        std::size_t i = hash(bits(slot - 1)) & mask;
        // Stored signatures are all different, so a free slot is all that is looked for. The
        // numbers themselves survive the growth.
        while (slots[i] != 0)
            i = (i + 1) & mask;
        slots[i] = slot;
    }
    m_slots = std::move(slots);
}

// Replaces everything that depends on the groups, but keeps the counts of empty and marked places,
// which describe the level as it stands after the pairs placed so far.
void PairBuilder::use_groups(std::vector<Entry> entries, std::vector<Group> groups)
{
    m_entries = std::move(entries);
    m_groups = std::move(groups);
    const std::size_t keys = m_empty.size();
    const std::uint32_t group_count = static_cast<std::uint32_t>(m_groups.size());

    m_signatures = Signatures(keys);
    m_signature_keys.clear();
    m_signature_empty.clear();
    m_plain.clear();
    m_signatures_of_key.assign(keys, {});
    m_witnessed.assign(keys, {});
    m_signature.assign(group_count, unknown);
    m_witness.assign(group_count, unknown);
    m_wanted.assign(keys, 0);
    m_bits.assign(m_signatures.words(), 0);
    // The key sets with the most empty places are the likeliest witnesses.
    m_witness_order.resize(keys);
    for (std::uint32_t k = 0; k < keys; ++k)
        m_witness_order[k] = k;
    // The order is not renewed as places are taken. It affects how soon a witness is found, not
    // whether a group is an option, because evaluate tests the current count.
    std::stable_sort(m_witness_order.begin(), m_witness_order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return m_empty[a] > m_empty[b]; });

    // Groups that hold a kind on a working place keep their own count.
    m_marked_groups.clear();
    m_marked_counts.clear();
    m_marked_holders.clear();
    // These slots and counts have to be ready before the evaluation below: evaluate and is_option
    // both read them.
    m_marked_slot.assign(group_count, unknown);
    for (std::uint32_t g = 0; g < group_count; ++g) {
        const Group& group = m_groups[g];
        for (std::uint32_t e : {group.first, group.second}) {
            if (e == Group::alone)
                continue;
            const void* name = m_entries[e].name.handle();
            if (!m_marked.count(name))
                continue;
            // A group gets one slot even when both of its kinds are marked.
            if (m_marked_slot[g] == unknown) {
                m_marked_slot[g] = static_cast<std::uint32_t>(m_marked_groups.size());
                m_marked_groups.push_back(g);
                m_marked_counts.push_back(marked_count(group));
            }
            std::vector<std::uint32_t>& holders = m_marked_holders[name];
            // Slots are handed out in rising order, so looking at the last holder is enough to
            // keep a group from being listed twice under one name.
            if (holders.empty() || holders.back() != m_marked_slot[g])
                holders.push_back(m_marked_slot[g]);
        }
    }
    m_option.assign(group_count, 0);
    for (std::uint32_t g = 0; g < group_count; ++g) {
        evaluate(g);
        m_option[g] = is_option(g) ? 1 : 0;
    }
    // Built in one go from the finished flags; from here on flags change through set_option, which
    // keeps both in step.
    m_options = PositionCounts(m_option);
}

// One fitting kind is enough, because the same kind may be put on both places of the pair.
bool PairBuilder::group_fits(std::uint32_t g, std::uint32_t k)
{
    const Group& group = m_groups[g];
    for (std::uint32_t e : {group.first, group.second})
        if (e != Group::alone && m_entries[e].randomable && m_memo.fits_kind(m_entries[e].number, static_cast<int>(k)))
            return true;
    return false;
}

// Finds out how a group's chances are to be followed. A single fitting key set with two empty
// places proves the group possible, and no sum is needed while that lasts. Otherwise the group
// shares a signature, the set of key sets it fits: if it fits two key sets with one empty place
// each, the signature's count is 2 and the group is still possible.
void PairBuilder::evaluate(std::uint32_t g)
{
    for (std::uint32_t k : m_witness_order) {
        if (m_empty[k] < 2)
            continue;
        if (group_fits(g, k)) {
            m_witness[g] = k;
            m_witnessed[k].push_back(g);
            return;
        }
    }
    // No key set with two empty places: the group's count is followed exactly.
    m_witness[g] = unknown;
    std::fill(m_bits.begin(), m_bits.end(), 0);
    for (std::uint32_t k = 0; k < m_empty.size(); ++k)
        if (group_fits(g, k))
            m_bits[k / 64] |= std::uint64_t{1} << (k % 64);
    const std::uint32_t s = m_signatures.number(m_bits.data());
    if (s == m_signature_keys.size()) {
        m_signature_keys.emplace_back();
        m_plain.emplace_back();
        long long empty = 0;
        for (std::uint32_t k = 0; k < m_empty.size(); ++k) {
            if ((m_bits[k / 64] >> (k % 64)) & 1) {
                m_signature_keys[s].push_back(k);
                m_signatures_of_key[k].push_back(s);
                // Summed from the present counts once; after that take_place keeps the sum up to
                // date.
                empty += m_empty[k];
            }
        }
        m_signature_empty.push_back(empty);
    }
    m_signature[g] = s;
    // Groups with marked kinds are left out, as their total also depends on their own count;
    // refresh_marked_groups covers them.
    if (m_marked_slot[g] == unknown)
        m_plain[s].push_back(g);
}

bool PairBuilder::is_option(std::uint32_t g) const
{
    if (m_witness[g] != unknown)
        return true; // two empty places at least
    const long long marked = m_marked_slot[g] == unknown ? 0 : m_marked_counts[m_marked_slot[g]];
    // Marked and empty places add up: one marked object and one fitting empty place make a pair
    // possible.
    return marked + m_signature_empty[m_signature[g]] > 1;
}

long long PairBuilder::marked_count(const Group& group) const
{
    long long count = 0;
    for (std::uint32_t e : {group.first, group.second}) {
        if (e == Group::alone)
            continue;
        const Name name = m_entries[e].name;
        // When both entries carry the same name, its places are counted once, not twice.
        if (name.empty() || (e == group.second && m_entries[group.first].name == name))
            continue;
        auto it = m_marked.find(name.handle());
        if (it != m_marked.end())
            count += it->second;
    }
    return count;
}

void PairBuilder::set_option(std::uint32_t g, bool option)
{
    const std::uint8_t now = option ? 1 : 0;
    // An unchanged flag must not reach the totals, or a group would be counted twice in the draw.
    if (m_option[g] == now)
        return;
    m_options.add(g, now != 0 ? 1 : -1);
    m_option[g] = now;
}

void PairBuilder::refresh_marked_groups()
{
    for (std::uint32_t g : m_marked_groups)
        set_option(g, is_option(g));
}

// Lists, in place order, where the group's kinds can go. An item holds the index of the entry
// already standing there, or -1 for an empty place. Places marked with other kinds are passed
// over.
void PairBuilder::list_items(std::uint32_t g, bool with_empty)
{
    const Group& group = m_groups[g];
    if (with_empty)
        for (std::uint32_t k = 0; k < m_empty.size(); ++k)
            m_wanted[k] = group_fits(g, k) ? 1 : 0;
    m_items.clear();
    for (std::size_t p = 0; p < m_working.size(); ++p) {
        const Name name = m_working[p].obj_name();
        if (!name.empty()) {
            int entry = -1;
            if (m_entries[group.first].name == name)
                entry = static_cast<int>(group.first);
            else if (group.second != Group::alone && m_entries[group.second].name == name)
                entry = static_cast<int>(group.second);
            if (entry >= 0)
                m_items.push_back({p, entry});
        } else if (with_empty && m_wanted[static_cast<std::size_t>(m_keys[p])] != 0) {
            m_items.push_back({p, -1});
        }
    }
}

const Entry& PairBuilder::draw_entry(std::uint32_t g, const Item& item)
{
    if (item.entry >= 0) {
        static_cast<void>(korvo::rand()); // the item's one entry is drawn all the same
        return m_entries[static_cast<std::size_t>(item.entry)];
    }
    const Group& group = m_groups[g];
    std::uint32_t fitting[2];
    std::size_t count = 0;
    for (std::uint32_t e : {group.first, group.second})
        if (e != Group::alone && m_entries[e].randomable && m_memo.fits_kind(m_entries[e].number, m_keys[item.place]))
            fitting[count++] = e;
    // The fallback to the first entry also keeps the remainder below from dividing by zero.
    if (!soft_check(count > 0, "count > 0"))
        fitting[count++] = group.first;
    return m_entries[fitting[static_cast<std::size_t>(korvo::rand()) % count]];
}

// Corrects the counts for a place about to be used. It tells an empty place from a marked one by
// the name still on it, so it must run before the new name is written.
void PairBuilder::take_place(std::size_t p)
{
    const Name marked = m_working[p].obj_name();
    if (marked.empty()) {
        const std::size_t k = static_cast<std::size_t>(m_keys[p]);
        --m_empty[k];
        for (std::uint32_t s : m_signatures_of_key[k]) {
            // The signature's plain groups stop being options when its count drops to one.
            if (m_signature_empty[s]-- == 2)
                for (std::uint32_t g : m_plain[s])
                    set_option(g, false);
        }
        // This has to follow the signature loop. evaluate sums a new signature from counts that
        // already lack this place, and the loop would then subtract it a second time.
        if (m_empty[k] == 1) {
            // The key set no longer vouches for its groups: each finds another witness
            // or is followed exactly from now on.
            const std::vector<std::uint32_t> witnessed = std::move(m_witnessed[k]);
            m_witnessed[k].clear();
            for (std::uint32_t g : witnessed) {
                evaluate(g);
                set_option(g, is_option(g));
            }
        }
        return;
    }
    auto it = m_marked.find(marked.handle());
    if (it == m_marked.end())
        return;
    --it->second;
    if (auto holders = m_marked_holders.find(marked.handle()); holders != m_marked_holders.end())
        for (std::uint32_t slot : holders->second)
            m_marked_counts[slot] = marked_count(m_groups[m_marked_groups[slot]]);
}

// Places one pair and adds its title to the list. A false return leaves places, counts and list as
// they were, though random numbers may have been used.
bool PairBuilder::add_pair()
{
    // Groups whose kinds stand twice on the working places come first.
    std::uint32_t drawn = 0;
    std::vector<std::uint32_t> standing;
    for (std::size_t i = 0; i < m_marked_groups.size(); ++i)
        if (m_marked_counts[i] > 1)
            standing.push_back(m_marked_groups[i]);
    const bool with_empty = standing.empty();
    if (!with_empty) {
        drawn = standing[static_cast<std::size_t>(korvo::rand()) % standing.size()];
    } else {
        const std::size_t options = m_options.total();
        if (options == 0)
            return false;
        drawn = static_cast<std::uint32_t>(m_options.nth(static_cast<std::size_t>(korvo::rand()) % options));
    }

    list_items(drawn, with_empty);
    // With empty places, the last marked place of the group's kinds comes first.
    int preferred = -1;
    // No group has two marked places on this path, so there is at most one such item. Making it
    // the first choice gives the designer's object a partner.
    if (with_empty)
        for (std::size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i].entry >= 0)
                preferred = static_cast<int>(i);
    const std::size_t count = m_items.size();
    // Two items are the least a pair needs, and with one the draw of the second would divide by
    // zero.
    if (!soft_check(count > 1, "option.items.size() > 1"))
        return false;
    const std::size_t first = preferred >= 0 ? static_cast<std::size_t>(preferred)
                                             : static_cast<std::size_t>(korvo::rand()) % count;
    // Draws among the other items and steps over the first: with 4 items and first at 1, the draws
    // 0, 1 and 2 become 0, 2 and 3.
    std::size_t second = static_cast<std::size_t>(korvo::rand()) % (count - 1);
    if (second >= first)
        ++second;
    std::string title;
    for (std::size_t which : {first, second}) {
        const Item& item = m_items[which];
        const Entry& entry = draw_entry(drawn, item);
        // Both places stay in working until the loop ends, since the items hold indexes into it.
        take_place(item.place);
        Place& place = m_working[item.place];
        place.m_obj_creation_data.obj_name = entry.name;
        place.everpresent = true;
        m_chosen.push_back(place);
        // The pair is listed under the title of the first place's kind.
        if (which == first)
            title = first_presentation_title_key(m_catalogue, *entry.obj);
    }
    // Run once after both places are gone, as the counts of marked groups may have changed through
    // either.
    refresh_marked_groups();
    m_list.add_pair(title);
    const std::size_t a = m_items[first].place;
    const std::size_t b = m_items[second].place;
    // The larger index goes first so that the smaller one stays valid. With 10 places and picks 3
    // and 9, erasing 3 first would leave no index 9.
    for (std::size_t p : {std::max(a, b), std::min(a, b)}) {
        erase_unordered(m_working, p);
        erase_unordered(m_keys, p);
    }
    return true;
}

} // namespace korvo::game::logic::pairs
