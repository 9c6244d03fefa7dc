#include "game/logic/gen/gen_keys.h"

#include <algorithm>

#include "game/logic/gen/bipartite_matching.h"
#include "game/logic/gen/gen_helpers.h"
#include "game/logic/level/key_set.h"
#include "game/logic/level/record_io.h"
#include "k/log.h"
#include "k/factory.h"
#include "k/io/file.h"
#include "k/random.h"
#include "data_access/xml_document.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <utility>

KORVO_REGISTER_FACTORY(korvo::game::logic::NecessaryObjectsKeys);

namespace korvo::game::logic {

namespace mbm = maximum_bipartite_matching;

// ---- stream and XML forms ---------------------------------------------------------------

void NecessaryObjectsKeys::save(io::OStream& out) const
{
    NecessaryObjects::save(out);
    rec::put_u8(out, 0);
    rec::put_list(out, groups, [&](const KeysGroup& group) {
        rec::put_u8(out, 0);
        rec::put_string(out, group.title_key);
        rec::put_i32(out, group.num);
        write_keys(out, group.keys);
    });
}

void NecessaryObjectsKeys::load(io::IStream& in)
{
    NecessaryObjects::load(in);
    std::uint8_t version = 0;
    rec::get_u8(in, version);
    // Smallest group: version byte, empty title, num, keys (version and count).
    rec::get_list(in, groups, 1 + 4 + 4 + 1 + 4, [&](KeysGroup& group) {
        std::uint8_t group_version = 0;
        rec::get_u8(in, group_version);
        rec::get_string(in, group.title_key);
        rec::get_i32(in, group.num);
        read_keys(in, group.keys);
    });
}

void NecessaryObjectsKeys::save_xml(engine::XmlDocument&, const std::string&) const
{
    throw_save_xml_not_implemented();
}

void NecessaryObjectsKeys::load_xml(const engine::XmlDocument& document, const std::string& path)
{
    NecessaryObjects::load_xml(document, path);
    groups.clear();
    engine::xml::NodePtr node = document.find_node(path);
    if (!node)
        return;
    for (const engine::xml::NodePtr& child : node->children()) {
        if (!child || child->name() != "group")
            continue;
        const engine::XmlAttribute* title = child->attribute("title_key");
        const engine::XmlAttribute* count = child->attribute("num");
        if (!title || !count)
            continue;
        KeysGroup group;
        group.title_key = korvo::narrow(title->value());
        group.num = std::atoi(korvo::narrow(count->value()).c_str());
        group.keys.load_xml(*child);
        groups.push_back(std::move(group));
    }
}

bool NecessaryObjectsKeys::asks_for_objects() const
{
    return std::any_of(groups.begin(), groups.end(), [](const KeysGroup& group) { return group.num > 0; });
}

// ---- data check -------------------------------------------------------------------------

bool NecessaryObjectsKeys::is_data_correct(const ObjsDataManager& catalogue)
{
    for (const KeysGroup& group : groups) {
        if (catalogue.objs_data_by_keys(group.keys, false, true).empty()) {
            soft_check_failed("Не найден объект c item = false и keys = ");
            dump_keys(group.keys);
            return false;
        }
    }
    return true;
}

// ---- generation -------------------------------------------------------------------------

namespace {

// A group's count as a number of objects: negative asks for none (logged).
long long group_need(const KeysGroup& group)
{
    return non_negative_count(group.num, "group.num >= 0");
}

// The working marking with the key set id of every place beside it (FitMemo::keys_ids),
// so that a place's keys are looked up once per generation, not once per group; both
// lose a place as erase_unordered does.
void remove_place(Places& places, std::vector<int>& place_keys, std::size_t index)
{
    erase_unordered(places, index);
    erase_unordered(place_keys, index);
}

Place task_copy(const Place& place, Name obj_name)
{
    Place copy = place;
    copy.m_obj_creation_data.obj_name = obj_name;
    copy.everpresent = true;
    return copy;
}

// A group's kinds (pooled_kinds of its keys, by catalogue index) with, by their slot in
// that list, the ones not drawn from the marking yet: the group's fresh pool.
struct GroupKinds {
    std::vector<std::uint32_t> kinds;
    std::vector<std::uint8_t> fresh;
};

// Puts up to n more objects of the group on the empty places of m that they fit: every
// fresh kind of the group once before any kind of the group a second time. It stops
// only when n are placed or no object of the group fits a free place any more, so a
// group gets min(n, empty places some object of the group fits) objects, whatever it draws.
void place_missing_objects(FitMemo& memo, const KeysGroup& group, long long n, const GroupKinds& pool, Places& m,
                           std::vector<int>& place_keys, Places& chosen, TasksListGroups& task_list)
{
    // Which kinds fit some empty place is asked once per key set on the empty places;
    // the places a drawn kind fits are listed only when it is drawn.
    std::vector<int> empty_keys;
    for (std::size_t p = 0; p < m.size(); ++p) {
        const bool known = std::find(empty_keys.begin(), empty_keys.end(), place_keys[p]) != empty_keys.end();
        if (m[p].obj_name().empty() && !known)
            empty_keys.push_back(place_keys[p]);
    }
    const std::span<const std::uint32_t> numbers = memo.catalogue_numbers();
    const std::span<const ObjDataPtr* const> entries = memo.catalogue_entries();
    // By slot in the group's list: the kind may still find a place.
    std::vector<std::uint8_t> fits(pool.kinds.size(), 0);
    std::size_t fits_left = 0;
    for (std::size_t k = 0; k < pool.kinds.size(); ++k) {
        const std::uint32_t number = numbers[pool.kinds[k]];
        if (std::any_of(empty_keys.begin(), empty_keys.end(), [&](int id) { return memo.fits_kind(number, id); })) {
            fits[k] = 1;
            ++fits_left;
        }
    }
    const std::size_t empty_count = static_cast<std::size_t>(count_empty_places(m));

    auto candidates = [&](bool fresh_only) {
        std::vector<std::uint32_t> list;
        for (std::size_t k = 0; k < pool.kinds.size(); ++k)
            if (fits[k] != 0 && (!fresh_only || pool.fresh[k] != 0))
                list.push_back(static_cast<std::uint32_t>(k));
        return list;
    };
    std::vector<std::uint32_t> list = candidates(true);

    std::vector<std::uint8_t> fits_keys;
    std::vector<int> free_places;
    std::vector<std::uint8_t> taken(m.size(), 0);
    std::vector<int> used;
    while (n > 0 && fits_left > 0 && used.size() != empty_count) {
        if (list.empty())
            list = candidates(false);
        if (list.empty())
            break;
        const std::size_t i = static_cast<std::size_t>(korvo::rand()) % list.size();
        const std::uint32_t k = list[i];
        free_places.clear();
        if (fits[k] != 0) {
            const std::uint32_t number = numbers[pool.kinds[k]];
            fits_keys.assign(static_cast<std::size_t>(memo.keys_count()), 0);
            for (int id : empty_keys)
                fits_keys[static_cast<std::size_t>(id)] = memo.fits_kind(number, id) ? 1 : 0;
            for (std::size_t p = 0; p < m.size(); ++p)
                if (m[p].obj_name().empty() && fits_keys[static_cast<std::size_t>(place_keys[p])] != 0 &&
                    taken[p] == 0)
                    free_places.push_back(static_cast<int>(p));
        }
        if (free_places.empty()) {
            if (fits[k] != 0) {
                fits[k] = 0;
                --fits_left;
            }
            erase_unordered(list, i);
            continue;
        }
        const int p = free_places[static_cast<std::size_t>(korvo::rand()) % free_places.size()];
        chosen.push_back(task_copy(m[static_cast<std::size_t>(p)], (*entries[pool.kinds[k]])->name));
        task_list.add_group_keys(group.title_key, group.keys);
        taken[static_cast<std::size_t>(p)] = 1;
        used.push_back(p);
        erase_unordered(list, i);
        --n;
    }
    std::sort(used.begin(), used.end(), std::greater<int>());
    for (int p : used)
        remove_place(m, place_keys, static_cast<std::size_t>(p));
}

} // namespace

void NecessaryObjectsKeys::generate(GeneratedObjs& result, const ObjsDataManager& catalogue, const Places& places,
                                    float random_filling_percentage, float not_everpresent_objects_percentage)
{
    Places m = places;
    const std::size_t total = m.size();
    result.objs.clear();
    auto task_list = std::make_shared<TasksListGroups>();
    task_list->set_output_group_0_size(output_group);
    result.task_list = task_list;
    Places chosen;

    FitMemo memo(catalogue); // one for the whole generation: every kind's looks are found once
    std::vector<int> place_keys = memo.keys_ids(m); // beside m, entry by entry
    // The filling pool as flags by catalogue index: a group's kinds leave it by index.
    RandomableKinds randomable = randomable_kinds(memo); // every pool below draws from them
    const std::vector<std::uint32_t> fill_kinds = pooled_kinds(memo, randomable, Keys());
    std::vector<std::uint8_t> in_fill(memo.catalogue_entries().size(), 0);
    for (std::uint32_t at : fill_kinds)
        in_fill[at] = 1;
    auto erase_from_fill = [&](Name name) {
        if (const std::size_t k = find_pooled_kind(memo, fill_kinds, name); k < fill_kinds.size())
            in_fill[fill_kinds[k]] = 0;
    };

    // One buffer for the whole run: repeated generation does not reallocate it.
    static thread_local std::vector<int> marked;
    for (const KeysGroup& group : groups) {
        GroupKinds pool;
        pool.kinds = pooled_kinds(memo, randomable, group.keys);
        pool.fresh.assign(pool.kinds.size(), 1);
        long long left = group_need(group);

        // Every marked object that carries the group's keys may be drawn, also one that
        // carries another group's keys too.
        marked.clear();
        const int group_keys = memo.keys_id(group.keys);
        for (std::size_t p = 0; p < m.size(); ++p)
            if (!m[p].obj_name().empty())
                if (const ObjData* kind = memo.kind_named(m[p].obj_name()); kind && memo.fits(*kind, group_keys))
                    marked.push_back(static_cast<int>(p));
        std::vector<int> drawn = random_subset(marked, left);
        std::sort(drawn.begin(), drawn.end());
        for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
            const std::size_t p = static_cast<std::size_t>(*it);
            const Name name = m[p].obj_name();
            Place copy = std::move(m[p]);
            copy.everpresent = true;
            chosen.push_back(std::move(copy));
            task_list->add_group_keys(group.title_key, group.keys);
            erase_from_fill(name);
            if (const std::size_t k = find_pooled_kind(memo, pool.kinds, name); k < pool.kinds.size())
                pool.fresh[k] = 0;
            remove_place(m, place_keys, p);
            --left;
        }
        if (left > 0)
            place_missing_objects(memo, group, left, pool, m, place_keys, chosen, *task_list);
        // Every kind with a look that carries the group's keys leaves the filling pool:
        // of the pool's kinds, those are the group's own.
        for (std::uint32_t at : pool.kinds)
            in_fill[at] = 0;
    }

