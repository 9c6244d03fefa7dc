#include "game/logic/gen/gen_pairs.h"

#include "game/logic/gen/gen_helpers.h"
#include "game/logic/level/record_io.h"
#include "k/log.h"
#include "k/factory.h"
#include "k/io/file.h"
#include "k/random.h"
#include "data_access/xml_document.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

KORVO_REGISTER_FACTORY(korvo::game::logic::NecessaryObjectsPairs);

namespace korvo::game::logic {

void NecessaryObjectsPairs::save(io::OStream& out) const
{
    NecessaryObjects::save(out);
    rec::put_u8(out, 0);
    rec::put_i32(out, task_mode);
    rec::put_list(out, title_keys, [&](const std::string& key) { rec::put_string(out, key); });
}

void NecessaryObjectsPairs::load(io::IStream& in)
{
    NecessaryObjects::load(in);
    std::uint8_t version = 0;
    rec::get_u8(in, version);
    rec::get_i32(in, task_mode);
    rec::get_list(in, title_keys, 4, [&](std::string& key) { rec::get_string(in, key); });
}

void NecessaryObjectsPairs::save_xml(engine::XmlDocument&, const std::string&) const
{
    throw_save_xml_not_implemented();
}

void NecessaryObjectsPairs::load_xml(engine::XmlDocument& document, const std::string& path)
{
    NecessaryObjects::load_xml(document, path);
    engine::xml::NodePtr node = document.find_node(path);
    title_keys = node ? listed_obj_names(*node, "title_key") : std::vector<std::string>{};
}

void NecessaryObjectsPairs::apply_to_marking(const ObjsDataManager& catalogue, engine::XmlDocument& document,
                                             const std::string& path, Places& places)
{
    engine::xml::NodePtr node = document.find_node(path);
    if (!node)
        return;
    for (const engine::xml::NodePtr& child : node->children()) {
        if (!child || child->name() != "obj")
            continue;
        const engine::XmlAttribute* key_attr = child->attribute("title_key");
        const engine::XmlAttribute* group_attr = child->attribute("score_group");
        if (!key_attr || !group_attr)
            continue;
        const std::string key = korvo::narrow(key_attr->value());
        const int group = std::atoi(korvo::narrow(group_attr->value()).c_str());
        int given = 0;
        for (Place& place : places) {
            if (catalogue.exist(place.obj_name()) && is_any_state_contain_title_key(catalogue, place.obj_name(), key)) {
                place.m_obj_creation_data.number = group;
                ++given;
            }
        }
        if (given < 2)
            soft_check_failed("На уровне меньше 2 предметов с title_key = " + key);
    }
}

bool NecessaryObjectsPairs::is_data_correct(const ObjsDataManager& catalogue)
{
    for (const std::string& key : title_keys) {
        if (catalogue.objs_data_by_title_key(key, false, true).empty()) {
            soft_check_failed("Не найден объект c item = false и title = " + key);
            return false;
        }
    }
    return true;
}

bool NecessaryObjectsPairs::check_marking(const ObjsDataManager& catalogue, const Places& places, bool ask_all)
{
    for (int run = 0; run < 10; ++run) {
        GeneratedObjs result;
        generate(result, catalogue, places, 0.0f, 1.0f, ask_all);
        const std::uint32_t need = task_list_elements_need();
        auto* list = dynamic_cast<TasksListPairs*>(result.task_list.get());
        if (!list || static_cast<std::uint32_t>(list->titles().size()) != need)
            return false;
    }
    return true;
}

namespace {

struct Entry {
    ObjDataPtr obj;
    std::shared_ptr<PresentationData> look;
};
using Group = std::vector<Entry>;
using CandidateMap = std::map<Name, Entry, lib::StrDupLess>; // the catalogue's order

struct Item {
    int place = -1;
    std::vector<Entry> entries;
};
struct Option {
    std::vector<Item> items;
    int preferred = -1;
};

// Kinds that make a pair together, and every kind that found no later partner alone
// (two copies of it make a pair).
std::vector<Group> group_entries(const std::vector<Entry>& entries, std::int32_t mode)
{
    std::vector<Group> groups;
    const bool all_looks = std::all_of(entries.begin(), entries.end(), [](const Entry& e) { return e.look != nullptr; });
    if (all_looks) {
        // Two entries are partners only when their title keys are the same pooled
        // name, so only entries of one title are compared.
        std::unordered_map<const void*, std::vector<std::size_t>> by_title;
        std::vector<std::size_t> rank(entries.size(), 0); // position in its title's list
        for (std::size_t i = 0; i < entries.size(); ++i) {
            std::vector<std::size_t>& same = by_title[entries[i].look->title_key.handle()];
            rank[i] = same.size();
            same.push_back(i);
        }
        for (std::size_t i = 0; i < entries.size(); ++i) {
            bool partnered = false;
            const std::vector<std::size_t>& same = by_title[entries[i].look->title_key.handle()];
            for (std::size_t r = rank[i] + 1; r < same.size(); ++r) {
                const std::size_t j = same[r];
                if (are_presentations_equal(*entries[i].obj, *entries[i].look, *entries[j].obj, *entries[j].look,
                                            mode)) {
                    groups.push_back({entries[i], entries[j]});
                    partnered = true;
                }
            }
            if (!partnered)
                groups.push_back({entries[i]});
        }
        return groups;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        bool partnered = false;
        for (std::size_t j = i + 1; j < entries.size(); ++j) {
            if (!soft_check(entries[i].look && entries[j].look, "pres_data0 && pres_data1"))
                continue;
            if (are_presentations_equal(*entries[i].obj, *entries[i].look, *entries[j].obj, *entries[j].look, mode)) {
                groups.push_back({entries[i], entries[j]});
                partnered = true;
            }
        }
        if (!partnered)
            groups.push_back({entries[i]});
    }
    return groups;
}

// Places pairs on the working places. Every pair looks at every group against every
// place, so the builder keeps, for the working places, how many carry each marked
// kind and how many empty ones ask for each key set; a group's count of usable places
// then needs no pass over the places, and only the drawn group's places are listed.
class PairBuilder {
public:
    PairBuilder(const ObjsDataManager& catalogue, Places& working, Places& chosen, TasksListPairs& list)
        : m_catalogue(catalogue), m_working(working), m_chosen(chosen), m_list(list), m_memo(catalogue)
    {
        m_keys = m_memo.keys_ids(m_working);
        for (std::size_t p = 0; p < m_working.size(); ++p)
            count_place(p, 1);
    }

