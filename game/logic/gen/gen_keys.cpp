#include "game/logic/gen/gen_keys.h"

#include "game/logic/game/game.h"
#include "game/logic/gen/bipartite_matching.h"
#include "game/logic/gen/gen_helpers.h"
#include "game/logic/level/key_set.h"
#include "game/logic/level/record_io.h"
#include "k/log.h"
#include "k/factory.h"
#include "k/io/file.h"
#include "k/random.h"
#include "korvo/engine/xml_document.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

KORVO_REGISTER_FACTORY(korvo::game::logic::NecessaryObjectsKeys);

namespace korvo::game::logic {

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

// True when the object carries the keys of a group other than groups[own]. The task list
// credits a taken object to the first open group it serves, so such an object, placed for
// its own group, can be used up by the other one and leave its own group short.
bool serves_other_group(const ObjsDataManager& catalogue, const std::vector<KeysGroup>& groups, std::size_t own,
                        Name obj_name)
{
    for (std::size_t g = 0; g < groups.size(); ++g)
        if (g != own && is_any_state_contain_keys(catalogue, obj_name, groups[g].keys))
            return true;
    return false;
}

// Moves out of pool into the result the objects that also serve another group.
ObjsPool take_shared_objects(const ObjsDataManager& catalogue, const std::vector<KeysGroup>& groups, std::size_t own,
                             ObjsPool& pool)
{
    ObjsPool shared;
    for (auto it = pool.begin(); it != pool.end();) {
        if (serves_other_group(catalogue, groups, own, it->second->name)) {
            shared.insert(*it);
            it = pool.erase(it);
        } else {
            ++it;
        }
    }
    return shared;
}

// Puts up to n more objects of the group on the empty places of m that they fit: every
// object of fresh_pool once before any object of group_pool a second time. Returns how
// many it placed.
long long place_missing_objects(const ObjsDataManager& catalogue, const KeysGroup& group, long long n,
                                const ObjsPool& group_pool, const ObjsPool& fresh_pool, Places& m, Places& chosen,
                                TasksListGroups& task_list)
{
    std::map<std::string, std::vector<int>> fits;
    for (const auto& [name, obj] : group_pool) {
        for (std::size_t p = 0; p < m.size(); ++p) {
            if (m[p].obj_name().empty() && obj_fits_place(catalogue, *obj, m[p]))
                fits[name].push_back(static_cast<int>(p));
        }
    }
    std::set<int> used;
    const std::size_t empty_count = static_cast<std::size_t>(count_empty_places(m));

    auto candidates_from = [&](const ObjsPool& pool) {
        ObjDataList list;
        for (const auto& [name, obj] : pool)
            if (fits.count(name))
                list.push_back(obj);
        return list;
    };
    ObjDataList list = candidates_from(fresh_pool);

    while (n > 0 && !fits.empty() && used.size() != empty_count) {
        if (list.empty())
            list = candidates_from(group_pool);
        if (list.empty())
            break;
        const std::size_t i = static_cast<std::size_t>(korvo::rand()) % list.size();
        const ObjDataPtr obj = list[i];
        auto entry = fits.find(obj->name.str());
        std::vector<int> free_places;
        if (entry != fits.end()) {
            std::vector<int>& places_of = entry->second;
            places_of.erase(std::remove_if(places_of.begin(), places_of.end(),
                                           [&](int p) { return used.count(p) != 0; }),
                            places_of.end());
            free_places = places_of;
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
    return static_cast<long long>(used.size());
}

} // namespace

void NecessaryObjectsKeys::generate_objs(GeneratedObjs& result, Game& game, const Places& places,
                                         const lib::IndexedFlags&, float random_filling_percentage,
                                         float not_everpresent_objects_percentage)
{
    generate(result, game.objs_data_manager(), places, random_filling_percentage, not_everpresent_objects_percentage);
}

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

    ObjsPool fill_pool = objs_pool(catalogue, false);

    // One buffer for the whole run: repeated generation does not reallocate it.
    static thread_local std::vector<int> marked;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const KeysGroup& group = groups[g];
        ObjsPool group_pool = objs_pool_by_keys(catalogue, group.keys, false);
        ObjsPool shared_pool = take_shared_objects(catalogue, groups, g, group_pool);
        ObjsPool fresh_pool = group_pool;
        ObjsPool fresh_shared_pool = shared_pool;
        long long left = group_need(group);

        // Objects that serve this group alone come first, marked ones before new ones; an
        // object that another group may claim is drawn or placed only when these run out.
        auto take_marked = [&](bool shared) {
            marked.clear();
            for (std::size_t p = 0; p < m.size(); ++p) {
                if (!m[p].obj_name().empty() && is_any_state_contain_keys(catalogue, m[p].obj_name(), group.keys) &&
                    serves_other_group(catalogue, groups, g, m[p].obj_name()) == shared)
                    marked.push_back(static_cast<int>(p));
            }
            std::vector<int> drawn = lib::random_subset(marked, left);
            std::sort(drawn.begin(), drawn.end());
            for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
                const std::size_t p = static_cast<std::size_t>(*it);
                const Name name = m[p].obj_name();
                Place copy = m[p];
                copy.everpresent = true;
                chosen.push_back(std::move(copy));
                task_list->add_group_keys(group.title_key, group.keys);
                fill_pool.erase(name.str());
                fresh_pool.erase(name.str());
                fresh_shared_pool.erase(name.str());
                remove_place(m, p);
                --left;
            }
        };
        take_marked(false);
        if (left > 0)
            left -= place_missing_objects(catalogue, group, left, group_pool, fresh_pool, m, chosen, *task_list);
        if (left > 0)
            take_marked(true);
        if (left > 0)
            place_missing_objects(catalogue, group, left, shared_pool, fresh_shared_pool, m, chosen, *task_list);
        erase_objs_with_keys(catalogue, fill_pool, group.keys);
    }

    // Scenery: what the marking already put on the places stays as it is.
    for (std::size_t p = 0; p < m.size();) {
        if (m[p].obj_name().empty()) {
            ++p;
            continue;
        }
        fill_pool.erase(m[p].obj_name().str());
        chosen.push_back(m[p]);
        remove_place(m, p);
    }

    ObjDataList fill_list;
    for (const auto& entry : fill_pool)
        fill_list.push_back(entry.second);
    while (!fill_list.empty() && !m.empty() &&
           static_cast<double>(random_filling_percentage) / 100.0 >
               static_cast<double>(total - m.size()) / static_cast<double>(total)) {
        const auto [p, a] = pick_random_obj_and_place(catalogue, fill_list, m);
        if (p < 0 || static_cast<std::size_t>(p) >= m.size())
            break;
        chosen.push_back(m[static_cast<std::size_t>(p)]);
        remove_place(m, static_cast<std::size_t>(p));
        lib::erase_unordered(fill_list, static_cast<std::size_t>(a));
    }

    drop_not_everpresent(chosen, not_everpresent_objects_percentage);

    for (const Place& place : chosen) {
        soft_check(!place.obj_name().empty(), "!place.obj_name().empty()");
        result.objs.push_back(place.m_obj_creation_data);
    }
}

