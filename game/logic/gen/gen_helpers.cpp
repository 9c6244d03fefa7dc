#include "game/logic/gen/gen_helpers.h"

#include "k/log.h"
#include "k/io/file.h"

#include <algorithm>
#include <functional>

namespace korvo::game::logic {

bool obj_fits_place(const ObjsDataManager& catalogue, const ObjData& obj, const Place& place)
{
    return obj_data_has_keys(catalogue, obj, place.keys);
}

std::vector<std::string> listed_obj_names(const engine::xml::Node& node, const std::string& child_attribute)
{
    std::vector<std::string> names;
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

int FitMemo::keys_id(const Keys& keys)
{
    auto [it, added] = m_ids.try_emplace(keys.keys(), static_cast<int>(m_keys.size()));
    if (added) {
        m_sets.push_back(std::make_unique<Keys>(keys));
        m_keys.push_back(m_sets.back().get());
    }
    return it->second;
}

std::vector<int> FitMemo::keys_ids(const Places& places)
{
    std::vector<int> ids;
    ids.reserve(places.size());
    for (const Place& place : places)
        ids.push_back(keys_id(place.keys));
    return ids;
}

bool FitMemo::fits(const ObjData& obj, int keys_id)
{
    std::vector<std::uint8_t>& known = m_fits[&obj];
    const std::size_t id = static_cast<std::size_t>(keys_id);
    if (known.size() <= id)
        known.resize(m_keys.size(), 0);
    if (known[id] == 0)
        known[id] = obj_data_has_keys(m_catalogue, obj, *m_keys[id]) ? 1 : 2;
    return known[id] == 1;
}

int count_empty_places(const Places& places)
{
    return static_cast<int>(std::count_if(places.begin(), places.end(),
                                          [](const Place& p) { return p.obj_name().empty(); }));
}

ObjsPool objs_pool_by_keys(const ObjsDataManager& catalogue, const Keys& keys, bool takeable_only)
{
    ObjsPool pool;
    for (const ObjDataPtr& obj : catalogue.objs_data_by_keys(keys, true, true)) {
        if (!obj || (takeable_only && !obj_data_has_takeable_presentation(catalogue, *obj)))
            continue;
        pool.emplace(obj->name.str(), obj);
    }
    return pool;
}

ObjsPool objs_pool(const ObjsDataManager& catalogue, bool takeable_only)
{
    return objs_pool_by_keys(catalogue, Keys(), takeable_only);
}

void erase_objs_with_keys(const ObjsDataManager& catalogue, ObjsPool& pool, const Keys& keys)
{
    std::erase_if(pool, [&](const ObjsPool::value_type& entry) {
        return entry.second && obj_data_has_keys(catalogue, *entry.second, keys);
    });
}

std::pair<int, int> pick_random_obj_and_place(const ObjsDataManager& catalogue, ObjDataList& candidates,
                                              Places& places)
{
    FitMemo memo(catalogue);
    return pick_random_obj_and_place(memo, candidates, places);
}

std::pair<int, int> pick_random_obj_and_place(FitMemo& memo, ObjDataList& candidates, Places& places)
{
    const std::vector<int> ids = memo.keys_ids(places);
    std::vector<int> fitting;
    while (!candidates.empty() && !places.empty()) {
        const int a = korvo::rand() % static_cast<int>(candidates.size());
        const ObjDataPtr& candidate = candidates[static_cast<std::size_t>(a)];
        fitting.clear();
        if (candidate) {
            for (std::size_t i = 0; i < places.size(); ++i)
                if (memo.fits(*candidate, ids[i]))
                    fitting.push_back(static_cast<int>(i));
        }
        if (!fitting.empty()) {
            const int p = fitting[static_cast<std::size_t>(korvo::rand()) % fitting.size()];
            places[static_cast<std::size_t>(p)].m_obj_creation_data.obj_name = candidate->name;
            return {p, a};
        }
        lib::erase_unordered(candidates, static_cast<std::size_t>(a));
    }
    return {-1, -1};
}

std::optional<PlacedCandidate> place_random_candidate(const ObjsDataManager& catalogue,
                                                      std::vector<ObjPlaceData>& objs, ObjDataList& candidates,
                                                      Places& places, int copies)
{
    const auto [p, a] = pick_random_obj_and_place(catalogue, candidates, places);
    if (p < 0 || static_cast<std::size_t>(p) >= places.size())
        return std::nullopt;
    const Place& place = places[static_cast<std::size_t>(p)];
    soft_check(catalogue.exist(place.obj_name()), "objs_data_manager.exist(place.obj_name())");
    for (int c = 0; c < copies; ++c)
        objs.emplace_back(place.obj_name(), place, c);
    PlacedCandidate result{candidates[static_cast<std::size_t>(a)], place};
    lib::erase_unordered(places, static_cast<std::size_t>(p));
    lib::erase_unordered(candidates, static_cast<std::size_t>(a));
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
    for (std::size_t i = candidates.size(); i-- > 0;)
        if (candidates[i] && obj_data_has_presentation(*candidates[i], presentation))
            lib::erase_unordered(candidates, i);
}

PlaceAndObj choose_place_and_obj(const ObjsDataManager& catalogue, const ObjDataList& candidates,
                                 const Places& places)
{
    struct Entry {
        int place_index;
        std::vector<const ObjData*> fitting;
    };
    std::vector<Entry> entries;
    FitMemo memo(catalogue);
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (!places[i].obj_name().empty())
            continue;
        Entry entry{static_cast<int>(i), {}};
        const int keys = memo.keys_id(places[i].keys);
        for (const ObjDataPtr& c : candidates)
            if (c && memo.fits(*c, keys))
                entry.fitting.push_back(c.get());
        if (!entry.fitting.empty())
            entries.push_back(std::move(entry));
    }
    if (entries.empty())
        return {};
    const Entry& entry = entries[static_cast<std::size_t>(korvo::rand()) % entries.size()];
    const ObjData* obj = entry.fitting[static_cast<std::size_t>(korvo::rand()) % entry.fitting.size()];
    return {true, entry.place_index, obj->name};
}

PlaceAndObj choose_place_and_obj_for_presentation(const ObjsDataManager& catalogue, const Places& places,
                                                  Name presentation)
{
    return choose_place_and_obj(catalogue, catalogue.objs_data_by_presentation(presentation, false, true), places);
}

void drop_not_everpresent(Places& placements, float percentage)
{
    std::vector<int> droppable;
    for (std::size_t i = 0; i < placements.size(); ++i)
        if (!placements[i].everpresent)
            droppable.push_back(static_cast<int>(i));
    std::vector<int> drawn =
        lib::random_subset(droppable, lib::share_of(droppable.size(), 100.0 - static_cast<double>(percentage)));
    std::sort(drawn.begin(), drawn.end(), std::greater<int>());
    for (int index : drawn)
        lib::erase_unordered(placements, static_cast<std::size_t>(index));
}

} // namespace korvo::game::logic