    // What add_pair asks of a list of groups, worked out once per list: each group's
    // key sets (those of the working places that one of its randomable entries fits)
    // and its count of marked places, kept up to date as pairs take marked places.
    struct GroupCounts {
        // Group g's key sets are fitting[fitting_begin[g] .. fitting_begin[g + 1]).
        std::vector<int> fitting;
        std::vector<std::size_t> fitting_begin;
        std::vector<long long> marked;
        // For each marked kind, the groups that hold it (each once).
        std::unordered_map<const void*, std::vector<std::size_t>> groups_of;
    };
    GroupCounts group_counts(const std::vector<Group>& groups)
    {
        GroupCounts counts;
        counts.fitting_begin.reserve(groups.size() + 1);
        counts.marked.resize(groups.size());
        const int keys = static_cast<int>(m_empty.size());
        std::vector<std::uint8_t> fitting(m_empty.size());
        for (std::size_t g = 0; g < groups.size(); ++g) {
            // A key set counts once when some randomable entry fits it, in ascending order.
            std::fill(fitting.begin(), fitting.end(), 0);
            for (const Entry& entry : groups[g]) {
                if (!entry.obj->randomable)
                    continue;
                const std::span<const std::uint8_t> answers = m_memo.answers(*entry.obj, keys);
                for (int k = 0; k < keys; ++k)
                    fitting[static_cast<std::size_t>(k)] |= answers[static_cast<std::size_t>(k)] == 1 ? 1 : 0;
            }
            counts.fitting_begin.push_back(counts.fitting.size());
            for (int k = 0; k < keys; ++k)
                if (fitting[static_cast<std::size_t>(k)] != 0)
                    counts.fitting.push_back(k);
            counts.marked[g] = marked_count(groups[g]);
            for (const Entry& entry : groups[g]) {
                const void* name = entry.obj->name.handle();
                if (!m_marked.count(name))
                    continue;
                std::vector<std::size_t>& holders = counts.groups_of[name];
                if (holders.empty() || holders.back() != g)
                    holders.push_back(g);
            }
        }
        counts.fitting_begin.push_back(counts.fitting.size());
        return counts;
    }