    // Scenery: what the marking already put on the places stays as it is.
    for (std::size_t p = 0; p < m.size();) {
        if (m[p].obj_name().empty()) {
            ++p;
            continue;
        }
        erase_from_fill(m[p].obj_name());
        chosen.push_back(std::move(m[p]));
        remove_place(m, place_keys, p);
    }

    std::vector<std::uint32_t> fill_list;
    for (std::uint32_t at : fill_kinds)
        if (in_fill[at] != 0)
            fill_list.push_back(at);
    FittingPlaces fitting(memo, std::move(place_keys)); // beside m, entry by entry
    while (!fill_list.empty() && !m.empty() &&
           static_cast<double>(random_filling_percentage) / 100.0 >
               static_cast<double>(total - m.size()) / static_cast<double>(total)) {
        const auto [p, a] = pick_random_obj_and_place(fitting, fill_list, m);
        if (p < 0 || static_cast<std::size_t>(p) >= m.size())
            break;
        chosen.push_back(std::move(m[static_cast<std::size_t>(p)]));
        erase_unordered(m, static_cast<std::size_t>(p));
        fitting.erase_unordered(static_cast<std::size_t>(p));
        erase_unordered(fill_list, static_cast<std::size_t>(a));
    }

    drop_not_everpresent(chosen, not_everpresent_objects_percentage);

