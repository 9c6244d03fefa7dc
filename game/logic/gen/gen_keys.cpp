#include "game/logic/gen/gen_keys.h"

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
#include <set>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>

KORVO_REGISTER_FACTORY(korvo::game::logic::NecessaryObjectsKeys);

namespace korvo::game::logic {

namespace mbm = lib::maximum_bipartite_matching;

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

void NecessaryObjectsKeys::load_xml(engine::XmlDocument& document, const std::string& path)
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

void remove_place(Places& places, std::size_t index) { lib::erase_unordered(places, index); }

Place task_copy(const Place& place, Name obj_name)
{
    Place copy = place;
    copy.m_obj_creation_data.obj_name = obj_name;
    copy.everpresent = true;
    return copy;
}

// Puts up to n more objects of the group on the empty places of m that they fit: every
// object of fresh_pool once before any object of group_pool a second time. It stops
// only when n are placed or no object of the group fits a free place any more, so a
// group gets min(n, empty places some object of the group fits) objects, whatever it draws.
void place_missing_objects(FitMemo& memo, const KeysGroup& group, long long n, const ObjsPool& group_pool,
                           const ObjsPool& fresh_pool, Places& m, Places& chosen, TasksListGroups& task_list)
{
    // Which kinds fit some empty place is asked once per key set on the empty places;
    // the places a drawn kind fits are listed only when it is drawn.
    const std::vector<int> place_keys = memo.keys_ids(m);
    std::vector<int> empty_keys;
    for (std::size_t p = 0; p < m.size(); ++p) {
        const bool known = std::find(empty_keys.begin(), empty_keys.end(), place_keys[p]) != empty_keys.end();
        if (m[p].obj_name().empty() && !known)
            empty_keys.push_back(place_keys[p]);
    }
    std::unordered_set<const void*> fits; // names of the kinds that may still find a place
    for (const auto& entry : group_pool) {
        const ObjData& obj = *entry.second;
        if (std::any_of(empty_keys.begin(), empty_keys.end(), [&](int id) { return memo.fits(obj, id); }))
            fits.insert(obj.name.handle());
    }
    std::set<int> used;
    const std::size_t empty_count = static_cast<std::size_t>(count_empty_places(m));

    auto candidates_from = [&](const ObjsPool& pool) {
        ObjDataList list;
        for (const auto& entry : pool)
            if (fits.count(entry.second->name.handle()))
                list.push_back(entry.second);
        return list;
    };
    ObjDataList list = candidates_from(fresh_pool);

    std::vector<std::uint8_t> fits_keys;
    std::vector<int> free_places;
    while (n > 0 && !fits.empty() && used.size() != empty_count) {
        if (list.empty())
            list = candidates_from(group_pool);
        if (list.empty())
            break;
        const std::size_t i = static_cast<std::size_t>(korvo::rand()) % list.size();
        const ObjDataPtr obj = list[i];
        auto entry = fits.find(obj->name.handle());
        free_places.clear();
        if (entry != fits.end()) {
            fits_keys.assign(static_cast<std::size_t>(memo.keys_count()), 0);
            for (int id : empty_keys)
                fits_keys[static_cast<std::size_t>(id)] = memo.fits(*obj, id) ? 1 : 0;
            for (std::size_t p = 0; p < m.size(); ++p)
                if (m[p].obj_name().empty() && fits_keys[static_cast<std::size_t>(place_keys[p])] != 0 &&
                    used.count(static_cast<int>(p)) == 0)
                    free_places.push_back(static_cast<int>(p));
        }
        if (free_places.empty()) {
            if (entry != fits.end())
                fits.erase(entry);
            lib::erase_unordered(list, i);
            continue;
        }
        const int p = free_places[static_cast<std::size_t>(korvo::rand()) % free_places.size()];
        chosen.push_back(task_copy(m[static_cast<std::size_t>(p)], obj->name));
        task_list.add_group_keys(group.title_key, group.keys);
        used.insert(p);
        lib::erase_unordered(list, i);
        --n;
    }
    for (auto it = used.rbegin(); it != used.rend(); ++it)
        remove_place(m, static_cast<std::size_t>(*it));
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
    ObjsPool fill_pool = objs_pool(memo, false);

    // One buffer for the whole run: repeated generation does not reallocate it.
    static thread_local std::vector<int> marked;
    for (const KeysGroup& group : groups) {
        const ObjsPool group_pool = objs_pool_by_keys(memo, group.keys, false);
        ObjsPool fresh_pool = group_pool;
        long long left = group_need(group);

        // Every marked object that carries the group's keys may be drawn, also one that
        // carries another group's keys too.
        marked.clear();
        for (std::size_t p = 0; p < m.size(); ++p)
            if (!m[p].obj_name().empty() && is_any_state_contain_keys(catalogue, m[p].obj_name(), group.keys))
                marked.push_back(static_cast<int>(p));
        std::vector<int> drawn = lib::random_subset(marked, left);
        std::sort(drawn.begin(), drawn.end());
        for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
            const std::size_t p = static_cast<std::size_t>(*it);
            const Name name = m[p].obj_name();
            Place copy = m[p];
            copy.everpresent = true;
            chosen.push_back(std::move(copy));
            task_list->add_group_keys(group.title_key, group.keys);
            fill_pool.erase(name);
            fresh_pool.erase(name);
            remove_place(m, p);
            --left;
        }
        if (left > 0)
            place_missing_objects(memo, group, left, group_pool, fresh_pool, m, chosen, *task_list);
        erase_objs_with_keys(memo, fill_pool, group.keys);
    }

    // Scenery: what the marking already put on the places stays as it is.
    for (std::size_t p = 0; p < m.size();) {
        if (m[p].obj_name().empty()) {
            ++p;
            continue;
        }
        fill_pool.erase(m[p].obj_name());
        chosen.push_back(m[p]);
        remove_place(m, p);
    }

    ObjDataList fill_list;
    for (const auto& entry : fill_pool)
        fill_list.push_back(entry.second);
    FittingPlaces fitting(memo, m); // beside m, entry by entry
    while (!fill_list.empty() && !m.empty() &&
           static_cast<double>(random_filling_percentage) / 100.0 >
               static_cast<double>(total - m.size()) / static_cast<double>(total)) {
        const auto [p, a] = pick_random_obj_and_place(fitting, fill_list, m);
        if (p < 0 || static_cast<std::size_t>(p) >= m.size())
            break;
        chosen.push_back(m[static_cast<std::size_t>(p)]);
        remove_place(m, static_cast<std::size_t>(p));
        fitting.erase_unordered(static_cast<std::size_t>(p));
        lib::erase_unordered(fill_list, static_cast<std::size_t>(a));
    }

    drop_not_everpresent(chosen, not_everpresent_objects_percentage);

    for (const Place& place : chosen) {
        soft_check(!place.obj_name().empty(), "!place.obj_name().empty()");
        result.objs.push_back(place.m_obj_creation_data);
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