    // Places one pair (its title goes to the task list); false when no group can.
    // Groups whose objects the marking holds twice are used first; else any group
    // whose marked and fitting empty places are two or more.
    bool add_pair(const std::vector<Group>& groups, GroupCounts& counts)
    {
        std::vector<std::size_t> options;
        for (std::size_t g = 0; g < groups.size(); ++g)
            if (counts.marked[g] > 1)
                options.push_back(g);
        const bool with_empty = options.empty();
        if (with_empty) {
            for (std::size_t g = 0; g < groups.size(); ++g) {
                long long count = counts.marked[g];
                for (std::size_t f = counts.fitting_begin[g]; f < counts.fitting_begin[g + 1]; ++f)
                    count += m_empty[static_cast<std::size_t>(counts.fitting[f])];
                if (count > 1)
                    options.push_back(g);
            }
        }
        if (options.empty())
            return false;

        const Group& group = groups[options[static_cast<std::size_t>(korvo::rand()) % options.size()]];
        const Option option = option_of(group, with_empty);
        const std::size_t count = option.items.size();
        const std::size_t first = option.preferred >= 0 ? static_cast<std::size_t>(option.preferred)
                                                        : static_cast<std::size_t>(korvo::rand()) % count;
        std::size_t second = static_cast<std::size_t>(korvo::rand()) % (count - 1);
        if (second >= first)
            ++second;
        std::string title;
        for (std::size_t which : {first, second}) {
            const Item& item = option.items[which];
            const Entry& entry = item.entries[static_cast<std::size_t>(korvo::rand()) % item.entries.size()];
            const std::size_t p = static_cast<std::size_t>(item.place);
            const Name marked = m_working[p].obj_name();
            count_place(p, -1);
            if (!marked.empty())
                if (auto holders = counts.groups_of.find(marked.handle()); holders != counts.groups_of.end())
                    for (std::size_t g : holders->second)
                        counts.marked[g] = marked_count(groups[g]);
            Place& place = m_working[p];
            place.m_obj_creation_data.obj_name = entry.obj->name;
            place.everpresent = true;
            m_chosen.push_back(place);
            if (which == first)
                title = first_presentation_title_key(m_catalogue, *entry.obj);
        }
        m_list.add_pair(title);
        const int a = option.items[first].place;
        const int b = option.items[second].place;
        for (std::size_t p : {static_cast<std::size_t>(std::max(a, b)), static_cast<std::size_t>(std::min(a, b))}) {
            lib::erase_unordered(m_working, p);
            lib::erase_unordered(m_keys, p);
        }
        return true;
    }

    // The builder's memo, for the filling after the pairs.
    FitMemo& memo() { return m_memo; }

private:
    // The group's places in working order: marked ones holding one of its entries and,
    // with_empty, empty ones that some randomable entry fits (the last marked one is
    // preferred).
    Option option_of(const Group& group, bool with_empty)
    {
        Option option;
        for (std::size_t p = 0; p < m_working.size(); ++p) {
            const Place& place = m_working[p];
            if (const Entry* e = entry_on(group, place)) {
                if (with_empty)
                    option.preferred = static_cast<int>(option.items.size());
                option.items.push_back({static_cast<int>(p), {*e}});
            } else if (with_empty && place.obj_name().empty()) {
                Item item{static_cast<int>(p), {}};
                for (const Entry& entry : group)
                    if (entry.obj->randomable && m_memo.fits(*entry.obj, m_keys[p]))
                        item.entries.push_back(entry);
                if (!item.entries.empty())
                    option.items.push_back(std::move(item));
            }
        }
        return option;
    }