    result.objs.reserve(chosen.size());
    for (Place& place : chosen) {
        soft_check(!place.obj_name().empty(), "!place.obj_name().empty()");
        result.objs.push_back(std::move(place.m_obj_creation_data));
    }
}

// ---- marking check ----------------------------------------------------------------------

namespace {

// Which groups a marked object or an empty place can serve: one flag per group.
using GroupSet = std::vector<bool>;

// The marking check follows the generator's own steps. A group takes its marked
// objects first: all of them when they are not more than it asks, otherwise any of
// them (the generator draws at random, so the check may choose). What is still missing
// must then fit on distinct empty places, and since the generator places missing
// objects until none of the group fits a free place, any object of the group will do
// on any empty place some object of the group fits. The marked objects matter only by
// the groups they can serve, so the search runs over counts of such kinds.
class KeysMarkingSearch {
public:
    KeysMarkingSearch(std::vector<long long> needs, std::map<GroupSet, long long> marked,
                      std::vector<std::vector<int>> fitting_empty, std::size_t empty_count)
        : m_needs(std::move(needs)), m_fitting_empty(std::move(fitting_empty)), m_empty_count(empty_count)
    {
        for (auto& [kind, count] : marked) {
            m_kinds.push_back(kind);
            m_start.push_back(count);
        }
    }

