/*
 * Turns a list of presentation names into a picture task: pictures drawn from the list are tied to
 * places on the level and to objects that can show them. The names come from a binary record or
 * from XML, and separate checks tell whether the catalogue and a given marking can supply them.
 * Generation works on its own copy of the places, and a place leaves that copy once it is used, so
 * one place serves at most one picture. Small helpers index the catalogue by drawn picture and
 * keep per-place lookups beside the places. The results are written out at the very end.
 */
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
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>

KORVO_REGISTER_FACTORY(korvo::game::logic::NecessaryObjectsImages);

namespace korvo::game::logic {

// The order is the record format: the base part, a version byte, image_type, then the names. load
// reads the same sequence, so a change here needs its twin there.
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

// Names are replaced, not appended. They are cleared before the node is looked up, so a path
// without a node leaves the list empty instead of keeping names from an earlier load.
void NecessaryObjectsImages::load_xml(const engine::XmlDocument& document, const std::string& path)
{
    NecessaryObjects::load_xml(document, path);
    presentation_names.clear();
    engine::xml::NodePtr node = document.find_node(path);
    if (!node)
        return;
    for (const std::string& name : listed_obj_names(*node, "presentation_name"))
        presentation_names.emplace_back(name);
}

// Gives the group number of each listed picture to the first place, in marking order, whose object
// shows it. The search ends there, so later places with the same picture keep their number.
void NecessaryObjectsImages::apply_to_marking(const ObjsDataManager& catalogue, const engine::XmlDocument& document,
                                              const std::string& path, Places& places)
{
    engine::xml::NodePtr node = document.find_node(path);
    if (!node)
        return;
    for_each_scored_obj(*node, "presentation_name", [&](const std::string& name, int group) {
        const Name presentation(name);
        bool found = false;
        for (Place& place : places) {
            if (!catalogue.exist(place.obj_name())) {
                // An object missing from the catalogue is reported and passed over, so one bad
                // place does not end the search for this picture.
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
    });
}

// Fails at the first name for which the catalogue lookup returns nothing. An empty list of names
// passes.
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

// Places that already hold an object settle names first. What remains is a matching question: the
// unsettled names are mandatory, the objects left in the pool are optional, and both compete for
// the empty places.
bool NecessaryObjectsImages::check_marking(const ObjsDataManager& catalogue, const Places& places)
{
    // A working copy, because settled names are struck off. One place strikes off one name, so a
    // name listed twice needs two places.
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
            // The whole set of objects showing this picture leaves the pool, not just the placed
            // one; otherwise a sibling could come back as an optional extra with the same picture.
            // This has to run before the erase below, which invalidates the iterator.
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
    // Signed arithmetic lets the result drop below zero. With 5 elements needed and 3 names, 2
    // optional objects are asked for; with 2 needed and 3 names the difference is -1 and the call
    // below gets 0.
    const long long extra = need - static_cast<long long>(presentation_names.size());
    ObjDataList optional;
    for (const auto& entry : pool)
        optional.push_back(entry.second);
    TaskMatchingCheck matching;
    return matching.check(catalogue, mandatory, optional, extra > 0 ? static_cast<int>(extra) : 0, free_places);
}

namespace {

// Angle and mirroring come from the first position of the place, so the picture is drawn as the
// object lies there. Without positions the defaults of the params stay.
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

// The catalogue's non-item kinds that show each of the drawn pictures (presentations),
// in catalogue order, found in one pass over the catalogue: every drawn picture asks for
// its kinds, and a search of the whole catalogue per picture would make generation grow
// with kinds times pictures. Only the drawn pictures are indexed, so the pass keeps
// nothing for the thousands of pictures nobody asks about.
class KindsByPresentation {
public:
    // Duplicates in the wanted names collapse into one slot: A, B, A gives two slots. The three
    // vectors share slot numbers, so they are sized together before the early return; lookups then
    // yield empty spans rather than reading out of range.
    KindsByPresentation(FitMemo& memo, std::span<const Name> wanted)
    {
        for (const Name& name : wanted)
            m_presentations.push_back(name.handle());
        // std::less gives a total order over unrelated pointers, which the plain operator does not
        // promise. slot() has to search with the same comparison.
        std::sort(m_presentations.begin(), m_presentations.end(), std::less<const void*>());
        m_presentations.erase(std::unique(m_presentations.begin(), m_presentations.end()), m_presentations.end());
        m_kinds.resize(m_presentations.size());
        m_indices.resize(m_presentations.size());
        if (!memo.catalogue().data() || m_presentations.empty())
            return;
        std::vector<Name> names;
        const std::span<const ObjDataPtr* const> entries = memo.catalogue_entries();
        for (std::size_t at = 0; at < entries.size(); ++at) {
            const ObjDataPtr& kind = *entries[at];
            if (!kind || kind->item)
                continue;
            kind->collect_presentations_names(names); // each name once
            for (Name id : names)
                if (const std::size_t w = slot(id); w < m_presentations.size()) {
                    // Both lists are appended in the same step, so position n in one and in the
                    // other is the same kind, and catalogue order is kept.
                    m_kinds[w].push_back(kind);
                    m_indices[w].push_back(static_cast<std::uint32_t>(at));
                }
        }
    }

    // objs_data_by_presentation(presentation, false, true), for a drawn presentation
    std::span<const ObjDataPtr> kinds(Name presentation) const
    {
        const std::size_t w = slot(presentation);
        return w < m_kinds.size() ? std::span<const ObjDataPtr>(m_kinds[w]) : std::span<const ObjDataPtr>();
    }
    // The same kinds as catalogue indices.
    std::span<const std::uint32_t> indices(Name presentation) const
    {
        const std::size_t w = slot(presentation);
        return w < m_indices.size() ? std::span<const std::uint32_t>(m_indices[w]) : std::span<const std::uint32_t>();
    }

private:
    // Binary search over the sorted handles. A picture that was not drawn gives the slot count,
    // one past the last valid slot, and callers test for that instead of an error.
    std::size_t slot(Name presentation) const
    {
        const auto at = std::lower_bound(m_presentations.begin(), m_presentations.end(), presentation.handle(),
                                         std::less<const void*>());
        return at != m_presentations.end() && *at == presentation.handle()
                   ? static_cast<std::size_t>(at - m_presentations.begin())
                   : m_presentations.size();
    }

    std::vector<const void*> m_presentations; // the drawn pictures' name handles, ascending
    std::vector<ObjDataList> m_kinds;         // beside them
    std::vector<std::vector<std::uint32_t>> m_indices;
};

// The working marking with, beside every place, its key set id (FitMemo::keys_ids) and
// the kind the marking put there (null for an empty place or an unknown kind): each is
// looked up once per generation, not once per drawn picture. All three lose a place as
// erase_unordered does.
struct WorkingPlaces {
    WorkingPlaces(FitMemo& memo, const Places& offered) : places(offered), keys(memo.keys_ids(places))
    {
        kinds.reserve(places.size());
        for (const Place& place : places)
            kinds.push_back(place.obj_name().empty() ? nullptr : memo.catalogue().obj_data(place.obj_name()).get());
    }
    // The same index goes from all three vectors, so they stay aligned. Order is not kept, so an
    // index remembered from before the call may now name another place.
    void erase(std::size_t index)
    {
        erase_unordered(places, index);
        erase_unordered(keys, index);
        erase_unordered(kinds, index);
    }

    // Declared before keys on purpose: members are initialised in declaration order, and the
    // constructor passes this member, not its argument, to keys_ids.
    Places places;
    std::vector<int> keys;
    std::vector<const ObjData*> kinds; // the catalogue holds them
};

// Removes (last to first, unordered) every candidate with the presentation among its states.
void erase_candidates_with_presentation(FitMemo& memo, std::vector<std::uint32_t>& candidates, Name presentation)
{
    const std::span<const ObjDataPtr* const> entries = memo.catalogue_entries();
    // Counting down means an erase at i cannot disturb the positions still to be visited. The test
    // decrements after comparing, so an empty list ends at once without the unsigned index
    // wrapping.
    for (std::size_t i = candidates.size(); i-- > 0;)
        if (const ObjDataPtr& kind = *entries[candidates[i]]; kind && obj_data_has_presentation(*kind, presentation))
            erase_unordered(candidates, i);
}

} // namespace

// Runs in stages that depend on their order: drawn pictures take their places, remaining placed
// objects become scenery, empty places top up the task from the pool, filler objects follow, and
// finally some objects outside the task are dropped.
void NecessaryObjectsImages::generate(GeneratedObjs& result, const ObjsDataManager& catalogue, const Places& places,
                                      float random_filling_percentage, float not_everpresent_objects_percentage,
                                      bool ask_all)
{
    const std::uint32_t need = task_list_elements_need();
    // May exceed the number of names. With 3 names and 5 elements needed, at most 3 pictures come
    // from the draw and the top-up loop below tries to add the rest.
    const long long wanted = ask_all ? static_cast<long long>(presentation_names.size()) : need;
    const std::vector<Name> drawn = random_subset(presentation_names, wanted);

    std::vector<ObjPlaceData> objs;
    // Beside objs: true where the record stands for a picture in the task. Records marked false
    // are the ones that may be dropped at the end.
    std::vector<bool> in_task;
    std::vector<const ObjData*> kinds; // beside objs: the kind each record names, or null
    auto task_list = std::make_shared<TasksListImages>();
    task_list->set_output_group_0_size(output_group);
    FitMemo memo(catalogue); // one for the whole generation: every kind's looks are found once
    WorkingPlaces working(memo, places);
    // The pool as flags by catalogue index: a picture's kinds leave it by index.
    const std::vector<std::uint32_t> pool_kinds = pooled_kinds(memo, Keys(), false);
    std::vector<std::uint8_t> in_pool(memo.catalogue_entries().size(), 0);
    for (std::uint32_t at : pool_kinds)
        in_pool[at] = 1;
    const KindsByPresentation by_presentation(memo, drawn);
    // Taken before any place is used up; it is the denominator of the filling ratio further down.
    const std::size_t initial = working.places.size();

    for (const Name& presentation : drawn) {
        if (working.places.empty())
            break;
        // Occupied places that already show the picture are preferred, with a random pick among
        // them. A new object is chosen only when there are none.
        std::vector<int> showing;
        for (std::size_t i = 0; i < working.places.size(); ++i)
            if (working.kinds[i] && obj_data_has_presentation(*working.kinds[i], presentation))
                showing.push_back(static_cast<int>(i));
        int index = -1;
        Name obj_name;
        const ObjData* kind = nullptr;
        if (!showing.empty()) {
            index = showing[static_cast<std::size_t>(korvo::rand()) % showing.size()];
            obj_name = working.places[static_cast<std::size_t>(index)].obj_name();
            kind = working.kinds[static_cast<std::size_t>(index)];
        } else {
            const PlaceAndObj chosen =
                choose_place_and_obj(memo, by_presentation.kinds(presentation), working.places, working.keys);
            if (chosen.found) {
                index = chosen.place_index;
                obj_name = chosen.obj_name;
                kind = catalogue.obj_data(obj_name).get();
            }
        }
        if (index < 0 || static_cast<std::size_t>(index) >= working.places.size())
            continue; // nothing can show this picture: the task has one picture less
        // A reference into the working places, so everything that reads it must come before the
        // erase at the end of this turn.
        const Place& place = working.places[static_cast<std::size_t>(index)];
        task_list->add_image(image_of(presentation, place));
        objs.emplace_back(obj_name, place, 0);
        in_task.push_back(true);
        kinds.push_back(kind);
        // The pool holds randomable non-items only, all of them among the picture's kinds.
        for (std::uint32_t at : by_presentation.indices(presentation))
            in_pool[at] = 0;
        working.erase(static_cast<std::size_t>(index));
    }

    // What the designer placed stays as scenery.
    for (std::size_t i = 0; i < working.places.size();) {
        const Place& place = working.places[i];
        if (place.obj_name().empty()) {
            ++i;
            continue;
        }
        objs.emplace_back(place.obj_name(), place, 0);
        in_task.push_back(false);
        kinds.push_back(working.kinds[i]);
        if (const std::size_t k = find_pooled_kind(memo, pool_kinds, place.obj_name()); k < pool_kinds.size())
            in_pool[pool_kinds[k]] = 0;
        // i is not advanced, because another place may now sit at this index. When the loop ends,
        // only empty places are left.
        working.erase(i);
    }

    std::vector<std::uint32_t> candidates;
    for (std::uint32_t at : pool_kinds)
        if (in_pool[at] != 0)
            candidates.push_back(at);
    Places& free_places = working.places;
    // The keys are moved out here, so WorkingPlaces::erase must not be used from now on; the free
    // places and their keys are passed on together through fitting.
    FittingPlaces fitting(memo, std::move(working.keys)); // beside the places, entry by entry
    bool stopped_early = false;
    while (!candidates.empty()) {
        // Sets the flag only when places ran out or the task is full. If candidates run out or a
        // placement fails, the filler stage is skipped.
        if (free_places.empty() || static_cast<long long>(task_list->images().size()) >= wanted) {
            stopped_early = true;
            break;
        }
        auto placed = place_random_candidate(fitting, objs, candidates, free_places, 1);
        if (!placed)
            break;
        // resize writes true into the newly added records alone and leaves earlier flags as they
        // are, so the vectors match objs again.
        in_task.resize(objs.size(), true);
        kinds.resize(objs.size(), placed->obj.get());
        const Name presentation = first_presentation_name(*placed->obj);
        task_list->add_image(image_of(presentation, placed->place));
        // Other kinds showing this picture go too, so neither a later task object nor a filler
        // repeats a picture already asked for.
        erase_candidates_with_presentation(memo, candidates, presentation);
    }

    if (stopped_early) {
        // Filler goes in until the used share of places reaches the percentage. With 10 places at
        // the start, 6 free and 50 percent, 0.5 > 0.4 places one more; then 0.5 > 0.5 fails and
        // the loop ends. Testing for free places first also keeps the division away from a zero
        // initial count.
        while (!free_places.empty() && !candidates.empty() &&
               static_cast<double>(random_filling_percentage) / 100.0 >
                   static_cast<double>(initial - free_places.size()) / static_cast<double>(initial)) {
            auto placed = place_random_candidate(fitting, objs, candidates, free_places, 1);
            if (!placed)
                break;
            in_task.resize(objs.size(), false);
            kinds.resize(objs.size(), placed->obj.get());
        }
    }

    // Objects without a takeable look cannot be taken away and always stay.
    std::vector<bool> everpresent;
    everpresent.reserve(kinds.size());
    for (const ObjData* kind : kinds)
        everpresent.push_back(!kind || !memo.takeable(*kind));
    // The loop below indexes all three vectors with one i. If the sizes differ, dropping is
    // skipped and the objects are still handed out.
    if (soft_check(objs.size() == everpresent.size() && objs.size() == in_task.size(),
                   "objs_num == everpresents.size() && objs_num == in_task.size()")) {
        std::vector<int> droppable;
        std::size_t not_everpresent = 0;
        for (std::size_t i = 0; i < objs.size(); ++i) {
            if (everpresent[i])
                continue;
            // Task objects count towards the total although they can't be dropped themselves. With
            // 7 such objects and 75 percent to keep, the share is 25 * 7 / 100 = 1.75, truncated
            // to 1 object dropped.
            ++not_everpresent;
            if (!in_task[i])
                droppable.push_back(static_cast<int>(i));
        }
        const double share = (100.0 - not_everpresent_objects_percentage) * static_cast<double>(not_everpresent) / 100.0;
        std::vector<int> dropped = random_subset(droppable, share > 0.0 ? static_cast<long long>(share) : 0);
        // Sorted so that erasing can go from the highest index down, which keeps the smaller
        // indices valid. From here in_task and kinds no longer line up with objs.
        std::sort(dropped.begin(), dropped.end());
        for (auto it = dropped.rbegin(); it != dropped.rend(); ++it)
            erase_unordered(objs, static_cast<std::size_t>(*it));
    }

    result.objs = std::move(objs);
    result.task_list = task_list;
}

// The flag is ignored; the answer is that of check_marking.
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