    // How many working places hold one of the group's entries.
    long long marked_count(const Group& group) const
    {
        long long count = 0;
        for (std::size_t i = 0; i < group.size(); ++i) {
            const Name name = group[i].obj->name;
            bool repeated = false;
            for (std::size_t j = 0; j < i && !repeated; ++j)
                repeated = group[j].obj->name == name;
            if (repeated || name.empty())
                continue;
            auto it = m_marked.find(name.handle());
            if (it != m_marked.end())
                count += it->second;
        }
        return count;
    }

    void count_place(std::size_t p, int change)
    {
        const Place& place = m_working[p];
        if (place.obj_name().empty()) {
            const std::size_t k = static_cast<std::size_t>(m_keys[p]);
            if (m_empty.size() <= k)
                m_empty.resize(k + 1, 0);
            m_empty[k] += change;
        } else {
            m_marked[place.obj_name().handle()] += change;
        }
    }

    const Entry* entry_on(const Group& group, const Place& place) const
    {
        if (place.obj_name().empty())
            return nullptr;
        for (const Entry& entry : group)
            if (entry.obj->name == place.obj_name())
                return &entry;
        return nullptr;
    }

    const ObjsDataManager& m_catalogue;
    Places& m_working;
    Places& m_chosen;
    TasksListPairs& m_list;
    FitMemo m_memo;
    std::vector<int> m_keys;                          // keys id of each working place
    std::vector<long long> m_empty;                   // empty working places per keys id
    std::unordered_map<const void*, long long> m_marked; // working places per marked kind name
};

// The catalogue's kinds by the title keys of their presentations, in catalogue order,
// from the generation's memo, which lists them in one pass: the titles mode asks for a
// title's kinds twice per pair, and a search of the whole catalogue each time would
// make it grow with kinds times pairs. A kind counts for a title as
// obj_data_has_title_key says: through its first presentation with that title.
class TitleIndex {
public:
    // Without a memo no title has kinds.
    explicit TitleIndex(FitMemo* memo) : m_memo(memo) {}