    bool servable()
    {
        std::vector<long long> missing(m_needs.size(), 0);
        return search(0, m_start, missing);
    }

    // A marking whose kinds give too many ways to draw is answered as servable once
    // this many states are tried; the check is a help for level makers, not a gate.
    static constexpr std::size_t max_states = 200000;

private:
    bool search(std::size_t g, const std::vector<long long>& counts, std::vector<long long>& missing)
    {
        if (g == m_needs.size())
            return missing_fit(missing);
        if (++m_states > max_states) {
            if (!m_overflow_logged)
                default_warning_channel.entry()
                    << "the marking offers too many ways to draw its objects to check them all" << std::endl;
            m_overflow_logged = true;
            return true;
        }
        // A state tried before failed: a success would have ended the search.
        if (!m_seen.insert({g, counts, missing}).second)
            return false;
        const long long need = m_needs[g];
        std::vector<std::size_t> fitting;
        long long offered = 0;
        for (std::size_t k = 0; k < m_kinds.size(); ++k)
            if (m_kinds[k][g] && counts[k] > 0) {
                fitting.push_back(k);
                offered += counts[k];
            }
        if (offered <= need) {
            std::vector<long long> rest = counts;
            for (std::size_t k : fitting)
                rest[k] = 0;
            missing[g] = need - offered;
            // Missing objects take distinct empty places: more than there are fails here.
            long long total = 0;
            for (std::size_t h = 0; h <= g; ++h)
                total += missing[h];
            const bool ok = total <= static_cast<long long>(m_empty_count) && search(g + 1, rest, missing);
            missing[g] = 0;
            return ok;
        }
        // More marked objects than asked: take the ones no later group can use first,
        // then try every way to take the rest among the others.
        long long left = need;
        std::vector<long long> rest = counts;
        std::vector<std::size_t> useful;
        for (std::size_t k : fitting) {
            bool later = false;
            for (std::size_t h = g + 1; h < m_needs.size() && !later; ++h)
                later = m_kinds[k][h];
            if (later) {
                useful.push_back(k);
                continue;
            }
            const long long taken = std::min(left, rest[k]);
            rest[k] -= taken;
            left -= taken;
        }
        return distribute(g, useful, 0, left, rest, missing);
    }