// ---- marking check ----------------------------------------------------------------------

bool NecessaryObjectsKeys::check_marking(Game& game, const Places& places)
{
    return check_marking(game.objs_data_manager(), places);
}

bool NecessaryObjectsKeys::check_marking(const ObjsDataManager& catalogue, const Places& places)
{
    std::vector<bool> used(places.size(), false);
    std::vector<GroupDemand> demands;
    bool possible = true;
    for (const KeysGroup& group : groups) {
        GroupDemand demand;
        demand.candidates = catalogue.objs_data_by_keys(group.keys, true, true);
        demand.usage.assign(demand.candidates.size(), 0);
        long long need = group_need(group);
        for (std::size_t i = 0; i < places.size(); ++i) {
            if (used[i] || places[i].obj_name().empty())
                continue;
            const Name name = places[i].obj_name();
            // A marked object counted for this group is gone for the later ones, as in the
            // generation, also when it is no candidate (not randomable).
            bool counted = false;
            if (need > 0 && is_any_state_contain_keys(catalogue, name, group.keys)) {
                --need;
                counted = true;
            }
            for (std::size_t c = demand.candidates.size(); c-- > 0;) {
                if (demand.candidates[c] && demand.candidates[c]->name == name) {
                    soft_check(!used[i], "!used_places[place_index]");
                    used[i] = true;
                    ++demand.usage[c];
                    break;
                }
            }
            used[i] = used[i] || counted;
        }
        // The matching takes a group without candidates as served; it is not: the
        // missing objects of such a group can never be placed.
        if (need > 0 && demand.candidates.empty()) {
            soft_check_failed("no randomable object carries the keys of group " + group.title_key);
            possible = false;
        }
        if (need > 0) {
            demand.need = static_cast<int>(std::min<long long>(need, 0x7fffffff));
            demands.push_back(std::move(demand));
        }
    }
    Places empty;
    for (const Place& place : places)
        if (place.obj_name().empty())
            empty.push_back(place);
    GroupsMatching matching;
    return matching.check(catalogue, demands, empty) && possible;
}

void install_keys_generator()
{
    register_generator_maker(play_mode_by_keys, [](std::int32_t) { return std::make_shared<NecessaryObjectsKeys>(); });
}

} // namespace korvo::game::logic