    // objs_data_by_title_key(title, false, without_items)
    ObjDataList kinds(std::string_view title, bool without_items) const
    {
        ObjDataList result;
        Name pooled;
        // A text never pooled is no presentation's title, nor is one with a zero byte.
        if (!m_memo || title.find('\0') != std::string_view::npos || !Name::find(title, pooled))
            return result;
        for (const FitMemo::TitledKind& entry : m_memo->kinds_titled(pooled))
            if (!without_items || !(*entry.kind)->item)
                result.push_back(*entry.kind);
        return result;
    }

private:
    FitMemo* m_memo;
};

void erase_title(const TitleIndex& titles, CandidateMap& map, const std::string& title)
{
    for (const ObjDataPtr& obj : titles.kinds(title, false))
        map.erase(obj->name);
}

} // namespace

void NecessaryObjectsPairs::generate(GeneratedObjs& result, const ObjsDataManager& catalogue, const Places& places,
                                     float random_filling_percentage, float not_everpresent_objects_percentage,
                                     bool ask_all)
{
    Places working = places;
    const long long need = task_list_elements_need();
    long long wanted = 0;
    if (task_mode == pairs_task_mode_num)
        wanted = ask_all ? static_cast<long long>(working.size() / 2) : need;
    else if (task_mode == pairs_task_mode_titles)
        wanted = ask_all ? std::max<long long>(need, static_cast<long long>(title_keys.size())) : need;

    const std::vector<std::string> drawn = lib::random_subset(title_keys, wanted);
    const std::size_t initial = working.size();
    auto list = std::make_shared<TasksListPairs>(task_mode);
    list->set_output_group_0_size(output_group);
    Places chosen;
    CandidateMap map;
    for (const ObjDataPtr& obj : catalogue.all_objs_data(false, false))
        if (obj)
            map.emplace_hint(map.end(), obj->name, Entry{obj, first_presentation_data(catalogue, *obj)});
    PairBuilder builder(catalogue, working, chosen, *list);

    const TitleIndex titles(task_mode == pairs_task_mode_titles ? &builder.memo() : nullptr);
    if (task_mode == pairs_task_mode_titles) {
        for (const std::string& key : drawn) {
            if (working.empty())
                break;
            std::vector<Entry> entries;
            for (const ObjDataPtr& obj : titles.kinds(key, true))
                entries.push_back(Entry{obj, first_presentation_data(catalogue, *obj)});
            const std::vector<Group> groups = group_entries(entries, task_mode);
            auto counts = builder.group_counts(groups);
            if (builder.add_pair(groups, counts))
                erase_title(titles, map, list->titles().back());
            else
                soft_check_failed("Could not add pair with title_key = " + key);
        }
    }
    // The grouping compares every two candidates; it changes only when a title leaves
    // the candidates, so the count mode groups once for all its pairs.
    std::vector<Group> groups;
    std::optional<PairBuilder::GroupCounts> counts;
    bool groups_stale = true;
    while (working.size() > 1 && static_cast<std::int32_t>(list->titles().size()) < wanted) {
        if (groups_stale) {
            std::vector<Entry> entries;
            for (const auto& entry : map)
                entries.push_back(entry.second);
            groups = group_entries(entries, task_mode);
            counts = builder.group_counts(groups);
            groups_stale = false;
        }
        if (!builder.add_pair(groups, *counts))
            break;
        if (task_mode == pairs_task_mode_titles) {
            erase_title(titles, map, list->titles().back());
            groups_stale = true;
        }
    }

    for (std::size_t p = 0; p < working.size();) {
        if (working[p].obj_name().empty()) {
            ++p;
            continue;
        }
        chosen.push_back(working[p]);
        map.erase(working[p].obj_name());
        lib::erase_unordered(working, p);
    }

    auto below_filling = [&] {
        return static_cast<double>(random_filling_percentage) / 100.0 >
               static_cast<double>(initial - working.size()) / static_cast<double>(initial);
    };
    if (!map.empty() && !working.empty() && below_filling()) {
        ObjDataList fill;
        for (const auto& entry : map)
            fill.push_back(entry.second.obj);
        FittingPlaces fitting(builder.memo(), working); // beside working, entry by entry
        while (!fill.empty() && !working.empty() && below_filling()) {
            const auto [p, a] = pick_random_obj_and_place(fitting, fill, working);
            if (p < 0 || static_cast<std::size_t>(p) >= working.size())
                break;
            chosen.push_back(working[static_cast<std::size_t>(p)]);
            lib::erase_unordered(working, static_cast<std::size_t>(p));
            fitting.erase_unordered(static_cast<std::size_t>(p));
            lib::erase_unordered(fill, static_cast<std::size_t>(a));
        }
    }

    if (!ask_all && static_cast<std::int32_t>(list->titles().size()) != wanted)
        soft_check_failed("В задание не попало задаваемое число предметов");
    drop_not_everpresent(chosen, not_everpresent_objects_percentage);
    result.objs.clear();
    for (const Place& place : chosen) {
        soft_check(!place.obj_name().empty(), "!place.obj_name().empty()");
        result.objs.push_back(place.m_obj_creation_data);
    }
    result.task_list = list;
}

bool NecessaryObjectsPairs::check_marking_over(const ObjsDataManager& catalogue, const Places& places, bool ask_all)
{
    return check_marking(catalogue, places, ask_all);
}

void NecessaryObjectsPairs::generate_over(GeneratedObjs& result, const ObjsDataManager& catalogue,
                                          const GenerationRequest& request)
{
    generate(result, catalogue, request.places, request.random_filling_percentage,
             request.not_everpresent_objects_percentage, request.ask_all);
}

void install_pairs_generator()
{
    register_generator<NecessaryObjectsPairs>(play_mode_search_pairs);
}

} // namespace korvo::game::logic
