#include "game/logic/gen/gen_differences.h"

#include "game/logic/gen/bipartite_matching.h"
#include "game/logic/gen/gen_helpers.h"
#include "game/logic/level/record_io.h"
#include "k/log.h"
#include "k/factory.h"
#include "k/random.h"

#include <algorithm>
#include <string>
#include <vector>

KORVO_REGISTER_FACTORY(korvo::game::logic::NecessaryObjectsDifferences);

namespace korvo::game::logic {

void NecessaryObjectsDifferences::save(io::OStream& out) const
{
    NecessaryObjects::save(out);
    rec::put_u8(out, 0);
}

void NecessaryObjectsDifferences::load(io::IStream& in)
{
    NecessaryObjects::load(in);
    std::uint8_t version = 0;
    rec::get_u8(in, version);
}

void NecessaryObjectsDifferences::save_xml(engine::XmlDocument&, const std::string&) const
{
    throw_save_xml_not_implemented();
}

bool NecessaryObjectsDifferences::check_marking(const ObjsDataManager& catalogue, const Places& places)
{
    const std::uint32_t need = task_list_elements_need();
    ObjsPool pool = objs_pool(catalogue, false);
    std::uint32_t existing = 0;
    Places free_places;
    for (const Place& place : places) {
        if (place.obj_name().empty()) {
            free_places.push_back(place);
        } else {
            pool.erase(place.obj_name());
            ++existing;
        }
    }
    if (existing >= need)
        return true;
    ObjDataList optional;
    for (const auto& entry : pool)
        optional.push_back(entry.second);
    TaskMatchingCheck matching;
    return matching.check(catalogue, {}, optional, static_cast<int>(need - existing), free_places);
}

namespace {

// Puts a random pool object that fits on a random free place; places that no pool
// object fits are used up on the way. The pool is in name order and a placed object
// leaves its slot empty. False when the pool or the free places run out.
bool fill_random_place(FitMemo& memo, FittingKinds& pool, std::size_t& pool_left, Places& places,
                       std::vector<int>& free_indices, std::vector<const ObjData*>& kinds)
{
    while (pool_left > 0 && !free_indices.empty()) {
        const std::size_t slot = static_cast<std::size_t>(korvo::rand()) % free_indices.size();
        Place& place = places[static_cast<std::size_t>(free_indices[slot])];
        erase_unordered(free_indices, slot);
        const int keys = memo.keys_id(place.keys);
        const std::size_t count = pool.count(keys);
        if (count > 0) {
            const ObjDataPtr& kind = pool.nth(keys, static_cast<std::size_t>(korvo::rand()) % count);
            const Name chosen = kind->name;
            kinds[static_cast<std::size_t>(&place - places.data())] = kind.get();
            place.m_obj_creation_data.obj_name = chosen;
            pool.clear(static_cast<std::size_t>(pool.position(chosen)));
            --pool_left;
            return true;
        }
    }
    return false;
}

} // namespace

void NecessaryObjectsDifferences::generate(GeneratedObjs& result, const ObjsDataManager& catalogue,
                                           const Places& places, float random_filling_percentage,
                                           float not_everpresent_objects_percentage)
{
    Places working = places;
    result.objs.clear();
    FitMemo memo(catalogue); // one for the whole generation: every kind's looks are found once
    // The filling pool (objs_pool's kinds, in its order), held as the catalogue's own
    // entries: the kinds of the marking leave it.
    const std::vector<std::uint32_t> pool_indices = pooled_kinds(memo, Keys(), false);
    FittingKinds fitting = FittingKinds::catalogue_kinds(memo, pool_indices);
    std::size_t pool_left = fitting.size();
    std::vector<int> free_indices;
    std::size_t filled = 0;
    for (std::size_t i = 0; i < working.size(); ++i) {
        if (working[i].obj_name().empty()) {
            free_indices.push_back(static_cast<int>(i));
        } else {
            if (const std::ptrdiff_t at = fitting.position(working[i].obj_name()); at >= 0) {
                fitting.clear(static_cast<std::size_t>(at));
                --pool_left;
            }
            ++filled;
        }
    }
    const std::size_t total = working.size();
    // The kinds put on the places, by place: the catalogue is searched only for the
    // kinds of the marking.
    std::vector<const ObjData*> filled_kinds(working.size(), nullptr);
    while (total > 0 && static_cast<double>(random_filling_percentage) / 100.0 >
                            static_cast<double>(filled) / static_cast<double>(total)) {
        if (!fill_random_place(memo, fitting, pool_left, working, free_indices, filled_kinds))
            break;
        ++filled;
    }

    std::vector<int> candidates;
    std::vector<int> fixed;
    for (std::size_t i = 0; i < working.size(); ++i) {
        const Name name = working[i].obj_name();
        if (name.empty())
            continue;
        ObjDataPtr marked;
        const ObjData* obj = filled_kinds[i];
        if (!obj) {
            marked = catalogue.obj_data(name);
            obj = marked.get();
        }
        if (!obj)
            continue; // an object the catalogue does not have cannot be created
        // The memo answers for a kind whose first presentation the catalogue has; the
        // catalogue's own answer (null, logged for a kind that names none) otherwise.
        const PresentationData* look = memo.first_look(memo.kind_number(*obj));
        std::shared_ptr<PresentationData> missing;
        if (!look) {
            missing = first_presentation_data(catalogue, *obj);
            look = missing.get();
        }
        if (!obj->item && look && look->takeable)
            candidates.push_back(static_cast<int>(i));
        else
            fixed.push_back(static_cast<int>(i));
    }

    // A negative count asks for no differences (it would otherwise, taken unsigned,
    // make every candidate a difference).
    const std::uint32_t need = task_list_elements_need();
    const long long kept = share_of(candidates.size(), not_everpresent_objects_percentage);
    const long long k = std::max<long long>(need, kept);
    const std::vector<int> drawn = random_subset(candidates, k);

    std::int32_t differences = 0;
    for (std::size_t d = 0; d < drawn.size(); ++d) {
        const Place& place = working[static_cast<std::size_t>(drawn[d])];
        if (d < need) {
            result.objs.emplace_back(place.obj_name(), place, korvo::rand() % 2);
            ++differences;
        } else {
            result.objs.emplace_back(place.obj_name(), place, 0);
            result.objs.emplace_back(place.obj_name(), place, 1);
        }
    }
    for (int i : fixed) {
        const Place& place = working[static_cast<std::size_t>(i)];
        result.objs.emplace_back(place.obj_name(), place, 0);
        result.objs.emplace_back(place.obj_name(), place, 1);
    }
    auto task_list = std::make_shared<TasksListDifferences>(differences);
    task_list->set_output_group_0_size(output_group);
    result.task_list = task_list;
}

bool NecessaryObjectsDifferences::check_marking_over(const ObjsDataManager& catalogue, const Places& places, bool)
{
    return check_marking(catalogue, places);
}

void NecessaryObjectsDifferences::generate_over(GeneratedObjs& result, const ObjsDataManager& catalogue,
                                                const GenerationRequest& request)
{
    generate(result, catalogue, request.places, request.random_filling_percentage,
             request.not_everpresent_objects_percentage);
}

void install_differences_generator()
{
    register_generator<NecessaryObjectsDifferences>(play_mode_search_differences);
}

} // namespace korvo::game::logic
