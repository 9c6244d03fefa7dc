#include "game/logic/gen/gen_images.h"

#include "game/logic/gen/bipartite_matching.h"
#include "game/logic/gen/gen_helpers.h"
#include "game/logic/level/record_io.h"
#include "k/log.h"
#include "k/factory.h"
#include "k/io/file.h"
#include "k/random.h"
#include "data_access/xml_document.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>

KORVO_REGISTER_FACTORY(korvo::game::logic::NecessaryObjectsImages);

namespace korvo::game::logic {

void NecessaryObjectsImages::save(io::OStream& out) const
{
    NecessaryObjects::save(out);
    rec::put_u8(out, 0);
    rec::put_i32(out, image_type);
    rec::put_list(out, presentation_names, [&](const Name& name) { rec::put_str_dup(out, name); });
}

void NecessaryObjectsImages::load(io::IStream& in)
{
    NecessaryObjects::load(in);
    std::uint8_t version = 0;
    rec::get_u8(in, version);
    rec::get_i32(in, image_type);
    rec::get_list(in, presentation_names, 4, [&](Name& name) { rec::get_str_dup(in, name); });
}

void NecessaryObjectsImages::save_xml(engine::XmlDocument&, const std::string&) const
{
    throw_save_xml_not_implemented();
}

void NecessaryObjectsImages::load_xml(engine::XmlDocument& document, const std::string& path)
{
    NecessaryObjects::load_xml(document, path);
    presentation_names.clear();
    engine::xml::NodePtr node = document.find_node(path);
    if (!node)
        return;
    for (const std::string& name : listed_obj_names(*node, "presentation_name"))
        presentation_names.emplace_back(name);
}

void NecessaryObjectsImages::apply_to_marking(const ObjsDataManager& catalogue, engine::XmlDocument& document,
                                              const std::string& path, Places& places)
{
    engine::xml::NodePtr node = document.find_node(path);
    if (!node)
        return;
    for (const engine::xml::NodePtr& child : node->children()) {
        if (!child || child->name() != "obj")
            continue;
        const engine::XmlAttribute* name_attr = child->attribute("presentation_name");
        const engine::XmlAttribute* group_attr = child->attribute("score_group");
        if (!name_attr || !group_attr)
            continue;
        const Name presentation(korvo::narrow(name_attr->value()));
        const int group = std::atoi(korvo::narrow(group_attr->value()).c_str());
        bool found = false;
        for (Place& place : places) {
            if (!catalogue.exist(place.obj_name())) {
                soft_check_failed("objs_data_manager.exist(" + place.obj_name().str() + ")");
                continue;
            }
            if (obj_has_presentation(catalogue, place.obj_name(), presentation)) {
                place.m_obj_creation_data.number = group;
                found = true;
                break;
            }
        }
        if (!found)
            soft_check_failed("Could not find place with presentation_name = " + presentation.str());
    }
}

bool NecessaryObjectsImages::is_data_correct(const ObjsDataManager& catalogue)
{
    for (const Name& name : presentation_names) {
        if (catalogue.objs_data_by_presentation(name, false, true).empty()) {
            soft_check_failed("Не найден объект c item = false и presentation_name = " + name.str());
            return false;
        }
    }
    return true;
}

bool NecessaryObjectsImages::check_marking(const ObjsDataManager& catalogue, const Places& places)
{
    std::vector<Name> names = presentation_names;
    ObjsPool pool = objs_pool(catalogue, true);
    Places free_places;
    for (const Place& place : places) {
        if (place.obj_name().empty()) {
            free_places.push_back(place);
            continue;
        }
        auto shown = std::find_if(names.begin(), names.end(), [&](const Name& name) {
            return obj_has_presentation(catalogue, place.obj_name(), name);
        });
        if (shown != names.end()) {
            for (const ObjDataPtr& obj : catalogue.objs_data_by_presentation(*shown, false, false))
                pool.erase(obj->name);
            names.erase(shown);
        } else {
            pool.erase(place.obj_name());
        }
    }
    std::vector<ObjDataList> mandatory;
    for (const Name& name : names)
        mandatory.push_back(catalogue.objs_data_by_presentation(name, true, true));
    const long long need = task_list_elements_need();
    const long long extra = need - static_cast<long long>(presentation_names.size());
    ObjDataList optional;
    for (const auto& entry : pool)
        optional.push_back(entry.second);
    TaskMatchingCheck matching;
    return matching.check(catalogue, mandatory, optional, extra > 0 ? static_cast<int>(extra) : 0, free_places);
}

namespace {

ObjDrawingImageParams image_of(Name presentation, const Place& place)
{
    ObjDrawingImageParams image;
    image.presentation_data_id = presentation;
    const auto& positions = place.m_obj_creation_data.positions;
    if (!positions.empty()) {
        const ObjBox& box = positions.front().image_box;
        image.angle = box.angle();
        image.reflected_hor = box.mirror_x;
        image.reflected_ver = box.mirror_y;
    }
    return image;
}

// The catalogue's non-item kinds by the presentations they show, in catalogue order,
// made in one pass: every drawn picture asks for its kinds, and a search of the whole
// catalogue per picture would make generation grow with kinds times pictures. The
// pairs lie in one array sorted by the presentation's name handle (catalogue order
// kept among equal handles), without a list per presentation.
class KindsByPresentation {
public:
    explicit KindsByPresentation(FitMemo& memo)
    {
        if (!memo.catalogue().data())
            return;
        struct Shown {
            const void* presentation;
            const ObjDataPtr* kind;
        };
        std::vector<Shown> shown;
        std::vector<Name> names;
        for (const ObjDataPtr* entry : memo.catalogue_entries()) {
            const ObjDataPtr& kind = *entry;
            if (!kind || kind->item)
                continue;
            kind->collect_presentations_names(names); // each name once
            for (Name id : names)
                shown.push_back({id.handle(), entry});
        }
        std::stable_sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) {
            return std::less<const void*>()(a.presentation, b.presentation);
        });
        m_presentations.reserve(shown.size());
        m_kinds.reserve(shown.size());
        for (const Shown& entry : shown) {
            m_presentations.push_back(entry.presentation);
            m_kinds.push_back(*entry.kind);
        }
    }