    bool distribute(std::size_t g, const std::vector<std::size_t>& useful, std::size_t u, long long left,
                    std::vector<long long>& counts, std::vector<long long>& missing)
    {
        if (left == 0)
            return search(g + 1, counts, missing);
        if (u == useful.size())
            return false;
        long long after = 0;
        for (std::size_t v = u + 1; v < useful.size(); ++v)
            after += counts[useful[v]];
        const std::size_t k = useful[u];
        const long long have = counts[k];
        for (long long take = std::min(left, have); take >= 0 && left - take <= after; --take) {
            counts[k] = have - take;
            const bool ok = distribute(g, useful, u + 1, left - take, counts, missing);
            counts[k] = have;
            if (ok)
                return true;
        }
        return false;
    }

    // One x node per missing object, joined to every empty place some object of its
    // group fits.
    bool missing_fit(const std::vector<long long>& missing)
    {
        auto known = m_fit_answers.find(missing);
        if (known != m_fit_answers.end())
            return known->second;
        long long total = 0;
        for (long long n : missing)
            total += n;
        bool ok = total <= static_cast<long long>(m_empty_count);
        if (ok && total > 0) {
            auto graph = std::make_shared<mbm::Graph>(static_cast<std::uint32_t>(total),
                                                      static_cast<std::uint32_t>(m_empty_count));
            int x = 0;
            for (std::size_t g = 0; g < missing.size(); ++g)
                for (long long c = 0; c < missing[g]; ++c, ++x)
                    for (int y : m_fitting_empty[g])
                        graph->add_edge(x, y);
            mbm::Matching matching;
            matching.set_graph(graph);
            matching.compute();
            ok = matching.matching_size() == static_cast<std::uint32_t>(total);
        }
        m_fit_answers.emplace(missing, ok);
        return ok;
    }

    std::vector<long long> m_needs;
    std::vector<GroupSet> m_kinds;
    std::vector<long long> m_start;
    std::vector<std::vector<int>> m_fitting_empty;
    std::size_t m_empty_count = 0;
    std::set<std::tuple<std::size_t, std::vector<long long>, std::vector<long long>>> m_seen;
    std::map<std::vector<long long>, bool> m_fit_answers;
    std::size_t m_states = 0;
    bool m_overflow_logged = false;
};

} // namespace

bool NecessaryObjectsKeys::check_marking(const ObjsDataManager& catalogue, const Places& places)
{
    std::vector<long long> needs;
    for (const KeysGroup& group : groups)
        needs.push_back(group_need(group));

    std::map<GroupSet, long long> marked;
    Places empty;
    for (const Place& place : places) {
        if (place.obj_name().empty()) {
            empty.push_back(place);
            continue;
        }
        GroupSet kind(groups.size(), false);
        bool any = false;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            kind[g] = is_any_state_contain_keys(catalogue, place.obj_name(), groups[g].keys);
            any = any || kind[g];
        }
        if (any)
            ++marked[kind];
    }

    // The empty places each group's missing objects can take: those that some object
    // the generator would place for the group fits.
    std::vector<std::vector<int>> fitting_empty(groups.size());
    FitMemo memo(catalogue);
    const std::vector<int> empty_keys = memo.keys_ids(empty);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const ObjsPool pool = objs_pool_by_keys(catalogue, groups[g].keys, false);
        for (std::size_t p = 0; p < empty.size(); ++p) {
            const bool fits = std::any_of(pool.begin(), pool.end(), [&](const auto& entry) {
                return memo.fits(*entry.second, empty_keys[p]);
            });
            if (fits)
                fitting_empty[g].push_back(static_cast<int>(p));
        }
    }

    KeysMarkingSearch search(std::move(needs), std::move(marked), std::move(fitting_empty), empty.size());
    return search.servable();
}

bool NecessaryObjectsKeys::check_marking_over(const ObjsDataManager& catalogue, const Places& places, bool)
{
    return check_marking(catalogue, places);
}

void NecessaryObjectsKeys::generate_over(GeneratedObjs& result, const ObjsDataManager& catalogue,
                                         const GenerationRequest& request)
{
    generate(result, catalogue, request.places, request.random_filling_percentage,
             request.not_everpresent_objects_percentage);
}

void install_keys_generator()
{
    register_generator<NecessaryObjectsKeys>(play_mode_by_keys);
}

} // namespace korvo::game::logic
