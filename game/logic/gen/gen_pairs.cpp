/*
 * Turns a copy of the level's places into a list of placed objects and a task list of pair titles.
 * Generation moves places from one list, working, to another, chosen, in stages: pairs for the
 * drawn titles, pairs from the remaining candidates until the wanted count is reached, marked
 * objects left over, then random filler. The fit memo inside the pair builder serves the title
 * index, the candidates and the filling alike, so the builder has to outlive them. The marking
 * check runs the same generation and judges it by the number of titles in the task list.
 */
#include "game/logic/gen/gen_pairs.h"

#include "game/logic/gen/gen_helpers.h"
#include "game/logic/gen/gen_pairs_builder.h"
#include "game/logic/level/record_io.h"
#include "k/log.h"
#include "k/factory.h"
#include "k/io/file.h"
#include "k/random.h"
#include "data_access/xml_document.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

KORVO_REGISTER_FACTORY(korvo::game::logic::NecessaryObjectsPairs);

namespace korvo::game::logic {

void NecessaryObjectsPairs::save(io::OStream& out) const
{
    // The base's fields come first, and load reads in this same order; a field added on one side
    // alone would shift everything after it.
    NecessaryObjects::save(out);
    rec::put_u8(out, 0);
    rec::put_i32(out, task_mode);
    rec::put_list(out, title_keys, [&](const std::string& key) { rec::put_string(out, key); });
}

void NecessaryObjectsPairs::load(io::IStream& in)
{
    NecessaryObjects::load(in);
    std::uint8_t version = 0;
    // Read to step over the byte that save writes; its value selects nothing here.
    rec::get_u8(in, version);
    rec::get_i32(in, task_mode);
    rec::get_list(in, title_keys, 4, [&](std::string& key) { rec::get_string(in, key); });
}

void NecessaryObjectsPairs::save_xml(engine::XmlDocument&, const std::string&) const
{
    throw_save_xml_not_implemented();
}

// Takes only the titles from the node. The task mode is not read here, and a missing node leaves
// the title list empty rather than keeping the earlier one.
void NecessaryObjectsPairs::load_xml(const engine::XmlDocument& document, const std::string& path)
{
    NecessaryObjects::load_xml(document, path);
    engine::xml::NodePtr node = document.find_node(path);
    title_keys = node ? listed_obj_names(*node, "title_key") : std::vector<std::string>{};
}

void NecessaryObjectsPairs::apply_to_marking(const ObjsDataManager& catalogue, const engine::XmlDocument& document,
                                             const std::string& path, Places& places)
{
    engine::xml::NodePtr node = document.find_node(path);
    if (!node)
        return;
    // A place whose object can show several of the listed titles ends up with the group of the
    // last one, since each match overwrites the number.
    for_each_scored_obj(*node, "title_key", [&](const std::string& key, int group) {
        int given = 0;
        // Counts places, not kinds: two places with the same object are enough for a pair. With
        // fewer than two the shortage is reported, but the group numbers already written stay.
        for (Place& place : places) {
            if (catalogue.exist(place.obj_name()) && is_any_state_contain_title_key(catalogue, place.obj_name(), key)) {
                place.m_obj_creation_data.number = group;
                ++given;
            }
        }
        if (given < 2)
            soft_check_failed("На уровне меньше 2 предметов с title_key = " + key);
    });
}

// Every title needs at least one kind that is not an item, because generate builds a title's pair
// from such kinds only. One kind is enough, as it can stand on both places. The first title
// without one ends the check, and an empty list passes.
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
    // The draw is random, so one success says little: ten runs are made and a single run with the
    // wrong number of titles fails the marking. Filling is set to zero because filler adds no
    // titles.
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
    // Not owned; it points into the pair builder of the running generation, or is null.
    FitMemo* m_memo;
};

void erase_title(const TitleIndex& titles, pairs::Candidates& candidates, const std::string& title)
{
    // Items go too, although they are left out when the title's own pair is built: any kind left
    // among the candidates could bring the title back as a second pair or as filler.
    for (const ObjDataPtr& obj : titles.kinds(title, false))
        candidates.erase(obj->name);
}

} // namespace

