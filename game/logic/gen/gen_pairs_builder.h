#pragma once
// The working parts of a pairs level's generation: the kinds still free to use, the
// groups of kinds that make a pair, and the builder that puts pairs on the working
// places. The count mode draws every pair from the groups of the whole catalogue, so
// the builder keeps, for every group, whether it has two usable places, and brings it
// up to date when a pair takes its two places instead of counting every group again.
#include "game/logic/gen/gen_helpers.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace korvo::game::logic {
class TasksListPairs;
}

namespace korvo::game::logic::pairs {

// A kind that may stand in a pair, with the data of its first presentation (null when
// the catalogue lacks it), which decides its partners.
// The kind's name, its flag and its memo number are kept beside it: every group is
// asked about them, and the kinds lie all over the catalogue's memory.
struct Entry {
    Entry() = default;
    Entry(const ObjData& kind, const PresentationData* first_look, std::size_t memo_number)
        : obj(&kind), look(first_look), number(memo_number), name(kind.name), randomable(kind.randomable)
    {
    }
    const ObjData* obj = nullptr;
    const PresentationData* look = nullptr;
    std::size_t number = 0; // the generation's memo's number of the kind
    Name name;
    bool randomable = false;
};

// Two entries that make a pair together, or one whose two copies make it.
struct Group {
    static constexpr std::uint32_t alone = static_cast<std::uint32_t>(-1);
    std::uint32_t first = 0;
    std::uint32_t second = alone;
};

// The groups of the entries in order: for each entry, one group with each later entry
// that are_presentations_equal pairs with it in the task mode, or a group of its own
// when it has no later partner (a kind paired with an earlier one still stands alone).
std::vector<Group> group_entries(const std::vector<Entry>& entries, std::int32_t mode);

// The memo's catalogue's kinds by name (the byte order of the names), each with its
// first presentation's data, less those that have been struck out.
class Candidates {
public:
    explicit Candidates(FitMemo& memo);

    // Strikes out the kind of the name; no kind of the name: nothing happens.
    void erase(Name name);
    bool empty() const { return m_left == 0; }
    // The kinds left, in name order.
    std::vector<Entry> entries() const;
    ObjDataList kinds() const;

private:
    std::vector<Entry> m_all;            // by name, names unique
    std::vector<const ObjDataPtr*> m_kinds; // the catalogue's own entries, beside m_all
    std::vector<std::uint8_t> m_in;
    std::size_t m_left = 0;
};

// Bit sets over the keys ids, numbered as first met.
class Signatures {
public:
    explicit Signatures(std::size_t keys = 0) : m_words((keys + 63) / 64) {}

    std::size_t words() const { return m_words; }
    const std::uint64_t* bits(std::size_t s) const { return m_bits.data() + s * m_words; }
    // The set's number; a new set gets the next one.
    std::uint32_t number(const std::uint64_t* bits);

private:
    std::size_t hash(const std::uint64_t* bits) const;
    void grow();

    std::size_t m_words = 0;
    std::size_t m_count = 0;
    std::vector<std::uint64_t> m_bits;  // m_count x m_words
    std::vector<std::uint32_t> m_slots; // number + 1; 0 free
};

// Places pairs on the working places (each time the last working place moves into a
// freed slot) and gives their titles to the task list.
class PairBuilder {
public:
    PairBuilder(const ObjsDataManager& catalogue, Places& working, Places& chosen, TasksListPairs& list);
    PairBuilder(const PairBuilder&) = delete;
    PairBuilder& operator=(const PairBuilder&) = delete;

    // The groups that the next pairs are drawn from, over the entries.
    void use_groups(std::vector<Entry> entries, std::vector<Group> groups);
    // Places one pair of the groups; false when no group can. Groups whose objects the
    // working places hold twice are used first; else any group whose marked places and
    // fitting empty places are two or more.
    bool add_pair();

    // The builder's memo, for the filling after the pairs.
    FitMemo& memo() { return m_memo; }

private:
    // One working place that a drawn group may use: marked with the entry, or empty
    // (entry -1), where the group's randomable entries that fit it may stand.
    struct Item {
        std::size_t place = 0;
        int entry = -1;
    };
    void list_items(std::uint32_t g, bool with_empty);
    // The entry that goes on the item's place (one draw).
    const Entry& draw_entry(std::uint32_t g, const Item& item);
    // The pair's place leaves the counts: an empty place's key set has one place less,
    // a marked kind one place less.
    void take_place(std::size_t p);
    // How many working places hold one of the group's kinds.
    long long marked_count(const Group& group) const;
    // One of the group's randomable entries fits the key set.
    bool group_fits(std::uint32_t g, std::uint32_t k);
    // Finds the group a witness, or else its signature.
    void evaluate(std::uint32_t g);
    // The group's marked and fitting empty places are two or more.
    bool is_option(std::uint32_t g) const;
    // Sets whether the group is one to draw from.
    void set_option(std::uint32_t g, bool option);
    // The marked groups' options, after their counts changed.
    void refresh_marked_groups();

    static constexpr std::uint32_t unknown = static_cast<std::uint32_t>(-1);
    const ObjsDataManager& m_catalogue;
    Places& m_working;
    Places& m_chosen;
    TasksListPairs& m_list;
    FitMemo m_memo;
    std::vector<int> m_keys;                              // keys id of each working place
    std::vector<long long> m_empty;                       // empty working places per keys id
    std::unordered_map<const void*, long long> m_marked; // working places per marked kind's name

    // The groups in use. A group that fits a key set with two empty places or more is
    // an option whatever else it fits: that key set is its witness, and the group
    // needs no more answers until the witness is down to one place. A group without a
    // witness is followed through its signature, the key sets that one of its
    // randomable entries fits: groups of one signature have the same empty places, so
    // the signature keeps their count, and a group that holds no marked kind (a plain
    // one) is an option exactly while that count is above one. The few groups that
    // hold a marked kind are looked at after every pair.
    std::vector<Entry> m_entries;
    std::vector<Group> m_groups;
    std::vector<std::uint32_t> m_witness_order;               // keys ids, most empty places first
    std::vector<std::uint32_t> m_witness;                     // by group; unknown: followed exactly
    std::vector<std::vector<std::uint32_t>> m_witnessed;      // by keys id: the groups it vouches for
    Signatures m_signatures;
    std::vector<std::uint64_t> m_bits;                        // one signature being made
    std::vector<std::uint32_t> m_signature;                   // by group, when followed exactly
    std::vector<std::vector<std::uint32_t>> m_signature_keys; // by signature
    std::vector<long long> m_signature_empty;                 // empty working places of its key sets
    std::vector<std::vector<std::uint32_t>> m_plain;          // by signature: its plain groups
    std::vector<std::vector<std::uint32_t>> m_signatures_of_key; // by keys id
    std::vector<std::uint32_t> m_marked_groups;               // ascending
    std::vector<long long> m_marked_counts;                   // beside m_marked_groups
    std::vector<std::uint32_t> m_marked_slot;                 // by group: its slot there, or unknown
    std::unordered_map<const void*, std::vector<std::uint32_t>> m_marked_holders; // kind's name -> slots
    std::vector<std::uint8_t> m_option;                       // by group
    PositionCounts m_options;

    std::vector<Item> m_items;          // the drawn group's places, in working order
    std::vector<std::uint8_t> m_wanted; // by keys id: the drawn group fits it
};

} // namespace korvo::game::logic::pairs