    // objs_data_by_presentation(presentation, false, true)
    std::span<const ObjDataPtr> kinds(Name presentation) const
    {
        const auto [first, last] = std::equal_range(m_presentations.begin(), m_presentations.end(),
                                                    presentation.handle(), std::less<const void*>());
        return {m_kinds.data() + (first - m_presentations.begin()), static_cast<std::size_t>(last - first)};
    }

private:
    std::vector<const void*> m_presentations; // name handles, ascending
    ObjDataList m_kinds;                      // beside them
};

// The pool holds randomable non-items only, all of them among the presentation's kinds.
void erase_with_presentation(const KindsByPresentation& index, ObjsPool& pool, Name presentation)
{
    for (const ObjDataPtr& kind : index.kinds(presentation))
        pool.erase(kind->name);
}

} // namespace

void NecessaryObjectsImages::generate(GeneratedObjs& result, const ObjsDataManager& catalogue, const Places& places,
                                      float random_filling_percentage, float not_everpresent_objects_percentage,
                                      bool ask_all)
{
    Places working = places;
    const std::uint32_t need = task_list_elements_need();
    const long long wanted = ask_all ? static_cast<long long>(presentation_names.size()) : need;
    const std::vector<Name> drawn = lib::random_subset(presentation_names, wanted);

    std::vector<ObjPlaceData> objs;
    std::vector<bool> in_task;
    auto task_list = std::make_shared<TasksListImages>();
    task_list->set_output_group_0_size(output_group);
    FitMemo memo(catalogue); // one for the whole generation: every kind's looks are found once
    ObjsPool pool = objs_pool(memo, false);
    const KindsByPresentation by_presentation(memo);
    const std::size_t initial = working.size();

    for (const Name& presentation : drawn) {
        if (working.empty())
            break;
        std::vector<int> showing;
        for (std::size_t i = 0; i < working.size(); ++i)
            if (!working[i].obj_name().empty() && obj_has_presentation(catalogue, working[i].obj_name(), presentation))
                showing.push_back(static_cast<int>(i));
        int index = -1;
        Name obj_name;
        if (!showing.empty()) {
            index = showing[static_cast<std::size_t>(korvo::rand()) % showing.size()];
            obj_name = working[static_cast<std::size_t>(index)].obj_name();
        } else {
            const PlaceAndObj chosen = choose_place_and_obj(memo, by_presentation.kinds(presentation), working);
            if (chosen.found) {
                index = chosen.place_index;
                obj_name = chosen.obj_name;
            }
        }
        if (index < 0 || static_cast<std::size_t>(index) >= working.size())
            continue; // nothing can show this picture: the task has one picture less
        const Place& place = working[static_cast<std::size_t>(index)];
        task_list->add_image(image_of(presentation, place));
        objs.emplace_back(obj_name, place, 0);
        in_task.push_back(true);
        erase_with_presentation(by_presentation, pool, presentation);
        lib::erase_unordered(working, static_cast<std::size_t>(index));
    }

    // What the designer placed stays as scenery.
    for (std::size_t i = 0; i < working.size();) {
        if (working[i].obj_name().empty()) {
            ++i;
            continue;
        }
        objs.emplace_back(working[i].obj_name(), working[i], 0);
        in_task.push_back(false);
        pool.erase(working[i].obj_name());
        lib::erase_unordered(working, i);
    }

    ObjDataList candidates;
    for (const auto& entry : pool)
        candidates.push_back(entry.second);
    FittingPlaces fitting(memo, working); // beside working, entry by entry
    bool stopped_early = false;
    while (!candidates.empty()) {
        if (working.empty() || static_cast<long long>(task_list->images().size()) >= wanted) {
            stopped_early = true;
            break;
        }
        const std::size_t before = objs.size();
        auto placed = place_random_candidate(memo, fitting, objs, candidates, working, 1);
        if (!placed)
            break;
        in_task.resize(objs.size(), true);
        (void)before;
        const Name presentation = first_presentation_name(*placed->obj);
        task_list->add_image(image_of(presentation, placed->place));
        erase_candidates_with_presentation(catalogue, candidates, presentation);
    }

    if (stopped_early) {
        while (!working.empty() && !candidates.empty() &&
               static_cast<double>(random_filling_percentage) / 100.0 >
                   static_cast<double>(initial - working.size()) / static_cast<double>(initial)) {
            if (!place_random_candidate(memo, fitting, objs, candidates, working, 1))
                break;
            in_task.resize(objs.size(), false);
        }
    }

    // Objects without a takeable look cannot be taken away and always stay.
    std::vector<bool> everpresent;
    for (const ObjPlaceData& record : objs) {
        const ObjDataPtr obj = catalogue.obj_data(record.obj_name);
        everpresent.push_back(!obj || !obj_data_has_takeable_presentation(catalogue, *obj));
    }
    if (soft_check(objs.size() == everpresent.size() && objs.size() == in_task.size(),
                   "objs_num == everpresents.size() && objs_num == in_task.size()")) {
        std::vector<int> droppable;
        std::size_t not_everpresent = 0;
        for (std::size_t i = 0; i < objs.size(); ++i) {
            if (everpresent[i])
                continue;
            ++not_everpresent;
            if (!in_task[i])
                droppable.push_back(static_cast<int>(i));
        }
        const double share = (100.0 - not_everpresent_objects_percentage) * static_cast<double>(not_everpresent) / 100.0;
        std::vector<int> dropped = lib::random_subset(droppable, share > 0.0 ? static_cast<long long>(share) : 0);
        std::sort(dropped.begin(), dropped.end());
        for (auto it = dropped.rbegin(); it != dropped.rend(); ++it)
            lib::erase_unordered(objs, static_cast<std::size_t>(*it));
    }

    result.objs = std::move(objs);
    result.task_list = task_list;
}

bool NecessaryObjectsImages::check_marking_over(const ObjsDataManager& catalogue, const Places& places, bool)
{
    return check_marking(catalogue, places);
}

void NecessaryObjectsImages::generate_over(GeneratedObjs& result, const ObjsDataManager& catalogue,
                                           const GenerationRequest& request)
{
    generate(result, catalogue, request.places, request.random_filling_percentage,
             request.not_everpresent_objects_percentage, request.ask_all);
}

void install_images_generator()
{
    register_generator<NecessaryObjectsImages>(play_mode_by_image);
}

} // namespace korvo::game::logic