void NecessaryObjectsPairs::generate(GeneratedObjs& result, const ObjsDataManager& catalogue, const Places& places,
                                     float random_filling_percentage, float not_everpresent_objects_percentage,
                                     bool ask_all)
{
    Places working = places;
    const long long need = task_list_elements_need();
    // An unknown task mode keeps zero and makes no pairs. With ask_all the count mode aims at half
    // the places, so 7 places give 3, and the titles mode at the larger of the need and the number
    // of titles, so a need of 5 with 8 titles gives 8.
    long long wanted = 0;
    if (task_mode == pairs_task_mode_num)
        wanted = ask_all ? static_cast<long long>(working.size() / 2) : need;
    else if (task_mode == pairs_task_mode_titles)
        wanted = ask_all ? std::max<long long>(need, static_cast<long long>(title_keys.size())) : need;

    const std::vector<std::string> drawn = random_subset(title_keys, wanted);
    // Taken before any pair leaves working, as the filling share is measured against all the
    // places.
    const std::size_t initial = working.size();
    auto list = std::make_shared<TasksListPairs>(task_mode);
    list->set_output_group_0_size(output_group);
    Places chosen;
    // The builder keeps counts and key numbers that run parallel to working, so nothing else may
    // change working until the last add_pair call.
    pairs::PairBuilder builder(catalogue, working, chosen, *list);
    pairs::Candidates candidates(builder.memo());

    const TitleIndex titles(task_mode == pairs_task_mode_titles ? &builder.memo() : nullptr);
    if (task_mode == pairs_task_mode_titles) {
        for (const std::string& key : drawn) {
            // No place is left for the remaining titles; the shortfall is reported once at the
            // end.
            if (working.empty())
                break;
            const ObjDataList kinds = titles.kinds(key, true);
            std::vector<pairs::Entry> entries;
            entries.reserve(kinds.size());
            for (const ObjDataPtr& obj : kinds)
                entries.emplace_back(*obj, first_presentation_data(catalogue, *obj).get(),
                                     builder.memo().kind_number(*obj));
            std::vector<pairs::Group> groups = pairs::group_entries(entries, task_mode);
            builder.use_groups(std::move(entries), std::move(groups));
            // The title erased is the one the builder put on the list, not the drawn key, since a
            // kind can carry the key in a presentation other than its first. A title that fails
            // stays among the candidates, and the loop below may still make up the number.
            if (builder.add_pair())
                erase_title(titles, candidates, list->titles().back());
            else
                soft_check_failed("Could not add pair with title_key = " + key);
        }
    }
    // The grouping compares candidates of one title; it changes only when a title
    // leaves the candidates, so the count mode groups once for all its pairs.
    bool groups_stale = true;
    // The count mode makes all its pairs here, the titles mode only those still short of the
    // wanted number. A pair takes two places, so a single remaining one ends the loop.
    while (working.size() > 1 && static_cast<std::int32_t>(list->titles().size()) < wanted) {
        if (groups_stale) {
            std::vector<pairs::Entry> entries = candidates.entries();
            std::vector<pairs::Group> groups = pairs::group_entries(entries, task_mode);
            builder.use_groups(std::move(entries), std::move(groups));
            groups_stale = false;
        }
        if (!builder.add_pair())
            break;
        if (task_mode == pairs_task_mode_titles) {
            erase_title(titles, candidates, list->titles().back());
            groups_stale = true;
        }
    }

    // Marked objects that entered no pair keep their places. Their kinds leave the candidates so
    // that the filler does not repeat them. The index stays put after an erase, because another
    // place then stands at it.
    for (std::size_t p = 0; p < working.size();) {
        if (working[p].obj_name().empty()) {
            ++p;
            continue;
        }
        chosen.push_back(working[p]);
        candidates.erase(working[p].obj_name());
        erase_unordered(working, p);
    }

    // The share counts every place taken so far, pairs and marked objects included: with 20 places
    // and 25 percent, filling goes on while fewer than 5 are taken. Both callers test working for
    // emptiness first, which also keeps the divisor from being zero.
    auto below_filling = [&] {
        return static_cast<double>(random_filling_percentage) / 100.0 >
               static_cast<double>(initial - working.size()) / static_cast<double>(initial);
    };
    if (!candidates.empty() && !working.empty() && below_filling()) {
        ObjDataList fill = candidates.kinds();
        FittingPlaces fitting(builder.memo(), working); // beside working, entry by entry
        while (!fill.empty() && !working.empty() && below_filling()) {
            const auto [p, a] = pick_random_obj_and_place(fitting, fill, working);
            if (p < 0 || static_cast<std::size_t>(p) >= working.size())
                break;
            chosen.push_back(working[static_cast<std::size_t>(p)]);
            // The place leaves working and fitting at the same index, or the two would stop
            // matching entry by entry. The kind leaves fill as well, so it is used as filler at
            // most once.
            erase_unordered(working, static_cast<std::size_t>(p));
            fitting.erase_unordered(static_cast<std::size_t>(p));
            erase_unordered(fill, static_cast<std::size_t>(a));
        }
    }

    // With ask_all the wanted number is only an upper bound, so falling short of it is not
    // reported.
    if (!ask_all && static_cast<std::int32_t>(list->titles().size()) != wanted)
        soft_check_failed("В задание не попало задаваемое число предметов");
    // The task list is already complete, so this step touches the objects and not the titles. The
    // pairs' places were flagged everpresent by the builder.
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
